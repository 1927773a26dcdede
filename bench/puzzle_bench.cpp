// What reading a pasted puzzle costs on the main thread: the text and the proof that it has
// one solution, for an ordinary puzzle, one that needs real search, and a contradictory grid
// the solver gives up on after its guess limit.
#include <benchmark/benchmark.h>

#include "game/board/PuzzleText.h"

namespace {

void Read(benchmark::State& state, const char* text, game::PuzzleProblem expected) {
    for (auto _ : state) {
        game::PuzzleReading reading = game::ReadPuzzleText(text);
        if (reading.problem != expected) state.SkipWithError("unexpected reading");
        benchmark::DoNotOptimize(reading);
    }
}

void BM_ReadPublishedPuzzle(benchmark::State& state) {
    Read(state, "53..7....6..195....98....6.8...6...34..8.3..17...2...6.6....28....419..5....8..79",
         game::PuzzleProblem::None);
}
BENCHMARK(BM_ReadPublishedPuzzle)->Unit(benchmark::kMicrosecond);

void BM_ReadPuzzleThatNeedsSearch(benchmark::State& state) {
    Read(state, "8..........36......7..9.2...5...7.......457.....1...3...1....68..85...1..9....4..",
         game::PuzzleProblem::None);
}
BENCHMARK(BM_ReadPuzzleThatNeedsSearch)->Unit(benchmark::kMicrosecond);

void BM_ReadEmptyBoard(benchmark::State& state) {
    Read(state, std::string(81, '.').c_str(), game::PuzzleProblem::SeveralSolutions);
}
BENCHMARK(BM_ReadEmptyBoard)->Unit(benchmark::kMicrosecond);

void BM_GiveUpOnAContradictionTooDeep(benchmark::State& state) {
    Read(state, ".....5.8....6.1.43..........1.5........1.6...3.......553.....61........4.........",
         game::PuzzleProblem::TooHardToCheck);
}
BENCHMARK(BM_GiveUpOnAContradictionTooDeep)->Unit(benchmark::kMillisecond);

}  // namespace

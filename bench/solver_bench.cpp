// The step solver: finding the next step (what the teaching hint does on every press) and
// grading a whole puzzle, on the committed levels of each difficulty.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/platform/Json.h"
#include "engine/platform/Resources.h"
#include "game/board/Board.h"
#include "game/board/DataRecords.h"
#include "game/board/Explain.h"
#include "game/board/StepSolver.h"

namespace {

using game::solver::Digits;

const char* const kDifficulties[] = {"Easy", "Medium", "Hard", "Expert"};

std::vector<game::DataGame> Levels(const char* difficulty, int count) {
    engine::Resources::SetRoot(std::filesystem::path(NINEFOLD_SOURCE_ROOT) / "assets/Resources");
    std::vector<game::DataGame> levels;
    for (int n = 0; n < count; ++n) {
        const std::string name = std::string(difficulty) + "/Level_" + std::to_string(n);
        const auto fail = [&name](const std::string& why) {
            std::fprintf(stderr, "solver_bench: %s: %s\n", name.c_str(), why.c_str());
            std::abort();
        };
        const engine::Result<std::string> text = engine::Resources::LoadText(name);
        if (!text) fail(text.error());
        engine::Result<game::DataGame> game = engine::json::FromText<game::DataGame>(*text);
        if (!game) fail(game.error());
        levels.push_back(*game);
    }
    return levels;
}

Digits Clues(const game::DataGame& game) {
    Digits clues{};
    for (int i = 0; i < 81; ++i) {
        clues[i] = static_cast<std::uint8_t>(game.blocks[i].canEdit ? 0 : game.blocks[i].num);
    }
    return clues;
}

// Every puzzle of a difficulty graded from its clues to the end (or to where no step is
// found); the time is per puzzle.
void BM_GradePuzzle(benchmark::State& state) {
    const std::vector<game::DataGame> levels = Levels(kDifficulties[state.range(0)], 50);
    std::vector<Digits> clues;
    for (const game::DataGame& g : levels) clues.push_back(Clues(g));
    std::size_t k = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(game::solver::GradePuzzle(clues[k]));
        k = (k + 1) % clues.size();
    }
    state.SetLabel(kDifficulties[state.range(0)]);
}
BENCHMARK(BM_GradePuzzle)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

// The teaching hint's work on a press: candidates from the board's digits, then the steps to
// the next digit. Measured on every position a player passes through while the hints solve
// the puzzle, so easy openings and hard middles both count.
void BM_ExplainNextStep(benchmark::State& state) {
    std::vector<game::Board> positions;
    for (const game::DataGame& level : Levels(kDifficulties[state.range(0)], 20)) {
        game::Board board;
        board.Apply(level);
        for (int k = 0; k < 81; ++k) {
            positions.push_back(board);
            const game::Explanation e = game::Explain(board);
            if (e.cell < 0) break;
            board.cell(e.cell).num = e.digit;
        }
    }
    std::size_t k = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(game::Explain(positions[k]));
        k = (k + 1) % positions.size();
    }
    state.SetLabel(std::string(kDifficulties[state.range(0)]) + ", " +
                   std::to_string(positions.size()) + " positions");
}
BENCHMARK(BM_ExplainNextStep)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

// The slowest single position of the library for the teaching hint, timed on its own.
void BM_ExplainWorstPosition(benchmark::State& state) {
    game::Board worst;
    double slowest = 0;
    for (const char* difficulty : {"Hard", "Expert"}) {
        for (const game::DataGame& level : Levels(difficulty, 200)) {
            game::Board board;
            board.Apply(level);
            for (int k = 0; k < 81; ++k) {
                const auto start = std::chrono::steady_clock::now();
                const game::Explanation e = game::Explain(board);
                const double took =
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                if (took > slowest) {
                    slowest = took;
                    worst = board;
                }
                if (e.cell < 0) break;
                board.cell(e.cell).num = e.digit;
            }
        }
    }
    for (auto _ : state) benchmark::DoNotOptimize(game::Explain(worst));
}
BENCHMARK(BM_ExplainWorstPosition)->Unit(benchmark::kMicrosecond);

}  // namespace

// The cost of a player's move: the rules, the save of the whole board and the redraw of all
// 81 cells, then the frame that draws it.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

#include "app/Display.h"
#include "engine/platform/Log.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Settings.h"
#include "engine/ui/Label.h"
#include "game/board/SudokuManager.h"
#include "game/screens/MainMenu.h"
#include "scene/GameScene.h"
#include "tests/support/Endpoints.h"
#include "tests/support/GameData.h"
#include "tests/support/StartupCheck.h"
#include "tests/support/TempDir.h"

namespace {

// Without its data folder or store the bench would time a move that saves nothing.
void Require(const engine::Status& status, const char* what) {
    if (status) return;
    std::fprintf(stderr, "game_bench: %s: %s\n", what, status.error().c_str());
    std::abort();
}

struct Game {
    testing_support::TempDir dir;
    std::unique_ptr<app::Display> display;
    std::unique_ptr<engine::Engine> engine;
    int cell = -1;

    Game() {
        engine::log::SetQuiet(true);
        engine::Prefs::SetWriteBehind(true);  // as the game runs: commits beside the frame
        // A player past both tutorials, so nothing covers the board being measured.
        Require(testing_support::OpenGameData(dir.path(), "bench", NINEFOLD_SOURCE_ROOT),
                "no game data");
        // Nothing the scene starts may leave this machine, and no VPN of the machine's may
        // block the board.
        testing_support::UseClosedLoopbackEndpoints();
        display = std::move(app::Display::CreateHeadless(1080, 1920, 420).value());
        engine = std::make_unique<engine::Engine>();
        display->Attach(*engine);
        engine->world().LoadSceneNow(scene::GameScene());
        engine->StepSeconds(testing_support::kStartupCheckSeconds);
        game::MainMenu::intance->StartMediumGame();
        game::MainMenu::intance->CloseNewMenu();
        engine->StepSeconds(1.0);
        game::SudokuManager& board = *game::SudokuManager::intance;
        for (int i = 0; i < 81 && cell < 0; ++i) {
            if (board.board().cell(i).canEdit) cell = i;
        }
        board.OnBlockClick(*board.blocks()[cell]);
    }
    // A board that refuses moves would measure nothing.
    bool Ready(benchmark::State& state) {
        if (game::SudokuManager::intance->TakesEntry()) return true;
        state.SkipWithError("the board takes no entry");
        return false;
    }
    ~Game() {
        engine.reset();
        display.reset();
        engine::Prefs::Close();
        engine::Prefs::SetWriteBehind(false);
        engine::Settings::Reset();
        engine::log::SetQuiet(false);
    }
};

// A right digit entered and undone: two moves, each saved and redrawn.
void BM_SetNumberAndUndo(benchmark::State& state) {
    Game game;
    if (!game.Ready(state)) return;
    game::SudokuManager& board = *game::SudokuManager::intance;
    const int digit = board.board().cell(game.cell).andNum;
    for (auto _ : state) {
        board.SetNumber(digit);
        board.OnUndoAction();
    }
    state.SetItemsProcessed(state.iterations() * 2);
}

// One note toggled: the rules, the save and the 81-cell redraw.
void BM_SetNumberNote(benchmark::State& state) {
    Game game;
    if (!game.Ready(state)) return;
    game::SudokuManager& board = *game::SudokuManager::intance;
    board.PencilClick();
    for (auto _ : state) board.SetNumber(5);
}

// A move and the frame that shows it: draw list, damage and repaint.
void BM_SetNumberAndFrame(benchmark::State& state) {
    Game game;
    if (!game.Ready(state)) return;
    game::SudokuManager& board = *game::SudokuManager::intance;
    board.PencilClick();
    for (auto _ : state) {
        board.SetNumber(5);
        game.engine->StepFrames(1);
    }
}

// Only the frame that shows a move (a note toggled): the move itself is not timed.
void BM_MoveFrame(benchmark::State& state) {
    Game game;
    if (!game.Ready(state)) return;
    game::SudokuManager& board = *game::SudokuManager::intance;
    board.PencilClick();
    double pixels = 0;
    for (auto _ : state) {
        state.PauseTiming();
        board.SetNumber(5);
        state.ResumeTiming();
        game.engine->StepFrames(1);
        pixels += static_cast<double>(game.display->renderer().lastFrameDrawnPixels());
    }
    state.counters["pixels"] = benchmark::Counter(pixels, benchmark::Counter::kAvgIterations);
}

// Frames of the open board with the clock running: most change nothing, one a second
// changes the clock's label (and stores the time).
void BM_IdleFrame(benchmark::State& state) {
    Game game;
    if (!game.Ready(state)) return;
    for (auto _ : state) game.engine->StepFrames(1);
}

// Only the frame in which the clock's label changes; the 59 frames between are not timed.
void BM_ClockTickFrame(benchmark::State& state) {
    Game game;
    if (!game.Ready(state)) return;
    const engine::Label& clock = *game::MainMenu::intance->timeLable;
    // Line up on the frame just after a tick.
    for (std::string seen = clock.text(); clock.text() == seen;) game.engine->StepFrames(1);
    std::int64_t ticks = 0;
    for (auto _ : state) {
        state.PauseTiming();
        game.engine->StepFrames(59);
        const std::string before = clock.text();
        state.ResumeTiming();
        game.engine->StepFrames(1);
        state.PauseTiming();
        ticks += clock.text() != before;
        state.ResumeTiming();
    }
    state.counters["ticks_per_frame"] =
        benchmark::Counter(static_cast<double>(ticks), benchmark::Counter::kAvgIterations);
}

// The sweep that shows a new board: every frame of it, from the new game to the played board.
void BM_SweepFrames(benchmark::State& state) {
    Game game;
    if (!game.Ready(state)) return;
    constexpr int kFrames = 60;
    double pixels = 0;
    for (auto _ : state) {
        state.PauseTiming();
        game::MainMenu::intance->StartMediumGame();
        state.ResumeTiming();
        for (int i = 0; i < kFrames; ++i) {
            game.engine->StepFrames(1);
            pixels += static_cast<double>(game.display->renderer().lastFrameDrawnPixels());
        }
    }
    state.counters["frame_us"] = benchmark::Counter(
        static_cast<double>(kFrames),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["pixels_per_frame"] =
        benchmark::Counter(pixels / kFrames, benchmark::Counter::kAvgIterations);
}

}  // namespace

BENCHMARK(BM_MoveFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IdleFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ClockTickFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SweepFrames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SetNumberAndUndo)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SetNumberNote)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SetNumberAndFrame)->Unit(benchmark::kMicrosecond);

// A level document as the packaged resources hold it, loaded as a new game loads it: a
// playable one goes on the cells and is saved, and the saved board reads back equal; a
// rejected one leaves the board and the saved game as they were. On a loaded board, filling
// every open cell with its solution completes the game exactly when the solution repeats no
// digit in a row, column or box.
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "engine/platform/Log.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Resources.h"
#include "fuzz/BoardCheck.h"
#include "fuzz/Support.h"
#include "game/board/BoardText.h"
#include "game/board/GameManager.h"

namespace {

namespace fs = std::filesystem;
using engine::Prefs;
using game::GameManager;

// Whether the solution digits form a finished Sudoku, checked cell against cell.
bool SolutionIsSudoku(const game::DataGame& game) {
    for (int a = 0; a < game::kCellCount; ++a) {
        for (int b = a + 1; b < game::kCellCount; ++b) {
            const bool peers = game::RowOf(a) == game::RowOf(b) ||
                               game::ColumnOf(a) == game::ColumnOf(b) ||
                               game::BoxOf(a) == game::BoxOf(b);
            if (peers && game.blocks[a].andNum == game.blocks[b].andNum) return false;
        }
    }
    return true;
}

game::Board& TheBoard() {
    static game::Board board;
    return board;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::log::SetQuiet(true);
    const fs::path root = fuzz::ScratchDir() / "Resources";
    fs::create_directories(root / "Easy");
    engine::Resources::SetRoot(root);
    if (!Prefs::Open(fuzz::ScratchDir() / "prefs.sqlite")) {
        fuzz::Fail(__FILE__, __LINE__, "no preference store");
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes = fuzz::Bytes(data, size);
    fuzz::Spit(engine::Resources::Root() / "Easy" / "Level_0.json", bytes);
    engine::Result<std::string> text = engine::Resources::LoadText("Easy/Level_0");
    FUZZ_CHECK(text.ok() && *text == bytes, "the resource does not read back as written");

    game::Board& board = TheBoard();
    const game::DataGame before = board.ToDataGame();
    const std::string savedBefore = Prefs::GetString(GameManager::KEY_SAVED_GAME);

    engine::Result<game::DataGame> level = game::ReadBoardDocument(*text);
    if (!level) {
        FUZZ_CHECK(fuzz::BoardShows(board, before), "a rejected level changed the board");
        FUZZ_CHECK(Prefs::GetString(GameManager::KEY_SAVED_GAME) == savedBefore,
                   "a rejected level changed the saved game");
        return 0;
    }
    FUZZ_CHECK(fuzz::Playable(*level), "an unplayable level was accepted");

    // Put on the board as a new game does, and saved.
    board.Apply(*level);
    GameManager::SetSavedGame(*level);
    FUZZ_CHECK(fuzz::BoardShows(board, *level), "the cells do not show the level");
    engine::Result<game::DataGame> saved = GameManager::ReadContinuableGame(false);
    FUZZ_CHECK(saved.ok() && fuzz::SameGame(*saved, *level),
               "the saved level does not read back equal");

    // Played to the end with its own solution, on a copy so the next run starts from it.
    game::Board played = board;
    for (int i = 0; i < game::kCellCount; ++i) {
        if (played.IsEditable(i)) played.RevealSolution(i, true);
        FUZZ_CHECK(played.cell(i).num == played.cell(i).andNum, "a cell lacks its solution");
    }
    FUZZ_CHECK(played.DigitsLeft(level->blocks[0].andNum) == 0, "a solved digit is left");
    FUZZ_CHECK(played.IsGameCompleted() == SolutionIsSudoku(*level),
               "completion disagrees with the solution's own check");
    // Every step undoes back to the level as loaded.
    while (played.Undo()) {
    }
    FUZZ_CHECK(fuzz::BoardShows(played, *level), "undoing every step does not restore the level");
    return 0;
}

#include <gtest/gtest.h>

#include <fstream>
#include <limits>

#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/platform/Application.h"
#include "engine/platform/Device.h"
#include "engine/platform/Json.h"
#include "engine/platform/Log.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Resources.h"
#include "engine/ui/UiBuild.h"
#include "game/board/GameFlow.h"
#include "game/board/GlobalStats.h"
#include "game/board/LevelFiles.h"
#include "game/board/Palette.h"
#include "game/board/SudokuManager.h"
#include "game/screens/KeyboardControls.h"
#include "game/screens/MainMenu.h"
#include "kit/PrefsManager.h"
#include "tests/game/Puzzles.h"
#include "tests/support/TempDir.h"

using game::GameManager;
using game::SudokuManager;
using testing_support::PuzzleOpenAt;
using testing_support::Solution;

// A board controller and a main menu on a canvas, with levels written to a temporary folder.
class Sudoku : public ::testing::Test {
  protected:
    testing_support::TempDir dir;
    std::filesystem::path oldResources = engine::Resources::Root();
    std::unique_ptr<engine::Engine> engine;
    SudokuManager* board = nullptr;
    game::GameFlow* flow = nullptr;
    game::MainMenu* menu = nullptr;
    engine::GameObject* pause = nullptr;

    void SetUp() override {
        ASSERT_TRUE(engine::Application::UseDataFolder(dir / "data").ok());
        engine::Device::SetUniqueIdentifier("test-device");
        ASSERT_TRUE(engine::Prefs::Open(dir / "data" / "prefs.sqlite").ok());
        engine::Resources::SetRoot(dir / "Resources");
        // Level 0: the last cells of row 0 open; level 1: two other cells open.
        WriteLevel("Easy", 0, PuzzleOpenAt({0, 1, 2, 10, 20}));
        WriteLevel("Easy", 1, PuzzleOpenAt({40, 41}));
        Start();
    }

    void TearDown() override {
        engine.reset();
        engine::Prefs::Close();
        engine::Resources::SetRoot(oldResources);
    }

    void WriteLevel(const std::string& mode, int level, const game::DataGame& g) {
        std::filesystem::create_directories(dir / "Resources" / mode);
        std::ofstream(dir / "Resources" / mode / ("Level_" + std::to_string(level) + ".json"))
            << engine::json::ToText(g);
    }

    // A fresh "app start": a new engine and scene over the same stored data.
    void Start(double seconds = 0.2) {
        engine.reset();
        engine = std::make_unique<engine::Engine>();
        engine::World& world = engine->world();
        engine::GameObject& canvas = engine::ui::CreateCanvas(world, "Canvas", 0);
        engine::GameObject& menuObject = engine::ui::CreateChild(canvas, "Menu");
        pause = &engine::ui::CreateChild(canvas, "PauseDialog");
        pause->SetActive(false);
        menu = &menuObject.AddComponent<game::MainMenu>();
        menu->pauseDialoag = pause->ref();
        engine::GameObject& boardObject = engine::ui::CreateChild(canvas, "Board");
        std::array<engine::Ref<engine::GameObject>, 9> boxes;
        for (int b = 0; b < 9; ++b)
            boxes[b] = engine::ui::CreateChild(boardObject, "Box" + std::to_string(b)).ref();
        flow = &boardObject.AddComponent<game::GameFlow>();
        board = &boardObject.AddComponent<SudokuManager>();
        board->boxPrents = boxes;
        board->totalEasyLevel = 2;
        engine->StepSeconds(seconds);
    }

    void NewEasyGame() {
        menu->StartEasyGame();
        engine->StepSeconds(1.0);  // the sweep ends
    }
    void Select(int index) { board->OnBlockClick(*board->blocks()[index]); }
    // The keys go down together for a frame, then up.
    void Press(std::initializer_list<engine::KeyCode> keys) {
        for (engine::KeyCode k : keys) engine::Input::QueueKey(k, true);
        engine->StepFrames(1);
        for (engine::KeyCode k : keys) engine::Input::QueueKey(k, false);
        engine->StepFrames(1);
    }
    const game::Cell& Cell(int index) { return board->board().cell(index); }
};

TEST_F(Sudoku, FirstStartAsksForADifficultyAndTheLevelsWrapAround) {
    EXPECT_FALSE(menu->canCloseNewMenu);
    EXPECT_EQ(board->blocks().size(), 81u);
    EXPECT_EQ(board->blocks()[80]->GetName(), "80");

    std::vector<int> levels;
    for (int i = 0; i < 3; ++i) {
        NewEasyGame();
        levels.push_back(GameManager::LastLoaded());
    }
    EXPECT_EQ(levels, (std::vector<int>{0, 1, 0}));
    EXPECT_TRUE(menu->canCloseNewMenu);
    EXPECT_FALSE(GameManager::IsGamePause()) << "the sweep cleared the pause flag";
    EXPECT_EQ(game::GlobalStats::GamesThisDay(), 3);
}

TEST_F(Sudoku, DigitsNotesAndUndoWithNoteRemoval) {
    NewEasyGame();
    Select(1);
    board->PencilClick();
    board->SetNumber(1);  // note 1 in cell 1 (its solution is 2, 1 belongs to cell 0)
    board->PencilClick();
    Select(10);
    board->PencilClick();
    board->SetNumber(1);
    board->PencilClick();
    EXPECT_TRUE(Cell(1).hintNum[0]);

    Select(0);
    board->SetNumber(1);  // right: clears note 1 from row peer 1 and box peer 10
    EXPECT_EQ(Cell(0).num, 1);
    EXPECT_FALSE(Cell(1).hintNum[0]);
    EXPECT_FALSE(Cell(10).hintNum[0]);
    ASSERT_EQ(board->board().stateList().back().blockStates.size(), 3u);
    board->SetNumber(1);  // the same digit again: no step
    EXPECT_EQ(board->board().stateList().size(), 3u) << "two notes and one digit";

    Select(40);
    board->OnUndoAction();
    EXPECT_EQ(Cell(0).num, 0);
    EXPECT_TRUE(Cell(1).hintNum[0]);
    EXPECT_TRUE(Cell(10).hintNum[0]);
    EXPECT_EQ(board->board().Selected(), 0) << "undo selects the cell it began with";

    // Every change is saved at once.
    const game::DataGame saved = GameManager::SavedGame();
    ASSERT_EQ(saved.blocks.size(), 81u);
    EXPECT_TRUE(saved.blocks[1].hintNum[0]);

    Select(30);  // a clue refuses changes
    board->SetNumber(5);
    board->EraserClick();
    EXPECT_EQ(Cell(30).num, Solution(30));
}

// Which background each cell gets around a selection, under both highlight switches.
TEST_F(Sudoku, CellBackgroundsTellSelectionPeersIdenticalDigitsAndWrongEntriesApart) {
    using Colour = engine::Color game::Theme::*;
    const game::Theme& theme = game::CurrentPalette();
    NewEasyGame();  // cells 0, 1, 2, 10 and 20 open; 5 is the solution of 10 and clue 4
    Select(1);
    board->SetNumber(5);  // wrong: cell 1 holds 2
    Select(4);            // the clue 5 in row 0
    struct Case {
        bool duplicate, identical;
        std::vector<std::pair<int, Colour>> cells;
    };
    const Case cases[] = {
        {true,
         true,
         {{4, &game::Theme::boxSelectedColor},  // the selection
          {1, &game::Theme::boxWithWorngNum},   // a wrong 5 in its row
          {25, &game::Theme::boxIdentical},     // a clue 5 far away
          {3, &game::Theme::boxHighlight},      // row peer
          {13, &game::Theme::boxHighlight},     // box peer
          {40, &game::Theme::boxHighlight},     // column peer
          {80, &game::Theme::boxNormalColor}}},
        {true,
         false,
         {{1, &game::Theme::boxWithWorngNum},
          {25, &game::Theme::boxNormalColor},
          {3, &game::Theme::boxHighlight}}},
        {false,
         true,
         {{1, &game::Theme::boxIdentical},  // not shown as wrong: just another 5
          {25, &game::Theme::boxIdentical},
          {4, &game::Theme::boxSelectedColor}}},
        {false, false, {{1, &game::Theme::boxHighlight}, {25, &game::Theme::boxNormalColor}}},
    };
    for (const Case& c : cases) {
        GameManager::SetHighlightDuplicate(c.duplicate);
        GameManager::SetHighlightIdenticalNumbers(c.identical);
        board->UpdateAllBlockUI();
        for (const auto& [cell, colour] : c.cells) {
            EXPECT_EQ(board->blocks()[cell]->bg->color(), theme.*colour)
                << "cell " << cell << " with duplicates " << c.duplicate << ", identical "
                << c.identical;
        }
    }
}

TEST_F(Sudoku, TheThirdMistakeLosesAndUndoKeepsTheCount) {
    NewEasyGame();
    Select(0);
    board->SetNumber(9);
    board->OnUndoAction();
    EXPECT_EQ(GameManager::Mistakes(), 1);
    board->SetNumber(8);
    EXPECT_EQ(menu->currentScreen, game::ScreenType::GAMEPLAYSCREEN);
    board->SetNumber(7);
    EXPECT_EQ(GameManager::Mistakes(), 3);
    EXPECT_EQ(menu->currentScreen, game::ScreenType::LOSESCREEN);
    EXPECT_EQ(GameManager::HasToLoadNew(), 1);
    EXPECT_TRUE(GameManager::IsGamePause());

    menu->GiveOneMistake();
    EXPECT_EQ(GameManager::Mistakes(), 2);
    EXPECT_EQ(menu->currentScreen, game::ScreenType::GAMEPLAYSCREEN);
    EXPECT_FALSE(GameManager::IsGamePause());
}

TEST_F(Sudoku, AWinThatDiffersFromTheSolutionCountsOnceAndStoresTheBestTime) {
    // Every 1 and 2 among the clues swapped: filling the open cells with swapped digits too
    // completes a board without repeats that differs from their stored solutions.
    auto swapped = [](int n) { return n == 1 ? 2 : (n == 2 ? 1 : n); };
    game::DataGame g = PuzzleOpenAt({0, 1, 28});  // solutions 1, 2 and 3
    for (auto& b : g.blocks) {
        if (!b.canEdit) b.num = b.andNum = swapped(b.andNum);
    }
    WriteLevel("Easy", 0, g);
    NewEasyGame();
    GameManager::SetGameTime(42.0f);
    for (int i : {0, 1, 28}) {
        Select(i);
        board->SetNumber(swapped(Solution(i)));
    }
    EXPECT_EQ(GameManager::Mistakes(), 2) << "two digits differ from their stored solution";
    EXPECT_TRUE(board->IsGameCompleted());
    engine->StepSeconds(2.0);
    EXPECT_EQ(menu->currentScreen, game::ScreenType::WINSCREEN);
    EXPECT_EQ(game::GlobalStats::GamesCompleted(), 1);
    EXPECT_EQ(game::GlobalStats::EasyGamesCompleted(), 1);
    EXPECT_FLOAT_EQ(GameManager::HighScoreTime(), 42.0f);
    board->UpdateAllBlockUI();  // another redraw of the won board
    EXPECT_EQ(game::GlobalStats::GamesCompleted(), 1) << "a game counts once";
}

TEST_F(Sudoku, CompletedUnitsAreScoredOncePerIdentifier) {
    using game::PeersOf;
    using game::UnitIdentifier;
    NewEasyGame();  // level 0: cells 0, 1, 2, 10 and 20 open, all else clues
    auto fill = [&](int cell) {
        Select(cell);
        board->SetNumber(Solution(cell));
        engine->StepFrames(1);  // the cache is written a frame later
    };
    fill(0);  // completes column 0
    fill(1);  // nothing: row 0, column 1 and box 0 still have open cells
    fill(2);  // completes row 0
    EXPECT_EQ(kit::PrefsManager::GetString("moves"),
              UnitIdentifier(PeersOf(0).col) + "," + UnitIdentifier(PeersOf(2).row));

    // Row 0 again through the same last cell: the same identifier, not scored twice.
    Select(2);
    board->SetNumber(Solution(2) % 9 + 1);
    board->SetNumber(Solution(2));
    engine->StepFrames(1);
    EXPECT_EQ(game::SplitMoves(kit::PrefsManager::GetString("moves")).size(), 2u);

    fill(10);  // row 1 and column 1, in that order
    fill(20);  // row 2, box 0 and column 2: the order the rules check them in
    const std::vector<std::string> expected = {
        UnitIdentifier(PeersOf(0).col),  UnitIdentifier(PeersOf(2).row),
        UnitIdentifier(PeersOf(10).row), UnitIdentifier(PeersOf(10).col),
        UnitIdentifier(PeersOf(20).row), UnitIdentifier(PeersOf(20).box),
        UnitIdentifier(PeersOf(20).col)};
    EXPECT_EQ(kit::PrefsManager::GetString("moves"), game::JoinMoves(expected));
}

TEST_F(Sudoku, ContinuingAfterARestartKeepsBoardClockMistakesAndThePause) {
    NewEasyGame();
    Select(0);
    board->SetNumber(9);  // a mistake
    Select(1);
    board->SetNumber(Solution(1));
    GameManager::SetGameTime(77.0f);
    menu->PauseGame();

    Start();  // the app again
    engine->StepSeconds(0.5);
    EXPECT_EQ(Cell(0).num, 9);
    EXPECT_EQ(Cell(1).num, Solution(1));
    EXPECT_EQ(GameManager::Mistakes(), 1);
    EXPECT_FLOAT_EQ(GameManager::GameTime(), 77.0f) << "paused: the clock stands";
    EXPECT_TRUE(pause->activeSelf()) << "the pause dialog is shown over the board";
    EXPECT_TRUE(board->board().stateList().empty());
}

// A board continued unpaused shows from the second frame, before the game itself goes on; a
// paused one stays hidden until the pause dialog covers it.
TEST_F(Sudoku, AContinuedBoardShowsBeforeItsGameGoesOn) {
    NewEasyGame();
    Select(1);
    board->SetNumber(Solution(1));
    Start(0.0);
    engine->StepFrames(2);
    EXPECT_EQ(flow->phase(), game::GamePhase::NoGame);
    EXPECT_EQ(board->blocks()[1]->lbl->text(), std::to_string(Solution(1)));
    engine->StepSeconds(0.2);
    EXPECT_EQ(flow->phase(), game::GamePhase::Sweep);

    menu->PauseGame();
    Start(0.0);
    engine->StepFrames(2);
    EXPECT_EQ(board->blocks()[1]->lbl->text(), "") << "a paused board is not shown";
}

TEST_F(Sudoku, BrokenLevelsAndSavedBoardsFallBackSafely) {
    engine::log::Capture log;
    std::ofstream(dir / "Resources" / "Easy" / "Level_0.json") << "{\"blocks\": [";
    NewEasyGame();
    EXPECT_EQ(GameManager::LastLoaded(), 1) << "the next level of the difficulty";
    EXPECT_TRUE(log.Contains("Easy/Level_0 does not parse"));

    engine::Prefs::SetString("savedGame", "{\"blocks\":[{\"num\":3}]}");
    Start();
    EXPECT_EQ(engine::Prefs::GetString("savedGame_damaged"), "{\"blocks\":[{\"num\":3}]}");
    EXPECT_FALSE(menu->canCloseNewMenu) << "the new-game menu opens locked, as on a first start";
    EXPECT_TRUE(log.Contains("the saved board cannot be continued"));
}

// A stored position of the level walk that is not one of the difficulty's two levels is
// none: the start asks for a difficulty and the walk begins at level 0.
TEST_F(Sudoku, AStoredLevelOutsideTheLevelsStartsTheWalkAfresh) {
    NewEasyGame();  // a saved board to continue, were the position good
    for (int stored : {std::numeric_limits<int>::max(), 2, -5, std::numeric_limits<int>::min()}) {
        SCOPED_TRACE(stored);
        engine::Prefs::SetInt("LastLoaded_Easy", stored);
        engine::Prefs::SetInt(GameManager::KEY_HAS_TO_LOAD_NEW, 0);
        engine::log::Capture log;
        Start();
        EXPECT_TRUE(log.Contains("LastLoaded_Easy"));
        EXPECT_FALSE(menu->canCloseNewMenu) << "not continued: the menu asks for a difficulty";
        NewEasyGame();
        EXPECT_EQ(GameManager::LastLoaded(), 0);
        EXPECT_FALSE(log.Contains("Level_-")) << "no negative level is looked for";
    }
    engine::Prefs::SetInt("LastLoaded_Easy", 5);
    board->RestartGame();  // nothing valid to restart: ask again
    EXPECT_FALSE(menu->canCloseNewMenu);
    EXPECT_EQ(engine::Prefs::GetInt("LastLoaded_Easy"), 5);
}

// A level document read strictly: each damaged form is skipped for the next level.
TEST_F(Sudoku, DamagedLevelDocumentsAreSkipped) {
    const std::string good = engine::json::ToText(PuzzleOpenAt({0, 1, 2, 10, 20}));
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = good;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    std::string empties = "{\"blocks\":[";
    for (int i = 0; i < 81; ++i) empties += i == 0 ? "{}" : ",{}";
    empties += "]}";
    const std::string documents[] = {
        empties,
        replaced("\"num\":0,", "\"num\":0.5,"),
        replaced("\"num\":0,", "\"num\":1e300,"),
        replaced("\"andNum\":1,", "\"andNum\":2147483648,"),
        replaced("\"canEdit\":true,", ""),
        replaced("[false,false,false,false,false,false,false,false,false]",
                 "[false,false,false,false,false,false,false,false]"),
        replaced("[false,false,false,false,false,false,false,false,false]",
                 "[false,false,false,false,false,false,false,false,\"no\"]"),
    };
    for (const std::string& text : documents) {
        SCOPED_TRACE(text.substr(0, 80));
        std::ofstream(dir / "Resources" / "Easy" / "Level_0.json") << text;
        engine::Prefs::SetInt("LastLoaded_Easy", 1);  // the walk wraps to level 0 next
        engine::log::Capture log;
        NewEasyGame();
        EXPECT_EQ(GameManager::LastLoaded(), 1) << "the next level of the difficulty";
        EXPECT_TRUE(log.Contains("Easy/Level_0 does not parse"));
    }
}

// A damaged saved board is kept aside and a difficulty asked for, but the walk of its
// difficulty goes on where it was.
TEST_F(Sudoku, ADamagedSavedBoardKeepsTheLevelWalk) {
    NewEasyGame();
    ASSERT_EQ(GameManager::LastLoaded(), 0);
    const std::string damaged = "{\"blocks\":[" + std::string(80 * 3, ' ') + "{}]}";
    engine::Prefs::SetString("savedGame", damaged);
    Start();
    EXPECT_EQ(engine::Prefs::GetString("savedGame_damaged"), damaged);
    EXPECT_FALSE(menu->canCloseNewMenu);
    EXPECT_EQ(GameManager::LastLoaded(), 0) << "the walk is not reset";
    NewEasyGame();
    EXPECT_EQ(GameManager::LastLoaded(), 1);
}

// With Level_0 gone the difficulty still has its later levels: counted from the names,
// and the walk passes over the missing one.
TEST_F(Sudoku, AMissingFirstLevelHidesNoLaterOne) {
    WriteLevel("Easy", 2, PuzzleOpenAt({5}));
    std::filesystem::remove(dir / "Resources" / "Easy" / "Level_0.json");
    board->totalEasyLevel = game::CountLevels("Easy");  // as the scene sets it up
    EXPECT_EQ(board->totalEasyLevel, 3);
    engine::log::Capture log;
    NewEasyGame();
    EXPECT_EQ(GameManager::LastLoaded(), 1);
    EXPECT_TRUE(log.Contains("level Easy/Level_0: resource not found"));
    NewEasyGame();
    NewEasyGame();  // 2, then past the gap again
    EXPECT_EQ(GameManager::LastLoaded(), 1);
}

TEST_F(Sudoku, KeysDriveTheSameOperationsAsTheButtons) {
    NewEasyGame();
    board->gameObject().AddComponent<game::KeyboardControls>();
    using engine::KeyCode;
    Press({KeyCode::Right});  // nothing selected: the centre cell
    EXPECT_EQ(board->board().Selected(), 40);
    for (int i = 0; i < 4; ++i) Press({KeyCode::Up});
    for (int i = 0; i < 5; ++i) Press({KeyCode::Left});  // stops at the edge
    EXPECT_EQ(board->board().Selected(), 0);
    Press({KeyCode::Digit1});
    EXPECT_EQ(Cell(0).num, 1);
    Press({KeyCode::LeftControl, KeyCode::Z});
    EXPECT_EQ(Cell(0).num, 0);
    Press({KeyCode::N});
    Press({KeyCode::Digit2});
    EXPECT_TRUE(Cell(0).hintNum[1]);
    Press({KeyCode::N});
    Press({KeyCode::Digit3});
    Press({KeyCode::Backspace});
    EXPECT_EQ(Cell(0).num, 0);
    EXPECT_EQ(board->board().stateList().size(), 3u) << "note, digit, erase";
}

TEST_F(Sudoku, RedoFillNotesAndExplainHaveTheirKeys) {
    NewEasyGame();
    board->gameObject().AddComponent<game::KeyboardControls>();
    std::vector<game::Explanation> explained;
    board->onExplained.Add([&](const game::Explanation& e) { explained.push_back(e); });
    using engine::KeyCode;
    Select(0);
    Press({KeyCode::Digit4});
    Press({KeyCode::LeftControl, KeyCode::Z});
    EXPECT_EQ(Cell(0).num, 0);
    Press({KeyCode::LeftControl, KeyCode::Y});
    EXPECT_EQ(Cell(0).num, 4);
    Press({KeyCode::RightControl, KeyCode::Z});
    Press({KeyCode::LeftControl, KeyCode::LeftShift, KeyCode::Z});
    EXPECT_EQ(Cell(0).num, 4) << "Ctrl+Shift+Z redoes and does not undo";
    Press({KeyCode::Y});
    Press({KeyCode::Z});
    EXPECT_EQ(Cell(0).num, 4) << "without Ctrl, neither";

    Press({KeyCode::Backspace});
    Press({KeyCode::F});
    EXPECT_TRUE(Cell(10).hintNum[Solution(10) - 1]);
    Press({KeyCode::LeftControl, KeyCode::Z});
    EXPECT_EQ(Cell(10).hintNum, game::Notes{}) << "the notes were one step";

    Press({KeyCode::H});
    ASSERT_EQ(explained.size(), 1u);
    EXPECT_EQ(board->board().Selected(), explained.front().cell);
}

// The teaching hint picks its own cell, shows it, and costs a hint only when its digit goes in
// (through the plain hint's path), in the game it was made for.
TEST_F(Sudoku, ExplainChoosesACellAndFinishingItSpendsAHintThere) {
    NewEasyGame();
    std::vector<game::Explanation> explained;
    board->onExplained.Add([&](const game::Explanation& e) { explained.push_back(e); });
    GameManager::SetHints(2);
    Select(40);  // a clue: Explain needs no open cell selected

    board->Explain();
    ASSERT_EQ(explained.size(), 1u);
    const game::Explanation& e = explained.front();
    ASSERT_EQ(e.kind, game::Explanation::Kind::Step);
    EXPECT_EQ(e.digit, Solution(e.cell));
    EXPECT_EQ(board->board().Selected(), e.cell);
    EXPECT_EQ(Cell(e.cell).num, 0) << "shown first, placed when read";
    EXPECT_EQ(GameManager::Hints(), 2);

    board->FinishExplain();
    EXPECT_EQ(Cell(e.cell).num, Solution(e.cell));
    EXPECT_EQ(GameManager::Hints(), 1);
    EXPECT_EQ(GameManager::HintsUsed(), 1);
    EXPECT_EQ(GameManager::SavedGame().blocks[e.cell].num, Solution(e.cell)) << "saved";
    board->FinishExplain();
    EXPECT_EQ(GameManager::Hints(), 1) << "one explanation, one hint";

    // Made for one game, finished in the next: nothing happens to the new board.
    board->Explain();
    ASSERT_EQ(explained.size(), 2u);
    NewEasyGame();
    board->FinishExplain();
    EXPECT_EQ(GameManager::Hints(), 1);
    EXPECT_EQ(GameManager::HintsUsed(), 0);
    for (int i = 0; i < game::kCellCount; ++i) {
        if (Cell(i).canEdit) {
            EXPECT_EQ(Cell(i).num, 0) << i;
        }
    }

    // No hint left: nothing is explained for free.
    GameManager::SetHints(0);
    board->Explain();
    EXPECT_EQ(explained.size(), 2u);
}

TEST_F(Sudoku, RedoAndFillNotesSaveTheBoardAndWaitWhileTheGameIsPaused) {
    NewEasyGame();
    auto saved = [] { return GameManager::SavedGame(); };
    Select(0);
    board->SetNumber(Solution(0));
    board->OnUndoAction();
    EXPECT_EQ(saved().blocks[0].num, 0);
    EXPECT_TRUE(board->CanRedo());
    board->OnRedoAction();
    EXPECT_EQ(Cell(0).num, Solution(0));
    EXPECT_EQ(saved().blocks[0].num, Solution(0)) << "saved after a redo";
    EXPECT_FALSE(board->CanRedo());
    EXPECT_EQ(GameManager::Mistakes(), 0);

    board->FillNotes();
    EXPECT_TRUE(saved().blocks[10].hintNum[Solution(10) - 1]) << "saved after filling";

    board->OnUndoAction();
    ASSERT_TRUE(board->CanRedo());
    ASSERT_TRUE(flow->Pause());
    board->OnRedoAction();
    board->FillNotes();
    EXPECT_EQ(Cell(10).hintNum, game::Notes{}) << "a paused board takes neither";
    ASSERT_TRUE(flow->Resume());
    board->OnRedoAction();
    EXPECT_TRUE(Cell(10).hintNum[Solution(10) - 1]);
}

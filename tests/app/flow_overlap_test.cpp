// The real game scene under the simulated clock, where routines and input overlap: a new game
// during the win sequence, taps while paused, a pause during the sweep, a slide across the
// losing mistake, the clock under every cover, the back key a dialog takes, and a puzzle given
// at start over a saved game.
#include <gtest/gtest.h>

#include "app/Display.h"
#include "app/UiScriptScreen.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/platform/Application.h"
#include "engine/platform/Device.h"
#include "engine/platform/Log.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Resources.h"
#include "engine/platform/Settings.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Screen.h"
#include "game/board/Block.h"
#include "game/board/GameFlow.h"
#include "game/board/GameManager.h"
#include "game/board/GlobalStats.h"
#include "game/board/PuzzleText.h"
#include "game/board/SharedPuzzles.h"
#include "game/board/SudokuManager.h"
#include "game/screens/MainMenu.h"
#include "scene/GameScene.h"
#include "shell/DialogController.h"
#include "tests/app/HeadlessGame.h"
#include "tests/app/RunBinary.h"
#include "tests/support/Endpoints.h"
#include "tests/support/StartupCheck.h"
#include "tests/support/TempDir.h"

using game::GameManager;
using game::GamePhase;
using game::GlobalStats;

class FlowOverlap : public testing_support::HeadlessGame {
  protected:
    FlowOverlap() : HeadlessGame("overlap-device") {}

    // Presses and releases at a point given in screen coordinates, for taps that aim at no named
    // control. A failed assertion leaves only this helper, so the calling test goes on after it.
    void TapAt(double x, double y) {
        ASSERT_TRUE(screen->PointerDown(x, y).ok());
        ASSERT_TRUE(screen->PointerUp().ok());
    }
    game::SudokuManager& Board() { return *game::SudokuManager::intance; }
    game::MainMenu& Menu() { return *game::MainMenu::intance; }
    // The name must belong to an object in the scene that has a CanvasGroup, since both results
    // are used without a check.
    float AlphaOf(const std::string& name) {
        return engine->world().Find(name)->GetComponent<engine::CanvasGroup>()->alpha();
    }

    // Returns with the board open for input. Tests that need the sweep itself tap the button
    // directly instead.
    void StartEasy() {
        Tap("ButtonEasy");
        Wait(1.0);  // the sweep ends
        ASSERT_EQ(Flow().phase(), GamePhase::Playing);
    }
    int Solution(int cell) const { return level.blocks[cell].andNum; }
    // Gives a digit from 1 to 9 that differs from the solution, and a different one for each k
    // from 0 to 7. For a solution of 5, k = 0 gives 6 and k = 4 gives (5 + 4) % 9 + 1 = 1. With k
    // = 8 it would come round to 5, the solution itself.
    int Wrong(int cell, int k = 0) const { return (Solution(cell) + k) % 9 + 1; }
    // Every open cell but the last gets its solution.
    void SolveAllButOne() {
        // Comparing k + 1 with the size, instead of k with size - 1, keeps an empty list from
        // wrapping round to a huge unsigned bound.
        for (std::size_t k = 0; k + 1 < open.size(); ++k) Enter(open[k], Solution(open[k]));
    }
    void EnterLast() { Enter(open.back(), Solution(open.back())); }
};

TEST_F(FlowOverlap, ANewGameDuringTheWinSequenceEndsItAndTheWinKeepsItsRecord) {
    StartEasy();
    SolveAllButOne();
    Wait(7.0);  // some seconds of play
    EnterLast();
    ASSERT_EQ(Flow().phase(), GamePhase::Won);
    // The time is read while the won game is still the current one. The new game resets the clock,
    // so the stored best time has to be compared with this copy.
    const float played = GameManager::GameTime();
    ASSERT_GE(played, 6.0f);
    Tap("ButtonNewGame");
    Wait(0.25);  // the menu has slid up; the rings are still spreading
    // The test only means something if the win sequence is still running when the next difficulty
    // is chosen, so the phase is asserted again here.
    ASSERT_EQ(Flow().phase(), GamePhase::Won);
    Tap("ButtonMedium");
    Wait(3.0);

    // A sequence that went on after the switch would store its time under the difficulty that is
    // current by then, which would show up as a Medium record.
    EXPECT_FALSE(engine::Prefs::HasKey(GameManager::HighScoreKey(GameManager::Medium)))
        << "no Medium game was won";
    EXPECT_EQ(engine::Prefs::GetFloat(GameManager::HighScoreKey(GameManager::Easy), 0.0f), played);
    EXPECT_EQ(GlobalStats::EasyGamesCompleted(), 1);
    EXPECT_EQ(GlobalStats::GamesCompleted(), 1);
    // The finished mark belongs to the old game and must be cleared, although the count of
    // completed games stays at 1.
    EXPECT_FALSE(GlobalStats::IsGameCompleted());
    EXPECT_EQ(AlphaOf("WinDialog"), 0.0f) << "no win dialog over the new board";
    EXPECT_EQ(GameManager::HasToLoadNew(), 0) << "the new game is continued at the next start";
    EXPECT_EQ(Menu().currentScreen, game::ScreenType::GAMEPLAYSCREEN);
    EXPECT_EQ(Flow().phase(), GamePhase::Playing);
    EXPECT_GE(GameManager::GameTime(), 1.0f) << "the new game's clock runs";
}

TEST_F(FlowOverlap, AWonGameIsCelebratedOnceWhateverIsTapped) {
    StartEasy();
    SolveAllButOne();
    // Capturing starts just before the winning digit, so the count covers this win alone.
    engine::log::Capture log;
    EnterLast();
    // Taps on cells and on pause come straight after the win, while its sequence has yet to end.
    // They must neither start it a second time nor open the pause dialog over it.
    for (int k = 0; k < 4; ++k) {
        Tap(testing_support::CellName(open[k]));
        Tap("ButtonPause");  // a won game does not pause
    }
    Wait(2.0);
    EXPECT_EQ(log.Count("[RateUsPopup]: counted "), 1u);
    EXPECT_EQ(GlobalStats::GamesCompleted(), 1);
    EXPECT_FALSE(Shown("PauseDialog"));
    EXPECT_EQ(AlphaOf("WinDialog"), 1.0f);
    EXPECT_EQ(GameManager::HasToLoadNew(), 1);
    EXPECT_TRUE(GameManager::IsGamePause()) << "the clock stands on the win screen";

    Tap("ButtonWinNewGame");
    Wait(0.25);
    Tap("ButtonEasy");
    // Long enough for a leftover sequence to finish; the first win needed no more than 2 seconds
    // to show its dialog.
    Wait(3.0);
    EXPECT_EQ(AlphaOf("WinDialog"), 0.0f) << "no late sequence re-shows the dialog";
    EXPECT_EQ(log.Count("[RateUsPopup]: counted "), 1u);
    EXPECT_EQ(Flow().phase(), GamePhase::Playing);
}

TEST_F(FlowOverlap, ARestartedPuzzleWonAgainCountsAgain) {
    StartEasy();
    SolveAllButOne();
    EnterLast();
    Wait(2.0);
    // The restart brings back the same puzzle, so the same list of open cells and solutions can be
    // played again.
    Board().RestartGame();  // no button reaches a won game; the rule still holds
    Wait(1.0);
    SolveAllButOne();
    EnterLast();
    Wait(2.0);
    EXPECT_EQ(GlobalStats::EasyGamesCompleted(), 2);
}

TEST_F(FlowOverlap, ASlideThatCrossesTheLosingMistakeEntersNothingMore) {
    StartEasy();
    const int cell = open[0];
    // Two different wrong digits in one cell count as two mistakes, which leaves exactly one
    // before the loss.
    Enter(cell, Wrong(cell, 0));
    Enter(cell, Wrong(cell, 1));
    ASSERT_EQ(GameManager::Mistakes(), 2);
    // The pad strip: nine columns across x 40-1040, centred at y 1660.
    const auto keyX = [](int digit) { return 40.0 + 1000.0 / 9.0 * (digit - 0.5); };
    const double y = 1660.0;
    const int third = Wrong(cell, 2);
    // The mistake is counted on the press, before the release, so the game is already lost while
    // the pointer is still held down.
    ASSERT_TRUE(screen->PointerDown(keyX(third), y).ok());
    ASSERT_EQ(GameManager::Mistakes(), 3);
    // The held pointer crosses the whole pad, including the right digit and the other wrong ones.
    // An entry from any of them would change the mistakes or the phase checked below.
    for (int digit = 1; digit <= 9; ++digit) ASSERT_TRUE(screen->PointerMove(keyX(digit), y).ok());
    ASSERT_TRUE(screen->PointerUp().ok());
    Wait(0.5);
    EXPECT_EQ(GameManager::Mistakes(), 3);
    EXPECT_EQ(Flow().phase(), GamePhase::Lost);
    EXPECT_TRUE(GameManager::IsGamePause());
    EXPECT_EQ(Menu().currentScreen, game::ScreenType::LOSESCREEN);

    Menu().GiveOneMistake();  // the watched video's reward
    Wait(0.5);
    EXPECT_EQ(GameManager::Mistakes(), 2);
    EXPECT_EQ(Flow().phase(), GamePhase::Playing);
    EXPECT_FALSE(GameManager::IsGamePause());
    // The game is being played again by now, so the reward has no loss to act on and the count
    // stays at 2 instead of dropping to 1.
    Menu().GiveOneMistake();  // a second payout for the same loss takes nothing back
    EXPECT_EQ(GameManager::Mistakes(), 2);
}

TEST_F(FlowOverlap, WhilePausedNoToolActsOnTheCoveredBoard) {
    StartEasy();
    const int cell = open[0];
    // Without a move on the board, undo and eraser would have no effect even if they did get
    // through, and the test would prove nothing about them.
    Enter(cell, Wrong(cell));  // something to undo and erase
    Tap("ButtonPause");
    ASSERT_TRUE(Shown("PauseDialog"));
    // The saved game is compared as a whole string, so a change to a single cell or note in it is
    // noticed without looking at each cell.
    const std::string saved = engine::Prefs::GetString(GameManager::KEY_SAVED_GAME);
    const int hints = GameManager::Hints(), mistakes = GameManager::Mistakes();
    for (const char* tool :
         {"1", "5", "9", "ButtonHint", "ButtonPencil", "ButtonUndo", "ButtonEraser"}) {
        SCOPED_TRACE(tool);
        Tap(tool);
        EXPECT_EQ(engine::Prefs::GetString(GameManager::KEY_SAVED_GAME), saved);
        EXPECT_EQ(GameManager::Hints(), hints);
        EXPECT_EQ(GameManager::Mistakes(), mistakes);
        EXPECT_FALSE(Board().PencilOn);
    }
    // The keyboard is a second way to the same tools, so a digit, erasing, notes and moving the
    // selection are tried there too.
    for (const char* key : {"3", "backspace", "n", "up"}) {
        screen->Key(key).ok();
    }
    EXPECT_EQ(engine::Prefs::GetString(GameManager::KEY_SAVED_GAME), saved);
}

TEST_F(FlowOverlap, RestartFromThePauseDialogPlaysAgainWithTheDialogGone) {
    StartEasy();
    Wait(3.0);
    Tap("ButtonPause");
    Tap("ButtonRestart");
    EXPECT_FALSE(Shown("PauseDialog"));
    Wait(3.5);
    EXPECT_EQ(Flow().phase(), GamePhase::Playing);
    // The clock must have started again from zero. The 3 seconds before the pause and the 3.5
    // after the restart would add up to more than 6 if it had not, while the lower bound leaves
    // time for the sweep.
    EXPECT_GE(GameManager::GameTime(), 2.0f);
    EXPECT_LE(GameManager::GameTime(), 4.0f);
    EXPECT_FALSE(GameManager::IsGamePause());
}

TEST_F(FlowOverlap, APauseDuringTheSweepHoldsAndAKillDuringItDoesNotStartPaused) {
    Tap("ButtonEasy");
    Wait(0.1);
    ASSERT_EQ(Flow().phase(), GamePhase::Sweep);
    EXPECT_FALSE(GameManager::IsGamePause()) << "the sweep is not a stored pause";
    Tap("ButtonPause");
    // Three seconds are well past the end of a sweep, so a sweep that reset the phase to playing
    // when it finished would be caught here.
    Wait(3.0);
    EXPECT_EQ(Flow().phase(), GamePhase::Paused);
    EXPECT_TRUE(Shown("PauseDialog"));
    int uncovered = 0;
    // Adds one for each block whose upper background is off. A flash that ended by switching it
    // off would uncover its cell behind the dialog.
    for (const game::Block* block : Board().blocks()) uncovered += !block->upperBg->enabled();
    EXPECT_EQ(uncovered, 0) << "the sweep's flashes end under the pause cover";
    EXPECT_TRUE(GameManager::IsGamePause());
    // The pause came before play began, so not even a fraction of a second may have been counted.
    EXPECT_EQ(GameManager::GameTime(), 0.0f);
    Tap("ButtonResume");
    Wait(2.5);
    EXPECT_GE(GameManager::GameTime(), 2.0f);

    Tap("ButtonNewGame");
    Wait(0.25);
    Tap("ButtonMedium");
    Wait(0.1);  // killed during the sweep
    Launch();
    Wait(1.0);
    EXPECT_FALSE(Shown("PauseDialog"));
    EXPECT_EQ(Flow().phase(), GamePhase::Playing);
}

// Each cover stops the clock while it is up and lets it go on once it is gone; the stored
// pause flag is never touched, so an app closed under a cover does not start paused.
TEST_F(FlowOverlap, TheClockStandsWhileAnythingCoversTheBoard) {
    // The name serves both as the trace label and as the exact text CoverName must return while
    // the cover is up.
    struct Case {
        const char* name;
        std::function<void()> open, close;
    };
    const Case cases[] = {
        {"settings", [&] { Tap("ButtonSettings"); }, [&] { Tap("ButtonCloseSettings"); }},
        {"statistics", [&] { Tap("ButtonStats"); }, [&] { Tap("ButtonCloseStats"); }},
        {"new-game menu", [&] { Tap("ButtonNewGame"); }, [&] { Tap("ButtonCloseNewMenu"); }},
        {"dialog", [&] { shell::DialogController::instance()->ShowOkDialog("Title", "Text"); },
         [&] { Back(); }},
        {"first-mistake tips",
         [&] {
             // Clearing the flag lets the tips appear again; the wrong digit then brings them up.
             Board().firstMistakeDone = false;
             Enter(open[1], Wrong(open[1]));
         },
         [&] {
             // The tips take three taps to go away, with a pause after each so that the next one
             // can come up before it is tapped.
             for (int k = 0; k < 3; ++k) {
                 TapAt(540, 960);
                 Wait(0.4);
             }
         }},
    };
    StartEasy();
    // All cases share one running game, so each must leave the board uncovered for the next. The
    // asserts on CoverName stop the test if a cover fails to open or close.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.open();
        Wait(0.5);
        ASSERT_EQ(Flow().CoverName(), c.name);
        const float before = GameManager::GameTime();
        Wait(4.0);
        // Exact equality is intended: a stopped clock adds nothing at all, not even a small
        // rounding step.
        EXPECT_EQ(GameManager::GameTime(), before);
        EXPECT_FALSE(GameManager::IsGamePause());
        c.close();
        Wait(0.5);
        ASSERT_EQ(Flow().CoverName(), "");
        Wait(3.0);
        // About 3.5 seconds pass after closing, and at least 2 of them must count, which leaves
        // room for the closing animation.
        EXPECT_GE(GameManager::GameTime(), before + 2.0f);
    }
}

TEST_F(FlowOverlap, TheWalkthroughOfTheFirstGameIsNotPlayTime) {
    // Marks the walkthrough as not yet seen, so that the first game opens with it.
    GameManager::SetTutorialDone(false);
    Tap("ButtonEasy");
    // A player may take long over the steps, so the clock is checked after far more time than a
    // sweep needs.
    Wait(24.0);
    EXPECT_EQ(Flow().CoverName(), "walkthrough");
    EXPECT_EQ(GameManager::GameTime(), 0.0f);
    Tap("ButtonTutorialSkip");
    Wait(3.5);
    EXPECT_GE(GameManager::GameTime(), 2.0f);
}

TEST_F(FlowOverlap, TheBackPressThatClosesADialogDoesNotArmTheQuit) {
    StartEasy();
    shell::DialogController::instance()->ShowOkDialog("Title", "Text");
    Wait(0.5);
    Back();  // closes the dialog
    Wait(0.5);
    EXPECT_EQ(Flow().CoverName(), "");
    // If the press that closed the dialog had counted, this one would be the second within the
    // time limit and would quit.
    Back();  // one press: the toast
    EXPECT_FALSE(engine::Application::IsQuitRequested());
    Wait(0.5);
    Back();  // the second press within 2.5 s quits
    EXPECT_TRUE(engine::Application::IsQuitRequested());
}

// A puzzle given at start (the command line's) replaces the game in progress, so not one frame
// shows that game's board before the given one.
TEST_F(FlowOverlap, APuzzleGivenAtStartIsTheOnlyBoardShown) {
    StartEasy();
    Enter(open[0], Solution(open[0]));
    // The text lists 81 cells row by row, with a dot for an open one, so the first row puts 5, 3
    // and 7 in cells 0, 1 and 4.
    const game::PuzzleReading given = game::ReadPuzzleText(
        "53..7....6..195....98....6.8...6...34..8.3..17...2...6.6....28....419..5....8..79");
    ASSERT_TRUE(given.ok());
    // The puzzle has to be set before the boot, since the start is where it takes the place of the
    // saved game.
    game::SetStartingPuzzle(game::PuzzleDocument(given.clues, given.solution));
    Boot();
    for (int frame = 0; frame < 30; ++frame) {
        // Stepping one frame at a time exposes a board that is up for a single frame. A cell may
        // be empty or show its clue; for an open cell both mean 0, so a digit left from the Easy
        // game fails.
        engine->StepFrames(1);
        for (int i = 0; i < game::kCellCount; ++i) {
            const int shown = Board().board().cell(i).num;
            ASSERT_TRUE(shown == 0 || shown == given.clues[i])
                << "frame " << frame << ": cell " << i << " shows " << shown;
        }
    }
    // The loop would also accept a board that stays empty, so the clues are compared in full at
    // the end.
    EXPECT_EQ(game::CluesOf(Board().board().ToDataGame()), given.clues);
}

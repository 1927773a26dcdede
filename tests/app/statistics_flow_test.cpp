// The statistics screen in the real game scene under the simulated clock: what the board
// counts while it is played, the screen's figures, the reset's question, and its keys.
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
#include "engine/ui/EventSystem.h"
#include "engine/ui/Label.h"
#include "game/board/GameFlow.h"
#include "game/board/GameManager.h"
#include "game/board/GlobalStats.h"
#include "game/board/Statistics.h"
#include "game/board/StatsRecord.h"
#include "game/screens/StatsScreen.h"
#include "kit/DataManager.h"
#include "scene/GameScene.h"
#include "shell/DialogController.h"
#include "tests/app/HeadlessGame.h"
#include "tests/app/RunBinary.h"
#include "tests/support/Endpoints.h"
#include "tests/support/StartupCheck.h"
#include "tests/support/TempDir.h"

namespace {

using game::GameManager;
using game::GamePhase;

// Runs the game inside the test process, so a test can tap and wait through the base class and
// also read the flow, the labels and the stored record directly.
class StatisticsFlow : public testing_support::HeadlessGame {
  protected:
    StatisticsFlow() : HeadlessGame("statistics-flow-device") {}

    std::string TextOf(const std::string& name) {
        const engine::GameObject* o = engine->world().Find(name);
        // A missing object or label yields a text that names it, so the failed comparison tells
        // which one was absent.
        const engine::Label* label = o != nullptr ? o->GetComponent<engine::Label>() : nullptr;
        return label != nullptr ? label->text() : "<no label " + name + ">";
    }

    // Leaves the game in play with the sweep over. A failed assertion in this helper ends the
    // helper, not the calling test.
    void Start(const std::string& button) {
        Tap(button);
        Wait(1.0);  // the sweep ends
        ASSERT_EQ(Flow().phase(), GamePhase::Playing);
    }
    // The digits come from the fixture's level, so this fits only a game that shows that level,
    // such as the first Easy one.
    void Solve() {
        for (int cell : open) Enter(cell, level.blocks[cell].andNum);
        ASSERT_EQ(Flow().phase(), GamePhase::Won);
    }

    // The texts as the labels show them. The tests fill this by position, so the order of the
    // fields matters.
    struct Shows {
        std::string started, won, rate, best, average, streak, bestStreak;
    };
    void ExpectShown(const Shows& s) {
        EXPECT_EQ(TextOf("LabelStatsStarted"), s.started);
        EXPECT_EQ(TextOf("LabelStatsWon"), s.won);
        EXPECT_EQ(TextOf("LabelStatsWinRate"), s.rate);
        EXPECT_EQ(TextOf("LabelStatsBestTime"), s.best);
        EXPECT_EQ(TextOf("LabelStatsAverageTime"), s.average);
        EXPECT_EQ(TextOf("LabelStatsStreak"), s.streak);
        EXPECT_EQ(TextOf("LabelStatsBestStreak"), s.bestStreak);
    }
    static std::string Time(float seconds) { return GameManager::GetTimeString(seconds); }
};

constexpr const char* kDash = game::kNoFigure;

TEST_F(StatisticsFlow, TheBoardCountsStartsWinsAndStreaksAndTheScreenShowsThem) {
    Start("ButtonEasy");
    Wait(4.0);
    Solve();
    // Taken straight after the win, before more simulated time passes, to be compared with the
    // best and average times shown later. Only 3 of the 4 seconds waited are demanded.
    const float played = GameManager::GameTime();
    ASSERT_GE(played, 3.0f);
    Wait(2.0);
    Tap("ButtonWinNewGame");
    Wait(0.3);
    Start("ButtonEasy");

    Tap("ButtonStats");
    Wait(0.2);
    ASSERT_TRUE(Shown("StatsPanel"));
    EXPECT_EQ(Flow().CoverName(), "statistics");
    // The game under way counts as started; the streak holds until it ends.
    ExpectShown({"2", "1", "50%", Time(played), Time(played), "1", "1"});
    // Medium has no games yet: the counts read 0, while the rate and the times, which would need a
    // start or a win, show the placeholder.
    Tap("ButtonStatsMedium");
    ExpectShown({"0", "0", kDash, kDash, kDash, "0", "0"});
    Tap("ButtonCloseStats");
    Wait(0.2);
    EXPECT_EQ(Flow().CoverName(), "");

    // A restart leaves the game under way unfinished: a start, and the streak ends.
    Tap("ButtonPause");
    Tap("ButtonRestart");
    Wait(1.0);
    Tap("ButtonStats");
    // Medium was the last difficulty looked at before the screen was closed, so Easy here shows
    // that the choice is made anew on opening.
    EXPECT_EQ(game::StatsScreen::Current()->shown(), GameManager::Easy)
        << "the screen opens on the current game's difficulty";
    // One win in three starts is 33%. The streak drops to 0, but the best streak keeps its 1.
    ExpectShown({"3", "1", "33%", Time(played), Time(played), "0", "1"});

    // Closed and started again: the game continued from the saved board is no new start.
    Launch();
    Wait(1.0);
    ASSERT_EQ(Flow().phase(), GamePhase::Playing);
    Tap("ButtonStats");
    ExpectShown({"3", "1", "33%", Time(played), Time(played), "0", "1"});
}

TEST_F(StatisticsFlow, TheThirdMistakeIsALossOnlyOnceTheLostGameIsLeft) {
    Start("ButtonEasy");
    Solve();
    Wait(2.0);
    Tap("ButtonWinNewGame");
    Wait(0.3);
    Start("ButtonEasy");  // the next level of the walk
    const game::DataGame next = testing_support::ReadLevel("Easy/Level_1.json");
    // Finds the first open cell of the second level, the only one the mistakes are entered in.
    int cell = 0;
    while (!next.blocks[cell].canEdit) ++cell;
    // Adding 1, 2 and 3 with a wrap at 9 gives three different digits, none of them the solution:
    // for 8 they are 9, 1 and 2.
    for (int k = 1; k <= 3; ++k) Enter(cell, (next.blocks[cell].andNum - 1 + k) % 9 + 1);
    Wait(0.5);
    ASSERT_EQ(Flow().phase(), GamePhase::Lost);
    EXPECT_EQ(game::Statistics::Read().of(GameManager::Easy).streak, 1)
        << "a second chance may still save the game";
    Tap("ButtonLoseRestart");
    Wait(1.0);
    const game::DifficultyStats easy = game::Statistics::Read().of(GameManager::Easy);
    // Two starts from the Easy button and one from the restart. Leaving the lost game is what
    // ended the streak.
    EXPECT_EQ(easy.started, 3);
    EXPECT_EQ(easy.streak, 0);
    EXPECT_EQ(easy.bestStreak, 1);
}

TEST_F(StatisticsFlow, TheResetAsksFirstAndLeavesTheGamesOwnRecords) {
    Start("ButtonEasy");
    Solve();
    // Kept for the last check, where the best time must still equal it after the reset.
    const float played = GameManager::GameTime();
    Wait(2.0);
    Tap("ButtonWinNewGame");
    Wait(0.3);
    Start("ButtonEasy");
    Tap("ButtonStats");
    Tap("ButtonStatsReset");
    Wait(0.5);
    ASSERT_TRUE(shell::DialogController::instance()->IsDialogShowing());
    EXPECT_EQ(TextOf("LabelDialogTitle"), game::StatsScreen::kResetTitle);

    Press(engine::KeyCode::Escape);  // the question takes the back key, the screen stays
    Wait(0.5);
    EXPECT_FALSE(shell::DialogController::instance()->IsDialogShowing());
    ASSERT_TRUE(Shown("StatsPanel"));
    EXPECT_EQ(TextOf("LabelStatsWon"), "1");

    // The question is answered in three ways, by the back key, No and Yes, and opened afresh for
    // each. Only Yes may change the figures.
    Tap("ButtonStatsReset");
    Wait(0.5);
    Tap("ButtonDialogNo");
    Wait(0.5);
    EXPECT_EQ(TextOf("LabelStatsWon"), "1");

    Tap("ButtonStatsReset");
    Wait(0.5);
    Tap("ButtonDialogYes");
    Wait(0.5);
    // Even the game still under way is no longer counted as started.
    ExpectShown({"0", "0", kDash, kDash, kDash, "0", "0"});
    EXPECT_EQ(game::Statistics::Read(), game::ResetRecord());
    // The completed count and the best time are kept apart from the statistics record, so the
    // reset must not reach them.
    EXPECT_EQ(game::GlobalStats::EasyGamesCompleted(), 1);
    EXPECT_EQ(engine::Prefs::GetFloat(GameManager::HighScoreKey(GameManager::Easy), 0.0f), played);
}

TEST_F(StatisticsFlow, SAndTheBackKeyOpenAndCloseItWhereATapWould) {
    Start("ButtonEasy");
    Press(engine::KeyCode::S);
    EXPECT_TRUE(Shown("StatsPanel"));
    Press(engine::KeyCode::S);
    EXPECT_FALSE(Shown("StatsPanel"));

    Tap("ButtonNewGame");  // the new-game menu over the header
    Wait(0.5);
    // The menu covers the header, where a tap could not reach the statistics button, so the key
    // must do nothing either.
    Press(engine::KeyCode::S);
    EXPECT_FALSE(Shown("StatsPanel"));
    Tap("ButtonCloseNewMenu");
    Wait(0.5);

    Tap("ButtonPause");  // the pause card lies on the board; the header is free
    Press(engine::KeyCode::S);
    EXPECT_TRUE(Shown("StatsPanel"));
    Press(engine::KeyCode::Escape);
    EXPECT_FALSE(Shown("StatsPanel"));
    Wait(0.5);
    // Had the first Escape also armed the quit, this second press would have requested it.
    Press(engine::KeyCode::Escape);  // the press that closed the screen armed no quit
    EXPECT_FALSE(engine::Application::IsQuitRequested());
}

}  // namespace

// The daily puzzle and shared puzzles in the real game scene: the month view, starting and
// continuing a daily or custom game, the clipboard, and what none of them may touch (the
// level walk, the counters of a custom game).
#include <gtest/gtest.h>

#include <string>

#include "ads/AdNetworksManager.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/platform/Clipboard.h"
#include "engine/platform/Device.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Settings.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "game/board/Calendar.h"
#include "game/board/DailyPuzzle.h"
#include "game/board/GameFlow.h"
#include "game/board/GameKind.h"
#include "game/board/GameManager.h"
#include "game/board/GlobalStats.h"
#include "game/board/SharedPuzzles.h"
#include "game/board/Statistics.h"
#include "game/board/SudokuManager.h"
#include "game/screens/DailyScreen.h"
#include "game/screens/MainMenu.h"
#include "game/screens/SharedPuzzleControls.h"
#include "kit/DataManager.h"
#include "scene/GameScene.h"
#include "shell/DialogController.h"
#include "shell/Toast.h"
#include "tests/support/Endpoints.h"
#include "tests/support/GameSceneData.h"
#include "tests/support/ScriptedAds.h"
#include "tests/support/StartupCheck.h"
#include "tests/support/TempDir.h"

namespace {

using game::CurrentGame;
using game::GameKind;
using game::GameManager;

// SetUp writes this into the daily.today setting, so the tests do not depend on the machine's
// clock. The solved days, streaks and month names expected below are worked out from it; changing
// it means working them out again.
constexpr const char* kToday = "2025-03-14";
// A published puzzle, not among the levels or the daily pool.
constexpr const char* kPuzzle =
    "53..7....6..195....98....6.8...6...34..8.3..17...2...6.6....28....419..5....8..79";

// The parsed day is unwrapped without a check, so pass only text that ParseDayText accepts, such
// as 2025-03-14.
int Day(const char* text) {
    return game::ParseDayText(text).value();
}

// The game scene over a store where both tutorials are seen and a Medium level and an Easy
// level have been played before; the daily's today is 2025-03-14.
class PuzzleScene : public ::testing::Test {
  protected:
    // The order matters: the store is opened before preferences are written, and preferences,
    // settings and ads are in place before Load, because the scene's start-up already works from
    // them.
    void SetUp() override {
        kit::DataManager::Dispose();
        ASSERT_TRUE(
            testing_support::OpenGameData(dir_.path(), "puzzle-device", NINEFOLD_SOURCE_ROOT).ok());
        // These are the starting points of the level walk that later tests count from: pressing
        // Medium once must give 8, and pressing Easy twice must give 5.
        engine::Prefs::SetInt("LastLoaded_Medium", 7);
        engine::Prefs::SetInt("LastLoaded_Easy", 3);
        GameManager::SetHasToLoadNew(1);  // the last game ended: start-up asks for a new one
        nlohmann::json settings =
            testing_support::EndpointSettingsJson(testing_support::ClosedLoopbackBase());
        // Indexing a JSON value creates a missing key, so this works whether or not the endpoint
        // settings already hold a daily section.
        settings["daily"]["today"] = kToday;
        engine::Settings::LoadJson(settings);
        engine::Clipboard::UseBackend({});
        // The manager is handed the address of a fixture member, which is why TearDown takes it
        // back before the fixture is destroyed.
        ads::AdNetworksManager::SetCurrentForTests(&ads_);
        Load();
    }
    // The world is cleared while the preferences are still open, so whatever the scene's objects
    // do as they go away still finds the store. The settings are reset last, which also drops a
    // day that a test has overridden.
    void TearDown() override {
        ads::AdNetworksManager::SetCurrentForTests(nullptr);
        world_.Clear();
        engine::Prefs::Close();
        kit::DataManager::Dispose();
        engine::Device::ResetForTests();
        engine::Settings::Reset();
    }

    // Past the start-up check that covers every start.
    void Load() {
        world_.LoadSceneNow(scene::GameScene());
        engine_.StepSeconds(testing_support::kStartupCheckSeconds);
    }
    // The app closed and opened again on the same store.
    void Restart() {
        // Preferences and settings are not closed here. The saved game therefore survives, and an
        // override of daily.today made just before the call is what the new scene sees.
        world_.Clear();
        kit::DataManager::Dispose();
        Load();
        engine_.StepSeconds(1.0);
    }

    // Hidden objects are found too, so a test can read a label in a closed panel or switch on a
    // panel that is off.
    engine::GameObject& Object(const std::string& name) {
        engine::GameObject* object = world_.Find(name, true);
        EXPECT_NE(object, nullptr) << name;
        return *object;
    }
    // An object counts as shown when it and its parents are active. A name that does not exist
    // gives false as well, which the month view tests use for days the month does not have.
    bool Shown(const std::string& name) {
        const engine::GameObject* object = world_.Find(name, true);
        return object != nullptr && object->activeInHierarchy();
    }
    // A button that is up (a dialog's copy, not its template).
    void Press(const std::string& name) {
        // The lookup skips hidden objects, so pressing a button on a closed panel fails the test.
        // The button is pressed directly, without pointer input, and one frame lets the scene
        // react. A failed ASSERT leaves this helper, not the calling test.
        engine::GameObject* object = world_.Find(name);
        ASSERT_NE(object, nullptr) << name << " is not up";
        object->GetComponent<engine::Button>()->Press();
        engine_.StepFrames(1);
    }
    // The label may sit on the named object or below it, so the same call reads LabelMode and the
    // caption of ButtonDailyPlay.
    std::string Text(const std::string& name) {
        return Object(name).GetComponentInChildren<engine::Label>(true)->text();
    }
    // Control is queued ahead of the key, so it is already held when the key press is handled. The
    // releases get a frame of their own, which makes a second call a new press and not a key still
    // held.
    void CtrlKey(engine::KeyCode key) {
        engine::Input::QueueKey(engine::KeyCode::LeftControl, true);
        engine::Input::QueueKey(key, true);
        engine_.StepFrames(1);
        engine::Input::QueueKey(key, false);
        engine::Input::QueueKey(engine::KeyCode::LeftControl, false);
        engine_.StepFrames(1);
    }
    void Back() { testing_support::PressBack(engine_); }
    // This reads the text the toast last received, whether or not it is still on screen. Tests
    // that compare several messages have to tell them apart by their words.
    std::string ToastText() {
        const shell::Toast* toast = shell::Toast::instance();
        return toast->messageTransform->GetComponent<engine::Label>()->text();
    }
    // The board, flow and daily view are looked up at each call and not kept, because Restart
    // replaces the scene and a stored reference would point into the old one.
    game::SudokuManager& Board() { return *game::SudokuManager::intance; }
    game::GameFlow& Flow() { return *game::GameFlow::Current(); }
    game::DailyScreen& Daily() { return *Object("DailyPanel").GetComponent<game::DailyScreen>(); }
    // The clues come out as one line of puzzle text, the same form as PuzzleText, kPuzzle and the
    // clipboard, so they can be compared directly.
    std::string Clues() { return game::BoardPuzzleText(Board().board()); }
    // Puts the right number into the first cell that is not a clue, which gives the game some
    // progress to save. The cell is selected first, since SetNumber is told the number but not the
    // cell.
    void EnterFirstOpenCell() {
        for (int i = 0; i < 81; ++i) {
            if (!Board().board().cell(i).canEdit) continue;
            Board().OnBlockClick(*Board().blocks()[i]);
            Board().SetNumber(Board().board().cell(i).andNum);
            return;
        }
    }
    void Solve() {
        for (int i = 0; i < 81; ++i) {
            const game::Cell& cell = Board().board().cell(i);
            // Clues are passed over, and so are cells that already hold their answer, so a game
            // that was partly played can be finished too.
            if (!cell.canEdit || cell.num == cell.andNum) continue;
            Board().OnBlockClick(*Board().blocks()[i]);
            Board().SetNumber(cell.andNum);
        }
        // Gives the win time to play out, so callers can check the Won phase and press buttons on
        // the win card straight away.
        engine_.StepSeconds(3.0);
    }
    // Needs the new-game menu up, as start-up leaves it, because Press finds only buttons that are
    // showing. The extra second lets the game begin before a test looks at the board.
    void PlayToday() {
        Press("ButtonDaily");
        Press("ButtonDailyPlay");
        engine_.StepSeconds(1.0);
    }

    // Members are destroyed in reverse order, so the engine goes before the ads it may use, and
    // the directory under the store goes last.
    testing_support::TempDir dir_;
    testing_support::ScriptedAds ads_;
    engine::Engine engine_;
    // A reference into engine_, so it must stay declared after it.
    engine::World& world_ = engine_.world();
};

TEST_F(PuzzleScene, TheMonthViewMarksSolvedDaysAndTodayAndCoversTheBoardUntilTheBackKey) {
    // Two runs of days: February 27 to March 1, three days across a month's end, and March 12 to
    // 13, two days that reach yesterday. The figures checked below follow from these five dates.
    engine::Prefs::SetString(game::DailyRecord::KEY_DAILY_SOLVED,
                             "2025-02-27,2025-02-28,2025-03-01,2025-03-12,2025-03-13");
    Press("ButtonEasy");  // a game under way, the menu closed
    engine_.StepSeconds(1.0);
    ASSERT_EQ(Flow().phase(), game::GamePhase::Playing);

    // The view is opened directly because its button is on the new-game menu, which the started
    // game has closed.
    Daily().Open();
    engine_.StepFrames(1);
    EXPECT_EQ(Flow().CoverName(), "daily puzzle");
    // A covered board must not run up playing time; the clock is checked again once the view is
    // closed.
    EXPECT_FALSE(Flow().ClockRuns());
    EXPECT_EQ(Text("LabelDailyMonth"), "March 2025");
    EXPECT_TRUE(Shown("DailySolved12"));
    EXPECT_TRUE(Shown("DailySolved13"));
    EXPECT_TRUE(Shown("DailySolved1"));
    EXPECT_FALSE(Shown("DailySolved14")) << "today is still open";
    EXPECT_FALSE(Shown("DailySolved2"));
    EXPECT_EQ(Object("DailyDay14").FindChild("DailyToday")->activeSelf(), true);
    EXPECT_EQ(Object("DailyDay13").FindChild("DailyToday")->activeSelf(), false);
    EXPECT_FALSE(Shown("DailyDay32"));
    // The current streak is the 12th and 13th. Today being unsolved does not break it, since the
    // day is not over yet.
    EXPECT_EQ(Text("LabelDailyStreak"), "2");
    // The best run is February 27, February 28 and March 1, so a streak must be counted by days
    // and not restart with the month.
    EXPECT_EQ(Text("LabelDailyBestStreak"), "3");
    EXPECT_EQ(Text("LabelDailySolved"), "5");
    // The difficulty is read from the puzzle itself, so the expected text stays right whatever
    // difficulty the pool gives this day.
    const game::DailyPuzzle today = game::LoadDailyPuzzle(Day(kToday)).value();
    EXPECT_EQ(Text("LabelDailyToday"),
              "Today, March 14: " + GameManager::GameModeName(today.difficulty));
    EXPECT_EQ(Text("ButtonDailyPlay"), game::DailyScreen::kPlayText);
    EXPECT_FALSE(Shown("ButtonDailyNextMonth")) << "no month after today's";

    // February 2025 begins on a Saturday: its 1st is the sixth slot of the first week.
    Press("ButtonDailyPreviousMonth");
    EXPECT_EQ(Text("LabelDailyMonth"), "February 2025");
    EXPECT_TRUE(Shown("DailySolved27"));
    EXPECT_TRUE(Shown("DailySolved28"));
    EXPECT_FALSE(Shown("DailyDay29")) << "2025 has no leap day";
    // Weeks start on Monday, so five blanks come before Saturday the 1st: slots 0 to 4 are blank
    // and slot 5 holds day 1. Slot objects are renamed for the month on view, which is why days
    // are found by name.
    EXPECT_EQ(Daily().slots[5].object->name(), "DailyDay1");
    EXPECT_EQ(Daily().slots[4].object->name(), "DailyBlank");
    Press("ButtonDailyPreviousMonth");
    EXPECT_EQ(Text("LabelDailyMonth"), "January 2025");
    EXPECT_FALSE(Shown("ButtonDailyPreviousMonth")) << "the daily's first month";
    // Two steps forward lead from January through February back to March, the month the view
    // opened on.
    Press("ButtonDailyNextMonth");
    Press("ButtonDailyNextMonth");
    EXPECT_EQ(Text("LabelDailyMonth"), "March 2025");

    Back();
    EXPECT_FALSE(Daily().isOpen());
    EXPECT_FALSE(Flow().Covered());
    // Closing the view has to give the clock back, or the game would go on untimed.
    EXPECT_TRUE(Flow().ClockRuns());
    EXPECT_EQ(game::GameManager::Hints(), 3);
    EXPECT_EQ(shell::Toast::instance()->isShowing(), false)
        << "the press that closed the view is not the first of a quit";
}

// Plays the daily from the start-up menu to its win, then starts an ordinary level of the same
// difficulty. The walk's key is recorded first, so both halves are measured against the same
// number.
TEST_F(PuzzleScene, TodaysPuzzlePlaysAsAGameOfItsDifficultyAndLeavesTheWalkAlone) {
    const game::DailyPuzzle today = game::LoadDailyPuzzle(Day(kToday)).value();
    const std::string walkKey = GameManager::LastLoadedKey(today.difficulty);
    // Whether the key exists is recorded separately, because GetInt returns -1 for a missing key
    // and a daily that wrote -1 would otherwise go unnoticed.
    const bool walked = engine::Prefs::HasKey(walkKey);
    const int walk = engine::Prefs::GetInt(walkKey, -1);
    ASSERT_TRUE(Shown("NewGameBG")) << "start-up asks for a game";

    PlayToday();
    EXPECT_FALSE(Daily().isOpen());
    EXPECT_FALSE(Shown("NewGameBG")) << "the menu closed";
    EXPECT_EQ(Flow().phase(), game::GamePhase::Playing);
    EXPECT_EQ(Clues(), game::PuzzleText(today.clues));
    EXPECT_EQ(CurrentGame::Kind(), GameKind::Daily);
    EXPECT_EQ(engine::Prefs::GetString(CurrentGame::KEY_DAILY_DATE), kToday);
    // The game carries the puzzle's difficulty as its mode while its kind is Daily; the label
    // shows the kind, the statistics use the mode.
    EXPECT_EQ(GameManager::GameMode(), today.difficulty);
    EXPECT_EQ(Text("LabelMode"), "Daily");

    // The figure is taken before the win, so the later check is for a rise of exactly one. A daily
    // is taken here to be Medium or Hard, as in the button choice further down.
    const int wonBefore = today.difficulty == GameManager::Medium
                              ? game::GlobalStats::MediumGamesCompleted()
                              : game::GlobalStats::HardGamesCompleted();
    EXPECT_EQ(game::Statistics::Figures(today.difficulty).started, 1)
        << "the statistics count a daily as a game of its difficulty";
    Solve();
    EXPECT_EQ(Flow().phase(), game::GamePhase::Won);
    // The list held no days before, so a single win leaves exactly this one date with no comma.
    EXPECT_EQ(engine::Prefs::GetString(game::DailyRecord::KEY_DAILY_SOLVED), kToday);
    EXPECT_EQ(Text("LabelWinMode"), "Daily " + GameManager::GameModeName(today.difficulty));
    EXPECT_EQ(today.difficulty == GameManager::Medium ? game::GlobalStats::MediumGamesCompleted()
                                                      : game::GlobalStats::HardGamesCompleted(),
              wonBefore + 1)
        << "a daily counts as a won game of its difficulty";
    EXPECT_EQ(game::Statistics::Figures(today.difficulty).won, 1);
    EXPECT_EQ(game::Statistics::Figures(today.difficulty).streak, 1);
    EXPECT_EQ(engine::Prefs::HasKey(walkKey), walked);
    EXPECT_EQ(engine::Prefs::GetInt(walkKey, -1), walk) << "the level walk did not move";

    // The next level of that difficulty is the one after the walk's last.
    Press("ButtonWinNewGame");
    Press(today.difficulty == GameManager::Medium ? "ButtonMedium" : "ButtonHard");
    engine_.StepSeconds(1.0);
    EXPECT_EQ(CurrentGame::Kind(), GameKind::Level);
    // For a Medium day the walk goes from 7 to 8. For a difficulty without a key, walk is -1 and
    // the first level started is number 0.
    EXPECT_EQ(engine::Prefs::GetInt(walkKey, -1), walk + 1);
    EXPECT_EQ(Text("LabelMode"), GameManager::GameModeName(today.difficulty));

    // Today's puzzle solved: the view offers it again and counts the day.
    Press("ButtonNewGame");
    Press("ButtonDaily");
    EXPECT_TRUE(Shown("DailySolved14"));
    EXPECT_EQ(Text("LabelDailyStreak"), "1");
    EXPECT_EQ(Text("ButtonDailyPlay"), game::DailyScreen::kReplayText);
}

// The day stored with the game, not today's date, decides which puzzle is continued or restarted.
// The test moves today on by one while a daily is under way, so the two can be told apart.
TEST_F(PuzzleScene, ADailyIsContinuedAfterARestartAsThePuzzleOfItsOwnDay) {
    PlayToday();
    const std::string clues = Clues();
    EnterFirstOpenCell();
    // The saved text includes the entry just made; comparing it after the restart shows that
    // progress came back, not just the clues.
    const std::string board = engine::Prefs::GetString(GameManager::KEY_SAVED_GAME);

    // Open again on the next day: yesterday's daily is the game continued.
    ASSERT_TRUE(engine::Settings::Override("daily.today=2025-03-15").ok());
    Restart();
    EXPECT_EQ(Flow().phase(), game::GamePhase::Playing);
    EXPECT_EQ(Clues(), clues);
    EXPECT_EQ(engine::Prefs::GetString(GameManager::KEY_SAVED_GAME), board);
    EXPECT_EQ(CurrentGame::Kind(), GameKind::Daily);
    EXPECT_EQ(engine::Prefs::GetString(CurrentGame::KEY_DAILY_DATE), kToday);
    // Continuing a daily must not be taken for loading a level, so both walk positions stay where
    // SetUp put them.
    EXPECT_EQ(engine::Prefs::GetInt("LastLoaded_Medium"), 7);
    EXPECT_EQ(engine::Prefs::GetInt("LastLoaded_Easy"), 3);
    EXPECT_EQ(Text("LabelMode"), "Daily");

    // Restart plays the 14th's puzzle afresh, not the 15th's.
    game::MainMenu::intance->PauseGame();
    Press("ButtonRestart");
    engine_.StepSeconds(1.0);
    EXPECT_EQ(Clues(), clues);
    EXPECT_NE(engine::Prefs::GetString(GameManager::KEY_SAVED_GAME), board) << "the entry is gone";
    EXPECT_EQ(engine::Prefs::GetString(CurrentGame::KEY_DAILY_DATE), kToday);

    // The view offers the 15th's puzzle, which replaces it.
    Press("ButtonNewGame");
    Press("ButtonDaily");
    // The game under way belongs to the 14th, so for the 15th the button says play and not
    // continue.
    EXPECT_EQ(Text("ButtonDailyPlay"), game::DailyScreen::kPlayText);
    Press("ButtonDailyPlay");
    engine_.StepSeconds(1.0);
    EXPECT_EQ(Clues(), game::PuzzleText(game::LoadDailyPuzzle(Day("2025-03-15"))->clues));
    EXPECT_EQ(engine::Prefs::GetString(CurrentGame::KEY_DAILY_DATE), "2025-03-15");

    // While today's puzzle is under way the view continues it instead of starting it over.
    EnterFirstOpenCell();
    // Taken after an entry, so a puzzle that was started over would show up as a different saved
    // text.
    const std::string progress = engine::Prefs::GetString(GameManager::KEY_SAVED_GAME);
    Press("ButtonNewGame");
    Press("ButtonDaily");
    EXPECT_EQ(Text("ButtonDailyPlay"), game::DailyScreen::kContinueText);
    Press("ButtonDailyPlay");
    engine_.StepSeconds(0.5);
    EXPECT_FALSE(Flow().Covered());
    EXPECT_EQ(engine::Prefs::GetString(GameManager::KEY_SAVED_GAME), progress);
}

// Goes through three pastes: one refused at the question, one accepted, and one from the menu that
// asks nothing.
TEST_F(PuzzleScene, CopyPutsTheCluesOnTheClipboardAndAPasteAsksBeforeReplacingAGame) {
    Press("ButtonMedium");
    engine_.StepSeconds(1.0);
    EnterFirstOpenCell();
    const std::string level = Clues();
    // Starting the Medium level moved the walk from 7 to 8. This is the value the paste must leave
    // alone.
    ASSERT_EQ(engine::Prefs::GetInt("LastLoaded_Medium"), 8);

    CtrlKey(engine::KeyCode::C);
    EXPECT_EQ(engine::Clipboard::GetText(), level) << "the clues, not the entries";
    EXPECT_EQ(ToastText(), game::SharedPuzzleControls::kCopiedToast);

    // Text copied from elsewhere often ends in a line break; the paste has to drop it, as the
    // comparison with kPuzzle below shows.
    engine::Clipboard::SetText(std::string(kPuzzle) + "\n");
    CtrlKey(engine::KeyCode::V);
    shell::DialogController& dialogs = *shell::DialogController::instance();
    ASSERT_TRUE(dialogs.IsDialogShowing()) << "the game in progress is not dropped unasked";
    EXPECT_EQ(Clues(), level);
    // Closing the question without an answer counts as no, so the board must stay as it was.
    dialogs.CloseCurrentDialog();  // no
    engine_.StepSeconds(0.5);
    EXPECT_EQ(Clues(), level);

    // The clipboard still holds the puzzle, so the same paste can be tried again.
    CtrlKey(engine::KeyCode::V);
    ASSERT_TRUE(dialogs.IsDialogShowing());
    Press("ButtonDialogYes");
    engine_.StepSeconds(1.0);
    EXPECT_EQ(Clues(), kPuzzle);
    EXPECT_EQ(CurrentGame::Kind(), GameKind::Custom);
    EXPECT_EQ(Text("LabelMode"), "Custom");
    EXPECT_EQ(engine::Prefs::GetInt("LastLoaded_Medium"), 8) << "the walk did not move";
    // A custom game has no difficulty of its own; the mode stays at that of the game before it,
    // and the kind tells the two apart.
    EXPECT_EQ(GameManager::GameMode(), GameManager::Medium);

    // The pause card's button copies the custom puzzle back; the menu's paste asks nothing
    // (the menu has said the game will be lost).
    game::MainMenu::intance->PauseGame();
    // Emptied first, so the text found afterwards can only have come from the button.
    engine::Clipboard::SetText("");
    Press("ButtonCopyPuzzle");
    EXPECT_EQ(engine::Clipboard::GetText(), kPuzzle);
    game::MainMenu::intance->ResumeGame();
    // These are the clues of a level, yet pasting them makes a custom game: the kind follows from
    // how the puzzle arrived, not from its contents.
    engine::Clipboard::SetText(level);
    Press("ButtonNewGame");
    Press("ButtonPastePuzzle");
    engine_.StepSeconds(1.0);
    EXPECT_FALSE(dialogs.IsDialogShowing());
    EXPECT_FALSE(Shown("NewGameBG"));
    EXPECT_EQ(Clues(), level);
    EXPECT_EQ(CurrentGame::Kind(), GameKind::Custom);
}

// Every bad text must stop before the question about dropping the game, which is why each round
// checks the toast, the dialog, the saved game and the kind.
TEST_F(PuzzleScene, ATextThatIsNotAPuzzleSaysWhyAndLeavesTheGameAlone) {
    Press("ButtonEasy");
    engine_.StepSeconds(1.0);
    EnterFirstOpenCell();
    const std::string saved = engine::Prefs::GetString(GameManager::KEY_SAVED_GAME);
    std::string twice = kPuzzle;
    // Row 1 becomes 533.7...., so the length and the characters are still fine and only the
    // repeated 3 is wrong.
    twice[2] = '3';
    struct Case {
        std::string clipboard;
        std::string toast;
    };
    // The 80-cell text lacks the leading 5. The text with a heading is too long as well, but the
    // bad character is what gets reported. In the last case 1 to 8 fill row 1 up to column 9, so
    // its last cell needs a 9, while index 35 (8 + 27) already puts a 9 in column 9, at row 4. No
    // two clues clash, so only solving finds it.
    const Case cases[] = {
        {"", game::SharedPuzzleControls::kEmptyClipboardToast},
        {" \n ", game::SharedPuzzleControls::kEmptyClipboardToast},
        {std::string(kPuzzle).substr(1), "Not a puzzle: 80 cells, not 81"},
        {"Sudoku: " + std::string(kPuzzle), "Not a puzzle: 'S' is not 1-9, . or 0"},
        {twice, "Not a puzzle: two 3s in row 1"},
        {std::string(81, '.'), "This puzzle has more than one solution"},
        {"12345678" + std::string(27, '.') + "9" + std::string(45, '.'),
         "This puzzle has no solution"},
    };
    for (const Case& c : cases) {
        engine::Clipboard::SetText(c.clipboard);
        CtrlKey(engine::KeyCode::V);
        EXPECT_EQ(ToastText(), c.toast) << c.clipboard;
        EXPECT_FALSE(shell::DialogController::instance()->IsDialogShowing()) << c.clipboard;
        EXPECT_EQ(engine::Prefs::GetString(GameManager::KEY_SAVED_GAME), saved) << c.clipboard;
        EXPECT_EQ(CurrentGame::Kind(), GameKind::Level) << c.clipboard;
        engine_.StepSeconds(4.0);  // the toast has gone
    }
}

TEST_F(PuzzleScene, ACustomGameIsContinuedAfterARestartAndCountsNowhere) {
    // An Easy game won, then another left under way for the custom puzzle: that one is lost.
    Press("ButtonEasy");
    engine_.StepSeconds(1.0);
    Solve();
    ASSERT_EQ(game::Statistics::Figures(GameManager::Easy).streak, 1);
    Press("ButtonWinNewGame");
    Press("ButtonEasy");
    engine_.StepSeconds(1.0);
    // The second Easy game is left unfinished here. It stays under way until the paste replaces
    // it, and that is when it counts as lost.
    Press("ButtonNewGame");
    engine::Clipboard::SetText(kPuzzle);
    Press("ButtonPastePuzzle");
    engine_.StepSeconds(1.0);
    ASSERT_EQ(Clues(), kPuzzle);
    EnterFirstOpenCell();
    const std::string board = engine::Prefs::GetString(GameManager::KEY_SAVED_GAME);

    Restart();
    EXPECT_EQ(Flow().phase(), game::GamePhase::Playing);
    EXPECT_EQ(engine::Prefs::GetString(GameManager::KEY_SAVED_GAME), board);
    EXPECT_EQ(Text("LabelMode"), "Custom");

    // The win had brought the streak to 1 and the abandoned game ends it; both Easy games count as
    // started, the custom one does not.
    EXPECT_EQ(game::Statistics::Figures(GameManager::Easy).streak, 0);
    EXPECT_EQ(game::Statistics::Figures(GameManager::Easy).started, 2);
    // These figures are read just before the custom puzzle is solved, so what the Easy games added
    // is already in them.
    const int completed = game::GlobalStats::GamesCompleted();
    const float best = GameManager::HighScoreTime();
    const game::StatsRecord stats = game::Statistics::Read();
    Solve();
    EXPECT_EQ(Flow().phase(), game::GamePhase::Won);
    EXPECT_EQ(game::GlobalStats::GamesCompleted(), completed);
    // An exact comparison of floats is right here, since the stored time must not have been
    // written at all.
    EXPECT_EQ(GameManager::HighScoreTime(), best);
    EXPECT_EQ(Text("LabelWinMode"), "Custom");
    EXPECT_EQ(Text("LabelWinBest"), "-");
    EXPECT_EQ(game::Statistics::Read().modes, stats.modes) << "no difficulty counts the win";
    EXPECT_EQ(engine::Prefs::GetInt("LastLoaded_Medium"), 7);
    EXPECT_EQ(engine::Prefs::GetInt("LastLoaded_Easy"), 5) << "two Easy levels, none since";
    EXPECT_FALSE(engine::Prefs::HasKey(game::DailyRecord::KEY_DAILY_SOLVED));
}

// No game is under way in this test, so the NoGame phase shows that a paste was ignored, and any
// paste that got through would change it.
TEST_F(PuzzleScene, TheKeysActOverTheNewGameMenuButNotUnderOtherCovers) {
    engine::Clipboard::SetText(kPuzzle);
    // The panel is switched on directly to lay a cover over the menu, then off again so that the
    // daily view is tested by itself.
    Object("SettingsPanel").SetActive(true);
    CtrlKey(engine::KeyCode::V);
    EXPECT_EQ(Flow().phase(), game::GamePhase::NoGame);
    Object("SettingsPanel").SetActive(false);

    Daily().Open();
    CtrlKey(engine::KeyCode::V);
    EXPECT_EQ(Flow().phase(), game::GamePhase::NoGame);
    Daily().Close();

    CtrlKey(engine::KeyCode::C);
    EXPECT_EQ(ToastText(), game::SharedPuzzleControls::kNothingToCopyToast);
    // A copy with no game to copy must leave the clipboard as it was, or the paste at the end
    // would have nothing to work with.
    EXPECT_EQ(engine::Clipboard::GetText(), kPuzzle);

    engine::Input::QueueKey(engine::KeyCode::V, true);  // V alone is no paste
    engine_.StepFrames(1);
    engine::Input::QueueKey(engine::KeyCode::V, false);
    engine_.StepFrames(1);
    EXPECT_EQ(Flow().phase(), game::GamePhase::NoGame);

    CtrlKey(engine::KeyCode::V);  // over the menu start-up opened
    engine_.StepSeconds(1.0);
    EXPECT_EQ(Clues(), kPuzzle);
    EXPECT_FALSE(Shown("NewGameBG"));
}

}  // namespace

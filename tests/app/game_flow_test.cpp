/*
 * Plays whole games by handing the real binary a text script of taps, waits and expectations, then
 * reads what it left on disk. Each run is a separate process on the same data folder, so a second
 * run in a test continues where the first one stopped. The level file supplies the solution, from
 * which right and wrong digits are worked out for the script. The prefs store is opened in the
 * test process only between runs, and closed again before the next one starts.
 */
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <csignal>
#include <fstream>
#include <sstream>

#include "engine/platform/Application.h"
#include "engine/platform/Device.h"
#include "engine/platform/Json.h"
#include "engine/platform/Prefs.h"
#include "game/board/DataRecords.h"
#include "game/board/GameManager.h"
#include "game/board/GlobalStats.h"
#include "tests/app/RunBinary.h"
#include "tests/support/StartupCheck.h"
#include "tests/support/TempDir.h"

namespace {

constexpr const char* kDevice = "flow-device";

}  // namespace

// Whole games through the real binary: the script taps cells and the pad by their names.
class GameFlow : public ::testing::Test {
  protected:
    testing_support::TempDir dir;
    // Built from dir, so it must stay declared after it.
    std::string data = (dir / "data").string();
    // Must be the puzzle the game opens for a first Medium game, because the scripts take both the
    // open cells and their digits from it.
    game::DataGame level = testing_support::ReadLevel("Medium/Level_0.json");
    std::vector<int> open;

    void SetUp() override {
        for (int i = 0; i < 81; ++i) {
            if (level.blocks[i].canEdit) open.push_back(i);
        }
        // The tests pick open cells by fixed positions, up to open[7], so a level with too few of
        // them stops here instead of reading past the end.
        ASSERT_GT(open.size(), 10u);
        // A player who has seen both tutorials: the scripts play without them in the way.
        std::filesystem::create_directories(data);
        ASSERT_TRUE(engine::Prefs::Open(std::filesystem::path(data) / "prefs.sqlite").ok());
        game::GameManager::SetTutorialDone(true);
        game::GameManager::SetFirstMistakeDone(true);
        // The store is closed before the binary starts and opens the same file.
        engine::Prefs::Close();
    }

    // Each call overwrites the script file but keeps the data folder and the device id, so runs
    // within one test act as the same player on the same device.
    Outcome Play(const std::string& script) {
        const auto path = dir / "script.txt";
        std::ofstream(path) << script;
        return RunNinefold(
            {"--headless", "--data-dir", data, "--device-id", kDevice, "--script", path.string()});
    }

    // Opens the store the binary wrote, reads, and closes it again.
    template <class Read>
    auto Stored(Read read) {
        return testing_support::WithStoredPrefs(data, read);
    }

    // Two script lines, one selecting the cell and one tapping the pad, so a digit of 7 ends in
    // "tap 7". Each line ends with a line break, so pieces can be joined directly.
    std::string Enter(int cell, int digit) {
        return "tap " + testing_support::CellName(cell) + "\ntap " + std::to_string(digit) + "\n";
    }
    int Solution(int cell) const { return level.blocks[cell].andNum; }
    // Adding k and wrapping within 1 to 9 skips the solution: for a solution of 7, k = 0 gives 8
    // and k = 2 gives 9 % 9 + 1 = 1. At k = 8 it would return the solution.
    int Wrong(int cell, int k) const { return (Solution(cell) + k) % 9 + 1; }  // k = 0…7
    // Past the start-up check, a Medium game whose sweep has ended.
    inline static const std::string kStartMedium =
        std::string(testing_support::kWaitStartupCheck) + "tap ButtonMedium\nwait 1\n";
};

TEST_F(GameFlow, AGameContinuesAfterTheAppIsClosedWithBoardClockMistakesAndPause) {
    std::string script = kStartMedium;
    script += Enter(open[0], Solution(open[0]));
    script += Enter(open[1], Solution(open[1]));
    // One wrong digit among the right ones shows that the mistake and the digit itself both
    // outlive the restart.
    script += Enter(open[2], Wrong(open[2], 0));
    script += "wait 3.2\ntap ButtonPause\nexpect-pref GameMode 1\nexpect-pref Mistakes 1\nquit\n";
    Outcome first = Play(script);
    ASSERT_EQ(first.exitCode, 0) << first.output;
    // Read once the process has exited, so this is the time that was really stored, and the next
    // run is measured against it.
    const float clock = Stored([] { return game::GameManager::GameTime(); });
    EXPECT_GE(clock, 3.0f);

    // Paused: the dialog covers the board and the clock stands.
    std::string again = std::string(testing_support::kWaitStartupCheck) +
                        "expect-text LabelPaused Paused\nexpect-pref Mistakes 1\n";
    // Checked before resume is tapped; a clock that ran on behind the dialog would no longer show
    // the stored time.
    again += "expect-pref GameTime " + std::to_string(clock) + "\n";
    again += "tap ButtonResume\nwait 2\nexpect-pref isGamePause 0\n";
    again += "expect-text " + testing_support::CellName(open[0]) + " " +
             std::to_string(Solution(open[0])) + "\n";
    again += "expect-text " + testing_support::CellName(open[2]) + " " +
             std::to_string(Wrong(open[2], 0)) + "\n";
    Outcome second = Play(again);
    ASSERT_EQ(second.exitCode, 0) << second.output;
    // Two seconds of play must add at least one. A clock that began again from zero would fall
    // short of that, since the stored time is already 3 or more.
    EXPECT_GE(Stored([] { return game::GameManager::GameTime(); }), clock + 1.0f)
        << "the clock goes on from where it stood";
}

TEST_F(GameFlow, TheThirdWrongDigitOpensTheLoseScreen) {
    std::string script = kStartMedium;
    // Each round replaces the digit in the same cell with a different wrong one. For a solution of
    // 4 these are 5, 6 and 7, and each counts as a mistake.
    for (int k = 0; k < 3; ++k) script += Enter(open[0], Wrong(open[0], k));
    script +=
        "wait 0.5\nexpect-pref Mistakes 3\nexpect-pref LoadNew_ 1\nexpect-pref isGamePause 1\n";
    // The picture must be taken before the restart, which closes the lose screen.
    script += "shot " + (dir / "lose.png").string() + "\n";
    // The lose screen takes the tap: restart resets the mistakes.
    script += "tap ButtonLoseRestart\nwait 1\nexpect-pref Mistakes 0\n";
    Outcome run = Play(script);
    ASSERT_EQ(run.exitCode, 0) << run.output;

    SDL_Surface* loaded = IMG_Load((dir / "lose.png").c_str());
    ASSERT_NE(loaded, nullptr);
    // The loaded picture may have another channel order or no alpha. After the conversion each
    // pixel is four bytes in the order red, green, blue, alpha, which the offset below relies on.
    SDL_Surface* image = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    // The pixel at (20, 20), near the top left corner and away from the card. Rows are stepped by
    // pitch, the length of a row in bytes, which can be more than width times four.
    const auto* p = static_cast<const std::uint8_t*>(image->pixels) + 20 * image->pitch + 20 * 4;
    // The three channels must add up to less than 540, an average below 180.
    EXPECT_LT(p[0] + p[1] + p[2], 3 * 180) << "the screen behind the lose card is dimmed";
    SDL_FreeSurface(image);
}

TEST_F(GameFlow, SolvingThePuzzleShowsTheWinDialogAndCountsTheGame) {
    std::string script = kStartMedium;
    for (int cell : open) script += Enter(cell, Solution(cell));
    script +=
        "wait 3\nexpect-text LabelWinMode Medium\nexpect-pref LoadNew_ 1\nexpect-pref Mistakes 0\n";
    script += "shot " + (dir / "win.png").string() + "\n";
    Outcome run = Play(script);
    ASSERT_EQ(run.exitCode, 0) << run.output;

    const auto [time, best] = Stored([] {
        // HighScoreTime takes no difficulty as an argument, so Medium is selected before it is
        // read.
        game::GameManager::SetGameMode(game::GameManager::Medium);
        return std::pair{game::GameManager::GameTime(), game::GameManager::HighScoreTime()};
    });
    EXPECT_EQ(best, time) << "the first win of a difficulty stores its best time";

    // The statistics are read in this process, so it has to use the same data folder and device id
    // as the run that wrote them.
    ASSERT_TRUE(engine::Application::UseDataFolder(data).ok());
    engine::Device::SetUniqueIdentifier(kDevice);
    EXPECT_EQ(game::GlobalStats::GamesCompleted(), 1);
    EXPECT_EQ(game::GlobalStats::MediumGamesCompleted(), 1);
    EXPECT_TRUE(game::GlobalStats::IsGameCompleted());
}

// Where routines and input overlap, through the binary. Each script stores what the player
// would see go wrong.
TEST_F(GameFlow, ANewGameChosenDuringTheWinSequenceReplacesItCleanly) {
    std::string script = kStartMedium;
    for (int cell : open) script += Enter(cell, Solution(cell));
    // The rings are still spreading when the player asks for an Easy game.
    script += "tap ButtonNewGame\nwait 0.25\ntap ButtonEasy\nwait 3\n";
    script += "expect-pref LoadNew_ 0\nexpect-pref GameMode 0\nexpect-pref isGamePause 0\n";
    Outcome run = Play(script);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // The two keys tell the games apart: a win finished after the switch could be filed under
    // Easy, and a win cut short could lose its Medium time.
    const bool easyBest = Stored([] { return engine::Prefs::HasKey("HighScoreEasy"); });
    const bool mediumBest = Stored([] { return engine::Prefs::HasKey("HighScoreMedium"); });
    EXPECT_FALSE(easyBest) << "no Easy game was won";
    EXPECT_TRUE(mediumBest) << "the Medium win keeps its best time";
}

TEST_F(GameFlow, NothingActsOnTheBoardWhilePausedAndRestartLeavesNoPauseBehind) {
    std::string script = kStartMedium;
    // The wrong digit gives undo and eraser something to remove, so its presence after the taps
    // proves that they were blocked.
    script += Enter(open[0], Wrong(open[0], 0));
    script += "tap ButtonPause\nwait 0.3\n";
    for (const char* tool : {"1", "2", "ButtonHint", "ButtonUndo", "ButtonEraser"})
        script += std::string("tap ") + tool + "\n";
    script += "expect-pref Mistakes 1\n";
    script += "expect-text " + testing_support::CellName(open[0]) + " " +
              std::to_string(Wrong(open[0], 0)) + "\n";
    script += "tap ButtonRestart\nwait 3\nexpect-hidden PauseDialog\nexpect-pref isGamePause 0\n";
    Outcome run = Play(script);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // The clock is read after 3 seconds that include the sweep, so one second is enough to show
    // that the restart did not leave it standing.
    EXPECT_GE(Stored([] { return game::GameManager::GameTime(); }), 1.0f) << "the clock runs";
    EXPECT_EQ(Stored([] { return game::GameManager::Hints(); }), 3) << "no hint was spent";
}

TEST_F(GameFlow, APauseDuringTheSweepHoldsAndAKilledSweepDoesNotStartPaused) {
    // Three runs follow one another on the same data. The first leaves a paused game, so the
    // second begins by resuming it, starts a new game and quits during its sweep. The third must
    // then open without the pause dialog.
    Outcome paused = Play(std::string(testing_support::kWaitStartupCheck) +
                          "tap ButtonMedium\nwait 0.1\ntap ButtonPause\nwait 3\n"
                          "expect-visible PauseDialog\nexpect-pref isGamePause 1\n"
                          "expect-pref GameTime 0\n");
    ASSERT_EQ(paused.exitCode, 0) << paused.output;
    Outcome killed = Play(std::string(testing_support::kWaitStartupCheck) +
                          "tap ButtonResume\ntap ButtonNewGame\nwait 0.25\n"
                          "tap ButtonEasy\nwait 0.1\nquit\n");
    ASSERT_EQ(killed.exitCode, 0) << killed.output;
    Outcome next = Play("wait 2\nexpect-hidden PauseDialog\nexpect-pref isGamePause 0\n");
    ASSERT_EQ(next.exitCode, 0) << next.output;
}

TEST_F(GameFlow, TheBackPressThatClosesADialogIsNotTheFirstOfTwoThatQuit) {
    // Settings → About opens a dialog; back closes it, one more back only shows the toast, so
    // the pause after it still happens.
    Outcome run = Play(std::string(kStartMedium) +
                       "tap ButtonSettings\nwait 0.3\ntap ButtonAbout\nwait 0.5\n"
                       "key escape\nwait 0.5\nkey escape\nwait 0.2\ntap ButtonCloseSettings\n"
                       "tap ButtonPause\nquit\n");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(Stored([] { return game::GameManager::IsGamePause(); }))
        << "the second back press quit the game";
}

// Every move whose frame was drawn is on disk when the app is killed the moment after, in the
// order made: the last digit of a cell wins, and a move undone stays undone.
TEST_F(GameFlow, AKillRightAfterAMoveKeepsEveryMoveThePlayerSaw) {
    std::string script = kStartMedium;
    for (int k = 0; k < 6; ++k) script += Enter(open[k], Solution(open[k]));
    // Both wrong digits count as mistakes and stay counted, although one is undone and the other
    // replaced, hence the 2 expected below.
    script += Enter(open[6], Wrong(open[6], 0)) + "tap ButtonUndo\n";
    // The cell stays selected after its first digit, so the right one is tapped on the pad without
    // tapping the cell again.
    script += Enter(open[7], Wrong(open[7], 1)) + "tap " + std::to_string(Solution(open[7])) + "\n";
    script += "kill\n";
    Outcome killed = Play(script);
    // A process ended by a signal is reported as 128 plus the signal number, so 137 here. An
    // ordinary exit would mean that the script never reached the kill, or that the game had time
    // to save on its way out.
    ASSERT_EQ(killed.exitCode, 128 + SIGKILL) << killed.output;

    const game::DataGame saved = Stored([] { return game::GameManager::SavedGame(); });
    // The cells are read by index below, so a missing or partial save must stop the test first.
    ASSERT_EQ(saved.blocks.size(), 81u);
    for (int k = 0; k < 6; ++k) EXPECT_EQ(saved.blocks[open[k]].num, Solution(open[k])) << k;
    EXPECT_EQ(saved.blocks[open[6]].num, 0) << "the undo was seen too";
    EXPECT_EQ(saved.blocks[open[7]].num, Solution(open[7]));
    EXPECT_EQ(Stored([] { return game::GameManager::Mistakes(); }), 2);
    // The file holding the right digits is not enough; the next start must also put them back on
    // the board.
    Outcome next = Play("wait 1.5\nexpect-text " + testing_support::CellName(open[7]) + " " +
                        std::to_string(Solution(open[7])) + "\n");
    EXPECT_EQ(next.exitCode, 0) << next.output;
}

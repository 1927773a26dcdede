// The daily puzzle and shared puzzles through the real binary: --puzzle, the daily from the
// new-game menu on one day and continued on the next, and a paste from a script's clipboard.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/platform/Prefs.h"
#include "engine/platform/Resources.h"
#include "game/board/Calendar.h"
#include "game/board/DailyPuzzle.h"
#include "game/board/GameManager.h"
#include "game/board/PuzzleText.h"
#include "tests/app/RunBinary.h"
#include "tests/support/StartupCheck.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// Builds tap-and-expect scripts as text, plays them in the binary and judges the result by exit
// code, printed output and the prefs left on disk. The fixture keeps one data folder for the
// length of a test, so a second run finds what the first one saved, and the order of the runs
// matters. Prefs are read back in the test process after a run has ended. Boards travel as 81
// characters, row by row, with a dot for an open cell.
constexpr const char* kPuzzle =
    "53..7....6..195....98....6.8...6...34..8.3..17...2...6.6....28....419..5....8..79";
constexpr const char* kSolution =
    "534678912672195348198342567859761423426853791713924856961537284287419635345286179";

// A fresh fixture is made for each test, so saved games never pass from one test to another.
class PuzzleBinary : public ::testing::Test {
  protected:
    // Must stay declared above data, whose initializer uses it; members are initialized in
    // declaration order.
    testing_support::TempDir dir;
    std::string data = (dir / "data").string();

    void SetUp() override {
        // A player who has seen both tutorials.
        fs::create_directories(data);
        // A failed ASSERT here ends SetUp and keeps the test body from running on a half-prepared
        // folder.
        ASSERT_TRUE(engine::Prefs::Open(fs::path(data) / "prefs.sqlite").ok());
        game::GameManager::SetTutorialDone(true);
        game::GameManager::SetFirstMistakeDone(true);
        engine::Prefs::Close();
    }

    // Runs `script` once the start-up check has let go of the screen.
    Outcome Play(const std::string& script, std::vector<std::string> extra = {}) {
        const auto path = dir / "script.txt";
        // The unnamed stream is closed at the end of this statement, so the script is fully on
        // disk before the binary opens it. A later call overwrites the file of the one before.
        std::ofstream(path) << testing_support::kWaitStartupCheck << script;
        std::vector<std::string> args = {"--headless",    "--data-dir", data,         "--device-id",
                                         "puzzle-device", "--script",   path.string()};
        args.insert(args.end(), extra.begin(), extra.end());
        return RunNinefold(args);
    }

    // The result type follows from what the callable returns, so one helper serves a bool, a board
    // or a text.
    template <class Read>
    auto Stored(Read read) {
        return testing_support::WithStoredPrefs(data, read);
    }

    // Taps every open cell of `clues` and its digit from `solution`.
    static std::string Solve(const std::string& clues, const std::string& solution) {
        std::string script;
        for (int i = 0; i < 81; ++i) {
            if (clues[i] != '.') continue;
            // With kPuzzle, i = 2 is the first open cell: it adds a tap on that cell and then "tap
            // 4", the character at the same index in the solution.
            script += "tap " + testing_support::CellName(i) + "\ntap " + solution[i] + "\n";
        }
        return script;
    }
};

TEST_F(PuzzleBinary, APuzzleOnTheCommandLineIsPlayedAsACustomGameAndContinuedNextTime) {
    Outcome first = Play(
        "wait 1.5\nexpect-text LabelMode Custom\nexpect-text 00 5\nexpect-pref GameKind 2\n"
        "tap 02\ntap 4\nexpect-text 02 4\nquit\n",
        {"--puzzle", kPuzzle});
    ASSERT_EQ(first.exitCode, 0) << first.output;

    // No --puzzle this time, so the 4 in cell 02 can come only from the game saved by the first
    // run.
    Outcome second =
        Play("wait 1.5\nexpect-text LabelMode Custom\nexpect-text 02 4\nexpect-text 00 5\n");
    ASSERT_EQ(second.exitCode, 0) << second.output;
    // Looks through the modes for a last-loaded key; a single one would mean that the custom game
    // had touched level progress.
    const bool walked = Stored([] {
        for (int mode = 0; mode < game::GameManager::kGameModeCount; ++mode) {
            const auto m = static_cast<game::GameManager::GameModeType>(mode);
            if (engine::Prefs::HasKey(game::GameManager::LastLoadedKey(m))) return true;
        }
        return false;
    });
    EXPECT_FALSE(walked) << "no level walk was started";

    // Given again, as nine lines of nine: the puzzle starts afresh over the game in progress.
    std::string lines;
    // Cuts nine characters from offset row * 9, so row 1 starts at index 9; the line breaks go to
    // the binary inside one argument.
    for (int row = 0; row < 9; ++row) lines += std::string(kPuzzle + row * 9, 9) + "\n";
    Outcome third =
        Play("wait 1.5\nexpect-text LabelMode Custom\nexpect-text 00 5\n", {"--puzzle", lines});
    ASSERT_EQ(third.exitCode, 0) << third.output;
    const game::DataGame board = Stored([] { return game::GameManager::SavedGame(); });
    ASSERT_EQ(board.blocks.size(), 81u);
    EXPECT_EQ(board.blocks[2].num, 0) << "the entry of the game before is gone";
    EXPECT_EQ(game::PuzzleText(game::CluesOf(board)), kPuzzle);
}

TEST_F(PuzzleBinary, ABadPuzzleOnTheCommandLineExitsWithCodeTwoAndSaysWhy) {
    std::string twice = kPuzzle;
    // Row 1 becomes 55..7...., which clashes within the row.
    twice[1] = '5';
    std::string several = kSolution;
    // These cells hold 6 7 in the first row and 7 6 in the fourth, in the same two columns.
    // Swapping the pairs breaks no row, column or box, so two solutions fit.
    for (int cell : {3, 4, 30, 31}) several[static_cast<std::size_t>(cell)] = '.';
    struct Case {
        std::string text;
        const char* reason;
    };
    const Case cases[] = {
        {std::string(kPuzzle).substr(0, 80), "Not a puzzle: 80 cells, not 81"},
        {twice, "Not a puzzle: two 5s in row 1"},
        {several, "This puzzle has more than one solution"},
        {"hello", "Not a puzzle: 'h' is not 1-9, . or 0"},
    };
    for (const Case& c : cases) {
        // SetUp does not create this folder, so its absence after the run shows that the binary
        // stopped before making its data.
        const std::string fresh = (dir / "untouched").string();
        Outcome run = RunNinefold({"--headless", "--data-dir", fresh, "--puzzle", c.text});
        EXPECT_EQ(run.exitCode, 2) << c.text;
        EXPECT_NE(run.output.find(std::string("--puzzle: ") + c.reason), std::string::npos)
            << run.output;
        EXPECT_FALSE(fs::exists(fresh)) << "nothing starts for a bad puzzle";
    }
    // The flag comes last, with nothing after it to take as its value.
    Outcome missing = RunNinefold({"--headless", "--puzzle"});
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_NE(missing.output.find("--puzzle needs a value"), std::string::npos) << missing.output;
}

TEST_F(PuzzleBinary, HelpListsThePuzzleFlagAndTheCopyAndPasteKeys) {
    Outcome help = RunNinefold({"--help"});
    ASSERT_EQ(help.exitCode, 0);
    EXPECT_NE(help.output.find("--puzzle TEXT"), std::string::npos) << help.output;
    EXPECT_NE(help.output.find("Ctrl+C"), std::string::npos) << help.output;
    EXPECT_NE(help.output.find("Ctrl+V"), std::string::npos) << help.output;
}

// Solved on the 14th from the menu; on the 15th the month view counts the streak and offers
// the 15th's puzzle.
TEST_F(PuzzleBinary, TheDailyIsPlayedFromTheMenuAndTheNextDayBringsTheNextPuzzle) {
    engine::Resources::SetRoot(fs::path(NINEFOLD_SOURCE_ROOT) / "assets" / "Resources");
    // Days are plain integers, so day + 1 is 2025-03-15.
    const int day = game::ParseDayText("2025-03-14").value();
    const game::DailyPuzzle today = game::LoadDailyPuzzle(day).value();
    const game::DailyPuzzle tomorrow = game::LoadDailyPuzzle(day + 1).value();
    const std::string mode = game::GameManager::GameModeName(today.difficulty);

    std::string script = "wait 1\ntap ButtonDaily\nwait 0.3\nexpect-visible DailyDay14\n";
    script += "expect-hidden DailySolved14\nexpect-text LabelDailyStreak 0\n";
    script += "shot " + (dir / "month.png").string() + "\n";
    script += "tap ButtonDailyPlay\nwait 1\nexpect-text LabelMode Daily\n";
    script += "expect-pref GameKind 1\nexpect-pref DailyDate 2025-03-14\n";
    script += Solve(game::PuzzleText(today.clues), game::PuzzleText(today.solution));
    script += "wait 3\nexpect-text LabelWinMode Daily " + mode + "\n";
    script += "expect-pref DailySolved 2025-03-14\n";
    // The date is set by hand, so the result does not hang on the clock of the machine.
    Outcome first = Play(script, {"--set", "daily.today=2025-03-14"});
    ASSERT_EQ(first.exitCode, 0) << first.output;
    EXPECT_TRUE(fs::exists(dir / "month.png"));

    std::string next = "wait 1\ntap ButtonDaily\nwait 0.3\nexpect-visible DailySolved14\n";
    next += "expect-hidden DailySolved15\nexpect-text LabelDailyStreak 1\n";
    next += "expect-text ButtonDailyPlay Play today's puzzle\n";
    next += "tap ButtonDailyPlay\nwait 1\nexpect-pref DailyDate 2025-03-15\n";
    next += "expect-text LabelMode Daily\nexpect-pref GameMode " +
            std::to_string(static_cast<int>(tomorrow.difficulty)) + "\n";
    // Same data folder, one day later: the solved mark and the streak of 1 come from the first
    // run.
    Outcome second = Play(next, {"--set", "daily.today=2025-03-15"});
    ASSERT_EQ(second.exitCode, 0) << second.output;
    const std::string board =
        Stored([] { return game::PuzzleText(game::CluesOf(game::GameManager::SavedGame())); });
    // The 15th's puzzle was opened but not played, so the saved game must still carry its clues.
    EXPECT_EQ(board, game::PuzzleText(tomorrow.clues));
}

TEST_F(PuzzleBinary, APasteFromTheClipboardStartsOrSaysWhyNot) {
    // Dropping the first three characters leaves 78 cells, the count the toast must name.
    std::string script = "wait 1\nclipboard " + std::string(kPuzzle).substr(3) + "\n";
    script += "key ctrl+v\nwait 0.3\nexpect-text LabelToast Not a puzzle: 78 cells, not 81\n";
    script += "wait 4\nclipboard " + std::string(kPuzzle) + "\n";
    script += "tap ButtonPastePuzzle\nwait 1.5\nexpect-text LabelMode Custom\n";
    // The clipboard still holds the puzzle from the paste, so it is overwritten first; otherwise
    // the last check would pass even if the copy did nothing.
    script += "clipboard nothing\nkey ctrl+c\nexpect-clipboard " + std::string(kPuzzle) + "\n";
    Outcome run = Play(script);
    ASSERT_EQ(run.exitCode, 0) << run.output;
}

}  // namespace

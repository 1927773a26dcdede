#include <gtest/gtest.h>

#include <fstream>

#include "tests/app/RunBinary.h"
#include "tests/support/StartupCheck.h"
#include "tests/support/TempDir.h"

// The app shell through the real binary: the back key, the walkthrough, the first mistake.
class ShellFlow : public ::testing::Test {
protected:
    testing_support::TempDir dir;
    std::string data = (dir / "data").string();

    Outcome Play(const std::string& script) {
        const auto path = dir / "script.txt";
        std::ofstream(path) << script;
        return RunNinefold({"--headless", "--data-dir", data, "--device-id", "shell-device",
                            "--script", path.string()});
    }
    static std::size_t Count(const std::string& text, const std::string& what) {
        std::size_t n = 0;
        for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    }
    static constexpr const char* kQuitToast = "Press back again to quit game";
};

TEST_F(ShellFlow, TwoBackPressesASecondApartQuit) {
    // The last line would fail: reaching it would mean the game did not quit.
    Outcome run = Play("wait 0.5\nkey escape\nwait 1\nkey escape\nexpect-pref NoSuchKey 1\n");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("the game quit"), std::string::npos) << run.output;
    EXPECT_EQ(Count(run.output, kQuitToast), 1u);
}

TEST_F(ShellFlow, TwoBackPressesThreeSecondsApartShowTheToastTwice) {
    Outcome run = Play(std::string("wait 0.5\nkey escape\nexpect-text LabelToast ") + kQuitToast +
                       "\nwait 3\nkey escape\nexpect-text LabelToast " + kQuitToast +
                       "\nexpect-pref NoSuchKey 1\n");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.output.find("script.txt:7: expect-pref NoSuchKey"), std::string::npos)
        << "the game kept running to the last line\n"
        << run.output;
    EXPECT_EQ(Count(run.output, kQuitToast), 2u);
}

TEST_F(ShellFlow, TheWalkthroughOpensAtTheFirstGameAndNeverAgainOnceSkipped) {
    Outcome first = Play(
        std::string(testing_support::kWaitStartupCheck) + "tap ButtonMedium\nwait 1\n"
        "expect-text Step0 Fill in the digits\n"
        "tap ButtonTutorialNext\nwait 0.4\ntap ButtonTutorialSkip\nwait 0.6\n"
        "expect-pref isTutorial 1\n");
    ASSERT_EQ(first.exitCode, 0) << first.output;

    // The next start and a new game: a tap on the board reaches it, nothing covers it.
    Outcome again = Play(
        std::string(testing_support::kWaitStartupCheck) +
        "tap ButtonNewGame\nwait 0.4\ntap ButtonEasy\nwait 1\n"
        "tap 00\nexpect-pref isTutorial 1\n");
    ASSERT_EQ(again.exitCode, 0) << again.output;
    EXPECT_EQ(Count(again.output, "walkthrough"), 0u) << again.output;
}

TEST_F(ShellFlow, TheFirstWrongDigitShowsThePointerAndItsStepsAreRemembered) {
    const game::DataGame level = testing_support::ReadLevel("Easy/Level_0.json");
    int cell = 0;
    while (!level.blocks[cell].canEdit) ++cell;
    const int wrong = level.blocks[cell].andNum % 9 + 1;
    const std::string name = testing_support::CellName(cell);
    // Once the pointer is up it takes the taps: a tap on the pad moves the tutorial on and
    // does not reach the board.
    Outcome run = Play(std::string(testing_support::kWaitStartupCheck) +
                       "tap ButtonEasy\nwait 1\ntap ButtonTutorialSkip\nwait 0.6\n"
                       "tap " + name + "\ntap " + std::to_string(wrong) + "\nwait 0.5\n"
                       "expect-pref Mistakes 1\ntap " + std::to_string(wrong % 9 + 1) + "\n"
                       "expect-pref Mistakes 1\nexpect-text " + name + " " + std::to_string(wrong) + "\n"
                       "tap ButtonFirstErrorNext\nwait 0.4\ntap ButtonFirstErrorNext\nwait 0.4\n"
                       "expect-pref mistakeDone 1\n");
    ASSERT_EQ(run.exitCode, 0) << run.output;
}

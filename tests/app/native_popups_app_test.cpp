// A sample native dialog in the real binary, reached from a headless script.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/app/RunBinary.h"
#include "tests/support/TempDir.h"

// Writes a short script to a temporary folder and runs the binary on it with a setting that brings
// the sample dialog up at start. The script makes the checks on screen, and the test then reads
// the exit code and the log.
TEST(NativePopupsApp, ASampleShownAtStartIsTappedAway) {
    testing_support::TempDir dir;
    const auto script = dir / "script.txt";
    // The second expect-hidden, a second after the first, catches a dialog that closes and then
    // comes back.
    std::ofstream(script) << "wait 1.5\n"
                             "expect-visible NativePopup\n"
                             "expect-text LabelNativePopupTitle MessagePopup\n"
                             "tap ButtonNativePopup0\n"
                             "expect-hidden NativePopup\n"
                             "wait 1\n"
                             "expect-hidden NativePopup\n";
    const Outcome run =
        RunNinefold({"--headless", "--data-dir", (dir / "data").string(), "--device-id",
                     "popup-device", "--set", "native_popups.test_on_start=1", "--set",
                     "device.browser_command=", "--script", script.string()});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("##MESSAGE OK"), std::string::npos) << run.output;
}

/*
 * Launches the real binary and judges its start from the exit code and captured output: which
 * shared libraries it would load, and whether the milestone lines appear. The variable that
 * switches such output on is set only around a single run, so a plain run can follow in the same
 * test. The last test calls the launch-time conversion directly.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/platform/StartupTrace.h"
#include "tests/app/RunBinary.h"
#include "tests/support/TempDir.h"

namespace {

// Runs the binary with one more variable in its environment.
Outcome RunWith(const char* name, const char* value, const std::vector<std::string>& args) {
    // The 1 replaces a value already present; unsetenv then removes the name outright, so the next
    // run starts without it.
    setenv(name, value, 1);
    Outcome run = RunNinefold(args);
    unsetenv(name);
    return run;
}

}  // namespace

TEST(Startup, TheBinaryLinksNeitherTheMixerLibraryNorLibcurl) {
    // The dynamic loader lists what it would load before main, then exits.
    const Outcome run = RunWith("LD_TRACE_LOADED_OBJECTS", "1", {});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // Finding SDL2 proves the library list was printed; an empty output would otherwise pass both
    // absence checks below.
    ASSERT_NE(run.output.find("libSDL2-2.0"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("libSDL2_mixer"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("libcurl"), std::string::npos) << run.output;
}

TEST(Startup, MilestonesAreLoggedInOrderOnlyWhenAsked) {
    testing_support::TempDir dir;
    const std::vector<std::string> args = {"--headless", "--data-dir", (dir / "data").string()};
    const Outcome traced = RunWith("NINEFOLD_STARTUP_TRACE", "1", args);
    ASSERT_EQ(traced.exitCode, 0) << traced.output;
    std::size_t at = 0;
    for (const char* mark :
         {"startup: main at ", "startup: scene built at ", "startup: first frame drawn at "}) {
        // Each search begins where the previous mark was found, so a mark printed too early gives
        // npos.
        at = traced.output.find(mark, at);
        ASSERT_NE(at, std::string::npos) << mark << " in\n" << traced.output;
    }
    const Outcome quiet = RunNinefold(args);
    ASSERT_EQ(quiet.exitCode, 0) << quiet.output;
    EXPECT_EQ(quiet.output.find("startup:"), std::string::npos) << quiet.output;
}

TEST(Startup, ALaunchTimeIsNanosecondsOfTheRealTimeClock) {
    using engine::startup::MillisecondsSince;
    // The difference is 12,500,000 ns, which is 12.5 ms.
    EXPECT_DOUBLE_EQ(MillisecondsSince("1766534400000000000", 1766534400012500000).value(), 12.5);
    // A plain small number is refused too, not just text that fails to parse.
    for (const char* notALaunch : {"1", "yes", "", "17665344000000000x", "-1766534400000000"}) {
        EXPECT_FALSE(MillisecondsSince(notALaunch, 1766534400012500000)) << notALaunch;
    }
}

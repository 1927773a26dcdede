// The developer's demo of the test ads, through the real binary: each format comes up over the
// game by itself, looks like what it is, and goes away the way a player closes it.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/app/RunBinary.h"
#include "tests/support/TempDir.h"

namespace {

TEST(AdsDemo, EachFormatShowsOverTheGameAndCloses) {
    struct Case {
        const char* format;
        const char* script;
    };
    // The SDK initialises in 0.5 s and the ad loads in 1 s: the ad is up by 1.6 s.
    const Case cases[] = {
        {"banner", "wait 1.6\nexpect-visible AdBanner\nexpect-hidden AdFullScreen\n"},
        {"interstitial",
         "wait 1.6\nexpect-visible AdFullScreen\nexpect-text LabelAdKind interstitial\n"
         "expect-hidden ButtonAdClose\nwait 3\ntap ButtonAdClose\nframes 2\n"
         "expect-hidden AdFullScreen\n"},
        {"rewarded",
         "wait 1.6\nexpect-text LabelAdKind rewarded\n"
         "expect-text LabelAdCountdown Reward in 5 s\nwait 5\n"
         "expect-text LabelAdCountdown Reward earned\nkey escape\nframes 2\n"
         "expect-hidden AdFullScreen\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        testing_support::TempDir dir;
        const auto script = dir / "script.txt";
        std::ofstream(script) << c.script;
        testing_support::Outcome run = testing_support::RunNinefold(
            {"--headless", "--data-dir", (dir / "data").string(), "--device-id", "ads-demo",
             "--set", std::string("sdk.mediation.demo_on_start=") + c.format, "--script",
             script.string()});
        EXPECT_EQ(run.exitCode, 0) << run.output;
    }
}

}  // namespace

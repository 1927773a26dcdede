/*
 * Passes argument lists straight to ParseCommandLine, without starting the game, and checks either
 * the fields of the accepted result or the error text of a refusal.
 */
#include <gtest/gtest.h>

#include "app/CommandLine.h"

using app::ParseCommandLine;
using Args = std::vector<std::string>;

TEST(CommandLine, ReadsEveryFlagInBothForms) {
    auto parsed = ParseCommandLine({"--data-dir", "/tmp/nf", "--device-id=dev-1", "--set",
                                    "http.total_timeout_ms=500", "--set=app.name=X", "--headless",
                                    "--script", "run.txt"});
    ASSERT_TRUE(parsed.ok()) << parsed.error();
    EXPECT_EQ(parsed->dataDir, "/tmp/nf");
    EXPECT_EQ(parsed->deviceId, "dev-1");
    // Repeated --set flags add up in the order given. Only the first '=' in --set=app.name=X ends
    // the flag, so the setting keeps its own.
    EXPECT_EQ(parsed->settings, (Args{"http.total_timeout_ms=500", "app.name=X"}));
    EXPECT_TRUE(parsed->headless);
    EXPECT_EQ(parsed->script, "run.txt");
    EXPECT_FALSE(parsed->help);
    EXPECT_TRUE(ParseCommandLine({"--help"})->help);
}

TEST(CommandLine, RefusesWhatItDoesNotKnowWithTheReason) {
    struct Case {
        Args args;
        const char* reason;
    };
    // A missing value and an empty one after '=' give different reasons; the last case has a good
    // value but lacks --headless.
    const Case cases[] = {
        {{"--fullscreen"}, "unknown option '--fullscreen'"},
        {{"level.json"}, "unexpected argument 'level.json'"},
        {{"--data-dir"}, "--data-dir needs a value"},
        {{"--data-dir="}, "--data-dir needs a folder"},
        {{"--set", "novalue"}, "--set needs key=value"},
        {{"--headless=yes"}, "--headless takes no value"},
        {{"--script", "a.txt"}, "--script runs only with --headless"},
    };
    for (const Case& c : cases) {
        auto parsed = ParseCommandLine(c.args);
        ASSERT_FALSE(parsed.ok()) << c.args.front();
        // A substring match, so the message may say more than the reason.
        EXPECT_NE(parsed.error().find(c.reason), std::string::npos) << parsed.error();
    }
}

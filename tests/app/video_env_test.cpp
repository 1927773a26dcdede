/*
 * Checks which environment variables are overridden while video starts, and that they are put back
 * afterwards. Plan receives its two lookups as callables, one for variables and one for sockets,
 * so the table of cases needs neither the real environment nor a bus. The second test builds the
 * object itself and relies on its scope: the overrides last until the closing brace.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <string>

#include "app/VideoStartEnvironment.h"

using app::VideoStartEnvironment;

TEST(VideoStartEnvironment, QuietsOnlyWhatThePlayerLeftUnset) {
    using Env = std::map<std::string, std::string>;
    const VideoStartEnvironment::Variables both = {{"XCOMPOSEFILE", "/dev/null"},
                                                   {"DBUS_SESSION_BUS_ADDRESS", "disabled:"}};
    // A plan lists only the overrides to apply: when the player has set a Compose file, just the
    // bus entry remains.
    struct Case {
        const char* what;
        Env env;
        bool busSocket;  // whether $XDG_RUNTIME_DIR/bus is a socket
        VideoStartEnvironment::Variables plan;
    } cases[] = {
        {"nothing set", {}, false, both},
        {"empty values count as unset",
         {{"XCOMPOSEFILE", ""}, {"DBUS_SESSION_BUS_ADDRESS", ""}},
         false,
         both},
        {"the player's Compose file",
         {{"XCOMPOSEFILE", "/home/p/.XCompose"}},
         false,
         {{"DBUS_SESSION_BUS_ADDRESS", "disabled:"}}},
        {"a session bus address",
         {{"DBUS_SESSION_BUS_ADDRESS", "unix:path=/run/user/1/bus"}},
         false,
         {{"XCOMPOSEFILE", "/dev/null"}}},
        {"a session bus at the runtime folder",
         {{"XDG_RUNTIME_DIR", "/run/user/1"}},
         true,
         {{"XCOMPOSEFILE", "/dev/null"}}},
        {"a runtime folder without a bus", {{"XDG_RUNTIME_DIR", "/run/user/1"}}, false, both},
    };
    for (const Case& c : cases) {
        std::string asked;
        const auto plan = VideoStartEnvironment::Plan(
            [&c](const char* name) -> std::optional<std::string> {
                // An empty value is passed on as an empty string and a missing one as nullopt, so
                // treating both as unset is left to Plan.
                auto it = c.env.find(name);
                if (it == c.env.end()) return std::nullopt;
                return it->second;
            },
            [&c, &asked](const std::string& path) {
                asked = path;
                return c.busSocket;
            });
        EXPECT_EQ(plan, c.plan) << c.what;
        // Only the row with a socket fixes the path asked for: the runtime folder followed by
        // /bus.
        if (c.busSocket) {
            EXPECT_EQ(asked, "/run/user/1/bus") << c.what;
        }
    }
}

TEST(VideoStartEnvironment, PutsTheEnvironmentBackAfterwards) {
    unsetenv("XCOMPOSEFILE");
    setenv("DBUS_SESSION_BUS_ADDRESS", "", 1);  // set, but empty
    unsetenv("XDG_RUNTIME_DIR");
    {
        const VideoStartEnvironment quiet;
        EXPECT_STREQ(std::getenv("XCOMPOSEFILE"), "/dev/null");
        EXPECT_STREQ(std::getenv("DBUS_SESSION_BUS_ADDRESS"), "disabled:");
    }
    EXPECT_EQ(std::getenv("XCOMPOSEFILE"), nullptr);
    // The variable must come back as set but empty, not be removed. The null check comes first
    // because the comparison needs a string.
    ASSERT_NE(std::getenv("DBUS_SESSION_BUS_ADDRESS"), nullptr);
    EXPECT_STREQ(std::getenv("DBUS_SESSION_BUS_ADDRESS"), "");
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
}

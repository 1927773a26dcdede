/*
 * Checks the settings store through its static calls: typed reads by dotted path, overrides
 * written as key=value text, and whole JSON files replacing what was loaded. The store is shared
 * state that outlives a test object, so the fixture loads a small known tree before each test and
 * resets it afterwards. Reads give a fallback when they cannot answer, and a log capture tells a
 * missing key, which is silent, from one of the wrong type, which is logged. Overrides and file
 * loads return a Status instead, and the tests then read the old values back to show that a
 * failure changed nothing.
 */
#include "engine/platform/Settings.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "engine/platform/Log.h"
#include "tests/support/ShippedSettings.h"
#include "tests/support/TempDir.h"

namespace engine {
namespace {

using nlohmann::json;

// Every test here starts from the same tree, so a test may override or replace values freely
// without affecting the next one.
class SettingsTest : public ::testing::Test {
  protected:
    // Some values exist only to be refused later: 9999999999 is above the int maximum of
    // 2147483647, "mixed" holds a number among strings, and "empty" is null, which gives an
    // override no type to convert to.
    void SetUp() override {
        Settings::LoadJson(json::parse(R"({
            "app": {"name": "Ninefold"},
            "http": {"connect_timeout_ms": 10000, "big": 9999999999},
            "frame": {"target_fps": 60, "scale": 1.5, "vsync": true},
            "device": {"network_interfaces": [], "mixed": ["a", 1]},
            "empty": null
        })"));
    }
    void TearDown() override { Settings::Reset(); }

    // The stream is a temporary, so it is closed and flushed at the end of the statement and the
    // file is complete before a test loads it.
    static void WriteFile(const std::filesystem::path& file, const std::string& text) {
        std::ofstream(file, std::ios::binary) << text;
    }
};

TEST_F(SettingsTest, TypedReadsFollowDottedPaths) {
    // The capture has to exist before the first read, or a line logged by that read would escape
    // the check at the end.
    log::Capture capture;
    // The fallback differs from the stored value here and below, so a read that failed could not
    // pass for one that worked.
    EXPECT_EQ(Settings::GetInt("http.connect_timeout_ms", -1), 10000);
    EXPECT_EQ(Settings::GetDouble("frame.scale", -1), 1.5);
    EXPECT_EQ(Settings::GetDouble("frame.target_fps", -1), 60.0);  // integers read as numbers
    EXPECT_TRUE(Settings::GetBool("frame.vsync", false));
    EXPECT_EQ(Settings::GetString("app.name", "x"), "Ninefold");
    // With {"x"} as the fallback, an empty result can only be the stored empty list.
    EXPECT_EQ(Settings::GetStringList("device.network_interfaces", {"x"}),
              std::vector<std::string>{});
    // Has answers for a whole section as well as for a single value.
    EXPECT_TRUE(Settings::Has("frame"));
    EXPECT_TRUE(Settings::Has("frame.vsync"));
    EXPECT_TRUE(capture.lines().empty());
}

TEST_F(SettingsTest, MissingKeysGiveTheFallbackSilently) {
    log::Capture capture;
    // Besides plain missing names, the list holds a path that goes on below a bool and paths with
    // an empty part. "frame..vsync" must not be collapsed to "frame.vsync", which does exist.
    for (const char* key :
         {"nope", "frame.nope", "frame.vsync.deeper", "", ".frame", "frame.", "frame..vsync"}) {
        SCOPED_TRACE(key);
        EXPECT_FALSE(Settings::Has(key));
        EXPECT_EQ(Settings::GetInt(key, 7), 7);
        EXPECT_EQ(Settings::GetString(key, "fb"), "fb");
    }
    // Asking for a missing key is not an error, so callers may probe for optional settings without
    // filling the log.
    EXPECT_TRUE(capture.lines().empty());
}

TEST_F(SettingsTest, WrongTypeGivesTheFallbackAndOneErrorNamingTheKey) {
    struct Case {
        const char* key;
        // True when the typed read returned the fallback rather than something converted from the
        // stored value.
        std::function<bool()> readsFallback;
    };
    // Reads do not convert between types: 1.5 is not cut to 1 for GetInt, and 60 does not count as
    // a bool or turn into text. For "device.mixed" the size is enough to tell the results apart,
    // as the stored list has two entries and the fallback one.
    const Case cases[] = {
        {"app.name", [] { return Settings::GetInt("app.name", 7) == 7; }},
        {"frame.scale", [] { return Settings::GetInt("frame.scale", 7) == 7; }},
        {"http.big", [] { return Settings::GetInt("http.big", 7) == 7; }},  // beyond int
        {"frame.vsync", [] { return Settings::GetDouble("frame.vsync", 7) == 7; }},
        {"frame.target_fps", [] { return Settings::GetBool("frame.target_fps", true); }},
        {"frame.target_fps", [] { return Settings::GetString("frame.target_fps", "f") == "f"; }},
        {"device.mixed", [] { return Settings::GetStringList("device.mixed", {"f"}).size() == 1; }},
        {"frame", [] { return Settings::GetString("frame", "f") == "f"; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // A new capture for each case keeps the count below to the lines of this one read.
        log::Capture capture;
        EXPECT_TRUE(c.readsFallback());
        ASSERT_EQ(capture.lines().size(), 1u);
        // The quotes are part of the search, so 'frame' is not found inside a message about
        // 'frame.vsync'.
        EXPECT_EQ(capture.Count(std::string("'") + c.key + "'"), 1u);
    }
}

// The type of the stored value decides how the text is read. The steps share one tree, so each
// override works on what the one before it left behind.
TEST_F(SettingsTest, OverrideConvertsToTheExistingType) {
    EXPECT_TRUE(Settings::Override("http.connect_timeout_ms=250"));
    EXPECT_EQ(Settings::GetInt("http.connect_timeout_ms", -1), 250);
    EXPECT_TRUE(Settings::Override("frame.target_fps=-5"));
    EXPECT_EQ(Settings::GetInt("frame.target_fps", 0), -5);
    // A whole number given to a fractional setting must not turn it into an integer setting. If it
    // did, the 0.25 that follows would be refused, just as 6.5 is for frame.target_fps.
    EXPECT_TRUE(Settings::Override("frame.scale=2"));
    EXPECT_EQ(Settings::GetDouble("frame.scale", 0), 2.0);
    EXPECT_TRUE(Settings::Override("frame.scale=0.25"));
    EXPECT_EQ(Settings::GetDouble("frame.scale", 0), 0.25);
    // The order makes each step flip the value: it starts as true, then goes false, true, false,
    // true. An override that reported success but stored nothing would therefore fail the read.
    for (auto [text, expected] :
         {std::pair{"false", false}, {"1", true}, {"0", false}, {"true", true}}) {
        EXPECT_TRUE(Settings::Override(std::string("frame.vsync=") + text));
        EXPECT_EQ(Settings::GetBool("frame.vsync", !expected), expected) << text;
    }
    EXPECT_TRUE(Settings::Override("app.name=a=b; c"));  // the first '=' splits
    EXPECT_EQ(Settings::GetString("app.name", ""), "a=b; c");
    // Empty text is a valid string value, though it is refused for an integer. The "x" fallback
    // shows that the empty string was stored and the key not removed.
    EXPECT_TRUE(Settings::Override("app.name="));
    EXPECT_EQ(Settings::GetString("app.name", "x"), "");
    EXPECT_TRUE(Settings::Override("device.network_interfaces=eth0,wlan0"));
    EXPECT_EQ(Settings::GetStringList("device.network_interfaces"),
              (std::vector<std::string>{"eth0", "wlan0"}));
    // An empty text gives a list with no entries, not a list holding one empty string.
    EXPECT_TRUE(Settings::Override("device.network_interfaces="));
    EXPECT_EQ(Settings::GetStringList("device.network_interfaces", {"x"}),
              std::vector<std::string>{});
}

TEST_F(SettingsTest, OverrideRejectsUnknownKeysAndTextsThatDoNotConvert) {
    struct Case {
        const char* assignment;
        // Each of these fragments has to appear in the error, in no particular order.
        std::vector<const char*> inError;
    };
    // The texts that do not convert pin down how strict parsing is: the whole text must match, so
    // a leading space or a fraction fails for an integer, numbers must be finite and in range, and
    // bools are case-sensitive. A section, a mixed list and a null have no type to convert to, so
    // those cases only require the key to be named.
    const Case cases[] = {
        {"nope=1", {"unknown setting 'nope'"}},
        {"frame.nope=1", {"unknown setting 'frame.nope'"}},
        {"no_equals_sign", {"key=value"}},
        {"=1", {"key=value"}},
        {"frame.target_fps=sixty", {"'frame.target_fps'", "integer"}},
        {"frame.target_fps=6.5", {"'frame.target_fps'", "integer"}},
        {"frame.target_fps=", {"'frame.target_fps'", "integer"}},
        {"frame.target_fps= 60", {"'frame.target_fps'", "integer"}},
        {"frame.target_fps=99999999999999999999", {"'frame.target_fps'", "integer"}},
        {"frame.scale=fast", {"'frame.scale'", "number"}},
        {"frame.scale=nan", {"'frame.scale'", "number"}},
        {"frame.scale=1e999", {"'frame.scale'", "number"}},
        {"frame.vsync=yes", {"'frame.vsync'", "bool"}},
        {"frame.vsync=TRUE", {"'frame.vsync'", "bool"}},
        {"frame=1", {"'frame'"}},
        {"device.mixed=a", {"'device.mixed'"}},
        {"empty=x", {"'empty'"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.assignment);
        Status status = Settings::Override(c.assignment);
        // This stops the test if an override succeeded, because there would be no error text to
        // search.
        ASSERT_FALSE(status.ok());
        for (const char* fragment : c.inError) {
            EXPECT_NE(status.error().find(fragment), std::string::npos) << status.error();
        }
    }
    // Nothing was changed by the failures.
    EXPECT_EQ(Settings::GetInt("frame.target_fps", -1), 60);
    EXPECT_EQ(Settings::GetDouble("frame.scale", -1), 1.5);
    EXPECT_TRUE(Settings::GetBool("frame.vsync", false));
}

// Sizes and timeouts are never negative, and the data files stay in the data folder,
// whether the value comes from the command line or from the settings file.
TEST_F(SettingsTest, RuledKeysRefuseNegativeSizesAndPathsOutOfTheDataFolder) {
    // An override of an unknown key is refused for that reason alone, so each key tried below has
    // to be present for its own rule to be reached. simulated_dpi is written as 0.0 to make it a
    // fractional setting; as an integer it would refuse "-0.5" for its type and not for its sign.
    Settings::LoadJson(json::parse(R"({
        "http": {"connect_timeout_ms": 10000, "total_timeout_ms": 30000, "max_body_bytes": 8},
        "display": {"window_width": 540, "headless_dpi": 420, "simulated_dpi": 0.0},
        "audio": {"buffer_frames": 1024},
        "log": {"file": "ninefold.log"}, "prefs": {"file": "prefs.sqlite"}
    })"));
    struct Case {
        const char* assignment;
        const char* error;
    };
    // The path is judged by where it ends up, not by how it starts: "logs/../../x.log" enters
    // logs, returns to the data folder and then leaves it. An empty text, "logs/" and ".." are
    // refused because they name no file.
    const Case refused[] = {
        {"http.max_body_bytes=-1", "setting 'http.max_body_bytes' must be 0 or more, got -1"},
        {"http.connect_timeout_ms=-250", "'http.connect_timeout_ms' must be 0 or more"},
        {"http.total_timeout_ms=-1", "'http.total_timeout_ms' must be 0 or more"},
        {"display.window_width=-540", "'display.window_width' must be 0 or more"},
        {"display.headless_dpi=-420", "'display.headless_dpi' must be 0 or more"},
        {"display.simulated_dpi=-0.5", "'display.simulated_dpi' must be 0 or more"},
        {"audio.buffer_frames=-1024", "'audio.buffer_frames' must be 0 or more"},
        {"log.file=/tmp/elsewhere.log",
         "setting 'log.file' must name a file inside the data folder, got '/tmp/elsewhere.log'"},
        {"log.file=../ninefold.log", "'log.file' must name a file inside the data folder"},
        {"log.file=logs/../../x.log", "'log.file' must name a file inside"},
        {"log.file=", "'log.file' must name a file inside"},
        {"log.file=logs/", "'log.file' must name a file inside"},
        {"log.file=..", "'log.file' must name a file inside"},
        {"prefs.file=/etc/prefs.sqlite", "'prefs.file' must name a file inside"},
        {"prefs.file=..//prefs.sqlite", "'prefs.file' must name a file inside"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.assignment);
        Status status = Settings::Override(c.assignment);
        ASSERT_FALSE(status.ok());
        EXPECT_NE(status.error().find(c.error), std::string::npos) << status.error();
    }
    EXPECT_EQ(Settings::GetInt("http.max_body_bytes", -1), 8) << "a refused value changes nothing";
    EXPECT_EQ(Settings::GetString("log.file", ""), "ninefold.log");

    // These are the near edge of each rule: zero is allowed, and so are a subfolder and a leading
    // "./". The log.file value set here stays in place and is what the file loads below must
    // preserve.
    for (const char* allowed :
         {"http.max_body_bytes=0", "http.connect_timeout_ms=1", "display.simulated_dpi=0",
          "log.file=logs/ninefold.log", "prefs.file=./prefs-2.sqlite"}) {
        SCOPED_TRACE(allowed);
        EXPECT_TRUE(Settings::Override(allowed).ok());
    }

    // The same rules hold for values read from a file, where one bad value refuses the whole file.
    testing_support::TempDir dir;
    WriteFile(dir / "negative.json", R"({"http": {"max_body_bytes": -1}})");
    WriteFile(dir / "outside.json", R"({"prefs": {"file": "../../prefs.sqlite"}})");
    for (const char* name : {"negative.json", "outside.json"}) {
        SCOPED_TRACE(name);
        Status status = Settings::LoadFile(dir / name);
        ASSERT_FALSE(status.ok());
        // The error names the file, so a failed load can be traced to its source.
        EXPECT_NE(status.error().find(name), std::string::npos) << status.error();
        EXPECT_EQ(Settings::GetString("log.file", ""), "logs/ninefold.log") << "kept as it was";
    }
}

TEST_F(SettingsTest, LoadFileReplacesValuesOrFailsLeavingThemAlone) {
    testing_support::TempDir dir;
    WriteFile(dir / "good.json", R"({"frame": {"target_fps": 30}})");
    // The closing brace of the outer object is missing. The array in the next file is valid JSON,
    // but its top level is not an object, so it has no keys to look up.
    WriteFile(dir / "broken.json", R"({"frame": {"target_fps": 30)");
    WriteFile(dir / "array.json", R"([1, 2])");
    WriteFile(dir / "empty.json", "");

    // missing.json is never written, which makes it the case of a file that cannot be opened.
    for (const char* name : {"missing.json", "broken.json", "array.json", "empty.json"}) {
        SCOPED_TRACE(name);
        Status status = Settings::LoadFile(dir / name);
        EXPECT_FALSE(status.ok());
        EXPECT_NE(status.error().find(name), std::string::npos) << status.error();
        // 60 comes from the fixture's tree, so a load that cleared the store before parsing would
        // show up here as -1.
        EXPECT_EQ(Settings::GetInt("frame.target_fps", -1), 60);
    }

    ASSERT_TRUE(Settings::LoadFile(dir / "good.json"));
    EXPECT_EQ(Settings::GetInt("frame.target_fps", -1), 30);
    EXPECT_FALSE(Settings::Has("app.name"));  // replaced, not merged
}

// Pins the values the program is delivered with, so a change to the settings file has to be
// repeated here.
TEST_F(SettingsTest, DeploymentFileLoadsWithTypedKeys) {
    ASSERT_TRUE(testing_support::LoadShippedSettings());
    // The capture starts after the load, so it sees only the reads. A key of the wrong type would
    // log an error, and the empty capture at the end rules that out.
    log::Capture capture;
    EXPECT_EQ(Settings::GetString("app.identifier", ""), "com.ninefold.sudoku");
    EXPECT_EQ(Settings::GetString("app.company", ""), "Ninefold Games");
    EXPECT_EQ(Settings::GetString("app.name", ""), "Ninefold");
    EXPECT_EQ(Settings::GetInt("http.connect_timeout_ms", -1), 10000);
    EXPECT_EQ(Settings::GetInt("http.total_timeout_ms", -1), 30000);
    EXPECT_EQ(Settings::GetInt("http.max_body_bytes", -1), 8388608);
    EXPECT_EQ(Settings::GetString("device.network_reachability", ""), "auto");
    EXPECT_EQ(Settings::GetStringList("device.network_interfaces", {"x"}),
              std::vector<std::string>{});
    EXPECT_EQ(Settings::GetString("device.browser_command", ""), "xdg-open");
    EXPECT_EQ(Settings::GetString("log.file", ""), "ninefold.log");
    EXPECT_EQ(Settings::GetString("prefs.file", ""), "prefs.sqlite");
    EXPECT_EQ(Settings::GetInt("frame.target_fps", -1), 60);
    EXPECT_TRUE(capture.lines().empty());
    // The list setting stays a list after an override from the command line.
    EXPECT_TRUE(Settings::Override("device.network_interfaces=lo"));
    // A single name without a comma still gives a list of one entry, not a string.
    EXPECT_EQ(Settings::GetStringList("device.network_interfaces"), std::vector<std::string>{"lo"});
}

}  // namespace
}  // namespace engine

/*
 * Checks which log lines the logger lets through for given settings, using JSON assets written
 * into a temporary resource folder. The fixture points the global resource root at that folder,
 * and a log capture then shows what was written. Settings are looked up through static calls, so
 * they are reset around the tests and whenever an asset is rewritten between reads.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "engine/platform/Log.h"
#include "engine/platform/Resources.h"
#include "kit/OrbLogger.h"
#include "tests/support/TempDir.h"

using kit::OrbLogger;
using kit::OrbLoggerSettings;

class OrbLog : public ::testing::Test {
  protected:
    testing_support::TempDir dir;
    // Read while the fixture is constructed, before SetUp changes the root, so TearDown has the
    // real one to put back.
    std::filesystem::path previousRoot = engine::Resources::Root();

    void SetUp() override {
        engine::Resources::SetRoot(dir.path());
        OrbLoggerSettings::Reset();
    }
    void TearDown() override {
        engine::Resources::SetRoot(previousRoot);
        OrbLoggerSettings::Reset();
    }
    void WriteAsset(const std::filesystem::path& relative, const std::string& json) {
        std::filesystem::create_directories((dir / relative).parent_path());
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // the settings are read.
        std::ofstream(dir / relative) << json;
    }
    void UseSettings(bool isLog, bool isLogSensitiveData) {
        WriteAsset("OrbLoggerSettings.json",
                   std::string("{\"isLog\":") + (isLog ? "true" : "false") +
                       ",\"isLogSensitiveData\":" + (isLogSensitiveData ? "true" : "false") + "}");
    }
};

TEST_F(OrbLog, WritesOnlyWhatTheSwitchesAllow) {
    struct Case {
        bool isLog, isLogSensitiveData, sensitive, forced;
        const char* expected;  // nullptr: nothing written
    };
    // The rows fit one rule: (isLog or forced) and (not sensitive or isLogSensitiveData). Forcing
    // replaces isLog but cannot release a sensitive line, as the fourth row's true, false, true,
    // true gives nothing.
    const Case cases[] = {
        {false, false, false, false, nullptr},   {false, false, false, true, "###line"},
        {true, false, false, false, "###line"},  {true, false, true, true, nullptr},
        {true, true, true, false, "###[!]line"}, {false, true, true, true, "###[!]line"},
    };
    for (const Case& c : cases) {
        UseSettings(c.isLog, c.isLogSensitiveData);
        // Each row rewrites the same asset, so settings kept from the row before must not answer
        // for this one.
        OrbLoggerSettings::Reset();
        engine::log::Capture log;
        OrbLogger::Log("line", c.sensitive, c.forced);
        if (c.expected == nullptr) {
            // The message is evaluated only when the check fails, and then there is a first line
            // to show.
            EXPECT_TRUE(log.lines().empty()) << log.lines().front();
        } else {
            ASSERT_EQ(log.lines().size(), 1u);
            EXPECT_EQ(log.lines().front(), c.expected);
        }
    }
}

TEST_F(OrbLog, DebugLogIsTheUnforcedPlainForm) {
    UseSettings(true, false);
    engine::log::Capture log;
    kit::OrbDebug::Log("placement ok");
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"###placement ok"}));
}

TEST_F(OrbLog, MissingOrDuplicateSettingsReadAsOffAndReportEachTime) {
    {
        engine::log::Capture log;
        OrbLogger::Log("not shown");
        OrbLogger::Log("forced", false, true);
        // No asset exists yet: 2 calls times 2 flag reads give 4 failed lookups, and a failed
        // lookup writes both messages.
        EXPECT_EQ(log.Count("Found NO OrbLoggerSettings !!!"), 4u) << "two flag reads per call";
        EXPECT_EQ(log.Count("Not found OrbLoggerSettings !!!"), 4u);
        EXPECT_TRUE(log.Contains("###forced"));
        EXPECT_FALSE(log.Contains("not shown"));
    }
    // Both copies say true, so reading false shows that neither is picked when there are two.
    WriteAsset("OrbLoggerSettings/A.json", R"({"isLog":true})");
    WriteAsset("OrbLoggerSettings/B.json", R"({"isLog":true})");
    engine::log::Capture log;
    EXPECT_FALSE(OrbLoggerSettings::IsLog());
    EXPECT_FALSE(OrbLoggerSettings::IsLog());
    EXPECT_EQ(log.Count("Found more than 1 OrbLoggerSettings !!!"), 2u) << "nothing is held";
}

TEST_F(OrbLog, TheShippedAssetLoads) {
    engine::Resources::SetRoot(std::filesystem::path(NINEFOLD_SOURCE_ROOT) / "assets/Resources");
    engine::log::Capture log;
    ASSERT_NE(OrbLoggerSettings::instance(), nullptr);
    EXPECT_FALSE(OrbLoggerSettings::IsLogSensitiveData());
    EXPECT_TRUE(log.lines().empty());
}

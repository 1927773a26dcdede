/*
 * Checks two static preference wrappers against the raw store beneath them, opened on a new
 * temporary database for each test. Values go in through one layer and are read back through
 * another, which pins down the stored key names and text formats. The cached wrapper also keeps
 * answers in memory, so a direct write to the store can go unseen by it.
 */
#include <gtest/gtest.h>

#include "engine/platform/DateTime.h"
#include "engine/platform/Log.h"
#include "engine/platform/Prefs.h"
#include "kit/PrefsManager.h"
#include "kit/PrefsManagerCached.h"
#include "tests/support/TempDir.h"

using engine::Prefs;
using kit::PrefsManager;
using kit::PrefsManagerCached;

class PrefsWrappers : public ::testing::Test {
  protected:
    testing_support::TempDir dir;
    void SetUp() override {
        ASSERT_TRUE(Prefs::Open(dir / "prefs.sqlite").ok());
        // The cache is static and would otherwise carry answers from one test into the next,
        // although the database is new.
        PrefsManagerCached::ClearCache();
    }
    // Runs before the fixture's members are destroyed, so the store is closed while its folder
    // still exists.
    void TearDown() override { Prefs::Close(); }
};

TEST_F(PrefsWrappers, EveryKeyIsStoredUnderTwoUnderscores) {
    PrefsManager::SetString("moves", "[1,2]");
    // The stored key has two underscores although prefix() returns one, so building a raw key from
    // prefix() alone would miss the value.
    EXPECT_EQ(Prefs::GetString("__moves"), "[1,2]");
    EXPECT_FALSE(Prefs::HasKey("moves"));
    EXPECT_FALSE(Prefs::HasKey("_moves"));
    EXPECT_EQ(PrefsManager::prefix(), "_");

    // One class writes, the other reads, tests and deletes: the keys agree.
    PrefsManagerCached::SetInt("cnt_banner", 4);
    EXPECT_EQ(PrefsManager::GetInt("cnt_banner"), 4);
    PrefsManager::DeleteKey("cnt_banner");
    EXPECT_FALSE(PrefsManagerCached::HasKey("cnt_banner"));
}

TEST_F(PrefsWrappers, BoolsAreTrueOnlyForExactlyOne) {
    struct Case {
        int stored;
        bool expected;
    };
    for (Case c : {Case{1, true}, Case{0, false}, Case{2, false}, Case{-1, false}}) {
        Prefs::SetInt("__flag", c.stored);
        // The default is true, so a false result for 0, 2 or -1 comes from the stored number and
        // not from the fallback.
        EXPECT_EQ(PrefsManager::GetBool("flag", true), c.expected) << c.stored;
    }
    Prefs::DeleteKey("__flag");
    EXPECT_TRUE(PrefsManager::GetBool("flag", true));
    PrefsManager::SetBool("flag", true);
    EXPECT_EQ(Prefs::GetInt("__flag"), 1);
}

TEST_F(PrefsWrappers, CachedBoolKeepsTheFirstAnswerWithoutReadingTheStore) {
    EXPECT_TRUE(PrefsManagerCached::GetBool("consent", true));
    Prefs::SetInt("__consent", 0);  // behind the cache's back
    // Store and default both say false here, so true can only be the remembered answer. That
    // answer was itself just the default of the first call.
    EXPECT_TRUE(PrefsManagerCached::GetBool("consent", false));

    PrefsManagerCached::SetBool("consent", false);
    // The default 7 tells a stored 0 from a missing key.
    EXPECT_EQ(Prefs::GetInt("__consent", 7), 0) << "written through at once";
    EXPECT_FALSE(PrefsManagerCached::GetBool("consent", true));
}

TEST_F(PrefsWrappers, DoublesRoundTripAndBadTextFallsBack) {
    for (double v : {0.1, -2.5e-300, 123456789.123456789, 0.0}) {
        PrefsManager::SetDouble("d", v);
        // Compared exactly, so the stored form must keep full double precision. The default 9.0
        // matches none of the values and would expose a silent fallback.
        EXPECT_EQ(PrefsManager::GetDouble("d", 9.0), v);
    }
    Prefs::SetString("__d", "twelve");
    EXPECT_EQ(PrefsManager::GetDouble("d", 9.5), 9.5);
    EXPECT_EQ(PrefsManager::GetDouble("absent", 1.25), 1.25);
}

TEST_F(PrefsWrappers, DateTimesLiveUnderTheDtKeyAsTicks) {
    // This tick count is above 2^53, so a detour through a double could change its last digits.
    const engine::DateTime dt{638712345678901234, engine::DateTime::Kind::Utc};
    PrefsManager::SetDateTime("adnmc_time", dt);
    EXPECT_EQ(PrefsManager::GetDateTime("adnmc_time", {}).ticks, dt.ticks);
    EXPECT_FALSE(PrefsManager::HasKey("adnmc_time"));
    EXPECT_TRUE(PrefsManager::HasKey("adnmc_time_dt"));
    EXPECT_EQ(Prefs::GetString("__adnmc_time_dt"), "638712345678901234");

    const engine::DateTime fallback{42};
    EXPECT_EQ(PrefsManager::GetDateTime("never_set", fallback).ticks, 42);
}

TEST_F(PrefsWrappers, DamagedDateTimeTextFallsBackInsteadOfFailing) {
    engine::log::Capture log;
    const engine::DateTime fallback{99};
    // Covers text without digits, trailing characters, a negative count and a number too large for
    // 64 bits. Each bad text gives one log line, hence 5 below.
    for (const char* text : {"soon", "12x", "", "-5", "9999999999999999999999"}) {
        Prefs::SetString("__t_dt", text);
        EXPECT_EQ(PrefsManager::GetDateTime("t", fallback).ticks, 99) << text;
    }
    EXPECT_EQ(log.Count("date-time under 't_dt'"), 5u);
}

TEST_F(PrefsWrappers, DeleteAllRemovesNothing) {
    PrefsManager::SetInt("a", 1);
    Prefs::SetInt("plain", 2);
    // Despite its name the call leaves keys alone, both those written by the wrapper and plain
    // ones, so callers cannot use it to clear data.
    PrefsManager::DeleteAll();
    PrefsManagerCached::DeleteAll();
    EXPECT_TRUE(PrefsManager::HasKey("a"));
    EXPECT_TRUE(Prefs::HasKey("plain"));
}

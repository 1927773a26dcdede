/*
 * Checks that the game statistics survive a restart, that the daily counter resets by day of the
 * year, and that damaged or unwritable storage neither crashes nor passes silently. A restart is
 * played by disposing of the DataManager instance, so the next access has to load from disk. The
 * clock is frozen at chosen moments and the time zone is set to UTC, which makes the calendar day
 * exact. Tests reach the store's files directly to damage them or compare their bytes.
 */
#include "game/board/GlobalStats.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "engine/platform/Application.h"
#include "engine/platform/DateTime.h"
#include "engine/platform/Device.h"
#include "engine/platform/Log.h"
#include "kit/CryptographyManager.h"
#include "kit/DataManager.h"
#include "tests/support/ReadFile.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using engine::DateTime;
using game::GlobalStats;

// The text is month first, then day and year, with a 24-hour time.
std::int64_t UtcTicks(const char* invariant) {
    return DateTime::ParseInvariant(invariant).value().ticks;
}

using testing_support::ReadFile;

class GlobalStatsStore : public ::testing::Test {
  protected:
    testing_support::TempDir dir;
    fs::path data;
    // A copy, because the text getenv points to may change once setenv runs.
    std::string oldTz;
    // Kept apart from oldTz so that a variable that was set but empty is restored as such and not
    // removed.
    bool hadTz = false;

    void SetUp() override {
        // Local time is UTC here, so the frozen clock gives known calendar days.
        if (const char* tz = std::getenv("TZ")) hadTz = true, oldTz = tz;
        setenv("TZ", "UTC", 1);
        // Makes the C library take up the new TZ value; it is called again in TearDown for the
        // same reason.
        tzset();
        ASSERT_TRUE(engine::Application::UseDataFolder(dir.path()).ok());
        engine::Device::SetUniqueIdentifier("stats-device");
        // Drops an instance left from earlier use, so that the next one is created after the
        // folder and device identifier are set.
        kit::DataManager::Dispose();
        data = dir / "_Game_data";
        Freeze("03/10/2026 09:00:00");
    }
    // The clock override, store instance, device identifier and TZ belong to the whole process, so
    // each is undone here for the tests that follow.
    void TearDown() override {
        DateTime::SetNowOverride(std::nullopt);
        kit::DataManager::Dispose();
        engine::Device::ResetForTests();
        if (hadTz) {
            setenv("TZ", oldTz.c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }
    static void Freeze(const char* when) { DateTime::SetNowOverride(UtcTicks(when)); }
    // What a new start of the game does with the day counter.
    static void StartNewGame() { GlobalStats::SetGamesThisDay(GlobalStats::GamesThisDay() + 1); }
    // Leaves the clock frozen, so a test that needs a new time calls Freeze first and then
    // restarts.
    static void Restart() { kit::DataManager::Dispose(); }
    // The store names a file by the Base64 form of its logical name, so tests build the same name
    // to find it.
    fs::path FileOf(std::string_view name) const {
        return data / kit::CryptographyManager::ToBase64(name);
    }
};

// The values all differ, so a getter wired to another counter's key would be noticed. Reads after
// the restart come from disk, both through the accessors and through the raw keys.
TEST_F(GlobalStatsStore, CountersStartAtZeroAndSurviveARestart) {
    struct Counter {
        const char* key;
        std::function<int()> get;
        std::function<void(int)> set;
        int value;
    };
    const Counter counters[] = {
        {"GamesCompleted", GlobalStats::GamesCompleted, GlobalStats::SetGamesCompleted, 11},
        {"EasyGamesCompleted", GlobalStats::EasyGamesCompleted, GlobalStats::SetEasyGamesCompleted,
         5},
        {"MediumGamesCompleted", GlobalStats::MediumGamesCompleted,
         GlobalStats::SetMediumGamesCompleted, 3},
        {"HardGamesCompleted", GlobalStats::HardGamesCompleted, GlobalStats::SetHardGamesCompleted,
         2},
        {"ExpertGamesCompleted", GlobalStats::ExpertGamesCompleted,
         GlobalStats::SetExpertGamesCompleted, 1},
    };
    EXPECT_EQ(GlobalStats::KEY_IS_COMPLETED, "GameCompleted");
    EXPECT_EQ(GlobalStats::KEY_GAMES_THIS_DAY, "GamesThisDay");
    EXPECT_EQ(GlobalStats::KEY_GAMES_DATE_CHECK, "GamesDateCheck");
    EXPECT_FALSE(GlobalStats::IsGameCompleted());
    for (const Counter& c : counters) EXPECT_EQ(c.get(), 0) << c.key;
    for (const Counter& c : counters) c.set(c.value);
    GlobalStats::SetIsGameCompleted(true);

    Restart();
    auto& store = kit::DataManager::instance();
    for (const Counter& c : counters) {
        EXPECT_EQ(c.get(), c.value) << c.key;
        EXPECT_EQ(store.GetInt(c.key, -1), c.value) << c.key;  // under the documented keys
    }
    EXPECT_TRUE(GlobalStats::IsGameCompleted());
    // A flag is kept as an integer under its key with a bool_ prefix, so it shares the storage of
    // the counters.
    EXPECT_EQ(store.GetInt("bool_GameCompleted", 0), 1);

    GlobalStats::SetIsGameCompleted(false);
    Restart();
    EXPECT_FALSE(GlobalStats::IsGameCompleted());
    EXPECT_EQ(GlobalStats::GamesCompleted(), 11);
}

// The rule compares day numbers and not full dates. The steps start on day 69: later that day and
// on day 69 a year later the count stays 2, and on day 70 it becomes 0. That read also stamps the
// new day, so a later read the same day does not reset again.
TEST_F(GlobalStatsStore, DayCounterResetsOnlyWhenTheDayOfTheYearChanges) {
    StartNewGame();  // the first start ever resets to 0, then counts
    StartNewGame();
    EXPECT_EQ(GlobalStats::GamesThisDay(), 2);
    EXPECT_EQ(kit::DataManager::instance().ReadTextFile("GamesDateCheck").value_or(""),
              R"({"value":"03/10/2026 09:00:00"})");

    struct Step {
        const char* now;
        int expected;  // GamesThisDay read at `now`, after a restart
        const char* why;
    };
    for (const Step& s : {
             Step{"03/10/2026 23:59:59", 2, "later the same day"},
             Step{"03/10/2027 12:00:00", 2, "same day of the year, a year on: kept as specified"},
             Step{"03/11/2027 00:00:00", 0, "the next day"},
             Step{"03/11/2027 18:00:00", 0, "the day was stamped at its first read"},
         }) {
        Freeze(s.now);
        Restart();
        EXPECT_EQ(GlobalStats::GamesThisDay(), s.expected) << s.why;
    }
    StartNewGame();
    Freeze("03/11/2027 20:00:00");
    Restart();
    EXPECT_EQ(GlobalStats::GamesThisDay(), 1);

    // The write applies the rule too: a game counted on a new day starts from 0.
    Freeze("03/12/2027 08:00:00");
    // The argument is evaluated first: its read resets the old count of 1 to 0 and stamps the day,
    // so 1 is stored. Without the reset it would be 2.
    GlobalStats::SetGamesThisDay(GlobalStats::GamesThisDay() + 1);
    EXPECT_EQ(GlobalStats::GamesThisDay(), 1);

    // Leap years shift the calendar under the day number: Mar 1 2028 is day 61, Mar 1 2027
    // day 60; so Feb 29 2028 (day 60) does not reset a counter dated Mar 1 2027.
    Freeze("03/01/2027 10:00:00");
    Restart();
    StartNewGame();
    // This is 1, since the change of day just before reset the counter. Being above zero, it makes
    // an unwanted reset visible.
    const int before = GlobalStats::GamesThisDay();
    Freeze("02/29/2028 10:00:00");
    Restart();
    EXPECT_EQ(GlobalStats::GamesThisDay(), before);
}

TEST_F(GlobalStatsStore, DamagedStatsReadAsDefaultsAndAreKeptAside) {
    GlobalStats::SetGamesCompleted(4);
    StartNewGame();
    fs::create_directories(data);
    const std::string garbage = "this is not our ciphertext";
    // The temporary stream closes at the end of the statement, so the bytes are on disk before the
    // restart reads them.
    std::ofstream(FileOf("_dictInt"), std::ios::binary | std::ios::trunc) << garbage;
    const std::string dateFile = ReadFile(FileOf("GamesDateCheck"));
    std::ofstream(FileOf("GamesDateCheck"), std::ios::binary | std::ios::trunc)
        << dateFile.substr(0, 8);  // truncated Base64

    Restart();
    engine::log::Capture log;
    EXPECT_EQ(GlobalStats::GamesCompleted(), 0);
    EXPECT_TRUE(log.Contains("cannot read \"_dictInt\""));
    EXPECT_EQ(ReadFile(FileOf("_dictInt")), garbage);  // a read changes nothing on disk

    // The day counter reads the damaged date as day 1, so it resets and writes both files:
    // the damaged ones go aside first.
    EXPECT_EQ(GlobalStats::GamesThisDay(), 0);
    EXPECT_TRUE(log.Contains("cannot read \"GamesDateCheck\""));
    int aside = 0;
    for (const auto& entry : fs::directory_iterator(data)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(FileOf("_dictInt").filename().string() + ".damaged-")) {
            EXPECT_EQ(ReadFile(entry.path()), garbage);
            ++aside;
        }
        if (name.starts_with(FileOf("GamesDateCheck").filename().string() + ".damaged-")) {
            EXPECT_EQ(ReadFile(entry.path()), dateFile.substr(0, 8));
            ++aside;
        }
    }
    // One copy of each damaged file, with its bytes unchanged, so the old data can still be looked
    // at after new files are written.
    EXPECT_EQ(aside, 2);

    // Once the damaged file is out of the way, writes have to work and last through a restart
    // again.
    GlobalStats::SetGamesCompleted(1);
    Restart();
    EXPECT_EQ(GlobalStats::GamesCompleted(), 1);
    EXPECT_EQ(GlobalStats::GamesThisDay(), 0);
}

}  // namespace

TEST_F(GlobalStatsStore, AWriteTheStoreRefusesNamesTheLostValue) {
    // A file where the store's folder should be: every write fails, no read crashes.
    std::ofstream(data) << "in the way";
    engine::log::Capture log;
    GlobalStats::SetGamesCompleted(2);
    GlobalStats::SetIsGameCompleted(true);
    // This read also tries to store the new date and the reset count, which is why GamesDateCheck
    // and GamesThisDay are among the keys expected in the log although no setter was called for
    // them.
    EXPECT_EQ(GlobalStats::GamesThisDay(), 0);
    for (const char* key : {"GamesCompleted", "GameCompleted", "GamesDateCheck", "GamesThisDay"}) {
        EXPECT_TRUE(log.Contains(std::string("GlobalStats: ") + key + " was not stored")) << key;
    }
}

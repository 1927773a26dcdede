// The daily puzzle's rules: calendar days, which puzzle a date plays, streaks, the record of
// solved days, and the shipped pool.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/platform/DateTime.h"
#include "engine/platform/Json.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Resources.h"
#include "engine/platform/Settings.h"
#include "game/board/Calendar.h"
#include "game/board/DailyPuzzle.h"
#include "game/board/PuzzleText.h"
#include "tests/support/ReadFile.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using engine::DateTime;
using game::CalendarDate;
using game::DayNumber;

// Day numbers count from 1970-01-01 as 0, with negative numbers before it, so differences between
// them are plain day counts.
int Day(int year, int month, int day) {
    return DayNumber({year, month, day});
}

// The engine's own calendar, an independent count of the same days.
CalendarDate EngineDateOf(int day) {
    // The day is widened to 64 bits before it is scaled to ticks, and it may be negative for dates
    // before 1970. Going through the engine's calendar gives the tests a second opinion instead of
    // checking the game's conversion against itself.
    const DateTime when{DateTime::kUnixEpochTicks + std::int64_t{day} * DateTime::kTicksPerDay,
                        DateTime::Kind::Utc};
    return {when.Year(), when.Month(), when.Day()};
}

// The root is fixed at compile time, so the assets are found whatever directory the tests run
// from.
fs::path ResourcesRoot() {
    return fs::path(NINEFOLD_SOURCE_ROOT) / "assets" / "Resources";
}

using testing_support::ReadFile;

TEST(Calendar, DayNumbersAgreeWithTheEngineCalendarAcrossMonthsYearsAndLeapDays) {
    struct Case {
        CalendarDate date;
        int weekday;  // 0 Monday … 6 Sunday
    };
    // The pairs sit where leap rules matter: 1900 is not a leap year, so 28 February (2,
    // Wednesday) is followed directly by 1 March (3, Thursday), while 2000 is one and has a 29
    // February. The first and last rows also reach the ends of the four-digit year range.
    const Case cases[] = {
        {{1970, 1, 1}, 3}, {{1969, 12, 31}, 2}, {{1, 1, 1}, 0},     {{1900, 2, 28}, 2},
        {{1900, 3, 1}, 3}, {{2000, 2, 29}, 1},  {{2024, 2, 29}, 3}, {{2024, 12, 31}, 1},
        {{2025, 1, 1}, 2}, {{2025, 3, 14}, 4},  {{2100, 3, 1}, 0},  {{9999, 12, 31}, 4},
    };
    for (const Case& c : cases) {
        const int day = DayNumber(c.date);
        EXPECT_EQ(EngineDateOf(day), c.date) << game::DayText(day);
        EXPECT_EQ(game::DateOf(day), c.date) << game::DayText(day);
        EXPECT_EQ(game::Weekday(day), c.weekday) << game::DayText(day);
    }
    EXPECT_EQ(Day(1970, 1, 1), 0);
    EXPECT_EQ(Day(2025, 3, 1) - Day(2025, 2, 28), 1);
    EXPECT_EQ(Day(2024, 3, 1) - Day(2024, 2, 28), 2);
    // Every day of four centuries, through the engine's calendar and back.
    for (int day = Day(1900, 1, 1); day <= Day(2300, 1, 1); ++day) {
        // The Gregorian leap pattern repeats after 400 years, so this range meets each of its
        // cases. ASSERT stops at the first mismatch instead of reporting well over a hundred
        // thousand days.
        ASSERT_EQ(DayNumber(EngineDateOf(day)), day);
    }
}

TEST(Calendar, ReadsOnlyRealDatesWrittenAsYearMonthDay) {
    struct Case {
        const char* text;
        bool read;
    };
    // Several refused texts have the right length of ten, such as "+025-03-14" and "2025-03-1x",
    // so each position has to be checked and not just the length. Others are well formed but name
    // no real day, such as 29 February 2025.
    const Case cases[] = {
        {"2025-03-14", true},  {"2024-02-29", true},   {"0001-01-01", true},
        {"9999-12-31", true},  {"2025-02-29", false},  {"2025-04-31", false},
        {"2025-13-01", false}, {"2025-00-10", false},  {"0000-01-01", false},
        {"2025-3-14", false},  {"2025-03-14 ", false}, {" 2025-03-14", false},
        {"2025/03/14", false}, {"+025-03-14", false},  {"2025-03-1x", false},
        {"", false},           {"14.03.2025", false},  {"2025-03-14T00:00", false},
    };
    for (const Case& c : cases) {
        const std::optional<int> day = game::ParseDayText(c.text);
        EXPECT_EQ(day.has_value(), c.read) << c.text;
        if (day) {
            // Writing the day back must give the same characters, zero padding included, which
            // also shows that the right day was read.
            EXPECT_EQ(game::DayText(*day), c.text);
        }
    }
}

TEST(DailyPick, EachDayPlaysTheNextPuzzleAndThePoolWrapsRoundBothWays) {
    const int first = DayNumber(game::kDailyFirstDay);
    EXPECT_EQ(game::DailyIndex(first), 0);
    EXPECT_EQ(game::DailyIndex(first + 1), 1);
    EXPECT_EQ(game::DailyIndex(first + game::kDailyPoolSize - 1), game::kDailyPoolSize - 1);
    EXPECT_EQ(game::DailyIndex(first + game::kDailyPoolSize), 0);
    // A day before the first has a negative offset. In C++ -1 % 366 is -1, so the index must be
    // brought back into range to give 365.
    EXPECT_EQ(game::DailyIndex(first - 1), game::kDailyPoolSize - 1);
    EXPECT_EQ(game::DailyIndex(first - game::kDailyPoolSize), 0);
    // Fixed for good: a player's date plays the same puzzle in every version.
    EXPECT_EQ(game::DailyIndex(Day(2025, 3, 14)), 72);
    EXPECT_EQ(game::DailyIndex(Day(2026, 1, 1)), 365);
    EXPECT_EQ(game::DailyIndex(Day(2026, 1, 2)), 0);
}

// Local midnight, not UTC's, turns the day: nine hours east of UTC the day changes at 15:00
// UTC.
class DailyClock : public ::testing::Test {
  protected:
    void SetUp() override {
        // The comma puts both assignments under the one condition. The value is copied into a
        // string because setenv may invalidate the pointer that getenv returned.
        if (const char* tz = std::getenv("TZ")) hadTz_ = true, oldTz_ = tz;
        // POSIX reverses the sign in TZ, so "UTC-9" means nine hours ahead of UTC. The C library
        // takes up the change when tzset is called.
        setenv("TZ", "UTC-9", 1);
        tzset();
        engine::Settings::Reset();
        engine::Settings::LoadJson(nlohmann::json{{"daily", {{"today", ""}}}});
        engine::Resources::SetRoot(ResourcesRoot());
    }
    // Clock, settings and time zone belong to the whole process, so anything left behind would
    // reach later tests. A TZ that was not set before is removed again, not set to empty text.
    void TearDown() override {
        DateTime::SetNowOverride(std::nullopt);
        engine::Settings::Reset();
        if (hadTz_) {
            setenv("TZ", oldTz_.c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }
    // The time is summed in seconds and then scaled to ticks. The day is 64 bits wide first, since
    // in 32 bits day * 86400 would overflow for dates from January 2038 on.
    static void FreezeUtc(int day, int hour, int minute, int second) {
        DateTime::SetNowOverride(DateTime::kUnixEpochTicks +
                                 (std::int64_t{day} * 86400 + hour * 3600 + minute * 60 + second) *
                                     DateTime::kTicksPerSecond);
    }

  private:
    std::string oldTz_;
    // Tells a TZ that was unset from one that was set to empty text; oldTz_ looks the same in both
    // cases.
    bool hadTz_ = false;
};

TEST_F(DailyClock, ThePuzzleChangesAtLocalMidnight) {
    const int march13 = Day(2025, 3, 13);
    // One second separates this moment from the next one, so nothing but the change of local day
    // can explain a different puzzle. The 13th and the 14th take neighbouring pool entries, 71 and
    // 72.
    FreezeUtc(march13, 14, 59, 59);  // 23:59:59 on the 13th, local
    const int before = game::DailyToday();
    EXPECT_EQ(before, march13);
    engine::Result<game::DailyPuzzle> evening = game::LoadDailyPuzzle(before);
    ASSERT_TRUE(evening.ok()) << evening.error();

    FreezeUtc(march13, 15, 0, 0);  // midnight: the 14th, local, still the 13th in UTC
    const int after = game::DailyToday();
    EXPECT_EQ(after, march13 + 1);
    engine::Result<game::DailyPuzzle> morning = game::LoadDailyPuzzle(after);
    ASSERT_TRUE(morning.ok()) << morning.error();
    EXPECT_NE(morning->clues, evening->clues);
    EXPECT_EQ(morning->day, after);

    // Every player on the 14th gets the same puzzle, whatever the hour.
    FreezeUtc(march13 + 1, 14, 0, 0);
    engine::Result<game::DailyPuzzle> later = game::LoadDailyPuzzle(game::DailyToday());
    ASSERT_TRUE(later.ok());
    EXPECT_EQ(later->clues, morning->clues);
}

TEST_F(DailyClock, TheSettingNamesTodayAndABadOneFallsBackOnTheDevice) {
    // Noon UTC is 21:00 local, still 1 June, so the fallback date is the same in both zones. It
    // differs from the date in the setting, which shows which source was used.
    FreezeUtc(Day(2025, 6, 1), 12, 0, 0);
    ASSERT_TRUE(engine::Settings::Override("daily.today=2025-03-14").ok());
    EXPECT_EQ(game::DailyToday(), Day(2025, 3, 14));
    ASSERT_TRUE(engine::Settings::Override("daily.today=2025-02-30").ok());
    EXPECT_EQ(game::DailyToday(), Day(2025, 6, 1));
}

TEST(DailyPool, ALineIsReadOnlyWhenItIsAUniquePuzzleWithItsDifficulty) {
    const std::string good =
        "53..7....6..195....98....6.8...6...34..8.3..17...2...6.6....28....419..5....8..79";
    const std::string several = std::string(81, '.');
    const std::string pool = good + " Hard\r\n" + good + " Medium\n" + good + " Expert\n" + good +
                             "\n" + good.substr(1) + " Hard\n" + several + " Medium\n";
    const int first = DayNumber(game::kDailyFirstDay);

    engine::Result<game::DailyPuzzle> hard = game::DailyPuzzleOf(pool, first);
    ASSERT_TRUE(hard.ok()) << hard.error();
    EXPECT_EQ(hard->difficulty, game::GameManager::Hard);
    EXPECT_EQ(game::PuzzleText(hard->clues), good);
    EXPECT_EQ(hard->solution[2], 4);
    engine::Result<game::DailyPuzzle> medium = game::DailyPuzzleOf(pool, first + 1);
    ASSERT_TRUE(medium.ok()) << medium.error();
    EXPECT_EQ(medium->difficulty, game::GameManager::Medium);

    // The key is the day offset and the text a part of the expected error. Offset 6 lies just past
    // the six lines, and the newline at the end must not count as another entry.
    const std::map<int, std::string> refused = {
        {2, "'Expert' is not a difficulty"},
        {3, "has no difficulty"},
        {4, "does not have 81 cells"},
        {5, "more than one solution"},
        {6, "has no puzzle 6"},
    };
    for (const auto& [offset, why] : refused) {
        engine::Result<game::DailyPuzzle> puzzle = game::DailyPuzzleOf(pool, first + offset);
        ASSERT_FALSE(puzzle.ok()) << offset;
        EXPECT_NE(puzzle.error().find(why), std::string::npos) << puzzle.error();
    }
}

// The pool as shipped: one unique Medium or Hard puzzle per day of a year, leap day included,
// none of them a level the player may already have played.
TEST(DailyPool, TheShippedPoolHoldsAYearOfDistinctPuzzlesThatAreNotLevels) {
    const std::string text = ReadFile(ResourcesRoot() / "Daily" / "Puzzles.txt");
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(game::kDailyPoolSize));
    // getline yields the last line with or without a newline after it, so the line count alone
    // would not notice one missing.
    EXPECT_TRUE(text.ends_with("\n"));

    std::set<game::Grid> daily;
    std::map<game::GameManager::GameModeType, int> difficulties;
    const int first = DayNumber(game::kDailyFirstDay);
    for (int i = 0; i < game::kDailyPoolSize; ++i) {
        engine::Result<game::DailyPuzzle> puzzle = game::DailyPuzzleOf(text, first + i);
        // ASSERT is needed because the lines below read the puzzle, which a failed result does not
        // hold.
        ASSERT_TRUE(puzzle.ok()) << puzzle.error();
        EXPECT_TRUE(daily.insert(puzzle->clues).second) << "puzzle " << i << " is there twice";
        ++difficulties[puzzle->difficulty];
        EXPECT_TRUE(game::IsSolvedGrid(puzzle->solution)) << i;
    }
    // The two counts add up to 366, the whole pool, so no puzzle can have any other difficulty.
    EXPECT_EQ(difficulties[game::GameManager::Medium], 183);
    EXPECT_EQ(difficulties[game::GameManager::Hard], 183);

    for (const char* folder : {"Easy", "Medium", "Hard", "Expert"}) {
        for (const auto& entry : fs::directory_iterator(ResourcesRoot() / folder)) {
            engine::Result<game::DataGame> level =
                engine::json::FromText<game::DataGame>(ReadFile(entry.path()));
            ASSERT_TRUE(level.ok()) << entry.path();
            // Levels are compared by their clue grids, the same form the set holds, so a match
            // means the same clues in the same cells.
            EXPECT_FALSE(daily.contains(game::CluesOf(*level)))
                << entry.path() << " is also a daily puzzle";
        }
    }
}

TEST(DailyStreak, RunsOfSolvedDaysEndTodayOrWhileTodayIsOpenYesterday) {
    const int today = Day(2025, 3, 14);
    struct Case {
        const char* name;
        std::set<int> solved;
        int current;
        int best;
    };
    // An unsolved today does not end a run, but an unsolved yesterday does. With days -5, -4, -3
    // and -1 solved, the current run is 1 and the best is 3. BestStreak is not told today's date,
    // so a run reaching into tomorrow counts 2 there and only 1 as the current streak.
    const Case cases[] = {
        {"none", {}, 0, 0},
        {"today only", {today}, 1, 1},
        {"yesterday, today still open", {today - 1}, 1, 1},
        {"three to today", {today - 2, today - 1, today}, 3, 3},
        {"broken the day before yesterday", {today - 5, today - 4, today - 3, today - 1}, 1, 3},
        {"a missed day ends it", {today - 3, today - 2}, 0, 2},
        {"across a month's end", {Day(2025, 2, 27), Day(2025, 2, 28), Day(2025, 3, 1)}, 0, 3},
        {"a day after today is not counted", {today, today + 1}, 1, 2},
        {"across a year's end",
         {Day(2024, 12, 30), Day(2024, 12, 31), Day(2025, 1, 1), Day(2025, 1, 2)},
         0,
         4},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(game::CurrentStreak(c.solved, today), c.current) << c.name;
        EXPECT_EQ(game::BestStreak(c.solved), c.best) << c.name;
    }
    const std::set<int> solved = {Day(2025, 2, 28), Day(2025, 3, 1), Day(2025, 3, 31),
                                  Day(2025, 4, 1)};
    // The first and last days of March both count, while their neighbours on 28 February and 1
    // April do not. The same month in another year gives 0.
    EXPECT_EQ(game::SolvedInMonth(solved, 2025, 3), 2);
    EXPECT_EQ(game::SolvedInMonth(solved, 2025, 2), 1);
    EXPECT_EQ(game::SolvedInMonth(solved, 2024, 3), 0);
}

// Gives each test an empty preferences database in its own directory. The store is process-wide,
// so it is closed in TearDown, which runs before dir_ is destroyed.
class DailyRecordStore : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(engine::Prefs::Open(dir_ / "prefs.sqlite").ok()); }
    void TearDown() override { engine::Prefs::Close(); }
    testing_support::TempDir dir_;
};

TEST_F(DailyRecordStore, SolvedDaysAreKeptInOrderOnceEach) {
    using game::DailyRecord;
    EXPECT_TRUE(DailyRecord::SolvedDays().empty());
    // The days are marked out of order and one of them twice, so the stored text shows both the
    // sorting and the removal of duplicates.
    DailyRecord::MarkSolved(Day(2025, 3, 14));
    DailyRecord::MarkSolved(Day(2025, 3, 2));
    DailyRecord::MarkSolved(Day(2025, 3, 14));
    EXPECT_EQ(engine::Prefs::GetString(DailyRecord::KEY_DAILY_SOLVED), "2025-03-02,2025-03-14");
    EXPECT_EQ(DailyRecord::SolvedDays(), (std::set<int>{Day(2025, 3, 2), Day(2025, 3, 14)}));
    EXPECT_FALSE(engine::Prefs::HasKey(DailyRecord::KEY_DAILY_SOLVED_DAMAGED));
}

TEST_F(DailyRecordStore, ADamagedRecordIsReadAroundAndKeptBeforeItIsRewritten) {
    using game::DailyRecord;
    // Three entries are bad in different ways: a word, an empty entry and a date that does not
    // exist. The good days on either side must still be read.
    const std::string damaged = "2025-03-01,yesterday,,2025-02-30,2025-03-02";
    engine::Prefs::SetString(DailyRecord::KEY_DAILY_SOLVED, damaged);
    EXPECT_EQ(DailyRecord::SolvedDays(), (std::set<int>{Day(2025, 3, 1), Day(2025, 3, 2)}));
    EXPECT_EQ(engine::Prefs::GetString(DailyRecord::KEY_DAILY_SOLVED), damaged)
        << "reading changes nothing";

    // Marking a known day adds nothing to the set, yet the text is rewritten without the bad
    // entries. The original goes to the second key, otherwise the rewrite would lose it.
    DailyRecord::MarkSolved(Day(2025, 3, 1));  // already there: the bad entries still go
    EXPECT_EQ(engine::Prefs::GetString(DailyRecord::KEY_DAILY_SOLVED_DAMAGED), damaged);
    EXPECT_EQ(engine::Prefs::GetString(DailyRecord::KEY_DAILY_SOLVED), "2025-03-01,2025-03-02");
    DailyRecord::MarkSolved(Day(2025, 3, 3));
    EXPECT_EQ(engine::Prefs::GetString(DailyRecord::KEY_DAILY_SOLVED_DAMAGED), damaged)
        << "a clean record does not overwrite the kept one";
}

}  // namespace

/*
 * Checks a date-time type that counts ticks from 01/01/0001, with calendar fields, Unix seconds,
 * arithmetic, strict text parsing and a clock that can be frozen. Most expectations are built by
 * parsing a text, so a parser fault can show up in several tests. Out-of-range input is handled in
 * two ways: FromTicks and the parser return an error, while Unix conversion and arithmetic log a
 * line and clamp.
 */
#include "engine/platform/DateTime.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <ctime>

#include "engine/platform/Log.h"

namespace engine {
namespace {

constexpr std::int64_t kSecond = DateTime::kTicksPerSecond;
constexpr std::int64_t kDay = 86'400 * kSecond;

class DateTimeTest : public ::testing::Test {
  protected:
    // The override is global, so it is cleared even when a test stops early; otherwise later tests
    // would see a frozen clock.
    void TearDown() override { DateTime::SetNowOverride(std::nullopt); }
};

DateTime At(std::string_view text) {
    Result<DateTime> parsed = DateTime::ParseInvariant(text);
    // A function that returns a value cannot use ASSERT, so a bad text is reported here and the
    // test goes on with tick 0.
    EXPECT_TRUE(parsed.ok()) << text;
    return parsed.value_or(DateTime{});
}

TEST_F(DateTimeTest, KnownTicksMapToCalendarFields) {
    struct Case {
        std::int64_t ticks;
        int year, month, day, hour, minute, second;
        const char* text;
    };
    // The rows take in both ends of the range. For the leap day, 54 years of 365 days plus 13 leap
    // days make 19723, and 59 more days reach February 29: 19782.
    const Case cases[] = {
        {0, 1, 1, 1, 0, 0, 0, "01/01/0001 00:00:00"},
        {621'355'968'000'000'000, 1970, 1, 1, 0, 0, 0, "01/01/1970 00:00:00"},
        {DateTime::kMaxTicks, 9999, 12, 31, 23, 59, 59, "12/31/9999 23:59:59"},
        // 2024-02-29 13:05:09: 19782 days after the epoch.
        {621'355'968'000'000'000 + 19'782 * kDay + (13 * 3600 + 5 * 60 + 9) * kSecond, 2024, 2, 29,
         13, 5, 9, "02/29/2024 13:05:09"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Result<DateTime> t = DateTime::FromTicks(c.ticks, DateTime::Kind::Utc);
        ASSERT_TRUE(t.ok());
        EXPECT_EQ(t->kind, DateTime::Kind::Utc);
        EXPECT_EQ(t->Year(), c.year);
        EXPECT_EQ(t->Month(), c.month);
        EXPECT_EQ(t->Day(), c.day);
        EXPECT_EQ(t->Hour(), c.hour);
        EXPECT_EQ(t->Minute(), c.minute);
        EXPECT_EQ(t->Second(), c.second);
        EXPECT_EQ(t->ToInvariantString(), c.text);
        // The text drops sub-second ticks; parsing it gives the whole second back.
        EXPECT_EQ(At(c.text).ticks, c.ticks - c.ticks % kSecond);
    }
}

// The day counters of the daily caps and the global stats reset when this changes.
TEST_F(DateTimeTest, DayOfYearCountsLeapDaysOnlyInLeapYears) {
    // March 1 is day 31 + 28 + 1 = 60, or 61 in a leap year. 1900 is divisible by 100 but not by
    // 400 and has no leap day; 2000 has one.
    const struct {
        const char* at;
        int day;
    } cases[] = {
        {"01/01/2026 00:00:00", 1},  {"02/28/2026 12:00:00", 59},  {"03/01/2026 00:00:00", 60},
        {"03/01/2024 00:00:00", 61}, {"12/31/2024 23:59:59", 366}, {"12/31/2026 23:59:59", 365},
        {"03/01/1900 00:00:00", 60}, {"03/01/2000 00:00:00", 61},
    };
    for (const auto& c : cases) EXPECT_EQ(At(c.at).DayOfYear(), c.day) << c.at;
}

TEST_F(DateTimeTest, FromTicksRejectsOutOfRange) {
    EXPECT_FALSE(DateTime::FromTicks(DateTime::kMaxTicks + 1).ok());
    EXPECT_FALSE(DateTime::FromTicks(-1).ok());
    EXPECT_FALSE(DateTime::FromTicks(INT64_MIN).ok());
}

// C++ division rounds toward zero, which would put half a second before the epoch in second 0.
// Flooring gives -1, so a second covers the same span on both sides of the epoch.
TEST_F(DateTimeTest, UnixSecondsRoundTripAndFloorBeforeTheEpoch) {
    for (std::int64_t s : {0LL, 1LL, -1LL, 1'709'211'909LL, -62'135'596'800LL}) {
        SCOPED_TRACE(s);
        DateTime t = DateTime::FromUnixSeconds(s);
        EXPECT_EQ(t.kind, DateTime::Kind::Utc);
        EXPECT_EQ(t.ticks, DateTime::kUnixEpochTicks + s * kSecond);
        EXPECT_EQ(t.ToUnixSeconds(), s);
    }
    EXPECT_EQ(DateTime::FromUnixSeconds(-62'135'596'800LL).ticks, 0);  // 0001-01-01
    // Half a second before the epoch belongs to second -1.
    EXPECT_EQ((DateTime{DateTime::kUnixEpochTicks - kSecond / 2}).ToUnixSeconds(), -1);

    log::Capture capture;
    // INT64_MAX seconds times the ticks per second does not fit 64 bits, so the limit has to be
    // applied without forming that product.
    EXPECT_EQ(DateTime::FromUnixSeconds(INT64_MAX).ticks, DateTime::kMaxTicks);
    EXPECT_EQ(DateTime::FromUnixSeconds(INT64_MIN).ticks, 0);
    EXPECT_EQ(capture.Count("out of range"), 2u);
}

TEST_F(DateTimeTest, ArithmeticCrossesMonthsYearsAndLeapDays) {
    DateTime t = At("02/28/2024 23:59:59");
    EXPECT_EQ(t.AddSeconds(1).ToInvariantString(), "02/29/2024 00:00:00");
    EXPECT_EQ(t.AddDays(2).ToInvariantString(), "03/01/2024 23:59:59");
    EXPECT_EQ(At("02/28/2023 12:00:00").AddDays(1).ToInvariantString(), "03/01/2023 12:00:00");
    EXPECT_EQ(At("12/31/2026 23:59:59").AddSeconds(2.5).ToInvariantString(), "01/01/2027 00:00:01");
    // 23:59:59 plus 2.5 seconds is 00:00:01.5. The text shows only second 1, so the half is
    // checked in the ticks.
    EXPECT_EQ(At("12/31/2026 23:59:59").AddSeconds(2.5).ticks % kSecond, kSecond / 2);
    EXPECT_EQ(At("01/01/2027 00:00:00").AddDays(-1).ToInvariantString(), "12/31/2026 00:00:00");
    // A quarter second before midnight is 23:59:59.75, three quarters into the last second of the
    // leap day.
    EXPECT_EQ(At("03/01/2024 00:00:00").AddSeconds(-0.25).ticks,
              At("02/29/2024 23:59:59").ticks + 3 * kSecond / 4);

    // The 123 extra ticks make sure that Date() also clears the part below a second, not just
    // hours, minutes and seconds.
    DateTime noon{At("02/29/2024 12:34:56").ticks + 123, DateTime::Kind::Local};
    DateTime midnight = noon.Date();
    EXPECT_EQ(midnight.ToInvariantString(), "02/29/2024 00:00:00");
    EXPECT_EQ(midnight.ticks % kDay, 0);
    EXPECT_EQ(midnight.kind, DateTime::Kind::Local);
    // Ordering looks at the instant only, as saved games compare stamps of either kind.
    EXPECT_LT(midnight, noon);
    // Equality ignores the kind, so a Local and a Utc value with the same ticks count as equal
    // although they may mean different moments.
    EXPECT_EQ(noon, (DateTime{noon.ticks, DateTime::Kind::Utc}));
}

TEST_F(DateTimeTest, ArithmeticClampsAtTheEdgesOfTheRange) {
    log::Capture capture;
    DateTime last{DateTime::kMaxTicks};
    EXPECT_EQ(last.AddSeconds(1).ticks, DateTime::kMaxTicks);
    // INT32_MAX days is about 1.9e21 ticks, far beyond 64 bits, so the clamp must act before the
    // sum can overflow.
    EXPECT_EQ(last.AddDays(INT32_MAX).ticks, DateTime::kMaxTicks);
    EXPECT_EQ(DateTime{}.AddSeconds(-1).ticks, 0);
    EXPECT_EQ(DateTime{}.AddDays(INT32_MIN).ticks, 0);
    EXPECT_EQ(DateTime{}.AddSeconds(1e300).ticks, DateTime::kMaxTicks);
    // NaN has no direction to clamp in, so the value stays as it was.
    EXPECT_EQ(DateTime{5}.AddSeconds(std::nan("")).ticks, 5);
    // Six calls, six lines: the unchanged NaN case is logged too.
    EXPECT_EQ(capture.lines().size(), 6u);
}

TEST_F(DateTimeTest, ParseInvariantIsStrict) {
    // The form is exactly 19 characters with two-digit fields. The sign in "+2" and the blank in
    // "2 :" are there because common number parsers accept them. Later rows have the right shape
    // but name a day or time that does not exist.
    const char* malformed[] = {
        "",
        "12/31/2026",
        "12/31/2026 23:59:59 ",
        " 12/31/2026 23:59:59",
        "12/31/2026T23:59:59",
        "12-31-2026 23:59:59",
        "1/31/2026 23:59:59",
        "12/31/26 23:59:59",
        "12/31/2026 23:59:5",
        "12/31/2026 23:59:59.5",
        "+2/31/2026 23:59:59",
        "12/31/2026 2 :59:59",
        "13/01/2026 00:00:00",  // no month 13
        "00/10/2026 00:00:00",
        "02/29/2023 00:00:00",  // not a leap year
        "02/29/1900 00:00:00",  // century, not a leap year
        "04/31/2026 00:00:00",
        "01/00/2026 00:00:00",
        "01/01/0000 00:00:00",  // before the first day
        "01/01/2026 24:00:00",
        "01/01/2026 23:60:00",
        "01/01/2026 23:59:60",
        "01/01/2026\t23:59:59",
    };
    for (const char* text : malformed) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(DateTime::ParseInvariant(text).ok());
    }
    EXPECT_TRUE(DateTime::ParseInvariant("02/29/2000 00:00:00").ok());  // 400-year leap
    // The view is 20 long and so includes the NUL, which must count as an extra character and not
    // as the end of the text.
    EXPECT_FALSE(DateTime::ParseInvariant(std::string_view("12/31/2026 23:59:59\0", 20)).ok());
}

TEST_F(DateTimeTest, NowOverrideFreezesTheClock) {
    const std::int64_t frozen = At("06/15/2026 08:30:00").ticks;
    // The frozen value is UTC, and Now() is derived from it by adding the local offset.
    DateTime::SetNowOverride(frozen);
    EXPECT_EQ(DateTime::UtcNow().ticks, frozen);
    EXPECT_EQ(DateTime::UtcNow().kind, DateTime::Kind::Utc);
    DateTime local = DateTime::Now();
    EXPECT_EQ(local.kind, DateTime::Kind::Local);
    // The local zone's offset at that instant, from the C library.
    std::time_t t = DateTime{frozen}.ToUnixSeconds();
    std::tm tm{};
    ASSERT_NE(localtime_r(&t, &tm), nullptr);
    // tm_gmtoff is the offset in seconds east of UTC at that instant, summer time included, so the
    // check holds in whatever zone the machine uses.
    EXPECT_EQ(local.ticks - frozen, tm.tm_gmtoff * kSecond);

    DateTime::SetNowOverride(std::nullopt);
    // Taken before UtcNow() is read and cut to whole seconds, so the later reading cannot be
    // smaller. Swapping the two could make the check fail.
    const std::int64_t wall =
        DateTime::FromUnixSeconds(std::chrono::duration_cast<std::chrono::seconds>(
                                      std::chrono::system_clock::now().time_since_epoch())
                                      .count())
            .ticks;
    EXPECT_GE(DateTime::UtcNow().ticks, wall);
}

}  // namespace
}  // namespace engine

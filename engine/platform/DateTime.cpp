/*
 * Converts between 100-ns tick counts and calendar fields, Unix seconds and a fixed text form, and
 * supplies the current time. Calendar fields come through Civil and clock fields through
 * TimeOfDay; both first pull the ticks into range, so a struct filled by hand still yields a real
 * date. Arithmetic ends in AddClamped, which logs when it has to clamp, while FromTicks and
 * ParseInvariant return an error instead. The only shared mutable state is the atomic override,
 * which UtcNow consults before the system clock and Now picks up through UtcNow.
 */
#include "engine/platform/DateTime.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <limits>

#include "engine/platform/Log.h"

namespace engine {
namespace {

namespace chr = std::chrono;

// Days from 0001-01-01 to 1970-01-01.
constexpr std::int64_t kEpochDays = DateTime::kUnixEpochTicks / DateTime::kTicksPerDay;

// Marks that no override is set. SetNowOverride clamps what it stores to 0..kMaxTicks, so a real
// override can't equal this value.
constexpr std::int64_t kNoOverride = std::numeric_limits<std::int64_t>::min();
std::atomic<std::int64_t> g_nowOverride{kNoOverride};

std::int64_t Clamp(std::int64_t ticks, const char* what) {
    if (ticks >= 0 && ticks <= DateTime::kMaxTicks) return ticks;
    LogError(std::string("date-time out of range in ") + what + "; clamped");
    return ticks < 0 ? 0 : DateTime::kMaxTicks;
}

// ticks + delta, clamped to the valid range without overflowing.
std::int64_t AddClamped(std::int64_t ticks, std::int64_t delta, const char* what) {
    std::int64_t sum = 0;
    // On overflow the wrapped sum is replaced by a value just outside the range, on the side delta
    // points to; Clamp then logs it and returns 0 or kMaxTicks.
    if (__builtin_add_overflow(ticks, delta, &sum)) sum = delta < 0 ? -1 : DateTime::kMaxTicks + 1;
    return Clamp(sum, what);
}

// Field accessors read a struct whose ticks anyone may set; keep them in the calendar.
std::int64_t InRange(std::int64_t ticks) {
    return ticks < 0 ? 0 : (ticks > DateTime::kMaxTicks ? DateTime::kMaxTicks : ticks);
}

chr::year_month_day Civil(std::int64_t ticks) {
    ticks = InRange(ticks);
    // Ticks count from 0001-01-01 but sys_days counts from 1970-01-01, hence the shift: ticks 0
    // becomes day -719162, which is 0001-01-01.
    auto days = chr::days{ticks / DateTime::kTicksPerDay - kEpochDays};
    return chr::year_month_day{chr::sys_days{days}};
}

std::int64_t TimeOfDay(std::int64_t ticks) {
    return InRange(ticks) % DateTime::kTicksPerDay;
}

std::int64_t WallClockUtcTicks() {
    auto since = chr::system_clock::now().time_since_epoch();
    auto hundredNs =
        chr::duration_cast<chr::duration<std::int64_t, std::ratio<1, 10'000'000>>>(since);
    return Clamp(DateTime::kUnixEpochTicks + hundredNs.count(), "the wall clock");
}

// Offset of local time from UTC at the given instant, from the C library's zone data.
std::int64_t LocalOffsetTicks(std::int64_t utcTicks) {
    std::time_t t = static_cast<std::time_t>((utcTicks - DateTime::kUnixEpochTicks) /
                                             DateTime::kTicksPerSecond);
    std::tm local{};
    if (localtime_r(&t, &local) == nullptr) return 0;
    // tm_gmtoff is in seconds east of UTC: two hours ahead gives 7200, or 72'000'000'000 ticks.
    return static_cast<std::int64_t>(local.tm_gmtoff) * DateTime::kTicksPerSecond;
}

// Reads exactly `count` decimal digits.
bool Digits(std::string_view text, size_t pos, size_t count, int& out) {
    out = 0;
    // The caller must ensure that pos + count fits in text, as ParseInvariant does by testing the
    // length first.
    for (size_t i = pos; i < pos + count; ++i) {
        char c = text[i];
        if (c < '0' || c > '9') return false;
        out = out * 10 + (c - '0');
    }
    return true;
}

}  // namespace

DateTime DateTime::UtcNow() {
    // Loaded once, so the value tested is the value returned even if another thread changes the
    // override in between.
    std::int64_t frozen = g_nowOverride.load();
    return DateTime{frozen != kNoOverride ? frozen : WallClockUtcTicks(), Kind::Utc};
}

DateTime DateTime::Now() {
    std::int64_t utc = UtcNow().ticks;
    return DateTime{AddClamped(utc, LocalOffsetTicks(utc), "Now"), Kind::Local};
}

void DateTime::SetNowOverride(std::optional<std::int64_t> utcTicks) {
    g_nowOverride.store(utcTicks ? Clamp(*utcTicks, "SetNowOverride") : kNoOverride);
}

Result<DateTime> DateTime::FromTicks(std::int64_t ticks, Kind kind) {
    if (ticks < 0 || ticks > kMaxTicks) {
        return Error{"ticks out of range: " + std::to_string(ticks)};
    }
    return DateTime{ticks, kind};
}

DateTime DateTime::FromUnixSeconds(std::int64_t s, Kind kind) {
    constexpr std::int64_t kMinSeconds = -kUnixEpochTicks / kTicksPerSecond;
    constexpr std::int64_t kMaxSeconds = (kMaxTicks - kUnixEpochTicks) / kTicksPerSecond;
    // Tested before multiplying, so s * kTicksPerSecond can't overflow. The largest accepted
    // value, 253402300799, is 9999-12-31 23:59:59 with no fraction.
    if (s < kMinSeconds || s > kMaxSeconds) {
        LogError("unix time out of range: " + std::to_string(s) + "; clamped");
        return DateTime{s < kMinSeconds ? 0 : kMaxTicks, kind};
    }
    return DateTime{kUnixEpochTicks + s * kTicksPerSecond, kind};
}

std::int64_t DateTime::ToUnixSeconds() const {
    std::int64_t delta = ticks - kUnixEpochTicks;
    std::int64_t seconds = delta / kTicksPerSecond;
    // Division truncates towards zero, so a negative remainder needs one second less: one tick
    // before 1970 gives 0 with remainder -1, hence -1.
    if (delta % kTicksPerSecond < 0) --seconds;
    return seconds;
}

DateTime DateTime::Date() const {
    return DateTime{InRange(ticks) - TimeOfDay(ticks), kind};
}

DateTime DateTime::AddSeconds(double s) const {
    double delta = std::round(s * static_cast<double>(kTicksPerSecond));
    // Catches NaN and infinity, and also a finite s so large that the product becomes infinite.
    if (!std::isfinite(delta)) {
        LogError("AddSeconds: not a finite number of seconds; unchanged");
        return *this;
    }
    // Anything beyond the whole range clamps either way; keep the cast defined.
    constexpr double kLimit = static_cast<double>(kMaxTicks) + 1.0;
    if (delta > kLimit) delta = kLimit;
    if (delta < -kLimit) delta = -kLimit;
    return DateTime{AddClamped(ticks, static_cast<std::int64_t>(delta), "AddSeconds"), kind};
}

DateTime DateTime::AddDays(int d) const {
    std::int64_t delta = 0;
    // Millions of days already span the whole range; the product can overflow.
    if (__builtin_mul_overflow(static_cast<std::int64_t>(d), kTicksPerDay, &delta)) {
        // Overflow starts past 10'675'199 days. One tick more than the whole range makes
        // AddClamped land on the matching end from any valid start.
        delta = d < 0 ? -(kMaxTicks + 1) : kMaxTicks + 1;
    }
    return DateTime{AddClamped(ticks, delta, "AddDays"), kind};
}

int DateTime::Year() const {
    return static_cast<int>(Civil(ticks).year());
}
int DateTime::Month() const {
    return static_cast<int>(static_cast<unsigned>(Civil(ticks).month()));
}
int DateTime::Day() const {
    return static_cast<int>(static_cast<unsigned>(Civil(ticks).day()));
}
int DateTime::DayOfYear() const {
    // Days before each month in a common year; the leap day is added separately, from March on.
    // For 2024-03-01 that is 59 + 1 + 1 = 61.
    static constexpr int kBefore[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    const int year = Year();
    const int month = Month();
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return kBefore[month - 1] + Day() + (month > 2 && leap ? 1 : 0);
}
int DateTime::Hour() const {
    return static_cast<int>(TimeOfDay(ticks) / (3600 * kTicksPerSecond));
}
int DateTime::Minute() const {
    return static_cast<int>(TimeOfDay(ticks) / (60 * kTicksPerSecond) % 60);
}
int DateTime::Second() const {
    return static_cast<int>(TimeOfDay(ticks) / kTicksPerSecond % 60);
}

std::string DateTime::ToInvariantString() const {
    chr::year_month_day ymd = Civil(ticks);
    char buffer[32];
    // The fixed-width fields make exactly 19 characters, the length ParseInvariant requires.
    // Fractions of a second and the kind are not written, so a round trip loses both.
    std::snprintf(buffer, sizeof buffer, "%02u/%02u/%04d %02d:%02d:%02d",
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                  static_cast<int>(ymd.year()), Hour(), Minute(), Second());
    return buffer;
}

Result<DateTime> DateTime::ParseInvariant(std::string_view text) {
    auto fail = [&] {
        return Error{"not a date-time in the form MM/dd/yyyy HH:mm:ss: '" + std::string(text) +
                     "'"};
    };
    // MM/dd/yyyy HH:mm:ss
    // 0123456789012345678
    if (text.size() != 19 || text[2] != '/' || text[5] != '/' || text[10] != ' ' ||
        text[13] != ':' || text[16] != ':') {
        return fail();
    }
    int month, day, year, hour, minute, second;
    if (!Digits(text, 0, 2, month) || !Digits(text, 3, 2, day) || !Digits(text, 6, 4, year) ||
        !Digits(text, 11, 2, hour) || !Digits(text, 14, 2, minute) ||
        !Digits(text, 17, 2, second)) {
        return fail();
    }
    chr::year_month_day ymd{chr::year{year}, chr::month{static_cast<unsigned>(month)},
                            chr::day{static_cast<unsigned>(day)}};
    // ok() rejects dates such as 02/30 but accepts year 0, which lies before tick 0, so the year
    // is tested on its own. Passing these tests also keeps the result within 0..kMaxTicks without
    // a clamp.
    if (year < 1 || !ymd.ok() || hour > 23 || minute > 59 || second > 59) return fail();

    std::int64_t days = chr::sys_days{ymd}.time_since_epoch().count() + kEpochDays;
    std::int64_t seconds = (static_cast<std::int64_t>(hour) * 60 + minute) * 60 + second;
    return DateTime{days * kTicksPerDay + seconds * kTicksPerSecond, Kind::Unspecified};
}

}  // namespace engine

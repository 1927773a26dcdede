#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/platform/Result.h"

namespace engine {

// A point in the proleptic Gregorian calendar as 100-ns ticks since 0001-01-01 00:00:00,
// the form saved games and the server exchange. Arithmetic that would leave
// [0, kMaxTicks] is clamped to the range and logged.
struct DateTime {
    enum class Kind { Unspecified, Utc, Local };

    static constexpr std::int64_t kTicksPerSecond = 10'000'000;
    static constexpr std::int64_t kTicksPerDay = 86'400 * kTicksPerSecond;
    static constexpr std::int64_t kMaxTicks =
        3'155'378'975'999'999'999;  // 9999-12-31 23:59:59.9999999
    static constexpr std::int64_t kUnixEpochTicks = 621'355'968'000'000'000;

    std::int64_t ticks = 0;
    Kind kind = Kind::Unspecified;

    // The wall clock, or the override when one is set.
    static DateTime UtcNow();
    // UtcNow shifted to the local time zone.
    static DateTime Now();
    // Freezes UtcNow/Now at the given UTC ticks; nullopt returns to the wall clock.
    static void SetNowOverride(std::optional<std::int64_t> utcTicks);

    static Result<DateTime> FromTicks(std::int64_t ticks, Kind kind = Kind::Unspecified);
    static DateTime FromUnixSeconds(std::int64_t s, Kind kind = Kind::Utc);
    // Whole seconds, rounded towards the past.
    std::int64_t ToUnixSeconds() const;

    DateTime Date() const;
    DateTime AddSeconds(double s) const;
    DateTime AddDays(int d) const;

    int Year() const;
    int Month() const;
    int Day() const;
    int DayOfYear() const;  // 1 for January 1st
    int Hour() const;
    int Minute() const;
    int Second() const;

    // "MM/dd/yyyy HH:mm:ss", independent of the locale.
    std::string ToInvariantString() const;
    // Exactly the form ToInvariantString writes, with a real calendar date; the kind is
    // Unspecified.
    static Result<DateTime> ParseInvariant(std::string_view text);

    bool operator==(const DateTime& other) const { return ticks == other.ticks; }
    std::strong_ordering operator<=>(const DateTime& other) const { return ticks <=> other.ticks; }
};

}  // namespace engine

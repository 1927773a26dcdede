#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/platform/DateTime.h"

// Calendar days as plain numbers, for what happens once a day: a day number counts days since
// 1970-01-01 (negative before it) in the proleptic Gregorian calendar, so the day after is
// always the next number and a run of days is a run of numbers.
namespace game {

struct CalendarDate {
    int year = 1970;
    int month = 1;  // 1-12
    int day = 1;    // 1-31

    friend constexpr bool operator==(const CalendarDate&, const CalendarDate&) = default;
};

bool IsRealDate(const CalendarDate& date);
int DaysInMonth(int year, int month);
// The day number of a real date; the caller checks it is one.
int DayNumber(const CalendarDate& date);
CalendarDate DateOf(int day);
// 0 for Monday … 6 for Sunday.
int Weekday(int day);
// The calendar day `when` falls on, in its own time zone (DateTime::Now is local).
int DayOf(const engine::DateTime& when);

// "2025-03-14".
std::string DayText(int day);
// Exactly that form, a real date of the years 1-9999; nothing otherwise.
std::optional<int> ParseDayText(std::string_view text);
// "January" … "December"; empty outside 1-12.
std::string MonthName(int month);

}  // namespace game

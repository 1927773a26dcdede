/*
 * Converts between calendar dates and a running day count by integer arithmetic alone. DayNumber
 * and DateOf are inverses for real dates, and the text functions sit on top of them. ParseDayText
 * checks the form, then IsRealDate, and only then calls DayNumber, which checks nothing itself.
 */
#include "game/board/Calendar.h"

#include <charconv>
#include <cstdio>

namespace game {
namespace {

// C++ division truncates toward zero, so -1 / 400 is 0; this gives -1, keeping the year or day
// within an era from going negative.
constexpr int FloorDiv(int a, int b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

bool IsLeap(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

}  // namespace

int DaysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Zero days makes IsRealDate refuse any day of such a month, and guards the array index.
    if (month < 1 || month > 12) return 0;
    return month == 2 && IsLeap(year) ? 29 : kDays[month - 1];
}

bool IsRealDate(const CalendarDate& date) {
    return date.day >= 1 && date.day <= DaysInMonth(date.year, date.month);
}

// Counted in 400-year eras of 146097 days, from years that start in March so the leap day
// ends the year (the well-known civil-from-days arithmetic).
int DayNumber(const CalendarDate& date) {
    const int year = date.year - (date.month <= 2 ? 1 : 0);
    const int era = FloorDiv(year, 400);
    const int yearOfEra = year - era * 400;
    const int monthFromMarch = (date.month + 9) % 12;
    // Months count from March = 0, and the fraction gives the days before each: 0, 31, 61, 92 and
    // so on.
    const int dayOfYear = (153 * monthFromMarch + 2) / 5 + date.day - 1;
    const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // The constant moves day 0 to 1970-01-01: that date has year 1969, era 4, year of era 369 and
    // day of year 306, so 584388 + 135080 - 719468 = 0.
    return era * 146097 + dayOfEra - 719468;
}

CalendarDate DateOf(int day) {
    const int shifted = day + 719468;
    const int era = FloorDiv(shifted, 146097);
    const int dayOfEra = shifted - era * 146097;
    // The terms take out leap days before dividing by 365. The last one matters on an era's final
    // day: 146096 yields year 399, where it would otherwise yield 400.
    const int yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int monthFromMarch = (5 * dayOfYear + 2) / 153;
    CalendarDate date;
    date.day = dayOfYear - (153 * monthFromMarch + 2) / 5 + 1;
    date.month = monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9;
    date.year = yearOfEra + era * 400 + (date.month <= 2 ? 1 : 0);
    return date;
}

// Adding 7 keeps the remainder positive for days before 1970: day -1 gives -1 + 7 + 3 = 9, then 2,
// a Wednesday.
int Weekday(int day) {
    // 1970-01-01 was a Thursday.
    return ((day % 7) + 7 + 3) % 7;
}

int DayOf(const engine::DateTime& when) {
    return DayNumber({when.Year(), when.Month(), when.Day()});
}

std::string DayText(int day) {
    const CalendarDate date = DateOf(day);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
    return text;
}

std::optional<int> ParseDayText(std::string_view text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    auto number = [&](std::size_t at, std::size_t length) -> std::optional<int> {
        int value = 0;
        const char* begin = text.data() + at;
        // Digits are checked by hand because from_chars would accept "-123" and would stop quietly
        // at the letter in "12x4". After this check at most four digits remain, so the conversion
        // can't fail.
        for (const char* c = begin; c != begin + length; ++c) {
            if (*c < '0' || *c > '9') return std::nullopt;
        }
        std::from_chars(begin, begin + length, value);
        return value;
    };
    const std::optional<int> year = number(0, 4), month = number(5, 2), day = number(8, 2);
    if (!year || !month || !day || *year < 1) return std::nullopt;
    const CalendarDate date{*year, *month, *day};
    if (!IsRealDate(date)) return std::nullopt;
    return DayNumber(date);
}

std::string MonthName(int month) {
    static constexpr const char* kNames[] = {"January",   "February", "March",    "April",
                                             "May",       "June",     "July",     "August",
                                             "September", "October",  "November", "December"};
    return month >= 1 && month <= 12 ? kNames[month - 1] : "";
}

}  // namespace game

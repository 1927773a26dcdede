/*
 * Picks a puzzle line for a day, turns it into a checked puzzle, and keeps the solved days in
 * preferences. DailyIndex maps the day number to a line; DailyPuzzleOf finds that line, splits it
 * and has ReadPuzzleText read the cells, returning an error at the first failure. Solved days are
 * stored as one text, which DailyRecord parses into an ordered set on each call. The streak and
 * month counts work on such a set and never touch storage.
 */
#include "game/board/DailyPuzzle.h"

#include <algorithm>

#include "engine/platform/Log.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Resources.h"
#include "engine/platform/Settings.h"
#include "game/board/PuzzleText.h"

namespace game {

int DailyIndex(int day) {
    const int offset = day - DayNumber(kDailyFirstDay);
    // The second remainder folds negative offsets into range: the day before the first gives -1,
    // then 365, the last index. Offset 366 wraps to 0.
    return ((offset % kDailyPoolSize) + kDailyPoolSize) % kDailyPoolSize;
}

int DailyToday() {
    const std::string set = engine::Settings::GetString("daily.today", "");
    if (!set.empty()) {
        if (const std::optional<int> day = ParseDayText(set)) return *day;
        engine::LogError("daily.today '" + set + "' is not a date YYYY-MM-DD; using today");
    }
    return DayOf(engine::DateTime::Now());
}

engine::Result<DailyPuzzle> DailyPuzzleOf(std::string_view pool, int day) {
    const int index = DailyIndex(day);
    std::string_view line;
    std::size_t start = 0;
    for (int n = 0;; ++n) {
        // Tested before searching, so a newline at the end of the pool does not count as one more,
        // empty line. `n` is then the number of lines passed.
        if (start >= pool.size()) {
            return engine::Error{"the daily pool has no puzzle " + std::to_string(index) +
                                 " (it ends after " + std::to_string(n) + ")"};
        }
        std::size_t end = pool.find('\n', start);
        // The last line may lack a newline.
        if (end == std::string_view::npos) end = pool.size();
        if (n == index) {
            line = pool.substr(start, end - start);
            break;
        }
        start = end + 1;
    }
    // With Windows line endings the difficulty would otherwise read "Medium\r" and match neither
    // name.
    if (line.ends_with('\r')) line.remove_suffix(1);
    const std::string where = "daily puzzle " + std::to_string(index);
    const std::size_t space = line.find(' ');
    if (space == std::string_view::npos) {
        return engine::Error{where + " has no difficulty after its cells"};
    }
    DailyPuzzle puzzle;
    puzzle.day = day;
    // Everything after the first space must equal a name exactly, so a trailing space is refused.
    const std::string_view difficulty = line.substr(space + 1);
    if (difficulty == "Medium") {
        puzzle.difficulty = GameManager::Medium;
    } else if (difficulty == "Hard") {
        puzzle.difficulty = GameManager::Hard;
    } else {
        return engine::Error{where + ": '" + std::string(difficulty) +
                             "' is not a difficulty (Medium or Hard)"};
    }
    const std::string_view cells = line.substr(0, space);
    if (cells.size() != 81) return engine::Error{where + " does not have 81 cells"};
    const PuzzleReading reading = ReadPuzzleText(cells);
    if (!reading.ok()) return engine::Error{where + ": " + reading.message};
    puzzle.clues = reading.clues;
    puzzle.solution = reading.solution;
    return puzzle;
}

engine::Result<DailyPuzzle> LoadDailyPuzzle(int day) {
    engine::Result<std::string> pool = engine::Resources::LoadText(kDailyPoolResource);
    if (!pool) return engine::Error{std::string("the daily pool: ") + pool.error()};
    return DailyPuzzleOf(*pool, day);
}

int CurrentStreak(const std::set<int>& solved, int today) {
    // With days 10, 11 and 12 solved, today = 13 starts at 12 and gives 3; today = 14 starts at
    // the unsolved 13 and gives 0.
    int day = solved.contains(today) ? today : today - 1;
    int run = 0;
    while (solved.contains(day)) {
        ++run;
        --day;
    }
    return run;
}

int BestStreak(const std::set<int>& solved) {
    int best = 0;
    int run = 0;
    int previous = 0;
    for (const int day : solved) {
        // The set is ascending and free of duplicates, so comparing with the previous day is
        // enough. Days 3, 4, 7, 8, 9 give runs 1, 2, 1, 2, 3.
        run = run > 0 && day == previous + 1 ? run + 1 : 1;
        best = std::max(best, run);
        previous = day;
    }
    return best;
}

int SolvedInMonth(const std::set<int>& solved, int year, int month) {
    const int first = DayNumber({year, month, 1});
    const int days = DaysInMonth(year, month);
    // Counts from the month's first day up to, but not including, the next month's. A month
    // outside 1-12 has zero days, so both bounds coincide and the count is 0.
    return static_cast<int>(
        std::distance(solved.lower_bound(first), solved.lower_bound(first + days)));
}

std::string SolvedDaysText(const std::set<int>& days) {
    std::string text;
    for (const int day : days) {
        if (!text.empty()) text += ',';
        text += DayText(day);
    }
    return text;
}

std::set<int> ParseSolvedDays(std::string_view text, bool* damaged) {
    std::set<int> days;
    if (damaged != nullptr) *damaged = false;
    std::size_t start = 0;
    // Empty text gives an empty set and no damage, and one trailing comma is accepted. An empty
    // entry between two commas does count as damage; a repeated date simply merges.
    while (start < text.size()) {
        std::size_t end = text.find(',', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view entry = text.substr(start, end - start);
        if (const std::optional<int> day = ParseDayText(entry)) {
            days.insert(*day);
        } else if (damaged != nullptr) {
            *damaged = true;
        }
        start = end + 1;
    }
    return days;
}

// Only reads: damaged text stays in storage untouched until MarkSolved rewrites it.
std::set<int> DailyRecord::SolvedDays() {
    const std::string text = engine::Prefs::GetString(KEY_DAILY_SOLVED, "");
    bool damaged = false;
    std::set<int> days = ParseSolvedDays(text, &damaged);
    if (damaged) {
        engine::LogError(std::string("stored ") + KEY_DAILY_SOLVED +
                         " holds entries that are not dates; they are left out");
    }
    return days;
}

void DailyRecord::MarkSolved(int day) {
    const std::string text = engine::Prefs::GetString(KEY_DAILY_SOLVED, "");
    bool damaged = false;
    std::set<int> days = ParseSolvedDays(text, &damaged);
    if (damaged) {
        engine::LogError(std::string("stored ") + KEY_DAILY_SOLVED +
                         " is damaged; it is kept under '" + KEY_DAILY_SOLVED_DAMAGED +
                         "' and rewritten without the bad entries");
        // Saves the raw text before the write below replaces it; a later damaged text overwrites
        // this copy.
        engine::Prefs::SetString(KEY_DAILY_SOLVED_DAMAGED, text);
    }
    // A day already recorded needs no write, unless the text was damaged: then it is rewritten so
    // the next read finds only dates.
    if (!days.insert(day).second && !damaged) return;
    engine::Prefs::SetString(KEY_DAILY_SOLVED, SolvedDaysText(days));
}

}  // namespace game

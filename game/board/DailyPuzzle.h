#pragma once

#include <set>
#include <string>
#include <string_view>

#include "engine/platform/Result.h"
#include "game/board/Calendar.h"
#include "game/board/GameManager.h"
#include "game/board/Solver.h"

// The daily puzzle: one puzzle per calendar day, the same for every player, from a pool that
// ships with the game, and the record of the days a player solved.
namespace game {

// The pool's size and first day fix which puzzle every date plays, for good: neither may
// change once the game is out (a longer pool would move every date's puzzle).
inline constexpr int kDailyPoolSize = 366;
inline constexpr CalendarDate kDailyFirstDay{2025, 1, 1};
// The pool's resource: one line per puzzle, its 81 cells as puzzle text, a space, and its
// difficulty ("Medium" or "Hard").
inline constexpr const char* kDailyPoolResource = "Daily/Puzzles";

// The pool index `day` plays: days since the first day, wrapping round the pool (days before
// it count backwards from the end).
int DailyIndex(int day);

// Today for the daily puzzle: the device's local date, or the setting `daily.today`
// (YYYY-MM-DD, for tests and screenshots) when it is set. A bad setting is logged and the
// device's date used.
int DailyToday();

struct DailyPuzzle {
    int day = 0;
    GameManager::GameModeType difficulty = GameManager::Medium;
    Grid clues{};
    Grid solution{};
};

// The puzzle of `day` from the pool's text, proven to have exactly one solution; the reason
// when its line is missing or is not such a puzzle.
engine::Result<DailyPuzzle> DailyPuzzleOf(std::string_view pool, int day);
// The same from the shipped pool.
engine::Result<DailyPuzzle> LoadDailyPuzzle(int day);

// Runs of solved days. A day later than `today` (a clock set back) is not part of the current
// run. The current run ends today, or yesterday while today's puzzle is still open.
int CurrentStreak(const std::set<int>& solved, int today);
int BestStreak(const std::set<int>& solved);
int SolvedInMonth(const std::set<int>& solved, int year, int month);

// The days whose puzzle the player solved, kept as "2025-03-14,2025-03-15" (in order) under
// DailySolved. Entries that do not read as dates are logged and skipped; the stored text is
// kept under DailySolved_damaged before the next solve rewrites it.
class DailyRecord {
  public:
    static constexpr const char* KEY_DAILY_SOLVED = "DailySolved";
    static constexpr const char* KEY_DAILY_SOLVED_DAMAGED = "DailySolved_damaged";

    static std::set<int> SolvedDays();
    static void MarkSolved(int day);
};

// The text form of the record, and its reading (bad entries left out, `damaged` set).
std::string SolvedDaysText(const std::set<int>& days);
std::set<int> ParseSolvedDays(std::string_view text, bool* damaged = nullptr);

}  // namespace game

#pragma once

#include <array>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "game/board/GameManager.h"

// The player's statistics per difficulty and how each moment of a game changes them, free of
// the store and the screen (game/board/Statistics keeps them, the statistics screen shows them).
//
// A game is started when a puzzle is loaded to be played afresh: a new game or a restart. A
// game continued from the saved board is the same game, not a new start. A game ends won
// when the board is completed; it ends lost when it is left unfinished: a new game or a
// restart over it, whether it was lost on the third mistake or was still under way. A lost
// game given a second chance is under way again, so its win still counts and keeps the
// streak.
namespace game {

// One difficulty, since the statistics began or were last reset.
struct DifficultyStats {
    int started = 0;
    int won = 0;
    int winSeconds = 0;  // the winning times added up, whole seconds; stops at the int's top
    int streak = 0;      // wins in a row, up to the last game that ended
    int bestStreak = 0;
    int bestSeconds = -1;  // the shortest winning time counted here; -1 for none

    friend bool operator==(const DifficultyStats&, const DifficultyStats&) = default;
};

struct StatsRecord {
    std::array<DifficultyStats, GameManager::kGameModeCount> modes{};
    // The difficulty of the game whose start is counted and whose win is not (yet); -1 for
    // none. A new start settles it as lost.
    int open = -1;
    // Set by a reset: from then on the best times are only those counted here. Before it the
    // game's own best-time record (kept since before the statistics) counts too.
    bool reset = false;

    DifficultyStats& of(GameManager::GameModeType mode) { return modes[static_cast<int>(mode)]; }
    const DifficultyStats& of(GameManager::GameModeType mode) const {
        return modes[static_cast<int>(mode)];
    }

    friend bool operator==(const StatsRecord&, const StatsRecord&) = default;
};

// Stored as {"open": -1, "reset": false, "Easy": {"started": 0, ...}, "Medium": ...}. A
// missing key keeps its default (a record of an older build reads); a value of another kind,
// a fraction, a count below 0, a best time below -1 or an open difficulty out of range make
// the record damaged (engine::json::FieldError).
void to_json(nlohmann::json& j, const StatsRecord& record);
void to_json(nlohmann::ordered_json& j, const StatsRecord& record);
void from_json(const nlohmann::json& j, StatsRecord& record);

// A difficulty outside the enumeration is logged and changes nothing.
bool IsGameMode(int mode);

// A game of `mode` is started: an open game is settled as lost first.
void CountStart(StatsRecord& record, GameManager::GameModeType mode);
// A game of `mode` is won in `seconds` of play. A win whose start was not counted (a game
// continued from before the statistics or a reset) counts its start too, so no difficulty
// shows more wins than starts.
void CountWin(StatsRecord& record, GameManager::GameModeType mode, float seconds);
// A game of `mode` ended without a win: the streak is over. Counting the same loss again
// (a start settling the game later) changes nothing more.
void CountLoss(StatsRecord& record, GameManager::GameModeType mode);
// Every figure back to zero; the game under way, started before, is not counted.
StatsRecord ResetRecord();

// Whole seconds of a play time: NaN and negatives are 0, the rest rounded and capped.
int WholeSeconds(float seconds);

// What the screen shows for one difficulty; nullopt where there is nothing to show yet.
struct StatsFigures {
    int started = 0;
    int won = 0;
    std::optional<int> winRate;  // percent
    std::optional<int> bestSeconds;
    std::optional<int> averageSeconds;
    int streak = 0;
    int bestStreak = 0;
};

// Wins over starts in whole percent, halves rounded up, except that 100 % means every game
// was won and 0 % that none was (199 of 200 is 99 %, 1 of 300 is 1 %). nullopt without a start.
std::optional<int> WinRatePercent(int won, int started);
// The mean winning time in whole seconds, halves rounded up; nullopt without a win.
std::optional<int> AverageSeconds(int winSeconds, int won);
// `gameRecord` is the game's own best time of the difficulty (GameManager's, in seconds;
// GameManager::kNoHighScore for none), which counts until the first reset.
StatsFigures FiguresOf(const StatsRecord& record, GameManager::GameModeType mode, float gameRecord);

// The texts of the figures: counts as numbers, the rate as "67%", times as the game's clock
// shows them; "–" where there is nothing yet.
struct StatsTexts {
    std::string started, won, winRate, bestTime, averageTime, streak, bestStreak;
};
StatsTexts TextsOf(const StatsFigures& figures);
inline constexpr const char* kNoFigure = "\xE2\x80\x93";  // an en dash

}  // namespace game

#pragma once

#include <optional>

#include "game/board/GameManager.h"

// How completed units and won games are scored and counted.
namespace game {

// What one move reports when amounts are on: the units it newly completed as an amount 1-6
// and the log line that names them.
struct UnitAmount {
    int amount = 0;
    const char* line = nullptr;
};

// Newly scored row, box and column of one move; nothing when none of them.
std::optional<UnitAmount> AmountFor(bool row, bool box, bool column);

// Reported with a new best completion time when amounts are on.
inline constexpr UnitAmount kBestTimeAmount{
    4, "###AMOUNT: 4 = On game complete with new record completion time"};

// The number of units among row, box and column, for the in-play score.
int UnitCount(bool row, bool box, bool column);

// The score of all won games: each counts its difficulty's weight, Easy 1 to Expert 4.
int WonGamesScore(int easy, int medium, int hard, int expert);

// Counts a won game of `mode` in the statistics (all games and its difficulty) and returns
// the score of all won games after it.
int CountWonGame(GameManager::GameModeType mode);

// A finish time that equals the best time is a new best too; the first win of a difficulty
// always is (no best time reads as the largest float).
bool IsNewBestTime(float gameTime, float bestTime);

}  // namespace game

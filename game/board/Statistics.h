#pragma once

#include <string>

#include "game/board/GameManager.h"
#include "game/board/StatsRecord.h"

namespace game {

// The player's statistics per difficulty, kept in the encrypted data store (kit::DataManager)
// as one record, so the figures of one moment are written together or not at all.
//
// The board calls GameStarted when it loads a puzzle for a new game or a restart, and
// GameWon once per won game (when it counts the win in GlobalStats). A game put on the board
// another way calls the same: GameStarted when it is loaded to be played afresh, GameWon when
// the board does not count its win, and GameLost when it ends lost for good with no start
// after it. Main thread only.
//
// A record that cannot be read or does not parse is logged and read as empty (the statistics
// start again); the store sets it aside before the next write replaces it.
class Statistics {
  public:
    static inline const std::string KEY_STATS = "PlayStats";

    static void GameStarted(GameManager::GameModeType mode);
    static void GameWon(GameManager::GameModeType mode, float seconds);
    static void GameLost(GameManager::GameModeType mode);
    // Every difficulty's figures back to zero, best times included. The game's own counters
    // (GlobalStats) and best-time records (GameManager) are left as they are: the score is
    // made from them and the win card shows them.
    static void Reset();

    // The stored record; empty when there is none or it cannot be read.
    static StatsRecord Read();
    // What the statistics screen shows for `mode`, from the stored record or from `record`
    // read before (a screen that switches between difficulties reads it once).
    static StatsFigures Figures(GameManager::GameModeType mode);
    static StatsFigures Figures(const StatsRecord& record, GameManager::GameModeType mode);

  private:
    template <class Change>
    static void Update(const char* moment, Change change);
};

}  // namespace game

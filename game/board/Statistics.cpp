/*
 * Keeps the play statistics by loading the whole record, changing it and saving it back on each
 * game event. GameStarted, GameWon and GameLost hand Update a change written in StatsRecord, and
 * Figures joins a record with the game's own best time for the screen. No record is held between
 * calls, so a caller that needs several figures can pass in one it has already read.
 */
#include "game/board/Statistics.h"

#include "engine/platform/Json.h"
#include "engine/platform/Log.h"
#include "engine/platform/Prefs.h"
#include "kit/DataManager.h"

namespace game {

// The store's reader logs a file that cannot be read or parsed and reads it as empty; the
// write that follows sets that file aside first, so nothing stored is lost.
StatsRecord Statistics::Read() {
    return kit::DataManager::instance().Load<StatsRecord>(KEY_STATS);
}

template <class Change>
void Statistics::Update(const char* moment, Change change) {
    StatsRecord record = Read();
    change(record);
    // A failed save is only logged: the change was made to the local copy, so it is dropped and
    // the game goes on.
    if (engine::Status stored = kit::DataManager::instance().Save(record, KEY_STATS); !stored) {
        engine::LogError(std::string("Statistics: ") + moment +
                         " was not stored: " + stored.error());
    }
}

void Statistics::GameStarted(GameManager::GameModeType mode) {
    // Checked before Update, so a bad mode costs no load and save.
    if (!IsGameMode(mode)) return;
    Update("a start", [mode](StatsRecord& r) { CountStart(r, mode); });
}

void Statistics::GameWon(GameManager::GameModeType mode, float seconds) {
    if (!IsGameMode(mode)) return;
    Update("a win", [mode, seconds](StatsRecord& r) { CountWin(r, mode, seconds); });
}

void Statistics::GameLost(GameManager::GameModeType mode) {
    if (!IsGameMode(mode)) return;
    Update("a loss", [mode](StatsRecord& r) { CountLoss(r, mode); });
}

void Statistics::Reset() {
    engine::Log("Statistics: reset");
    if (engine::Status stored = kit::DataManager::instance().Save(ResetRecord(), KEY_STATS);
        !stored) {
        engine::LogError("Statistics: the reset was not stored: " + stored.error());
    }
}

StatsFigures Statistics::Figures(GameManager::GameModeType mode) {
    if (!IsGameMode(mode)) return {};
    return Figures(Read(), mode);
}

StatsFigures Statistics::Figures(const StatsRecord& record, GameManager::GameModeType mode) {
    if (!IsGameMode(mode)) return {};
    // With no stored time the default is kNoHighScore, which FiguresOf takes as no record.
    const float gameRecord =
        engine::Prefs::GetFloat(GameManager::HighScoreKey(mode), GameManager::kNoHighScore);
    return FiguresOf(record, mode, gameRecord);
}

}  // namespace game

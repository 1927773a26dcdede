/*
 * Passes the game counters, the completed flag and the per-day counter straight through to the
 * shared data store. Nothing is cached here, so a getter asks the store each time. Setters replace
 * the whole value, so counting one more game takes a read followed by a write in the caller. They
 * return nothing: a failed write shows up only in the log. The two accessors of the day counter
 * first run _CheckDay, which may itself write.
 */
#include "game/board/GlobalStats.h"

#include <string>
#include <string_view>

#include "engine/platform/DateTime.h"
#include "engine/platform/Log.h"
#include "kit/DataManager.h"

namespace game {
namespace {

kit::DataManager& Store() {
    return kit::DataManager::instance();
}

// The store has logged why the write failed; this line says which value was lost with it.
void LogIfNotStored(const engine::Status& status, std::string_view key) {
    if (status) return;
    engine::LogError("GlobalStats: " + std::string(key) + " was not stored: " + status.error());
}

}  // namespace

int GlobalStats::GamesCompleted() {
    return Store().GetInt(KEY_GAMES_COMPLETED, 0);
}
void GlobalStats::SetGamesCompleted(int value) {
    LogIfNotStored(Store().SetInt(KEY_GAMES_COMPLETED, value), KEY_GAMES_COMPLETED);
}

int GlobalStats::EasyGamesCompleted() {
    return Store().GetInt(KEY_EASY_GAMES_COMPLETED, 0);
}
void GlobalStats::SetEasyGamesCompleted(int value) {
    LogIfNotStored(Store().SetInt(KEY_EASY_GAMES_COMPLETED, value), KEY_EASY_GAMES_COMPLETED);
}

int GlobalStats::MediumGamesCompleted() {
    return Store().GetInt(KEY_MEDIUM_GAMES_COMPLETED, 0);
}
void GlobalStats::SetMediumGamesCompleted(int value) {
    LogIfNotStored(Store().SetInt(KEY_MEDIUM_GAMES_COMPLETED, value), KEY_MEDIUM_GAMES_COMPLETED);
}

int GlobalStats::HardGamesCompleted() {
    return Store().GetInt(KEY_HARD_GAMES_COMPLETED, 0);
}
void GlobalStats::SetHardGamesCompleted(int value) {
    LogIfNotStored(Store().SetInt(KEY_HARD_GAMES_COMPLETED, value), KEY_HARD_GAMES_COMPLETED);
}

int GlobalStats::ExpertGamesCompleted() {
    return Store().GetInt(KEY_EXPERT_GAMES_COMPLETED, 0);
}
void GlobalStats::SetExpertGamesCompleted(int value) {
    LogIfNotStored(Store().SetInt(KEY_EXPERT_GAMES_COMPLETED, value), KEY_EXPERT_GAMES_COMPLETED);
}

bool GlobalStats::IsGameCompleted() {
    return Store().GetBool(KEY_IS_COMPLETED, false);
}
void GlobalStats::SetIsGameCompleted(bool value) {
    LogIfNotStored(Store().SetBool(KEY_IS_COMPLETED, value), KEY_IS_COMPLETED);
}

int GlobalStats::GamesThisDay() {
    // Checked before the read so that a count left from another day comes back as 0. This getter
    // can therefore write to the store.
    _CheckDay();
    return Store().GetInt(KEY_GAMES_THIS_DAY, 0);
}
void GlobalStats::SetGamesThisDay(int value) {
    // Has to come before the write: with the old date still stored, the next access would take the
    // new value for another day's and zero it.
    _CheckDay();
    LogIfNotStored(Store().SetInt(KEY_GAMES_THIS_DAY, value), KEY_GAMES_THIS_DAY);
}

void GlobalStats::_CheckDay() {
    // A missing date reads as 0001-01-01, day 1.
    const engine::DateTime stored = Store().LoadDateTime(KEY_GAMES_DATE_CHECK);
    // Taken once, so the day compared and the date stored agree even when midnight passes in
    // between.
    const engine::DateTime now = engine::DateTime::Now();
    // Only the day of the year counts, as the counter was always kept.
    if (stored.DayOfYear() == now.DayOfYear()) return;
    LogIfNotStored(Store().Save(now, KEY_GAMES_DATE_CHECK), KEY_GAMES_DATE_CHECK);
    LogIfNotStored(Store().SetInt(KEY_GAMES_THIS_DAY, 0), KEY_GAMES_THIS_DAY);
}

}  // namespace game

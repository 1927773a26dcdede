#include "game/board/GlobalStats.h"

#include <chrono>

#include "engine/platform/DateTime.h"
#include "kit/DataManager.h"

namespace game {
namespace {

kit::DataManager& Store() {
    return kit::DataManager::instance();
}

// 1 for January 1st.
int DayOfYear(const engine::DateTime& dt) {
    using namespace std::chrono;
    const sys_days day = year{dt.Year()} / month{static_cast<unsigned>(dt.Month())} /
                         static_cast<unsigned>(dt.Day());
    const sys_days first = year{dt.Year()} / January / 1;
    return static_cast<int>((day - first).count()) + 1;
}

}  // namespace

int GlobalStats::GamesCompleted() {
    return Store().GetInt(KEY_GAMES_COMPLETED, 0);
}
void GlobalStats::SetGamesCompleted(int value) {
    Store().SetInt(KEY_GAMES_COMPLETED, value);
}

int GlobalStats::EasyGamesCompleted() {
    return Store().GetInt(KEY_EASY_GAMES_COMPLETED, 0);
}
void GlobalStats::SetEasyGamesCompleted(int value) {
    Store().SetInt(KEY_EASY_GAMES_COMPLETED, value);
}

int GlobalStats::MediumGamesCompleted() {
    return Store().GetInt(KEY_MEDIUM_GAMES_COMPLETED, 0);
}
void GlobalStats::SetMediumGamesCompleted(int value) {
    Store().SetInt(KEY_MEDIUM_GAMES_COMPLETED, value);
}

int GlobalStats::HardGamesCompleted() {
    return Store().GetInt(KEY_HARD_GAMES_COMPLETED, 0);
}
void GlobalStats::SetHardGamesCompleted(int value) {
    Store().SetInt(KEY_HARD_GAMES_COMPLETED, value);
}

int GlobalStats::ExpertGamesCompleted() {
    return Store().GetInt(KEY_EXPERT_GAMES_COMPLETED, 0);
}
void GlobalStats::SetExpertGamesCompleted(int value) {
    Store().SetInt(KEY_EXPERT_GAMES_COMPLETED, value);
}

bool GlobalStats::IsGameCompleted() {
    return Store().GetBool(KEY_IS_COMPLETED, false);
}
void GlobalStats::SetIsGameCompleted(bool value) {
    Store().SetBool(KEY_IS_COMPLETED, value);
}

int GlobalStats::GamesThisDay() {
    _CheckDay();
    return Store().GetInt(KEY_GAMES_THIS_DAY, 0);
}
void GlobalStats::SetGamesThisDay(int value) {
    _CheckDay();
    Store().SetInt(KEY_GAMES_THIS_DAY, value);
}

void GlobalStats::_CheckDay() {
    // A missing date reads as 0001-01-01, day 1.
    const engine::DateTime stored = Store().LoadDateTime(KEY_GAMES_DATE_CHECK);
    const engine::DateTime now = engine::DateTime::Now();
    // Only the day of the year counts, as the counter was always kept.
    if (DayOfYear(stored) == DayOfYear(now)) return;
    Store().Save(now, KEY_GAMES_DATE_CHECK);
    Store().SetInt(KEY_GAMES_THIS_DAY, 0);
}

}  // namespace game

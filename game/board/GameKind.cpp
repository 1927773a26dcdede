/*
 * Keeps the kind and the daily's day of the current game in the preferences and builds the game's
 * titles from them. Nothing is cached, so a title reflects the store at the moment of the call. A
 * bad stored value is logged and replaced in the answer only; the store keeps it, and the next
 * read logs it again.
 */
#include "game/board/GameKind.h"

#include "engine/platform/Log.h"
#include "engine/platform/Prefs.h"
#include "game/board/Calendar.h"
#include "game/board/GameManager.h"

namespace game {

GameKind CurrentGame::Kind() {
    const int stored = engine::Prefs::GetInt(KEY_GAME_KIND, static_cast<int>(GameKind::Level));
    // Checked as an int before the cast. The two bounds suffice because the kinds run from 0 to 2
    // without a gap; a kind added after Custom has to move the upper one, or it would read as a
    // level.
    if (stored < static_cast<int>(GameKind::Level) || stored > static_cast<int>(GameKind::Custom)) {
        engine::LogError(std::string("stored ") + KEY_GAME_KIND + " " + std::to_string(stored) +
                         " is not a kind of game; reading a level");
        return GameKind::Level;
    }
    return static_cast<GameKind>(stored);
}

void CurrentGame::SetKind(GameKind kind) {
    engine::Prefs::SetInt(KEY_GAME_KIND, static_cast<int>(kind));
}

std::optional<int> CurrentGame::DailyDay() {
    // An absent key is an ordinary case and is not logged, unlike text that fails to parse.
    if (!engine::Prefs::HasKey(KEY_DAILY_DATE)) return std::nullopt;
    const std::string text = engine::Prefs::GetString(KEY_DAILY_DATE);
    std::optional<int> day = ParseDayText(text);
    if (!day) {
        engine::LogError(std::string("stored ") + KEY_DAILY_DATE + " '" + text + "' is not a date");
    }
    return day;
}

void CurrentGame::SetDailyDay(int day) {
    engine::Prefs::SetString(KEY_DAILY_DATE, DayText(day));
}

std::string CurrentGame::Title() {
    switch (Kind()) {
        case GameKind::Level:
            break;
        case GameKind::Daily:
            return "Daily";
        case GameKind::Custom:
            return "Custom";
    }
    return GameManager::GameModeName(GameManager::GameMode());
}

std::string CurrentGame::FullTitle() {
    if (Kind() == GameKind::Daily) {
        // The difficulty comes from the stored GameMode, so that has to hold the daily's own
        // difficulty by the time this is called.
        return "Daily " + GameManager::GameModeName(GameManager::GameMode());
    }
    return Title();
}

}  // namespace game

#pragma once

#include <optional>
#include <string>

namespace game {

// Where the game on the board comes from. Only a level moves the walk through its
// difficulty's levels; a daily puzzle counts as a game of its difficulty otherwise; a custom
// puzzle (pasted, or given on the command line) has no difficulty and counts nowhere.
enum class GameKind : int { Level = 0, Daily = 1, Custom = 2 };

// The kind of the current game and the day of a daily, stored beside the saved board so a
// continued game is the same kind. A store without the key holds a level, as every saved game
// did before the other kinds.
class CurrentGame {
  public:
    static constexpr const char* KEY_GAME_KIND = "GameKind";
    static constexpr const char* KEY_DAILY_DATE = "DailyDate";

    // A stored value that is no kind is logged and read as a level.
    static GameKind Kind();
    static void SetKind(GameKind kind);
    // The day of the daily on the board (a day number); nothing when none is stored or the
    // stored text is not a date.
    static std::optional<int> DailyDay();
    static void SetDailyDay(int day);

    // What the header calls the game, in a word: its difficulty ("Hard"), "Daily" or
    // "Custom".
    static std::string Title();
    // What the win card calls it: the same, a daily with its difficulty ("Daily Hard").
    static std::string FullTitle();
};

}  // namespace game

#pragma once

#include <string>

namespace game {

// Completed-game counters and the games-per-day counter, kept in the encrypted data store
// (kit::DataManager). Reads of a value that was never written, or whose file fails to read,
// give the default; a damaged file is logged and set aside by the store before the next write
// replaces it. Main thread only.
class GlobalStats {
  public:
    static inline const std::string KEY_GAMES_COMPLETED = "GamesCompleted";
    static inline const std::string KEY_EASY_GAMES_COMPLETED = "EasyGamesCompleted";
    static inline const std::string KEY_MEDIUM_GAMES_COMPLETED = "MediumGamesCompleted";
    static inline const std::string KEY_HARD_GAMES_COMPLETED = "HardGamesCompleted";
    static inline const std::string KEY_EXPERT_GAMES_COMPLETED = "ExpertGamesCompleted";
    static inline const std::string KEY_IS_COMPLETED = "GameCompleted";
    static inline const std::string KEY_GAMES_THIS_DAY = "GamesThisDay";
    static inline const std::string KEY_GAMES_DATE_CHECK = "GamesDateCheck";

    static int GamesCompleted();
    static void SetGamesCompleted(int value);
    static int EasyGamesCompleted();
    static void SetEasyGamesCompleted(int value);
    static int MediumGamesCompleted();
    static void SetMediumGamesCompleted(int value);
    static int HardGamesCompleted();
    static void SetHardGamesCompleted(int value);
    static int ExpertGamesCompleted();
    static void SetExpertGamesCompleted(int value);

    // True from the moment the current game was counted until the next new game starts.
    static bool IsGameCompleted();
    static void SetIsGameCompleted(bool value);

    // New games started today. Both apply the day rule first: when the stored date's day of
    // the year (local time) differs from today's, the date becomes now and the counter 0.
    // The year is not compared, so the same day of the year a year later counts on.
    static int GamesThisDay();
    static void SetGamesThisDay(int value);

  private:
    static void _CheckDay();
};

}  // namespace game

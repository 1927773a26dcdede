/*
 * Turns completed units into amounts, and won games into counters and a weighted score.
 * CountWonGame raises the total and the counter of the game's mode in GlobalStats, then feeds the
 * four difficulty counters to WonGamesScore. The total takes no part in the score.
 */
#include "game/board/Scoring.h"

#include "game/board/GlobalStats.h"

namespace game {

std::optional<UnitAmount> AmountFor(bool row, bool box, bool column) {
    // The order of the tests matters: the later "if (box)" would also accept box alone and all
    // three units, and "row || column" would also accept both.
    if (box && !row && !column) return UnitAmount{3, "###AMOUNT: 3 = box (NO row, NO column)"};
    if (box && row && column) return UnitAmount{6, "###AMOUNT: 6 = box + (row AND column)"};
    if (box) return UnitAmount{5, "###AMOUNT: 5 = box + (row OR column)"};
    if (row && column) return UnitAmount{2, "###AMOUNT: 2 = NO box, row AND column"};
    if (row || column) return UnitAmount{1, "###AMOUNT: 1 = NO box, row OR column"};
    return std::nullopt;
}

int UnitCount(bool row, bool box, bool column) {
    return int(row) + int(box) + int(column);
}

int WonGamesScore(int easy, int medium, int hard, int expert) {
    // 5 easy, 2 medium and 1 hard win give 5 + 4 + 3 = 12.
    return easy + 2 * medium + 3 * hard + 4 * expert;
}

int CountWonGame(GameManager::GameModeType mode) {
    GlobalStats::SetGamesCompleted(GlobalStats::GamesCompleted() + 1);
    // A mode outside these four raises only the total.
    switch (mode) {
        case GameManager::Easy:
            GlobalStats::SetEasyGamesCompleted(GlobalStats::EasyGamesCompleted() + 1);
            break;
        case GameManager::Medium:
            GlobalStats::SetMediumGamesCompleted(GlobalStats::MediumGamesCompleted() + 1);
            break;
        case GameManager::Hard:
            GlobalStats::SetHardGamesCompleted(GlobalStats::HardGamesCompleted() + 1);
            break;
        case GameManager::Expert:
            GlobalStats::SetExpertGamesCompleted(GlobalStats::ExpertGamesCompleted() + 1);
            break;
    }
    // Read after the increment, so the win just counted is part of the score.
    return WonGamesScore(GlobalStats::EasyGamesCompleted(), GlobalStats::MediumGamesCompleted(),
                         GlobalStats::HardGamesCompleted(), GlobalStats::ExpertGamesCompleted());
}

bool IsNewBestTime(float gameTime, float bestTime) {
    return gameTime <= bestTime;
}

}  // namespace game

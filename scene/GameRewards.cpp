/*
 * Pays out a rewarded video as extra hints or one mistake taken back. One function pays into the
 * running game through its live objects, the other works on GameManager's values alone. Both
 * return true only when something was given.
 */
#include "scene/GameRewards.h"

#include "engine/platform/Log.h"
#include "game/board/GameManager.h"
#include "game/board/SudokuManager.h"
#include "game/screens/MainMenu.h"

namespace scene {

bool PayRewardIntoGame(shell::RewardedVideoType reward, int hints) {
    switch (reward) {
        case shell::RewardedVideoType::HINT:
            game::GameManager::SetHints(game::GameManager::Hints() + hints);
            // The count is set before the refresh so the board can show it; without a board the
            // hints are still paid.
            if (game::SudokuManager* board = game::SudokuManager::intance) board->UpdateUI();
            return true;
        case shell::RewardedVideoType::MISTAKE:
            // Unlike hints, a mistake can only be taken back through the menu, so without one
            // nothing is paid.
            if (game::MainMenu* menu = game::MainMenu::intance) {
                menu->GiveOneMistake();
                return true;
            }
            engine::LogError("RewardedVideoButton: no main menu to take a mistake back");
            return false;
        case shell::RewardedVideoType::NONE:
            break;
    }
    return false;
}

bool PayRewardAtStart(shell::RewardedVideoType reward, int hints) {
    using game::GameManager;
    switch (reward) {
        case shell::RewardedVideoType::HINT:
            GameManager::SetHints(GameManager::Hints() + hints);
            return true;
        case shell::RewardedVideoType::MISTAKE:
            // The lose screen marks its game to be replaced; only such a game is forgiven.
            if (GameManager::HasToLoadNew() != 1 || GameManager::Mistakes() < 3) {
                engine::LogError(
                    "RewardedVideoButton: no lost game is stored to take a mistake back");
                return false;
            }
            // Three mistakes become two, and clearing the mark keeps the game from being replaced.
            // It also makes a second call fail the check above, so one loss is forgiven once.
            GameManager::SetMistakes(GameManager::Mistakes() - 1);
            GameManager::SetHasToLoadNew(0);
            return true;
        case shell::RewardedVideoType::NONE:
            break;
    }
    return false;
}

}  // namespace scene

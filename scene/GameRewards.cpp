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
            if (game::SudokuManager* board = game::SudokuManager::intance) board->UpdateUI();
            return true;
        case shell::RewardedVideoType::MISTAKE:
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

}  // namespace scene

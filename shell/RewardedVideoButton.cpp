#include "shell/RewardedVideoButton.h"

#include <string>

#include "ads/AdNetworksManager.h"
#include "engine/core/Ref.h"
#include "engine/platform/Log.h"
#include "game/board/GameManager.h"
#include "game/board/SudokuManager.h"
#include "game/screens/MainMenu.h"
#include "shell/CUtils.h"
#include "shell/GameConfig.h"
#include "shell/Timer.h"
#include "shell/Toast.h"

namespace shell {
namespace {

// GameConfig's own default, for a scene without a configuration object.
constexpr int kFallbackAmount = 1;

int RewardedHintAmount() {
    const GameConfig* config = GameConfig::instance();
    if (config == nullptr) {
        engine::LogError("RewardedVideoButton: no GameConfig in the scene; paying " +
                         std::to_string(kFallbackAmount) + " hint");
        return kFallbackAmount;
    }
    if (config->rewardedVideoAmount < 0) {
        engine::LogError("RewardedVideoButton: rewardedVideoAmount " +
                         std::to_string(config->rewardedVideoAmount) +
                         " is negative; paying nothing");
        return 0;
    }
    return config->rewardedVideoAmount;
}

}  // namespace

void RewardedVideoButton::OnEnable() {
    Timer::Schedule(this, 0.1, [] {});
}

void RewardedVideoButton::OnClick() {
    ads::IAdnetworksManager* manager = ads::AdNetworksManager::Current();
    if (manager == nullptr || !manager->RewardedVideoLoaded("")) {
        engine::Log("###DONTSHOW video");
        Toast::ShowMessage(kNotAvailable, kShortToastSeconds);
        return;
    }
    engine::Log("###SHOW video");
    manager->ShowRewardedVideo(
        [self = engine::MakeRef(this), reward = currentButtonReward](bool isRewarded) {
            if (RewardedVideoButton* button = self.get()) {
                button->HandleRewardBasedVideoRewarded(isRewarded);
            } else {
                PayOut(reward, isRewarded);
            }
        },
        "", false, "", nullptr);
}

void RewardedVideoButton::HandleRewardBasedVideoRewarded(bool isRewarded) {
    PayOut(currentButtonReward, isRewarded);
}

void RewardedVideoButton::PayOut(RewardedVideoType reward, bool isRewarded) {
    if (!isRewarded) {
        Toast::ShowMessage(kWatchFully, kShortToastSeconds);
        return;
    }
    std::string message;
    switch (reward) {
        case RewardedVideoType::MISTAKE: {
            game::MainMenu* menu = game::MainMenu::intance;
            if (menu == nullptr) {
                engine::LogError("RewardedVideoButton: no main menu to take a mistake back");
                return;
            }
            menu->GiveOneMistake();
            message = kMistakeGiven;
            break;
        }
        case RewardedVideoType::HINT: {
            const int amount = RewardedHintAmount();
            game::GameManager::SetHints(game::GameManager::Hints() + amount);
            if (game::SudokuManager* board = game::SudokuManager::intance) board->UpdateUI();
            message = "You've received " + std::to_string(amount) + " hints";
            break;
        }
        case RewardedVideoType::NONE:
        default:
            return;
    }
    Toast::ShowMessage(message, kRewardToastSeconds);
    CUtils::SetActionTime(ACTION_NAME);
}

}  // namespace shell

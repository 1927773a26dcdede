#include "shell/RewardedVideoButton.h"

#include <string>

#include "ads/AdNetworksManager.h"
#include "engine/platform/Log.h"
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
    manager->ShowRewardedVideo([reward = currentButtonReward, pay = payReward](
                                   bool isRewarded) { PayOut(reward, pay, isRewarded); },
                               "", false, "", nullptr);
}

void RewardedVideoButton::HandleRewardBasedVideoRewarded(bool isRewarded) {
    PayOut(currentButtonReward, payReward, isRewarded);
}

void RewardedVideoButton::PayOut(RewardedVideoType reward, const RewardPayer& pay,
                                 bool isRewarded) {
    if (!isRewarded) {
        Toast::ShowMessage(kWatchFully, kShortToastSeconds);
        return;
    }
    if (reward != RewardedVideoType::HINT && reward != RewardedVideoType::MISTAKE) return;
    const bool hint = reward == RewardedVideoType::HINT;
    if (!pay) {
        engine::LogError(std::string("RewardedVideoButton: no payer was set for a ") +
                         (hint ? "HINT" : "MISTAKE") + " button; the watched video pays nothing");
        return;
    }
    const int amount = hint ? RewardedHintAmount() : 0;
    if (!pay(reward, amount)) return;  // the payer said why
    Toast::ShowMessage(
        hint ? "You've received " + std::to_string(amount) + " hints" : std::string(kMistakeGiven),
        kRewardToastSeconds);
    CUtils::SetActionTime(ACTION_NAME);
}

}  // namespace shell

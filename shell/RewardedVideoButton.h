#pragma once

#include <string>

#include "engine/core/Behaviour.h"
#include "shell/RewardedVideoCallBack.h"

namespace shell {

// Asks the current ad manager for a rewarded video and pays the reward once the player has
// watched it to the end: hints (HINT) or one forgiven mistake (MISTAKE). NONE pays nothing.
class RewardedVideoButton : public engine::Behaviour {
  public:
    static constexpr const char* ACTION_NAME = RewardedVideoCallBack::ACTION_NAME;

    RewardedVideoType currentButtonReward = RewardedVideoType::NONE;
    // The same field under the name the scene and the board controller use.
    RewardedVideoType& callBack = currentButtonReward;

    // Toast texts.
    static constexpr const char* kNotAvailable = "Ad is not available now, please wait..";
    static constexpr const char* kWatchFully = "Please watch the full reward video";
    static constexpr const char* kMistakeGiven = "You can make one more mistake now";
    static constexpr float kShortToastSeconds = 1.5f;
    static constexpr float kRewardToastSeconds = 2.0f;

    // Shows a loaded video, or the "not available" toast when none is ready.
    void OnClick();
    // The ad manager's completion once the video closes: pays when `isRewarded`.
    void HandleRewardBasedVideoRewarded(bool isRewarded);

    // The payout of a finished video of kind `reward`; also used when the button is gone by
    // the time the video closes, so a watched video is never lost.
    static void PayOut(RewardedVideoType reward, bool isRewarded);

  protected:
    void OnEnable() override;
};

}  // namespace shell

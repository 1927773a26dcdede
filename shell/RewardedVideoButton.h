#pragma once

#include <functional>
#include <string>

#include "engine/core/Behaviour.h"
#include "shell/RewardedVideoCallBack.h"

namespace shell {

// Asks the current ad manager for a rewarded video and pays the reward once the player has
// watched it to the end: hints (HINT) or one forgiven mistake (MISTAKE). NONE pays nothing.
// The shell does not know the game: the scene gives each button the payer that reaches it.
class RewardedVideoButton : public engine::Behaviour {
  public:
    static constexpr const char* ACTION_NAME = RewardedVideoCallBack::ACTION_NAME;

    // Pays `reward` into the game; `hints` is the number of hints a HINT video buys. Returns
    // false when there was nothing to pay into, and then nothing is toasted or stamped.
    using RewardPayer = std::function<bool(RewardedVideoType reward, int hints)>;

    RewardedVideoType currentButtonReward = RewardedVideoType::NONE;
    // The same field under the name the scene and the board controller use.
    RewardedVideoType& callBack = currentButtonReward;
    // Set by the scene; a button without one logs and pays nothing.
    RewardPayer payReward;

    // Toast texts.
    static constexpr const char* kNotAvailable = "Ad is not available now, please wait..";
    static constexpr const char* kWatchFully = "Please watch the full reward video";
    static constexpr const char* kMistakeGiven = "You can make one more mistake now";
    static constexpr float kShortToastSeconds = 1.5f;
    static constexpr float kRewardToastSeconds = 2.0f;

    // Shows a loaded video, or the "not available" toast when none is ready. The reward kind
    // and the payer are taken now, so the video pays what the player asked for even if the
    // button changes or is destroyed before it closes.
    void OnClick();
    // The payout of a closed video with this button's current kind and payer.
    void HandleRewardBasedVideoRewarded(bool isRewarded);

    // A reward is durable from the moment the video reports it: the preference store then
    // holds it under kPendingKey ("hint N" or "mistake") until the payout, which clears it in
    // the same transaction. A run killed in between leaves it for the next start, where this
    // pays it once through `pay` (the payer for a game that has only just been set up) and
    // clears it. Call before anything reads the game's counters.
    static constexpr const char* kPendingKey = "RewardedPayoutPending";
    static void PayPendingReward(const RewardPayer& pay);

  protected:
    void OnEnable() override;

  private:
    static void PayOut(RewardedVideoType reward, const RewardPayer& pay, bool isRewarded);
    // Records the kind of the video being shown, for its reward event.
    static void Expect(RewardedVideoType reward);
};

}  // namespace shell

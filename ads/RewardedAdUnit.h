#pragma once

#include <functional>

#include "ads/AdUnitDelayed.h"

namespace ads::AdNetworks {

// A rewarded video: always shown with forcing, and answering its request's callback with
// whether the reward was earned.
class RewardedAdUnit : public AdUnitDelayed {
  public:
    engine::Event<bool> OnRewardVideoWatched;
    int counterReward = 0;  // since launch

    // Raised on the main thread when a showing earns its reward (once per showing), before
    // the video closes and its callback pays: whoever pays can make the reward durable now.
    static engine::Event<>& RewardReceived();
    // The SDK's reward event for this unit's showing.
    void MarkRewarded();

    void Initialize(bool consent, AdNetworksManager* caller) override;

    // Stores the callback of this request, then the delayed show with forcing.
    virtual void Show(std::function<void(bool)> onRewardVideoWatched, bool isForced);
    void Show(bool isForced) override;
    void Show() override;

    void SetOnErrorCallback(std::function<void()> onError) { _onError = std::move(onError); }
    bool IsHasOnErrorCallback() const { return static_cast<bool>(_onError); }
    bool hasRewardCallback() const { return static_cast<bool>(_onRewardVideoWatchedCurrent); }
    bool isRewarded() const { return _isRewarded; }

    // The request's callback with the reward flag (once), then the event; both cleared.
    void InvokeAndClear();
    void InvokeAndClear(bool isReward);

    void CountersReset(bool isTotal) override;
    void _OnClosed() override;

  protected:
    // The error callback instead of the reward callback, which is dropped.
    void _OnError();
    void CountReward();

    std::function<void(bool)> _onRewardVideoWatchedCurrent;
    bool _isRewarded = false;
    std::function<void()> _onError;
};

}  // namespace ads::AdNetworks

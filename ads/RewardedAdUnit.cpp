/*
 * Keeps the reward callback, error callback and reward flag of one request, from Show until it is
 * answered. MarkRewarded sets the flag; InvokeAndClear pays through the callback, while _OnError
 * ends the request without it.
 */
#include "ads/RewardedAdUnit.h"

#include <utility>

namespace ads::AdNetworks {

void RewardedAdUnit::Initialize(bool consent, AdNetworksManager* manager) {
    _unitType = AdUnitType::rewarded_video;
    AdUnit::Initialize(consent, manager);
}

void RewardedAdUnit::Show(std::function<void(bool)> onRewardVideoWatched, bool isForced) {
    _onRewardVideoWatchedCurrent = std::move(onRewardVideoWatched);
    Show(isForced);
}

void RewardedAdUnit::Show(bool isForced) {
    (void)isForced;  // a rewarded video always waits for its load
    _isRewarded = false;
    AdUnitDelayed::Show(true);
}

void RewardedAdUnit::Show() {
    AdUnitDelayed::Show(true);
}

engine::Event<>& RewardedAdUnit::RewardReceived() {
    static engine::Event<> event;
    return event;
}

// A repeated reward event for one showing finds the flag set and raises nothing.
void RewardedAdUnit::MarkRewarded() {
    const bool first = !_isRewarded;
    _isRewarded = true;
    if (first) RewardReceived().Raise();
}

void RewardedAdUnit::InvokeAndClear() {
    Log(std::string("!! InvokeAndClear  ") + (_isRewarded ? "True" : "False"));
    const bool rewarded = _isRewarded;
    // Taken first: the callback may start the next request, whose callback must stay.
    std::function<void(bool)> callback = std::move(_onRewardVideoWatchedCurrent);
    // A moved-from std::function has no defined content, so it is emptied explicitly. The flag is
    // cleared too before the callback runs, hence the local copy.
    _onRewardVideoWatchedCurrent = nullptr;
    _isRewarded = false;
    if (callback) {
        Log("INVOKE ");
        callback(rewarded);
    }
    // Raised even when no callback was stored.
    OnRewardVideoWatched.Raise(rewarded);
}

void RewardedAdUnit::InvokeAndClear(bool isReward) {
    _isRewarded = isReward;
    InvokeAndClear();
}

// Both callbacks are cleared before the error one runs, so it can set up a new request;
// OnRewardVideoWatched is not raised here.
void RewardedAdUnit::_OnError() {
    std::function<void()> onError = std::move(_onError);
    _onError = nullptr;
    _onRewardVideoWatchedCurrent = nullptr;
    _isRewarded = false;
    if (onError) onError();
}

void RewardedAdUnit::CountReward() {
    ++counterReward;
    AddToTotal("rew", counterReward);
}

void RewardedAdUnit::CountersReset(bool isTotal) {
    AdUnit::CountersReset(isTotal);
    // One call resets either the stored total or counterReward, so clearing both takes two calls.
    if (isTotal) {
        SetTotal("rew", 0, counterReward);
    } else {
        counterReward = 0;
    }
}

void RewardedAdUnit::_OnClosed() {
    InvokeAndClear();
    AdUnitDelayed::_OnClosed();
}

}  // namespace ads::AdNetworks

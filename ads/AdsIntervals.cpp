/*
 * Decides whether enough time has passed for the next interstitial. Closing an ad stores a reading
 * of the engine's real-time clock, and a request compares the seconds since then with the delay in
 * force. That delay is local or remote, and a flag shared by the whole run switches from the first
 * interval to the normal one.
 */
#include "ads/AdsIntervals.h"

#include <utility>

#include "ads/AdNetworksHelper.h"
#include "ads/AdNetworksManager.h"
#include "engine/core/Time.h"

namespace ads::AdNetworks {

// ---- AdsIntervals ------------------------------------------------------------------------

void AdsIntervals::Init() {
    if (isInitied_) return;
    isInitied_ = true;
    const double sinceStart = engine::Time::realtimeSinceStartup();
    // Back-dates the present by the running time, so second 0 maps to launch: a first use 30 s
    // after start, at 12:00:30, gives 12:00:00.
    _initTime = engine::DateTime::UtcNow().AddSeconds(-sinceStart);
    // Until an ad closes, launch counts as the last close.
    lastShowSeconds_ = 0.0;
}

void AdsIntervals::OnAdsWatch() {
    // Must come before the store: a first Init after it would put lastShowSeconds_ back to 0.
    Init();
    lastShowSeconds_ = engine::Time::realtimeSinceStartup();
}

engine::DateTime AdsIntervals::lastTimeShow() {
    Init();
    return _initTime.AddSeconds(lastShowSeconds_);
}

double AdsIntervals::secondsAfterLastAds() {
    Init();
    return engine::Time::realtimeSinceStartup() - lastShowSeconds_;
}

double AdsIntervals::secondsAfterInit() {
    Init();
    return engine::Time::realtimeSinceStartup();
}

void AdsIntervals::ResetForTests() {
    isInitied_ = false;
    lastShowSeconds_ = 0.0;
    _initTime = {};
}

// ---- RemoteInterval ----------------------------------------------------------------------

RemoteInterval::RemoteInterval(std::string remoteKeyDefault, bool remote, std::string keyCustom,
                               float localDelay)
    : delay(localDelay),
      isRemote(remote),
      remoteKeyCustom(std::move(keyCustom)),
      remote_key_default(std::move(remoteKeyDefault)) {}

const std::string& RemoteInterval::remoteDelayKeyCurrent() const {
    return remoteKeyCustom.empty() ? remote_key_default : remoteKeyCustom;
}

float RemoteInterval::Delay() const {
    if (!isRemote || !AdNetworksHelper::IsRemoteUpdated()) return delay;
    return AdNetworksHelper::GetRemote(remoteDelayKeyCurrent(), delay);
}

// ---- IntervalsSetting --------------------------------------------------------------------

float IntervalsSetting::DelayCurrent() {
    // The settings are copied on the first call, so later changes to the public fields have no
    // effect; remote values are still looked up on each call.
    if (!isInited_) {
        _intervalNormal =
            RemoteInterval(KEY_REMOTE_INTER_DELAY, isRemote, remoteKeyCustom, delayBetweenAds);
        _intervalFirst = RemoteInterval(KEY_REMOTE_INTER_DELAY_FIRST, isRemoteFirst,
                                        remoteKeyFirstCustom, delayFirst);
        isInited_ = true;
    }
    if (!isShowedOnce()) {
        const float first = _intervalFirst.Delay();
        // Zero is a valid first delay. With delayFirst -1 and delayBetweenAds 30, both local, the
        // result is 30.
        if (first >= 0.0f) {
            AdNetworksManager::Log("delay0 " + SecondsText(first));
            return first;
        }
        AdNetworksManager::Log("delay1+ " + SecondsText(_intervalNormal.Delay()));
    }
    return _intervalNormal.Delay();
}

bool IntervalsSetting::isAllowedToShow() {
    // With a delay of 30 and an ad closed at second 50, showing is allowed from second 80.
    const double d = DelayCurrent();
    return AdsIntervals::secondsAfterLastAds() >= d && AdsIntervals::secondsAfterInit() >= d;
}

bool IntervalsSetting::isShowedOnce() {
    return IntervalsSettings::isShowedOnce();
}

// ---- IntervalsSettings -------------------------------------------------------------------

void IntervalsSettings::SetAdsShowed() {
    AdNetworksManager::Log("###### SET ADS SHOWED");
    // Static, so a show by one unit ends the first interval for every unit.
    isShowedOnce_ = true;
}

}  // namespace ads::AdNetworks

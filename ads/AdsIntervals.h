#pragma once

#include <string>

#include "engine/platform/DateTime.h"

namespace ads::AdNetworks {

// The clock of the interstitial intervals: the launch and the last close of a full-screen ad.
// Seconds are counted on the engine's unscaled real-time clock (simulated in headless runs),
// so a device clock set back or forward neither blocks nor frees interstitials; the UTC
// moments are derived from it.
class AdsIntervals {
  public:
    // The close of an interstitial or rewarded ad.
    static void OnAdsWatch();
    static engine::DateTime lastTimeShow();
    static double secondsAfterLastAds();
    static double secondsAfterInit();
    static bool isInitied() { return isInitied_; }
    // Forgets the clock: the next use sets it up again (tests).
    static void ResetForTests();

  private:
    static void Init();

    static inline bool isInitied_ = false;
    static inline engine::DateTime _initTime{};
    // Real-time seconds since start-up of the launch (0) and of the last close.
    static inline double lastShowSeconds_ = 0.0;
};

// One interval, local or remote.
class RemoteInterval {
  public:
    RemoteInterval() = default;
    RemoteInterval(std::string remoteKeyDefault, bool isRemote, std::string remoteKeyCustom,
                   float delay);

    float delay = 0.0f;
    bool isRemote = false;
    std::string remoteKeyCustom;
    std::string remote_key_default;

    const std::string& remoteDelayKeyCurrent() const;
    // The local delay, unless it is remote and remote configuration has been fetched: then
    // the remote float under the key, with the local delay as default.
    float Delay() const;
};

// The intervals of one interstitial unit: the normal one, and the first one until the first
// interstitial of the run (negative: the normal one applies from the start).
class IntervalsSetting {
  public:
    static constexpr const char* KEY_REMOTE_INTER_DELAY = "inter_delay";
    static constexpr const char* KEY_REMOTE_INTER_DELAY_FIRST = "first_inter_delay";

    float delayBetweenAds = 0.0f;
    bool isRemote = false;
    std::string remoteKeyCustom;
    float delayFirst = -1.0f;
    bool isRemoteFirst = false;
    std::string remoteKeyFirstCustom;

    float DelayCurrent();
    // Both the time since the last close and the time since launch have reached the delay.
    bool isAllowedToShow();
    static bool isShowedOnce();
    bool isInited() const { return isInited_; }

  private:
    RemoteInterval _intervalNormal, _intervalFirst;
    bool isInited_ = false;
};

class IntervalsSettings {
  public:
    IntervalsSetting intervals;

    float DelayCurrent() { return intervals.DelayCurrent(); }
    bool isAdsAllowed() { return intervals.isAllowedToShow(); }
    IntervalsSetting& GetCurrentRule() { return intervals; }

    // Marks the first interval as used: an interstitial has been shown in this run.
    static void SetAdsShowed();
    static bool isShowedOnce() { return isShowedOnce_; }
    static void ResetForTests() { isShowedOnce_ = false; }

  private:
    static inline bool isShowedOnce_ = false;
};

}  // namespace ads::AdNetworks

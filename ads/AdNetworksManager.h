#pragma once

#include <functional>
#include <string>

#include "engine/core/Event.h"
#include "engine/core/Routine.h"
#include "sdk/mediation/MediationSdk.h"

namespace ads {

// The ad operations game code calls. Until the ad network is wired in, the manager only
// logs what it is asked.
class IAdnetworksManager {
public:
    virtual ~IAdnetworksManager() = default;
    // Asks for an interstitial at the named placement ("" is the default unit).
    virtual void ShowInterstitial(const std::string& name) = 0;

    // Rewarded videos. `onRewardVideoWatched` runs once when a shown video closes, true when
    // the reward was earned; a request that cannot show never calls it. The defaults answer
    // that no video is ready, so managers without rewarded units need not override them.
    virtual void ShowRewardedVideo(std::function<void(bool)> onRewardVideoWatched,
                                   const std::string& identifier, bool isForced,
                                   const std::string& placement,
                                   std::function<void()> onShowingError) {
        (void)onRewardVideoWatched, (void)identifier, (void)isForced, (void)placement,
            (void)onShowingError;
    }
    virtual bool IsRewardedVideoReady(const std::string& name) { return RewardedVideoLoaded(name); }
    virtual bool RewardedVideoLoaded(const std::string& name) {
        (void)name;
        return false;
    }
    // Asks for the banner of the named unit ("" is the default unit) at a placement.
    // Not pure, so scripted managers in tests need not provide it.
    virtual void ShowBanner(const std::string& name, const std::string& placement, bool isForced);
};

class AdNetworksManager : public IAdnetworksManager {
public:
    // The manager game code talks to.
    static IAdnetworksManager* Current();
    static AdNetworksManager* instance();
    // Tests install a scripted manager as the current one; nullptr restores the real one.
    static void SetCurrentForTests(IAdnetworksManager* manager);

    static constexpr const char* MESSAGE_ADS_NOT_READY =
        "Ads are not ready. Please wait and try again.";

    void ShowInterstitial(const std::string& name) override;
    // No ad network yet: no rewarded video is ever loaded, and a request says so.
    void ShowRewardedVideo(std::function<void(bool)> onRewardVideoWatched,
                           const std::string& identifier, bool isForced,
                           const std::string& placement,
                           std::function<void()> onShowingError) override;
    bool IsRewardedVideoReady(const std::string& name) override;
    bool RewardedVideoLoaded(const std::string& name) override;
    void ShowBanner(const std::string& name, const std::string& placement,
                    bool isForced) override;
    // The ads switch; only remembered and logged until the ad network is wired in.
    bool AdsEnabled() const { return adsEnabled_; }
    void SetAdsEnabled(bool enabled);
    // The in-play request: the identifier names the placement; intervals and caps decide.
    void _ShowInterstitial(std::function<void()> onAdClosed, const std::string& identifier,
                           bool isForced, bool isSkipTimersCheck);

    // Starts the mediation SDK; the consent component calls it once it listens for the SDK's
    // "initialised" event. Three frames later the key (setting ads.max_sdk_key) goes to the
    // SDK, which is asked to initialise; the routine then waits frame by frame, without a
    // limit, until the SDK reports itself initialised.
    void InitializeMaxSdk();
    // True while the SDK start routine waits for the SDK.
    bool isWaitInit = false;
    // The key handed to the SDK before it initialises.
    std::string maxSdkKey;
    // What the SDK delivered when it reported that it had initialised.
    sdk::mediation::SdkConfiguration _maxConf;

private:
    engine::Routine MaxSdkStartup();

    bool adsEnabled_ = true;
    engine::Event<const sdk::mediation::SdkConfiguration&>::Token maxInitToken_ = 0;
};

}  // namespace ads

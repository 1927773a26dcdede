#pragma once

#include <functional>
#include <string>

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

private:
    bool adsEnabled_ = true;
};

}  // namespace ads

/*
 * Lets a wrapper stand between the game and a manager: the lifecycle hooks enter it in the
 * registry of AdNetworksManager and withdraw it, and calls in between go on to ad(). Results and
 * unit pointers come back from the target as they are. Each call is forwarded on its own, so
 * overriding one does not affect related ones.
 */
#pragma once

#include <functional>
#include <string>
#include <utility>

#include "ads/AdNetworkSelectorExtensionBase.h"
#include "ads/AdNetworksManager.h"
#include "engine/platform/Log.h"

namespace ads {

// A manager extension: forwards every ad operation to its target unchanged, so a derived class
// overrides only what it changes. Marked as the main ads controller, it registers itself as
// the current manager, and the game's calls pass through it.
template <class T>
class AdnetworksManagerExpansionBase : public AdNetworkSelectorExtensionBase<T> {
  public:
    // Log names this constant directly, so a derived class that redeclares it does not change the
    // prefix of these lines.
    static constexpr const char* logPrefix = "AdExp";

    // Read in AwakeExtension, so setting it later registers nothing.
    bool isMainAdsController = false;
    bool isLog = true;

    // Not forwarded: callers get the wrapper's own object, not the target's.
    engine::GameObject* managerObject() override { return &this->gameObject(); }
    void HideBanner() override { this->ad()->HideBanner(); }
    void ShowBanner(const std::string& name, const std::string& placement, bool isForced) override {
        this->ad()->ShowBanner(name, placement, isForced);
    }
    void ShowInterstitial(const std::string& name) override { this->ad()->ShowInterstitial(name); }
    void ShowInterstitial(std::function<void()> onAdClosed,
                          const std::string& identifier) override {
        // The callback is moved on and is unusable here afterwards; an override that needs it too
        // must copy or wrap it first.
        this->ad()->ShowInterstitial(std::move(onAdClosed), identifier);
    }
    void ShowRewardedVideo(std::function<void(bool)> onRewardVideoWatched,
                           const std::string& identifier, bool isForced,
                           const std::string& placement,
                           std::function<void()> onShowingError) override {
        this->ad()->ShowRewardedVideo(std::move(onRewardVideoWatched), identifier, isForced,
                                      placement, std::move(onShowingError));
    }
    bool IsInterstitialLoaded(const std::string& name) override {
        return this->ad()->IsInterstitialLoaded(name);
    }
    // Asked separately from RewardedVideoLoaded, so an override that changes availability has to
    // cover both.
    bool IsRewardedVideoReady(const std::string& name) override {
        return this->ad()->IsRewardedVideoReady(name);
    }
    bool RewardedVideoLoaded(const std::string& name) override {
        return this->ad()->RewardedVideoLoaded(name);
    }
    AdNetworks::BannerAdUnit* GetBanner(const std::string& name) override {
        return this->ad()->GetBanner(name);
    }
    AdNetworks::InterstitialAdUnit* GetInterstitial(const std::string& name) override {
        return this->ad()->GetInterstitial(name);
    }
    AdNetworks::RewardedAdUnit* GetRewardedVideo(const std::string& name) override {
        return this->ad()->GetRewardedVideo(name);
    }

  protected:
    void AwakeExtension() override {
        if (isMainAdsController) AdNetworksManager::SetCurrent(this);
    }
    // Runs without checking isMainAdsController, so clearing the flag after registration does not
    // skip the withdrawal.
    void OnDestroySingleton() override {
        // The registry must not keep a wrapper that is gone.
        AdNetworksManager::UnsetCurrent(this);
    }

    void Log(const std::string& message) const {
        if (isLog)
            engine::Log(std::string("###") + logPrefix + " " + this->gameObject().name() + "  : " +
                        message);
    }
};

}  // namespace ads

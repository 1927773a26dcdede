/*
 * Stands in for the ad manager so a test decides whether a rewarded video is available and how it
 * ends. Showing one records the request and keeps its callback; nothing is reported to the caller
 * until the test calls Close.
 */
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ads/AdNetworksManager.h"

namespace testing_support {

// An ad manager whose rewarded video is loaded or not, and closes when the test says so.
class ScriptedAds : public ads::IAdnetworksManager {
  public:
    bool loaded = true;
    int shows = 0;
    std::vector<std::string> asked;  // labels passed to RewardedVideoLoaded
    // The question marks and the true flags below are starting values, so check shows before
    // reading them as a request.
    std::string identifier = "?", placement = "?";
    bool forced = true;
    bool errorCallback = true;
    std::function<void(bool)> pending;

    int interstitials = 0;
    engine::GameObject* managerObject() override { return nullptr; }
    void HideBanner() override {}
    void ShowBanner(const std::string&, const std::string&, bool) override {}
    void ShowInterstitial(const std::string&) override { ++interstitials; }
    // Counts like the other overload; the callback is dropped without being called.
    void ShowInterstitial(std::function<void()>, const std::string&) override { ++interstitials; }
    bool IsInterstitialLoaded(const std::string&) override { return false; }
    bool IsRewardedVideoReady(const std::string& name) override {
        // Goes through the other query, so this label lands in asked too.
        return RewardedVideoLoaded(name);
    }
    ads::AdNetworks::BannerAdUnit* GetBanner(const std::string&) override { return nullptr; }
    ads::AdNetworks::InterstitialAdUnit* GetInterstitial(const std::string&) override {
        return nullptr;
    }
    ads::AdNetworks::RewardedAdUnit* GetRewardedVideo(const std::string&) override {
        return nullptr;
    }
    bool RewardedVideoLoaded(const std::string& name) override {
        asked.push_back(name);
        return loaded;
    }
    void ShowRewardedVideo(std::function<void(bool)> onWatched, const std::string& id,
                           bool isForced, const std::string& where,
                           std::function<void()> onShowingError) override {
        ++shows;
        identifier = id;
        forced = isForced;
        placement = where;
        errorCallback = static_cast<bool>(onShowingError);
        // A second show before Close replaces the first callback.
        pending = std::move(onWatched);
    }
    // The video closes: watched to the end or not.
    void Close(bool watched) {
        ASSERT_TRUE(pending) << "no video is showing";
        auto done = std::move(pending);
        // Cleared before the call, so a callback that shows another video leaves its new callback
        // in place.
        pending = nullptr;
        done(watched);
    }
};

}  // namespace testing_support

/*
 * Shows one test ad picked by a setting, through the public calls of MediationSdk and MediationAds
 * alone. StartDemoFromSettings checks the setting, makes an object that survives scene loads and
 * starts one coroutine on it. The coroutine waits for the SDK and then creates a banner, or loads
 * a full-screen ad and shows it once it is ready. A failed full-screen load is tried again after a
 * pause.
 */
#include "sdk/mediation/AdsDemo.h"

#include <memory>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/platform/Log.h"
#include "engine/platform/Settings.h"
#include "sdk/mediation/MediationAds.h"
#include "sdk/mediation/MediationSdk.h"

namespace sdk::mediation {
namespace {

constexpr const char* kBannerId = "demo-banner-unit";
constexpr const char* kInterstitialId = "demo-interstitial-unit";
constexpr const char* kRewardedId = "demo-rewarded-unit";
constexpr const char* kPlacement = "demo";
constexpr double kRetrySeconds = 2.0;

// Adds nothing of its own; it only gives the demo's coroutines something to run on.
class DemoHost final : public engine::Behaviour {};

engine::Routine WaitForSdk() {
    // InitializeSdk is left alone when the SDK is already up. Otherwise the wait has no time
    // limit.
    if (MediationSdk::IsInitialized()) co_return;
    MediationSdk::InitializeSdk();
    co_await engine::WaitUntil{[] { return MediationSdk::IsInitialized(); }};
}

engine::Routine ShowBannerDemo() {
    co_await WaitForSdk();
    MediationAds::CreateBanner(kBannerId, BannerPosition::BottomCenter);
    MediationAds::SetBannerPlacement(kBannerId, kPlacement);
    // Needs no wait for the load: this marks the banner as wanted, and it appears once its load
    // has succeeded.
    MediationAds::ShowBanner(kBannerId);
}

// The full-screen demo's ad, shared by its load-failure handler and its wait.
struct DemoAd {
    bool rewarded = false;
    std::string id;
    double retryAt = -1.0;  // real time of the next load after a failure; -1 while none is due
};

bool Ready(const DemoAd& ad) {
    return ad.rewarded ? MediationAds::IsRewardedAdReady(ad.id)
                       : MediationAds::IsInterstitialReady(ad.id);
}

void Load(const DemoAd& ad) {
    if (ad.rewarded) {
        MediationAds::LoadRewardedAd(ad.id);
    } else {
        MediationAds::LoadInterstitial(ad.id);
    }
}

// Loaded; or loads again once a failure's pause is over (the fill rate may say no).
bool LoadedOrRetried(DemoAd& ad) {
    if (Ready(ad)) return true;
    if (ad.retryAt >= 0.0 && engine::Time::realtimeSinceStartup() >= ad.retryAt) {
        // Cleared before the load, so the wait, which asks again and again, starts one load per
        // failure. The next failure sets it anew.
        ad.retryAt = -1.0;
        Load(ad);
    }
    return false;
}

engine::Routine ShowFullScreenDemo(bool rewarded) {
    co_await WaitForSdk();
    auto ad = std::make_shared<DemoAd>();
    ad->rewarded = rewarded;
    ad->id = rewarded ? kRewardedId : kInterstitialId;
    auto& failures =
        rewarded ? RewardedEvents::OnAdLoadFailed() : InterstitialEvents::OnAdLoadFailed();
    // Added before the first load, so that its failure is not missed. The closure shares ownership
    // of `ad` with the wait below.
    const auto token = failures.Add([ad](const std::string&, const ErrorInfo&) {
        ad->retryAt = engine::Time::realtimeSinceStartup() + kRetrySeconds;
    });
    Load(*ad);
    // Named, not a temporary: GCC 12 destroys a temporary awaited in place twice, and with it
    // the closure's hold on `ad`.
    engine::WaitUntil loaded{[ad] { return LoadedOrRetried(*ad); }};
    co_await std::move(loaded);
    // Taken off before the show: later failures no longer concern this demo, and the handler's
    // share of `ad` is let go.
    failures.Remove(token);
    if (rewarded) {
        MediationAds::ShowRewardedAd(ad->id, kPlacement);
    } else {
        MediationAds::ShowInterstitial(ad->id, kPlacement);
    }
}

}  // namespace

void StartDemoFromSettings() {
    const std::string kind = engine::Settings::GetString("sdk.mediation.demo_on_start", "");
    if (kind.empty()) return;
    if (kind != "banner" && kind != "interstitial" && kind != "rewarded") {
        engine::LogError("MediationAds: sdk.mediation.demo_on_start '" + kind +
                         "' is none of banner, interstitial, rewarded; no demo");
        return;
    }
    if (!engine::World::HasCurrent()) {
        engine::LogError("MediationAds: no world to run the demo on");
        return;
    }
    engine::World& world = engine::World::Current();
    engine::GameObject& object = world.Create("MediationAdsDemo");
    world.DontDestroyOnLoad(object);
    DemoHost& host = object.AddComponent<DemoHost>();
    engine::Log("MediationAds: demo of a test " + kind + " ad");
    if (kind == "banner") {
        host.StartRoutine(ShowBannerDemo());
    } else {
        host.StartRoutine(ShowFullScreenDemo(kind == "rewarded"));
    }
}

}  // namespace sdk::mediation

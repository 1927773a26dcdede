#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ads/AdNetworksHelper.h"
#include "ads/AdUnit.h"
#include "ads/EventLinks.h"
#include "ads/IAdnetworksInitializer.h"
#include "ads/IAdnetworksManager.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "kit/SingletonMono.h"
#include "sdk/mediation/MediationSdk.h"

namespace kit {
class AllInOneMainThreadDispatcher;
}

namespace sdk::mediation {
struct AdInfo;
}

namespace ads {

namespace AdNetworks {
class AdsSettings;
}

// An ads-allowed checker.
using BoolDelegate = std::function<bool()>;

// The front of the advertising subsystem: starts the mediation SDK, initialises the ad units
// the scene configures, and serves the game's banner, interstitial and rewarded requests. It
// also keeps the ads switch, the ads-allowed checkers, the pause before full-screen ads, the
// banner overlay switch and the "ad_impression" report, and the registry of the manager game
// code calls through (Current()).
class AdNetworksManager : public kit::SingletonMono<AdNetworksManager>,
                          public IAdnetworksManager,
                          public IAdnetworksInitializer {
  public:
    static constexpr const char* MESSAGE_ADS_NOT_READY =
        "Ads are not ready. Please wait and try again.";
    static constexpr const char* kDefaultAdsEnabledKey = "ALLINONE_ADS_ENABLED";
    // Between attempts to initialise the units while the SDK is not ready.
    static constexpr double kInitRetrySeconds = 0.3;

    AdNetworksManager();
    ~AdNetworksManager() override;

    // ---- configuration (set by the scene before the object wakes) ----
    std::string googleAppId, googleAppIdiOS;  // not read
    // Handed to the SDK before it initialises; from the setting ads.max_sdk_key when empty.
    std::string maxSdkKey;
    std::shared_ptr<AdNetworks::AdsSettings> settingsDefault;
    bool autoInitialize = true;
    std::string adsEnabledPrefString = kDefaultAdsEnabledKey;
    bool isShowBannerOverlay = true;
    bool isShowBannerOverlayAlways = true;
    bool isSendImpressionEvent = true;
    bool _isLog = true;
    bool isMaxDebugging = false;
    bool _isNotReadyDebug = false;

    // ---- the registry ----
    // The registered manager, or this instance when none is.
    static IAdnetworksManager* Current();
    // Registers `manager`; a second registration is refused with an error line.
    static void SetCurrent(IAdnetworksManager* manager);
    // Unregisters `manager` when it is the registered one (a wrapper that goes away).
    static void UnsetCurrent(IAdnetworksManager* manager);
    // Tests install a scripted manager as the current one; nullptr unregisters.
    static void SetCurrentForTests(IAdnetworksManager* manager);

    // ---- IAdnetworksManager ----
    engine::GameObject* managerObject() override { return &gameObject(); }
    void HideBanner() override;
    void ShowBanner(const std::string& unitName, const std::string& placement,
                    bool isForced) override;
    void ShowInterstitial(const std::string& identifier) override;
    void ShowInterstitial(std::function<void()> onAdClosed, const std::string& identifier) override;
    void ShowRewardedVideo(std::function<void(bool)> onRewardVideoWatched,
                           const std::string& identifier, bool isForced,
                           const std::string& placement,
                           std::function<void()> onShowingError) override;
    bool IsInterstitialLoaded(const std::string& identifier) override;
    bool IsRewardedVideoReady(const std::string& name) override;
    bool RewardedVideoLoaded(const std::string& name) override;
    AdNetworks::BannerAdUnit* GetBanner(const std::string& name) override;
    AdNetworks::InterstitialAdUnit* GetInterstitial(const std::string& name) override;
    AdNetworks::RewardedAdUnit* GetRewardedVideo(const std::string& name) override;

    // ---- IAdnetworksInitializer ----
    void Initialize(bool GDPRConsent) override;
    void Initialize(std::shared_ptr<AdNetworks::AdsSettings> settings, bool GDPRConsent) override;

    // ---- the other interstitial requests ----
    void ShowInterstitial();
    void ShowInterstitial(std::function<void()> onAdClosed);
    void ShowInterstitial(bool isForced, const std::string& identifier);
    void ShowInterstitial(bool isForced, std::function<void()> onAdClosed);
    void ShowInterstitialNoTimers(const std::string& identifier);
    // Where every interstitial request ends.
    void _ShowInterstitial(std::function<void()> onAdClosed, const std::string& identifier,
                           bool isForced, bool isSkipTimersCheck);

    // ---- state ----
    bool IsInitialized() const { return isInitialized_; }
    std::shared_ptr<AdNetworks::AdsSettings> adUnitsCurrent() const { return _adsSettingsToUse; }
    const std::shared_ptr<AdNetworks::AdsSettings>& SettingsDefault() const {
        return settingsDefault;
    }
    bool isLog() const { return _isLog; }
    bool IsShowBannerOverlayAlways() const { return isShowBannerOverlayAlways; }
    bool gdprConsent() const { return _gdprConcent; }

    // The ads switch: the integer under adsEnabledPrefString, 1 (also when absent) is on. It
    // gates banners and interstitials, not rewarded videos.
    bool AdsEnabled() const;
    void SetAdsEnabled(bool enabled);
    void DisableAds();

    void AddAdsAllowChecker(BoolDelegate act);
    // True without checkers; otherwise every checker is asked in order and the last one
    // added answers.
    bool IsAdsAllowed();

    bool isBlockLoading() const { return _isNotReadyDebug; }
    void SetIsBlockLoading(bool block);

    // Raised just before an interstitial or rewarded ad is shown.
    engine::Event<> onPauseForAds;
    void TriggerPauseForAds();

    // Switches the banner overlay when this manager manages it (isShowBannerOverlay).
    void SetBannerOverlay(bool isBannerShowing);
    // Whether the overlay object exists and is active.
    bool IsBannerOverlayOn() const;

    bool IsBannerShowing() const;
    bool IsShowingInterstitial() const;
    bool IsShowingRewardedVideo() const;

    // The native message dialog: no title, MESSAGE_ADS_NOT_READY, one button "Ok".
    void ShowPopupAdsNotReady();

    AdNetworks::BannerAdUnit* banner() { return GetBanner(""); }
    AdNetworks::InterstitialAdUnit* interstitial() { return GetInterstitial(""); }
    AdNetworks::RewardedAdUnit* rewardedVideo() { return GetRewardedVideo(""); }

    // The "called from" text of the next impression report of that format.
    void SetMessageImpression(AdNetworks::AdUnitType type, std::string message);

    // Game-clock seconds since the units were initialised.
    double secondsAfterInit() const;
    // Hides the banners and disposes the units in use.
    void Reset();

    AdNetworksHelper* helper() { return &_helper; }
    // The dispatcher on this object, added on first use (main thread).
    kit::AllInOneMainThreadDispatcher* mainThreadDispatcher();

    static void Log(const std::string& msg);
    static bool isLogging() { return _isLogging; }

    // Starts the mediation SDK; the consent component calls it once it listens for the SDK's
    // "initialised" event. Three frames later the key goes to the SDK, which is asked to
    // initialise; the routine then waits frame by frame, without a limit, until the SDK
    // reports itself initialised.
    void InitializeMaxSdk();
    // True while the SDK start routine waits for the SDK; cleared when the units initialise.
    bool isWaitInit = false;
    // What the SDK delivered when it reported that it had initialised.
    sdk::mediation::SdkConfiguration _maxConf;
    // Set by the first initialisation that found the SDK ready.
    bool isInitAllowed = false;

    // Initialises the units again when a query or request arrives before they are, once an
    // initialisation has been allowed.
    void _CheckForceInit();

    // The impression report of one paid impression (the SDK's revenue-paid events).
    void OnAdRevenuePaid(const std::string& adUnitId, const sdk::mediation::AdInfo& info);

  protected:
    void AwakeSingleton() override;
    void Start() override;
    void OnDestroySingleton() override;

  private:
    engine::Routine MaxSdkStartup();
    engine::Routine WaitInitThenShowBanner(std::string unitName, std::string placement,
                                           bool isForced);
    engine::Routine SetConsentNextFrame(bool consent);
    void SubscribeRevenueEvents();

    static inline bool _isLogging = false;
    static inline IAdnetworksManager* _currentManager = nullptr;

    AdNetworksHelper _helper{*this};
    std::shared_ptr<AdNetworks::AdsSettings> _adsSettingsToUse;
    bool isInitialized_ = false;
    bool _gdprConcent = false;
    double _initTime = 0.0;
    engine::Ref<kit::AllInOneMainThreadDispatcher> _mainThreadDispatcher;
    engine::Ref<engine::GameObject> _bannerOverlay;
    std::vector<BoolDelegate> _isAdsAllowed;
    std::map<AdNetworks::AdUnitType, std::string> _lastShowedAdUnits;
    EventLinks sdkInitLink_;
    // The revenue-paid subscriptions, made once for the process's manager.
    EventLinks revenueLinks_;
};

}  // namespace ads

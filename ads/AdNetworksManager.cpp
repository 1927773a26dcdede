/*
 * Brings up the mediation SDK and the ad units, then routes each ad request to the unit that
 * serves it. InitializeMaxSdk starts the SDK, while Initialize retries until the SDK is ready and
 * only then sets up the units and the revenue subscriptions. Requests pass the initialisation
 * check, and for banners and interstitials the ads switch, before they reach a unit in
 * _adsSettingsToUse. Revenue events come back through OnAdRevenuePaid, which joins them with the
 * text last stored for that ad format.
 */
#include "ads/AdNetworksManager.h"

#include <utility>

#include "ads/AdsSettings.h"
#include "ads/BannerOverlay.h"
#include "ads/LoadingScreenPopup.h"
#include "ads/Placements.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/platform/Log.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Settings.h"
#include "kit/AllInOneMainThreadDispatcher.h"
#include "kit/Flows.h"
#include "sdk/firebase/Analytics.h"
#include "sdk/mediation/MediationAds.h"
#include "services/engagement/MobileNativePopupsController.h"

namespace ads {

using AdNetworks::AdUnitType;
using AdNetworks::LoadStatus;
using sdk::mediation::MediationSdk;

namespace {

// Kept apart from _currentManager so that a test's manager takes precedence even while another one
// is registered.
IAdnetworksManager* testCurrent = nullptr;

std::string ObjectName(IAdnetworksManager* manager) {
    engine::GameObject* object = manager != nullptr ? manager->managerObject() : nullptr;
    return object != nullptr ? object->name() : std::string("(no object)");
}

// The loading screen, if any, counts down and waits as the unit about to be shown asks.
void PrepareLoadingScreen(const AdNetworks::AdUnitDelayed& unit) {
    // Runs before each full-screen show, because the one loading screen is shared and would
    // otherwise keep the timings of the unit shown before.
    if (LoadingScreenPopup* screen = LoadingScreenPopup::instance()) {
        screen->isAdsBreak = unit.isShowAdBreakPopup();
        screen->SetTimings(unit.adsBreakingTimingsCurrent());
    }
}

}  // namespace

AdNetworksManager::AdNetworksManager() = default;
AdNetworksManager::~AdNetworksManager() = default;

// ---- registry ----------------------------------------------------------------------------

IAdnetworksManager* AdNetworksManager::Current() {
    if (testCurrent != nullptr) return testCurrent;
    if (_currentManager != nullptr) return _currentManager;
    return instance();
}

void AdNetworksManager::SetCurrent(IAdnetworksManager* manager) {
    // The first registration wins. A null argument is refused as well while a manager is
    // registered, so replacing one takes UnsetCurrent first.
    if (_currentManager != nullptr) {
        engine::LogError("###AdNetworks: CurrentManager alreday set to : " +
                         ObjectName(_currentManager) + "   Can't set to " + ObjectName(manager));
        return;
    }
    _currentManager = manager;
    Log("Set CurrentManager: " + ObjectName(manager));
}

void AdNetworksManager::UnsetCurrent(IAdnetworksManager* manager) {
    // The comparison keeps a wrapper that was refused registration from removing the one that
    // holds it.
    if (manager != nullptr && _currentManager == manager) _currentManager = nullptr;
}

void AdNetworksManager::SetCurrentForTests(IAdnetworksManager* manager) {
    testCurrent = manager;
    // Ending a test also empties the registry, so a wrapper registered during it does not carry
    // over into the next.
    if (manager == nullptr) _currentManager = nullptr;
}

// ---- lifecycle ---------------------------------------------------------------------------

void AdNetworksManager::AwakeSingleton() {
    // Log is static and cannot read the scene's per-object flag, so the flag is copied first;
    // until then log lines are dropped.
    _isLogging = _isLog;
    Log("Awake Adnetworks");
    // The automatic start passes true as the consent. An Initialize call that gets through later
    // resets the units and replaces that answer.
    if (autoInitialize && !isInitialized_) Initialize(settingsDefault, true);
    if (isShowBannerOverlay && isShowBannerOverlayAlways) SetBannerOverlay(true);
}

void AdNetworksManager::Start() {
    Placements::RetrievePlacements();
}

void AdNetworksManager::OnDestroySingleton() {
    // The links go first, so no SDK event reaches this object while it is being taken down.
    revenueLinks_.Clear();
    sdkInitLink_.Clear();
    // Nothing tears the SDK down: the units go with the manager, their handlers with them.
    _adsSettingsToUse = nullptr;
    // Without this the static registry would keep a pointer to a destroyed manager.
    if (_currentManager == this) _currentManager = nullptr;
}

void AdNetworksManager::Log(const std::string& msg) {
    if (_isLogging) engine::Log("### [ADS]: " + msg);
}

// ---- SDK start ---------------------------------------------------------------------------

void AdNetworksManager::InitializeMaxSdk() {
    StartRoutine(MaxSdkStartup());
}

engine::Routine AdNetworksManager::MaxSdkStartup() {
    for (int frame = 0; frame < 3; ++frame) co_await engine::NextFrame{};
    // Stays set after this routine ends; Initialize clears it when the units are set up.
    isWaitInit = true;
    Log("INIT 1");
    engine::Event<const sdk::mediation::SdkConfiguration&>& initialized =
        MediationSdk::OnSdkInitialized();
    // A second start replaces the handler instead of adding another.
    sdkInitLink_.Clear();
    // The handler holds a plain this, which is valid because OnDestroySingleton clears the link.
    // It is added before InitializeSdk so that the event cannot be missed.
    sdkInitLink_.Add(initialized, [this](const sdk::mediation::SdkConfiguration& configuration) {
        _maxConf = configuration;
    });
    engine::Log("###AdNetworks init without UserId");
    // A key set in the scene wins over the setting. Either way it must reach the SDK before
    // InitializeSdk is called.
    if (maxSdkKey.empty()) maxSdkKey = engine::Settings::GetString("ads.max_sdk_key", "");
    MediationSdk::SetSdkKey(maxSdkKey);
    Log("INIT max init sdk");
    MediationSdk::InitializeSdk();
    co_await engine::WaitUntil{[] { return MediationSdk::IsInitialized(); }};
    Log("MAX Sdk INITED");
}

// ---- initialisation ----------------------------------------------------------------------

void AdNetworksManager::Initialize(bool GDPRConsent) {
    Initialize(settingsDefault, GDPRConsent);
}

void AdNetworksManager::Initialize(std::shared_ptr<AdNetworks::AdsSettings> settings,
                                   bool GDPRConsent) {
    // Each early call starts its own retry chain: with an SDK ready after 1 s, a call at 0 s gets
    // through on the try at about 1.2 s. The closure shares ownership of the settings but refers
    // to the manager through a Ref, so the chain ends when the manager is gone. Two calls waiting
    // together both get through, and the later one resets the units of the earlier.
    if (!MediationSdk::IsInitialized()) {
        Log("Max not inited, retry...");
        kit::Flows::ActionDelayed(
            [self = engine::MakeRef(this), settings, GDPRConsent] {
                if (AdNetworksManager* manager = self.get())
                    manager->Initialize(settings, GDPRConsent);
            },
            kInitRetrySeconds);
        return;
    }
    // The default is chosen only here, after the wait, so a settingsDefault assigned in the
    // meantime still counts.
    if (settings == nullptr) settings = settingsDefault;
    if (settings == nullptr) {
        engine::LogError(
            "### [ADS]: no ad units are configured (settingsDefault is empty); "
            "no ad is requested");
        return;
    }
    Log("INIT Adnetworks...");
    // Units from an earlier initialisation are hidden and disposed before the new settings take
    // their place, even when both are the same object.
    if (_adsSettingsToUse != nullptr) Reset();
    _gdprConcent = GDPRConsent;
    isInitAllowed = true;
    _adsSettingsToUse = settings;

    Log("MaxSdk initialized! Init AdUnits...");
    isWaitInit = false;
    // Set before the units' own Initialize runs, so a query that arrives during it already reaches
    // them instead of being turned away.
    isInitialized_ = true;
    // Starts the clock behind secondsAfterInit, from which the helper picks its longer delay
    // during the first second.
    _initTime = engine::Time::time();
    Log("AdUnits Inited!");
    SubscribeRevenueEvents();
    mainThreadDispatcher();  // on the main thread now: the interstitial close needs it later
    _adsSettingsToUse->Initialize(GDPRConsent, this);
    // The debugging flag is read when the delay ends, so a change within that 0.1 s still takes
    // effect.
    _helper.ActionDelayed(
        [self = engine::MakeRef(this)] {
            AdNetworksManager* manager = self.get();
            if (manager != nullptr && manager->isMaxDebugging)
                sdk::mediation::MediationAds::ShowMediationDebugger();
        },
        0.1);
    StartRoutine(SetConsentNextFrame(GDPRConsent));
}

// The SDK gets the consent one frame after the units start. The value is a parameter, so the
// routine sends the answer of the call that started it.
engine::Routine AdNetworksManager::SetConsentNextFrame(bool consent) {
    co_await engine::NextFrame{};
    Log("INIT set consent");
    MediationSdk::SetHasUserConsent(consent);
}

void AdNetworksManager::_CheckForceInit() {
    if (!isInitialized_ && isInitAllowed) {
        Log("###FORCE INIT11");
        Initialize(_adsSettingsToUse, _gdprConcent);
    }
}

void AdNetworksManager::Reset() {
    Log("Reset");
    // Hiding comes before disposal because HideBanner reaches the banner units through
    // _adsSettingsToUse.
    HideBanner();
    if (_adsSettingsToUse != nullptr) _adsSettingsToUse->Dispose();
    // isInitialized_ stays true after a reset, so this null pointer is what tells the getters and
    // state queries that there are no units.
    _adsSettingsToUse = nullptr;
}

double AdNetworksManager::secondsAfterInit() const {
    // Before the first initialisation _initTime is 0, and the result is the plain game clock.
    return engine::Time::time() - _initTime;
}

kit::AllInOneMainThreadDispatcher* AdNetworksManager::mainThreadDispatcher() {
    // The cached reference gives null if the component was destroyed, and the lookup below then
    // finds or adds another.
    if (kit::AllInOneMainThreadDispatcher* dispatcher = _mainThreadDispatcher.get())
        return dispatcher;
    auto* dispatcher = gameObject().GetComponent<kit::AllInOneMainThreadDispatcher>();
    if (dispatcher == nullptr)
        dispatcher = &gameObject().AddComponent<kit::AllInOneMainThreadDispatcher>();
    _mainThreadDispatcher = engine::MakeRef(dispatcher);
    return dispatcher;
}

// ---- the ads switch, checkers, pause, overlay --------------------------------------------

bool AdNetworksManager::AdsEnabled() const {
    // A missing entry reads as 1, so ads are on until something turns them off. Any stored value
    // other than 1 counts as off.
    return engine::Prefs::GetInt(adsEnabledPrefString, 1) == 1;
}

void AdNetworksManager::SetAdsEnabled(bool enabled) {
    engine::Prefs::SetInt(adsEnabledPrefString, enabled ? 1 : 0);
}

void AdNetworksManager::DisableAds() {
    SetAdsEnabled(false);
    // The switch only stops new requests, so a banner already on screen has to be hidden here.
    HideBanner();
}

void AdNetworksManager::AddAdsAllowChecker(BoolDelegate act) {
    // An empty function is not stored, because calling it in IsAdsAllowed would throw.
    if (act) _isAdsAllowed.push_back(std::move(act));
}

bool AdNetworksManager::IsAdsAllowed() {
    bool allowed = true;
    for (const BoolDelegate& checker : _isAdsAllowed) allowed = checker();
    return allowed;
}

void AdNetworksManager::SetIsBlockLoading(bool block) {
    _isNotReadyDebug = block;
    // Units in use are told at once; without any, only the manager's flag changes.
    if (_adsSettingsToUse != nullptr) _adsSettingsToUse->SetIsNotReadyDebug(block);
}

void AdNetworksManager::TriggerPauseForAds() {
    Log("Trigger paause for ads");
    if (onPauseForAds.Count() > 0) {
        Log("Triggered paause for ads OK");
        onPauseForAds.Raise();
    }
}

void AdNetworksManager::SetBannerOverlay(bool isBannerShowing) {
    if (!isShowBannerOverlay) return;
    engine::GameObject* overlay = _bannerOverlay.get();
    // The overlay is created on the first call, even one that switches it off, and again if the
    // object was destroyed since.
    if (overlay == nullptr) {
        engine::GameObject& object = gameObject().world().Create("BannerOverlay", &gameObject());
        object.AddComponent<AdNetworks::BannerOverlay>();
        _bannerOverlay = object.ref();
        overlay = &object;
    }
    overlay->SetActive(isBannerShowing);
}

bool AdNetworksManager::IsBannerOverlayOn() const {
    const engine::GameObject* overlay = _bannerOverlay.get();
    return overlay != nullptr && overlay->activeSelf();
}

// ---- state queries -----------------------------------------------------------------------

bool AdNetworksManager::IsBannerShowing() const {
    // The pointer is checked as well as the flag, since after Reset the flag is still true but no
    // units are left.
    return isInitialized_ && _adsSettingsToUse != nullptr &&
           _adsSettingsToUse->bannerUnits().isShowing();
}

bool AdNetworksManager::IsShowingInterstitial() const {
    return isInitialized_ && _adsSettingsToUse != nullptr &&
           _adsSettingsToUse->interstitialUnits().isShowing();
}

bool AdNetworksManager::IsShowingRewardedVideo() const {
    return isInitialized_ && _adsSettingsToUse != nullptr &&
           _adsSettingsToUse->rewardedVideoUnits().isShowing();
}

// ---- banner ------------------------------------------------------------------------------

void AdNetworksManager::ShowBanner(const std::string& unitName, const std::string& placement,
                                   bool isForced) {
    Log("Show Banner (s) " + unitName + " " + placement + " " +
        AdNetworks::SecondsText(engine::Time::time()));
    // An early banner request is kept and repeated after initialisation, while an early
    // interstitial request is dropped. The ads switch is tested on the repeat, so turning ads off
    // during the wait still stops the banner.
    if (!isInitialized_) {
        StartRoutine(WaitInitThenShowBanner(unitName, placement, isForced));
        return;
    }
    if (!AdsEnabled()) {
        Log("#ADS: Calling banner but ads are not enabled");
        return;
    }
    if (AdNetworks::BannerAdUnit* unit = GetBanner(unitName)) unit->Show(isForced);
}

// The strings are copied into the coroutine, because the caller's references may be gone by the
// time the wait ends.
engine::Routine AdNetworksManager::WaitInitThenShowBanner(std::string unitName,
                                                          std::string placement, bool isForced) {
    Log("Waiting for init");
    const AdNetworksManager* self = this;
    co_await engine::WaitUntil{[self] { return self->isInitialized_; }};
    Log("Show Banner after waitInit ");
    ShowBanner(unitName, placement, isForced);
}

void AdNetworksManager::HideBanner() {
    Log(std::string("Hide Banner ? ") + engine::log::TrueFalse(isInitialized_));
    if (isInitialized_ && _adsSettingsToUse != nullptr) {
        // Covers every banner unit, since ShowBanner may have shown one other than the default.
        _adsSettingsToUse->bannerUnits().ForEach(
            [](AdNetworks::MaxAdsBannerUnit& unit) { unit.Hide(); });
    }
    // An overlay set to show always stays on when the banners go.
    if (isShowBannerOverlay && !isShowBannerOverlayAlways) SetBannerOverlay(false);
}

// ---- interstitial ------------------------------------------------------------------------

void AdNetworksManager::ShowInterstitial() {
    // The overloads differ only in what they fill in: no callback, an empty identifier as in
    // interstitial(), and false for the forced and skip-timers flags.
    _ShowInterstitial(nullptr, "", false, false);
}
void AdNetworksManager::ShowInterstitial(const std::string& identifier) {
    _ShowInterstitial(nullptr, identifier, false, false);
}
void AdNetworksManager::ShowInterstitial(std::function<void()> onAdClosed) {
    _ShowInterstitial(std::move(onAdClosed), "", false, false);
}
void AdNetworksManager::ShowInterstitial(std::function<void()> onAdClosed,
                                         const std::string& identifier) {
    _ShowInterstitial(std::move(onAdClosed), identifier, false, false);
}
void AdNetworksManager::ShowInterstitial(bool isForced, const std::string& identifier) {
    _ShowInterstitial(nullptr, identifier, isForced, false);
}
void AdNetworksManager::ShowInterstitial(bool isForced, std::function<void()> onAdClosed) {
    _ShowInterstitial(std::move(onAdClosed), "", isForced, false);
}
void AdNetworksManager::ShowInterstitialNoTimers(const std::string& identifier) {
    // The one overload that sets the skip-timers flag; the request itself is still not forced.
    _ShowInterstitial(nullptr, identifier, false, true);
}

void AdNetworksManager::_ShowInterstitial(std::function<void()> onAdClosed,
                                          const std::string& identifier, bool isForced,
                                          bool isSkipTimersCheck) {
    Log("Show Interstitial ...");
    // On this and the other early returns onAdClosed is dropped without being called, so a caller
    // must not wait for it as proof that the request was handled.
    if (!AdsEnabled()) {
        Log("NoAds");
        return;
    }
    if (!isInitialized_) {
        _CheckForceInit();
        Log("Not initialized!");
        return;
    }
    // Two full-screen ads must not overlap, so a rewarded video on screen wins even over a forced
    // interstitial.
    if (IsShowingRewardedVideo()) {
        Log("Not showing interstitial! (Rewarded is showing now!)");
        return;
    }
    AdNetworks::InterstitialAdUnit* unit = GetInterstitial(identifier);
    if (unit == nullptr) return;
    // Must come before Show, so that the loading screen already has this unit's timings when the
    // unit starts.
    PrepareLoadingScreen(*unit);
    unit->Show(std::move(onAdClosed), isForced, isSkipTimersCheck);
}

// ---- rewarded ----------------------------------------------------------------------------

void AdNetworksManager::ShowRewardedVideo(std::function<void(bool)> onRewardVideoWatched,
                                          const std::string& identifier, bool isForced,
                                          const std::string& placement,
                                          std::function<void()> onShowingError) {
    (void)placement;
    Log("Show RewardedVideo...");
    if (isInitialized_) {
        AdNetworks::RewardedAdUnit* unit = GetRewardedVideo(identifier);
        if (unit != nullptr) {
            PrepareLoadingScreen(*unit);
            if (unit->loadStatus() == LoadStatus::loaded) {
                // Set before Show, so that a failure during the call already finds the callback.
                unit->SetOnErrorCallback(std::move(onShowingError));
                unit->Show(std::move(onRewardVideoWatched), isForced);
                return;
            }
        }
    } else {
        _CheckForceInit();
    }
    // Reached when the units are not initialised, the identifier has no unit, or its ad is not
    // loaded. The player gets the dialog, and neither callback is called.
    ShowPopupAdsNotReady();
}

// ---- queries -----------------------------------------------------------------------------

bool AdNetworksManager::IsInterstitialLoaded(const std::string& identifier) {
    // Answers false before initialisation, the same as for an unknown identifier or an ad still
    // loading.
    if (!isInitialized_) return false;
    AdNetworks::InterstitialAdUnit* unit = GetInterstitial(identifier);
    return unit != nullptr && unit->loadStatus() == LoadStatus::loaded;
}

bool AdNetworksManager::RewardedVideoLoaded(const std::string& name) {
    if (!isInitialized_) {
        _CheckForceInit();
        return false;
    }
    AdNetworks::RewardedAdUnit* unit = GetRewardedVideo(name);
    return unit != nullptr && unit->IsLoaded();
}

bool AdNetworksManager::IsRewardedVideoReady(const std::string& name) {
    return RewardedVideoLoaded(name);
}

AdNetworks::BannerAdUnit* AdNetworksManager::GetBanner(const std::string& name) {
    // Null covers both the time before initialisation and the time after a Reset; callers have to
    // check for it.
    if (!isInitialized_ || _adsSettingsToUse == nullptr) return nullptr;
    return _adsSettingsToUse->bannerUnits().GetAdUnit(name);
}

AdNetworks::InterstitialAdUnit* AdNetworksManager::GetInterstitial(const std::string& name) {
    if (!isInitialized_ || _adsSettingsToUse == nullptr) {
        _CheckForceInit();
        return nullptr;
    }
    return _adsSettingsToUse->interstitialUnits().GetAdUnit(name);
}

AdNetworks::RewardedAdUnit* AdNetworksManager::GetRewardedVideo(const std::string& name) {
    if (!isInitialized_ || _adsSettingsToUse == nullptr) {
        _CheckForceInit();
        Log("GetRewardedVideo NOT INITED");
        return nullptr;
    }
    return _adsSettingsToUse->rewardedVideoUnits().GetAdUnit(name);
}

// ---- the native dialog -------------------------------------------------------------------

void AdNetworksManager::ShowPopupAdsNotReady() {
    if (auto* popups = services::MobileNativePopupsController::instance()) {
        popups->ShowMessage("", MESSAGE_ADS_NOT_READY, "Ok", nullptr, nullptr);
    } else {
        // Without the popup service the message goes to the error log, so the refused request
        // still leaves a trace.
        engine::LogError("### [ADS]: no native popups to say: " +
                         std::string(MESSAGE_ADS_NOT_READY));
    }
}

// ---- impressions -------------------------------------------------------------------------

void AdNetworksManager::SetMessageImpression(AdUnitType type, std::string message) {
    // Keeps one text per format: a second call before the impression is reported replaces the
    // first.
    _lastShowedAdUnits[type] = std::move(message);
}

void AdNetworksManager::SubscribeRevenueEvents() {
    // Initialize can run more than once, and a second set of subscriptions would report each paid
    // impression twice.
    if (!revenueLinks_.empty()) return;
    using namespace sdk::mediation;
    // One handler serves all four ad formats. It holds a Ref, so an event arriving after the
    // manager is gone does nothing.
    const auto paid = [self = engine::MakeRef(this)](const std::string& id, const AdInfo& info) {
        if (AdNetworksManager* manager = self.get()) manager->OnAdRevenuePaid(id, info);
    };
    revenueLinks_.Add(InterstitialEvents::OnAdRevenuePaid(), paid);
    revenueLinks_.Add(RewardedEvents::OnAdRevenuePaid(), paid);
    revenueLinks_.Add(BannerEvents::OnAdRevenuePaid(), paid);
    revenueLinks_.Add(MRecEvents::OnAdRevenuePaid(), paid);
}

void AdNetworksManager::OnAdRevenuePaid(const std::string& adUnitId,
                                        const sdk::mediation::AdInfo& info) {
    (void)adUnitId;
    if (!isSendImpressionEvent) return;
    Log("Send ad_impression");
    AdUnitType type = AdUnitType::none;
    // The order matters: a format such as REWARDED_INTERSTITIAL contains both words and must count
    // as rewarded. A text with none of the three words, such as MREC, stays none.
    if (info.adFormat.find("REWARDED") != std::string::npos) {
        type = AdUnitType::rewarded_video;
    } else if (info.adFormat.find("INTER") != std::string::npos) {
        type = AdUnitType::interstitial;
    } else if (info.adFormat.find("BANNER") != std::string::npos) {
        type = AdUnitType::banner;
    }
    std::string calledFrom;
    // The text is used up by one report. If the next impression of this format comes without a new
    // SetMessageImpression, its CalledFrom is empty. Using find avoids adding entries for formats
    // that never had a text.
    if (auto entry = _lastShowedAdUnits.find(type); entry != _lastShowedAdUnits.end()) {
        calledFrom = entry->second;
        entry->second.clear();
    }
    // The ad unit id goes out as a short tag, like every id the game reports or logs.
    const std::string unitTag = AdNetworksHelper::Tag(info.adUnitIdentifier);
    // The revenue goes out as a number with its currency beside it, which Firebase needs to count
    // the event as revenue.
    const std::vector<sdk::firebase::Parameter> parameters = {
        {"ad_platform", "MaxAds"},
        {"ad_source", info.networkName},
        {"ad_unit_name", unitTag},
        {"ad_format", info.adFormat},
        {"value", info.revenue},
        {"currency", "USD"},
        {"precision", info.revenuePrecision},
        {"NetworkPlacement", info.networkPlacement},
        {"Placement", info.placement},
        {"CreativeIdentifier", info.creativeIdentifier},
        {"CalledFrom", calledFrom},
    };
    for (const sdk::firebase::Parameter& p : parameters) {
        std::string value;
        if (const auto* text = std::get_if<std::string>(&p.value)) {
            value = *text;
        } else if (const auto* number = std::get_if<double>(&p.value)) {
            // The log shows six decimals, so a revenue of 0.0000004 reads 0.000000 here while the
            // event carries the full value.
            value = std::to_string(*number);
        }
        Log("ad_impression " + p.name + ": " + value);
    }
    sdk::firebase::Analytics::LogEvent("ad_impression", parameters);
}

}  // namespace ads

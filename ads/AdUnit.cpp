/*
 * Runs the life cycle shared by the ad unit types: load, show, close and load again, with retries
 * after failures. The status moves from none through loading and loaded to showing, and
 * SetLoadStatus is where a change is counted, logged and announced. Initialize ties a unit to its
 * manager, through which it reaches the helper for delays and connection waits. Delayed work
 * carries a weak pointer and the unit's generation number, so Dispose cancels it by raising that
 * number. A forced show runs as a routine that waits for initialisation and loading before it
 * tries again.
 */
#include "ads/AdUnit.h"

#include <cstdio>
#include <utility>

#include "ads/AdNetworksManager.h"
#include "ads/BannerAdUnit.h"
#include "ads/InterstitialAdUnit.h"
#include "ads/LoadingScreenPopup.h"
#include "ads/RewardedAdUnit.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/platform/Log.h"
#include "engine/platform/Prefs.h"

namespace ads::AdNetworks {

const char* LoadStatusName(LoadStatus status) {
    switch (status) {
        case LoadStatus::none:
            return "none";
        case LoadStatus::loading:
            return "loading";
        case LoadStatus::loaded:
            return "loaded";
        case LoadStatus::showing:
            return "showing";
        case LoadStatus::failed:
            return "failed";
    }
    // Reached only by a value outside the enum.
    return "?";
}

const char* AdUnitTypeName(AdUnitType type) {
    switch (type) {
        case AdUnitType::none:
            return "none";
        case AdUnitType::banner:
            return "banner";
        case AdUnitType::interstitial:
            return "interstitial";
        case AdUnitType::rewarded_video:
            return "rewarded_video";
    }
    return "?";
}

std::string SecondsText(double seconds) {
    // snprintf never writes past the buffer, so a very long number is cut short. 2.5 gives
    // "2.500".
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", seconds);
    return text;
}

AdUnit::AdUnit() : c(std::make_unique<CallerContainer>()) {}
AdUnit::~AdUnit() = default;

// One event shared by all units, created on first use, which avoids depending on the order in
// which static objects are built.
engine::Event<AdUnitType>& AdUnit::OnAdsTypeShowed() {
    static engine::Event<AdUnitType> event;
    return event;
}

// Dispose drops the container, so it is created again here when the unit is initialised anew.
CallerContainer& AdUnit::container() {
    if (!c) c = std::make_unique<CallerContainer>();
    return *c;
}

// Null before Initialize, after Dispose and once the manager is gone. The methods that go through
// it must cope with that.
AdNetworksManager* AdUnit::caller() const {
    return c ? c->caller.get() : nullptr;
}

AdNetworksHelper* AdUnit::helper() const {
    AdNetworksManager* manager = caller();
    return manager != nullptr ? manager->helper() : nullptr;
}

kit::AllInOneMainThreadDispatcher* AdUnit::mainThreadDispatcher() const {
    AdNetworksManager* manager = caller();
    return manager != nullptr ? manager->mainThreadDispatcher() : nullptr;
}

// Can return this same unit when it is itself the default, so code that follows the result must
// guard against a loop, as IsLoaded does.
AdUnit* AdUnit::GetDefaultUnitSameType() const {
    AdNetworksManager* manager = caller();
    if (manager == nullptr) return nullptr;
    switch (_unitType) {
        case AdUnitType::banner:
            return manager->GetBanner("");
        case AdUnitType::interstitial:
            return manager->GetInterstitial("");
        case AdUnitType::rewarded_video:
            return manager->GetRewardedVideo("");
        case AdUnitType::none:
            break;
    }
    return nullptr;
}

bool AdUnit::IsAdsAllowed() const {
    AdNetworksManager* manager = AdNetworksManager::instance();
    // Asks the global manager, not the unit's own, and allows ads when there is none.
    return manager == nullptr || manager->IsAdsAllowed();
}

bool AdUnit::AdsEnabled() const {
    if (AdNetworksManager* manager = caller()) return manager->AdsEnabled();
    // Without a manager the stored setting decides, and a setting never stored counts as enabled.
    return engine::Prefs::GetInt(AdNetworksManager::kDefaultAdsEnabledKey, 1) == 1;
}

bool AdUnit::Mine(const std::string& id) const {
    // A match means that `id` contains this unit's identifier, not that the two are equal. The
    // empty test is needed because an empty string is found in any text, which would make a unit
    // without an id claim every event.
    return !identifierAndroid.empty() && id.find(identifierAndroid) != std::string::npos;
}

// ---- logging and counters ------------------------------------------------------------------

void AdUnit::Log(const std::string& msg) const {
    // Messages from a unit not yet initialised skip the manager's log switch.
    if (!_isInitialized) {
        AdNetworksManager::Log("[NOT-INTIED] " + _unitName + " " + _name + ": " + msg);
        return;
    }
    AdNetworksManager* manager = caller();
    if (manager == nullptr || !manager->isLog()) return;
    AdNetworksManager::Log(_unitName + " " + _name + ": " + msg);
}

// Key of a counter that lasts across launches. Unit name "Inter", name "main" and postfix "show"
// give "c_Inter_main_show"; renaming a unit therefore starts its totals again from zero.
std::string AdUnit::TotalKey(std::string_view postfix) const {
    return "c_" + _unitName + "_" + _name + "_" + std::string(postfix);
}

int AdUnit::Total(std::string_view postfix) const {
    return engine::Prefs::GetInt(TotalKey(postfix), 0);
}

void AdUnit::SetTotal(std::string_view postfix, int value, int counterSinceLaunch) {
    engine::Prefs::SetInt(TotalKey(postfix), value);
    // The number logged is the count since launch, not the stored total.
    Log(std::string(postfix) + "++  " + std::to_string(counterSinceLaunch));
}

void AdUnit::AddToTotal(std::string_view postfix, int counterSinceLaunch) {
    SetTotal(postfix, Total(postfix) + 1, counterSinceLaunch);
}

void AdUnit::CountClick() {
    ++counterClick;
    AddToTotal("click", counterClick);
}

void AdUnit::CountersReset(bool isTotal) {
    // An ad on screen was already counted when its status became showing, so a reset during that
    // time leaves a show count of 1 instead of losing it.
    const bool showing = _loadStatus == LoadStatus::showing;
    if (isTotal) {
        SetTotal("click", 0, counterClick);
        SetTotal("show", showing ? 1 : 0, counterShow);
    } else {
        counterShow = showing ? 1 : 0;
        counterClick = 0;
    }
}

// ---- status ------------------------------------------------------------------------------

LoadStatus AdUnit::loadStatus() const {
    // With the debug flag set, a loaded unit reports that it is still loading. isCanLoad then
    // starts no second load, and a forced show goes on waiting.
    if (isNotReadyDebug && _loadStatus == LoadStatus::loaded) return LoadStatus::loading;
    return _loadStatus;
}

void AdUnit::SetLoadStatus(LoadStatus status) {
    // A repeated status is ignored, so a show is not counted twice and listeners hear only real
    // changes.
    if (status == _loadStatus) return;
    if (status == LoadStatus::showing) {
        ++counterShow;
        AddToTotal("show", counterShow);
        Log("Show++   " + std::to_string(counterShow));
    }
    // Stored before the event is raised, so a listener that reads the status sees the new value.
    _loadStatus = status;
    Log(std::string("Status changed: ") + LoadStatusName(status));
    onStatusChanged.Raise(status);
}

bool AdUnit::IsLoaded() const {
    const AdUnit* unit = this;
    // A unit without an id answers for the default unit; one that is its own default (a
    // configuration without ids) answers that it is not loaded.
    for (int hops = 0; unit != nullptr && unit->identifierAndroid.empty(); ++hops) {
        const AdUnit* next = unit->GetDefaultUnitSameType();
        // Stops when a unit is its own default and, as a second guard, after three steps to
        // another unit, so defaults without ids that point at each other cannot loop forever.
        if (next == unit || hops > 2) return false;
        unit = next;
    }
    if (unit == nullptr) return false;
    return unit->_isInitialized && !unit->isNotReadyDebug &&
           unit->_loadStatus == LoadStatus::loaded;
}

// ---- lifetime ----------------------------------------------------------------------------

void AdUnit::Initialize(bool consent, AdNetworksManager* manager) {
    // Set before the id check, because a unit without an id still needs the manager to find its
    // default unit.
    container().caller = engine::MakeRef(manager);
    if (identifierAndroid.empty()) {
        Log("No identifier on init. Skipping.");
        return;
    }
    GDPRConsent = consent;
    _isInitialized = true;
    Log("AdUnit Initialized");
    Load();
}

void AdUnit::Dispose() {
    Log("Unit Dispose");
    // Dropping the container cuts the link to the manager; the new generation number also disables
    // actions already scheduled, even if the unit is later initialised again with another manager.
    c.reset();
    ++generation_;
    // A forced show waiting for the load belonged to the dropped manager.
    isWaitForShowing = false;
}

bool AdUnit::IsCurrent(std::uint64_t generation) const {
    return generation == generation_ && caller() != nullptr;
}

// Wraps an action so that it runs only if the unit still exists, has not been disposed since the
// wrapping and still has a manager. The weak pointer keeps a pending delay from prolonging the
// unit's life.
std::function<void()> AdUnit::Guarded(std::function<void(AdUnit&)> action) {
    return [weak = weak_from_this(), generation = generation_, action = std::move(action)] {
        std::shared_ptr<AdUnit> unit = weak.lock();
        if (unit == nullptr || !unit->IsCurrent(generation)) return;
        action(*unit);
    };
}

void AdUnit::AfterRealSeconds(double seconds, std::function<void(AdUnit&)> action) {
    // Without a helper, as after Dispose, the action is dropped, which ends the chain of retries.
    if (AdNetworksHelper* h = helper()) h->ActionDelayed(Guarded(std::move(action)), seconds);
}

// ---- loading -----------------------------------------------------------------------------

bool AdUnit::isCanLoad() {
    const LoadStatus status = loadStatus();
    if (status == LoadStatus::loading) {
        Log("Already loading");
        return false;
    }
    if (status == LoadStatus::loaded) {
        Log("Already loaded");
        return false;
    }
    // Disabled ads stop only interstitials from loading. Banners still load but are refused in
    // Show, and rewarded videos are not affected by the setting.
    if (!AdsEnabled() && _unitType == AdUnitType::interstitial) {
        Log("Not load! Ads disabled!");
        return false;
    }
    if (IsAdsAllowed()) return true;
    Log("Ads not allowed!");
    return false;
}

void AdUnit::Load() {
    if (isCanLoad()) {
        // Only the status changes here; the change is announced through onStatusChanged.
        SetLoadStatus(LoadStatus::loading);
    } else {
        RetryLoadAfter();
    }
}

void AdUnit::RetryLoadAfter() {
    const LoadStatus status = loadStatus();
    // A load that was refused because one is running or finished needs no retry. For other
    // refusals, such as ads not being allowed yet, Load is tried every 2 seconds until it
    // succeeds.
    if (status == LoadStatus::loading || status == LoadStatus::loaded) return;
    Log("Retry Load after a 2 seconds...");
    AfterRealSeconds(2.0, [](AdUnit& unit) { unit.Load(); });
}

void AdUnit::OnLoaded() {
    Log(std::string("Loaded ") + LoadStatusName(loadStatus()));
    SetLoadStatus(LoadStatus::loaded);
}

void AdUnit::OnLoadingFailed() {
    Log(std::string("Load failed ") + LoadStatusName(loadStatus()));
    SetLoadStatus(LoadStatus::failed);
    // With a connection the next try comes after a fixed pause; without one it waits for the
    // connection instead of failing every few seconds.
    if (AdNetworksHelper::isInternetConnectionAvailable()) {
        Log("Retry after 5s...");
        AfterRealSeconds(5.0, [](AdUnit& unit) { unit.Load(); });
    } else {
        Log("NO INTERNET - waiting");
        if (AdNetworksHelper* h = helper())
            h->WaitInternetConnection(Guarded([](AdUnit& unit) { unit.Load(); }));
    }
}

void AdUnit::OnShowFailed() {
    Log("Show Failed - Retry after 5s...");
    SetLoadStatus(LoadStatus::failed);
    AfterRealSeconds(5.0, [](AdUnit& unit) { unit.Load(); });
    // Banners do not use the loading screen. For the other types it must go away here, as
    // _OnClosed may not follow a show that failed.
    if (_unitType != AdUnitType::banner) {
        engine::Log("####### HIDE ON FAILED");
        if (LoadingScreenPopup* screen = LoadingScreenPopup::instance()) screen->Hide();
    }
}

// ---- showing -----------------------------------------------------------------------------

void AdUnit::Show() {
    Show(false);
}

void AdUnit::Show(bool isForced) {
    // One forced wait at a time; a further request would start a second routine for the same ad.
    if (isWaitForShowing) {
        Log("Show skip, cuz unit already waiting for showing!");
        return;
    }
    const double now = engine::Time::time();
    Log(std::string("Show ") + LoadStatusName(loadStatus()) + "  " + SecondsText(now));
    if (_unitType != AdUnitType::rewarded_video && !AdsEnabled()) {
        Log("Ads is disabled!");
        return;
    }
    // The waiting routine reads this flag before showing, and the time stamp below identifies the
    // request it belongs to.
    _isNeedToShow = true;
    _timeShowWait = now;
    // After starting a load the code goes on below, so a forced request can wait for the result
    // while an unforced one ends in the not-shown handler.
    if (loadStatus() == LoadStatus::none) {
        Log("Trying to show but not loaded and non loading - Load.");
        Load();
    } else if (loadStatus() == LoadStatus::loaded) {
        Log("Status OK - Showing");
        // The status is set before the ad is started, so the show is counted and announced first.
        SetLoadStatus(LoadStatus::showing);
        _ShowAds();
        return;
    }
    AdNetworksManager* manager = caller();
    if (manager != nullptr && AdNetworksHelper::isInternetConnectionAvailable() && isForced) {
        Log("Forced showing!");
        const double stamp = _timeShowWait;
        manager->StartRoutine(
            WaitInitAndLoad(weak_from_this(), generation_, Guarded([stamp](AdUnit& unit) {
                                const std::string times =
                                    SecondsText(stamp) + " == " + SecondsText(unit._timeShowWait);
                                // Shows only if no newer request has replaced the stamp: one made
                                // at 10.000 is dropped when the unit now holds 12.500. Exact
                                // comparison of the doubles works because the stamp is a copy, not
                                // a recalculated value.
                                if (stamp == unit._timeShowWait) {
                                    engine::Log("SHOW  " + times);
                                    unit.Show();
                                } else {
                                    engine::Log("Not show! : " + times);
                                }
                            })));
        return;
    }
    _AdsNotShowedHandler();
}

// The forced wait: frame by frame, on a timer summed from the game clock's frame times.
engine::Routine AdUnit::WaitInitAndLoad(std::weak_ptr<AdUnit> weak, std::uint64_t generation,
                                        std::function<void()> action) {
    {
        // The strong pointer lives only inside this block. Held across a suspension, it would keep
        // the unit alive for the whole wait.
        std::shared_ptr<AdUnit> unit = weak.lock();
        if (unit == nullptr || !unit->IsCurrent(generation)) co_return;
        if (unit->identifierAndroid.empty()) {
            unit->Log("No identifier. Skip.");
            co_return;
        }
        unit->Log("Wait initAndLoad");
        unit->isWaitForShowing = true;
    }
    double timer = 0.0;
    // Phase 0 waits for initialisation, phase 1 for a loaded ad. Both share one timer, so time
    // spent in the first shortens the second and the whole wait stays bounded by _TIME_TO_WAIT.
    for (int phase = 0; phase < 2; ++phase) {
        for (;;) {
            {
                std::shared_ptr<AdUnit> unit = weak.lock();
                // Checked again every frame, since the unit may have been disposed or destroyed
                // while the routine was suspended.
                if (unit == nullptr || !unit->IsCurrent(generation)) co_return;
                const bool done =
                    phase == 0 ? unit->_isInitialized : unit->loadStatus() == LoadStatus::loaded;
                // Leaves only the inner loop. After a timeout in phase 0, phase 1 tests the same
                // timer and ends without waiting another frame.
                if (done || !(timer < _TIME_TO_WAIT)) break;
            }
            co_await engine::NextFrame{};
            timer += engine::Time::deltaTime();
        }
    }
    std::shared_ptr<AdUnit> unit = weak.lock();
    if (unit == nullptr || !unit->IsCurrent(generation)) co_return;
    if (timer <= _TIME_TO_WAIT) {
        unit->Log("Wait OK!");
        if (!unit->_isNeedToShow) {
            unit->Log("Show dismissed!");
        } else if (unit->isWaitForShowing) {
            unit->Log("SHOWING after waiting");
            // Must be cleared before the action, which calls Show: with the flag still set, Show
            // would return at once as already waiting.
            unit->isWaitForShowing = false;
            action();
        } else {
            unit->Log("Cancelled by NoWaiting!");
        }
    } else {
        unit->Log("Wait FAIL (" + SecondsText(timer) + ")");
    }
    // Also clears the flag after a timeout or a dismissed show, so later requests are accepted
    // again.
    unit->isWaitForShowing = false;
}

void AdUnit::_OnClosed() {
    Log(std::string("Closed ") + LoadStatusName(loadStatus()));
    // Reset before OnClosed is raised, so listeners find the unit free. If one of them starts the
    // next load, the Load call at the end sees the loading status and does nothing more.
    SetLoadStatus(LoadStatus::none);
    OnClosed.Raise();
    if (_unitType != AdUnitType::banner) {
        if (LoadingScreenPopup* screen = LoadingScreenPopup::instance()) screen->Hide();
    }
    Load();
}

// Tells the listeners of this unit first, then those that follow an ad type across all units.
void AdUnit::_OnAdsShowTrigger() {
    OnShowed.Raise();
    OnAdsTypeShowed().Raise(_unitType);
}

}  // namespace ads::AdNetworks

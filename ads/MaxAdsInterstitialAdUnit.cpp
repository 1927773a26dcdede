/*
 * Loads and shows a mediation SDK interstitial and turns the SDK's events into changes of the
 * unit's state. SDK initialisation starts a load, and load results, display failures and clicks go
 * straight to the unit. The close takes a longer way: the dispatcher moves it to the main thread,
 * where OnHidden leads to _OnClosed and so to the next load. tstamp, set by _ShowAds, lets
 * OnHidden log how long the ad was up.
 */
#include "ads/MaxAdsInterstitialAdUnit.h"

#include "ads/AdNetworksManager.h"
#include "ads/MaxAmazonDependentCaller.h"
#include "ads/Placements.h"
#include "engine/core/Time.h"
#include "kit/AllInOneMainThreadDispatcher.h"
#include "sdk/mediation/MediationAds.h"

namespace ads::AdNetworks {

using sdk::mediation::InterstitialEvents;
using sdk::mediation::MediationAds;

void MaxAdsInterstitialAdUnit::Initialize(bool consent, AdNetworksManager* manager) {
    _unitName = "interstitial";
    InterstitialAdUnit::Initialize(consent, manager);
    // Only the events depend on an identifier. A unit without one is still initialised, since its
    // shows are forwarded to the default unit.
    if (!identifierAndroid.empty()) Attach();
}

void MaxAdsInterstitialAdUnit::Attach() {
    // Drops the links of an earlier initialisation, so one SDK event is not handled twice.
    links_.Clear();
    std::weak_ptr<AdUnit> weak = weak_from_this();
    auto self = [weak]() {
        return std::static_pointer_cast<MaxAdsInterstitialAdUnit>(weak.lock());
    };
    links_.Add(sdk::mediation::MediationSdk::OnSdkInitialized(),
               [self](const sdk::mediation::SdkConfiguration&) {
                   // This event carries no ad id to match, so having a manager is the condition
                   // for loading.
                   if (auto unit = self(); unit && unit->caller() != nullptr) unit->Load();
               });
    links_.Add(InterstitialEvents::OnAdLoaded(),
               [self](const std::string& id, const sdk::mediation::AdInfo&) {
                   if (auto unit = self(); unit && unit->Mine(id)) unit->OnLoaded();
               });
    links_.Add(InterstitialEvents::OnAdLoadFailed(),
               [self](const std::string& id, const sdk::mediation::ErrorInfo&) {
                   if (auto unit = self(); unit && unit->Mine(id)) unit->OnLoadingFailed();
               });
    links_.Add(InterstitialEvents::OnAdDisplayFailed(),
               [self](const std::string& id, const sdk::mediation::ErrorInfo&,
                      const sdk::mediation::AdInfo&) {
                   if (auto unit = self(); unit && unit->Mine(id)) unit->OnShowFailed();
               });
    links_.Add(InterstitialEvents::OnAdClicked(),
               [self](const std::string& id, const sdk::mediation::AdInfo&) {
                   if (auto unit = self(); unit && unit->Mine(id)) unit->CountClick();
               });
    // Raised on a platform thread: nothing but the hand-over happens there. The dispatcher is
    // looked up now, on the main thread.
    engine::Ref<kit::AllInOneMainThreadDispatcher> dispatcher =
        engine::MakeRef(mainThreadDispatcher());
    // The generation is captured when attaching and compared on the main thread, so a close that
    // belongs to an earlier one is dropped even though the unit still exists.
    links_.Add(InterstitialEvents::OnAdHidden(),
               [weak, dispatcher, generation = generation()](const std::string& id,
                                                             const sdk::mediation::AdInfo&) {
                   kit::AllInOneMainThreadDispatcher* d = dispatcher.get();
                   if (d == nullptr) return;
                   // The unit is locked inside the queued task and not here; otherwise its last
                   // reference could be released on the platform thread. The id is captured by
                   // value because the reference need not outlive the event.
                   d->Enqueue(std::function<void()>([weak, generation, id] {
                       auto unit = std::static_pointer_cast<MaxAdsInterstitialAdUnit>(weak.lock());
                       if (unit == nullptr || !unit->IsCurrent(generation) || !unit->Mine(id))
                           return;
                       unit->OnHidden();
                   }));
               });
}

void MaxAdsInterstitialAdUnit::OnHidden() {
    const double now = engine::Time::time();
    // An ad shown at 12.0 and hidden at 42.5 was up for 30.5 seconds. The difference has to be
    // taken before tstamp is overwritten.
    Log("Hidden " + SecondsText(now) + " after " + SecondsText(now - tstamp) + " s");
    tstamp = now;
    // With a dispatcher present this queues a further task, so the close callback and the next
    // load run there and not within this call.
    _OnClosed();
}

void MaxAdsInterstitialAdUnit::Load() {
    if (!isCanLoad()) {
        RetryLoadAfter();
        return;
    }
    AdUnit::Load();
    Log("LOAD Inter max");
    if (AdNetworksHelper* h = helper()) {
        // Guarded because the helper may hold the request back; a unit disposed in the meantime
        // then asks for nothing.
        h->ActionDelayedMaxDepends(Guarded([](AdUnit& unit) {
            MaxAmazonDependentCaller::LoadInterstitial(unit.identifierAndroid);
        }));
    }
}

void MaxAdsInterstitialAdUnit::_ShowAds() {
    // Refused before anything changes: no interval is marked, no pause is triggered and tstamp
    // keeps its value.
    if (!IsAdsAllowed()) {
        Log("MaxInter NotAllowed");
        return;
    }
    // The trigger marks the intervals unless this request skipped the check. It and the pause come
    // before the SDK call, so both are done by the time the ad can cover the game.
    _OnAdsShowTrigger();
    if (AdNetworksManager* manager = caller()) manager->TriggerPauseForAds();
    tstamp = engine::Time::time();
    const std::string placement = Placements::Get();
    Log("Show with placements: " + placement);
    MediationAds::ShowInterstitial(identifierAndroid, placement);
}

void MaxAdsInterstitialAdUnit::_AdsNotShowedHandler() {
    Log("not showed!");
}

void MaxAdsInterstitialAdUnit::Dispose() {
    // Links go first, so no SDK event arrives at a unit whose base is already disposed.
    links_.Clear();
    InterstitialAdUnit::Dispose();
}

}  // namespace ads::AdNetworks

/*
 * Connects one rewarded ad unit to the mediation SDK's static rewarded events and turns them into
 * the base class's load, show and reward steps. Initialize subscribes once an identifier is known;
 * Load goes through the bid-aware caller, and _ShowAds presents the video. The outcome then
 * arrives through the handlers, which work on _isRewarded and the stored callback. A unit without
 * an identifier subscribes to nothing and passes its shows to the default unit.
 */
#include "ads/MaxAdsRewardedAdUnit.h"

#include "ads/AdNetworksManager.h"
#include "ads/MaxAmazonDependentCaller.h"
#include "ads/Placements.h"
#include "sdk/mediation/MediationAds.h"

namespace ads::AdNetworks {

using sdk::mediation::MediationAds;
using sdk::mediation::RewardedEvents;

void MaxAdsRewardedAdUnit::Initialize(bool consent, AdNetworksManager* manager) {
    _unitName = "rewarded";
    RewardedAdUnit::Initialize(consent, manager);
    if (identifierAndroid.empty()) {
        Log("No identifier - skip");
        return;
    }
    Attach();
}

// Each handler holds only a weak pointer, so a subscription does not keep the unit alive and an
// event after its destruction is dropped. The unit must already be owned by a shared_ptr:
// otherwise weak_from_this gives an empty pointer and the handlers do nothing.
void MaxAdsRewardedAdUnit::Attach() {
    // Starts from no subscriptions, so a repeated Initialize does not make one event run its
    // handler twice.
    links_.Clear();
    std::weak_ptr<AdUnit> weak = weak_from_this();
    auto self = [weak]() { return std::static_pointer_cast<MaxAdsRewardedAdUnit>(weak.lock()); };
    using sdk::mediation::AdInfo;
    using sdk::mediation::ErrorInfo;
    // The events are shared by the rewarded units, and Mine(id) keeps a unit from reacting to
    // another one's ad.
    links_.Add(RewardedEvents::OnAdLoaded(), [self](const std::string& id, const AdInfo&) {
        auto unit = self();
        if (unit == nullptr || !unit->Mine(id)) return;
        unit->Log("OnRewardedAdLoadedEvent");
        unit->OnLoaded();
    });
    links_.Add(RewardedEvents::OnAdLoadFailed(), [self](const std::string& id, const ErrorInfo&) {
        auto unit = self();
        if (unit == nullptr || !unit->Mine(id)) return;
        unit->Log("OnRewardedAdLoadFailedEvent");
        unit->OnLoadingFailed();
    });
    links_.Add(RewardedEvents::OnAdDisplayed(), [self](const std::string& id, const AdInfo&) {
        auto unit = self();
        if (unit == nullptr || !unit->Mine(id)) return;
        unit->Log("OnRewardedAdDisplayedEvent");
        unit->CountReward();
        // Clears any flag left from before, so this showing pays only if its own reward event
        // follows.
        unit->_isRewarded = false;
    });
    links_.Add(RewardedEvents::OnAdDisplayFailed(), [self](const std::string& id,
                                                           const ErrorInfo& error, const AdInfo&) {
        auto unit = self();
        if (unit == nullptr || !unit->Mine(id)) return;
        unit->Log("OnRewardedAdFailedToDisplayEvent code: " + std::to_string(error.code));
        unit->OnShowFailed();
        // The request is answered one way only: _OnError drops the reward callback, while without
        // an error callback the reward callback gets false.
        if (unit->IsHasOnErrorCallback()) {
            unit->Log("ErrorCallback - EXIST.");
            unit->_OnError();
        } else {
            unit->Log("NO ErrorCallback - Invoke&Clear");
            unit->InvokeAndClear(false);
        }
    });
    links_.Add(RewardedEvents::OnAdHidden(), [self](const std::string& id, const AdInfo&) {
        auto unit = self();
        if (unit == nullptr || !unit->Mine(id)) return;
        unit->Log("OnRewardedAdHiddenEvent");
        unit->InvokeAndClear();
        unit->_OnClosed();
    });
    links_.Add(RewardedEvents::OnAdClicked(), [self](const std::string& id, const AdInfo&) {
        if (auto unit = self(); unit && unit->Mine(id)) unit->CountClick();
    });
    links_.Add(RewardedEvents::OnAdReceivedReward(),
               [self](const std::string& id, const sdk::mediation::Reward&, const AdInfo&) {
                   auto unit = self();
                   if (unit == nullptr) return;
                   const bool matches = unit->Mine(id);
                   unit->Log("Rewarded " + AdNetworksHelper::Tag(id) + "  " +
                             AdNetworksHelper::Tag(unit->identifierAndroid) + " " +
                             (matches ? "True" : "False"));
                   // This records the reward without paying; the callback runs when the video is
                   // hidden.
                   if (matches) unit->MarkRewarded();
               });
}

void MaxAdsRewardedAdUnit::Load() {
    if (!isCanLoad()) {
        RetryLoadAfter();
        return;
    }
    MaxAmazonDependentCaller::LoadRewardedAd(identifierAndroid);
    AdUnit::Load();
    // The call above has already used up the first-load bid, so this delayed load goes straight to
    // the mediation SDK.
    if (AdNetworksHelper* h = helper()) {
        h->ActionDelayedMaxDepends(Guarded([](AdUnit& unit) {
            MaxAmazonDependentCaller::LoadRewardedAd(unit.identifierAndroid);
        }));
    }
}

void MaxAdsRewardedAdUnit::Show(std::function<void(bool)> onRewardVideoWatched, bool isForced) {
    if (!IsAdsAllowed()) {
        Log("MaxRewarded NotAllowed");
        return;
    }
    if (!identifierAndroid.empty()) {
        RewardedAdUnit::Show(std::move(onRewardVideoWatched), isForced);
        return;
    }
    Log("(default_identifier) intervals is OK - show default ads");
    auto* fallback = dynamic_cast<RewardedAdUnit*>(GetDefaultUnitSameType());
    // The cast gives null for a missing unit or one of another type. The test against this stops
    // endless recursion, since an empty identifier would lead back here.
    if (fallback == nullptr || fallback == this) {
        Log("No default unit with an identifier - not showed");
        return;
    }
    fallback->Show(std::move(onRewardVideoWatched), isForced);
}

void MaxAdsRewardedAdUnit::_ShowAds() {
    if (!IsAdsAllowed()) {
        Log("MaxRewarded_ NotAllowed");
        return;
    }
    _OnAdsShowTrigger();
    if (AdNetworksManager* manager = caller()) manager->TriggerPauseForAds();
    const std::string placement = Placements::Get();
    Log("Show with placements: " + placement);
    MediationAds::ShowRewardedAd(identifierAndroid, placement);
}

void MaxAdsRewardedAdUnit::_AdsNotShowedHandler() {
    Log("Not showed! OnReward(false)");
    InvokeAndClear(false);
}

void MaxAdsRewardedAdUnit::Dispose() {
    RewardedAdUnit::Dispose();
    links_.Clear();
}

}  // namespace ads::AdNetworks

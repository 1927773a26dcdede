/*
 * Takes a mediation SDK banner through creation, show, hide and destruction, and feeds the SDK's
 * events back into the unit's load state. Load destroys the previous banner before it creates the
 * next; creation hands the SDK calls to the helper while the status already reads loading.
 * _isBannerCreated keeps hide and destroy calls from reaching the SDK when no banner was created.
 * The event handlers hold the unit weakly and act only on its own ad id.
 */
#include "ads/MaxAdsBannerUnit.h"

#include "ads/AdNetworksManager.h"
#include "ads/MaxAmazonDependentCaller.h"
#include "ads/Placements.h"

namespace ads::AdNetworks {

using sdk::mediation::BannerEvents;
using sdk::mediation::MediationAds;

sdk::mediation::BannerPosition MaxAdsBannerUnit::ConvertPosition(Position position) {
    return position == Position::Top ? sdk::mediation::BannerPosition::TopCenter
                                     : sdk::mediation::BannerPosition::BottomCenter;
}

void MaxAdsBannerUnit::Initialize(bool consent, AdNetworksManager* manager) {
    _unitName = "banner";
    // A unit without an identifier stays out entirely, so Dispose has no links or banner to undo
    // for it.
    if (identifierAndroid.empty()) return;
    BannerAdUnit::Initialize(consent, manager);
    Attach();
    eventsAttached_ = true;
}

void MaxAdsBannerUnit::Attach() {
    // A second initialisation would otherwise leave two handlers on each event and, for one, count
    // every click twice.
    links_.Clear();
    // A strong pointer would let the subscriptions keep the unit alive, and links_ would never be
    // destroyed to remove them.
    std::weak_ptr<AdUnit> weak = weak_from_this();
    auto self = [weak]() { return std::static_pointer_cast<MaxAdsBannerUnit>(weak.lock()); };
    links_.Add(BannerEvents::OnAdLoaded(),
               [self](const std::string& id, const sdk::mediation::AdInfo&) {
                   if (auto unit = self(); unit && unit->Mine(id)) unit->OnLoaded();
               });
    links_.Add(BannerEvents::OnAdLoadFailed(),
               [self](const std::string& id, const sdk::mediation::ErrorInfo&) {
                   if (auto unit = self(); unit && unit->Mine(id)) unit->OnLoadingFailed();
               });
    links_.Add(BannerEvents::OnAdClicked(),
               [self](const std::string& id, const sdk::mediation::AdInfo&) {
                   if (auto unit = self(); unit && unit->Mine(id)) unit->CountClick();
               });
}

void MaxAdsBannerUnit::Load() {
    // Only a unit with no load or a failed one goes on; past this point a loading or loaded banner
    // would be destroyed.
    if (_loadStatus != LoadStatus::none && _loadStatus != LoadStatus::failed) return;
    if (!isCanLoad()) {
        RetryLoadAfter();
        return;
    }
    // Needed after a failed load too: _isBannerCreated is still true then, and _BannerCreate would
    // return at once.
    _BannerDestroy();
    _BannerCreate();
}

void MaxAdsBannerUnit::_BannerDestroy() {
    if (_isBannerCreated) {
        MaxAmazonDependentCaller::CancelBannerBid();
        MediationAds::DestroyBanner(identifierAndroid);
        _isBannerCreated = false;
    }
    SetLoadStatus(LoadStatus::none);
}

void MaxAdsBannerUnit::_BannerCreate() {
    if (_isBannerCreated || !isCanLoad()) return;
    if (AdNetworksHelper* h = helper()) {
        // The helper may run this later. The guard drops it for a unit disposed by then, and the
        // placement is the one in force when it runs.
        h->ActionDelayedMaxDepends(Guarded([](AdUnit& unit) {
            auto& self = static_cast<MaxAdsBannerUnit&>(unit);
            const std::string placement = Placements::Get();
            self.Log("Show with placements: " + placement);
            MediationAds::SetBannerPlacement(self.identifierAndroid, placement);
            MaxAmazonDependentCaller::CreateBanner(self.identifierAndroid, self.position());
            MediationAds::SetBannerWidth(self.identifierAndroid, kBannerWidth);
        }));
    }
    SetLoadStatus(LoadStatus::loading);
    // Set at the hand-over, so a second call made before the helper has run does not queue another
    // banner.
    _isBannerCreated = true;
}

void MaxAdsBannerUnit::_ShowAds() {
    // Refused before the base call, so neither the overlay nor the show trigger goes off for a
    // banner that will not appear.
    if (!IsAdsAllowed()) {
        Log("MaxBanner NotAllowed");
        return;
    }
    BannerAdUnit::_ShowAds();
    Log("Show banner");
    MediationAds::ShowBanner(identifierAndroid);
}

void MaxAdsBannerUnit::Hide() {
    BannerAdUnit::Hide();
    if (_isBannerCreated) MediationAds::HideBanner(identifierAndroid);
}

void MaxAdsBannerUnit::_AdsNotShowedHandler() {
    Log("not showed!");
}

// The banner goes with its manager: a later initialisation creates and loads a new one.
void MaxAdsBannerUnit::Dispose() {
    BannerAdUnit::Dispose();
    if (identifierAndroid.empty()) return;
    // Handlers go before the banner, so nothing the SDK raises while destroying it reaches this
    // unit.
    links_.Clear();
    eventsAttached_ = false;
    _BannerDestroy();
}

}  // namespace ads::AdNetworks

/*
 * Puts a bid request in front of mediation SDK loads. Banners ask for a bid on each creation;
 * interstitials and rewarded videos share LoadAfterFirstBid, which does so once per format and
 * then loads directly. In both paths the answer, payload or error, is stored as a local extra
 * parameter and the SDK call follows inside the handler, so a failed bid still leads to an ad
 * request. Requests, size values and first-load flags live in one State object.
 */
#include "ads/MaxAmazonDependentCaller.h"

#include <any>

#include "ads/AmazonIntergator.h"
#include "sdk/bidding/BiddingSdk.h"

namespace ads {

using sdk::bidding::BidError;
using sdk::bidding::BidResponse;
using sdk::mediation::MediationAds;

namespace {

AmazonIntergator* Integrator() {
    return AmazonIntergator::instance();
}

// The slot id is copied out, and is empty while there is no integrator, so a request is still made
// then.
std::string SlotOf(const std::string& (AmazonIntergator::*slot)() const) {
    AmazonIntergator* integrator = Integrator();
    return integrator != nullptr ? (integrator->*slot)() : std::string();
}

// A full-screen format whose first load of the process waits for a bid.
struct FirstBidFormat {
    services::FirebaseRemoteCachedValue<int> width, height;
    const std::string& (AmazonIntergator::*slot)() const;
    void (*setExtra)(const std::string& id, const std::string& key, std::any value);
    void (*load)(const std::string& id);
    // Belongs to the format, not to an identifier: with two rewarded units, only the first to load
    // waits for a bid.
    bool isFirstLoad = true;
    // Holds the request after LoadAfterFirstBid returns, while its answer is outstanding.
    std::shared_ptr<sdk::bidding::VideoBidRequest> request;
};

struct State {
    services::FirebaseRemoteCachedValue<int> bannerWidth{"amazon_banner_width", 320};
    services::FirebaseRemoteCachedValue<int> bannerHeight{"amazon_banner_height", 50};
    std::shared_ptr<sdk::bidding::BannerBidRequest> bannerAdRequest;
    FirstBidFormat inter{{"amazon_inter_width", 320},
                         {"amazon_inter_height", 480},
                         &AmazonIntergator::AmazonInterstitialSlotId,
                         &MediationAds::SetInterstitialLocalExtraParameter,
                         &MediationAds::LoadInterstitial,
                         true,
                         nullptr};
    FirstBidFormat rewarded{{"amazon_rewarded_width", 320},
                            {"amazon_rewarded_height", 480},
                            &AmazonIntergator::AmazonRewardedVideoSlotId,
                            &MediationAds::SetRewardedAdLocalExtraParameter,
                            &MediationAds::LoadRewardedAd,
                            true,
                            nullptr};
};

// Built on first use, so it needs no particular order among static initializers.
State& state() {
    static State s;
    return s;
}

// Width given to the mediation banner; the remote amazon_banner_width sizes only the bid request.
constexpr float kBannerWidth = 320.0f;

// The first load asks for a bid and loads with its payload or its error; every later load
// goes straight to the mediation SDK.
void LoadAfterFirstBid(FirstBidFormat& format, const std::string& identifier) {
    if (!format.isFirstLoad) {
        format.load(identifier);
        return;
    }
    // Cleared before the request goes out, so a load that arrives while the bid is pending goes
    // straight to the SDK instead of starting a second bid.
    format.isFirstLoad = false;
    format.request = std::make_shared<sdk::bidding::VideoBidRequest>(
        format.width.Value(), format.height.Value(), SlotOf(format.slot));
    // The handlers capture copies, not the format, and call load directly; the parameter is set
    // first because the load must already see it.
    format.request->SetSuccessHandler([identifier, setExtra = format.setExtra,
                                       load = format.load](const BidResponse& response) {
        setExtra(identifier, MaxAmazonDependentCaller::kResponseKey, std::any(response.payload()));
        load(identifier);
    });
    format.request->SetFailureHandler(
        [identifier, setExtra = format.setExtra, load = format.load](const BidError& error) {
            setExtra(identifier, MaxAmazonDependentCaller::kErrorKey, std::any(error));
            load(identifier);
        });
    format.request->LoadAd();
}

}  // namespace

void MaxAmazonDependentCaller::CreateBanner(const std::string& identifier,
                                            sdk::mediation::BannerPosition pos) {
    State& s = state();
    // Gives up the previous bid, so that its late answer does not create a second banner.
    if (s.bannerAdRequest != nullptr) s.bannerAdRequest->DestroyFetchManager();
    s.bannerAdRequest = std::make_shared<sdk::bidding::BannerBidRequest>(
        s.bannerWidth.Value(), s.bannerHeight.Value(),
        SlotOf(&AmazonIntergator::AmazonBannerSlotId));
    s.bannerAdRequest->SetFailureHandler([identifier, pos](const BidError& error) {
        MediationAds::SetBannerLocalExtraParameter(identifier, kErrorKey, std::any(error));
        MediationAds::CreateBanner(identifier, pos);
        MediationAds::SetBannerWidth(identifier, kBannerWidth);
    });
    s.bannerAdRequest->SetSuccessHandler([identifier, pos](const BidResponse& response) {
        MediationAds::SetBannerLocalExtraParameter(identifier, kResponseKey,
                                                   std::any(response.payload()));
        MediationAds::CreateBanner(identifier, pos);
        MediationAds::SetBannerWidth(identifier, kBannerWidth);
    });
    s.bannerAdRequest->LoadAd();
}

// Does nothing when no request exists; a later CreateBanner builds a new one.
void MaxAmazonDependentCaller::CancelBannerBid() {
    State& s = state();
    if (s.bannerAdRequest != nullptr) s.bannerAdRequest->DestroyFetchManager();
    s.bannerAdRequest = nullptr;
}

void MaxAmazonDependentCaller::LoadInterstitial(const std::string& identifier) {
    LoadAfterFirstBid(state().inter, identifier);
}

void MaxAmazonDependentCaller::LoadRewardedAd(const std::string& identifier) {
    LoadAfterFirstBid(state().rewarded, identifier);
}

// The accessors from here on return references to the objects that size the next bid, not copies.
services::FirebaseRemoteCachedValue<int>& MaxAmazonDependentCaller::RemoteBannerWidth() {
    return state().bannerWidth;
}
services::FirebaseRemoteCachedValue<int>& MaxAmazonDependentCaller::RemoteBannerHeight() {
    return state().bannerHeight;
}
services::FirebaseRemoteCachedValue<int>& MaxAmazonDependentCaller::RemoteInterWidth() {
    return state().inter.width;
}
services::FirebaseRemoteCachedValue<int>& MaxAmazonDependentCaller::RemoteInterHeight() {
    return state().inter.height;
}
services::FirebaseRemoteCachedValue<int>& MaxAmazonDependentCaller::RemoteRewWidth() {
    return state().rewarded.width;
}
services::FirebaseRemoteCachedValue<int>& MaxAmazonDependentCaller::RemoteRewHeight() {
    return state().rewarded.height;
}

// Turns false when the first load asks for its bid, not when the ad has loaded.
bool MaxAmazonDependentCaller::isFirstLoadInter() {
    return state().inter.isFirstLoad;
}
bool MaxAmazonDependentCaller::isFirstLoadRewarded() {
    return state().rewarded.isFirstLoad;
}

// Assigns into the same static object, so references from the accessors above remain valid.
void MaxAmazonDependentCaller::ResetForTests() {
    state() = State{};
}

}  // namespace ads

#include "ads/MaxAmazonDependentCaller.h"

#include <any>

#include "ads/AmazonIntergator.h"
#include "sdk/bidding/BiddingSdk.h"

namespace ads {

using sdk::bidding::BidError;
using sdk::bidding::BidResponse;
using sdk::mediation::MediationAds;

namespace {

struct State {
    services::FirebaseRemoteCachedValue<int> bannerWidth{"amazon_banner_width", 320};
    services::FirebaseRemoteCachedValue<int> bannerHeight{"amazon_banner_height", 50};
    services::FirebaseRemoteCachedValue<int> interWidth{"amazon_inter_width", 320};
    services::FirebaseRemoteCachedValue<int> interHeight{"amazon_inter_height", 480};
    services::FirebaseRemoteCachedValue<int> rewWidth{"amazon_rewarded_width", 320};
    services::FirebaseRemoteCachedValue<int> rewHeight{"amazon_rewarded_height", 480};
    std::shared_ptr<sdk::bidding::BannerBidRequest> bannerAdRequest;
    bool isFirstLoadInter = true;
    std::shared_ptr<sdk::bidding::VideoBidRequest> interstitialVideoAdRequest;
    bool isFirstLoadRewarded = true;
    std::shared_ptr<sdk::bidding::VideoBidRequest> rewardedVideoAdRequest;
};

State& state() {
    static State s;
    return s;
}

constexpr float kBannerWidth = 320.0f;

AmazonIntergator* Integrator() {
    return AmazonIntergator::instance();
}

std::string SlotOf(const std::string& (AmazonIntergator::*slot)() const) {
    AmazonIntergator* integrator = Integrator();
    return integrator != nullptr ? (integrator->*slot)() : std::string();
}

}  // namespace

void MaxAmazonDependentCaller::CreateBanner(const std::string& identifier,
                                            sdk::mediation::BannerPosition pos) {
    State& s = state();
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

void MaxAmazonDependentCaller::CancelBannerBid() {
    State& s = state();
    if (s.bannerAdRequest != nullptr) s.bannerAdRequest->DestroyFetchManager();
    s.bannerAdRequest = nullptr;
}

void MaxAmazonDependentCaller::LoadInterstitial(const std::string& identifier) {
    State& s = state();
    if (!s.isFirstLoadInter) {
        MediationAds::LoadInterstitial(identifier);
        return;
    }
    s.isFirstLoadInter = false;
    s.interstitialVideoAdRequest = std::make_shared<sdk::bidding::VideoBidRequest>(
        s.interWidth.Value(), s.interHeight.Value(),
        SlotOf(&AmazonIntergator::AmazonInterstitialSlotId));
    s.interstitialVideoAdRequest->SetSuccessHandler([identifier](const BidResponse& response) {
        MediationAds::SetInterstitialLocalExtraParameter(identifier, kResponseKey,
                                                         std::any(response.payload()));
        MediationAds::LoadInterstitial(identifier);
    });
    s.interstitialVideoAdRequest->SetFailureHandler([identifier](const BidError& error) {
        MediationAds::SetInterstitialLocalExtraParameter(identifier, kErrorKey, std::any(error));
        MediationAds::LoadInterstitial(identifier);
    });
    s.interstitialVideoAdRequest->LoadAd();
}

void MaxAmazonDependentCaller::LoadRewardedAd(const std::string& identifier) {
    State& s = state();
    if (!s.isFirstLoadRewarded) {
        MediationAds::LoadRewardedAd(identifier);
        return;
    }
    s.isFirstLoadRewarded = false;
    s.rewardedVideoAdRequest = std::make_shared<sdk::bidding::VideoBidRequest>(
        s.rewWidth.Value(), s.rewHeight.Value(),
        SlotOf(&AmazonIntergator::AmazonRewardedVideoSlotId));
    s.rewardedVideoAdRequest->SetSuccessHandler([identifier](const BidResponse& response) {
        MediationAds::SetRewardedAdLocalExtraParameter(identifier, kResponseKey,
                                                       std::any(response.payload()));
        MediationAds::LoadRewardedAd(identifier);
    });
    s.rewardedVideoAdRequest->SetFailureHandler([identifier](const BidError& error) {
        MediationAds::SetRewardedAdLocalExtraParameter(identifier, kErrorKey, std::any(error));
        MediationAds::LoadRewardedAd(identifier);
    });
    s.rewardedVideoAdRequest->LoadAd();
}

services::FirebaseRemoteCachedValue<int>& MaxAmazonDependentCaller::RemoteBannerWidth() {
    return state().bannerWidth;
}
services::FirebaseRemoteCachedValue<int>& MaxAmazonDependentCaller::RemoteBannerHeight() {
    return state().bannerHeight;
}
services::FirebaseRemoteCachedValue<int>& MaxAmazonDependentCaller::RemoteInterWidth() {
    return state().interWidth;
}
services::FirebaseRemoteCachedValue<int>& MaxAmazonDependentCaller::RemoteInterHeight() {
    return state().interHeight;
}
services::FirebaseRemoteCachedValue<int>& MaxAmazonDependentCaller::RemoteRewWidth() {
    return state().rewWidth;
}
services::FirebaseRemoteCachedValue<int>& MaxAmazonDependentCaller::RemoteRewHeight() {
    return state().rewHeight;
}

bool MaxAmazonDependentCaller::isFirstLoadInter() {
    return state().isFirstLoadInter;
}
bool MaxAmazonDependentCaller::isFirstLoadRewarded() {
    return state().isFirstLoadRewarded;
}

void MaxAmazonDependentCaller::ResetForTests() {
    state() = State{};
}

}  // namespace ads

#pragma once

#include <memory>
#include <string>

#include "sdk/mediation/MediationAds.h"
#include "services/consent_config/FirebaseRemoteCachedValue.h"

namespace sdk::bidding {
class BannerBidRequest;
class VideoBidRequest;
}  // namespace sdk::bidding

namespace ads {

// Asks the bidding SDK for a bid before the mediation SDK creates a banner (every time) and
// before the first interstitial and the first rewarded load of the process, and hands the
// bid's payload (or its error) to the mediation SDK as a local extra parameter.
class MaxAmazonDependentCaller {
  public:
    static constexpr const char* kResponseKey = "amazon_ad_response";
    static constexpr const char* kErrorKey = "amazon_ad_error";

    static void CreateBanner(const std::string& identifier, sdk::mediation::BannerPosition pos);
    static void LoadInterstitial(const std::string& identifier);
    static void LoadRewardedAd(const std::string& identifier);
    // Drops the answer of a banner bid still on the way (its banner was destroyed meanwhile).
    static void CancelBannerBid();

    static services::FirebaseRemoteCachedValue<int>& RemoteBannerWidth();
    static services::FirebaseRemoteCachedValue<int>& RemoteBannerHeight();
    static services::FirebaseRemoteCachedValue<int>& RemoteInterWidth();
    static services::FirebaseRemoteCachedValue<int>& RemoteInterHeight();
    static services::FirebaseRemoteCachedValue<int>& RemoteRewWidth();
    static services::FirebaseRemoteCachedValue<int>& RemoteRewHeight();

    static bool isFirstLoadInter();
    static bool isFirstLoadRewarded();
    // Back to the state of a fresh process (tests).
    static void ResetForTests();
};

}  // namespace ads

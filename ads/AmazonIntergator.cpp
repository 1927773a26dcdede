/*
 * Fills in the bidding SDK's settings and then starts the SDK. AwakeSingleton resolves the values
 * first, so that Start can hand over the app id and decide on test mode; the wake-up therefore has
 * to run before the start.
 */
#include "ads/AmazonIntergator.h"

#include "engine/platform/Log.h"
#include "engine/platform/Settings.h"
#include "sdk/bidding/BiddingSdk.h"

namespace ads {

void AmazonIntergator::Log(const std::string& msg) {
    engine::Log("###AmazonInit: " + msg);
}

void AmazonIntergator::AwakeSingleton() {
    using engine::Settings;
    // A value set before waking wins; the setting only fills an empty one, and an absent setting
    // leaves it empty.
    if (amazonAppId.empty()) amazonAppId = Settings::GetString("ads.bidding.app_id", "");
    if (amazonBannerSlotId.empty())
        amazonBannerSlotId = Settings::GetString("ads.bidding.banner_slot_id", "");
    if (amzonInterstitialSlotId.empty())
        amzonInterstitialSlotId = Settings::GetString("ads.bidding.interstitial_slot_id", "");
    if (amazonRewardedVideoSlotId.empty())
        amazonRewardedVideoSlotId = Settings::GetString("ads.bidding.rewarded_slot_id", "");
    // Either source can turn testing on; a false setting does not clear a flag that is already
    // true.
    isTestingEnable = isTestingEnable || Settings::GetBool("ads.bidding.test_mode", false);
}

void AmazonIntergator::Start() {
    using sdk::bidding::BiddingSdk;
    Log("Initializing...");
    BiddingSdk::Initialize(amazonAppId);
    BiddingSdk::SetMediationNetwork("max");
    Log("Initialized!");
    if (isTestingEnable) {
        Log("Enable test mode and logging");
        BiddingSdk::EnableTesting(true);
        BiddingSdk::EnableLogging(true);
        Log(std::string("Is test mode: ") + (BiddingSdk::IsTestMode() ? "True" : "False"));
    }
}

}  // namespace ads

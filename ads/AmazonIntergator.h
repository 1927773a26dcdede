#pragma once

#include <string>

#include "kit/SingletonMono.h"

namespace ads {

// Sets up the bidding SDK once at start-up and holds its slot ids.
class AmazonIntergator : public kit::SingletonMono<AmazonIntergator> {
  public:
    // Deployment settings (ads.bidding.*), read when the object wakes unless set before.
    std::string amazonAppId;
    std::string amazonBannerSlotId;
    std::string amzonInterstitialSlotId;
    std::string amazonRewardedVideoSlotId;
    bool isTestingEnable = false;
    bool isLog = false;  // not read

    const std::string& AmazonBannerSlotId() const { return amazonBannerSlotId; }
    const std::string& AmazonInterstitialSlotId() const { return amzonInterstitialSlotId; }
    const std::string& AmazonRewardedVideoSlotId() const { return amazonRewardedVideoSlotId; }

    // The bidding SDK receives no consent from the game.
    void SetConsent(bool isConsent) { (void)isConsent; }
    void SetConsent() {}

  protected:
    void AwakeSingleton() override;
    void Start() override;

  private:
    static void Log(const std::string& msg);
};

}  // namespace ads

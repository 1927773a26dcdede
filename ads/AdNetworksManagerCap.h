#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "ads/AdnetworksManagerExpansionBase.h"
#include "ads/EventLinks.h"
#include "engine/platform/DateTime.h"

namespace ads {

// Daily show caps per ad unit id: counts every banner load and every interstitial and rewarded
// display of the mediation SDK in the preference store, and refuses a show or a "ready" answer
// once the remote cap of the unit's id ("adShowCap_" + id) is reached. The counters are wiped
// when the day of the year changes. Wraps the AdNetworksManager as a manager extension.
class AdNetworksManagerCap : public AdnetworksManagerExpansionBase<AdNetworksManagerCap> {
  public:
    static constexpr int CAP_DEFAULT = 999999;
    static constexpr double TIME_CHECK_RESET = 120.0;
    static constexpr const char* KEY_KEYSCACHELIST = "adnmc_keys";
    static constexpr const char* kKeyLastWipe = "adnmc_time";
    static constexpr const char* kKeyCapRemote = "adShowCap_";
    // A banner whose counter reaches this is no longer shown, whatever its remote cap.
    static constexpr int kBannerLimit = 999;
    static constexpr double kBannerRetrySeconds = 3.0;

    std::string_view _typeTargetManager() const override { return "AdNetworksManager"; }

    void ShowBanner(const std::string& identifier, const std::string& placement,
                    bool isForced) override;
    void ShowInterstitial(const std::string& identifier) override;
    void ShowInterstitial(std::function<void()> onAdClosed, const std::string& identifier) override;
    void ShowRewardedVideo(std::function<void(bool)> onRewardVideoWatched,
                           const std::string& identifier, bool isForced,
                           const std::string& placement,
                           std::function<void()> onShowingError) override;
    bool IsInterstitialLoaded(const std::string& identifier) override;
    bool IsRewardedVideoReady(const std::string& name) override;
    bool RewardedVideoLoaded(const std::string& name) override;

    // Finds the cap object, if any, gives it its target and makes it the main ads controller.
    static void _OnReload();

    // "cnt_" + the id's first, second, last and second-to-last characters; "cnt_unknown" for
    // an id shorter than 2 characters.
    static std::string CounterKey(std::string_view id);
    // The remote cap of an id, CAP_DEFAULT when none is set or nothing was fetched.
    static int Cap(const std::string& id);
    static int Count(std::string_view id);
    // Day-of-year comparison of the last wipe with now (UTC); wipes when they differ.
    void CheckReset();
    void Wipe();
    // Counts one show of `id`; what the SDK events call.
    void Increment(const std::string& id, const char* what);
    // The stored last-wipe moment moves a day back, so the next check wipes.
    static void ForceWipeOnNextCheck();

    float timer = 0.0f;

  protected:
    void Start() override;
    void Update() override;
    void OnDestroySingleton() override;

  private:
    // The rewarded queries: the real manager's answer while the unit's id is below its cap.
    bool RewardedBelowCap(const std::string& name, const std::function<bool()>& query);
    // The extension's log line, marked as the counter's.
    void CapLog(const std::string& message) const { Log("###ADSCOUNTER " + message); }
    std::vector<std::string>& KeysCache();
    void Subscribe();

    std::vector<std::string> _keysCache;
    bool keysLoaded_ = false;
    EventLinks links_;
};

}  // namespace ads

#pragma once

#include <any>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Event.h"
#include "engine/ui/Geometry.h"

// Stand-in for the mediation SDK's ad formats: banners, interstitials and rewarded ads, each
// addressed by its ad unit id. Loads answer after a latency, fill or fail as the settings say,
// and the ads are drawn with our own UI as plainly marked test ads of the game's own house
// promotion. Start-up and consent live in MediationSdk.h; every call here is refused (with a
// log line) until MediationSdk::IsInitialized().
namespace sdk::mediation {

// What the SDK reports about one ad.
struct AdInfo {
    std::string networkName, adUnitIdentifier, adFormat;  // adFormat: "BANNER", "INTER", "REWARDED"
    double revenue = 0;                                   // US dollars
    std::string revenuePrecision;                         // "exact", "estimated", ...
    std::string networkPlacement, placement, creativeIdentifier;
};

struct ErrorInfo {
    int code = 0;
    std::string message;
};

// The codes of ErrorInfo.
namespace error_code {
inline constexpr int kNoFill = 204;           // no ad for this request
inline constexpr int kNoNetwork = -1009;      // no network reachable when the load finished
inline constexpr int kLoadFailed = -5001;     // the ad network failed the load
inline constexpr int kAlreadyShowing = -23;   // another full-screen ad is up
inline constexpr int kNotReady = -24;         // shown without a loaded ad
inline constexpr int kDisplayFailed = -5201;  // the loaded ad failed to display
}  // namespace error_code

struct Reward {
    std::string label;
    int amount = 0;
};

enum class BannerPosition { TopCenter, BottomCenter };

enum class AdFormat { Banner, Interstitial, Rewarded };
// "BANNER", "INTER", "REWARDED": the format text of AdInfo.
const char* AdFormatText(AdFormat format);

// The static front. Main thread only: a call from another thread is refused with a log line.
// The events may be added to and removed from any thread.
class MediationAds {
  public:
    // Banners. A created banner loads at once; it is drawn only while shown and loaded.
    static void CreateBanner(const std::string& id, BannerPosition position);
    static void SetBannerPlacement(const std::string& id, const std::string& placement);
    // Device-independent units (160 per inch); the strip spans the safe area's width.
    static void SetBannerWidth(const std::string& id, float width);
    static void ShowBanner(const std::string& id);
    static void HideBanner(const std::string& id);
    static void DestroyBanner(const std::string& id);

    static void LoadInterstitial(const std::string& id);
    static bool IsInterstitialReady(const std::string& id);
    static void ShowInterstitial(const std::string& id, const std::string& placement = "",
                                 const std::string& customData = "");

    static void LoadRewardedAd(const std::string& id);
    static bool IsRewardedAdReady(const std::string& id);
    static void ShowRewardedAd(const std::string& id, const std::string& placement = "",
                               const std::string& customData = "");

    // Values handed to the ad networks with the next requests of that ad unit.
    static void SetBannerLocalExtraParameter(const std::string& id, const std::string& key,
                                             std::any value);
    static void SetInterstitialLocalExtraParameter(const std::string& id, const std::string& key,
                                                   std::any value);
    static void SetRewardedAdLocalExtraParameter(const std::string& id, const std::string& key,
                                                 std::any value);

    // There is no debugger to open here: one log line says it was asked for.
    static void ShowMediationDebugger();

    // Whether an interstitial or rewarded ad covers the screen now (from show to close).
    static bool IsFullScreenAdShowing();
};

// Every event is raised on the main thread, except InterstitialEvents::OnAdHidden, which
// comes from a short-lived platform thread: hand it to the main thread before touching
// anything.
struct BannerEvents {
    static engine::Event<const std::string&, const AdInfo&>& OnAdLoaded();
    static engine::Event<const std::string&, const ErrorInfo&>& OnAdLoadFailed();
    static engine::Event<const std::string&, const AdInfo&>& OnAdClicked();
    static engine::Event<const std::string&, const AdInfo&>& OnAdExpanded();
    static engine::Event<const std::string&, const AdInfo&>& OnAdCollapsed();
    static engine::Event<const std::string&, const AdInfo&>& OnAdRevenuePaid();
};

struct InterstitialEvents {
    static engine::Event<const std::string&, const AdInfo&>& OnAdLoaded();
    static engine::Event<const std::string&, const ErrorInfo&>& OnAdLoadFailed();
    static engine::Event<const std::string&, const AdInfo&>& OnAdDisplayed();
    static engine::Event<const std::string&, const ErrorInfo&, const AdInfo&>& OnAdDisplayFailed();
    static engine::Event<const std::string&, const AdInfo&>& OnAdClicked();
    static engine::Event<const std::string&, const AdInfo&>& OnAdHidden();
    static engine::Event<const std::string&, const AdInfo&>& OnAdRevenuePaid();
};

struct RewardedEvents {
    static engine::Event<const std::string&, const AdInfo&>& OnAdLoaded();
    static engine::Event<const std::string&, const ErrorInfo&>& OnAdLoadFailed();
    static engine::Event<const std::string&, const AdInfo&>& OnAdDisplayed();
    static engine::Event<const std::string&, const ErrorInfo&, const AdInfo&>& OnAdDisplayFailed();
    static engine::Event<const std::string&, const AdInfo&>& OnAdClicked();
    static engine::Event<const std::string&, const AdInfo&>& OnAdHidden();
    static engine::Event<const std::string&, const Reward&, const AdInfo&>& OnAdReceivedReward();
    static engine::Event<const std::string&, const AdInfo&>& OnAdRevenuePaid();
};

struct MRecEvents {
    static engine::Event<const std::string&, const AdInfo&>& OnAdRevenuePaid();
};

// Scripts the ad formats in tests and reads what they did. The settings stay the defaults;
// the setters here override them until Reset. Events are raised by hand through the event
// functions above (AdInfoFor makes a record like the SDK's).
class AdsTestController {
  public:
    // No ads, views, counts, extra parameters or overrides; every ad event's handlers gone;
    // the platform threads joined. The start-up core has its own TestController::Reset.
    static void Reset();

    static void SetFillRate(double rate);  // 0..1
    static void SetFillSeed(std::uint32_t seed);
    static void SetLoadSeconds(double seconds);
    static void SetLoadFails(int count);     // the next `count` loads fail
    static void SetDisplayFails(int count);  // the next `count` shows fail to display
    static void SetInterstitialCloseSeconds(double seconds);
    static void SetRewardedSeconds(double seconds);

    // Finishes every load under way now, as if its latency had passed; how many there were.
    static int CompletePendingLoads();
    static int pendingLoads();

    // The full-screen ad: presses its close button (false when none is visible), ends the
    // countdown now (a rewarded ad earns its reward; an interstitial shows its close button),
    // or taps the promotion.
    static bool PressClose();
    static bool WatchToEnd();
    static bool ClickFullScreen();
    // Taps the banner of that id (false unless it is on screen).
    static bool ClickBanner(const std::string& id);

    struct FullScreenAd {
        AdFormat format = AdFormat::Interstitial;
        std::string id, placement, customData;
        bool closeVisible = false;
        bool rewardEarned = false;
        std::string countdownText;  // rewarded ads only
    };
    static std::optional<FullScreenAd> fullScreenAd();

    struct BannerAd {
        std::string id;
        BannerPosition position = BannerPosition::BottomCenter;
        std::string placement;
        float width = 0;  // as set; 0 when never set
        bool loaded = false;
        bool shown = false;  // between ShowBanner and HideBanner
        bool onScreen = false;
        engine::Rect screenRect;  // pixels, top-left origin; empty while not on screen
    };
    // A created banner; nullopt when none has that id.
    static std::optional<BannerAd> banner(const std::string& id);

    static std::optional<std::any> localExtraParameter(AdFormat format, const std::string& id,
                                                       const std::string& key);

    // Calls made per ad unit id, whether or not the SDK accepted them.
    static int loadCalls(const std::string& id);  // interstitial and rewarded loads
    static int showCalls(const std::string& id);  // banner, interstitial and rewarded shows
    static int bannerCreates(const std::string& id);
    static int bannerDestroys(const std::string& id);

    static AdInfo AdInfoFor(AdFormat format, const std::string& id);

    // Waits until every platform thread the SDK started has ended.
    static void JoinPlatformThreads();
};

namespace detail {
// The last few characters of an id or key, for log lines: never the whole value.
std::string Tag(std::string_view id);
}  // namespace detail

}  // namespace sdk::mediation

#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/ui/Geometry.h"
#include "sdk/mediation/MediationAds.h"
#include "sdk/surface/Surface.h"

namespace engine {
class Button;
class GameObject;
class Image;
class Label;
class RectTransform;
class World;
}  // namespace engine

// The test ads on screen: the banner strip and the full-screen ad. They know nothing of the
// game's theme, so they keep to neutral colours in the game's flat style and say plainly
// that they are test ads of the game's own house promotion.
namespace sdk::mediation::detail {

inline constexpr int kBannerCanvasOrder = 70;
// Above the game and its dialogs (50) and toasts (60), below native dialogs (80).
inline constexpr int kFullScreenCanvasOrder = 75;

// The standard banner's height in pixels for a screen of `dpi` (160 when unknown): 50
// device-independent units.
float BannerHeightPixels(float dpi);

// A banner's strip on its own pixel canvas, at the top or bottom edge of the safe area and as
// wide as it. It follows the screen (size, safe area, dpi) while it is active.
class BannerAdView : public engine::Behaviour {
  public:
    std::function<void()> onClick;

    void Configure(BannerPosition position, float widthDp);
    void Layout();
    // The strip in screen pixels, top-left origin.
    engine::Rect screenRect() const;
    void Click();

  protected:
    void OnEnable() override { Layout(); }
    void LateUpdate() override;

  private:
    friend BannerAdView& BuildBannerAd(engine::World& world);

    BannerPosition position_ = BannerPosition::BottomCenter;
    float widthDp_ = 0;
    std::uint64_t screenSeen_ = 0;
    engine::Ref<engine::RectTransform> strip_, edge_, creative_, logo_, title_, badge_;
    engine::Ref<engine::Label> titleLabel_, badgeLabel_;
    std::vector<engine::Ref<engine::RectTransform>> logoCells_;
};

// Builds the banner's canvas, inactive until the banner is shown and loaded.
BannerAdView& BuildBannerAd(engine::World& world);

// A full-screen ad: the house promotion, the "Test ad" mark, the close button (after a delay
// for interstitials, at once for rewarded ads) and, for rewarded ads, the countdown to the
// reward. Its timers run on real time, so a time scale of 0 does not stop them. It stacks with
// the platform's surfaces for the back key: while it is up and none of them is drawn above it,
// a press is its own, and closes it once the close button shows.
class FullScreenAdView : public surface::HostBase {
  public:
    std::function<void()> onClose;
    std::function<void()> onClick;
    std::function<void()> onRewardEarned;

    // Starts the timers: the close button after `closeSeconds` (interstitials), the reward
    // after `rewardSeconds` (rewarded ads).
    void Begin(double closeSeconds, double rewardSeconds);

    AdFormat format() const { return format_; }
    bool closeVisible() const;
    bool rewardEarned() const { return rewardEarned_; }
    std::string countdownText() const;

    // The close button's press: closes when the button shows; false otherwise.
    bool PressClose();
    // Ends the countdown (or the close button's delay) now.
    void SkipToEnd();
    void Click();

  protected:
    void Awake() override { Join(); }
    void OnDestroy() override { Leave(); }
    void Update() override;
    void LateUpdate() override;
    bool Up() const override;

  private:
    friend FullScreenAdView& BuildFullScreenAd(engine::World& world, AdFormat format);

    engine::Routine CloseAfter(double seconds);
    engine::Routine Countdown(double seconds);
    void ShowClose();
    void EarnReward();
    void FitSafeArea();

    AdFormat format_ = AdFormat::Interstitial;
    bool rewardEarned_ = false;
    bool closed_ = false;
    std::uint64_t screenSeen_ = 0;
    engine::RoutineHandle closeTimer_, countdown_;
    engine::Ref<engine::RectTransform> safeArea_;
    engine::Ref<engine::GameObject> closeButton_;
    engine::Ref<engine::Label> countdownLabel_;
    engine::Ref<engine::RectTransform> progressFill_;
};

FullScreenAdView& BuildFullScreenAd(engine::World& world, AdFormat format);

}  // namespace sdk::mediation::detail

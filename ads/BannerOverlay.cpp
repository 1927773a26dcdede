/*
 * Builds a dark strip behind the banner and keeps its size and visibility in step with the
 * manager. Start launches a routine that waits for an initialised manager and then calls Create;
 * Update polls from the beginning but does nothing until the panel exists. Both size the strip
 * through Fit, which remembers the screen generation it last fitted and returns early while that
 * is unchanged.
 */
#include "ads/BannerOverlay.h"

#include <algorithm>

#include "ads/AdNetworksManager.h"
#include "ads/BannerAdUnit.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Screen.h"
#include "engine/ui/UiBuild.h"

namespace ads::AdNetworks {

float BannerOverlay::BannerHeight() {
    return static_cast<float>(engine::Screen::Current().dpi / kDpiPerPixel);
}

float BannerOverlay::StripHeight(bool top) {
    const engine::Screen& screen = engine::Screen::Current();
    const engine::Rect safe = screen.SafeArea();
    // Safe-area y grows upwards from the bottom edge, so the top inset is what remains above yMax
    // and the bottom inset is y itself. At 160 dpi the banner is 160 / 3.2026143, about 50 pixels;
    // with a bottom inset of 34 the strip is about 84.
    const float inset = top ? static_cast<float>(screen.height) - safe.yMax() : safe.y;
    return BannerHeight() + std::max(0.0f, inset);
}

void BannerOverlay::Start() {
    StartRoutine(WaitManager());
}

engine::Routine BannerOverlay::WaitManager() {
    co_await engine::NextFrame{};
    co_await engine::NextFrame{};
    // Polls once a frame with no time limit, so this routine builds no strip until a manager is
    // initialised.
    for (;;) {
        AdNetworksManager* manager = AdNetworksManager::instance();
        if (manager != nullptr && manager->IsInitialized()) break;
        co_await engine::NextFrame{};
    }
    Create();
}

void BannerOverlay::Create() {
    AdNetworksManager* manager = AdNetworksManager::instance();
    BannerAdUnit* banner = manager != nullptr ? manager->GetBanner("") : nullptr;
    const bool top = banner != nullptr && banner->adPosition == BannerAdUnit::Position::Top;
    gameObject().SetName("[_] BannerOverlay");
    // A repeated call replaces the panel; destroying the old canvas takes its strip child with it.
    if (engine::GameObject* old = _panel.get()) gameObject().world().Destroy(*old);

    engine::GameObject& canvasObject = engine::ui::CreateChild(gameObject(), "BannerOverlayCanvas");
    auto& canvas = canvasObject.AddComponent<engine::Canvas>();
    canvas.SetSortingOrder(kSortingOrder);
    auto& scaler = canvasObject.AddComponent<engine::CanvasScaler>();
    scaler.SetUiScaleMode(engine::CanvasScaler::ScaleMode::ConstantPixelSize);
    const engine::Screen& screen = engine::Screen::Current();
    scaler.SetReferenceResolution(
        {static_cast<float>(screen.width), static_cast<float>(screen.height)});
    _panel = canvasObject.ref();

    engine::GameObject& strip = engine::ui::CreateChild(canvasObject, "ImageBannerOverlay");
    // Not a raycast target, so touches on the strip reach the controls beneath it.
    engine::ui::AddImage(strip, engine::Color{0.0f, 0.0f, 0.0f, kAlpha}).SetRaycastTarget(false);
    strip_ = strip.ref();
    top_ = top;
    // Forgets the previous strip's fit. Without this, a rebuild on an unchanged screen would make
    // Fit return early and leave the new strip unsized.
    fittedScreen_ = 0;
    Fit();
}

// A full-width strip flush with the bottom or top edge.
void BannerOverlay::Fit() {
    engine::GameObject* strip = strip_.get();
    if (strip == nullptr || fittedScreen_ == engine::Screen::generation()) return;
    fittedScreen_ = engine::Screen::generation();
    const float y = top_ ? 1.0f : 0.0f;
    auto* rt = strip->GetComponent<engine::RectTransform>();
    rt->SetLocalScale({1, 1});
    // Anchors from x 0 to 1 tie the width to the parent, so the zero in the size delta adds
    // nothing to it. The pivot on the same edge makes the height grow into the screen.
    rt->SetAnchors({0, y}, {1, y});
    rt->SetPivot({0.5f, y});
    rt->SetSizeDelta({0, StripHeight(top_)});
    rt->SetAnchoredPosition({0, 0});
}

void BannerOverlay::Update() {
    timer += engine::Time::deltaTime();
    if (timer < kFollowSeconds) return;
    timer = 0.0;
    engine::GameObject* panel = _panel.get();
    AdNetworksManager* manager = AdNetworksManager::instance();
    if (panel == nullptr || manager == nullptr) return;
    Fit();
    if (!manager->IsShowBannerOverlayAlways()) {
        const bool showing = manager->IsBannerShowing();
        if (panel->activeSelf() != showing) panel->SetActive(showing);
    } else if (!panel->activeSelf()) {
        panel->SetActive(true);
    }
}

}  // namespace ads::AdNetworks

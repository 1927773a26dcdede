#pragma once

#include <cstdint>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace engine {
class GameObject;
}

namespace ads::AdNetworks {

// A dark strip of banner height at the screen edge where the banner shows, so the banner never
// floats over the game's own controls. The manager creates it under its own object; it keeps
// its panel in step with the banner every kFollowSeconds. The strip reaches from the screen's
// edge to the banner's far side: the banner sits inside the safe area, so a cut-out or a home
// indicator below it is covered too.
class BannerOverlay : public engine::Behaviour {
  public:
    // Over every canvas of the game, just beneath the mediation SDK's banner (70), which the
    // strip lies behind.
    static constexpr int kSortingOrder = 69;
    static constexpr float kAlpha = 0.7f;
    static constexpr double kFollowSeconds = 0.25;
    // Dots per inch over this is the standard banner's height in pixels.
    static constexpr double kDpiPerPixel = 3.2026143;

    // The screen's dots per inch divided by 3.2026143, in pixels.
    static float BannerHeight();

    void Create();
    engine::GameObject* panel() const { return _panel.get(); }
    // The strip's height in pixels: the banner's and the screen edge's inset beyond it.
    static float StripHeight(bool top);

  protected:
    void Start() override;
    void Update() override;

  private:
    engine::Routine WaitManager();

    void Fit();

    engine::Ref<engine::GameObject> _panel;
    engine::Ref<engine::GameObject> strip_;
    bool top_ = false;
    std::uint64_t fittedScreen_ = 0;
    double timer = 0.0;
};

}  // namespace ads::AdNetworks

#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace engine {
class GameObject;
}

namespace ads::AdNetworks {

// A dark strip of banner height at the screen edge where the banner shows, so the banner never
// floats over the game's own controls. The manager creates it under its own object; it keeps
// its panel in step with the banner every kFollowSeconds.
class BannerOverlay : public engine::Behaviour {
  public:
    static constexpr int kSortingOrder = 125;
    static constexpr float kAlpha = 0.7f;
    static constexpr double kFollowSeconds = 0.25;
    // Dots per inch over this is the standard banner's height in pixels.
    static constexpr double kDpiPerPixel = 3.2026143;

    // The screen's dots per inch divided by 3.2026143, in pixels.
    static float BannerHeight();

    void Create();
    engine::GameObject* panel() const { return _panel.get(); }

  protected:
    void Start() override;
    void Update() override;

  private:
    engine::Routine WaitManager();

    engine::Ref<engine::GameObject> _panel;
    double timer = 0.0;
};

}  // namespace ads::AdNetworks

#pragma once

#include <functional>

#include "engine/core/Behaviour.h"

namespace engine {
class GameObject;
class RectTransform;
}  // namespace engine

namespace scene {

// The height the banner's strip takes at the bottom of the screen (the banner and the screen
// edge's inset below it), in the units of the canvas `rect` lies on.
float BannerStripUnits(const engine::RectTransform* rect);

// Keeps what its object holds above the banner's strip, so no control lies under the banner:
// a full-screen panel's lower edge is raised (Edge), or an area pinned to the bottom is moved
// up (Lift), while `when` says so (always when empty). Follows the screen.
class BannerClearance : public engine::Behaviour {
  public:
    enum class Mode { Edge, Lift };
    Mode mode = Mode::Edge;
    std::function<bool()> when;

  protected:
    void Start() override;
    void LateUpdate() override;

  private:
    void Fit();
    float fitted_ = -1.0f;
};

// Adds a BannerClearance to `panel`, which should stretch over its canvas.
void KeepClearOfBanner(engine::GameObject& panel);
// Adds one that lifts `area`, pinned to the bottom of its canvas, while `when` holds.
void LiftAboveBanner(engine::GameObject& area, std::function<bool()> when);

}  // namespace scene

#pragma once

#include "engine/core/Behaviour.h"

namespace engine {
class GameObject;
class RectTransform;
}  // namespace engine

namespace scene {

// Keeps the lower edge of a full-screen panel above the banner's strip (and the screen edge's
// inset below it), so no control of the panel lies under the banner. Follows the screen.
class BannerClearance : public engine::Behaviour {
  protected:
    void Start() override;
    void LateUpdate() override;

  private:
    void Fit();
    float fitted_ = -1.0f;
};

// The height the banner's strip takes at the bottom of the screen (the banner and the screen
// edge's inset below it), in the units of `canvas` (the canvas's own rect transform).
float BannerStripUnits(const engine::RectTransform* canvas);

// Adds a BannerClearance to `panel`, which should stretch over its canvas.
void KeepClearOfBanner(engine::GameObject& panel);

}  // namespace scene

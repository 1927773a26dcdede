#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace engine {
class CanvasScaler;
}

namespace shell {

// The width/height match for a screen aspect (width / height): minMatch at or below
// minAspect, maxMatch above maxAspect, linear in between.
float MatchForAspect(float aspect, float minAspect, float maxAspect, float minMatch,
                     float maxMatch);

// Per-canvas alternative to the ScreenScaler: sets the canvas scaler on the same object to
// MatchForAspect of the screen every frame.
class CanvasHelper : public engine::Behaviour {
  public:
    float minAspect = 0.45f;
    float maxAspect = 0.75f;
    float minMatch = 0.0f;
    float maxMatch = 1.0f;
    engine::Ref<engine::CanvasScaler> canvasScaler;

    void Apply();

  protected:
    void Start() override;
    void Update() override { Apply(); }
};

}  // namespace shell

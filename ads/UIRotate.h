#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace engine {
class RectTransform;
}

namespace ads {

// Turns its own rectangle about the screen normal at `speed` degrees per second of game time
// (negative: clockwise); it stands still while the game clock is stopped.
class UIRotate : public engine::Behaviour {
  public:
    float speed = -20.0f;

  protected:
    void Awake() override;
    void Update() override;

  private:
    engine::Ref<engine::RectTransform> rect;
};

}  // namespace ads

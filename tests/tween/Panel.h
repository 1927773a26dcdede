#pragma once

#include "engine/core/Behaviour.h"
#include "engine/ui/Color.h"
#include "engine/ui/Geometry.h"

namespace tween_test {

// Stands in for the UI components tweens and animators will drive: plain properties with
// getters and setters, and a count of writes so a test sees when a setter ran.
class Panel : public engine::Behaviour {
  public:
    float alpha() const { return alpha_; }
    void SetAlpha(float a) {
        alpha_ = a;
        ++writes;
    }
    engine::Vec2 position() const { return position_; }
    void SetPosition(engine::Vec2 p) {
        position_ = p;
        ++writes;
    }
    engine::Vec2 scale() const { return scale_; }
    void SetScale(engine::Vec2 s) {
        scale_ = s;
        ++writes;
    }
    engine::Color color() const { return color_; }
    void SetColor(engine::Color c) {
        color_ = c;
        ++writes;
    }

    int writes = 0;

  private:
    float alpha_ = 0.0f;
    engine::Vec2 position_;
    engine::Vec2 scale_{1.0f, 1.0f};
    engine::Color color_ = engine::colors::kBlack;
};

}  // namespace tween_test

#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace engine {
class GameObject;
class RectTransform;
}  // namespace engine

namespace shell {

// Fits its own panel into the screen's safe area (the part free of cut-outs and rounded
// corners) by setting the panel's anchors to that area in screen fractions. It runs only
// when called, so the scene decides when the panel follows the screen.
class SafeAreaHelper : public engine::Behaviour {
  public:
    engine::Ref<engine::RectTransform> panel;

    void ApplySafeArea();

  protected:
    void Start() override;
};

// A child "SafeArea" of a full-screen canvas, stretched over it and fitted to the safe area
// at once; content parented to it stays clear of cut-outs.
engine::GameObject& CreateSafeAreaPanel(engine::GameObject& canvas);

// Adds a SafeAreaHelper to `panel` (which should stretch over its full-screen canvas with no
// offsets) and fits it at once.
SafeAreaHelper& AddSafeAreaHelper(engine::GameObject& panel);

}  // namespace shell

/*
 * Adds speed times frame time to the local rotation of a RectTransform looked up in Awake, and
 * does nothing without one.
 */
#include "ads/UIRotate.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/RectTransform.h"

namespace ads {

void UIRotate::Awake() {
    rect = engine::MakeRef(gameObject().GetComponent<engine::RectTransform>());
}

void UIRotate::Update() {
    engine::RectTransform* rt = rect.get();
    if (rt == nullptr) return;
    const double step = engine::Time::deltaTime() * speed;
    if (step == 0.0) return;
    // fmod keeps the sign: -350 with a step of -20 becomes -10, so the angle stays within one
    // turn.
    rt->SetLocalRotation(static_cast<float>(std::fmod(rt->localRotation() + step, 360.0)));
}

}  // namespace ads

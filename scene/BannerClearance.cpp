#include "scene/BannerClearance.h"

#include "ads/BannerOverlay.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace scene {

void BannerClearance::Start() {
    Fit();
}

void BannerClearance::LateUpdate() {
    Fit();
}

float BannerStripUnits(const engine::RectTransform* canvas) {
    const engine::Canvas* c = canvas != nullptr ? canvas->canvas() : nullptr;
    const float scale = c != nullptr && c->scaleFactor() > 0.0f ? c->scaleFactor() : 1.0f;
    return ads::AdNetworks::BannerOverlay::StripHeight(false) / scale;
}

void BannerClearance::Fit() {
    auto* rt = gameObject().GetComponent<engine::RectTransform>();
    if (rt == nullptr) return;
    const float clearance = BannerStripUnits(rt);
    if (clearance == fitted_) return;
    fitted_ = clearance;
    rt->SetOffsetMin({rt->offsetMin().x, clearance});
}

void KeepClearOfBanner(engine::GameObject& panel) {
    panel.AddComponent<BannerClearance>();
}

}  // namespace scene

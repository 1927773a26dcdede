/*
 * Turns the height of the banner's strip into canvas units and writes it as a bottom offset,
 * compared again in each LateUpdate so that a changed strip, scale or condition is picked up
 * without an event.
 */
#include "scene/BannerClearance.h"

#include <utility>

#include "ads/BannerOverlay.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace scene {

float BannerStripUnits(const engine::RectTransform* rect) {
    const engine::Canvas* c = rect != nullptr ? rect->canvas() : nullptr;
    // A missing canvas or a scale of zero counts as 1; a strip of 150 at scale 1.5 gives 100
    // units.
    const float scale = c != nullptr && c->scaleFactor() > 0.0f ? c->scaleFactor() : 1.0f;
    return ads::AdNetworks::BannerOverlay::StripHeight(false) / scale;
}

void BannerClearance::Start() {
    Fit();
}

void BannerClearance::LateUpdate() {
    Fit();
}

void BannerClearance::Fit() {
    auto* rt = gameObject().GetComponent<engine::RectTransform>();
    if (rt == nullptr) return;
    const float clearance = !when || when() ? BannerStripUnits(rt) : 0.0f;
    // fitted_ starts at -1, so even a clearance of 0 is written the first time.
    if (clearance == fitted_) return;
    fitted_ = clearance;
    if (mode == Mode::Edge) {
        rt->SetOffsetMin({rt->offsetMin().x, clearance});
    } else {
        rt->SetAnchoredPosition({rt->anchoredPosition().x, clearance});
    }
}

void KeepClearOfBanner(engine::GameObject& panel) {
    panel.AddComponent<BannerClearance>();
}

void LiftAboveBanner(engine::GameObject& area, std::function<bool()> when) {
    auto& clearance = area.AddComponent<BannerClearance>();
    clearance.mode = BannerClearance::Mode::Lift;
    clearance.when = std::move(when);
}

}  // namespace scene

#include "engine/ui/CanvasGroup.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"

namespace engine {

void CanvasGroup::SetAlpha(float alpha) {
    alpha_ = std::isnan(alpha) ? 1.0f : std::clamp(alpha, 0.0f, 1.0f);
}

namespace {

// Visits the enabled groups from the object upwards until one ignores its parents.
template <class Visit>
void WalkGroups(const GameObject& object, Visit visit) {
    for (const GameObject* o = &object; o != nullptr; o = o->parent()) {
        const CanvasGroup* group = o->GetComponent<CanvasGroup>();
        if (group == nullptr || !group->enabled()) continue;
        if (!visit(*group)) return;
        if (group->ignoreParentGroups()) return;
    }
}

}  // namespace

float EffectiveAlpha(const GameObject& object) {
    float alpha = 1.0f;
    WalkGroups(object, [&](const CanvasGroup& g) {
        alpha *= g.alpha();
        return alpha > 0.0f;
    });
    return alpha;
}

bool EffectiveInteractable(const GameObject& object) {
    bool on = true;
    WalkGroups(object, [&](const CanvasGroup& g) { return on = g.interactable(); });
    return on;
}

bool EffectiveBlocksRaycasts(const GameObject& object) {
    bool on = true;
    WalkGroups(object, [&](const CanvasGroup& g) { return on = g.blocksRaycasts(); });
    return on;
}

}  // namespace engine

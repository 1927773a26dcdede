/*
 * Combines the canvas groups on an object and its ancestors into one alpha and two flags, and
 * announces changes downwards. A setter that really changes a value calls Changed(), which marks
 * the nearest rect transforms dirty, while EffectiveGroupValues() reads the hierarchy afresh on
 * each call and needs no marking.
 */
#include "engine/ui/CanvasGroup.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/ui/LayoutStamps.h"
#include "engine/ui/RectTransform.h"

namespace engine {
namespace {

// The rect transforms nearest below `object` (itself when it has one) keep the values.
void PushDown(const GameObject& object) {
    if (RectTransform* rect = object.GetComponent<RectTransform>()) {
        rect->MarkGroupsDirty();
        // Each branch ends at its first rect transform. Objects without one are stepped through,
        // so a plain object between the group and its rects does not stop the change.
        return;
    }
    for (std::size_t i = 0; i < object.childCount(); ++i) PushDown(object.GetChild(i));
}

}  // namespace

CanvasGroup::CanvasGroup() {
    ui_detail::BumpStructure();
}
CanvasGroup::~CanvasGroup() {
    ui_detail::BumpStructure();
}

void CanvasGroup::Changed() {
    PushDown(gameObject());
}

void CanvasGroup::SetAlpha(float alpha) {
    // std::clamp would let NaN through, and since NaN equals nothing, each later call would count
    // as a change; it becomes 1 instead. Comparing after clamping makes 1.5 on an opaque group a
    // no-op.
    const float clamped = std::isnan(alpha) ? 1.0f : std::clamp(alpha, 0.0f, 1.0f);
    if (clamped == alpha_) return;
    alpha_ = clamped;
    Changed();
}

void CanvasGroup::SetInteractable(bool on) {
    if (on == interactable_) return;
    interactable_ = on;
    Changed();
}

void CanvasGroup::SetBlocksRaycasts(bool on) {
    if (on == blocksRaycasts_) return;
    blocksRaycasts_ = on;
    Changed();
}

void CanvasGroup::SetIgnoreParentGroups(bool on) {
    if (on == ignoreParentGroups_) return;
    ignoreParentGroups_ = on;
    Changed();
}

GroupValues Combine(const GroupValues& above, const GroupValues& own) {
    return {above.alpha * own.alpha, above.interactable && own.interactable,
            above.blocksRaycasts && own.blocksRaycasts};
}

GroupValues EffectiveGroupValues(const GameObject& object) {
    // The enabled groups from the object upwards until one ignores its parents, then
    // combined from the outermost down, as the rect transforms' cached values are.
    std::vector<const CanvasGroup*> chain;
    for (const GameObject* o = &object; o != nullptr; o = o->parent()) {
        const CanvasGroup* group = o->GetComponent<CanvasGroup>();
        // Skipped before ignoreParentGroups() is read, so a disabled group cannot cut the chain
        // either.
        if (group == nullptr || !group->enabled()) continue;
        chain.push_back(group);
        // Comes after the push: the group that ignores its parents still contributes its own
        // values.
        if (group->ignoreParentGroups()) break;
    }
    GroupValues values;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        // Starts from 1, true, true, which is also the result without groups. An outer alpha of
        // 0.5 over an inner 0.8 gives 0.4.
        values = Combine(values, {(*it)->alpha(), (*it)->interactable(), (*it)->blocksRaycasts()});
    }
    return values;
}

float EffectiveAlpha(const GameObject& object) {
    return EffectiveGroupValues(object).alpha;
}

bool EffectiveInteractable(const GameObject& object) {
    return EffectiveGroupValues(object).interactable;
}

bool EffectiveBlocksRaycasts(const GameObject& object) {
    return EffectiveGroupValues(object).blocksRaycasts;
}

}  // namespace engine

#pragma once

#include "engine/core/Behaviour.h"

namespace engine {

class GameObject;

// Fades and locks a whole subtree: alpha multiplies down the tree, interactable and
// blocksRaycasts hold only where every group above allows them. A group with
// ignoreParentGroups starts the chain afresh. Disabled groups count as absent. A change is
// pushed to the rect transforms below, which keep the combined values.
class CanvasGroup : public Behaviour {
  public:
    CanvasGroup();
    ~CanvasGroup() override;

    float alpha() const { return alpha_; }
    // Clamped to 0..1.
    void SetAlpha(float alpha);
    bool interactable() const { return interactable_; }
    void SetInteractable(bool on);
    bool blocksRaycasts() const { return blocksRaycasts_; }
    void SetBlocksRaycasts(bool on);
    bool ignoreParentGroups() const { return ignoreParentGroups_; }
    void SetIgnoreParentGroups(bool on);

  protected:
    void OnEnable() override { Changed(); }
    void OnDisable() override { Changed(); }

  private:
    void Changed();

    float alpha_ = 1.0f;
    bool interactable_ = true;
    bool blocksRaycasts_ = true;
    bool ignoreParentGroups_ = false;
};

// The three values the groups give an object.
struct GroupValues {
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
};
// `own` under `above`: alphas multiply, the outer one first; a flag holds where both allow it.
GroupValues Combine(const GroupValues& above, const GroupValues& own);
// From the groups on the object and on its ancestors, outermost first.
GroupValues EffectiveGroupValues(const GameObject& object);

// The effective values for an object, from the groups on it and on its ancestors.
float EffectiveAlpha(const GameObject& object);
bool EffectiveInteractable(const GameObject& object);
bool EffectiveBlocksRaycasts(const GameObject& object);

}  // namespace engine

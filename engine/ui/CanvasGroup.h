#pragma once

#include "engine/core/Behaviour.h"

namespace engine {

class GameObject;

// Fades and locks a whole subtree: alpha multiplies down the tree, interactable and
// blocksRaycasts hold only where every group above allows them. A group with
// ignoreParentGroups starts the chain afresh. Disabled groups count as absent.
class CanvasGroup : public Behaviour {
  public:
    float alpha() const { return alpha_; }
    // Clamped to 0..1.
    void SetAlpha(float alpha);
    bool interactable() const { return interactable_; }
    void SetInteractable(bool on) { interactable_ = on; }
    bool blocksRaycasts() const { return blocksRaycasts_; }
    void SetBlocksRaycasts(bool on) { blocksRaycasts_ = on; }
    bool ignoreParentGroups() const { return ignoreParentGroups_; }
    void SetIgnoreParentGroups(bool on) { ignoreParentGroups_ = on; }

  private:
    float alpha_ = 1.0f;
    bool interactable_ = true;
    bool blocksRaycasts_ = true;
    bool ignoreParentGroups_ = false;
};

// The effective values for an object, from the groups on it and on its ancestors.
float EffectiveAlpha(const GameObject& object);
bool EffectiveInteractable(const GameObject& object);
bool EffectiveBlocksRaycasts(const GameObject& object);

}  // namespace engine

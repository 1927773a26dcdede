#pragma once

#include <memory>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace engine {

// What a tween animates: a key that callers use to ask about or cancel its tweens, and the
// lifetime of the object behind it. Once that object is destroyed its tweens stop without
// calling anything, so a setter never reaches freed memory. A default target is dead.
class TweenTarget {
  public:
    TweenTarget() = default;
    // Implicit, so a component or an object is its own key: Tween::IsTweening(group).
    TweenTarget(const Behaviour& behaviour) : key_(&behaviour), alive_(behaviour.lifetime()) {}
    TweenTarget(const GameObject& object) : key_(&object), object_(object.ref()) {}
    template <class T>
    TweenTarget(const Ref<T>& ref) : TweenTarget(ref ? TweenTarget(*ref.get()) : TweenTarget()) {}
    // Any other key, watched through a Lifetime that lives as long as the value does.
    TweenTarget(const void* key, const Lifetime& lifetime) : key_(key), alive_(lifetime.Watch()) {}
    TweenTarget(const void* key, std::weak_ptr<const void> alive)
        : key_(key), alive_(std::move(alive)) {}

    const void* key() const { return key_; }
    bool alive() const {
        if (key_ == nullptr) return false;
        return object_ ? true : !alive_.expired();
    }

  private:
    const void* key_ = nullptr;
    std::weak_ptr<const void> alive_;  // behaviours and plain values
    Ref<GameObject> object_;           // objects hand out their lifetime only as a Ref
};

}  // namespace engine

#pragma once

#include <concepts>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>

#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace engine {

class GameObject;
class World;

// A component of a GameObject with the engine's hooks. The world calls them in this order:
// Awake once, when the object is first active; OnEnable each time it becomes active and
// enabled; Start once, before its first Update; Update and LateUpdate every frame while
// active and enabled; OnDisable when it stops being so; OnDestroy once, at the end of the
// frame in which it was destroyed.
class Behaviour {
  public:
    Behaviour() = default;
    Behaviour(const Behaviour&) = delete;
    Behaviour& operator=(const Behaviour&) = delete;
    virtual ~Behaviour() = default;

    GameObject& gameObject() const { return *gameObject_; }
    const std::string& name() const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool isActiveAndEnabled() const;

    template <class T>
    T* GetComponent() const;

    // Starts a routine on this behaviour: it runs at once to its first wait and is stopped
    // when this behaviour is disabled or destroyed. An inactive host starts nothing.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();

    // Receives engine::SendMessage(objectName, method, text) sent to this object.
    void OnMessage(std::string method, std::function<void(const std::string&)> handler);

    std::weak_ptr<const void> lifetime() const { return lifetime_.Watch(); }

    // Its place in the order of creation: hooks of one phase run in this order.
    std::uint64_t creationOrder() const { return order_; }

  protected:
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool paused) { (void)paused; }
    virtual void OnApplicationFocus(bool focused) { (void)focused; }
    // After its object moved to another parent (called on the moved object's components).
    virtual void OnTransformParentChanged() {}

  private:
    friend class World;
    friend class GameObject;

    // Whether T keeps the base Update (or LateUpdate): naming it through T then yields the
    // base's member. Any override, public or not, makes the answer false, so only
    // behaviours that cannot have an update are left out of the per-frame lists.
    template <class T>
    static constexpr bool InheritsUpdate() {
        return requires {
            { &T::Update } -> std::same_as<void (Behaviour::*)()>;
        };
    }
    template <class T>
    static constexpr bool InheritsLateUpdate() {
        return requires {
            { &T::LateUpdate } -> std::same_as<void (Behaviour::*)()>;
        };
    }

    GameObject* gameObject_ = nullptr;
    std::uint64_t order_ = 0;  // creation order: hooks of one phase run in this order
    bool enabled_ = true;
    bool awoken_ = false;
    bool enableCalled_ = false;  // OnEnable ran and OnDisable has not yet
    bool started_ = false;
    bool pendingDestroy_ = false;
    bool destroyed_ = false;
    bool hasUpdate_ = true;  // false when its class cannot override Update
    bool hasLateUpdate_ = true;
    std::unordered_map<std::string, std::function<void(const std::string&)>> messages_;
    Lifetime lifetime_;
};

template <class T>
Ref<T> MakeRef(T* behaviour) {
    return behaviour ? Ref<T>(behaviour, behaviour->lifetime()) : Ref<T>();
}

}  // namespace engine

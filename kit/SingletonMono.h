#pragma once

#include <string>
#include <type_traits>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/TypeName.h"
#include "engine/core/World.h"

namespace kit {

// Base of every long-lived service: one registered instance per class T, kept across scene
// loads, created on first use when the scene has none. A second copy destroys itself.
// Derived classes put their set-up in AwakeSingleton and their teardown in
// OnDestroySingleton.
template <class T>
class SingletonMono : public engine::Behaviour {
  public:
    // The live instance, created when missing; none in the frame in which the previous
    // instance was destroyed (shutdown, scene unload), so callers must accept that.
    static T* instance() {
        if (_instance == nullptr) InitInstance();
        return _instance;
    }
    // The registered instance, or nullptr; unlike instance(), never creates one.
    static T* live() { return _instance; }

  protected:
    void Awake() final { Init(); }
    void OnDestroy() final {
        if (_instance == this) _instance = nullptr;
        _destroyedTime = engine::Time::time();
        _destroyedFrame = engine::Time::frameId();
        OnDestroySingleton();
    }
    virtual void AwakeSingleton() {}
    virtual void OnDestroySingleton() {}

    void Init() {
        static_assert(std::is_base_of_v<SingletonMono<T>, T>,
                      "T must derive from SingletonMono<T>");
        T* self = static_cast<T*>(this);
        if (_instance == nullptr) {
            _instance = self;
            _destroyedTime = -1.0;
            _destroyedFrame = -1;
            gameObject().world().DontDestroyOnLoad(gameObject());
            AwakeSingleton();
        } else if (_instance != self) {
            gameObject().SetActive(false);
            gameObject().world().Destroy(gameObject());
        } else {
            AwakeSingleton();
        }
    }

  private:
    static void InitInstance() {
        // An instance destroyed in this very frame is not replaced until the next one.
        if (_destroyedFrame == engine::Time::frameId()) return;
        engine::World& world = engine::World::Current();
        if (_instance != nullptr) {
            world.DontDestroyOnLoad(_instance->gameObject());
            return;
        }
        if (T* active = world.FindObjectOfType<T>()) {
            _instance = active;
            return;
        }
        if (T* loaded =
                world.FindObjectOfType<T>(/*includeInactive=*/true, /*includeTemplates=*/true)) {
            if (engine::GameObject* copy = world.Instantiate(loaded->gameObject())) {
                world.DontDestroyOnLoad(*copy);
                if (T* t = copy->GetComponent<T>()) {
                    _instance = t;
                    return;
                }
            }
        }
        engine::GameObject& object = world.Create(std::string(engine::TypeName<T>()));
        world.DontDestroyOnLoad(object);
        _instance = &object.AddComponent<T>();
    }

    static inline T* _instance = nullptr;
    // Game time of the last destruction; -1 when none was or an instance is registered.
    static inline double _destroyedTime = -1.0;
    // Its frame: "destroyed in this frame" is judged by frame, as game time stands still
    // while the time scale is 0.
    static inline std::int64_t _destroyedFrame = -1;
};

// The hidden object on which Flows runs its routines.
class HelperMono : public SingletonMono<HelperMono> {};

}  // namespace kit

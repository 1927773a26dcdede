#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace engine {

class World;
class GameObject;

// A template of an object tree: a name and a function that fills a fresh root with
// components and children. Instantiating runs the function; the hooks of the new tree
// run only once it is complete, so an Awake can see its children.
struct Prefab {
    std::string name;
    std::function<void(GameObject&)> build;
};

// A named node of the scene tree holding behaviours. Objects own their children.
class GameObject {
  public:
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;
    ~GameObject();

    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const;
    void SetActive(bool active);

    GameObject* parent() const { return parent_; }
    // Moves this object under `parent` (nullptr: a root of its current scene).
    void SetParent(GameObject* parent);
    std::size_t childCount() const { return children_.size(); }
    GameObject& GetChild(std::size_t index) const { return *children_[index]; }
    // The first child with that name, or a path of names separated by '/'.
    GameObject* FindChild(std::string_view path) const;
    GameObject& root();

    // Adds a behaviour; on an active object its Awake and OnEnable run before this returns.
    template <class T, class... Args>
    T& AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Behaviour, T>, "components derive from engine::Behaviour");
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        component->hasUpdate_ = !Behaviour::InheritsUpdate<T>();
        component->hasLateUpdate_ = !Behaviour::InheritsLateUpdate<T>();
        T& ref = *component;
        Attach(std::move(component));
        return ref;
    }

    template <class T>
    T* GetComponent() const {
        for (const auto& c : components_) {
            if (c->destroyed_) continue;
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        }
        return nullptr;
    }

    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy()) return nullptr;
        if (T* own = GetComponent<T>()) return own;
        for (const auto& child : children_) {
            if (T* found = child->GetComponentInChildren<T>(includeInactive)) return found;
        }
        return nullptr;
    }

    const std::vector<std::unique_ptr<Behaviour>>& components() const { return components_; }

    bool isPersistent() const;
    bool isTemplate() const { return isTemplate_; }
    bool isPendingDestroy() const { return pendingDestroy_; }
    const Prefab* prefab() const { return prefab_.get(); }
    World& world() const { return *world_; }

    Ref<GameObject> ref() const {
        return Ref<GameObject>(const_cast<GameObject*>(this), lifetime_.Watch());
    }

  private:
    friend class World;
    GameObject(World& world, std::string name);
    void Attach(std::unique_ptr<Behaviour> component);

    World* world_;
    std::string name_;
    GameObject* parent_ = nullptr;
    std::vector<std::unique_ptr<GameObject>> children_;
    std::vector<std::unique_ptr<Behaviour>> components_;
    std::shared_ptr<const Prefab> prefab_;
    bool activeSelf_ = true;
    bool persistent_ = false;  // meaningful on roots only
    bool pendingDestroy_ = false;
    bool isTemplate_ = false;
    Lifetime lifetime_;
};

template <class T>
T* Behaviour::GetComponent() const {
    return gameObject_->GetComponent<T>();
}

}  // namespace engine

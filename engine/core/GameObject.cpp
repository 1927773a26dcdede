/*
 * Links objects into a tree and turns changes of that tree into wake and sleep calls on the World.
 * SetActive and SetParent compare activeInHierarchy before and after their change, and only a
 * difference leads to Wake or Sleep; Attach wakes the object whenever it is active. While the
 * World's constructing_ count is above zero, these calls are held back.
 */
#include "engine/core/GameObject.h"

#include "engine/core/World.h"
#include "engine/platform/Log.h"

namespace engine {

GameObject::GameObject(World& world, std::string name) : world_(&world), name_(std::move(name)) {}

GameObject::~GameObject() = default;

// A template or switched-off ancestor makes the whole branch inactive, so a child whose own flag
// is set can still report false.
bool GameObject::activeInHierarchy() const {
    for (const GameObject* o = this; o != nullptr; o = o->parent_) {
        if (!o->activeSelf_ || o->isTemplate_) return false;
    }
    return true;
}

GameObject& GameObject::root() {
    GameObject* o = this;
    while (o->parent_ != nullptr) o = o->parent_;
    return *o;
}

bool GameObject::isPersistent() const {
    const GameObject* o = this;
    while (o->parent_ != nullptr) o = o->parent_;
    return o->persistent_;
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    const bool was = activeInHierarchy();
    activeSelf_ = active;
    const bool now = activeInHierarchy();
    if (world_->constructing_ > 0) return;  // the finished tree wakes as a whole
    if (!was && now) world_->Wake(*this);
    if (was && !now) world_->Sleep(*this);
}

void GameObject::SetParent(GameObject* parent) {
    if (parent == parent_) return;
    // Climbs from the new parent to its root; meeting this object on the way, the parent itself
    // included, means the move would close a cycle.
    for (GameObject* p = parent; p != nullptr; p = p->parent_) {
        if (p == this) {
            LogError("SetParent: '" + name_ + "' cannot become a child of its own descendant '" +
                     parent->name_ + "'");
            return;
        }
    }
    const bool was = activeInHierarchy();
    // The unique_ptr carries ownership from the old place to the new one; when it comes back null,
    // no hook runs.
    std::unique_ptr<GameObject> detached = world_->Detach(*this);
    if (detached == nullptr) return;
    world_->Adopt(std::move(detached), parent);
    // Index loop: a hook may add components.
    for (std::size_t i = 0; i < components_.size(); ++i) {
        if (!components_[i]->destroyed_) components_[i]->OnTransformParentChanged();
    }
    const bool now = activeInHierarchy();
    if (world_->constructing_ > 0) return;
    if (!was && now) world_->Wake(*this);
    if (was && !now) world_->Sleep(*this);
}

GameObject* GameObject::FindChild(std::string_view path) const {
    const std::size_t slash = path.find('/');
    const std::string_view first = path.substr(0, slash);
    for (const auto& child : children_) {
        if (child->name_ != first) continue;
        if (slash == std::string_view::npos) return child.get();
        // A dead end falls through to the next sibling of the same name: with two children 'a',
        // 'a/b' finds the 'b' under the second if the first has none.
        if (GameObject* found = child->FindChild(path.substr(slash + 1))) return found;
    }
    return nullptr;
}

void GameObject::Attach(std::unique_ptr<Behaviour> component) {
    Behaviour& b = *component;
    b.gameObject_ = this;
    components_.push_back(std::move(component));
    world_->Register(b);
    if (world_->constructing_ == 0 && activeInHierarchy()) world_->Wake(*this);
}

}  // namespace engine

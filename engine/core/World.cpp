/*
 * Keeps the object tree in lists that own its roots, and takes behaviours through wake, start,
 * update, sleep and destruction. Objects made inside a prefab or scene build are noted as they
 * appear and woken together when the outermost build ends. Destroy only queues a request;
 * FlushDestroys carries it out, moving the dead into graveyards that CollectGarbage empties once
 * the raw-pointer lists no longer mention them. Hooks may create, destroy or load while any step
 * runs, so queues are swapped out before they are walked and lists are walked by index. A mutex
 * guards the message list alone, not the rest of the state.
 */
#include "engine/core/World.h"

#include <algorithm>

#include "engine/platform/Log.h"

namespace engine {
namespace {
World* g_current = nullptr;

void ForEachPreOrder(const std::vector<std::unique_ptr<GameObject>>& roots,
                     const std::function<bool(GameObject&)>& visit);

// A false from visit ends the whole walk, not just this branch: each level passes it up to
// ForEachPreOrder. The child count is read again at each step, so children appended during the
// visit are reached.
bool VisitPreOrder(GameObject& object, const std::function<bool(GameObject&)>& visit) {
    if (!visit(object)) return false;
    for (std::size_t i = 0; i < object.childCount(); ++i) {
        if (!VisitPreOrder(object.GetChild(i), visit)) return false;
    }
    return true;
}

void ForEachPreOrder(const std::vector<std::unique_ptr<GameObject>>& roots,
                     const std::function<bool(GameObject&)>& visit) {
    for (const auto& root : roots) {
        if (!VisitPreOrder(*root, visit)) return;
    }
}
}  // namespace

// Worlds nest: the newest becomes the current one and remembers the world it displaced, so that
// its destructor can put that one back.
World::World() : previous_(g_current) {
    g_current = this;
}

World::~World() {
    // Comes before the current pointer is restored, so an OnDestroy hook that asks for
    // World::Current during teardown still gets this world if it was current.
    Clear();
    if (g_current == this) g_current = previous_;
}

World& World::Current() {
    if (g_current == nullptr) {
        LogError("World::Current: no world exists; create an engine::Engine first");
        std::abort();
    }
    return *g_current;
}

bool World::HasCurrent() {
    return g_current != nullptr;
}

// ---- creation ---------------------------------------------------------------------------

GameObject& World::Create(std::string name, GameObject* parent) {
    std::unique_ptr<GameObject> object(new GameObject(*this, std::move(name)));
    // Taken before the pointer is moved into the tree. Only the ownership moves, so the reference
    // stays good.
    GameObject& ref = *object;
    Adopt(std::move(object), parent);
    // Inside a build the object is noted for EndConstruction to wake, since its components and
    // children are still to be added.
    if (constructing_ > 0) constructed_.push_back(ref.ref());
    return ref;
}

GameObject& World::Instantiate(const Prefab& prefab, GameObject* parent) {
    // Raised before Create so that the root itself is noted, ahead of anything its build adds. A
    // nested Instantiate takes the count from 1 to 2 and back to 1, which leaves the waking to the
    // outer call.
    ++constructing_;
    GameObject& root = Create(prefab.name, parent);
    // The object keeps its own copy of the prefab, so it can be instantiated again after the
    // caller's prefab is gone.
    root.prefab_ = std::make_shared<const Prefab>(prefab);
    if (prefab.build) prefab.build(root);
    EndConstruction();
    return root;
}

GameObject* World::Instantiate(const GameObject& original, GameObject* parent) {
    if (original.prefab_ == nullptr) {
        LogError("Instantiate: '" + original.name() +
                 "' was not made from a prefab, so it cannot be copied");
        return nullptr;
    }
    // The copy is built afresh from the prefab, so changes made to the original since its creation
    // are not carried over. The local keeps the build function alive for the whole call, whatever
    // happens to the original meanwhile.
    const Prefab prefab = *original.prefab_;
    return &Instantiate(prefab, parent);
}

GameObject& World::CreateTemplate(const Prefab& prefab) {
    ++constructing_;
    std::unique_ptr<GameObject> object(new GameObject(*this, prefab.name));
    GameObject& root = *object;
    // Marked before build runs, so whatever the build adds already hangs under a template. The
    // root bypasses Create and is therefore not noted for waking.
    root.isTemplate_ = true;
    root.prefab_ = std::make_shared<const Prefab>(prefab);
    templates_.push_back(std::move(object));
    if (prefab.build) prefab.build(root);
    EndConstruction();
    return root;
}

void World::EndConstruction() {
    if (--constructing_ > 0) return;
    // The whole tree exists now: wake what is active, parents before children.
    std::vector<Ref<GameObject>> built;
    // Swapped out first because a hook run by Wake may start a build of its own, which fills and
    // empties constructed_ while this loop is still going.
    built.swap(constructed_);
    for (const Ref<GameObject>& ref : built) {
        GameObject* object = ref.get();
        // Waking a parent already wakes its active children. When a child's own turn comes, its
        // awoken_ and enableCalled_ flags keep the hooks from running twice.
        if (object != nullptr && object->activeInHierarchy()) Wake(*object);
    }
}

void World::Register(Behaviour& component) {
    component.order_ = nextOrder_++;
    behaviours_.push_back(&component);
    // The flags are read once, here, so they must be set before a component is registered.
    if (component.hasUpdate_) updaters_.push_back(&component);
    if (component.hasLateUpdate_) lateUpdaters_.push_back(&component);
}

std::unique_ptr<GameObject> World::Detach(GameObject& object) {
    Roots* owner = nullptr;
    std::string where;
    // The parent is tested first because a child is held by its parent's list whatever its other
    // flags say; the flags choose a list only for roots.
    if (object.parent_ != nullptr) {
        owner = &object.parent_->children_;
        where = "the children of '" + object.parent_->name_ + "'";
    } else if (object.isTemplate_) {
        owner = &templates_;
        where = "the templates";
    } else {
        owner = object.persistent_ ? &persistentRoots_ : &sceneRoots_;
        where = object.persistent_ ? "the roots kept across scene loads" : "the scene's roots";
    }
    auto it = std::find_if(owner->begin(), owner->end(),
                           [&](const auto& p) { return p.get() == &object; });
    if (it == owner->end()) {
        // Nothing owns it here: moving on would take ownership of nothing.
        LogError("World::Detach: '" + object.name_ + "' is not among " + where +
                 (object.world_ != this ? " (it belongs to another world)" : "") +
                 "; it is left where it is");
        return nullptr;
    }
    // Ownership is taken out before the erase, which would otherwise delete the object along with
    // its slot.
    std::unique_ptr<GameObject> detached = std::move(*it);
    owner->erase(it);
    object.parent_ = nullptr;
    return detached;
}

void World::Adopt(std::unique_ptr<GameObject> object, GameObject* parent) {
    object->parent_ = parent;
    if (parent != nullptr) {
        // Persistence belongs to roots, and a child shares the fate of its root. If it is later
        // detached and made a root again, it joins the scene's roots.
        object->persistent_ = false;
        parent->children_.push_back(std::move(object));
    } else if (object->persistent_) {
        persistentRoots_.push_back(std::move(object));
    } else {
        sceneRoots_.push_back(std::move(object));
    }
}

// ---- lifecycle steps --------------------------------------------------------------------

void World::Wake(GameObject& object) {
    // Tests only the object's own flag: callers come here with the ancestors already active. An
    // inactive object ends the descent, so its whole subtree stays asleep.
    if (!object.activeSelf_) return;
    // Index loops: a hook may add components or children while we walk.
    for (std::size_t i = 0; i < object.components_.size(); ++i) {
        Behaviour& b = *object.components_[i];
        if (b.destroyed_) continue;
        if (!b.awoken_) {
            // Set before the call, so a hook that leads back to Wake cannot run Awake a second
            // time.
            b.awoken_ = true;
            b.Awake();
            if (!object.activeInHierarchy()) return;  // Awake deactivated the object
        }
        if (b.enabled_ && !b.enableCalled_) EnableComponent(b);
        // OnEnable may have deactivated the object or an ancestor; going on would enable
        // components under an inactive object.
        if (!object.activeInHierarchy()) return;
    }
    for (std::size_t i = 0; i < object.children_.size(); ++i) {
        Wake(*object.children_[i]);
        if (!object.activeInHierarchy()) return;
    }
}

void World::EnableComponent(Behaviour& b) {
    // Set before the hook, so that if OnEnable deactivates the object, Sleep sees this component
    // as enabled and gives it the matching OnDisable.
    b.enableCalled_ = true;
    // A component switched off and on before its Start is queued twice; RunStarts skips the second
    // entry because started_ is set by then.
    if (!b.started_) pendingStart_.push_back(MakeRef(&b));
    b.OnEnable();
}

void World::Sleep(GameObject& object) {
    // The index is tested, then lowered: 3 children are visited as 2, 1, 0, and an empty list ends
    // at once without the unsigned index wrapping into the body.
    for (std::size_t i = object.children_.size(); i-- > 0;) Sleep(*object.children_[i]);
    for (std::size_t i = object.components_.size(); i-- > 0;) {
        Behaviour& b = *object.components_[i];
        if (b.enableCalled_) DisableComponent(b);
    }
}

void World::DisableComponent(Behaviour& b) {
    b.enableCalled_ = false;
    b.OnDisable();
    // Stopped after OnDisable so that routines started by that hook end too.
    routines_.StopAllOf(&b);
}

void World::DestroyTree(GameObject& object) {
    // Puts the whole tree to sleep first, so the OnDisable hooks of parents and children have run
    // before the first OnDestroy.
    Sleep(object);
    for (std::size_t i = object.children_.size(); i-- > 0;) DestroyTree(*object.children_[i]);
    for (std::size_t i = object.components_.size(); i-- > 0;) {
        Behaviour& b = *object.components_[i];
        if (b.destroyed_) continue;
        b.destroyed_ = true;
        // A behaviour that never had Awake, such as one on an object that was never active, gets
        // no OnDestroy either.
        if (b.awoken_) b.OnDestroy();
        routines_.StopAllOf(&b);
    }
}

void World::DestroyNow(GameObject& object) {
    // The hooks run while the object is still attached, so they can reach its parent and siblings.
    // Afterwards it is kept in the graveyard, because the behaviour lists still point at its
    // components.
    DestroyTree(object);
    if (std::unique_ptr<GameObject> detached = Detach(object)) {
        graveyard_.push_back(std::move(detached));
    }
}

void World::DestroyComponentNow(Behaviour& b) {
    // The component's object may have been destroyed earlier in the same flush, with the hooks
    // already run. Then only the move to the graveyard remains.
    if (!b.destroyed_) {
        if (b.enableCalled_) DisableComponent(b);
        b.destroyed_ = true;
        if (b.awoken_) b.OnDestroy();
        routines_.StopAllOf(&b);
    }
    auto& list = b.gameObject_->components_;
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == &b; });
    componentGraveyard_.push_back(std::move(*it));
    list.erase(it);
}

// Frees what was destroyed, once per flush: one pass over the update list, not one per object.
void World::CollectGarbage() {
    if (graveyard_.empty() && componentGraveyard_.empty()) return;
    const auto destroyed = [](const Behaviour* b) { return b->destroyed_; };
    // The lists must be purged before the graveyards are emptied: the test reads destroyed_
    // through pointers that would dangle afterwards.
    std::erase_if(behaviours_, destroyed);
    std::erase_if(updaters_, destroyed);
    std::erase_if(lateUpdaters_, destroyed);
    componentGraveyard_.clear();
    graveyard_.clear();
}

// ---- destruction and persistence --------------------------------------------------------

void World::Destroy(GameObject& object) {
    if (object.world_ != this) {
        LogError("Destroy: '" + object.name_ +
                 "' belongs to another world; destroy it through its own world");
        return;
    }
    // Repeated requests in one frame queue the object once.
    if (object.pendingDestroy_) return;
    object.pendingDestroy_ = true;
    destroyQueue_.push_back(object.ref());
}

void World::Destroy(Behaviour& component) {
    if (component.pendingDestroy_) return;
    component.pendingDestroy_ = true;
    destroyComponentQueue_.push_back(MakeRef(&component));
}

void World::DontDestroyOnLoad(GameObject& object) {
    GameObject& root = object.root();
    if (&root != &object) {
        Log("DontDestroyOnLoad: '" + object.name() + "' is not a root; its root '" + root.name() +
            "' is kept across scene loads");
    }
    // A scene load leaves templates alone, so they need no move.
    if (root.persistent_ || root.isTemplate_) return;
    std::unique_ptr<GameObject> moved = Detach(root);
    if (moved == nullptr) return;
    // Must stand between the two calls: Detach reads the old flag to find the object among the
    // scene's roots, and Adopt reads the new one to file it with the persistent roots.
    moved->persistent_ = true;
    Adopt(std::move(moved), nullptr);
}

// ---- queries ----------------------------------------------------------------------------

bool World::Matches(const Behaviour* b, bool includeInactive, bool includeTemplates) const {
    if (b == nullptr || b->destroyed_) return false;
    const GameObject& object = *b->gameObject_;
    if (object.activeInHierarchy()) return true;
    if (!includeInactive) return false;
    // Only the root of a template carries the mark, so an inactive object has to climb to its root
    // to learn whether it is part of one.
    const GameObject* root = &object;
    while (root->parent_ != nullptr) root = root->parent_;
    return includeTemplates || !root->isTemplate_;
}

GameObject* World::Find(std::string_view name, bool includeInactive) const {
    GameObject* found = nullptr;
    auto visit = [&](GameObject& o) {
        if (!includeInactive && !o.activeInHierarchy()) return true;  // nor under an inactive one
        // An object waiting to be destroyed is passed over, so a replacement with the same name
        // can be found in the same frame.
        if (o.name_ == name && !o.pendingDestroy_) {
            found = &o;
            return false;
        }
        return true;
    };
    ForEachPreOrder(sceneRoots_, visit);
    // The loaded scene goes first: when both lists hold the name, the scene's object wins.
    if (found == nullptr) ForEachPreOrder(persistentRoots_, visit);
    return found;
}

// Counts inactive objects as well, but not templates or objects in the graveyard.
std::size_t World::objectCount() const {
    std::size_t n = 0;
    auto count = [&](GameObject&) {
        ++n;
        return true;
    };
    ForEachPreOrder(sceneRoots_, count);
    ForEachPreOrder(persistentRoots_, count);
    return n;
}

// ---- scenes -----------------------------------------------------------------------------

void World::LoadScene(Scene scene) {
    // A second request before the first is applied replaces it; the last one wins.
    pendingScene_ = std::make_unique<Scene>(std::move(scene));
}

void World::ReloadScene() {
    LoadScene(scene_);
}

void World::LoadSceneNow(Scene scene) {
    // An immediate load cancels a request made earlier, which would otherwise replace this scene
    // at the end of the frame.
    pendingScene_.reset();
    // Last created first, so later objects go before the ones they may depend on.
    while (!sceneRoots_.empty()) DestroyNow(*sceneRoots_.back());
    CollectGarbage();
    // Set before the build, so sceneName already gives the new name to the build and to the Awake
    // hooks.
    scene_ = std::move(scene);
    // Treats the scene as one build: no object wakes until all of them exist, so an Awake can find
    // any other object of the scene.
    ++constructing_;
    if (scene_.build) scene_.build(*this);
    EndConstruction();
    sceneLoaded.Raise(scene_.name);
}

void World::ApplyPendingSceneLoad() {
    if (pendingScene_ == nullptr) return;
    // Taken out before loading, so a LoadScene called from the hooks or the build is stored as a
    // new request for the next call.
    std::unique_ptr<Scene> scene = std::move(pendingScene_);
    LoadSceneNow(std::move(*scene));
}

// ---- messages ---------------------------------------------------------------------------

void World::PostMessage(std::string objectName, std::string method, std::string text) {
    std::lock_guard lock(messagesMutex_);
    messages_.push_back({std::move(objectName), std::move(method), std::move(text)});
}

void World::DeliverMessages() {
    std::vector<Message> batch;
    {
        std::lock_guard lock(messagesMutex_);
        // Only the swap is done under the lock. A handler may call PostMessage, which takes the
        // same mutex and would deadlock if it were still held; what it posts waits for the next
        // delivery.
        batch.swap(messages_);
    }
    for (const Message& m : batch) {
        GameObject* object = Find(m.objectName);
        if (object == nullptr) {
            LogError("SendMessage: no active object named '" + m.objectName + "' for '" + m.method +
                     "'");
            continue;
        }
        int received = 0;
        for (std::size_t i = 0; i < object->components_.size(); ++i) {
            Behaviour& b = *object->components_[i];
            auto it = b.messages_.find(m.method);
            if (b.destroyed_ || it == b.messages_.end()) continue;
            ++received;
            auto handler = it->second;  // a handler may replace itself
            handler(m.text);
        }
        if (received == 0) {
            LogError("SendMessage: '" + m.objectName + "' has no receiver for '" + m.method + "'");
        }
    }
}

void SendMessage(std::string objectName, std::string method, std::string text) {
    // Needs a current world; without one, World::Current logs and aborts.
    World::Current().PostMessage(std::move(objectName), std::move(method), std::move(text));
}

// ---- frame phases -----------------------------------------------------------------------

// Start: once per behaviour, before its first Update, in the order they were enabled.
void World::RunStarts() {
    // Repeats until nothing is queued, so a behaviour enabled by another's Start gets its own
    // Start in this same phase.
    while (!pendingStart_.empty()) {
        std::vector<Ref<Behaviour>> batch;
        batch.swap(pendingStart_);
        for (const Ref<Behaviour>& ref : batch) {
            Behaviour* b = ref.get();
            // A skipped entry is dropped, not kept. A behaviour that is disabled now is queued
            // again by EnableComponent when it is next enabled.
            if (b == nullptr || b->started_ || b->pendingDestroy_ || !b->isActiveAndEnabled()) {
                continue;
            }
            b->started_ = true;
            b->Start();
        }
    }
}

// Update: creation order; behaviours created during the walk wait for their Start. Only
// behaviours whose class has an Update are listed.
void World::RunUpdates() {
    // The count is fixed up front, so behaviours registered by an Update are not visited this
    // time. Indexing also survives the reallocation that such an append may cause.
    const std::size_t n = updaters_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Behaviour* b = updaters_[i];
        if (b != nullptr && b->started_ && b->isActiveAndEnabled()) b->Update();
    }
}

// LateUpdate: as Update, after the routines of the frame.
void World::RunLateUpdates() {
    const std::size_t n = lateUpdaters_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Behaviour* b = lateUpdaters_[i];
        if (b != nullptr && b->started_ && b->isActiveAndEnabled()) b->LateUpdate();
    }
}

// Deferred destroys: in the order asked; destroys asked meanwhile join the same flush.
void World::FlushDestroys() {
    // Each round takes the queued objects first, then the components. If an OnDestroy in round 1
    // destroys another object, that one is handled in round 2.
    while (!destroyQueue_.empty() || !destroyComponentQueue_.empty()) {
        std::vector<Ref<GameObject>> objects;
        objects.swap(destroyQueue_);
        for (const Ref<GameObject>& ref : objects) {
            if (GameObject* o = ref.get()) DestroyNow(*o);
        }
        std::vector<Ref<Behaviour>> components;
        components.swap(destroyComponentQueue_);
        for (const Ref<Behaviour>& ref : components) {
            if (Behaviour* b = ref.get()) DestroyComponentNow(*b);
        }
    }
    CollectGarbage();
}

void World::BroadcastApplicationPause(bool paused) {
    // Walks all behaviours, not just the updaters, and does not ask for started_, so this hook can
    // arrive before Start.
    const std::size_t n = behaviours_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Behaviour* b = behaviours_[i];
        if (b != nullptr && b->isActiveAndEnabled()) b->OnApplicationPause(paused);
    }
}

void World::BroadcastApplicationFocus(bool focused) {
    const std::size_t n = behaviours_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Behaviour* b = behaviours_[i];
        if (b != nullptr && b->isActiveAndEnabled()) b->OnApplicationFocus(focused);
    }
}

bool World::HasPendingWork() const {
    // Needed for messages_, which other threads may be filling; the other queues are not covered
    // by it.
    std::lock_guard lock(messagesMutex_);
    return !pendingStart_.empty() || !destroyQueue_.empty() || !destroyComponentQueue_.empty() ||
           pendingScene_ != nullptr || !messages_.empty();
}

void World::Clear() {
    pendingScene_.reset();
    // Persistent roots and templates outlive the scene's objects here, so the hooks of those can
    // still use them.
    for (Roots* roots : {&sceneRoots_, &persistentRoots_, &templates_}) {
        while (!roots->empty()) DestroyNow(*roots->back());
    }
    CollectGarbage();
    routines_.Clear();
    // The queues are emptied last because the hooks run above may have added to them.
    pendingStart_.clear();
    destroyQueue_.clear();
    destroyComponentQueue_.clear();
    std::lock_guard lock(messagesMutex_);
    messages_.clear();
}

}  // namespace engine

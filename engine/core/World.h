#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Routines.h"

namespace engine {

// A scene: its name and the function that creates its objects.
struct Scene {
    std::string name;
    std::function<void(World&)> build;
};

// Every object of the process: the loaded scene's roots, the roots kept across scene
// loads, and templates (loaded but never active). Changes made while a phase walks the
// tree are safe: creation appends, destruction is deferred to the end of the frame.
class World {
  public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    static World& Current();
    static bool HasCurrent();

    // Creation. A new object is active; a root joins the loaded scene.
    GameObject& Create(std::string name, GameObject* parent = nullptr);
    GameObject& Instantiate(const Prefab& prefab, GameObject* parent = nullptr);
    // A copy of an object made from a prefab; nullptr (with a log line) for any other.
    GameObject* Instantiate(const GameObject& original, GameObject* parent = nullptr);
    GameObject& CreateTemplate(const Prefab& prefab);

    // Deferred to the end of the frame; the object's hooks still run until then.
    void Destroy(GameObject& object);
    void Destroy(Behaviour& component);
    // Keeps the object's root when another scene is loaded.
    void DontDestroyOnLoad(GameObject& object);

    // Queries, in creation order. Templates are found only when asked for.
    GameObject* Find(std::string_view name, bool includeInactive = false) const;
    template <class T>
    T* FindObjectOfType(bool includeInactive = false, bool includeTemplates = false) const {
        for (Behaviour* b : behaviours_) {
            if (!Matches(b, includeInactive, includeTemplates)) continue;
            if (auto* t = dynamic_cast<T*>(b)) return t;
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false,
                                      bool includeTemplates = false) const {
        std::vector<T*> found;
        for (Behaviour* b : behaviours_) {
            if (!Matches(b, includeInactive, includeTemplates)) continue;
            if (auto* t = dynamic_cast<T*>(b)) found.push_back(t);
        }
        return found;
    }

    // Scenes. LoadScene replaces the scene's objects at the end of the frame; persistent
    // objects and templates stay. sceneLoaded is raised once the new objects are awake.
    void LoadScene(Scene scene);
    void LoadSceneNow(Scene scene);
    void ReloadScene();
    const std::string& sceneName() const { return scene_.name; }
    Event<const std::string&> sceneLoaded;

    // Messages to a named object, safe from any thread, delivered at the next frame's start.
    void PostMessage(std::string objectName, std::string method, std::string text);

    // Frame phases, called by Engine::Step in this order.
    void DeliverMessages();
    void RunStarts();
    void RunUpdates();
    void RunLateUpdates();
    void FlushDestroys();
    void ApplyPendingSceneLoad();
    void BroadcastApplicationPause(bool paused);
    void BroadcastApplicationFocus(bool focused);

    // Whether the next frame has work regardless of time: starts, destroys, loads, messages.
    bool HasPendingWork() const;

    Routines& routines() { return routines_; }
    const Routines& routines() const { return routines_; }
    std::size_t objectCount() const;
    // How many behaviours the Update and LateUpdate phases visit: those whose class has one.
    std::size_t updateListSize() const { return updaters_.size(); }
    std::size_t lateUpdateListSize() const { return lateUpdaters_.size(); }

    // Destroys everything, persistent objects and templates included (shutdown, tests).
    void Clear();

  private:
    friend class GameObject;
    friend class Behaviour;

    using Roots = std::vector<std::unique_ptr<GameObject>>;

    bool Matches(const Behaviour* b, bool includeInactive, bool includeTemplates) const;
    void Register(Behaviour& component);
    // Takes `object` out of its owner; nullptr (logged) when the owner its links name does not
    // hold it, and then nothing changes.
    std::unique_ptr<GameObject> Detach(GameObject& object);
    void Adopt(std::unique_ptr<GameObject> object, GameObject* parent);

    // Lifecycle steps, one per rule.
    void Wake(GameObject& object);         // parent first: Awake, then OnEnable, per component
    void EnableComponent(Behaviour& b);    // OnEnable and queue Start
    void Sleep(GameObject& object);        // children first, in reverse: OnDisable
    void DisableComponent(Behaviour& b);   // OnDisable and stop its routines
    void DestroyTree(GameObject& object);  // Sleep, then OnDestroy children first
    void DestroyNow(GameObject& object);
    void DestroyComponentNow(Behaviour& b);
    void CollectGarbage();
    void EndConstruction();

    Roots sceneRoots_;
    Roots persistentRoots_;
    Roots templates_;
    std::vector<Behaviour*> behaviours_;  // creation order
    // The behaviours whose class has an Update (LateUpdate), in creation order.
    std::vector<Behaviour*> updaters_;
    std::vector<Behaviour*> lateUpdaters_;
    Roots graveyard_;  // destroyed this flush, freed by CollectGarbage
    std::vector<std::unique_ptr<Behaviour>> componentGraveyard_;
    std::vector<Ref<Behaviour>> pendingStart_;
    std::vector<Ref<GameObject>> destroyQueue_;
    std::vector<Ref<Behaviour>> destroyComponentQueue_;
    std::vector<Ref<GameObject>> constructed_;
    int constructing_ = 0;
    std::uint64_t nextOrder_ = 1;
    Scene scene_;
    std::unique_ptr<Scene> pendingScene_;
    Routines routines_;

    struct Message {
        std::string objectName;
        std::string method;
        std::string text;
    };
    mutable std::mutex messagesMutex_;
    std::vector<Message> messages_;

    World* previous_ = nullptr;
};

// Sends `text` to every receiver of `method` on the active object named `objectName`
// (Behaviour::OnMessage). Safe from any thread; delivered at the start of the next frame.
void SendMessage(std::string objectName, std::string method, std::string text);

}  // namespace engine

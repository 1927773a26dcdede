/*
 * Pins down which hooks a behaviour receives, and in what order, as objects are created, toggled,
 * reparented and destroyed. Recorders write into the fixture's log, StepFrames advances the
 * engine, and Take empties the log between checks, so each expectation covers just the steps since
 * the previous one. Activation changes call hooks at once, while Start, the updates and the
 * teardown of destroyed objects wait for a frame. The last test looks mainly at the sizes of the
 * world's update lists.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "tests/core/Recorder.h"

using engine::Engine;
using engine::GameObject;
using testing_support::Recorder;
using Hooks = std::vector<std::string>;

class Lifecycle : public ::testing::Test {
  protected:
    Hooks log;  // outlives the engine, whose teardown still records hooks
    Engine engine;
    engine::World& world = engine.world();

    Recorder& Add(GameObject& object, const std::string& tag) {
        return object.AddComponent<Recorder>(log, tag);
    }
    // Leaves log empty but in place, so recorders holding a reference to it keep writing to the
    // same list.
    Hooks Take() { return std::exchange(log, {}); }
};

TEST_F(Lifecycle, HooksRunInFrameOrderFromCreationToDestruction) {
    GameObject& a = world.Create("a");
    Add(a, "a");
    EXPECT_EQ(Take(), (Hooks{"a.Awake", "a.OnEnable"}));

    engine.StepFrames(2);
    EXPECT_EQ(Take(), (Hooks{"a.Start", "a.Update", "a.LateUpdate", "a.Update", "a.LateUpdate"}));

    engine.SetApplicationPaused(true);
    engine.SetApplicationFocused(false);
    EXPECT_EQ(Take(), (Hooks{"a.Pause", "a.Blur"}));

    world.Destroy(a);
    EXPECT_EQ(world.Find("a"), nullptr) << "an object waiting to be destroyed is not found";
    engine.StepFrames(1);
    // Destroy is deferred: the frame still updates it, then it is torn down at the end.
    EXPECT_EQ(Take(), (Hooks{"a.Update", "a.LateUpdate", "a.OnDisable", "a.OnDestroy"}));
    engine.StepFrames(1);
    EXPECT_TRUE(Take().empty());
}

TEST_F(Lifecycle, PrefabTreeWakesParentFirstAfterItIsBuilt) {
    // The builder receives the root and creates the child under it while no hook has run yet. Its
    // last step logs "built", so finding that entry ahead of both Awakes proves that waking waits
    // for the whole tree.
    engine::Prefab prefab{"panel", [&](GameObject& root) {
                              Add(root, "root");
                              GameObject& child = world.Create("child", &root);
                              Add(child, "child");
                              log.push_back("built");
                          }};
    GameObject& panel = world.Instantiate(prefab);
    EXPECT_EQ(Take(),
              (Hooks{"built", "root.Awake", "root.OnEnable", "child.Awake", "child.OnEnable"}));

    // Deactivating: children first, in reverse; reactivating: parent first, no second Awake.
    panel.SetActive(false);
    EXPECT_EQ(Take(), (Hooks{"child.OnDisable", "root.OnDisable"}));
    panel.SetActive(true);
    EXPECT_EQ(Take(), (Hooks{"root.OnEnable", "child.OnEnable"}));

    world.Destroy(panel);
    engine.StepFrames(1);
    // No frame has run before this one, so the doomed panel still gets its Start and updates.
    // Teardown then goes child first in two passes: OnDisable for the whole tree, then OnDestroy.
    EXPECT_EQ(Take(), (Hooks{"root.Start", "child.Start", "root.Update", "child.Update",
                             "root.LateUpdate", "child.LateUpdate", "child.OnDisable",
                             "root.OnDisable", "child.OnDestroy", "root.OnDestroy"}));
    EXPECT_EQ(world.objectCount(), 0u);
}

TEST_F(Lifecycle, InactiveObjectWaitsForActivationAndDisabledComponentForEnable) {
    GameObject& hidden = world.Create("hidden");
    // Deactivated before the recorder is added; in the other order Awake and OnEnable would run at
    // once, as they do for the shown object.
    hidden.SetActive(false);
    Add(hidden, "h");
    GameObject& shown = world.Create("shown");
    Recorder& off = Add(shown, "off");
    EXPECT_EQ(Take(), (Hooks{"off.Awake", "off.OnEnable"}));
    off.SetEnabled(false);
    EXPECT_EQ(Take(), (Hooks{"off.OnDisable"}));

    engine.StepFrames(1);
    EXPECT_TRUE(Take().empty()) << "no Start or Update while inactive or disabled";

    hidden.SetActive(true);
    off.SetEnabled(true);
    EXPECT_EQ(Take(), (Hooks{"h.Awake", "h.OnEnable", "off.OnEnable"}));
    engine.StepFrames(1);
    // Both still owe their Start, since neither was active and enabled in an earlier frame. The h
    // hooks come first although off woke first, so the order is not that of waking.
    EXPECT_EQ(Take(), (Hooks{"h.Start", "off.Start", "h.Update", "off.Update", "h.LateUpdate",
                             "off.LateUpdate"}));
}

TEST_F(Lifecycle, DestroyingAnInactiveNeverAwokenObjectSkipsItsHooks) {
    GameObject& hidden = world.Create("hidden");
    hidden.SetActive(false);
    Add(hidden, "h");
    // The recorder never woke, so there is no OnDisable or OnDestroy to balance an Awake.
    world.Destroy(hidden);
    engine.StepFrames(1);
    EXPECT_TRUE(Take().empty());
}

// A behaviour that changes the tree from inside its own Update.
class Spawner : public engine::Behaviour {
  public:
    // Must be set after AddComponent and before the first frame, because Update dereferences it.
    Hooks* log = nullptr;
    int frames = 0;

  protected:
    void Update() override {
        ++frames;
        // Acts in the first Update alone. Destroy is deferred, so this object is still alive when
        // the call returns.
        if (frames == 1) {
            GameObject& spawned = gameObject().world().Create("spawned");
            spawned.AddComponent<Recorder>(*log, "s");
            gameObject().world().Destroy(gameObject());
        }
    }
};

TEST_F(Lifecycle, ChangesDuringUpdateAreSafeAndDeferred) {
    GameObject& root = world.Create("spawner");
    Spawner& spawner = root.AddComponent<Spawner>();
    spawner.log = &log;
    engine.StepFrames(1);
    // The new object is awake at once, but starts and updates only from the next frame.
    EXPECT_EQ(Take(), (Hooks{"s.Awake", "s.OnEnable"}));
    EXPECT_EQ(world.Find("spawner"), nullptr);
    engine.StepFrames(1);
    EXPECT_EQ(Take(), (Hooks{"s.Start", "s.Update", "s.LateUpdate"}));
}

TEST_F(Lifecycle, ReparentingUnderAnInactiveParentDisables) {
    GameObject& off = world.Create("off");
    off.SetActive(false);
    GameObject& child = world.Create("child");
    Add(child, "c");
    Take();
    child.SetParent(&off);
    // Activity has two parts: the child's own flag stays set while the inactive parent makes it
    // inactive in the hierarchy, which is why detaching it later brings OnEnable back without
    // another SetActive.
    EXPECT_FALSE(child.activeInHierarchy());
    EXPECT_TRUE(child.activeSelf());
    EXPECT_EQ(Take(), (Hooks{"c.OnDisable"}));
    child.SetParent(nullptr);
    EXPECT_EQ(Take(), (Hooks{"c.OnEnable"}));
    off.SetParent(&off);  // refused with a log line, nothing changes
    EXPECT_EQ(off.parent(), nullptr);
}

// Update lists hold only classes with an update of their own, however it is declared; the
// hooks of those that stay keep their order.
class NoHooks : public engine::Behaviour {};
class OnlyStart : public engine::Behaviour {
  protected:
    void Start() override {}
};
class PrivateUpdate : public engine::Behaviour {
  public:
    int updates = 0;

  private:
    void Update() override { ++updates; }
};
class InheritedUpdate : public PrivateUpdate {};
class PublicLateUpdate : public engine::Behaviour {
  public:
    int lateUpdates = 0;
    void LateUpdate() override { ++lateUpdates; }
};

TEST_F(Lifecycle, UpdateListsHoldOnlyBehavioursThatHaveAnUpdate) {
    GameObject& object = world.Create("object");
    object.AddComponent<NoHooks>();
    object.AddComponent<OnlyStart>();
    auto& own = object.AddComponent<PrivateUpdate>();
    auto& inherited = object.AddComponent<InheritedUpdate>();
    auto& late = object.AddComponent<PublicLateUpdate>();
    Add(object, "r");
    // The sizes are right before any frame has run, so the lists are filled as components are
    // added.
    EXPECT_EQ(world.updateListSize(), 3u) << "the private, the inherited and the recorder";
    EXPECT_EQ(world.lateUpdateListSize(), 2u) << "the public one and the recorder";
    Take();
    engine.StepFrames(2);
    EXPECT_EQ(own.updates, 2);
    EXPECT_EQ(inherited.updates, 2);
    EXPECT_EQ(late.lateUpdates, 2);
    EXPECT_EQ(Take(), (Hooks{"r.Start", "r.Update", "r.LateUpdate", "r.Update", "r.LateUpdate"}));

    world.Destroy(object);
    engine.StepFrames(1);
    EXPECT_EQ(world.updateListSize(), 0u);
    EXPECT_EQ(world.lateUpdateListSize(), 0u);
}

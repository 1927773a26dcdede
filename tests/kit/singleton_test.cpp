/*
 * Checks how a per-class singleton component is found, created, kept across scenes and replaced
 * after destruction. Two classes derive from the same template, and the tests step an Engine to
 * move between frames. The frame matters because destruction takes effect at the end of one, and a
 * replacement is withheld until the next.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "kit/SingletonMono.h"

using engine::Engine;

namespace {

struct Counts {
    int awakeSingleton = 0;
};
// Global because AwakeSingleton runs inside components the engine creates. SetUp clears it, or
// counts would add up over tests.
Counts g_counts;

// The class passes itself to the base template, so Service and Other get separate base classes and
// with them separate static state.
class Service : public kit::SingletonMono<Service> {
  protected:
    void AwakeSingleton() override { ++g_counts.awakeSingleton; }
};

class Other : public kit::SingletonMono<Other> {};

}  // namespace

class Singletons : public ::testing::Test {
  protected:
    Engine engine;
    // Bound to the engine declared above it, so the two members must keep this order.
    engine::World& world = engine.world();
    void SetUp() override { g_counts = {}; }
};

TEST_F(Singletons, FirstSceneCopyWinsAndPersistsTheSecondDestroysItself) {
    engine::GameObject& first = world.Create("First");
    Service& a = first.AddComponent<Service>();
    engine::GameObject& second = world.Create("Second");
    second.AddComponent<Service>();

    EXPECT_EQ(Service::instance(), &a);
    EXPECT_TRUE(first.isPersistent());
    // The copy is switched off at once, while the object itself goes only when the frame is
    // stepped.
    EXPECT_FALSE(second.activeSelf());
    EXPECT_EQ(g_counts.awakeSingleton, 1) << "the copy never runs AwakeSingleton";
    engine.StepFrames(1);
    // Looked up by name, since `second` should not be used once its object may be gone.
    EXPECT_EQ(world.Find("Second", true), nullptr);

    world.LoadSceneNow({"Next", {}});
    EXPECT_EQ(Service::instance(), &a) << "survives a scene load";
}

TEST_F(Singletons, FirstAccessCreatesAPersistentObjectNamedAfterTheClass) {
    Service* s = Service::instance();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->gameObject().name(), "Service");
    EXPECT_TRUE(s->gameObject().isPersistent());
    EXPECT_EQ(g_counts.awakeSingleton, 1);
    EXPECT_EQ(Service::instance(), s);
    // Asking twice must leave one object: the second call returns the registered instance instead
    // of creating another.
    EXPECT_EQ(world.FindObjectsOfType<Service>().size(), 1u);
}

TEST_F(Singletons, NoReplacementInTheFrameOfDestructionANewOneTheNextFrame) {
    Service* s = Service::instance();
    engine.StepFrames(1);
    world.Destroy(s->gameObject());
    engine.StepFrames(1);  // destroyed at the end of this frame
    // The frame counter has not moved since the destruction, so instance() returns null here.
    // Callers must be ready for that even though it normally creates the object.
    EXPECT_EQ(Service::instance(), nullptr);
    EXPECT_EQ(world.FindObjectOfType<Service>(true), nullptr) << "nothing created";

    engine.StepFrames(1);
    Service* next = Service::instance();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->gameObject().name(), "Service");
    EXPECT_EQ(g_counts.awakeSingleton, 2);
}

TEST_F(Singletons, SameFrameRuleHoldsWhileTheGameIsPaused) {
    engine::Time::SetTimeScale(0.0);  // game time stands still
    Service* s = Service::instance();
    engine.StepFrames(1);
    world.Destroy(s->gameObject());
    engine.StepFrames(2);
    // The first step carries out the destruction and the second starts a later frame. With game
    // time frozen, a rule based on time would still see the same moment and return null.
    EXPECT_NE(Service::instance(), nullptr) << "a later frame, though at the same game time";
}

TEST_F(Singletons, InactiveAndTemplateInstancesAreCopied) {
    world.CreateTemplate(
        {"ServicePrefab", [](engine::GameObject& root) { root.AddComponent<Other>(); }});
    Other* other = Other::instance();
    ASSERT_NE(other, nullptr);
    // The name shows where the object came from: one built from scratch would be called after the
    // class, while a copy of the template keeps the template's name.
    EXPECT_EQ(other->gameObject().name(), "ServicePrefab");
    EXPECT_FALSE(other->gameObject().isTemplate());
    EXPECT_TRUE(other->gameObject().isPersistent());
    EXPECT_TRUE(other->gameObject().activeInHierarchy());
}

TEST_F(Singletons, AnActiveObjectNotYetAwakeIsFoundAndRegistered) {
    engine::Prefab prefab{"Holder", [](engine::GameObject& root) { root.AddComponent<Other>(); }};
    engine::GameObject& holder = world.Instantiate(prefab);
    // No frame is stepped after Instantiate, so the lookup itself has to find the component and
    // register it, not wait for it to wake.
    EXPECT_EQ(Other::instance(), holder.GetComponent<Other>());
    EXPECT_TRUE(holder.isPersistent());
}

TEST_F(Singletons, LiveNamesTheRegisteredInstanceAndNeverCreatesOne) {
    EXPECT_EQ(Service::live(), nullptr);
    EXPECT_EQ(world.FindObjectOfType<Service>(true), nullptr) << "asking created nothing";
    Service* s = Service::instance();
    EXPECT_EQ(Service::live(), s);
    world.Create("Copy").AddComponent<Service>();
    // The copy must not overwrite the registration on its way in, nor clear it when it steps
    // aside.
    EXPECT_EQ(Service::live(), s) << "a copy that steps aside is not the live one";
    world.Destroy(s->gameObject());
    engine.StepFrames(1);
    EXPECT_EQ(Service::live(), nullptr);
    EXPECT_EQ(Other::live(), nullptr) << "one per class";
}

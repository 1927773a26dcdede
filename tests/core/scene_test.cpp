/*
 * Exercises what a World does around scenes: finding objects by name or type, replacing the scene,
 * delivering messages and removing one component. Game supplies a scene with an active board and
 * an inactive child, and its build counter tells successive loads apart. LoadSceneNow builds at
 * once, while ReloadScene, SendMessage and Destroy leave their work to the next StepFrames.
 * Recorder logs show the order of teardown and rebuilding.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/platform/Log.h"
#include "tests/core/Recorder.h"

using engine::Engine;
using engine::GameObject;
using testing_support::Recorder;
using Hooks = std::vector<std::string>;

namespace {
class Marker : public engine::Behaviour {};
class Other : public engine::Behaviour {};
}  // namespace

class Scenes : public ::testing::Test {
  protected:
    Hooks log;  // outlives the engine, whose teardown still records hooks
    Engine engine;
    engine::World& world = engine.world();
    int builds = 0;

    engine::Scene Game() {
        // Captures the fixture, so the scene must not be built after the fixture is gone. Each
        // build raises the counter first, which names the recorders board1, board2 and so on.
        return {"Game", [this](engine::World& w) {
                    ++builds;
                    GameObject& board = w.Create("Board");
                    board.AddComponent<Recorder>(log, "board" + std::to_string(builds));
                    GameObject& hidden = w.Create("Hidden", &board);
                    hidden.SetActive(false);
                    hidden.AddComponent<Marker>();
                }};
    }
};

TEST_F(Scenes, FindByNameAndTypeRespectActivity) {
    world.LoadSceneNow(Game());
    GameObject* board = world.Find("Board");
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(world.Find("Hidden"), nullptr);
    EXPECT_NE(world.Find("Hidden", /*includeInactive=*/true), nullptr);
    EXPECT_EQ(board->FindChild("Hidden"), world.Find("Hidden", true));

    EXPECT_EQ(world.FindObjectOfType<Marker>(), nullptr);
    EXPECT_NE(world.FindObjectOfType<Marker>(/*includeInactive=*/true), nullptr);
    EXPECT_EQ(world.FindObjectsOfType<Recorder>().size(), 1u);
    EXPECT_EQ(world.FindObjectOfType<Other>(true), nullptr);

    world.CreateTemplate({"Template", [](GameObject& root) { root.AddComponent<Other>(); }});
    EXPECT_EQ(world.FindObjectOfType<Other>(true), nullptr) << "templates only when asked";
    Other* templ = world.FindObjectOfType<Other>(true, /*includeTemplates=*/true);
    ASSERT_NE(templ, nullptr);
    // Works from a template, which a prefab made, and gives an active object; the hand-built board
    // below gives null.
    GameObject* copy = world.Instantiate(templ->gameObject());
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->activeInHierarchy());
    EXPECT_EQ(world.FindObjectOfType<Other>(), copy->GetComponent<Other>());
    EXPECT_EQ(world.Instantiate(*board), nullptr) << "only prefab-made objects can be copied";
}

// An object under an inactive parent is inactive too: a search for active objects passes
// over it to a later one of the same name.
TEST_F(Scenes, FindPassesOverObjectsUnderAnInactiveParent) {
    GameObject& dialog = world.Create("Dialog");
    // Creates Card under Dialog first, then ButtonOk under Card, so the button is two levels below
    // the object that gets deactivated.
    GameObject& buried = world.Create("ButtonOk", &world.Create("Card", &dialog));
    dialog.SetActive(false);
    EXPECT_EQ(world.Find("ButtonOk"), nullptr);
    EXPECT_EQ(world.Find("Card"), nullptr);
    EXPECT_EQ(world.Find("ButtonOk", /*includeInactive=*/true), &buried);
    GameObject& shown = world.Create("ButtonOk");
    EXPECT_EQ(world.Find("ButtonOk"), &shown);
    dialog.SetActive(true);
    EXPECT_EQ(world.Find("ButtonOk"), &buried) << "the first in creation order again";
}

TEST_F(Scenes, ReloadKeepsPersistentObjectsAndRaisesSceneLoaded) {
    std::vector<std::string> loaded;
    // Runs after the new scene is built and the old one is gone: the first load finds board1
    // alone, giving Game:1, and the reload finds board2 and the keeper, giving Game:2.
    world.sceneLoaded.Add([&](const std::string& name) {
        loaded.push_back(name + ":" + std::to_string(world.FindObjectsOfType<Recorder>().size()));
    });
    world.LoadSceneNow(Game());
    GameObject& keeper = world.Create("Keeper");
    keeper.AddComponent<Recorder>(log, "keeper");
    GameObject& child = world.Create("Child", &keeper);
    world.DontDestroyOnLoad(child);  // keeps its root
    EXPECT_TRUE(keeper.isPersistent());
    engine.StepFrames(1);
    log.clear();

    world.ReloadScene();
    EXPECT_EQ(builds, 1) << "a load waits for the end of the frame";
    engine.StepFrames(1);
    EXPECT_EQ(builds, 2);
    // The old scene gets its full frame and is torn down before the new board wakes. The keeper
    // receives no disable or destroy hook, and board2 has no Start yet because the load came after
    // the updates.
    EXPECT_EQ(log,
              (Hooks{"board1.Update", "keeper.Update", "board1.LateUpdate", "keeper.LateUpdate",
                     "board1.OnDisable", "board1.OnDestroy", "board2.Awake", "board2.OnEnable"}));
    EXPECT_EQ(loaded, (std::vector<std::string>{"Game:1", "Game:2"}));
    EXPECT_NE(world.Find("Keeper"), nullptr);
    EXPECT_NE(world.Find("Child"), nullptr);
    EXPECT_EQ(world.sceneName(), "Game");
}

TEST_F(Scenes, MessagesReachReceiversOnTheNextFrameFromAnyThread) {
    engine::log::Capture capture;
    GameObject& target = world.Create("Bridge");
    auto& receiver = target.AddComponent<Marker>();
    std::vector<std::string> got;
    receiver.OnMessage("OnAnswer", [&](const std::string& text) { got.push_back(text); });

    // Joined before the second send, which fixes the order of the two messages.
    std::thread([] { engine::SendMessage("Bridge", "OnAnswer", "from a thread"); }).join();
    engine::SendMessage("Bridge", "OnAnswer", "second");
    // Neither this message nor the next can be delivered; each leaves a log line and does not hold
    // up the valid ones.
    engine::SendMessage("Bridge", "Unknown", "x");
    engine::SendMessage("Nobody", "OnAnswer", "x");
    EXPECT_TRUE(got.empty());
    engine.StepFrames(1);
    EXPECT_EQ(got, (std::vector<std::string>{"from a thread", "second"}));
    EXPECT_TRUE(capture.Contains("'Bridge' has no receiver for 'Unknown'"));
    EXPECT_TRUE(capture.Contains("no active object named 'Nobody'"));
}

TEST_F(Scenes, DestroyingAComponentLeavesTheObject) {
    GameObject& object = world.Create("Holder");
    Recorder& r = object.AddComponent<Recorder>(log, "r");
    object.AddComponent<Marker>();
    // Takes the component, not its object, and is deferred like the destruction of an object.
    world.Destroy(r);
    engine.StepFrames(1);
    EXPECT_EQ(object.GetComponent<Recorder>(), nullptr);
    EXPECT_NE(object.GetComponent<Marker>(), nullptr);
    EXPECT_EQ(log.back(), "r.OnDestroy");
}

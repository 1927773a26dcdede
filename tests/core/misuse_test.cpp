// Impossible paths fail loudly: a clear line, then a stop or a refusal, never a wild pointer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/platform/Log.h"
#include "tests/core/Recorder.h"

namespace {

using engine::GameObject;
using testing_support::Recorder;

class Marker : public engine::Behaviour {
  public:
    int value = 7;
};

using RefDeathTest = ::testing::Test;

TEST_F(RefDeathTest, DereferencingAMissingOrDestroyedObjectAbortsWithItsType) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    engine::Engine engine;
    Marker& marker = engine.world().Create("Marked").AddComponent<Marker>();
    const engine::Ref<Marker> ref = engine::MakeRef(&marker);
    EXPECT_EQ(&*ref, &marker);
    EXPECT_EQ(ref->value, 7);

    const char* message = "Ref<Marker>: dereferenced, but the object is missing or destroyed";
    const engine::Ref<Marker> empty;
    EXPECT_DEATH((void)*empty, message);
    EXPECT_DEATH((void)empty->value, message);

    engine.world().Destroy(marker.gameObject());
    engine.StepFrames(1);
    ASSERT_EQ(ref.get(), nullptr);
    EXPECT_DEATH((void)*ref, message);
    EXPECT_DEATH((void)ref->value, message);
    // Even a quiet log says why the process stopped.
    EXPECT_DEATH(
        {
            engine::log::SetQuiet(true);
            (void)*ref;
        },
        message);
}

// An object handed to a world that does not hold it is refused with a line naming it, and
// stays untouched where it lives.
TEST(WorldMisuse, AnObjectOfAnotherWorldIsNeitherDestroyedNorMoved) {
    std::vector<std::string> hooks;
    engine::Engine engine;
    engine::World& home = engine.world();
    GameObject& stranger = home.Create("Stranger");
    stranger.AddComponent<Recorder>(hooks, "stranger");
    {
        engine::World other;
        engine::log::Capture log;
        other.DontDestroyOnLoad(stranger);
        EXPECT_TRUE(
            log.Contains("World::Detach: 'Stranger' is not among the scene's roots (it "
                         "belongs to another world); it is left where it is"));
        other.Destroy(stranger);
        other.FlushDestroys();
        EXPECT_TRUE(log.Contains("Destroy: 'Stranger' belongs to another world"));
    }
    EXPECT_EQ(home.Find("Stranger"), &stranger);
    EXPECT_FALSE(stranger.isPendingDestroy());
    EXPECT_EQ(hooks, (std::vector<std::string>{"stranger.Awake", "stranger.OnEnable"}));

    home.LoadSceneNow({"Next", [](engine::World&) {}});
    EXPECT_EQ(home.Find("Stranger"), nullptr) << "still a scene object of its own world";
}

}  // namespace

// The game scene starts the app services once per run: the check after the first frame,
// one fetch, and the board reading the values it brought.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/platform/Device.h"
#include "engine/platform/Log.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Settings.h"
#include "game/board/GameManager.h"
#include "game/board/SudokuManager.h"
#include "scene/GameScene.h"
#include "sdk/firebase/TestController.h"
#include "services/consent_config/FirebaseRemoteConfigController.h"
#include "tests/support/GameData.h"
#include "tests/support/TempDir.h"

namespace {

using sdk::firebase::FetchOutcome;
using sdk::firebase::TestController;

class FirebaseScene : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::log::SetQuiet(true);
        TestController::Reset();
        // No request may leave the machine: the remote text goes to a closed loopback port.
        engine::Settings::LoadJson({{"shell", {{"remote_text_url", "http://127.0.0.1:9/"}}},
                                    {"sdk", {{"firebase", {{"remote_config_url", ""}}}}}});
        ASSERT_TRUE(
            testing_support::OpenGameData(dir_.path(), "firebase-scene", NINEFOLD_SOURCE_ROOT)
                .ok());
    }
    void TearDown() override {
        TestController::Reset();
        world_.Clear();
        engine::Prefs::Close();
        engine::Device::ResetForTests();
        engine::Settings::Reset();
        engine::log::SetQuiet(false);
    }
    // Waits for the workers after each frame, so that a result is ready for the next one. Stepping
    // all n frames at once could finish before a worker does.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            engine_.StepFrames(1);
            TestController::WaitForWorkers();
        }
    }

    testing_support::TempDir dir_;
    engine::Engine engine_;
    engine::World& world_ = engine_.world();
};

TEST_F(FirebaseScene, TheSceneStartsTheServicesOnceAfterTheFirstFrame) {
    // Scripts a single key, so the other value read below has to come from the registered
    // defaults.
    TestController::ScriptNextFetch(FetchOutcome::Succeeds({{"submit_score_in_midgame", "true"}}));
    world_.LoadSceneNow(scene::GameScene());
    Frames(1);
    // One frame in, the check has not yet been made; it follows in the frames below.
    EXPECT_EQ(TestController::DependencyChecks(), 0);
    Frames(10);
    auto* remote = services::FirebaseRemoteConfigController::instance();
    ASSERT_NE(remote, nullptr);
    EXPECT_TRUE(remote->isUpdated());
    EXPECT_EQ(remote->GetValue<std::string>("rewarded_count_1", ""), "2")
        << "the built-in defaults are registered";
    EXPECT_TRUE(game::SudokuManager::intance->IsSubmitScoreInMidgame());

    // A second load in the same run, with no new fetch scripted.
    world_.LoadSceneNow(scene::GameScene());
    Frames(10);
    EXPECT_EQ(services::FirebaseRemoteConfigController::instance(), remote)
        << "the services survive the scene load";
    EXPECT_EQ(TestController::DependencyChecks(), 1);
    EXPECT_EQ(TestController::Fetches(), 1);
}

}  // namespace

// The game scene's ads with the real manager over the SDK stand-in: the units the scene
// configures, and a full-screen ad or the loading screen covering the board.
#include <gtest/gtest.h>

#include <string>

#include "ads/AdNetworksManager.h"
#include "ads/AdNetworksManagerCap.h"
#include "ads/AdsSettings.h"
#include "ads/LoadingScreenPopup.h"
#include "engine/core/Engine.h"
#include "engine/platform/Device.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Settings.h"
#include "game/board/GameFlow.h"
#include "game/board/GameManager.h"
#include "game/screens/MainMenu.h"
#include "scene/GameScene.h"
#include "sdk/bidding/BiddingSdk.h"
#include "sdk/mediation/MediationAds.h"
#include "sdk/mediation/MediationSdk.h"
#include "tests/support/Endpoints.h"
#include "tests/support/GameData.h"
#include "tests/support/ShippedSettings.h"
#include "tests/support/TempDir.h"

namespace {

using sdk::mediation::AdsTestController;

class AdsScene : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(
            testing_support::OpenGameData(dir_.path(), "ads-scene", NINEFOLD_SOURCE_ROOT).ok());
        ASSERT_TRUE(testing_support::LoadShippedSettings());
        // Applied after the shipped settings are loaded, so that this value lies on top of theirs.
        ASSERT_TRUE(engine::Settings::Override("device.network_reachability=wifi"));
        // The shipped settings with every address on a closed loopback port.
        ASSERT_TRUE(
            testing_support::OverrideEndpointSettings(testing_support::ClosedLoopbackBase()));
        // The controllers hold static state, which would otherwise carry over from an earlier test
        // in the same process.
        sdk::mediation::TestController::Reset();
        AdsTestController::Reset();
        sdk::bidding::TestController::Reset();
        world_.LoadSceneNow(scene::GameScene());
        engine_.StepSeconds(0.5);
        game::MainMenu::intance->StartMediumGame();
        game::MainMenu::intance->CloseNewMenu();
        engine_.StepSeconds(4.0);  // the SDK up, the units loaded
    }
    // The world goes first, while Prefs, Device and Settings are still there for objects being
    // destroyed.
    void TearDown() override {
        world_.Clear();
        AdsTestController::Reset();
        sdk::bidding::TestController::Reset();
        sdk::mediation::TestController::Reset();
        engine::Prefs::Close();
        engine::Device::ResetForTests();
        engine::Settings::Reset();
    }

    // Members are destroyed in reverse order, so the directory outlives the engine. world_ refers
    // into engine_ and has to be declared after it.
    testing_support::TempDir dir_;
    engine::Engine engine_;
    engine::World& world_ = engine_.world();
};

TEST_F(AdsScene, TheSceneConfiguresEveryFormatAndTheMidgameInterstitial) {
    ads::AdNetworksManager* manager = ads::AdNetworksManager::instance();
    ASSERT_NE(manager, nullptr);
    // The game calls through the daily caps, which wrap the manager.
    auto* cap = dynamic_cast<ads::AdNetworksManagerCap*>(ads::AdNetworksManager::Current());
    ASSERT_NE(cap, nullptr);
    EXPECT_EQ(cap->GetBanner(""), manager->GetBanner(""));
    ASSERT_TRUE(manager->IsInitialized());
    // With "?" as fallback, a missing setting cannot match an empty identifier; -2 plays the same
    // part for the delay below.
    EXPECT_EQ(manager->GetBanner("")->identifier(),
              engine::Settings::GetString("ads.banner_unit_id", "?"));
    EXPECT_EQ(manager->GetInterstitial("midgame")->identifier(),
              engine::Settings::GetString("ads.midgame_unit_id", "?"));
    EXPECT_EQ(manager->GetInterstitial("midgame")->GetDelayCurrent(),
              engine::Settings::GetDouble("ads.midgame.first_delay", -2));
    EXPECT_TRUE(manager->GetInterstitial("midgame")->isShowAdBreakPopup());
    EXPECT_TRUE(manager->IsInterstitialLoaded(""));
    EXPECT_TRUE(manager->RewardedVideoLoaded(""));
    EXPECT_TRUE(manager->IsBannerShowing()) << "shown from launch";
    EXPECT_TRUE(manager->IsBannerOverlayOn());
}

// Under a full-screen ad the board takes no entry and the clock stands, as under the loading
// screen that comes first.
TEST_F(AdsScene, AFullScreenAdAndTheLoadingScreenCoverTheBoard) {
    game::GameFlow* flow = game::GameFlow::Current();
    ASSERT_NE(flow, nullptr);
    ASSERT_FALSE(flow->Covered());
    ads::AdNetworksManager::instance()->ShowInterstitialNoTimers("");
    // Checked before a frame has run: the cover has to be up as soon as the call returns.
    EXPECT_TRUE(ads::LoadingScreenPopup::instance()->State());
    EXPECT_TRUE(flow->Covered());
    engine_.StepFrames(3);
    ASSERT_TRUE(AdsTestController::fullScreenAd().has_value());
    // Read once the ad is up, then compared exactly, so even a single frame of clock time in the
    // four seconds would fail.
    const float clock = game::GameManager::GameTime();
    engine_.StepSeconds(4.0);
    EXPECT_TRUE(flow->Covered());
    EXPECT_FALSE(flow->ClockRuns());
    EXPECT_EQ(game::GameManager::GameTime(), clock);
    ASSERT_TRUE(AdsTestController::PressClose());
    AdsTestController::JoinPlatformThreads();
    engine_.StepFrames(3);
    EXPECT_FALSE(flow->Covered());
    EXPECT_TRUE(flow->ClockRuns());
}

}  // namespace

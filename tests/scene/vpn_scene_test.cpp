// The VPN check's layer in the game scene: where it sits among the canvases, that it covers
// the board while it is up, and its look in the themes.
#include <gtest/gtest.h>

#include <string>

#include "ads/AdNetworksManager.h"
#include "engine/core/Engine.h"
#include "engine/platform/Application.h"
#include "engine/platform/Device.h"
#include "engine/platform/PlatformPlugins.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Resources.h"
#include "engine/platform/Settings.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "game/board/GameFlow.h"
#include "game/board/GameManager.h"
#include "game/board/Palette.h"
#include "game/screens/MainMenu.h"
#include "game/screens/ThemeManager.h"
#include "game/screens/ThemePainter.h"
#include "scene/GameScene.h"
#include "sdk/gaid/GaidPlugin.h"
#include "services/engagement/MobileNativePopupsController.h"
#include "services/telemetry/GAIDGetter.h"
#include "services/telemetry/VpnCheckerController.h"
#include "tests/support/GameSceneData.h"
#include "tests/support/Endpoints.h"
#include "tests/support/ScriptedAds.h"
#include "tests/support/TempDir.h"

namespace {

using game::GameManager;
using services::VpnCheckerController;

// The game scene at its start, both tutorials seen, no VPN.
class VpnInScene : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(testing_support::OpenGameSceneData(dir_.path(), "scene-device"));
        ads::AdNetworksManager::SetCurrentForTests(&ads_);
        world_.LoadSceneNow(scene::GameScene());
    }
    void TearDown() override {
        ads::AdNetworksManager::SetCurrentForTests(nullptr);
        world_.Clear();
        services::GAIDGetter::ResetForTests();
        sdk::gaid::TestController::Reset();
        engine::PlatformPlugins::ResetForTests();
        testing_support::CloseGameSceneData();
    }

    int Order(const std::string& canvas) {
        engine::GameObject* object = world_.Find(canvas, true);
        EXPECT_NE(object, nullptr) << canvas;
        return object != nullptr ? object->GetComponent<engine::Canvas>()->sortingOrder() : -1;
    }

    testing_support::TempDir dir_;
    testing_support::ScriptedAds ads_;
    engine::Engine engine_;
    engine::World& world_ = engine_.world();
};

// Above everything of the game, below what the check may wait on: the consent question and the
// platform's dialogs.
TEST_F(VpnInScene, TheLayerSitsOverTheGameAndUnderTheConsentPanelAndNativeDialogs) {
    const int layer = Order(VpnCheckerController::kCanvasName);
    for (const char* below : {"GameCanvas", "OverlayCanvas", "FirstErrorCanvas", "TutorialCanvas"})
        EXPECT_LT(Order(below), layer) << below;
    for (const char* above : {"ConsentCanvas", "NativeDialogCanvas"})
        EXPECT_GT(Order(above), layer) << above;
}

// A game started under the layer neither takes entries nor counts time until the check has
// passed and the layer has faded.
TEST_F(VpnInScene, TheBoardIsCoveredUntilTheFirstCheckHasPassed) {
    engine_.StepSeconds(0.5);
    game::MainMenu::intance->StartMediumGame();
    game::MainMenu::intance->CloseNewMenu();
    engine_.StepSeconds(1.3);
    const game::GameFlow& flow = *game::GameFlow::Current();
    ASSERT_EQ(flow.phase(), game::GamePhase::Playing);
    EXPECT_TRUE(world_.Find(VpnCheckerController::kLayerName)->activeInHierarchy());
    EXPECT_FALSE(flow.AcceptsEntry());
    EXPECT_FALSE(flow.ClockRuns());
    engine_.StepSeconds(0.45);  // 2.25 s
    EXPECT_TRUE(VpnCheckerController::live()->isTestPassed());
    EXPECT_EQ(world_.Find(VpnCheckerController::kLayerName), nullptr) << "faded and gone";
    EXPECT_TRUE(flow.AcceptsEntry());

    // A check asked for again (a tap on the layer, the app back in front) puts the layer back
    // at once; without a VPN it passes in the same call and the layer fades straight out.
    VpnCheckerController::live()->CheckOnRestore();
    EXPECT_FALSE(flow.AcceptsEntry());
    engine_.StepFrames(3);
    EXPECT_TRUE(flow.AcceptsEntry());
}

// The veil is the theme's background, translucent, in every theme; its status steps aside
// while a native dialog speaks for the check.
TEST_F(VpnInScene, TheLayerWearsTheThemeAndItsStatusGivesWayToDialogs) {
    engine_.StepSeconds(0.5);
    engine::GameObject& layer = *world_.Find(VpnCheckerController::kLayerName);
    for (int theme : {1, 2, 0}) {
        game::ThemeManager::intance->themeToggles[theme]->SetIsOn(true);
        const engine::Color veil = layer.GetComponent<engine::Image>()->color();
        const engine::Color background =
            game::ColourOf(game::BuiltInThemes()[theme], game::ThemeRole::Background);
        EXPECT_EQ(veil.WithAlpha(1.0f), background.WithAlpha(1.0f)) << theme;
        EXPECT_GT(veil.a, 0.5f);
        EXPECT_LT(veil.a, 1.0f) << "the game shows through";
    }
    EXPECT_TRUE(world_.Find("VpnStatus") != nullptr);
    services::MobileNativePopupsController::instance()->ShowMessage("Notice", "n", "Ok", {}, {});
    engine_.StepFrames(2);
    EXPECT_EQ(world_.Find("VpnStatus"), nullptr);
}

}  // namespace

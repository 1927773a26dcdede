// The social login in the game scene: the account row and the login link follow the remote
// switch, the login sheet covers the board and takes the back key, a first login pays its
// hint into the board, and the sheet wears the theme.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "ads/AdNetworksManager.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/platform/Application.h"
#include "engine/platform/Device.h"
#include "engine/platform/Http.h"
#include "engine/platform/Log.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Resources.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "game/board/GameFlow.h"
#include "game/board/GameManager.h"
#include "game/board/Palette.h"
#include "game/screens/MainMenu.h"
#include "game/screens/ThemeManager.h"
#include "scene/GameScene.h"
#include "scene/NativeDialogLooks.h"
#include "scene/SocialLogin.h"
#include "sdk/facebook/FacebookSdkHost.h"
#include "sdk/facebook/FacebookTestController.h"
#include "sdk/firebase/TestController.h"
#include "sdk/native_dialogs/NativeDialogsTestController.h"
#include "services/engagement/MobileNativePopupsController.h"
#include "services/social/MFacebookController.h"
#include "tests/support/Endpoints.h"
#include "tests/support/GameSceneData.h"
#include "tests/support/ScriptedAds.h"
#include "tests/support/StartupCheck.h"
#include "tests/support/TempDir.h"
#include "tests/support/Transfers.h"

namespace {

using engine::GameObject;
using game::GameManager;
using sdk::firebase::FetchOutcome;
using Firebase = sdk::firebase::TestController;
using Sdk = sdk::facebook::FacebookTestController;
namespace names = scene::social_names;

class SocialInScene : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(testing_support::OpenGameSceneData(dir_.path(), "social-scene"));
        ads::AdNetworksManager::SetCurrentForTests(&ads_);
        Sdk::Reset();
        Firebase::Reset();
    }
    // The scene goes first, while the HTTP layer and the store are still there for objects that
    // use them as they are destroyed.
    void TearDown() override {
        ads::AdNetworksManager::SetCurrentForTests(nullptr);
        world_.Clear();
        Sdk::Reset();
        Firebase::Reset();
        engine::Http::Shutdown();
        engine::Prefs::Close();
        engine::Device::ResetForTests();
    }
    // The scene with the remote values fetched as `values` (none: the fetch fails) and a
    // Medium game under way.
    void Start(std::optional<std::map<std::string, std::string>> values) {
        // The outcome must be scripted before the scene is loaded, since the scene's start-up is
        // what asks for the values. An empty map is a successful fetch without the key, which is
        // not the same as no map.
        Firebase::ScriptNextFetch(values ? FetchOutcome::Succeeds(*values)
                                         : FetchOutcome::Of(FetchOutcome::Kind::Error));
        world_.LoadSceneNow(scene::GameScene());
        Frames(20);
        game::MainMenu::intance->StartMediumGame();
        game::MainMenu::intance->CloseNewMenu();
        // The start-up check's layer is gone.
        Frames(static_cast<int>(testing_support::kStartupCheckSeconds * 60.0));
    }
    // Transfers are finished before the frame and workers are waited for after it, so results
    // arrive at a set frame and not when a thread happens to be done.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            testing_support::FinishTransfers();
            engine_.StepFrames(1);
            Firebase::WaitForWorkers();
        }
    }
    GameObject* Find(const char* name) { return world_.Find(name, true); }
    // Looks at the object's own switch and not at its parents, so the account row counts as shown
    // while the settings panel around it is closed.
    bool Shown(const char* name) {
        const GameObject* o = Find(name);
        return o != nullptr && o->activeSelf();
    }
    // No frame is stepped here, so a check right after a press sees what the press did at once.
    // Hidden buttons are not found and fail the test.
    void Press(const char* name) {
        GameObject* object = world_.Find(name);
        ASSERT_NE(object, nullptr) << name;
        object->GetComponent<engine::Button>()->Press();
    }
    // The release gets its own frame, so two calls in a row are two separate presses.
    void Back() {
        engine::Input::QueueKey(engine::KeyCode::Escape, true);
        Frames(1);
        engine::Input::QueueKey(engine::KeyCode::Escape, false);
        Frames(1);
    }

    // The engine is declared after the ads and the directory, and so is destroyed before them.
    testing_support::TempDir dir_;
    testing_support::ScriptedAds ads_;
    engine::Engine engine_;
    engine::World& world_ = engine_.world();
};

// Both login entries wait for the fetched values and show only with the key on.
TEST_F(SocialInScene, TheAccountRowAndTheLoginLinkFollowTheRemoteSwitch) {
    struct Case {
        std::optional<std::map<std::string, std::string>> values;
        bool shown;
    };
    // Besides on and off, the key may be missing from a successful fetch, or the fetch may fail;
    // both must leave the entries hidden.
    const Case cases[] = {
        {std::map<std::string, std::string>{{"facebook_login_button_enable", "true"}}, true},
        {std::map<std::string, std::string>{{"facebook_login_button_enable", "false"}}, false},
        {std::map<std::string, std::string>{}, false},
        {std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.values ? std::to_string(c.values->size()) : "failed fetch");
        // The scene is rebuilt for each case, but the store stays open, so preferences carry over
        // from one case to the next.
        world_.Clear();
        Sdk::Reset();
        Firebase::Reset();
        Start(c.values);
        EXPECT_EQ(Shown(names::kAccount), c.shown);
        EXPECT_EQ(Shown(names::kTarnButton), c.shown);
        // The button's own switch stays on even when the row that holds it is off, so it is up to
        // the row to hide it.
        EXPECT_TRUE(Shown(names::kLoginButton)) << "inside the row, until a login";
    }
}

TEST_F(SocialInScene, TheSheetCoversTheBoardAndAFirstLoginPaysAHintIntoIt) {
    Start(std::map<std::string, std::string>{{"facebook_login_button_enable", "true"}});
    game::GameFlow& flow = *game::GameFlow::Current();
    Press("ButtonSettings");
    Press(names::kLoginButton);
    // The settings panel is closed behind the sheet, so that the sheet alone can be what keeps the
    // board from taking entries.
    Press("ButtonCloseSettings");
    ASSERT_TRUE(Sdk::SheetShown());
    EXPECT_FALSE(flow.AcceptsEntry()) << "the sheet covers the board";
    EXPECT_FALSE(flow.ClockRuns());

    // Capturing starts just before the back key, so messages from start-up and the first press do
    // not count.
    engine::log::Capture log;
    Back();
    EXPECT_FALSE(Sdk::SheetShown());
    EXPECT_EQ(log.Count(GameManager::kQuitToast), 0u) << "the back key only closed the sheet";
    EXPECT_TRUE(flow.AcceptsEntry());
    // Closing the sheet is not a login, so the first login, and with it the reward, is still to
    // come.
    EXPECT_EQ(services::MFacebookController::successfullLoginsCount(), 0);

    // Read before the login so that the reward is measured as a difference; the label in the scene
    // must follow the same number.
    const int hints = GameManager::Hints();
    Press("ButtonSettings");
    Press(names::kLoginButton);
    ASSERT_TRUE(Sdk::PressContinue());
    Frames(30);  // the picture request fails at once: the placeholder stands for it
    EXPECT_EQ(GameManager::Hints(), hints + 1);
    EXPECT_EQ(Find("LabelHints")->GetComponent<engine::Label>()->text(), std::to_string(hints + 1));
    EXPECT_TRUE(log.Contains("Toast: \"You've received 1 hints\" for 2 s"));
    // After the login the row swaps its button for the avatar, whose placeholder shows the first
    // letter of the account's name.
    EXPECT_FALSE(Shown(names::kLoginButton));
    EXPECT_TRUE(Shown(names::kAvatar));
    EXPECT_EQ(Find("LabelAvatarInitial")->GetComponent<engine::Label>()->text(), "R");
    EXPECT_EQ(Find("LabelFacebookName")->GetComponent<engine::Label>()->text(), "Robin Example");
    EXPECT_EQ(services::MFacebookController::successfullLoginsCount(), 1);
}

TEST_F(SocialInScene, TheSheetWearsTheThemeInForce) {
    Start(std::map<std::string, std::string>{{"facebook_login_button_enable", "true"}});
    Press(names::kTarnButton);
    ASSERT_TRUE(Sdk::SheetShown());
    // Looks the sheet up again at each call, so the colour is always the current one.
    auto sheet = [this] {
        return world_.Find(sdk::facebook::names::kSheet)
            ->FindChild("Sheet")
            ->GetComponent<engine::Image>()
            ->color();
    };
    EXPECT_EQ(sheet(), scene::LoginSheetLookFor(game::ThemeManager::Current()).card);
    // Each step picks a theme other than the one before it. No frame passes between switch and
    // check, so an open sheet must be repainted at once.
    for (int theme : {1, 2, 0}) {
        game::ThemeManager::intance->themeToggles[theme]->SetIsOn(true);
        EXPECT_EQ(sheet(), scene::LoginSheetLookFor(game::BuiltInThemes()[theme]).card);
    }
    ASSERT_TRUE(Sdk::PressContinue());
    EXPECT_FALSE(Shown(names::kTarnButton)) << "the link hides after its login";
}

// A platform dialog over the sheet takes the back press for itself: the sheet stays up until a
// press of its own, and only that one answers the login.
TEST_F(SocialInScene, TheBackKeyClosesOnlyAPlatformDialogOverTheSheet) {
    using Dialogs = sdk::native_dialogs::NativeDialogsTestController;
    Start(std::map<std::string, std::string>{{"facebook_login_button_enable", "true"}});
    Press(names::kTarnButton);
    ASSERT_TRUE(Sdk::SheetShown());
    services::MobileNativePopupsController::instance()->ShowMessage("Notice", "Over the sheet.",
                                                                    "Ok", {}, {});
    // Gives the dialog time to come up; without it the first back press could reach the sheet.
    Frames(30);
    ASSERT_TRUE(Dialogs::Top().has_value());

    // One press may close one layer. If both saw the same key, the login would be cancelled by
    // someone who was only dismissing a notice.
    Back();
    EXPECT_FALSE(Dialogs::Top().has_value());
    EXPECT_TRUE(Sdk::SheetShown()) << "the sheet beneath the dialog is still up";

    Back();
    EXPECT_FALSE(Sdk::SheetShown());
    // Two back presses and no login: dismissing the sheet must not add to the count.
    EXPECT_EQ(services::MFacebookController::successfullLoginsCount(), 0);
}

}  // namespace

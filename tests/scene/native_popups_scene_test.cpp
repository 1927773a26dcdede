// The platform's dialogs in the game scene: they cover the board, take the back key and wear
// the theme.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "ads/AdNetworksManager.h"
#include "engine/core/Engine.h"
#include "engine/platform/Application.h"
#include "engine/platform/Device.h"
#include "engine/platform/Log.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Resources.h"
#include "engine/ui/Image.h"
#include "game/board/GameFlow.h"
#include "game/board/GameManager.h"
#include "game/board/Palette.h"
#include "game/screens/ThemeManager.h"
#include "scene/NativeDialogLooks.h"
#include "sdk/native_dialogs/NativeDialogs.h"
#include "sdk/native_dialogs/NativeDialogsTestController.h"
#include "services/engagement/MobileNativePopupsController.h"
#include "shell/DialogController.h"
#include "tests/support/Endpoints.h"
#include "tests/support/GameSceneData.h"
#include "tests/support/ScriptedAds.h"
#include "tests/support/TempDir.h"

namespace {

using engine::Color;
using game::GameManager;
using services::MobileNativePopupsController;
using Dialogs = sdk::native_dialogs::NativeDialogsTestController;

// The game scene with a Medium game under way, both tutorials seen.
class NativePopupsInScene : public ::testing::Test {
  protected:
    // The scripted ads are installed before the game starts, so code that asks for the current
    // manager during start-up already gets them.
    void SetUp() override {
        ASSERT_TRUE(testing_support::OpenGameSceneData(dir_.path(), "scene-device"));
        ads::AdNetworksManager::SetCurrentForTests(&ads_);
        testing_support::StartMediumGame(engine_);
    }
    void TearDown() override {
        // The override points at a member of this fixture, so it must be cleared before the
        // fixture dies. The world is emptied by hand because engine_ is destroyed only after
        // TearDown, when the preferences are already closed.
        ads::AdNetworksManager::SetCurrentForTests(nullptr);
        world_.Clear();
        engine::Prefs::Close();
        engine::Device::ResetForTests();
    }
    void Back() { testing_support::PressBack(engine_); }

    // Order matters here: world_ refers into engine_ and so must follow it, and destruction in
    // reverse takes the engine down before the ads and the directory.
    testing_support::TempDir dir_;
    testing_support::ScriptedAds ads_;
    engine::Engine engine_;
    engine::World& world_ = engine_.world();
};

TEST_F(NativePopupsInScene, ADialogCoversTheBoardAndTheBackKeyThatClosesItIsNotAQuitPress) {
    game::GameFlow& flow = *game::GameFlow::Current();
    // Without this precondition the refusal below could have a cause other than the dialog.
    ASSERT_TRUE(flow.AcceptsEntry());
    MobileNativePopupsController& popups = *MobileNativePopupsController::instance();
    popups.ShowMessage("Notice", "The game waits.", "Ok", {}, {});
    engine_.StepSeconds(0.5);
    EXPECT_FALSE(flow.AcceptsEntry());
    EXPECT_FALSE(flow.ClockRuns());

    // Capturing starts just before the press, so the zero count below speaks for this back press
    // alone: it closed the dialog and was not also taken as a request to quit.
    engine::log::Capture log;
    Back();
    EXPECT_FALSE(Dialogs::Top().has_value());
    EXPECT_TRUE(flow.AcceptsEntry()) << "the board is free once the dialog is gone";
    EXPECT_EQ(log.Count(GameManager::kQuitToast), 0u);

    // No frame is stepped between these calls and the checks, so the flow has to see the indicator
    // appear and vanish at once.
    popups.PreloaderShow();
    EXPECT_FALSE(flow.AcceptsEntry()) << "the busy indicator covers it too";
    popups.PreloaderHide();
    EXPECT_TRUE(flow.AcceptsEntry());
}

// A dialog up when the theme changes takes the new one.
TEST_F(NativePopupsInScene, TheDialogsWearTheThemeInForce) {
    // The alert stays up for the whole test. The lambda below looks it up and reads its colour
    // anew on each call, so a match after a switch means the open card was repainted.
    MobileNativePopupsController::instance()->Test(3);
    auto card = [this] {
        return world_.Find(sdk::native_dialogs::names::kAlert)
            ->FindChild("Card")
            ->GetComponent<engine::Image>()
            ->color();
    };
    EXPECT_EQ(card(), scene::NativeDialogLookFor(game::ThemeManager::Current()).card);
    // Theme 0 comes last so that choosing it is a real change from theme 2. The colour is read
    // straight after the toggle, without stepping a frame.
    for (int theme : {1, 2, 0}) {
        game::ThemeManager::intance->themeToggles[theme]->SetIsOn(true);
        EXPECT_EQ(card(), scene::NativeDialogLookFor(game::BuiltInThemes()[theme]).card);
    }
}

// Relative luminance as WCAG defines it, for channels from 0 to 1: each is made linear, then
// weighted. White gives 1, black 0, and a grey of 0.5 about 0.214. Alpha is ignored, so a
// translucent colour has to be blended first.
double Luminance(const Color& c) {
    auto channel = [](double v) {
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b);
}
// The order of the arguments does not matter. Results run from 1 for equal luminance to 21 for
// black on white (1.05 / 0.05).
double Contrast(const Color& a, const Color& b) {
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Every text of a dialog reads on what it stands on, in every theme, and the card stands
// apart from the veiled game behind it.
TEST(NativeDialogLooks, EveryTextReadsInEveryTheme) {
    // Works on the colour tables alone, so it needs neither the fixture nor an engine.
    for (int t = 0; t < game::kThemeCount; ++t) {
        SCOPED_TRACE(t);
        const game::Theme& theme = game::BuiltInThemes()[t];
        const auto look = scene::NativeDialogLookFor(theme);
        EXPECT_GE(Contrast(look.title, look.card), 7.0);
        EXPECT_GE(Contrast(look.message, look.card), 4.5);
        EXPECT_GE(Contrast(look.accentText, look.accent), 4.5);
        EXPECT_GE(Contrast(look.tonalText, look.tonal), 4.5);
        EXPECT_GE(Contrast(look.accent, look.card), 3.0) << "the spinner and stars show";
        // The scrim is treated as black at its own alpha over the theme's light colour. Over
        // white, an alpha of 0.5 gives a mid grey, and a white card would stand against it at
        // about 3.98. The limit is low because only the card's edge has to show, not text.
        const Color veiled = engine::Lerp(theme.lightColor, {0, 0, 0, 1}, look.scrim.a);
        EXPECT_GE(Contrast(look.card, veiled), 1.25);
    }
}

}  // namespace

// A platform dialog over one of the game's own dialogs takes the back press for itself: the
// game's dialog stays until a press of its own, whichever of the two reads the key first.
TEST_F(NativePopupsInScene, TheBackKeyClosesOnlyThePlatformDialogOverAGameDialog) {
    shell::DialogController& shellDialogs = *shell::DialogController::instance();
    // Both rounds end with the two dialogs up and differ only in which was made first, so the
    // result cannot depend on creation order.
    for (const bool gameDialogFirst : {true, false}) {
        SCOPED_TRACE(gameDialogFirst ? "the game's dialog made first" : "the platform's first");
        MobileNativePopupsController& popups = *MobileNativePopupsController::instance();
        if (!gameDialogFirst) {
            popups.ShowMessage("Notice", "Over the dialog.", "Ok", {}, {});
            engine_.StepSeconds(0.1);
        }
        ASSERT_NE(shellDialogs.ShowOkDialog("Game", "Beneath.", shell::DialogShow::REPLACE_CURRENT),
                  nullptr);
        engine_.StepSeconds(0.5);
        if (gameDialogFirst) {
            popups.ShowMessage("Notice", "Over the dialog.", "Ok", {}, {});
            engine_.StepSeconds(0.5);
        }
        // Both must be up before the key is pressed, or the checks after it would prove nothing
        // about which dialog took it.
        ASSERT_TRUE(Dialogs::Top().has_value());
        ASSERT_TRUE(shellDialogs.IsDialogShowing());

        Back();
        EXPECT_FALSE(Dialogs::Top().has_value());
        // The wait gives a game dialog that had wrongly begun to close time to disappear before it
        // is checked.
        engine_.StepSeconds(0.5);
        EXPECT_TRUE(shellDialogs.IsDialogShowing()) << "the game's dialog is still up";

        Back();
        // Letting the close finish also leaves the second round to start with neither dialog up.
        engine_.StepSeconds(1.0);
        EXPECT_FALSE(shellDialogs.IsDialogShowing());
    }
}

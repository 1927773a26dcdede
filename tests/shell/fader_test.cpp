/*
 * Steps the screen fader through darkening, scene loads and clearing on simulated time. The
 * fixture registers two scenes with one builder, and tests read the animator's state name and
 * whether the image is enabled, which stands for blocking. Checks sit 0.05 s before and after the
 * fade duration to pin down when a callback or load happens. The scene list and the fader hook are
 * static, so they are cleared after each test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/platform/Log.h"
#include "engine/ui/Screen.h"
#include "shell/CUtils.h"
#include "shell/DialogTemplates.h"
#include "shell/ScreenFader.h"

using engine::Engine;
using shell::ScreenFader;

namespace {

// Two scenes; each builds the fader as the game scene does, so a second build finds the
// persistent one.
class Fader : public ::testing::Test {
  protected:
    Engine engine;
    int builds = 0;
    ScreenFader* fader = nullptr;

    void SetUp() override {
        engine::Screen::SetCurrent({1080, 1920, 160.0f, {}});
        // Runs again on each load and stores the fader it was given, so a test can compare
        // pointers to see whether the load made a new one.
        auto build = [this](engine::World& world) {
            ++builds;
            fader = &shell::CreateScreenFader(world);
        };
        shell::CUtils::SetScenes({{"Menu", build}, {"Game", build}});
        engine.world().LoadSceneNow({"Menu", build});
        engine.StepFrames(1);
    }
    // The registered builders hold this fixture's address, so they must not outlast it.
    void TearDown() override {
        shell::CUtils::SetScenes({});
        shell::CUtils::SetScreenFaderGoto({});
    }

    bool Blocking() const { return fader->image->enabled(); }
    std::string State() const { return fader->anim->GetCurrentStateName(); }
};

}  // namespace

TEST_F(Fader, FadeOutBlocksAtOnceAndCompletesAfterItsDurationThenHoldsTheDarkState) {
    ASSERT_EQ(ScreenFader::instance(), fader);
    EXPECT_FALSE(Blocking());
    int done = 0;
    fader->FadeOut([&] { ++done; });
    EXPECT_TRUE(Blocking());
    engine.StepSeconds(ScreenFader::DURATION - 0.05);
    EXPECT_EQ(done, 0);
    engine.StepSeconds(0.1);
    EXPECT_EQ(done, 1);
    engine.StepSeconds(1.0);
    EXPECT_EQ(State(), ScreenFader::kOutState);
    EXPECT_FLOAT_EQ(fader->image->color().a, 1.0f);
    EXPECT_TRUE(Blocking());
}

TEST_F(Fader, GotoSceneLoadsBehindTheDarkImageAndTheNewSceneFadesIn) {
    ScreenFader* before = fader;
    // Index 1 is Game in the list from SetUp. The load waits for the fade-out to complete, so Menu
    // is still current just before the duration is over.
    shell::CUtils::LoadScene(1, true);  // through the registered fader
    engine.StepSeconds(ScreenFader::DURATION - 0.05);
    EXPECT_EQ(engine.world().sceneName(), "Menu");
    engine.StepSeconds(0.1);
    EXPECT_EQ(engine.world().sceneName(), "Game");
    EXPECT_EQ(builds, 2);
    EXPECT_EQ(fader, before) << "the fader outlived the load and was not built twice";
    EXPECT_TRUE(Blocking()) << "the new scene starts dark";

    engine.StepFrames(1);
    EXPECT_EQ(State(), "ScreenFader_In");
    engine.StepSeconds(ScreenFader::DURATION + 0.05);
    EXPECT_FALSE(Blocking());
    EXPECT_EQ(State(), "ScreenFader_Idle");
    EXPECT_FLOAT_EQ(fader->image->color().a, 0.0f);
}

// A new scene fades in only if the screen was dark when it loaded. The count going from 1 to 2
// proves that the reload took place.
TEST_F(Fader, ALoadWhileClearDoesNotFade) {
    engine.world().ReloadScene();
    engine.StepFrames(2);
    EXPECT_EQ(builds, 2);
    EXPECT_EQ(State(), "ScreenFader_Idle");
    EXPECT_FALSE(Blocking());
}

TEST_F(Fader, ASecondFadeOutWhileDarkDoesNotDarkenAgainAfterTheFadeIn) {
    fader->FadeOut();
    engine.StepSeconds(0.5);
    fader->FadeOut();  // already dark: its trigger has nowhere to go
    engine.StepSeconds(0.5);
    int done = 0;
    fader->FadeIn([&] { ++done; });
    // Runs past the end of the fade-in on purpose: a trigger left over from the second FadeOut
    // would fire on the return to idle and darken the screen again.
    engine.StepSeconds(1.5);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(State(), "ScreenFader_Idle");
    EXPECT_FALSE(Blocking());
}

TEST(FaderStart, TheRemoteTextIsAskedForOnlyAfterTheFirstFrameIsDrawn) {
    // Its request opens the HTTP library: the first frame must not wait for that.
    engine::Screen::SetCurrent({1080, 1920, 160.0f, {}});
    engine::log::Capture log;
    Engine engine;
    std::vector<std::size_t> linesAtRender;
    engine.SetRenderer([&] { linesAtRender.push_back(log.Count("GTil")); });
    engine.world().LoadSceneNow({"Menu", [](engine::World& w) { shell::CreateScreenFader(w); }});
    engine.StepFrames(2);
    // No address is set, so the fetch says it is skipped: one line, after frame 1's render.
    EXPECT_EQ(linesAtRender, (std::vector<std::size_t>{0, 1}));
    // This test does not use the fixture, so it has to clear the hook itself.
    shell::CUtils::SetScreenFaderGoto({});
}

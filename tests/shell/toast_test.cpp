/*
 * Checks the toast's queue, its timing, the width of its background and its logging. ShowMessage
 * is static and reaches the one toast the fixture creates; messages that arrive while one is
 * showing wait in a queue. Time moves only through stepped frames, 60 to the second, so each
 * change can be checked to within a few frames.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Engine.h"
#include "engine/platform/Log.h"
#include "engine/ui/Label.h"
#include "engine/ui/Screen.h"
#include "engine/ui/UiBuild.h"
#include "shell/DialogTemplates.h"
#include "shell/Toast.h"

using engine::Engine;
using shell::Toast;

namespace {

// Every glyph is half the font size wide, so widths are known exactly.
class HalfEmMeasurer : public engine::TextMeasurer {
  public:
    // The wrapping arguments are ignored, so text is always one line: 40 characters at size 40
    // measure 800 by 40.
    engine::Vec2 Measure(const std::string& text, float fontSize, bool, float) override {
        return {static_cast<float>(text.size()) * fontSize * 0.5f, fontSize};
    }
};

class Toasts : public ::testing::Test {
  protected:
    Engine engine;
    HalfEmMeasurer measurer;
    Toast* toast = nullptr;
    engine::Label* label = nullptr;

    void SetUp() override {
        engine::Screen::SetCurrent({1080, 1920, 160.0f, {}});
        engine::Label::SetTextMeasurer(&measurer);
        engine::GameObject& canvas = engine::ui::CreateCanvas(engine.world(), "ToastCanvas", 60);
        toast = &shell::CreateToast(canvas);
        // The label starts hidden, so the search has to include inactive objects.
        label = engine.world().Find("LabelToast", true)->GetComponent<engine::Label>();
    }
    // The measurer is a member of the fixture, so labels must stop using it before it is
    // destroyed.
    void TearDown() override { engine::Label::SetTextMeasurer(nullptr); }

    bool OnScreen() const { return label->gameObject().activeInHierarchy(); }
    // Runs until `seconds` after the start of the test (time starts at 0).
    void RunTo(double seconds) {
        // Rounds to whole frames and subtracts those already run: going from 1.45 to 1.55 takes 93
        // - 87 = 6 frames. Times must therefore rise within a test.
        const int frames =
            static_cast<int>(seconds * 60.0 + 0.5) - static_cast<int>(engine::Time::frameCount());
        engine.StepFrames(frames);
    }
};

}  // namespace

TEST_F(Toasts, ThreeMessagesInOneFrameShowOneAfterAnotherEachAfterTheHideOfThePrevious) {
    ASSERT_EQ(Toast::instance(), toast);
    EXPECT_FALSE(OnScreen()) << "children start hidden";
    Toast::ShowMessage("first", 1.5f);
    Toast::ShowMessage("second", 2.0f);
    Toast::ShowMessage("third", 1.5f);
    EXPECT_TRUE(toast->isShowing());
    EXPECT_EQ(toast->queue().size(), 2u);
    EXPECT_EQ(label->text(), "first");

    // first: on 0..1.5, hiding 1.5..2.5; second: 2.5..4.5, hiding to 5.5; third: 5.5..7 to 8.
    struct Probe {
        double at;
        const char* text;
        bool onScreen;
        bool showParameter;
    };
    // Probes sit 0.05 s, or three frames, on either side of each change. The show parameter drops
    // when a message's time is up, but the label stays on screen for the one second of hiding.
    // After the last message the text remains while the object is hidden.
    const Probe probes[] = {
        {0.5, "first", true, true},    {1.45, "first", true, true},   {1.55, "first", true, false},
        {2.45, "first", true, false},  {2.55, "second", true, true},  {4.45, "second", true, true},
        {4.55, "second", true, false}, {5.45, "second", true, false}, {5.55, "third", true, true},
        {6.95, "third", true, true},   {7.05, "third", true, false},  {7.95, "third", true, false},
        {8.05, "third", false, false},
    };
    for (const Probe& p : probes) {
        SCOPED_TRACE(p.at);
        RunTo(p.at);
        EXPECT_EQ(label->text(), p.text);
        EXPECT_EQ(OnScreen(), p.onScreen);
        EXPECT_EQ(toast->anim->GetBool(Toast::kShowParameter), p.showParameter);
    }
    EXPECT_FALSE(toast->isShowing());
    EXPECT_TRUE(toast->queue().empty());
    RunTo(9.0);
    EXPECT_EQ(toast->anim->GetCurrentStateName(), "Idle");
}

// The text has 40 characters, so the expected width is 20 font sizes plus the padding.
TEST_F(Toasts, TheBackgroundTakesTheTextWidthPlusPaddingOneFrameAfterTheText) {
    auto& background = *toast->backgroundTransform;
    const float height = background.rect().height;
    const std::string text = "You've received 3 hints, use them wisely";
    Toast::ShowMessage(text, 2.0f);
    // Read before any frame is stepped, so the assertion below proves that the width really has to
    // change.
    const float before = background.rect().width;
    const float expected = static_cast<float>(text.size()) * label->fontSize() * 0.5f + shell::Toast::kBackgroundPadding;
    ASSERT_NE(before, expected);
    engine.StepFrames(1);
    EXPECT_FLOAT_EQ(background.rect().width, expected);
    EXPECT_FLOAT_EQ(background.rect().height, height);
}

TEST_F(Toasts, MessagesAreLoggedAndWithoutAToastOnlyLogged) {
    engine::log::Capture log;
    Toast::ShowMessage("Press back again to quit game", 1.5f);
    EXPECT_EQ(log.Count("Press back again to quit game"), 1u);
    // The first message is still showing here, which leaves its hide pending. The 200 frames at
    // the end cover 3.3 s, well past its 1.5 s.
    engine.world().Destroy(toast->gameObject());
    engine.StepFrames(1);
    EXPECT_EQ(Toast::instance(), nullptr);
    Toast::ShowMessage("Ad is not available now, please wait..", 1.5f);
    EXPECT_EQ(log.Count("Ad is not available now"), 1u);
    engine.StepFrames(200);  // the first toast's pending hide died with its object
}

/*
 * Checks the path from screen size to canvas scale to laid-out rects, and the conversion between
 * canvas units and pixels. A screen is set, the scaler on the canvas object derives the scale
 * factor from it, and the canvas size is the screen size divided by that factor. The current
 * screen is shared state reached through static calls, so each test sets the screen it needs
 * before reading geometry. Refused and clamped settings are covered as well.
 */
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/platform/Log.h"
#include "tests/ui/UiFixture.h"

using engine::CanvasScaler;
using engine::ScreenMatchMode;
using engine::Vec2;
using ui_test::Near;

namespace {

// On the 9:19.5 screen the height ratio is 2340 / 1920 = 1.21875 and the width ratio 1, so
// matching halfway in log space is their geometric mean, sqrt(1.21875).
const float kTall = 2340.0f / 1920.0f;
const float kTallHalf = std::sqrt(kTall);

// One row: a screen in pixels and the scaler settings, with the scale and canvas size they must
// give. The size is the screen over the scale, so 1080 x 2340 at 1.21875 gives about 886 x 1920.
struct ScalerCase {
    int width, height;
    ScreenMatchMode mode;
    float match;
    float scale;
    Vec2 canvas;  // canvas units
};

// The reference is 1080 x 1920. At 540 x 960 both ratios are 0.5, so match makes no difference. On
// the tall screen the ratios are 1 and 1.21875: Expand takes the smaller and Shrink the larger,
// even though match is 0 in both rows.
const ScalerCase kScalerCases[] = {
    {1080, 1920, ScreenMatchMode::MatchWidthOrHeight, 0.0f, 1.0f, {1080, 1920}},
    {1080, 1920, ScreenMatchMode::MatchWidthOrHeight, 0.5f, 1.0f, {1080, 1920}},
    {1080, 1920, ScreenMatchMode::MatchWidthOrHeight, 1.0f, 1.0f, {1080, 1920}},
    {540, 960, ScreenMatchMode::MatchWidthOrHeight, 0.0f, 0.5f, {1080, 1920}},
    {540, 960, ScreenMatchMode::MatchWidthOrHeight, 0.5f, 0.5f, {1080, 1920}},
    {540, 960, ScreenMatchMode::MatchWidthOrHeight, 1.0f, 0.5f, {1080, 1920}},
    {1080, 2340, ScreenMatchMode::MatchWidthOrHeight, 0.0f, 1.0f, {1080, 2340}},
    {1080, 2340, ScreenMatchMode::MatchWidthOrHeight, 1.0f, kTall, {1080 / kTall, 1920}},
    {1080,
     2340,
     ScreenMatchMode::MatchWidthOrHeight,
     0.5f,
     kTallHalf,
     {1080 / kTallHalf, 1920 * kTallHalf}},
    // Twice as wide and half as high: the halfway blend keeps the reference scale.
    {2160, 960, ScreenMatchMode::MatchWidthOrHeight, 0.5f, 1.0f, {2160, 960}},
    {1080, 2340, ScreenMatchMode::Expand, 0.0f, 1.0f, {1080, 2340}},
    {1080, 2340, ScreenMatchMode::Shrink, 0.0f, kTall, {1080 / kTall, 1920}},
};

}  // namespace

class CanvasTest : public ui_test::UiTest {};

TEST_F(CanvasTest, ScalerMatchesWidthHeightOrBetweenInLogSpace) {
    engine::GameObject& object = MakeCanvas();
    auto& canvas = *object.GetComponent<engine::Canvas>();
    auto& scaler = *object.GetComponent<CanvasScaler>();
    ASSERT_EQ(scaler.referenceResolution(), (Vec2{1080, 1920}));
    // Created once, outside the loop, so each pass also shows that a rect already laid out follows
    // a new screen size or scaler setting.
    engine::RectTransform& full = Ui("full", object);
    full.StretchToParent();
    for (const ScalerCase& c : kScalerCases) {
        SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height << " mode " << int(c.mode)
                                          << " match " << c.match);
        SetScreen(c.width, c.height);
        scaler.SetScreenMatchMode(c.mode);
        scaler.SetMatchWidthOrHeight(c.match);
        EXPECT_NEAR(canvas.scaleFactor(), c.scale, 1e-5);
        EXPECT_TRUE(Near(canvas.size(), c.canvas, 1e-2f));
        EXPECT_TRUE(Near(full.worldRect().size(), c.canvas, 1e-2f));
        // The canvas always covers the whole screen in pixels.
        EXPECT_TRUE(
            ui_test::SameRect(full.screenRect(), {0, 0, float(c.width), float(c.height)}, 1e-2f));
    }
}

TEST_F(CanvasTest, ConstantPixelSizeAndPixelConversion) {
    SetScreen(1080, 2340);
    engine::GameObject& object = MakeCanvas();
    auto& canvas = *object.GetComponent<engine::Canvas>();
    auto& scaler = *object.GetComponent<CanvasScaler>();
    scaler.SetUiScaleMode(CanvasScaler::ScaleMode::ConstantPixelSize);
    scaler.SetScaleFactor(2.0f);
    // 1080 / 2 by 2340 / 2; the reference resolution plays no part in this mode.
    EXPECT_TRUE(Near(canvas.size(), {540, 1170}));

    // Canvas units are y-up from the bottom-left; pixels y-down from the top-left.
    EXPECT_TRUE(Near(canvas.CanvasToScreen({0, 0}), {0, 2340}));
    EXPECT_TRUE(Near(canvas.CanvasToScreen({540, 1170}), {1080, 0}));
    // The y axis flips after scaling: 200 units are 400 pixels up from the bottom, so 2340 - 400 =
    // 1940 down from the top.
    EXPECT_TRUE(Near(canvas.CanvasToScreen({100, 200}), {200, 1940}));
    EXPECT_TRUE(Near(canvas.ScreenToCanvas({200, 1940}), {100, 200}));
    // The flip also swaps the edges: the rect's top at 220 units becomes the smaller pixel y, 2340
    // - 440 = 1900.
    EXPECT_TRUE(ui_test::SameRect(canvas.CanvasRectToScreen(engine::Rect{100, 200, 10, 20}),
                                  {200, 1900, 220, 1940}));

    engine::log::Capture log;
    engine::log::SetQuiet(true);
    scaler.SetScaleFactor(0.0f);
    scaler.SetReferenceResolution({0, 1920});
    engine::log::SetQuiet(false);
    EXPECT_EQ(log.Count("CanvasScaler: refused"), 2u);
    EXPECT_FLOAT_EQ(canvas.scaleFactor(), 2.0f) << "a refused value keeps the previous one";
    scaler.SetUiScaleMode(CanvasScaler::ScaleMode::ScaleWithScreenSize);
    // The refused width of 0 left the old reference in place; the scale below is computed from it.
    EXPECT_EQ(scaler.referenceResolution(), (Vec2{1080, 1920}));
    scaler.SetMatchWidthOrHeight(7.0f);
    EXPECT_FLOAT_EQ(scaler.matchWidthOrHeight(), 1.0f);
    // Match was clamped from 7 to 1, so height alone decides: 2340 / 1920.
    EXPECT_NEAR(canvas.scaleFactor(), kTall, 1e-5);
}

TEST_F(CanvasTest, ScreenRefusesBadSizesAndResolvesTheSafeArea) {
    engine::log::Capture log;
    engine::Screen bad;
    bad.width = 0;
    bad.height = -5;
    engine::log::SetQuiet(true);
    engine::Screen::SetCurrent(bad);
    engine::log::SetQuiet(false);
    EXPECT_TRUE(log.Contains("Screen: refused"));
    // A refused screen leaves the current one as it was.
    EXPECT_EQ(engine::Screen::Current().width, 1080);

    engine::Screen notch;
    notch.width = 1080;
    notch.height = 2340;
    // The safe area is measured y-up from the bottom, so it spans 60 to 2220; the anchors below
    // are those edges divided by 2340.
    notch.safeArea = {0, 60, 1080, 2340 - 60 - 120};  // bottom bar 60 px, notch 120 px
    engine::Screen::SetCurrent(notch);
    const engine::Screen& s = engine::Screen::Current();
    EXPECT_TRUE(Near(s.SafeAreaAnchorMin(), {0, 60.0f / 2340}, 1e-6f));
    EXPECT_TRUE(Near(s.SafeAreaAnchorMax(), {1, 2220.0f / 2340}, 1e-6f));

    // Anchoring a panel to the safe area keeps it off the notch at any canvas scale.
    engine::GameObject& object = MakeCanvas();
    engine::RectTransform& safe = Ui("safe", object);
    safe.SetAnchors(s.SafeAreaAnchorMin(), s.SafeAreaAnchorMax());
    // With no size delta the rect's edges lie exactly on its anchors. In y-down pixels they are
    // 2340 - 2220 = 120 and 2340 - 60 = 2280.
    safe.SetSizeDelta({0, 0});
    EXPECT_TRUE(ui_test::SameRect(safe.screenRect(), {0, 120, 1080, 2280}, 1e-2f));

    notch.safeArea = {-50, 2000, 5000, 5000};  // out of bounds: clipped to the screen
    EXPECT_TRUE(ui_test::SameRect(notch.SafeArea(), {0, 2000, 1080, 2340}));
    // An empty safe area means the whole screen.
    notch.safeArea = {};
    EXPECT_TRUE(ui_test::SameRect(notch.SafeArea(), {0, 0, 1080, 2340}));
}

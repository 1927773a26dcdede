/*
 * Drives the UI through a real engine and world: pointer events go into the static Input queue,
 * and a frame step lets the pump installed in SetUp hand them to EventSystem. Tests build canvases
 * and widgets with the ui:: helpers, then check listener counts, widget state or the generated
 * draw list. Queuing an event changes nothing by itself, so a step has to follow before anything
 * is asserted. Button positions are given in screen pixels with y down and are negated for the
 * canvas, whose y runs up.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/ui/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Screen.h"
#include "engine/ui/UiBuild.h"
#include "engine/ui/UiRenderer.h"

using engine::Button;
using engine::Engine;
using engine::EventSystem;
using engine::GameObject;
using engine::Input;
using engine::PointerEvent;
using engine::Vec2;
namespace ui = engine::ui;

// A 1080 × 1920 screen with canvases at scale 1: canvas units are pixels, y flipped.
class Widgets : public ::testing::Test {
  protected:
    Engine engine;
    engine::World& world = engine.world();

    // Screen and EventSystem are reached through static calls, so their state is set afresh here
    // rather than coming with the fixture's new engine. The draw list test leaves a 540 × 960
    // screen behind, which the first line undoes for the next test.
    void SetUp() override {
        engine::Screen::SetCurrent({1080, 1920, 160.0f, {}});
        EventSystem::Reset();
        engine.SetInputPump([this] { EventSystem::Process(world); });
    }

    // A square button of 200 × 200 with its centre at screen pixel (x, y).
    ui::ButtonParts ButtonAt(GameObject& canvas, const std::string& name, float x, float y) {
        ui::ButtonParts parts = ui::CreateButton(canvas, name, name, 40, engine::colors::kWhite,
                                                 engine::colors::kBlack);
        // Both anchors sit at the canvas's top left and the pivot at the button's centre. Pixel
        // (300, 300) thus becomes position (300, -300), and the button covers 200 to 400 on both
        // axes.
        ui::Place(parts.button.gameObject(), {0, 1}, {0, 1}, {0.5f, 0.5f}, {x, -y}, {200, 200});
        return parts;
    }

    // Press and release get a frame each, so the press has been handled before the release is
    // queued.
    void Tap(float x, float y) {
        Input::QueuePointer({PointerEvent::Type::Down, {x, y}, 0});
        engine.StepFrames(1);
        Input::QueuePointer({PointerEvent::Type::Up, {x, y}, 0});
        engine.StepFrames(1);
    }
};

TEST_F(Widgets, TopmostByCanvasSortingOrderThenDrawOrderTakesTheTap) {
    GameObject& low = ui::CreateCanvas(world, "Low", 10);
    GameObject& high = ui::CreateCanvas(world, "High", 20);
    // Created later but on the lower canvas: still under the high one.
    auto onHigh = ButtonAt(high, "OnHigh", 300, 300);
    // First is created after OnHigh at the same spot, so creation order alone would favour it;
    // only the sorting orders, 10 against 20, put OnHigh on top.
    auto first = ButtonAt(low, "First", 300, 300);
    auto second = ButtonAt(low, "Second", 700, 700);
    auto secondCover = ButtonAt(low, "SecondCover", 700, 700);  // drawn after: on top

    int clicks[4] = {};
    onHigh.button.onClick.Add([&] { ++clicks[0]; });
    first.button.onClick.Add([&] { ++clicks[1]; });
    second.button.onClick.Add([&] { ++clicks[2]; });
    secondCover.button.onClick.Add([&] { ++clicks[3]; });

    // One tap lands on each overlapping pair. The third, at (50, 50), misses the squares spanning
    // 200 to 400 and 600 to 800 and must add no click.
    Tap(300, 300);
    Tap(700, 700);
    Tap(50, 50);  // nothing there
    EXPECT_EQ(clicks[0], 1);
    EXPECT_EQ(clicks[1], 0);
    EXPECT_EQ(clicks[2], 0);
    EXPECT_EQ(clicks[3], 1);

    // A canvas group that stops raycasts lets the tap through to what lies below.
    high.AddComponent<engine::CanvasGroup>().SetBlocksRaycasts(false);
    // OnHigh still covers the point but no longer catches the ray, so First's count goes from 0 to
    // 1 and OnHigh's stays at 1.
    Tap(300, 300);
    EXPECT_EQ(clicks[0], 1);
    EXPECT_EQ(clicks[1], 1);
}

TEST_F(Widgets, ALabelInsideAButtonPressesItAndAReleaseElsewhereIsNoClick) {
    GameObject& canvas = ui::CreateCanvas(world, "Canvas", 0);
    auto parts = ButtonAt(canvas, "Target", 500, 500);
    parts.label.SetRaycastTarget(true);  // the label now catches the ray itself
    int clicks = 0;
    parts.button.onClick.Add([&] { ++clicks; });

    Tap(500, 500);
    EXPECT_EQ(clicks, 1);
    // The ray hits the label, not the button's own object, so the click counted above must have
    // been passed on from the label to the button.
    EXPECT_EQ(EventSystem::RaycastTop(world, {500, 500}), &parts.label.gameObject());

    Input::QueuePointer({PointerEvent::Type::Down, {500, 500}, 0});
    engine.StepFrames(1);
    EXPECT_NE(parts.background.tint(), engine::colors::kWhite) << "tinted while pressed";
    // The button spans 400 to 600, so (900, 900) is well outside. Move and release are handled in
    // the same step, and the pressed tint must still be taken back.
    Input::QueuePointer({PointerEvent::Type::Move, {900, 900}, 0});
    Input::QueuePointer({PointerEvent::Type::Up, {900, 900}, 0});
    engine.StepFrames(1);
    EXPECT_EQ(clicks, 1) << "released outside the button";
    EXPECT_EQ(parts.background.tint(), engine::colors::kWhite);

    // The two locks are tried one at a time. The first tap meets a disabled button; before the
    // second the button is enabled again, so only the group on its canvas can stop the click.
    parts.button.SetInteractable(false);
    Tap(500, 500);
    canvas.AddComponent<engine::CanvasGroup>().SetInteractable(false);
    parts.button.SetInteractable(true);
    Tap(500, 500);
    EXPECT_EQ(clicks, 1) << "neither a disabled button nor one under a locked group clicks";
}

TEST_F(Widgets, TogglesInAGroupKeepOneOn) {
    GameObject& canvas = ui::CreateCanvas(world, "Canvas", 0);
    auto& group = canvas.AddComponent<engine::ToggleGroup>();
    std::vector<ui::ToggleParts> toggles;
    std::vector<std::string> changes;
    for (int i = 0; i < 3; ++i) {
        ui::ToggleParts t =
            ui::CreateToggle(canvas, "Theme" + std::to_string(i), engine::colors::kWhite,
                             engine::colors::kBlack, engine::colors::kWhite);
        // The centres are 300 pixels apart, at x = 200, 500 and 800, all at y = 200. With a width
        // of 150 the second toggle covers 425 to 575, which is where the taps at 500 land.
        ui::Place(t.toggle.gameObject(), {0, 1}, {0, 1}, {0.5f, 0.5f},
                  {200.0f + 300.0f * i, -200.0f}, {150, 84});
        // The starting state is set before the group and the listener are attached, so `changes`
        // is still empty when the taps begin.
        t.toggle.SetIsOnWithoutNotify(i == 0);
        t.toggle.SetGroup(&group);
        // `i` is captured by value because the listener runs after the loop variable is gone;
        // `changes` outlives the loop and is shared by reference.
        t.toggle.onValueChanged.Add(
            [&changes, i](bool on) { changes.push_back(std::to_string(i) + (on ? "+" : "-")); });
        toggles.push_back(t);
    }
    // The double negative says that the first toggle's fill is shown: the fill follows the state
    // even when it was set without notifying.
    EXPECT_FALSE(toggles[0].fill.enabled() == false);
    EXPECT_FALSE(toggles[1].fill.enabled());

    Tap(500, 200);  // the second
    // The order matters: the toggle that loses its place reports "0-" before the new one reports
    // "1+".
    EXPECT_EQ(changes, (std::vector<std::string>{"0-", "1+"}));
    EXPECT_EQ(group.ActiveToggle(), &toggles[1].toggle);
    Tap(500, 200);  // tapping the one that is on keeps it on
    EXPECT_TRUE(toggles[1].toggle.isOn());
    // Still the two entries from the first tap, so the refused switch-off sent no notification
    // either.
    EXPECT_EQ(changes.size(), 2u);

    group.SetAllowSwitchOff(true);
    Tap(500, 200);
    EXPECT_FALSE(group.AnyTogglesOn());
}

TEST_F(Widgets, DrawListFollowsSortingAlphaAndActivity) {
    // Top is created first but sorts at 5 against 1, so its shape must come last in the list.
    GameObject& top = ui::CreateCanvas(world, "Top", 5);
    GameObject& bottom = ui::CreateCanvas(world, "Bottom", 1);
    GameObject& a = ui::CreateChild(top, "A");
    // Anchors and pivot are all the top left corner, so position (100, -100) with size 300 × 200
    // becomes the screen rectangle {100, 100, 300, 200}.
    ui::Place(a, {0, 1}, {0, 1}, {0, 1}, {100, -100}, {300, 200});
    ui::AddImage(a, engine::Color::Hex(0xff0000), engine::ShapeKind::RoundedRectangle, 20);
    GameObject& b = ui::CreateChild(bottom, "B");
    ui::Stretch(b);
    ui::AddLabel(b, "hello", 50, engine::Color::Hex(0x00ff00));
    GameObject& hidden = ui::CreateChild(bottom, "Hidden");
    ui::AddImage(hidden, engine::colors::kBlack);
    hidden.SetActive(false);

    engine::DrawList list;
    engine::BuildDrawList(world, list, engine::colors::kWhite);
    // Command 0 is the background, 1 the label and 2 the rounded shape; the inactive Hidden adds
    // none. The assertion stops the test here because the lines below index up to 2.
    ASSERT_EQ(list.size(), 3u) << "background, then the lower canvas, then the upper";
    EXPECT_EQ(list.commands()[1].kind, engine::DrawCommand::Kind::Text);
    EXPECT_EQ(list.commands()[1].text.rect, (engine::Rect{0, 0, 1080, 1920}));
    // This refers into the list's own commands, so it is read only before the next BuildDrawList
    // refills the list.
    const engine::ShapeCommand& shape = list.commands()[2].shape;
    EXPECT_EQ(shape.rect, (engine::Rect{100, 100, 300, 200}));
    EXPECT_EQ(shape.cornerRadius, 20.0f);

    top.AddComponent<engine::CanvasGroup>().SetAlpha(0.5f);
    engine::BuildDrawList(world, list, engine::colors::kWhite);
    // The image's own alpha of 1 is multiplied by the group's 0.5.
    EXPECT_FLOAT_EQ(list.commands()[2].shape.color.a, 0.5f);

    // On a half-size screen the same layout draws at half the pixels, text included.
    engine::Screen::SetCurrent({540, 960, 160.0f, {}});
    // The scale is 540 / 1080 = 0.5, which turns 100 into 50, 300 into 150 and the font size of 50
    // into 25.
    engine::BuildDrawList(world, list, engine::colors::kWhite);
    EXPECT_EQ(list.commands()[2].shape.rect, (engine::Rect{50, 50, 150, 100}));
    EXPECT_FLOAT_EQ(list.commands()[1].text.fontSize, 25.0f);
}

TEST_F(Widgets, OrthographicCameraSeesTheScreensAspect) {
    GameObject& object = world.Create("Main Camera");
    auto& camera = object.AddComponent<engine::Camera>();
    // A second camera makes Main choose between two.
    world.Create("Other").AddComponent<engine::Camera>();
    EXPECT_EQ(engine::Camera::Main(world), &camera);
    camera.SetOrthographicSize(9.6f);
    const engine::Rect view = camera.ViewRect();
    // The orthographic size is half the view's height: 2 × 9.6 = 19.2. The width follows from the
    // screen, 19.2 × 1080 / 1920 = 10.8.
    EXPECT_FLOAT_EQ(view.height, 19.2f);
    EXPECT_FLOAT_EQ(view.width, 10.8f);
    camera.SetOrthographicSize(0.0f);  // refused
    EXPECT_FLOAT_EQ(camera.orthographicSize(), 9.6f);
}

// A held press is a long press once its time is up, and its release then clicks nothing;
// a short one clicks as before. Sliding off, or going away meanwhile, gives neither.
TEST_F(Widgets, AHeldPressIsALongPressAndNoClick) {
    GameObject& canvas = ui::CreateCanvas(world, "Canvas", 0);
    auto parts = ButtonAt(canvas, "Target", 500, 500);
    int clicks = 0, longs = 0;
    parts.button.onClick.Add([&] { ++clicks; });
    parts.button.onLongPress.Add([&] { ++longs; });
    // The holds in the table lie on both sides of this limit: 0.2 is too short, 0.8 is long
    // enough.
    parts.button.longPressSeconds = 0.5;
    auto down = [&](Vec2 at) {
        Input::QueuePointer({PointerEvent::Type::Down, at, 0});
        engine.StepFrames(1);
    };
    auto up = [&](Vec2 at) {
        Input::QueuePointer({PointerEvent::Type::Up, at, 0});
        engine.StepFrames(1);
    };

    const struct {
        const char* name;
        double hold;   // seconds between press and release
        Vec2 slideTo;  // where the pointer is meanwhile
        bool disable;  // the button's object goes inactive during the hold
        int clicks, longs;
    } cases[] = {
        {"short press", 0.2, {500, 500}, false, 1, 0},
        {"held", 0.8, {500, 500}, false, 0, 1},
        {"held, released off the button", 0.8, {500, 500}, false, 0, 1},
        {"slid off before the time", 0.8, {900, 900}, false, 0, 0},
        {"gone during the hold", 0.8, {500, 500}, true, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The same button and listeners serve all cases, so counts restart here. The object is
        // switched on again because a case may have left it inactive.
        clicks = longs = 0;
        parts.button.gameObject().SetActive(true);
        down({500, 500});
        // The slide happens before the hold is stepped, so the pointer has left the button before
        // the 0.5 seconds are up. Only x is compared, so a slide target must differ from 500 in x.
        if (c.slideTo.x != 500) {
            Input::QueuePointer({PointerEvent::Type::Move, c.slideTo, 0});
            engine.StepFrames(1);
        }
        if (c.disable) parts.button.gameObject().SetActive(false);
        engine.StepSeconds(c.hold);
        // Checked while the pointer is still down: the long press fires when its time is reached,
        // not on release.
        EXPECT_EQ(longs, c.longs) << "before the release";
        // The release point depends on the case's name: only a name containing "off the button" is
        // released at (900, 900) without a move first. Renaming that case changes what it tests.
        const bool offAtRelease = std::string(c.name).find("off the button") != std::string::npos;
        up(offAtRelease ? Vec2{900, 900} : c.slideTo);
        EXPECT_EQ(clicks, c.clicks);
        EXPECT_EQ(longs, c.longs);
    }

    // A button nobody asks for long presses clicks however long it is held.
    parts.button.gameObject().SetActive(true);
    // longPressSeconds is still 0.5 here; with no listener left, a hold of 2 seconds must count as
    // a click.
    parts.button.onLongPress.Clear();
    clicks = longs = 0;
    down({500, 500});
    engine.StepSeconds(2.0);
    up({500, 500});
    EXPECT_EQ(clicks, 1);

    // The next press after a long press clicks normally.
    parts.button.onLongPress.Add([&] { ++longs; });
    down({500, 500});
    engine.StepSeconds(0.8);
    up({500, 500});
    Tap(500, 500);
    // The hold gives the one long press. The clicks are the one from the 2-second hold plus the
    // final tap; the release at 0.8 seconds adds none.
    EXPECT_EQ(longs, 1);
    EXPECT_EQ(clicks, 2);
}

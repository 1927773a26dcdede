// Masks and scroll views: what a mask clips is neither drawn nor hit outside it, and a scroll
// view moves its content by drag, fling and wheel within its ends, without clicking what a
// drag started on and without touching anything in a frame where nothing happens.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LinearLayoutGroup.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/Screen.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/UiBuild.h"
#include "engine/ui/UiRenderer.h"

namespace {

using engine::Color;
using engine::EventSystem;
using engine::GameObject;
using engine::Input;
using engine::PointerEvent;
using engine::RectTransform;
using engine::Vec2;
namespace ui = engine::ui;

constexpr Color kWhite = engine::colors::kWhite;
constexpr Color kRed{1, 0, 0, 1};
constexpr Color kBlue{0, 0, 1, 1};
constexpr Color kCard = Color::Hex(0x336699);
constexpr Color kRow = Color::Hex(0xDDEEFF);

// Half an em per character, lines of 1.25 em, wrapped by whole characters.
class FixedAdvance : public engine::TextMeasurer {
  public:
    Vec2 Measure(const std::string& text, float size, bool, float wrapWidth) override {
        const float advance = size * 0.5f, line = size * 1.25f;
        const int chars = static_cast<int>(text.size());
        if (wrapWidth <= 0.0f || chars * advance <= wrapWidth) return {chars * advance, line};
        const int perLine = std::max(1, static_cast<int>(wrapWidth / advance));
        return {perLine * advance, ((chars + perLine - 1) / perLine) * line};
    }
};

bool Same(Color a, Color b) {
    return std::fabs(a.r - b.r) < 0.02f && std::fabs(a.g - b.g) < 0.02f &&
           std::fabs(a.b - b.b) < 0.02f;
}

class UiEngineTest : public ::testing::Test {
  protected:
    void SetUp() override {
        SetScreen(1080, 1920);
        EventSystem::Reset();
        engine.SetInputPump([this] { EventSystem::Process(world); });
        engine::Label::SetTextMeasurer(&measurer);
    }
    void TearDown() override {
        engine::Label::SetTextMeasurer(nullptr);
        engine::Screen::SetCurrent(engine::Screen{});
    }
    static void SetScreen(int width, int height) {
        engine::Screen::SetCurrent({width, height, 160.0f, {}});
    }

    engine::Engine engine;
    engine::World& world = engine.world();
    FixedAdvance measurer;
};

// --- masks ---------------------------------------------------------------------------------

class MaskTest : public UiEngineTest {
  protected:
    // A 400 × 400 screen and a canvas whose units are its pixels (y up).
    GameObject& PixelCanvas() {
        SetScreen(400, 400);
        GameObject& canvas = world.Create("Canvas");
        canvas.AddComponent<RectTransform>();
        canvas.AddComponent<engine::Canvas>();
        canvas.AddComponent<engine::CanvasScaler>().SetUiScaleMode(
            engine::CanvasScaler::ScaleMode::ConstantPixelSize);
        return canvas;
    }
    // Pinned at `min` of its parent's rect (canvas units), `size` large.
    GameObject& Box(GameObject& parent, const std::string& name, Vec2 min, Vec2 size) {
        GameObject& object = ui::CreateChild(parent, name);
        ui::Place(object, {0, 0}, {0, 0}, {0, 0}, min, size);
        return object;
    }
    std::unique_ptr<engine::Renderer> MakeRenderer() {
        auto made = engine::Renderer::CreateHeadless(400, 400);
        EXPECT_TRUE(made.ok()) << made.error();
        return made.ok() ? std::move(made).value() : nullptr;
    }
};

// The mask covers screen pixels [100, 300) both ways. "Half" reaches out of its right side;
// "Both" lies under a second mask [150, 250) wide inside the first and reaches out of both.
TEST_F(MaskTest, AMaskedGraphicIsDrawnAndHitOnlyInsideAndMovingItRepaintsOnlyThere) {
    GameObject& canvas = PixelCanvas();
    GameObject& mask = Box(canvas, "Mask", {100, 100}, {200, 200});
    mask.AddComponent<engine::RectMask>();
    GameObject& half = Box(mask, "Half", {100, 50}, {200, 100});  // screen x 200..400, y 150..250
    ui::AddImage(half, kRed);
    GameObject& inner = Box(mask, "Inner", {50, 0}, {100, 200});  // screen x 150..250
    inner.AddComponent<engine::RectMask>();
    GameObject& both = Box(inner, "Both", {-100, 10}, {300, 30});  // screen x 50..350, y 260..290
    ui::AddImage(both, kBlue);

    auto renderer = MakeRenderer();
    ASSERT_NE(renderer, nullptr);
    engine::DrawList list;
    engine::UpdateDrawList(world, list, kWhite);
    renderer->Draw(list);
    struct Probe {
        int x, y;
        Color colour;
        const GameObject* hit;
    };
    const Probe probes[] = {
        {250, 200, kRed, &half},      // inside the mask
        {350, 200, kWhite, nullptr},  // the same graphic outside it
        {200, 275, kBlue, &both},     // inside both masks
        {120, 275, kWhite, nullptr},  // inside the outer mask only
        {320, 275, kWhite, nullptr},  // inside neither
    };
    for (const Probe& p : probes) {
        SCOPED_TRACE("at " + std::to_string(p.x) + ", " + std::to_string(p.y));
        EXPECT_TRUE(Same(renderer->ReadPixel(p.x, p.y), p.colour));
        EXPECT_EQ(EventSystem::RaycastTop(world, {float(p.x), float(p.y)}), p.hit);
    }

    // Moved under the mask: only pixels inside it are repainted, and they come out as a
    // drawing from nothing does.
    half.GetComponent<RectTransform>()->SetAnchoredPosition({-50, 50});  // screen x 50..250
    engine::UpdateDrawList(world, list, kWhite);
    renderer->Draw(list);
    ASSERT_FALSE(renderer->lastFrameDamage().empty());
    for (const engine::PixelRect& r : renderer->lastFrameDamage()) {
        EXPECT_TRUE(r.x >= 100 && r.y >= 100 && r.right() <= 300 && r.bottom() <= 300)
            << "damage " << r.x << "," << r.y << " " << r.w << "x" << r.h;
    }
    auto fresh = MakeRenderer();
    engine::DrawList whole;
    engine::BuildDrawList(world, whole, kWhite);
    fresh->Draw(whole);
    int differing = 0;
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 400; ++x)
            differing += renderer->ReadPixel(x, y) == fresh->ReadPixel(x, y) ? 0 : 1;
    EXPECT_EQ(differing, 0);
    EXPECT_TRUE(Same(renderer->ReadPixel(75, 200), kWhite));
    EXPECT_TRUE(Same(renderer->ReadPixel(125, 200), kRed));

    // A mask switched off lets everything below it draw in full again.
    mask.GetComponent<engine::RectMask>()->SetEnabled(false);
    inner.GetComponent<engine::RectMask>()->SetEnabled(false);
    engine::UpdateDrawList(world, list, kWhite);
    renderer->Draw(list);
    EXPECT_TRUE(Same(renderer->ReadPixel(75, 200), kRed));
    EXPECT_TRUE(Same(renderer->ReadPixel(320, 275), kBlue));
}

// --- scroll views --------------------------------------------------------------------------

// The panel the game attaches a list to: Card > "Viewport" > "Content", the content a vertical
// layout at the top of the viewport. On the reference screen the viewport covers pixels
// x 90..990, y 660..1260 (900 × 600 canvas units); each row is 100 high.
struct Panel {
    GameObject* card = nullptr;
    GameObject* viewport = nullptr;
    GameObject* content = nullptr;
    engine::ScrollRect* scroll = nullptr;
    std::vector<engine::Button*> rows;
    std::vector<int> clicks;
};

class ScrollTest : public UiEngineTest {
  protected:
    Panel& Build(int rowCount) {
        GameObject& canvas = ui::CreateCanvas(world, "Canvas", 0);
        panel.card = &ui::CreateChild(canvas, "Card");
        ui::Place(*panel.card, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {900, 700});
        ui::AddImage(*panel.card, kCard);
        panel.viewport = &ui::CreateChild(*panel.card, "Viewport");
        ui::Stretch(*panel.viewport, {0, 0, 50, 50});
        panel.content = &ui::CreateChild(*panel.viewport, "Content");
        ui::Place(*panel.content, {0, 1}, {1, 1}, {0.5f, 1}, {}, {});
        auto& layout = panel.content->AddComponent<engine::VerticalLayoutGroup>();
        layout.SetChildControlWidth(true);
        layout.SetChildControlHeight(true);
        layout.SetChildForceExpandHeight(false);
        panel.clicks.assign(64, 0);
        for (int i = 0; i < rowCount; ++i) AddRow();
        panel.scroll = &ui::AddScrollRect(*panel.viewport, *panel.content).scroll;
        engine.StepFrames(1);
        return panel;
    }
    void AddRow() {
        const int i = static_cast<int>(panel.rows.size());
        ui::ButtonParts row =
            ui::CreateButton(*panel.content, "Row" + std::to_string(i), "Row " + std::to_string(i),
                             40, kRow, engine::colors::kBlack, 0);
        row.button.gameObject().AddComponent<engine::LayoutElement>().SetPreferredHeight(100);
        row.button.onClick.Add([this, i] { ++panel.clicks[i]; });
        panel.rows.push_back(&row.button);
    }

    // Reference-screen pixels on the current screen.
    static Vec2 Px(float x, float y) {
        const float s = engine::Screen::Current().width / 1080.0f;
        return {x * s, y * s};
    }
    void Press(Vec2 at) {
        Input::QueuePointer({PointerEvent::Type::Down, at, 0});
        engine.StepFrames(1);
    }
    void MoveTo(Vec2 at) {
        Input::QueuePointer({PointerEvent::Type::Move, at, 0});
        engine.StepFrames(1);
    }
    void Release(Vec2 at) {
        Input::QueuePointer({PointerEvent::Type::Up, at, 0});
        engine.StepFrames(1);
    }
    // Press, move there in `steps` frames, release.
    void Drag(Vec2 from, Vec2 to, int steps = 6) {
        Press(from);
        for (int i = 1; i <= steps; ++i) MoveTo(from + (to - from) * (float(i) / steps));
        Release(to);
    }
    void Wheel(Vec2 at, float notches) {
        Input::QueueWheel({{0, notches}, at});
        engine.StepFrames(1);
    }
    float ScrolledY() const {
        return panel.content->GetComponent<RectTransform>()->anchoredPosition().y;
    }
    RectTransform& Handle() const { return *panel.scroll->scrollIndicator(); }

    Panel panel;
};

// Dragging moves the content by what the pointer moves, in canvas units at any scale; past an
// end it stays there and a drag back moves it at once. The indicator shows where the view is.
class ScrollAtScale : public ScrollTest, public ::testing::WithParamInterface<int> {};

TEST_P(ScrollAtScale, DraggingFollowsThePointerAndStopsAtTheEnds) {
    SetScreen(GetParam(), GetParam() * 16 / 9);
    Build(20);  // 2000 high: 1400 to scroll
    panel.scroll->SetInertia(false);
    ASSERT_TRUE(panel.scroll->CanScroll(1));
    EXPECT_FALSE(panel.scroll->CanScroll(0));
    EXPECT_FLOAT_EQ(panel.scroll->verticalNormalizedPosition(), 1.0f);
    EXPECT_NEAR(Handle().anchorMax().y, 1.0f, 1e-4f);
    EXPECT_NEAR(Handle().anchorMax().y - Handle().anchorMin().y, 0.3f, 1e-4f);

    Press(Px(540, 1200));
    MoveTo(Px(540, 1180));  // past the threshold: the drag has begun
    const float begun = ScrolledY();
    MoveTo(Px(540, 880));
    EXPECT_NEAR(ScrolledY() - begun, 300.0f, 0.01f) << "up 300 units with the pointer";
    MoveTo(Px(540, -2000));  // far past the bottom end
    EXPECT_FLOAT_EQ(ScrolledY(), 1400.0f);
    MoveTo(Px(540, -1900));
    EXPECT_NEAR(ScrolledY(), 1300.0f, 0.01f) << "back at once, not after the overshoot";
    Release(Px(540, -1900));
    EXPECT_NEAR(Handle().anchorMin().y, 0.7f * (100.0f / 1400.0f), 1e-4f);

    Drag(Px(540, 700), Px(540, 3000), 3);
    EXPECT_FLOAT_EQ(ScrolledY(), 0.0f) << "and not past the top end";
    EXPECT_NEAR(Handle().anchorMax().y, 1.0f, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(ReferenceAndHalfSize, ScrollAtScale, ::testing::Values(1080, 540));

// A press on a row that moves past the threshold scrolls and releases the row unclicked; a
// tap, or a wobble within the threshold, clicks it.
TEST_F(ScrollTest, ADragStartedOnAButtonScrollsWithoutClickingAndATapClicks) {
    Build(20);
    panel.scroll->SetInertia(false);
    const Vec2 row0 = Px(540, 710);
    const float threshold = EventSystem::DragThresholdPixels();

    Press(row0);
    MoveTo(row0 + Vec2{0, -threshold * 0.5f});
    Release(row0 + Vec2{0, -threshold * 0.5f});
    EXPECT_EQ(panel.clicks[0], 1) << "a wobble within the threshold is still a tap";
    EXPECT_FLOAT_EQ(ScrolledY(), 0.0f);

    Press(row0);
    engine::Graphic* face = panel.rows[0]->targetGraphic();
    EXPECT_NE(face->tint(), kWhite) << "pressed";
    MoveTo(row0 + Vec2{0, -threshold - 40});
    EXPECT_EQ(face->tint(), kWhite) << "the drag took the press from the button";
    Release(row0 + Vec2{0, -threshold - 40});
    EXPECT_EQ(panel.clicks[0], 1) << "no click at the end of a drag";
    EXPECT_NEAR(ScrolledY(), 40.0f, 0.01f);

    // A row below the viewport's bottom edge is not there for a tap: the card under it is.
    const Vec2 below = Px(540, 1300);  // row 6, masked away
    EXPECT_EQ(EventSystem::RaycastTop(world, below), panel.card);
    Press(below);
    Release(below);
    EXPECT_EQ(panel.clicks[6], 0);
    Press(Px(540, 1250));  // row 6's visible part
    Release(Px(540, 1250));
    EXPECT_EQ(panel.clicks[6], 1);
}

TEST_F(ScrollTest, TheWheelNormalizedPositionAndScrollToMoveWithinTheEnds) {
    Build(20);
    Wheel(Px(540, 900), -2);  // towards the user: down the list
    EXPECT_FLOAT_EQ(ScrolledY(), 2 * panel.scroll->scrollSensitivity());
    Wheel(Px(540, 900), 5);
    EXPECT_FLOAT_EQ(ScrolledY(), 0.0f) << "not past the top";
    Wheel(Px(540, 300), -2);  // outside the viewport
    EXPECT_FLOAT_EQ(ScrolledY(), 0.0f);

    panel.scroll->SetVerticalNormalizedPosition(0.25f);
    EXPECT_FLOAT_EQ(ScrolledY(), 1050.0f);
    EXPECT_FLOAT_EQ(panel.scroll->verticalNormalizedPosition(), 0.25f);
    panel.scroll->SetNormalizedPosition({0.5f, 2.0f});  // y clamped, x does not scroll
    EXPECT_FLOAT_EQ(ScrolledY(), 0.0f);

    // Row 15 spans 1500..1600 from the content's top: shown at the bottom of the view.
    panel.scroll->ScrollTo(*panel.rows[15]->GetComponent<RectTransform>());
    EXPECT_FLOAT_EQ(ScrolledY(), 1000.0f);
    panel.scroll->ScrollTo(*panel.rows[2]->GetComponent<RectTransform>());
    EXPECT_FLOAT_EQ(ScrolledY(), 200.0f) << "shown at the top, coming from below";
}

// Content that fits does not move and shows no indicator; when it grows it scrolls, and when
// it shrinks while scrolled to the end it comes back within its ends.
TEST_F(ScrollTest, ContentThatFitsStaysAndAChangeOfLengthIsFollowed) {
    Build(3);
    GameObject* track = Handle().gameObject().parent();
    EXPECT_FALSE(panel.scroll->CanScroll(1));
    EXPECT_FALSE(track->activeSelf());
    Drag(Px(540, 1000), Px(540, 700));
    Wheel(Px(540, 900), -3);
    EXPECT_FLOAT_EQ(ScrolledY(), 0.0f);
    EXPECT_EQ(panel.clicks[0] + panel.clicks[1] + panel.clicks[2], 0);

    for (int i = 0; i < 10; ++i) AddRow();  // 1300 high
    engine.StepFrames(1);
    EXPECT_TRUE(panel.scroll->CanScroll(1));
    EXPECT_TRUE(track->activeSelf());
    panel.scroll->SetVerticalNormalizedPosition(0.0f);
    EXPECT_FLOAT_EQ(ScrolledY(), 700.0f);

    for (int i = 12; i >= 4; --i) world.Destroy(panel.rows[i]->gameObject());  // 400 high
    engine.StepFrames(2);
    EXPECT_FLOAT_EQ(ScrolledY(), 0.0f);
    EXPECT_FALSE(track->activeSelf());
}

// A quick release keeps the content going, slower and slower, until it stops; a pointer that
// rests before it lifts leaves the content where it is.
TEST_F(ScrollTest, AQuickReleaseFlingsAndARestedOneDoesNot) {
    Build(40);  // 3400 to scroll
    Drag(Px(540, 1200), Px(540, 900), 5);
    const float released = ScrolledY();
    const float speed = panel.scroll->velocity().y;
    EXPECT_GT(speed, 1000.0f);
    engine.StepFrames(10);
    const float later = ScrolledY();
    EXPECT_GT(later, released);
    EXPECT_LT(panel.scroll->velocity().y, speed) << "slowing down";
    engine.StepSeconds(5);
    EXPECT_EQ(panel.scroll->velocity().y, 0.0f);
    const float stopped = ScrolledY();
    EXPECT_GT(stopped, later);
    engine.StepFrames(30);
    EXPECT_EQ(ScrolledY(), stopped);

    Press(Px(540, 1200));
    for (int y = 1150; y >= 900; y -= 50) MoveTo(Px(540, float(y)));
    engine.StepFrames(20);  // a third of a second at rest
    Release(Px(540, 900));
    const float rested = ScrolledY();
    engine.StepFrames(30);
    EXPECT_EQ(ScrolledY(), rested);

    // A press on a moving list stops it there.
    Drag(Px(540, 1200), Px(540, 900), 5);
    engine.StepFrames(5);
    Press(Px(540, 1000));
    const float caught = ScrolledY();
    engine.StepFrames(10);
    EXPECT_EQ(ScrolledY(), caught);
    Release(Px(540, 1000));
}

// Labels that wrap take the content's width and the lines their text needs, and the content
// is as high as its rows; a text that changes length changes both.
TEST_F(ScrollTest, WrappedLabelsInACreatedScrollViewSizeTheContent) {
    GameObject& canvas = ui::CreateCanvas(world, "Canvas", 0);
    GameObject& holder = ui::CreateChild(canvas, "Holder");
    ui::Place(holder, {0, 1}, {0, 1}, {0, 1}, {100, -100}, {600, 400});
    ui::ScrollViewParts view = ui::CreateScrollView(holder, "Notes");
    std::vector<engine::Label*> labels;
    for (int i = 0; i < 3; ++i) {
        GameObject& line = ui::CreateChild(view.content, "Note" + std::to_string(i));
        // 75 characters of 20 units on lines of 600: three lines of 50.
        labels.push_back(&ui::AddLabel(line, std::string(75, 'x'), 40, engine::colors::kBlack,
                                       engine::TextAnchor::UpperLeft));
        labels.back()->SetWrap(true);
    }
    engine.StepFrames(1);
    const RectTransform& content = *view.content.GetComponent<RectTransform>();
    EXPECT_FLOAT_EQ(labels[0]->rectTransform()->rect().width, 600.0f);
    EXPECT_FLOAT_EQ(labels[0]->rectTransform()->rect().height, 150.0f);
    EXPECT_FLOAT_EQ(content.rect().height, 450.0f);
    EXPECT_TRUE(view.scroll.CanScroll(1));
    view.scroll.SetVerticalNormalizedPosition(0.0f);
    EXPECT_FLOAT_EQ(content.anchoredPosition().y, 50.0f);

    labels[1]->SetText("short");
    engine.StepFrames(1);
    EXPECT_FLOAT_EQ(labels[1]->rectTransform()->rect().height, 50.0f);
    EXPECT_FLOAT_EQ(content.rect().height, 350.0f);
    EXPECT_FALSE(view.scroll.CanScroll(1));
    EXPECT_FLOAT_EQ(content.anchoredPosition().y, 0.0f) << "back within its ends";
}

// The UI stays retained: idle frames rewrite nothing, and a scroll rewrites the slots of the
// content and the indicator, never the card around them.
TEST_F(ScrollTest, AnIdleFrameTouchesNothingAndAScrollOnlyTheScrolled) {
    Build(20);
    engine::DrawList list;
    engine::UpdateDrawList(world, list, kWhite);
    const std::uint64_t settled = list.version();
    const std::uint64_t contentStamp = panel.content->GetComponent<RectTransform>()->layoutStamp();
    engine.StepFrames(30);
    engine::UpdateDrawList(world, list, kWhite);
    EXPECT_EQ(list.version(), settled);
    EXPECT_EQ(panel.content->GetComponent<RectTransform>()->layoutStamp(), contentStamp);

    Wheel(Px(540, 900), -1);
    engine::UpdateDrawList(world, list, kWhite);
    ASSERT_EQ(list.version(), settled + 1);
    EXPECT_FALSE(list.rebuilt());
    const auto& commands = list.commands();
    std::size_t cardSlot = commands.size();
    for (std::size_t i = 0; i < commands.size(); ++i) {
        if (commands[i].kind == engine::DrawCommand::Kind::Shape &&
            Same(commands[i].shape.color, kCard))
            cardSlot = i;
    }
    ASSERT_LT(cardSlot, commands.size());
    for (std::size_t i : list.changedIndices()) EXPECT_NE(i, cardSlot);
    EXPECT_GT(list.changedIndices().size(), 10u) << "the rows in view and their labels";
}

}  // namespace

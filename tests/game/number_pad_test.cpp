#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/platform/Application.h"
#include "engine/platform/Device.h"
#include "engine/platform/Log.h"
#include "engine/platform/Prefs.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/LinearLayoutGroup.h"
#include "engine/ui/Screen.h"
#include "engine/ui/UiBuild.h"
#include "game/board/GameFlow.h"
#include "game/board/SudokuManager.h"
#include "game/screens/Layouts.h"
#include "game/screens/NumberPad.h"
#include "tests/support/TempDir.h"

using engine::GameObject;
using engine::Input;
using engine::PointerEvent;
using engine::RectTransform;
using engine::Vec2;
using game::SudokuManager;
namespace ui = engine::ui;

namespace {

constexpr int kCell = 40;  // the one editable cell

int Solution(int index) {
    const int r = index / 9, c = index % 9;
    return (r * 3 + r / 3 + c) % 9 + 1;
}

game::DataGame OneOpenCell() {
    game::DataGame g;
    for (int i = 0; i < game::kCellCount; ++i)
        g.blocks.push_back({Solution(i), false, Solution(i), {}});
    g.blocks[kCell] = {0, true, Solution(kCell), {}};
    return g;
}

// Which notes are on, as digits.
std::vector<int> NotesOf(const game::Cell& cell) {
    std::vector<int> digits;
    for (int d = 1; d <= 9; ++d)
        if (cell.hintNum[d - 1]) digits.push_back(d);
    return digits;
}

}  // namespace

// A 540 × 960 screen (canvas 1080 × 1920 at half a pixel per unit, y flipped) with a board
// controller whose one editable cell is selected. With pencil mode on every SetNumber is a
// step that toggles that digit's note, so the undo stack counts entries and the notes show
// which digits they were.
class NumberPad : public ::testing::Test {
  protected:
    testing_support::TempDir dir;
    std::unique_ptr<engine::Engine> engine;
    GameObject* canvas = nullptr;
    SudokuManager* manager = nullptr;

    void SetUp() override {
        ASSERT_TRUE(engine::Application::UseDataFolder(dir / "data").ok());
        engine::Device::SetUniqueIdentifier("test-device");
        ASSERT_TRUE(engine::Prefs::Open(dir / "data" / "prefs.sqlite").ok());
        engine::Screen::SetCurrent({540, 960, 160.0f, {}});
        engine::EventSystem::Reset();
        engine = std::make_unique<engine::Engine>();
        engine->SetInputPump([this] { engine::EventSystem::Process(engine->world()); });
        canvas = &ui::CreateCanvas(engine->world(), "Canvas", 0);
        GameObject& boardObject = ui::CreateChild(*canvas, "Board");
        game::GameFlow& flow = boardObject.AddComponent<game::GameFlow>();
        manager = &boardObject.AddComponent<SudokuManager>();
        engine->StepSeconds(0.2);  // the controller starts up
        flow.BeginGame(false, false);  // played, with no sweep
        manager->board().Apply(OneOpenCell());
        manager->board().Select(kCell);
        manager->PencilOn = true;
    }

    void TearDown() override {
        engine.reset();
        engine::Prefs::Close();
        engine::Screen::SetCurrent(engine::Screen{});
        engine::EventSystem::Reset();
    }

    std::size_t Entries() { return manager->board().stateList().size(); }
    std::vector<int> Notes() { return NotesOf(manager->board().cell(kCell)); }

    void Pointer(PointerEvent::Type type, Vec2 pixel) {
        Input::QueuePointer({type, pixel, 0});
        engine->StepFrames(1);
    }
};

// The pad strip: 900 × 100 units centred 600 units below the canvas centre, pivot in the
// middle. Canvas x 90..990 holds nine 100-unit columns; y 310..410. In screen pixels the
// digit d is centred at x = 70 + 50 (d - 1), y = 780, and the strip spans y 755..805.
class NumberPadStrip : public NumberPad {
  protected:
    game::NumberDragHandler* pad = nullptr;

    void SetUp() override {
        NumberPad::SetUp();
        GameObject& strip = ui::CreateChild(*canvas, "Pad");
        ui::Place(strip, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -600}, {900, 100});
        ui::AddImage(strip, engine::colors::kWhite);  // catches the press
        pad = &strip.AddComponent<game::NumberDragHandler>();
        engine->StepFrames(1);
    }

    static Vec2 OnDigit(int d, float dx = 0.0f) { return {70.0f + 50.0f * (d - 1) + dx, 780.0f}; }
};

TEST_F(NumberPadStrip, SlidingEntersEachNewDigitOnceAndLiftingForgetsTheLast) {
    Pointer(PointerEvent::Type::Down, OnDigit(4));
    EXPECT_EQ(Entries(), 1u);
    EXPECT_EQ(Notes(), (std::vector<int>{4}));
    Pointer(PointerEvent::Type::Move, OnDigit(4, 20));  // still inside the column of 4
    EXPECT_EQ(Entries(), 1u);

    Pointer(PointerEvent::Type::Move, OnDigit(5, -20));
    Pointer(PointerEvent::Type::Move, OnDigit(5, 20));
    EXPECT_EQ(Entries(), 2u);
    EXPECT_EQ(Notes(), (std::vector<int>{4, 5}));
    Pointer(PointerEvent::Type::Move, OnDigit(6));
    EXPECT_EQ(Entries(), 3u);
    EXPECT_EQ(Notes(), (std::vector<int>{4, 5, 6}));

    Pointer(PointerEvent::Type::Move, OnDigit(5));  // back: 5 again
    EXPECT_EQ(Entries(), 4u);
    EXPECT_EQ(Notes(), (std::vector<int>{4, 6}));
    Pointer(PointerEvent::Type::Up, OnDigit(5));
    EXPECT_EQ(pad->currentNumber, -1);

    Pointer(PointerEvent::Type::Down, OnDigit(5));  // a new press on the same digit
    EXPECT_EQ(Entries(), 5u);
    EXPECT_EQ(Notes(), (std::vector<int>{4, 5, 6}));
    Pointer(PointerEvent::Type::Up, OnDigit(5));
}

TEST_F(NumberPadStrip, OnlyPointsInsideTheStripEnterADigit) {
    // Both end columns and the last pixel rows inside the strip count.
    EXPECT_EQ(pad->DigitAt({46, 757}), 1);
    EXPECT_EQ(pad->DigitAt({494, 803}), 9);
    // Above, below, left and right of it nothing does.
    for (Vec2 outside : std::vector<Vec2>{{270, 750}, {270, 810}, {40, 780}, {500, 780}})
        EXPECT_EQ(pad->DigitAt(outside), 0) << outside.x << ", " << outside.y;

    // A press that reaches the handler above or below the strip enters nothing.
    engine::PointerEventData data;
    for (float y : {740.0f, 820.0f}) {
        data.position = {270, y};
        pad->OnPointerDown(data);
        pad->OnDrag(data);
    }
    EXPECT_EQ(Entries(), 0u);

    // Sliding off the strip enters nothing; coming back onto a new column does.
    Pointer(PointerEvent::Type::Down, OnDigit(2));
    Pointer(PointerEvent::Type::Move, {OnDigit(3).x, 700});
    Pointer(PointerEvent::Type::Move, {OnDigit(4).x, 900});
    EXPECT_EQ(Notes(), (std::vector<int>{2}));
    Pointer(PointerEvent::Type::Move, OnDigit(3));
    EXPECT_EQ(Notes(), (std::vector<int>{2, 3}));
    Pointer(PointerEvent::Type::Up, OnDigit(3));
    EXPECT_EQ(Entries(), 2u);
}

TEST_F(NumberPad, ADigitButtonIsNamedLabelledAndEntersItsDigitOnce) {
    ui::ButtonParts parts =
        ui::CreateButton(*canvas, "Digit", "", 40, engine::colors::kWhite, engine::colors::kBlack);
    ui::Place(parts.button.gameObject(), {0, 1}, {0, 1}, {0.5f, 0.5f}, {200, -200}, {100, 100});
    auto& digit = parts.button.gameObject().AddComponent<game::Number>();
    EXPECT_EQ(parts.button.gameObject().name(), "1");
    digit.number = 7;
    digit.Init();  // again, for the new digit
    EXPECT_EQ(parts.button.gameObject().name(), "7");
    EXPECT_EQ(parts.label.text(), "7");
    EXPECT_EQ(parts.button.onClick.Count(), 1u);

    // The button's centre is at canvas (200, 1720): screen pixel (100, 100).
    Pointer(PointerEvent::Type::Down, {100, 100});
    Pointer(PointerEvent::Type::Up, {100, 100});
    EXPECT_EQ(Entries(), 1u);
    EXPECT_EQ(Notes(), (std::vector<int>{7}));
}

// A worked example on the 1080 × 1920 canvas over 540 × 960 pixels (H / S = 2):
//   the board 900 units square, anchored 300 above the centre: 210 units free above it;
//   the lower buttons 150 high; the banner 100 pixels (dpi 320.26143) = 200 units;
//   offsetAdditional 40: F = 1920 − 210 − 900 − 150 − 200 − 40 = 420;
//   borderRelative 0.1: m = 42, the pad moves from y −500 to −542 and is 420 − 84 = 336 high.
TEST_F(NumberPad, PadHeightIsSetOnceAfterTheLayoutSettles) {
    engine::Screen::SetCurrent({540, 960, 320.26143f, {}});
    GameObject& boardRect = ui::CreateChild(*canvas, "BoardRect");
    manager->rt = engine::MakeRef(
        &ui::Place(boardRect, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 300}, {900, 10}));
    GameObject& lower = ui::CreateChild(*canvas, "LowerButtons");
    RectTransform& lowerRt = ui::Place(lower, {0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, 150});
    engine->StepFrames(1);  // the board becomes square
    ASSERT_FLOAT_EQ(manager->rt->rect().height, 900.0f);

    GameObject& padObject = ui::CreateChild(*canvas, "NumPad");
    RectTransform& padRt =
        ui::Place(padObject, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -500}, {900, 80});
    auto& group = padObject.AddComponent<engine::VerticalLayoutGroup>();
    group.SetChildControlHeight(true);
    GameObject& row = ui::CreateChild(padObject, "Row");
    auto& setter = padObject.AddComponent<game::NumPadSizeSetter>();
    setter.lowerButtons = engine::MakeRef(&lowerRt);
    setter.offsetAdditional = 40.0f;
    setter.borderRelative = 0.1f;

    engine->StepFrames(2);
    EXPECT_FALSE(setter.isSet) << "waits for the end of the third frame";
    EXPECT_FLOAT_EQ(padRt.rect().height, 80.0f);
    engine->StepFrames(1);
    EXPECT_TRUE(setter.isSet);
    EXPECT_NEAR(padRt.rect().height, 336.0f, 1e-3f);
    EXPECT_NEAR(padRt.anchoredPosition().y, -542.0f, 1e-3f);
    EXPECT_FLOAT_EQ(padRt.rect().width, 900.0f);
    EXPECT_NEAR(row.GetComponent<RectTransform>()->rect().height, 336.0f, 1e-3f);

    // A bigger banner or a moved board later changes nothing.
    engine::Screen::SetCurrent({540, 960, 640.0f, {}});
    manager->rt->SetAnchoredPosition({0, 200});
    setter.Set();
    engine->StepFrames(5);
    EXPECT_NEAR(padRt.rect().height, 336.0f, 1e-3f);
    EXPECT_NEAR(padRt.anchoredPosition().y, -542.0f, 1e-3f);
}

TEST_F(NumberPad, PadSizeWithoutABoardIsLeftAloneAndLogged) {
    GameObject& padObject = ui::CreateChild(*canvas, "NumPad");
    RectTransform& padRt =
        ui::Place(padObject, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -500}, {900, 80});
    auto& setter = padObject.AddComponent<game::NumPadSizeSetter>();
    setter.lowerButtons = engine::MakeRef(&padRt);
    engine::log::Capture capture;
    engine->StepFrames(4);  // the controller has no board rect
    EXPECT_FALSE(setter.isSet);
    EXPECT_FLOAT_EQ(padRt.rect().height, 80.0f);
    EXPECT_TRUE(capture.Contains("NumPadSizeSetter"));
}

// The square board feeds the notes grid: a 920-unit board has boxes of 300 and cells of
// 98.67, so each note is 32.89 square.
TEST_F(NumberPad, NotesGridTakesAThirdOfTheCellEveryFrame) {
    GameObject& boardRect = ui::CreateChild(*canvas, "BoardRect");
    manager->rt = engine::MakeRef(
        &ui::Place(boardRect, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {920, 920}));
    manager->gridLayout1 = engine::MakeRef(&boardRect.AddComponent<engine::GridLayoutGroup>());
    GameObject& box = ui::CreateChild(boardRect, "Box");
    manager->gridLayout2[0] = engine::MakeRef(&box.AddComponent<engine::GridLayoutGroup>());
    GameObject& cell = ui::CreateChild(box, "Cell");
    GameObject& notes = ui::CreateChild(cell, "Notes");
    ui::Stretch(notes);
    auto& grid = notes.AddComponent<engine::GridLayoutGroup>();
    notes.AddComponent<game::Hint>();

    engine->StepFrames(2);
    EXPECT_NEAR(cell.GetComponent<RectTransform>()->rect().width, 296.0f / 3.0f, 1e-3f);
    EXPECT_NEAR(grid.cellSize().x, 296.0f / 9.0f, 1e-3f);
    EXPECT_NEAR(grid.cellSize().y, 296.0f / 9.0f, 1e-3f);

    manager->rt->SetSizeDelta({650, 650});  // boxes of 210, cells of 68.67
    engine->StepFrames(2);
    EXPECT_NEAR(grid.cellSize().x, 206.0f / 9.0f, 1e-3f);
}

// A parent 1000 × 600. Positions are measured from the parent's rect centre, whatever its
// pivot, and written back as the pivot's local position.
class Layouts : public ::testing::Test {
  protected:
    engine::Engine engine;
    GameObject* parent = nullptr;

    void SetUp() override {
        engine::Screen::SetCurrent({1080, 1920, 160.0f, {}});
        GameObject& canvas = ui::CreateCanvas(engine.world(), "Canvas", 0);
        parent = &ui::CreateChild(canvas, "Parent");
        ui::Place(*parent, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {1000, 600});
    }
    void TearDown() override { engine::Screen::SetCurrent(engine::Screen{}); }
};

TEST_F(Layouts, WidthFollowsTheParentLessPaddingUpToTheMaximum) {
    struct Case {
        bool padding;
        float paddingValue;
        bool maxWidth;
        float maxWidthValue;
        float pivotX;
        float wantWidth;
        float wantX;  // local x; the start is 10
    };
    const Case cases[] = {
        {false, 0, false, 0, 0.5f, 300, 10},     // nothing on: keeps its width
        {true, 50, false, 0, 0.5f, 900, 10},     // parent less twice the padding
        {true, 50, true, 800, 0.5f, 800, 10},    // capped
        {false, 0, true, 800, 0.5f, 300, 10},    // below the cap: kept
        {true, 100, false, 0, 0.0f, 800, -400},  // left pivot: centred
        {false, 0, true, 200, 0.0f, 200, -100},
    };
    for (const Case& c : cases) {
        GameObject& child = ui::CreateChild(*parent, "Child");
        RectTransform& rt =
            ui::Place(child, {0.5f, 0.5f}, {0.5f, 0.5f}, {c.pivotX, 0.5f}, {10, 20}, {300, 40});
        auto& layout = child.AddComponent<game::WidthLayout>();
        layout.padding = c.padding;
        layout.paddingValue = c.paddingValue;
        layout.maxWidth = c.maxWidth;
        layout.maxWidthValue = c.maxWidthValue;
        engine.StepFrames(1);
        SCOPED_TRACE(testing::Message() << "padding " << c.paddingValue << " max "
                                        << c.maxWidthValue << " pivot " << c.pivotX);
        EXPECT_NEAR(rt.rect().width, c.wantWidth, 1e-3f);
        EXPECT_NEAR(rt.rect().height, 40.0f, 1e-3f);
        EXPECT_NEAR(rt.localPosition().x, c.wantX, 1e-3f);
        EXPECT_NEAR(rt.localPosition().y, 20.0f, 1e-3f);
        engine.world().Destroy(child);
        engine.StepFrames(1);
    }
}

TEST_F(Layouts, PositionPinsToEdgesThenClampsInOrder) {
    using Setup = std::function<void(game::PositionLayout&)>;
    struct Case {
        const char* name;
        Setup setup;
        Vec2 want;  // from the start (10, 20)
    };
    const Case cases[] = {
        {"none", [](auto&) {}, {10, 20}},
        {"left",
         [](auto& l) {
             l.paddingLeft = true;
             l.paddingLeftValue = 30;
         },
         {-470, 20}},
        {"left and right: right wins",
         [](auto& l) {
             l.paddingLeft = true;
             l.paddingLeftValue = 30;
             l.paddingRight = true;
             l.paddingRightValue = 40;
         },
         {460, 20}},
        {"top",
         [](auto& l) {
             l.paddingTop = true;
             l.paddingTopValue = 50;
         },
         {10, 250}},
        {"top and bottom: bottom wins",
         [](auto& l) {
             l.paddingTop = true;
             l.paddingTopValue = 50;
             l.paddingBottom = true;
             l.paddingBottomValue = 60;
         },
         {10, -240}},
        {"min left",
         [](auto& l) {
             l.paddingLeft = true;
             l.paddingLeftValue = 30;
             l.minLeft = true;
             l.minLeftValue = -400;
         },
         {-400, 20}},
        {"max right",
         [](auto& l) {
             l.paddingRight = true;
             l.paddingRightValue = 40;
             l.maxRight = true;
             l.maxRightValue = 300;
         },
         {300, 20}},
        {"min bottom",
         [](auto& l) {
             l.paddingBottom = true;
             l.paddingBottomValue = 60;
             l.minBottom = true;
             l.minBottomValue = -100;
         },
         {10, -100}},
        {"max top",
         [](auto& l) {
             l.paddingTop = true;
             l.paddingTopValue = 50;
             l.maxTop = true;
             l.maxTopValue = 200;
         },
         {10, 200}},
        {"max right applies after min left",
         [](auto& l) {
             l.minLeft = true;
             l.minLeftValue = 100;
             l.maxRight = true;
             l.maxRightValue = 50;
             l.minBottom = true;
             l.minBottomValue = 90;
             l.maxTop = true;
             l.maxTopValue = 70;
         },
         {50, 70}},
    };
    for (const Case& c : cases) {
        GameObject& child = ui::CreateChild(*parent, "Child");
        RectTransform& rt =
            ui::Place(child, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {10, 20}, {50, 50});
        c.setup(child.AddComponent<game::PositionLayout>());
        engine.StepFrames(1);
        EXPECT_NEAR(rt.localPosition().x, c.want.x, 1e-3f) << c.name;
        EXPECT_NEAR(rt.localPosition().y, c.want.y, 1e-3f) << c.name;
        engine.world().Destroy(child);
        engine.StepFrames(1);
    }
}

TEST_F(Layouts, PositionIsMeasuredFromTheCentreOfAParentWithAnotherPivot) {
    parent->GetComponent<RectTransform>()->SetPivot({0, 0});  // local origin at its corner
    GameObject& child = ui::CreateChild(*parent, "Child");
    RectTransform& rt =
        ui::Place(child, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {50, 50});
    auto& layout = child.AddComponent<game::PositionLayout>();
    layout.paddingLeft = true;
    layout.paddingLeftValue = 30;
    layout.paddingTop = true;
    layout.paddingTopValue = 50;
    engine.StepFrames(2);
    // 30 in from the left edge and 50 down from the top edge, in the parent's own space.
    EXPECT_NEAR(rt.localPosition().x, 30.0f, 1e-3f);
    EXPECT_NEAR(rt.localPosition().y, 550.0f, 1e-3f);
    layout.Apply();  // stable: applying again moves nothing
    EXPECT_NEAR(rt.localPosition().x, 30.0f, 1e-3f);
}

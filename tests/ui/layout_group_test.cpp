#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LinearLayoutGroup.h"
#include "tests/ui/UiFixture.h"

using engine::GridLayoutGroup;
using engine::RectTransform;
using engine::TextAnchor;
using engine::Vec2;
using engine::VerticalLayoutGroup;
using ui_test::Box;
using ui_test::SameRect;

class LayoutGroupTest : public ui_test::UiTest {
  protected:
    std::vector<RectTransform*> Children(engine::GameObject& parent, int count, Vec2 size) {
        std::vector<RectTransform*> children;
        for (int i = 0; i < count; ++i) {
            RectTransform& rt = Ui(parent.name() + "/" + std::to_string(i), parent);
            rt.SetSizeDelta(size);
            children.push_back(&rt);
        }
        return children;
    }
};

// The board: 9 boxes in a 3-column grid, each box a 3-column grid of 9 cells. Board
// 1000 x 1000 centred 100 units above the canvas centre: [40, 560 .. 1040, 1560]. Boxes
// are 330 with 5 between; cells 108 with 3 between (3 * 108 + 2 * 3 = 330).
TEST_F(LayoutGroupTest, SudokuBoardOfBoxesOfCells) {
    engine::GameObject& canvas = MakeCanvas();
    RectTransform& board = Ui("Board", canvas);
    board.SetAnchoredPosition({0, 100});
    board.SetSizeDelta({1000, 1000});
    auto& boxes = board.gameObject().AddComponent<GridLayoutGroup>();
    boxes.SetCellSize({330, 330});
    boxes.SetSpacing({5, 5});
    boxes.SetConstraint(GridLayoutGroup::Constraint::FixedColumnCount);
    boxes.SetConstraintCount(3);
    std::vector<std::vector<RectTransform*>> cells;
    for (RectTransform* box : Children(board.gameObject(), 9, {10, 10})) {
        auto& grid = box->gameObject().AddComponent<GridLayoutGroup>();
        grid.SetCellSize({108, 108});
        grid.SetSpacing({3, 3});
        grid.SetConstraint(GridLayoutGroup::Constraint::FixedColumnCount);
        grid.SetConstraintCount(3);
        cells.push_back(Children(box->gameObject(), 9, {1, 1}));
    }

    struct Cell {
        int box, cell;
        Box world;
    };
    const Cell expected[] = {
        {0, 0, {40, 1452, 148, 1560}},   // upper-left corner of the board
        {0, 1, {151, 1452, 259, 1560}},  // one step right: 108 + 3
        {0, 3, {40, 1341, 148, 1449}},   // one step down
        {4, 4, {486, 1006, 594, 1114}},  // the centre cell, centred on the board
        {2, 2, {932, 1452, 1040, 1560}}, {6, 6, {40, 560, 148, 668}},
        {8, 8, {932, 560, 1040, 668}},  // lower-right corner
        {5, 3, {710, 1006, 818, 1114}},
    };
    for (const Cell& c : expected) {
        SCOPED_TRACE(::testing::Message() << "box " << c.box << " cell " << c.cell);
        EXPECT_TRUE(SameRect(cells[c.box][c.cell]->worldRect(), c.world));
    }
    EXPECT_TRUE(SameRect(board.gameObject().GetChild(4).GetComponent<RectTransform>()->worldRect(),
                         {375, 895, 705, 1225}));

    // On a 540 x 960 screen the same units are half as many pixels, top-left origin.
    SetScreen(540, 960);
    EXPECT_TRUE(SameRect(cells[4][4]->screenRect(), {243, 403, 297, 457}));
    EXPECT_TRUE(SameRect(cells[0][0]->screenRect(), {20, 180, 74, 234}));
}

namespace {

struct GridCase {
    const char* what;
    GridLayoutGroup::Corner corner;
    GridLayoutGroup::Axis axis;
    TextAnchor alignment;
    int children;
    std::vector<Box> cells;  // in a 330 x 330 box at the origin, cells 100 with 10 between
};

}  // namespace

TEST_F(LayoutGroupTest, GridCornersAxesAndAlignment) {
    using G = GridLayoutGroup;
    const GridCase cases[] = {
        {"upper-left, rows first",
         G::Corner::UpperLeft,
         G::Axis::Horizontal,
         TextAnchor::UpperLeft,
         4,
         {{0, 230, 100, 330}, {110, 230, 210, 330}, {220, 230, 320, 330}, {0, 120, 100, 220}}},
        {"columns first",
         G::Corner::UpperLeft,
         G::Axis::Vertical,
         TextAnchor::UpperLeft,
         4,
         {{0, 230, 100, 330}, {0, 120, 100, 220}, {0, 10, 100, 110}, {110, 230, 210, 330}}},
        {"lower-right",
         G::Corner::LowerRight,
         G::Axis::Horizontal,
         TextAnchor::UpperLeft,
         4,
         // two rows used: the block of 3 x 2 cells stays at the upper-left
         {{220, 120, 320, 220}, {110, 120, 210, 220}, {0, 120, 100, 220}, {220, 230, 320, 330}}},
        // 320 of 330 used: centring leaves 5 on each side; one row of two cells is 210 wide.
        {"centred",
         G::Corner::UpperLeft,
         G::Axis::Horizontal,
         TextAnchor::MiddleCenter,
         9,
         {{5, 225, 105, 325}, {115, 225, 215, 325}, {225, 225, 325, 325}}},
        {"centred, partial row",
         G::Corner::UpperLeft,
         G::Axis::Horizontal,
         TextAnchor::MiddleCenter,
         2,
         {{60, 115, 160, 215}, {170, 115, 270, 215}}},
    };
    for (const GridCase& c : cases) {
        SCOPED_TRACE(c.what);
        engine::GameObject& canvas = MakeCanvas(c.what);
        RectTransform& box = Panel("box", canvas, {0, 0}, {330, 330});
        auto& grid = box.gameObject().AddComponent<GridLayoutGroup>();
        grid.SetCellSize({100, 100});
        grid.SetSpacing({10, 10});
        grid.SetStartCorner(c.corner);
        grid.SetStartAxis(c.axis);
        grid.SetChildAlignment(c.alignment);
        grid.SetConstraint(G::Constraint::FixedColumnCount);
        grid.SetConstraintCount(3);
        if (c.axis == G::Axis::Vertical) grid.SetConstraint(G::Constraint::Flexible);
        auto children = Children(box.gameObject(), c.children, {1, 1});
        for (std::size_t i = 0; i < c.cells.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_TRUE(SameRect(children[i]->worldRect(), c.cells[i]));
        }
        world.Destroy(canvas);
        engine.StepFrames(1);
    }
}

// A 400 x 1000 column at [0, 0 .. 400, 1000]: padding left 10, right 20, top 30,
// bottom 40; spacing 5; children 100 wide and 100, 200, 50 high.
TEST_F(LayoutGroupTest, VerticalStacksWithPaddingSpacingAndAlignment) {
    struct Case {
        const char* what;
        TextAnchor alignment;
        bool controlWidth, controlHeight, expandWidth, expandHeight;
        std::vector<Box> rects;
    };
    const Case cases[] = {
        {"upper-left, sizes kept",
         TextAnchor::UpperLeft,
         false,
         false,
         false,
         false,
         {{10, 870, 110, 970}, {10, 665, 110, 865}, {10, 610, 110, 660}}},
        // Total 30 + 350 + 10 + 40 = 430 of 1000: 570 spare, half above.
        {"middle-centre",
         TextAnchor::MiddleCenter,
         false,
         false,
         false,
         false,
         {{145, 585, 245, 685}, {145, 380, 245, 580}, {145, 325, 245, 375}}},
        {"width controlled and expanded",
         TextAnchor::UpperLeft,
         true,
         false,
         true,
         false,
         {{10, 870, 380, 970}, {10, 665, 380, 865}, {10, 610, 380, 660}}},
        // Heights controlled, nothing preferred, all expand: (1000 - 70 - 10) / 3 each.
        {"heights shared",
         TextAnchor::UpperLeft,
         false,
         true,
         false,
         true,
         {{10, 970 - 920.0f / 3, 110, 970},
          {10, 965 - 2 * 920.0f / 3, 110, 965 - 920.0f / 3},
          {10, 40, 110, 960 - 2 * 920.0f / 3}}},
        // Not controlled but expanded: each slot is 1/3 of the free height, the child is
        // aligned inside its slot (here at the slot's top, as the group is upper-left).
        {"slots expanded",
         TextAnchor::UpperLeft,
         false,
         false,
         false,
         true,
         {{10, 870, 110, 970},
          {10, 970 - 570.0f / 3 - 100 - 5 - 200, 110, 970 - 570.0f / 3 - 100 - 5},
          {10, 970 - 2 * (570.0f / 3) - 305 - 5 - 50, 110, 970 - 2 * (570.0f / 3) - 305 - 5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::GameObject& canvas = MakeCanvas(c.what);
        RectTransform& column = Panel("column", canvas, {0, 0}, {400, 1000});
        auto& group = column.gameObject().AddComponent<VerticalLayoutGroup>();
        group.SetPadding({10, 20, 30, 40});
        group.SetSpacing(5);
        group.SetChildAlignment(c.alignment);
        group.SetChildControlWidth(c.controlWidth);
        group.SetChildControlHeight(c.controlHeight);
        group.SetChildForceExpandWidth(c.expandWidth);
        group.SetChildForceExpandHeight(c.expandHeight);
        auto children = Children(column.gameObject(), 3, {100, 100});
        children[1]->SetSizeDelta({100, 200});
        children[2]->SetSizeDelta({100, 50});
        for (std::size_t i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            EXPECT_TRUE(SameRect(children[i]->worldRect(), c.rects[i]));
        }
        world.Destroy(canvas);
        engine.StepFrames(1);
    }
}

TEST_F(LayoutGroupTest, ControlledSizesComeFromLayoutElements) {
    engine::GameObject& canvas = MakeCanvas();
    RectTransform& row = Panel("row", canvas, {0, 0}, {1000, 100});
    auto& group = row.gameObject().AddComponent<engine::HorizontalLayoutGroup>();
    group.SetSpacing(10);
    group.SetChildControlWidth(true);
    group.SetChildControlHeight(true);
    group.SetChildForceExpandWidth(false);
    group.SetChildForceExpandHeight(false);
    auto children = Children(row.gameObject(), 3, {0, 0});
    const float preferred[] = {100, 200, 300};
    for (int i = 0; i < 3; ++i) {
        auto& e = children[i]->gameObject().AddComponent<engine::LayoutElement>();
        e.SetPreferredWidth(preferred[i]);
        e.SetPreferredHeight(40);
    }
    EXPECT_TRUE(SameRect(children[0]->worldRect(), {0, 60, 100, 100}));
    EXPECT_TRUE(SameRect(children[2]->worldRect(), {320, 60, 620, 100}));

    // The last child takes all the surplus: 1000 - 620 = 380 more.
    children[2]->GetComponent<engine::LayoutElement>()->SetFlexibleWidth(1);
    EXPECT_TRUE(SameRect(children[2]->worldRect(), {320, 60, 1000, 100}));

    // Too little room: sizes shrink from preferred towards min (all 0 here) in proportion.
    row.SetSizeDelta({320, 100});  // preferred total 620, min total 20 (the gaps)
    EXPECT_TRUE(SameRect(children[0]->worldRect(), {0, 60, 50, 100}));
    EXPECT_TRUE(SameRect(children[2]->worldRect(), {170, 60, 320, 100}));

    children[1]->GetComponent<engine::LayoutElement>()->SetIgnoreLayout(true);
    // Two children left: min 10, preferred 410, so 310 / 400 of each preferred width.
    EXPECT_TRUE(SameRect(children[2]->worldRect(), {77.5f + 10, 60, 320, 100}));
}

TEST_F(LayoutGroupTest, ActiveChildrenOnlyAndSwitchingTheGroupOffAndOn) {
    engine::GameObject& canvas = MakeCanvas();
    RectTransform& column = Panel("column", canvas, {0, 0}, {200, 1000});
    auto& group = column.gameObject().AddComponent<VerticalLayoutGroup>();
    group.SetSpacing(10);
    group.SetChildForceExpandHeight(false);
    auto children = Children(column.gameObject(), 3, {100, 100});
    EXPECT_TRUE(SameRect(children[2]->worldRect(), {0, 680, 100, 780}));

    children[1]->gameObject().SetActive(false);
    EXPECT_TRUE(SameRect(children[2]->worldRect(), {0, 790, 100, 890}));
    children[1]->gameObject().SetActive(true);
    EXPECT_TRUE(SameRect(children[2]->worldRect(), {0, 680, 100, 780}));

    // A child's own size change re-stacks its later siblings.
    children[0]->SetSizeDelta({100, 150});
    EXPECT_TRUE(SameRect(children[2]->worldRect(), {0, 630, 100, 730}));

    // Off: children stay where they are, even when the group's settings change...
    group.SetEnabled(false);
    group.SetSpacing(50);
    children[1]->gameObject().SetActive(false);
    EXPECT_TRUE(SameRect(children[2]->worldRect(), {0, 630, 100, 730}));
    // ...and can be moved by hand.
    children[2]->SetAnchoredPosition(children[2]->anchoredPosition() + Vec2{0, -100});
    EXPECT_TRUE(SameRect(children[2]->worldRect(), {0, 530, 100, 630}));

    // On: laid out again with the current settings and children.
    group.SetEnabled(true);
    EXPECT_TRUE(SameRect(children[2]->worldRect(), {0, 700, 100, 800}));

    // A new child joins at the end; a destroyed one leaves at the end of the frame.
    RectTransform& late = Ui("late", column.gameObject());
    late.SetSizeDelta({100, 100});
    EXPECT_TRUE(SameRect(late.worldRect(), {0, 550, 100, 650}));
    world.Destroy(children[0]->gameObject());
    engine.StepFrames(1);
    EXPECT_TRUE(SameRect(late.worldRect(), {0, 750, 100, 850}));
}

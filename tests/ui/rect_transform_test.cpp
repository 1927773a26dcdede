/*
 * Checks how a rect transform turns anchors, pivot, anchored position and size delta into a world
 * rect, and how that result passes down through nested parents, scale and rotation to screen
 * pixels. Expected values are worked out by hand from parents at known places. Later tests change
 * objects after their geometry has been read, so they also show that cached results are refreshed
 * when an ancestor, the screen or the canvas scale changes.
 */
#include <cmath>

#include "engine/core/GameObject.h"
#include "tests/ui/UiFixture.h"

using engine::RectTransform;
using engine::Vec2;
using ui_test::Box;
using ui_test::Near;
using ui_test::SameRect;

namespace {

// One set of inputs with the results it must give. On each axis a world edge is its anchor's point
// in the parent plus the matching offset.
struct Placement {
    const char* what;
    Vec2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
    Box world;  // worked out by hand inside a parent at [100, 200 .. 1100, 700]
    // Distances from the lower-left and upper-right anchors to the matching corners:
    // anchoredPosition - pivot * sizeDelta, and anchoredPosition + (1 - pivot) * sizeDelta. For
    // the last row that is 5 - 1 * 10 = -5 and 5 + 0 * 10 = 5 in x.
    Vec2 offsetMin, offsetMax;
};

// In the last row the anchors fall at x = 100 + .25 * 1000 = 350 and 850, and the offsets -5 and 5
// move the edges to 345 and 855.
const Placement kPlacements[] = {
    {"pinned centre, centred pivot",
     {.5f, .5f},
     {.5f, .5f},
     {.5f, .5f},
     {0, 0},
     {200, 100},
     {500, 400, 700, 500},
     {-100, -50},
     {100, 50}},
    {"pinned centre, pivot lower-left, moved",
     {.5f, .5f},
     {.5f, .5f},
     {0, 0},
     {10, 20},
     {200, 100},
     {610, 470, 810, 570},
     {10, 20},
     {210, 120}},
    {"pinned upper-right, pivot upper-right",
     {1, 1},
     {1, 1},
     {1, 1},
     {-10, -20},
     {200, 100},
     {890, 580, 1090, 680},
     {-210, -120},
     {-10, -20}},
    {"stretched over the parent",
     {0, 0},
     {1, 1},
     {.5f, .5f},
     {0, 0},
     {0, 0},
     {100, 200, 1100, 700},
     {0, 0},
     {0, 0}},
    {"stretched with insets",
     {0, 0},
     {1, 1},
     {.5f, .5f},
     {0, 0},
     {-40, -20},
     {120, 210, 1080, 690},
     {20, 10},
     {-20, -10}},
    // The pivot picks the reference point between the anchors: the shrink all comes off
    // the far edges.
    {"stretched with insets, pivot lower-left",
     {0, 0},
     {1, 1},
     {0, 0},
     {0, 0},
     {-40, -20},
     {100, 200, 1060, 680},
     {0, 0},
     {-40, -20}},
    {"stretched across, pinned to the bottom",
     {0, 0},
     {1, 0},
     {.5f, 0},
     {0, 30},
     {-100, 80},
     {150, 230, 1050, 310},
     {50, 30},
     {-50, 110}},
    {"part of the parent, pivot upper-right",
     {.25f, .2f},
     {.75f, .6f},
     {1, 1},
     {5, -5},
     {10, 20},
     {345, 275, 855, 495},
     {-5, -25},
     {5, -5}},
};

}  // namespace

class RectTransformTest : public ui_test::UiTest {};

TEST_F(RectTransformTest, PlacesAgainstAnchorsPivotAndOffsets) {
    engine::GameObject& canvas = MakeCanvas();
    RectTransform& parent = Panel("parent", canvas, {100, 200}, {1000, 500});
    // The expected rects below hold only for this parent, so a wrong one ends the test here.
    ASSERT_TRUE(SameRect(parent.worldRect(), {100, 200, 1100, 700}));
    for (const Placement& p : kPlacements) {
        SCOPED_TRACE(p.what);
        RectTransform& rt = Ui(p.what, parent.gameObject());
        rt.SetAnchors(p.anchorMin, p.anchorMax);
        rt.SetPivot(p.pivot);
        rt.SetAnchoredPosition(p.anchoredPosition);
        rt.SetSizeDelta(p.sizeDelta);
        EXPECT_TRUE(SameRect(rt.worldRect(), p.world));
        EXPECT_TRUE(Near(rt.offsetMin(), p.offsetMin));
        EXPECT_TRUE(Near(rt.offsetMax(), p.offsetMax));
        // Local rect is relative to the pivot; localPosition is the pivot in parent space.
        const Vec2 size{p.world.x1 - p.world.x0, p.world.y1 - p.world.y0};
        // A pivot of {1, 1} on a 200 x 100 rect puts the local minimum at {-200, -100}; a centred
        // pivot gives {-100, -50}.
        EXPECT_TRUE(Near(rt.rect().min(), Vec2{-p.pivot.x * size.x, -p.pivot.y * size.y}));
        EXPECT_TRUE(Near(rt.worldPosition(),
                         Vec2{p.world.x0 + p.pivot.x * size.x, p.world.y0 + p.pivot.y * size.y}));
        // The parent's own pivot is its lower-left corner at {100, 200}, so that is what separates
        // parent space from world space.
        EXPECT_TRUE(Near(rt.localPosition(), rt.worldPosition() - Vec2{100, 200}));
    }
}

TEST_F(RectTransformTest, SettingOneOffsetKeepsTheOtherEdge) {
    engine::GameObject& canvas = MakeCanvas();
    RectTransform& parent = Panel("parent", canvas, {100, 200}, {1000, 500});
    RectTransform& rt = Ui("inset", parent.gameObject());
    rt.StretchToParent();
    rt.SetOffsetMin({20, 10});
    EXPECT_TRUE(SameRect(rt.worldRect(), {120, 210, 1100, 700}));
    rt.SetOffsetMax({-30, -40});
    EXPECT_TRUE(SameRect(rt.worldRect(), {120, 210, 1070, 660}));
    // The size delta is offsetMax - offsetMin: -30 - 20 and -40 - 10. The position is offsetMin +
    // pivot * sizeDelta: 20 - 25 = -5 and 10 - 25 = -15.
    EXPECT_TRUE(Near(rt.sizeDelta(), {-50, -50}));
    EXPECT_TRUE(Near(rt.anchoredPosition(), {-5, -15}));

    // Pinned: the size follows the moved edge, the opposite corner stays.
    RectTransform& pin = Ui("pin", parent.gameObject());
    pin.SetPivot({1, 1});
    pin.SetSizeDelta({200, 100});  // centre of the parent: [500, 400 .. 700, 500] less pivot
    // A copy of the rect before the edge moves. With the pivot at its upper-right corner it is
    // [400, 350 .. 600, 450].
    const engine::Rect before = pin.worldRect();
    pin.SetOffsetMax(pin.offsetMax() + Vec2{50, 25});
    EXPECT_TRUE(
        SameRect(pin.worldRect(), {before.x, before.y, before.xMax() + 50, before.yMax() + 25}));

    pin.SetLocalPosition({0, 0});  // pivot onto the parent's pivot (its lower-left corner)
    EXPECT_TRUE(Near(pin.worldPosition(), {100, 200}));
    // Axis 0 is the width.
    pin.SetSizeWithCurrentAnchors(0, 30);
    EXPECT_FLOAT_EQ(pin.worldRect().width, 30);

    RectTransform& edge = Ui("edge", parent.gameObject());
    // Each call settles one axis and leaves the other alone. Top gives y from 700 - 15 - 40 = 645
    // to 685, right gives x from 1100 - 5 - 60 = 1035 to 1095.
    edge.SetInsetAndSizeFromParentEdge(RectTransform::Edge::Top, 15, 40);
    edge.SetInsetAndSizeFromParentEdge(RectTransform::Edge::Right, 5, 60);
    EXPECT_TRUE(SameRect(edge.worldRect(), {1035, 645, 1095, 685}));
}

TEST_F(RectTransformTest, NestedParentsComposeScaleAndRotation) {
    engine::GameObject& canvas = MakeCanvas();
    RectTransform& outer = Ui("outer", canvas);
    outer.SetAnchors({0, 0}, {0, 0});
    outer.SetAnchoredPosition({500, 500});
    outer.SetSizeDelta({200, 100});
    outer.SetLocalScale({2, 2});  // about its centre pivot
    EXPECT_TRUE(SameRect(outer.worldRect(), {300, 400, 700, 600}));

    RectTransform& inner = Ui("inner", outer.gameObject());
    inner.StretchToParent();
    inner.SetSizeDelta({-20, -20});
    // The local size is 180 x 80; the outer scale of 2 makes it 360 x 160 about the same centre.
    EXPECT_TRUE(SameRect(inner.worldRect(), {320, 420, 680, 580}));
    EXPECT_FLOAT_EQ(inner.rect().width, 180) << "the local rect is unscaled";

    RectTransform& badge = Ui("badge", inner.gameObject());
    badge.SetAnchors({1, 1}, {1, 1});
    badge.SetPivot({1, 1});
    badge.SetSizeDelta({10, 10});
    // The scale reaches through two levels: 10 units become 20, ending at inner's upper-right
    // corner.
    EXPECT_TRUE(SameRect(badge.worldRect(), {660, 560, 680, 580}));

    // A quarter turn counter-clockwise about the pivot: the lower-left corner goes to the
    // lower-right, and the bounds swap width and height.
    outer.SetLocalScale({1, 1});
    outer.SetLocalRotation(90);
    EXPECT_TRUE(SameRect(outer.worldRect(), {450, 400, 550, 600}));
    // Corner 0 is the lower-left and corner 2 the upper-right of the unrotated rect, and they keep
    // those indices as it turns. The offset {-100, -50} from the pivot becomes {50, -100}.
    EXPECT_TRUE(Near(outer.worldCorners()[0], {550, 400}));
    EXPECT_TRUE(Near(outer.worldCorners()[2], {450, 600}));
    EXPECT_TRUE(outer.ContainsWorldPoint({540, 590}));
    EXPECT_FALSE(outer.ContainsWorldPoint({590, 540})) << "inside the unrotated rect only";
    Vec2 local;
    // The inverse takes the turned corner back to its unrotated offset from the pivot.
    ASSERT_TRUE(outer.InverseTransformPoint({550, 400}, local));
    EXPECT_TRUE(Near(local, {-100, -50}));

    // A zero scale cannot be inverted, so even the pivot point itself counts as outside.
    outer.SetLocalScale({0, 1});
    EXPECT_FALSE(outer.ContainsWorldPoint({500, 500})) << "a collapsed rect contains nothing";
}

TEST_F(RectTransformTest, CachedGeometryFollowsEveryChangeUpTheChain) {
    engine::GameObject& canvas = MakeCanvas();
    RectTransform& a = Panel("a", canvas, {0, 0}, {400, 400});
    RectTransform& b = Panel("b", canvas, {500, 0}, {200, 200});
    RectTransform& child = Ui("child", a.gameObject());
    child.StretchToParent();
    RectTransform& grandchild = Ui("grandchild", child.gameObject());
    grandchild.SetSizeDelta({10, 10});  // centred
    EXPECT_TRUE(SameRect(grandchild.worldRect(), {195, 195, 205, 205}));

    // The world rect was just read, so the geometry is current and a second read of the stamp must
    // match.
    const auto stamp = grandchild.layoutStamp();
    EXPECT_EQ(grandchild.layoutStamp(), stamp) << "an unchanged tree is not recomputed";

    a.SetSizeDelta({600, 400});  // two levels up
    // The child stretches with a to 600 wide, which moves the centre from x = 200 to 300.
    EXPECT_TRUE(SameRect(grandchild.worldRect(), {295, 195, 305, 205}));
    EXPECT_NE(grandchild.layoutStamp(), stamp);

    // The child keeps its stretch anchors and now fills b, whose centre is {600, 100}.
    child.gameObject().SetParent(&b.gameObject());  // the chain itself changes
    EXPECT_TRUE(SameRect(grandchild.worldRect(), {595, 95, 605, 105}));

    SetScreen(540, 960);  // half the pixels: the canvas keeps its units
    EXPECT_TRUE(SameRect(grandchild.worldRect(), {595, 95, 605, 105}));
    // At scale 0.5 the x values halve, and the y values halve and are then taken from the screen
    // height of 960.
    EXPECT_TRUE(SameRect(grandchild.screenRect(), {297.5f, 960 - 52.5f, 302.5f, 960 - 47.5f}));

    canvas.GetComponent<engine::CanvasScaler>()->SetEnabled(false);  // 1 unit = 1 pixel
    EXPECT_TRUE(SameRect(grandchild.screenRect(), {595, 960 - 105, 605, 960 - 95}));
}

TEST_F(RectTransformTest, CanvasObjectCoversTheCanvasAndStrayRectsSitAtTheOrigin) {
    SetScreen(1080, 2340);
    engine::GameObject& canvas = MakeCanvas();
    RectTransform& own = *canvas.GetComponent<RectTransform>();
    own.SetSizeDelta({5, 5});  // ignored: a root canvas drives its rect transform
    own.SetPivot({0, 1});
    // The canvas covers its own area whatever size or pivot was set on it.
    EXPECT_TRUE(SameRect(own.worldRect(), {0, 0, 1080, 2340}));
    EXPECT_EQ(own.canvas(), canvas.GetComponent<engine::Canvas>());

    // A canvas object without a rect transform still gives its children the canvas rect.
    engine::GameObject& bare = world.Create("bare");
    bare.AddComponent<engine::Canvas>();
    RectTransform& full = Ui("full", bare);
    full.StretchToParent();
    EXPECT_TRUE(SameRect(full.worldRect(), {0, 0, 1080, 2340}));
    EXPECT_EQ(full.canvas(), bare.GetComponent<engine::Canvas>());

    engine::GameObject& loose = world.Create("loose");
    RectTransform& stray = loose.AddComponent<RectTransform>();
    stray.StretchToParent();
    stray.SetSizeDelta({20, 10});
    // With no canvas or parent rect, the anchors collapse to the world origin. Stretching adds
    // nothing, and the 20 x 10 size delta is centred on that point.
    EXPECT_TRUE(SameRect(stray.worldRect(), {-10, -5, 10, 5}));
    EXPECT_EQ(stray.canvas(), nullptr);
}

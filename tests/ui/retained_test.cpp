// The retained draw list against the same scene drawn from nothing: every change must reach
// the cached transforms, canvas groups' values, draw order and commands, and must leave the
// rest alone.
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/UiBuild.h"
#include "engine/ui/UiRenderer.h"
#include "tests/ui/UiFixture.h"

namespace {

using engine::Color;
using engine::DrawCommand;
using engine::DrawList;
using engine::GameObject;
using engine::Rect;
namespace ui = engine::ui;

// Every graphic has a colour of its own, so its command can be found in a list.
constexpr Color kPanel = Color::Hex(0x102030);
constexpr Color kBadge = Color::Hex(0x405060);
constexpr Color kText = Color::Hex(0x708090);
constexpr Color kNested = Color::Hex(0xA0B0C0);
constexpr Color kTop = Color::Hex(0xD0E0F0);
constexpr Color kHidden = Color::Hex(0x112233);
constexpr Color kInner = Color::Hex(0x445566);
constexpr Color kCell = Color::Hex(0x778899);
constexpr Color kAdded = Color::Hex(0xAABBCC);
constexpr Color kBackground = engine::colors::kWhite;

// canvas (order 0) > panel [group .5] > label, badge
//                  > nested canvas (overrides, order 5)
//                  > hidden (inactive) > inner canvas > inner
//                  > grid > cell ×3
// top canvas (order 1)
struct Scene {
    // Creation order matters here: siblings draw in the order they were created, and several
    // checks compare positions that follow from it. On the 1080 × 1920 screen one canvas unit is
    // one pixel, so the offsets below can be read as screen pixels, with canvas y pointing up and
    // command rects pointing down.
    explicit Scene(engine::World& world) : world(world) {
        canvas = &ui::CreateCanvas(world, "Canvas", 0);
        panel = &ui::CreateChild(*canvas, "Panel");
        // Pinned by its top left corner, so it covers screen x 100..500, y 100..400. The expected
        // rects of the label, the badge and the added object are all derived from this one.
        ui::Place(*panel, {0, 1}, {0, 1}, {0, 1}, {100, -100}, {400, 300});
        ui::AddImage(*panel, kPanel);
        group = &panel->AddComponent<engine::CanvasGroup>();
        // Half opacity rather than full, so that changing the alpha or switching the group off
        // gives a value different from the starting one.
        group->SetAlpha(0.5f);
        label = &ui::CreateChild(*panel, "Label");
        ui::Stretch(*label, {10, 10, 10, 10});
        text = &ui::AddLabel(*label, "hello", 40, kText);
        badge = &ui::CreateChild(*panel, "Badge");
        // Measured from the panel's bottom left corner: x = 100 + 10 = 110, bottom edge y = 400 -
        // 10 = 390, so the screen rect is 110, 340, 50 × 50.
        ui::Place(*badge, {0, 0}, {0, 0}, {0, 0}, {10, 10}, {50, 50});
        badgeImage = &ui::AddImage(*badge, kBadge);

        nested = &ui::CreateChild(*canvas, "Nested");
        ui::Place(*nested, {1, 1}, {1, 1}, {1, 1}, {-20, -20}, {200, 100});
        nestedCanvas = &nested->AddComponent<engine::Canvas>();
        // With the override, order 5 lifts this canvas above the top canvas (order 1), although it
        // is a child of the canvas with order 0.
        nestedCanvas->SetOverrideSorting(true);
        nestedCanvas->SetSortingOrder(5);
        ui::AddImage(*nested, kNested);

        hidden = &ui::CreateChild(*canvas, "Hidden");
        ui::Place(*hidden, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {300, 300});
        ui::AddImage(*hidden, kHidden);
        GameObject& inner = ui::CreateChild(*hidden, "Inner");
        ui::Stretch(inner);
        // This canvas does not override sorting, so it is drawn at its place in the hierarchy,
        // right after its parent's image.
        innerCanvas = &inner.AddComponent<engine::Canvas>();
        ui::AddImage(inner, kInner);
        // Switched off last, once the subtree is complete, so the first draw list already has to
        // deal with a hidden branch that holds a canvas of its own.
        hidden->SetActive(false);

        gridObject = &ui::CreateChild(*canvas, "Grid");
        // The 400 width holds the three 100 wide cells in one row, and still does after a case
        // widens them to 120 (360 in all).
        ui::Place(*gridObject, {0, 1}, {0, 1}, {0, 1}, {600, -600}, {400, 100});
        grid = &gridObject->AddComponent<engine::GridLayoutGroup>();
        grid->SetCellSize({100, 100});
        for (int i = 0; i < 3; ++i) ui::AddImage(ui::CreateChild(*gridObject, "Cell"), kCell);

        top = &ui::CreateCanvas(world, "Top", 1);
        topCanvas = top->GetComponent<engine::Canvas>();
        // The inset of 1800 leaves a strip 120 high across the full width of the 1920 high canvas.
        ui::Stretch(ui::CreateChild(*top, "TopFill"), {0, 0, 0, 1800});
        ui::AddImage(*top->FindChild("TopFill"), kTop);
    }

    // Scene owns nothing: the world must outlive it, and the pointers below refer to objects and
    // components that live in that world.
    engine::World& world;
    GameObject *canvas, *panel, *label, *badge, *nested, *hidden, *gridObject, *top;
    engine::CanvasGroup* group;
    engine::Label* text;
    engine::Image* badgeImage;
    engine::Canvas *nestedCanvas, *innerCanvas, *topCanvas;
    engine::GridLayoutGroup* grid;
};

// Alpha is left out on purpose: group fades change it, and a faded graphic must still be found by
// its colour. The comparison is exact, so a tinted colour has to be looked up by its computed
// product.
bool SameRgb(const Color& a, const Color& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b;
}

const Color& ColourOf(const DrawCommand& c) {
    return c.kind == DrawCommand::Kind::Text ? c.text.color : c.shape.color;
}

// A retained list keeps a slot of kind None for a graphic that is not drawn at the moment.
// Dropping those slots gives the same form as a list built compactly, so the two can be compared
// element by element.
std::vector<DrawCommand> Visible(const DrawList& list) {
    std::vector<DrawCommand> shown;
    for (const DrawCommand& c : list.commands()) {
        if (c.kind != DrawCommand::Kind::None) shown.push_back(c);
    }
    return shown;
}

// The indices of the commands in that colour, in draw order.
std::vector<std::size_t> Find(const std::vector<DrawCommand>& list, const Color& colour) {
    std::vector<std::size_t> at;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (SameRgb(ColourOf(list[i]), colour)) at.push_back(i);
    }
    return at;
}

// `change` runs twice, on two separate scenes, so it must give the same result each time and keep
// no state between runs. `check` gets the compact command list made after the change.
struct Case {
    const char* what;
    std::function<void(Scene&)> change;
    std::function<void(const std::vector<DrawCommand>&, Scene&)> check;
};

// Gives the rect of the first match, or an empty rect when the colour is absent, so a missing
// graphic shows up as a failed comparison instead of a read out of range. The result refers into
// `list` and is valid only as long as that is; `none` is static for the same reason.
const Rect& RectOf(const std::vector<DrawCommand>& list, const Color& colour) {
    static const Rect none{};
    const std::vector<std::size_t> at = Find(list, colour);
    if (at.empty()) return none;
    const DrawCommand& c = list[at.front()];
    return c.kind == DrawCommand::Kind::Text ? c.text.rect : c.shape.rect;
}

const Case kCases[] = {
    {"moving a parent moves its children",
     [](Scene& s) {
         // From (100, -100) this is 50 to the right and 20 down, so the badge goes from 110, 340
         // to 160, 360 and the label from 110, 110 to 160, 130.
         s.panel->GetComponent<engine::RectTransform>()->SetAnchoredPosition({150, -120});
     },
     [](const auto& list, Scene&) {
         EXPECT_EQ(RectOf(list, kBadge), (Rect{160, 360, 50, 50}));
         EXPECT_EQ(RectOf(list, kText), (Rect{160, 130, 380, 280}));
     }},
    {"resizing a parent resizes a stretched child",
     [](Scene& s) {
         // The pivot is the left edge, so the panel grows to the right only: the label stays at x
         // 110 and becomes 600 - 10 - 10 = 580 wide.
         s.panel->GetComponent<engine::RectTransform>()->SetSizeDelta({600, 300});
     },
     [](const auto& list, Scene&) {
         EXPECT_EQ(RectOf(list, kText), (Rect{110, 110, 580, 280}));
     }},
    {"fading a group fades everything below it", [](Scene& s) { s.group->SetAlpha(0.25f); },
     [](const auto& list, Scene&) {
         for (const Color& c : {kPanel, kBadge, kText}) {
             // Stops the check before the next line indexes an empty result.
             ASSERT_EQ(Find(list, c).size(), 1u);
             EXPECT_FLOAT_EQ(ColourOf(list[Find(list, c)[0]]).a, 0.25f);
         }
     }},
    {"a group switched off counts as absent", [](Scene& s) { s.group->SetEnabled(false); },
     [](const auto& list, Scene&) {
         EXPECT_FLOAT_EQ(ColourOf(list[Find(list, kBadge).at(0)]).a, 1.0f);
     }},
    {"a group faded out hides its subtree, faded back in shows it",
     [](Scene& s) {
         // All three calls come before the next update, so the colour is set while the group is at
         // zero and must not be lost. The result is 1.0 × 0.5 = 0.5.
         s.group->SetAlpha(0.0f);
         s.badgeImage->SetColor(kBadge.WithAlpha(0.5f));
         s.group->SetAlpha(1.0f);
     },
     [](const auto& list, Scene&) {
         EXPECT_FLOAT_EQ(ColourOf(list[Find(list, kBadge).at(0)]).a, 0.5f);
     }},
    {"reparenting moves an object to the other canvas and its order",
     [](Scene& s) { s.badge->SetParent(s.top); },
     [](const auto& list, Scene&) {
         // The badge keeps its anchors and offset but now measures from the bottom left of the top
         // canvas: y = 1920 - 10 - 50 = 1860. As the newest child it draws after TopFill.
         EXPECT_EQ(RectOf(list, kBadge), (Rect{10, 1860, 50, 50}));
         EXPECT_GT(Find(list, kBadge).at(0), Find(list, kTop).at(0));
     }},
    {"deactivating hides a subtree and activating shows one",
     [](Scene& s) {
         s.panel->SetActive(false);
         s.hidden->SetActive(true);
     },
     [](const auto& list, Scene&) {
         EXPECT_TRUE(Find(list, kPanel).empty());
         EXPECT_TRUE(Find(list, kBadge).empty());
         EXPECT_TRUE(Find(list, kText).empty());
         // Pinned to the bottom left of the screen: y = 1920 - 300 = 1620. The inner image
         // stretches over the same rect.
         EXPECT_EQ(RectOf(list, kHidden), (Rect{0, 1620, 300, 300}));
         EXPECT_EQ(RectOf(list, kInner), (Rect{0, 1620, 300, 300}));
     }},
    {"a nested canvas switched off while hidden stays off when shown",
     [](Scene& s) {
         // The order is the point: the canvas is disabled while its parent is inactive, and
         // activating the parent must not switch it back on.
         s.innerCanvas->SetEnabled(false);
         s.hidden->SetActive(true);
     },
     [](const auto& list, Scene&) {
         EXPECT_EQ(Find(list, kHidden).size(), 1u);
         EXPECT_TRUE(Find(list, kInner).empty());
     }},
    {"a lower sorting order draws a canvas first",
     [](Scene& s) { s.topCanvas->SetSortingOrder(-1); },
     [](const auto& list, Scene&) { EXPECT_LT(Find(list, kTop).at(0), Find(list, kPanel).at(0)); }},
    {"a nested canvas that stops overriding is drawn in its place",
     [](Scene& s) { s.nestedCanvas->SetOverrideSorting(false); },
     [](const auto& list, Scene&) {
         // Without the override the nested canvas follows sibling order: created before the grid,
         // it draws before the cells, and it now belongs to order 0, below the top canvas.
         EXPECT_LT(Find(list, kNested).at(0), Find(list, kCell).at(0));
         EXPECT_LT(Find(list, kNested).at(0), Find(list, kTop).at(0));
     }},
    {"a new text, colour and tint reach the commands",
     [](Scene& s) {
         s.text->SetText("bye");
         s.badgeImage->SetColor(kAdded);
         s.badgeImage->SetTint({0.5f, 0.5f, 0.5f, 1.0f});
     },
     [](const auto& list, Scene&) {
         EXPECT_EQ(list[Find(list, kText).at(0)].text.text, "bye");
         // The tint multiplies the colour per channel, so the badge is looked up by the product.
         // Its alpha is still halved by the panel's group, which the lookup ignores.
         ASSERT_EQ(Find(list, {kAdded.r * 0.5f, kAdded.g * 0.5f, kAdded.b * 0.5f, 1}).size(), 1u);
     }},
    {"a disabled graphic draws nothing", [](Scene& s) { s.badgeImage->SetEnabled(false); },
     [](const auto& list, Scene&) { EXPECT_TRUE(Find(list, kBadge).empty()); }},
    {"a destroyed object is gone and a new one appears",
     [](Scene& s) {
         s.world.Destroy(*s.badge);
         // Destroying is deferred; the flush carries it out now, so the next update meets a world
         // without the badge.
         s.world.FlushDestroys();
         GameObject& added = ui::CreateChild(*s.panel, "Added");
         // Pinned to the panel's top right corner at 500, 100, so its left edge is 500 - 20 = 480.
         ui::Place(added, {1, 1}, {1, 1}, {1, 1}, {0, 0}, {20, 20});
         ui::AddImage(added, kAdded);
     },
     [](const auto& list, Scene&) {
         EXPECT_TRUE(Find(list, kBadge).empty());
         EXPECT_EQ(RectOf(list, kAdded), (Rect{480, 100, 20, 20}));
     }},
    {"a layout group's new cell size moves its children",
     [](Scene& s) {
         s.grid->SetCellSize({120, 50});
     },
     [](const auto& list, Scene&) {
         const std::vector<std::size_t> cells = Find(list, kCell);
         ASSERT_EQ(cells.size(), 3u);
         // The third cell starts two cell widths in: 600 + 2 × 120 = 840, still on the first row.
         EXPECT_EQ(list[cells[2]].shape.rect, (Rect{840, 600, 120, 50}));
     }},
    {"a new screen size lays everything out again",
     [](Scene&) {
         engine::Screen screen;
         screen.width = 540;
         screen.height = 960;
         // The screen is global state and outlasts this case's world, which is why the test sets
         // the size again before building each scene. At half size the canvas scales by 0.5,
         // taking the badge from 110, 340, 50 × 50 to 55, 170, 25 × 25.
         engine::Screen::SetCurrent(screen);
     },
     [](const auto& list, Scene&) {
         EXPECT_EQ(RectOf(list, kBadge), (Rect{55, 170, 25, 25}));
         EXPECT_EQ(list[0].shape.rect, (Rect{0, 0, 540, 960}));
     }},
};

class RetainedTest : public ui_test::UiTest {};

TEST_F(RetainedTest, EveryChangeReachesTheListAsIfDrawnFromNothing) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        SetScreen(1080, 1920);
        // Declared outside the two blocks so that the copied commands outlive the worlds they came
        // from.
        std::vector<DrawCommand> changed, retained, fresh;
        {
            engine::World world;
            Scene scene(world);
            DrawList list;
            // Fills the list and the cached values from the unchanged scene. Without this first
            // pass the change would meet nothing cached, and the second update would prove nothing
            // about incremental work.
            engine::UpdateDrawList(world, list, kBackground);
            c.change(scene);
            engine::UpdateDrawList(world, list, kBackground);
            retained = Visible(list);
            DrawList compact;
            // Built from the same world after the update, so it reads the values that world has
            // cached. Comparing it with the fresh world exposes stale values; comparing it with
            // the retained list exposes slots that were not rewritten.
            engine::BuildDrawList(world, compact, kBackground);
            changed = compact.commands();
            c.check(changed, scene);
        }
        SetScreen(1080, 1920);
        {
            engine::World world;
            Scene scene(world);
            // Here the change comes before anything has been drawn, so the result cannot depend on
            // values cached by an earlier draw.
            c.change(scene);
            DrawList list;
            engine::BuildDrawList(world, list, kBackground);
            fresh = list.commands();
        }
        EXPECT_EQ(changed, fresh) << "the incremental list differs from one drawn from nothing";
        EXPECT_EQ(retained, changed) << "the retained list and the compact one disagree";
    }
}

TEST_F(RetainedTest, AnUnchangedFrameChangesNothingAndOneLabelRewritesOneSlot) {
    Scene scene(world);
    DrawList list;
    engine::UpdateDrawList(world, list, kBackground);
    const std::uint64_t drawn = list.version();
    engine::UpdateDrawList(world, list, kBackground);
    EXPECT_EQ(list.version(), drawn) << "nothing changed, so the list is the same version";

    // Setting the values a graphic already has changes nothing either.
    scene.text->SetText("hello");
    scene.badgeImage->SetColor(kBadge);
    scene.panel->GetComponent<engine::RectTransform>()->SetAnchoredPosition({100, -100});
    engine::UpdateDrawList(world, list, kBackground);
    EXPECT_EQ(list.version(), drawn);

    scene.text->SetText("12:01");
    engine::UpdateDrawList(world, list, kBackground);
    // An update that changes something raises the version by one, however many slots it rewrites.
    ASSERT_EQ(list.version(), drawn + 1);
    EXPECT_FALSE(list.rebuilt());
    ASSERT_EQ(list.changedIndices().size(), 1u);
    // The changed indices count slots in the full retained list, including empty ones, so they
    // must be used on commands() and not on a filtered copy.
    EXPECT_EQ(list.commands()[list.changedIndices()[0]].text.text, "12:01");

    // A moved panel rewrites its own slots and its children's, nothing else.
    scene.panel->GetComponent<engine::RectTransform>()->SetAnchoredPosition({110, -100});
    engine::UpdateDrawList(world, list, kBackground);
    EXPECT_FALSE(list.rebuilt());
    // The three are the panel's image, the label and the badge.
    EXPECT_EQ(list.changedIndices().size(), 3u);

    // Showing a hidden subtree fills its empty slots in place.
    scene.hidden->SetActive(true);
    engine::UpdateDrawList(world, list, kBackground);
    EXPECT_FALSE(list.rebuilt());
    // One slot for the hidden object's image and one for the inner canvas's image. Both existed
    // while the subtree was inactive, so no rebuild is needed.
    EXPECT_EQ(list.changedIndices().size(), 2u);
}

// Hit tests use the same cached order and values: a group that stops blocking lets the tap
// through to what lies below, a moved panel is hit where it now is.
TEST_F(RetainedTest, HitTestsFollowTheCachedTree) {
    Scene scene(world);
    DrawList list;
    engine::UpdateDrawList(world, list, kBackground);
    // The point lies in the badge (x 110..160, y 340..390) and also in the label, which covers
    // most of the panel; the badge wins as the later sibling.
    EXPECT_EQ(engine::EventSystem::RaycastTop(world, {130, 370}), scene.badge);
    scene.group->SetBlocksRaycasts(false);
    EXPECT_EQ(engine::EventSystem::RaycastTop(world, {130, 370}), nullptr);
    scene.group->SetBlocksRaycasts(true);
    scene.panel->GetComponent<engine::RectTransform>()->SetAnchoredPosition({500, -100});
    // No draw list update comes between the move and this hit test, so the raycast itself has to
    // bring the cached transforms up to date. The badge now spans x 510..560, which leaves 130
    // empty and puts 530 inside it.
    EXPECT_EQ(engine::EventSystem::RaycastTop(world, {130, 370}), nullptr);
    EXPECT_EQ(engine::EventSystem::RaycastTop(world, {530, 370}), scene.badge);
}

}  // namespace

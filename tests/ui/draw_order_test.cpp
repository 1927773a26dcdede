/*
 * Checks the order in which UI objects are collected for drawing, and how a canvas nested in
 * another behaves. Canvases go by sorting order, ties keep creation order here, and inside a
 * canvas a parent comes before its children. The first test changes one tree step by step, so each
 * expected list builds on the earlier changes.
 */
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/ui/UiTree.h"
#include "tests/ui/UiFixture.h"

class DrawOrderTest : public ui_test::UiTest {
  protected:
    // Flattens the draw list to strings such as "cell@0", so that one comparison checks both the
    // order and the sorting order each item ended up with.
    std::vector<std::string> Names() {
        std::vector<std::string> names;
        for (const engine::UiDrawItem& item : engine::CollectDrawOrder(world)) {
            names.push_back(item.rect->gameObject().name() + "@" +
                            std::to_string(item.sortingOrder));
        }
        return names;
    }
};

TEST_F(DrawOrderTest, CanvasesBySortingOrderThenTreeOrder) {
    engine::GameObject& top = MakeCanvas("top", 10);
    engine::GameObject& base = MakeCanvas("base", 0);
    engine::GameObject& also = MakeCanvas("also", 0);  // same order: after base
    engine::GameObject& board = Ui("board", base).gameObject();
    Ui("cell", board);
    Ui("label", Ui("button", base).gameObject());
    Ui("toast", top);

    // A nested canvas with its own order is drawn with the canvases; without, in place.
    engine::GameObject& popup = Ui("popup", board).gameObject();
    auto& popupCanvas = popup.AddComponent<engine::Canvas>();
    // Has no effect until override sorting is switched on, which is why popup is first listed as
    // popup@0, right after cell.
    popupCanvas.SetSortingOrder(20);
    Ui("popupText", popup);
    engine::GameObject& hidden = Ui("hidden", also).gameObject();
    Ui("hiddenChild", hidden);
    world.Create("plain", &also);  // no rect transform: not part of the UI tree

    using List = std::vector<std::string>;
    EXPECT_EQ(Names(),
              (List{"base@0", "board@0", "cell@0", "popup@0", "popupText@0", "button@0", "label@0",
                    "also@0", "hidden@0", "hiddenChild@0", "top@10", "toast@10"}));

    // Popup now leaves its place under board and takes its child along to the end, since 20 is
    // above top's 10.
    popupCanvas.SetOverrideSorting(true);
    hidden.SetActive(false);
    EXPECT_EQ(Names(), (List{"base@0", "board@0", "cell@0", "button@0", "label@0", "also@0",
                             "top@10", "toast@10", "popup@20", "popupText@20"}));
    EXPECT_EQ(popupCanvas.effectiveSortingOrder(), 20);
    EXPECT_FALSE(popupCanvas.isRootCanvas());

    // Disabling a canvas drops its whole subtree from the list, for a root canvas and a nested one
    // alike.
    top.GetComponent<engine::Canvas>()->SetEnabled(false);
    popupCanvas.SetEnabled(false);
    EXPECT_EQ(Names(), (List{"base@0", "board@0", "cell@0", "button@0", "label@0", "also@0"}));
}

TEST_F(DrawOrderTest, NestedCanvasLaysOutLikeAnyChildAndSharesTheRootScale) {
    SetScreen(540, 960);
    engine::GameObject& root = MakeCanvas();
    engine::RectTransform& popup = Panel("popup", root, {100, 200}, {300, 400});
    popup.gameObject().AddComponent<engine::Canvas>();
    engine::RectTransform& text = Ui("text", popup.gameObject());
    text.StretchToParent();
    EXPECT_TRUE(ui_test::SameRect(text.worldRect(), {100, 200, 400, 600}));
    // The nested canvas is skipped: a rect reports the root canvas as its own.
    EXPECT_EQ(text.canvas(), root.GetComponent<engine::Canvas>());
    EXPECT_FLOAT_EQ(popup.GetComponent<engine::Canvas>()->scaleFactor(), 0.5f);
    // At scale 0.5 the x range 100 to 400 becomes 50 to 200, and the top at 600 units becomes 960
    // - 300 = 660.
    EXPECT_TRUE(ui_test::SameRect(engine::ScreenRectOf(text), {50, 660, 200, 860}));
}

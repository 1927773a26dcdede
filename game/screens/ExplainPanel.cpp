/*
 * Turns one hint explanation into an open card and a set of ringed cells, then hands control back
 * to the board. Show fills the labels, activates the root, sizes the card over the visible
 * controls, fits the sentence to it and rings the proof cells, in that order, because the text fit
 * measures and may enlarge the card just placed. The rings are children of the board's cells
 * rather than of the panel, so rings_ keeps track of them and closing or destroying the panel has
 * to remove them itself. Close ends by calling the board's FinishExplain.
 */
#include "game/screens/ExplainPanel.h"

#include <algorithm>
#include <cmath>

#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/DrawList.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiBuild.h"
#include "game/board/SudokuManager.h"
#include "game/screens/ThemePainter.h"

namespace game {
namespace {

// A point of `from`'s canvas in the canvas of `to`.
engine::Vec2 Between(engine::Vec2 point, const engine::RectTransform& from,
                     const engine::RectTransform& to) {
    const engine::Canvas* source = from.canvas();
    const engine::Canvas* target = to.canvas();
    // With a shared canvas, or with one missing on either side, the point passes through
    // unconverted; otherwise it goes by way of screen coordinates.
    if (source == nullptr || target == nullptr || source == target) return point;
    return target->ScreenToCanvas(source->CanvasToScreen(point));
}

}  // namespace

void ExplainPanel::Awake() {
    current_ = this;
}

void ExplainPanel::OnDestroy() {
    ClearRings();
    // Cleared only while it still points here, so a panel that awoke later stays registered when
    // this one goes.
    if (current_ == this) current_ = nullptr;
}

bool ExplainPanel::isOpen() const {
    const engine::GameObject* r = root.get();
    return r != nullptr && r->activeInHierarchy();
}

// The back key closes the panel as its button does; it reaches nothing under it.
void ExplainPanel::Update() {
    if (!isOpen() || !engine::Input::backPressed()) return;
    engine::Input::UseBack();
    Close();
}

void ExplainPanel::Show(const Explanation& explanation) {
    engine::GameObject* r = root.get();
    if (r == nullptr) return;
    if (engine::Label* l = title.get()) l->SetText(explanation.title);
    if (engine::Label* l = text.get()) l->SetText(explanation.sentence);
    if (engine::Label* l = buttonLabel.get()) {
        // A negative cell means there is no digit to place, so the button reads "Close"; with cell
        // 12 and digit 7 it reads "Place 7".
        l->SetText(explanation.cell >= 0 ? "Place " + std::to_string(explanation.digit) : "Close");
    }
    r->SetActive(true);
    PlaceCard();
    FitText();
    // Old rings go first, so a second Show without a Close between does not stack two sets on the
    // board.
    ClearRings();
    RingCells(explanation.proof);
}

void ExplainPanel::Close() {
    // Makes a repeated call harmless: FinishExplain is reached only from an open panel.
    if (!isOpen()) return;
    ClearRings();
    if (engine::GameObject* r = root.get()) r->SetActive(false);
    // Closed first: the board takes the hint only once nothing covers it.
    if (SudokuManager* board = SudokuManager::intance) board->FinishExplain();
}

// Over the tools and the pad, wherever the layout has put them.
void ExplainPanel::PlaceCard() {
    engine::RectTransform* c = card.get();
    const engine::RectTransform* parent = c != nullptr ? c->parentRect() : nullptr;
    if (c == nullptr || parent == nullptr) return;
    bool any = false;
    engine::Vec2 lo{}, hi{};
    float scale = 1.0f;  // of what it covers, so the card reads at the size of the controls
    for (const auto& ref : over) {
        const engine::RectTransform* rt = ref.get();
        if (rt == nullptr || !rt->gameObject().activeInHierarchy()) continue;
        const engine::Rect w = rt->worldRect();
        // The first visible control sets the scale: one 1080 wide in its own units and 540 in the
        // canvas's gives 0.5.
        if (!any && rt->rect().width > 0.0f) scale = w.width / rt->rect().width;
        const engine::Vec2 a = Between(w.min(), *rt, *c), b = Between(w.max(), *rt, *c);
        // Sorted again after conversion, since lo and hi need true minimum and maximum corners
        // whichever way the axes run.
        const engine::Vec2 mn{std::min(a.x, b.x), std::min(a.y, b.y)};
        const engine::Vec2 mx{std::max(a.x, b.x), std::max(a.y, b.y)};
        // The first rect replaces the zero-initialised corners; merging with them would stretch
        // the card to the origin.
        lo = any ? engine::Vec2{std::min(lo.x, mn.x), std::min(lo.y, mn.y)} : mn;
        hi = any ? engine::Vec2{std::max(hi.x, mx.x), std::max(hi.y, mx.y)} : mx;
        any = true;
    }
    const engine::Rect area = parent->worldRect();
    // The size below is divided by the scale, so zero, negative, NaN and infinite values all fall
    // back to 1. The negated comparison is what catches NaN.
    if (!(scale > 0.0f) || !std::isfinite(scale)) scale = 1.0f;
    hi.y += reachAbove * scale;  // over what sticks out of the tools' top (the hint count)
    if (!any) {
        lo = {area.x + 40.0f, area.y + 40.0f};
        hi = {area.xMax() - 40.0f, area.y + 480.0f};
    }
    // Anchors and pivot at the lower left make the position an offset from the parent's corner,
    // and make later growth in FitText go upwards.
    c->SetAnchors({0, 0}, {0, 0});
    c->SetPivot({0, 0});
    c->SetLocalScale({scale, scale});
    c->SetAnchoredPosition({lo.x - area.x, lo.y - area.y});
    // The local scale multiplies the size again, so it is divided out here: a span of 540 at scale
    // 0.5 needs a size of 1080.
    c->SetSizeDelta({(hi.x - lo.x) / scale, (hi.y - lo.y) / scale});
}

// The largest text size at which the sentence fits the card; at the smallest, the card
// grows upwards instead.
void ExplainPanel::FitText() {
    engine::Label* label = text.get();
    engine::RectTransform* c = card.get();
    engine::TextMeasurer* measurer = engine::Label::textMeasurer();
    if (label == nullptr || c == nullptr) return;
    label->SetFontSize(textSize);
    const auto* rt = label->gameObject().GetComponent<engine::RectTransform>();
    if (measurer == nullptr || rt == nullptr) return;
    const float width = rt->rect().width;
    const float room = rt->rect().height;
    for (float size = textSize; size >= smallestTextSize; size -= 2.0f) {
        label->SetFontSize(size);
        const float needed = measurer->Measure(label->text(), size, false, width).y;
        if (needed <= room) return;
        // True on the last pass only. With 42 and 30 the sizes tried are 42, 40 and so on down to
        // 30, where the missing height is added to the card. PlaceCard resets the size at each
        // Show, so this growth does not add up.
        if (size - 2.0f < smallestTextSize) {
            c->SetSizeDelta({c->sizeDelta().x, c->sizeDelta().y + (needed - room)});
        }
    }
}

void ExplainPanel::RingCells(const std::vector<int>& cells) {
    SudokuManager* board = SudokuManager::intance;
    if (board == nullptr) return;
    namespace ui = engine::ui;
    for (int index : cells) {
        if (index < 0 || index >= static_cast<int>(board->blocks().size())) continue;
        engine::GameObject& cell = board->blocks()[index]->gameObject();
        engine::GameObject& ring = ui::CreateChild(cell, "ProofMark");
        ui::Stretch(ring);
        const float w = ringWidth;
        // Four edges: the cell's own colours stay visible inside.
        const struct {
            engine::Vec2 min, max, size;
        } edges[] = {{{0, 1}, {1, 1}, {0, w}},
                     {{0, 0}, {1, 0}, {0, w}},
                     {{0, 0}, {0, 1}, {w, 0}},
                     {{1, 0}, {1, 1}, {w, 0}}};
        for (const auto& edge : edges) {
            engine::GameObject& bar = ui::CreateChild(ring, "Edge");
            // On the axis where both anchors coincide the pivot takes the same value, so the bar's
            // thickness extends into the cell. The top edge gets pivot (0.5, 1) and hangs down
            // from it.
            const engine::Vec2 pivot{edge.min.x == edge.max.x ? edge.min.x : 0.5f,
                                     edge.min.y == edge.max.y ? edge.min.y : 0.5f};
            ui::Place(bar, edge.min, edge.max, pivot, {}, edge.size);
            engine::Image& image = ui::AddImage(bar, {});
            // The bars lie over the cell, and must not take the pointer input meant for what is
            // beneath.
            image.SetRaycastTarget(false);
            PaintWith(painter, image, ThemeRole::Accent);
        }
        rings_.push_back(ring.ref());
    }
}

void ExplainPanel::ClearRings() {
    for (const auto& ref : rings_) {
        if (engine::GameObject* ring = ref.get()) ring->world().Destroy(*ring);
    }
    rings_.clear();
}

}  // namespace game

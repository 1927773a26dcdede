/*
 * Carries digits from the pad to the board and the board's state back to the pad. A tap on a
 * Number and a slide over the strip both end in SudokuManager::SetNumber. In the other direction,
 * each redraw of the board makes NumberPadState count what is left of each digit and pass it to
 * the keys. Apart from that, NumPadSizeSetter fits the pad's height once, a few frames after it
 * starts.
 */
#include "game/screens/NumberPad.h"

#include <cmath>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/platform/Log.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/LinearLayoutGroup.h"
#include "engine/ui/Screen.h"
#include "game/board/GameFlow.h"
#include "game/board/GameManager.h"
#include "game/board/SudokuManager.h"

namespace game {
namespace {

// The banner is sized from the screen's density: dpi / this many pixels.
constexpr float kBannerDpiDivisor = 3.2026143f;
// Used both as the number of columns in the strip and as how many times each digit occurs in a
// full grid.
constexpr int kDigits = 9;

}  // namespace

// ---- Number ------------------------------------------------------------------------------

void Number::Awake() {
    // The button has to be found before Init, which wires the click to it.
    if (!button) button = engine::MakeRef(GetComponent<engine::Button>());
    Init();
}

void Number::Init() {
    gameObject().SetName(std::to_string(number));
    if (!numberText)
        numberText = engine::MakeRef(gameObject().GetComponentInChildren<engine::Label>(true));
    if (engine::Label* label = numberText.get()) label->SetText(std::to_string(number));

    engine::Button* target = button.get();
    // The name and label are already written by now, so a key without a button still shows its
    // digit.
    if (target == nullptr) {
        engine::LogError("Number '" + gameObject().name() + "' has no button to wire");
        return;
    }
    if (wiredButton_.get() == target) return;  // already wired
    // When the button was replaced, the handler leaves the old one first, so a Number is never
    // subscribed to two buttons through this code.
    if (engine::Button* old = wiredButton_.get()) old->onClick.Remove(clickToken_);
    engine::Ref<Number> self = engine::MakeRef(this);
    clickToken_ = target->onClick.Add([self] {
        Number* digit = self.get();
        if (digit == nullptr) return;
        if (SudokuManager* manager = SudokuManager::intance) manager->SetNumber(digit->number);
    });
    wiredButton_ = button;
}

void Number::ShowLeft(int left, bool showCount, float doneAlpha) {
    // With 4 left and counts on, the key shows 4 at full alpha; with 0 left it shows nothing and
    // takes doneAlpha.
    if (engine::Label* label = leftText.get())
        label->SetText(showCount && left > 0 ? std::to_string(left) : "");
    if (engine::CanvasGroup* group = fade.get()) group->SetAlpha(left == 0 ? doneAlpha : 1.0f);
}

// ---- NumberPadState ----------------------------------------------------------------------

void NumberPadState::Start() {
    // RefreshAll does nothing until this is set, so a settings toggle wired before the pad starts
    // is harmless: the Refresh below reads the switch anyway.
    intance = this;
    if (SudokuManager* board = SudokuManager::intance) {
        // Remembered so that OnDestroy removes the token from the board it came from, even if
        // SudokuManager::intance has changed since.
        board_ = engine::MakeRef(board);
        token_ = board->onCellsRedrawn.Add([self = engine::MakeRef(this)] {
            if (NumberPadState* pad = self.get()) pad->Refresh();
        });
    }
    Refresh();
}

void NumberPadState::OnDestroy() {
    if (SudokuManager* board = board_.get()) board->onCellsRedrawn.Remove(token_);
    if (intance == this) intance = nullptr;
}

void NumberPadState::RefreshAll() {
    if (intance != nullptr) intance->Refresh();
}

void NumberPadState::Refresh() {
    SudokuManager* board = board_.get();
    // Before the first board every digit is still to place.
    const bool anyBoard = board != nullptr && !board->blocks().empty();
    const bool showCount = GameManager::ShowDigitsLeft();
    engine::GameObject& pad = gameObject();
    // Looks at direct children alone: a key nested deeper is not updated, and children without a
    // Number are skipped.
    for (std::size_t i = 0; i < pad.childCount(); ++i) {
        Number* key = pad.GetChild(i).GetComponent<Number>();
        if (key == nullptr) continue;
        // Without a board, 9 keeps every key at full alpha, and the count stays blank because
        // anyBoard is false.
        const int left = anyBoard ? board->board().DigitsLeft(key->number) : kDigits;
        key->ShowLeft(left, showCount && anyBoard, doneAlpha);
    }
}

// ---- NumberDragHandler -------------------------------------------------------------------

void NumberDragHandler::Awake() {
    if (!rt) rt = engine::MakeRef(GetComponent<engine::RectTransform>());
}

void NumberDragHandler::OnPointerDown(const engine::PointerEventData& data) {
    const GameFlow* gameFlow = GameFlow::Current();
    // Recorded before HandleDrag, which compares against it for this press and for each later
    // move.
    session_ = gameFlow != nullptr ? gameFlow->session() : -1;
    HandleDrag(data);
}

void NumberDragHandler::OnDrag(const engine::PointerEventData& data) {
    HandleDrag(data);
}

void NumberDragHandler::OnPointerUp(const engine::PointerEventData&) {
    currentNumber = -1;
}

int NumberDragHandler::DigitAt(engine::Vec2 screenPixel) const {
    const engine::RectTransform* pad = rt.get();
    if (pad == nullptr) return 0;
    const engine::Canvas* canvas = pad->canvas();
    if (canvas == nullptr) return 0;
    engine::Vec2 local;
    if (!pad->InverseTransformPoint(canvas->ScreenToCanvas(screenPixel), local)) return 0;
    // Local space is relative to the pivot: measure from the rect's lower-left corner.
    const engine::Rect r = pad->rect();
    // Written as a negation so that a NaN size is rejected along with zero and negative ones,
    // before the divisions below.
    if (!(r.width > 0.0f) || !(r.height > 0.0f)) return 0;
    // In a strip 900 wide a column is 100, so an offset of 250 gives floor(2.5) + 1 = 3. An offset
    // of exactly 900 gives 10 and is rejected below.
    const float column = std::floor((local.x - r.x) / (r.width / kDigits)) + 1.0f;
    const float row = std::floor((local.y - r.y) / r.height);
    // The range is checked while the value is still a float, because converting one that does not
    // fit an int is undefined. Row 0 means the pointer is within the strip's height.
    if (!(column >= 1.0f && column <= kDigits) || row != 0.0f) return 0;
    return static_cast<int>(column);
}

void NumberDragHandler::HandleDrag(const engine::PointerEventData& data) {
    const int n = DigitAt(data.position);
    // Resting in a column enters its digit once. Leaving the strip gives 0 and keeps
    // currentNumber, so sliding back into the same column enters nothing.
    if (n == 0 || n == currentNumber) return;
    // A slide belongs to the moment it began: once the game moved on (a loss, a pause, a new
    // board) it enters nothing more, even when play resumes under the same finger.
    const GameFlow* gameFlow = GameFlow::Current();
    if (gameFlow == nullptr || gameFlow->session() != session_) return;
    currentNumber = n;
    if (SudokuManager* manager = SudokuManager::intance) manager->SetNumber(n);
}

// ---- NumPadSizeSetter --------------------------------------------------------------------

float BannerHeightPixels() {
    // At 320 dpi this is about 100 pixels.
    return engine::Screen::Current().dpi / kBannerDpiDivisor;
}

void NumPadSizeSetter::Start() {
    if (!isSet) StartRoutine(SetAfterLayout());
}

engine::Routine NumPadSizeSetter::SetAfterLayout() {
    // Set measures the board and the lower buttons, so it waits for three frame ends to let the
    // layout give them their sizes.
    for (int i = 0; i < 3; ++i) co_await engine::EndOfFrame{};
    Set();
}

void NumPadSizeSetter::Set() {
    if (isSet) return;
    engine::RectTransform* pad = GetComponent<engine::RectTransform>();
    engine::Canvas* canvas = pad != nullptr ? pad->canvas() : nullptr;
    SudokuManager* manager = SudokuManager::intance;
    engine::RectTransform* board = manager != nullptr ? manager->rt.get() : nullptr;
    engine::RectTransform* lower = lowerButtons.get();
    if (pad == nullptr || canvas == nullptr || board == nullptr || lower == nullptr) {
        engine::LogError("NumPadSizeSetter on '" + gameObject().name() +
                         "': the pad, its canvas, the board or the lower buttons are missing; "
                         "the pad keeps its size");
        return;
    }
    // Set after the checks, so a call that found something missing does not use up the single
    // sizing and Set can be called again.
    isSet = true;

    const float H = canvas->size().y;
    const float Y = board->anchoredPosition().y;
    const float Hb = board->rect().height;
    const float L = lower->rect().height;
    const float B = BannerHeightPixels();
    const float S = static_cast<float>(engine::Screen::Current().height);
    // H / 2 - Y - Hb / 2 is the space above the board; B * H / S is the banner in canvas units.
    const float F = H - (H / 2.0f - Y - Hb / 2.0f) - Hb - L - B * (H / S) - offsetAdditional;
    // With H 1920, Y 200, Hb 1000, L 200, a banner of 100 units and no extra offset, 260 lies
    // above the board and F is 1920 - 260 - 1000 - 200 - 100 = 360. A borderRelative of 0.1 makes
    // m 36 and the height 288.
    const float m = borderRelative * F;
    float height = F - 2.0f * m;
    // Happens when F itself is negative, or when borderRelative is above 0.5 and the two margins
    // take more than F.
    if (height < 0.0f) {
        engine::LogError("NumPadSizeSetter: no room for the pad (" + std::to_string(height) +
                         " units); its height becomes 0");
        height = 0.0f;
    }

    const engine::Vec2 position = pad->anchoredPosition();
    // The move down by m makes the upper margin; the height has already given up 2m, which leaves
    // the other m for the lower one.
    pad->SetAnchoredPosition({position.x, position.y - m});
    pad->SetSizeWithCurrentAnchors(1, height);

    // Cycling the group lays the buttons out again for the new height.
    if (engine::VerticalLayoutGroup* group = GetComponent<engine::VerticalLayoutGroup>()) {
        group->SetEnabled(false);
        group->SetEnabled(true);
    }
}

}  // namespace game

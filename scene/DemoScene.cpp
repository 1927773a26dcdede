/*
 * Builds a showcase of the UI toolkit: a grid of buttons, a row of icons, a switch and a bottom
 * sheet with a long list. Build creates the canvas and the tap counter first, because the grid and
 * the list bind their buttons to that counter. A tap then goes from the button's callback to
 * TapCounter::Count, which plays a note and rewrites the label. The open and close buttons both
 * drive one SlidingPanel, which moves the sheet with a tween. The sheet is built last so that it
 * covers the rest.
 */
#include "scene/DemoScene.h"

#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/audio/Synth.h"
#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/tween/Tween.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LinearLayoutGroup.h"
#include "engine/ui/UiBuild.h"

namespace scene {
namespace {

using engine::Color;
using engine::GameObject;
using engine::Vec2;
namespace ui = engine::ui;

constexpr Color kPaper = Color::Hex(0xF5F2EB);
constexpr Color kInk = Color::Hex(0x2F3A56);
constexpr Color kAccent = Color::Hex(0xE07A5F);
constexpr Color kCard = Color::Hex(0xFFFFFF);
constexpr Color kMuted = Color::Hex(0x8A90A2);
constexpr Color kTrack = Color::Hex(0xD9D6CF);

// Used as both anchors with a pivot at the top, so positions are distances down from the middle of
// the screen's top edge.
constexpr Vec2 kTopCentre{0.5f, 1.0f};
constexpr float kPanelHeight = 1200.0f;
// The sheet reaches this far below the screen, so only its top corners are rounded.
constexpr float kPanelOverhang = 60.0f;

// Counts taps on the grid and the list, and shows the count.
class TapCounter : public engine::Behaviour {
  public:
    // Set by Build after the component is added; without it taps are still counted but not shown.
    engine::Ref<engine::Label> label;
    // The sound and the label are each optional, and the count goes up without them. `digit` is
    // only echoed, so list items can pass numbers up to 30: a third tap, on item 12, shows "Taps:
    // 3 (last: 12)".
    void Count(int digit) {
        ++taps_;
        if (auto* sound = GetComponent<engine::AudioSource>()) sound->PlayOneShot(note_);
        if (engine::Label* l = label.get()) {
            l->SetText("Taps: " + std::to_string(taps_) + " (last: " + std::to_string(digit) + ")");
        }
    }

  private:
    engine::AudioClipPtr note_ = engine::Synth::NoteOn();  // synthesised once
    int taps_ = 0;
};

// Slides a bottom sheet in and out.
class SlidingPanel : public engine::Behaviour {
  public:
    // Can be called while the sheet is still moving: the running tween is cancelled first,
    // otherwise two tweens would write the same position. The new one reads the present position
    // through the getter and goes on from there for 0.35 seconds.
    void Show(bool shown) {
        engine::RectTransform* rt = GetComponent<engine::RectTransform>();
        if (rt == nullptr) return;
        engine::Tween::Cancel(*rt);
        // The position is that of the sheet's lower edge. Shown, it is at -60 and the top of the
        // 1260-unit panel is at 1200. Hidden, it is at -1320, so the top lies 60 below the screen
        // and the shadow, which rises 10 above it, is out of sight too.
        const Vec2 target{0.0f, shown ? -kPanelOverhang : -(kPanelHeight + 2 * kPanelOverhang)};
        engine::Tween::Move(*rt,
                            engine::MakeProperty(*rt, &engine::RectTransform::anchoredPosition,
                                                 &engine::RectTransform::SetAnchoredPosition),
                            target, 0.35);
    }

  protected:
    void Update() override {
        if (shown_ && engine::Input::backPressed()) Show(false);
    }

  private:
    bool shown_ = false;
};

void BuildHeader(GameObject& canvas) {
    GameObject& header = ui::CreateChild(canvas, "Header");
    ui::Place(header, {0, 1}, {1, 1}, {0.5f, 1}, {}, {0, 220});
    ui::AddImage(header, kInk);
    GameObject& title = ui::CreateChild(header, "LabelTitle");
    // The box is 60 shorter than the 220-unit header and moved up by 24, so the title's middle is
    // 134 above the header's lower edge, clear of the subtitle strip at 22 to 72.
    ui::Place(title, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 24}, {0, -60});
    ui::AddLabel(title, "Ninefold", 84, kCard, engine::TextAnchor::MiddleCenter, true);
    GameObject& subtitle = ui::CreateChild(header, "LabelSubtitle");
    ui::Place(subtitle, {0, 0}, {1, 0}, {0.5f, 0}, {0, 22}, {0, 50});
    ui::AddLabel(subtitle, "toolkit demo", 38, kMuted.WithAlpha(1.0f));
}

void BuildGrid(GameObject& canvas, TapCounter& counter) {
    GameObject& grid = ui::CreateChild(canvas, "DemoGrid");
    // Three cells of 240 and two gaps of 30 make exactly 780, so the cells fill the square.
    // Changing a size or gap means changing this one as well.
    ui::Place(grid, kTopCentre, kTopCentre, {0.5f, 1}, {0, -420}, {780, 780});
    auto& layout = grid.AddComponent<engine::GridLayoutGroup>();
    layout.SetCellSize({240, 240});
    layout.SetSpacing({30, 30});
    layout.SetConstraint(engine::GridLayoutGroup::Constraint::FixedColumnCount);
    layout.SetConstraintCount(3);
    engine::Ref<TapCounter> target = engine::MakeRef(&counter);
    for (int digit = 1; digit <= 9; ++digit) {
        ui::ButtonParts b = ui::CreateButton(grid, "DemoButton" + std::to_string(digit),
                                             std::to_string(digit), 110, kCard, kInk, 36);
        b.label.SetBold(true);
        // The callback copies the reference and the digit, so it needs neither the loop nor this
        // function's locals when it runs.
        b.button.onClick.Add([target, digit] {
            if (TapCounter* c = target.get()) c->Count(digit);
        });
    }
}

void BuildIcons(GameObject& canvas) {
    GameObject& row = ui::CreateChild(canvas, "IconRow");
    // Seven icons of 104 and six gaps of 30 take 908 units, which fits the row's 940.
    ui::Place(row, kTopCentre, kTopCentre, {0.5f, 1}, {0, -1250}, {940, 110});
    auto& layout = row.AddComponent<engine::HorizontalLayoutGroup>();
    layout.SetSpacing(30);
    layout.SetChildAlignment(engine::TextAnchor::MiddleCenter);
    // Without force-expand the icons stay together in the middle instead of being spread over the
    // row.
    layout.SetChildForceExpandWidth(false);
    layout.SetChildForceExpandHeight(false);
    const engine::IconKind icons[] = {engine::IconKind::Pencil, engine::IconKind::Eraser,
                                      engine::IconKind::Undo,   engine::IconKind::Pause,
                                      engine::IconKind::Bulb,   engine::IconKind::Video,
                                      engine::IconKind::Gear};
    int i = 0;
    for (engine::IconKind icon : icons) {
        GameObject& cell = ui::CreateChild(row, "Icon" + std::to_string(i++));
        ui::Place(cell, {0, 0.5f}, {0, 0.5f}, {0.5f, 0.5f}, {}, {104, 104});
        ui::AddImage(cell, kInk).SetIcon(icon);
    }
}

void BuildSwitch(GameObject& canvas) {
    GameObject& row = ui::CreateChild(canvas, "SwitchRow");
    ui::Place(row, kTopCentre, kTopCentre, {0.5f, 1}, {0, -1420}, {780, 100});
    GameObject& caption = ui::CreateChild(row, "LabelToggle");
    // Narrowed by 180 and shifted left by 90, the caption takes the left 600 of the row's 780
    // units. The switch begins at 630.
    ui::Place(caption, {0, 0}, {1, 1}, {0.5f, 0.5f}, {-90, 0}, {-180, 0});
    engine::Label& text =
        ui::AddLabel(caption, "Sound: off", 54, kInk, engine::TextAnchor::MiddleLeft);
    ui::ToggleParts toggle = ui::CreateToggle(row, "ToggleDemo", kTrack, kAccent, kCard);
    ui::Place(toggle.toggle.gameObject(), {1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {}, {150, 84});
    engine::Ref<engine::Label> label = engine::MakeRef(&text);
    // The listener rewrites the caption and changes nothing else.
    toggle.toggle.onValueChanged.Add([label](bool on) {
        if (engine::Label* l = label.get()) l->SetText(on ? "Sound: on" : "Sound: off");
    });
}

// A list longer than its frame, between the sheet's text and its close button: items that
// count taps, and notes that wrap to the list's width.
void BuildList(GameObject& panel, TapCounter& counter) {
    GameObject& frame = ui::CreateChild(panel, "DemoListFrame");
    // In the 1260-unit panel these insets leave 660 for the frame. It starts 10 below the sheet's
    // text, which ends at 190, and stops 90 above the close button, which ends 310 from the
    // panel's lower edge.
    ui::Stretch(frame, {60, 60, 200, 340 + kPanelOverhang});
    ui::AddImage(frame, kPaper, engine::ShapeKind::RoundedRectangle, 28);
    ui::ScrollViewParts list = ui::CreateScrollView(frame, "DemoList");
    ui::Stretch(list.viewport, {0, 0, 12, 12});
    list.indicator.SetColor(kInk.WithAlpha(0.35f));
    // The content is expected to come from CreateScrollView with a vertical layout group on it;
    // items and notes are stacked by it in the order they are added.
    auto* layout = list.content.GetComponent<engine::VerticalLayoutGroup>();
    layout->SetPadding({24, 24, 12, 12});
    layout->SetSpacing(12);
    engine::Ref<TapCounter> target = engine::MakeRef(&counter);
    // Captures the list by reference, which holds because the lambda is called only inside this
    // function.
    auto note = [&list](const std::string& name, const std::string& text) {
        GameObject& object = ui::CreateChild(list.content, name);
        ui::AddLabel(object, text, 42, kMuted, engine::TextAnchor::UpperLeft).SetWrap(true);
    };
    note("DemoListNote",
         "Drag the list or turn the mouse wheel. A tap on an item counts it; a "
         "drag that starts on one only scrolls.");
    for (int i = 1; i <= 30; ++i) {
        ui::ButtonParts item = ui::CreateButton(list.content, "DemoItem" + std::to_string(i),
                                                "Item " + std::to_string(i), 48, kCard, kInk, 20);
        // The layout group takes an item's height from here. Thirty items of 96 already make 2880
        // units, far more than the frame, so the list has to scroll.
        item.button.gameObject().AddComponent<engine::LayoutElement>().SetPreferredHeight(96);
        item.button.onClick.Add([target, i] {
            if (TapCounter* c = target.get()) c->Count(i);
        });
        // True for 10, 20 and 30, so a wrapped note follows each group of ten items.
        if (i % 10 == 0) {
            note("DemoListNote" + std::to_string(i),
                 std::to_string(i) +
                     " items so far. The list clips what lies outside its frame, "
                     "and the bar on the right shows how far down you are.");
        }
    }
}

void BuildPanel(GameObject& canvas, TapCounter& counter) {
    GameObject& panel = ui::CreateChild(canvas, "DemoPanel");
    // Starts at the hidden position that Show(false) moves to, -1320, so the first opening slides
    // in from below the screen. The two formulas must stay equal.
    ui::Place(panel, {0, 0}, {1, 0}, {0.5f, 0}, {0, -(kPanelHeight + 2 * kPanelOverhang)},
              {0, kPanelHeight + kPanelOverhang});
    // A soft shadow along the top edge lifts the white sheet off the paper.
    GameObject& shadow = ui::CreateChild(panel, "Shadow");
    // Negative insets make the shadow stick out 4 units at each side and 10 above the sheet. It is
    // added before the sheet, so only that rim is visible.
    ui::Stretch(shadow, {-4, -4, -10, 0});
    ui::AddImage(shadow, kInk.WithAlpha(0.12f), engine::ShapeKind::RoundedRectangle, 60)
        .SetRaycastTarget(false);
    GameObject& sheet = ui::CreateChild(panel, "Sheet");
    ui::Stretch(sheet);
    ui::AddImage(sheet, kCard, engine::ShapeKind::RoundedRectangle, 56);
    SlidingPanel& sliding = panel.AddComponent<SlidingPanel>();
    GameObject& text = ui::CreateChild(panel, "LabelPanel");
    ui::Place(text, {0, 1}, {1, 1}, {0.5f, 1}, {0, -60}, {-120, 130});
    ui::AddLabel(text, "A panel that slides in with a tween, over everything else.", 50, kInk,
                 engine::TextAnchor::UpperCenter)
        .SetWrap(true);
    BuildList(panel, counter);
    ui::ButtonParts close =
        ui::CreateButton(panel, "ButtonPanelClose", "Close", 56, kInk, kCard, 40);
    // The overhang is added because the panel's lower edge is 60 below the screen when shown: 180
    // from that edge is 120 above the screen's.
    ui::Place(close.button.gameObject(), {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 120 + kPanelOverhang},
              {420, 130});
    engine::Ref<SlidingPanel> ref = engine::MakeRef(&sliding);
    close.button.onClick.Add([ref] {
        if (SlidingPanel* p = ref.get()) p->Show(false);
    });

    ui::ButtonParts open =
        ui::CreateButton(canvas, "ButtonPanel", "Show panel", 56, kAccent, kCard, 40);
    ui::Place(open.button.gameObject(), {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 170}, {520, 140});
    open.label.SetBold(true);
    // Shares the reference with the close button, so both act on the same sheet.
    open.button.onClick.Add([ref] {
        if (SlidingPanel* p = ref.get()) p->Show(true);
    });
    // The sheet is drawn over the open button: it comes last among the canvas's children.
    panel.SetParent(nullptr);
    // Detaching the panel first makes this call add it afresh, behind the open button in the child
    // order.
    panel.SetParent(&canvas);
}

void Build(engine::World& world) {
    GameObject& canvas = ui::CreateCanvas(world, "DemoCanvas", 0);
    GameObject& background = ui::CreateChild(canvas, "Background");
    ui::Stretch(background);
    ui::AddImage(background, kPaper);
    BuildHeader(canvas);

    GameObject& taps = ui::CreateChild(canvas, "LabelTaps");
    ui::Place(taps, kTopCentre, kTopCentre, {0.5f, 1}, {0, -270}, {900, 100});
    engine::Label& label = ui::AddLabel(taps, "Taps: 0", 60, kInk);
    // Sits on the same object as the counter, because Count looks for its sound there.
    canvas.AddComponent<engine::AudioSource>();
    TapCounter& counter = canvas.AddComponent<TapCounter>();
    counter.label = engine::MakeRef(&label);

    BuildGrid(canvas, counter);
    BuildIcons(canvas);
    BuildSwitch(canvas);
    // Comes after the other parts, so that the sheet is drawn over them when it slides in.
    BuildPanel(canvas, counter);
}

}  // namespace

// Returns a name and the build function; the objects are made only when that function is called
// with a world.
engine::Scene DemoScene() {
    return {"Demo", Build};
}

}  // namespace scene

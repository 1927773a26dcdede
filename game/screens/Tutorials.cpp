/*
 * Builds two tutorial overlays as trees of UI objects and hands the finished parts to the
 * behaviours that run them. Each public function wraps the painter in a Kit, creates a stretched
 * root under the canvas and adds parts to it, most of them through the Kit so that their colours
 * come from theme roles. Only once the tree exists does it add the behaviour to the root, store
 * references to the parts in its fields and connect button clicks to its methods. The click
 * handlers and fields need those objects, so the order has to stay.
 */
#include "game/screens/Tutorials.h"

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/UiBuild.h"
#include "game/screens/ThemePainter.h"

// Screen content of the two tutorials: layout, texts and drawings, in reference units of a
// 1080 × 1920 canvas. The behaviours hold the logic.
namespace game {

namespace {

namespace ui = engine::ui;
using engine::Color;
using engine::GameObject;
using engine::ShapeKind;
using engine::TextAnchor;
using engine::Vec2;

using Role = ThemeRole;

// Builders that register what they make with the scene's painter (or paint it once).
struct Kit {
    // May be null: it is handed to PaintWith as it is, and the graphics are then painted once and
    // do not follow the theme.
    ThemePainter* painter = nullptr;

    // The image is created with a default colour and gets its real one from PaintWith. Taps are
    // off unless asked for, so that decoration drawn over a button does not swallow its clicks.
    engine::Image& Fill(GameObject& object, Role role, ShapeKind shape = ShapeKind::Rectangle,
                        float radius = 0.0f, bool catchesTaps = false) {
        engine::Image& image = ui::AddImage(object, {}, shape, radius);
        image.SetRaycastTarget(catchesTaps);
        PaintWith(painter, image, role);
        return image;
    }

    // The label gets a child object of its own, which is not placed here: each caller has to
    // follow up with Place or Stretch.
    engine::Label& Text(GameObject& parent, const std::string& name, const std::string& text,
                        float size, Role role, bool bold = false,
                        TextAnchor align = TextAnchor::MiddleCenter) {
        GameObject& object = ui::CreateChild(parent, name);
        engine::Label& label = ui::AddLabel(object, text, size, {}, align, bold);
        PaintWith(painter, label, role);
        return label;
    }

    // Anchors and pivot are all at the middle, so `position` is the offset from the parent's
    // centre to the box's centre, with y pointing up.
    GameObject& Box(GameObject& parent, const std::string& name, Vec2 position, Vec2 size,
                    Role role, ShapeKind shape = ShapeKind::Rectangle, float radius = 0.0f) {
        GameObject& object = ui::CreateChild(parent, name);
        ui::Place(object, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, position, size);
        Fill(object, role, shape, radius);
        return object;
    }

    // Both colours are left at their defaults in CreateButton and then painted by role, so the
    // button follows the theme like the rest. The caller places it.
    ui::ButtonParts Button(GameObject& parent, const std::string& name, const std::string& text,
                           Role fill, Role ink, float fontSize = 48.0f) {
        ui::ButtonParts parts = ui::CreateButton(parent, name, text, fontSize, {}, {}, 44.0f);
        PaintWith(painter, parts.background, fill);
        PaintWith(painter, parts.label, ink);
        parts.label.SetBold(true);
        return parts;
    }

    // A cell of a drawn board with an optional digit.
    GameObject& Cell(GameObject& parent, const std::string& name, Vec2 position, float size,
                     Role fill, const std::string& digit = "", Role ink = Role::Clue) {
        GameObject& cell = Box(parent, name, position, {size, size}, fill);
        // An empty digit makes no label object at all, so an open cell has no "Digit" child.
        if (!digit.empty()) {
            // The digit scales with the cell: a 120-unit cell gets a font size of 66.
            engine::Label& label = Text(cell, "Digit", digit, size * 0.55f, ink);
            ui::Stretch(label.gameObject());
        }
        return cell;
    }

    // A wrapped text block pinned to the top of a page.
    engine::Label& Paragraph(GameObject& page, const std::string& name, const std::string& text,
                             float top, float height, float size, Role role, bool bold = false) {
        engine::Label& label = Text(page, name, text, size, role, bold);
        // The anchors span the page's top edge, so the width is relative: -120 leaves 60 units
        // free on each side, which is 840 on the 960-unit card. `top` counts downwards from the
        // page's top, hence the minus sign.
        ui::Place(label.gameObject(), {0, 1}, {1, 1}, {0.5f, 1}, {0, -top}, {-120, height});
        label.SetWrap(true);
        return label;
    }

    // A pointer: a diamond whose tip sits on the object's pivot, and a bubble with a text,
    // above the tip (pointing down) or right of it (pointing left).
    enum class Side { Above, Right };
    // Because the pivot is the tip, placing the returned object at a point makes it point there,
    // whatever the size of the bubble.
    GameObject& Pointer(GameObject& parent, const std::string& name, const std::string& text,
                        Side side, Vec2 bubbleSize, float fontSize) {
        GameObject& pointer = ui::CreateChild(parent, name);
        const bool above = side == Side::Above;
        // `tip` serves as both anchor and pivot, and `away` is the unit direction from the tip
        // towards the bubble. A new side needs a matching pair of them.
        const Vec2 tip = above ? Vec2{0.5f, 0.0f} : Vec2{0.0f, 0.5f};
        const Vec2 away = above ? Vec2{0.0f, 1.0f} : Vec2{1.0f, 0.0f};
        ui::Place(pointer, {0.5f, 0.5f}, {0.5f, 0.5f}, tip, {}, {64, 64});
        GameObject& arrow = ui::CreateChild(pointer, "Arrow");
        // A 42-unit square turned by 45 degrees reaches 42 × 1.414 / 2, about 29.7 units, from its
        // centre. Setting the centre 30 units away therefore puts its corner almost exactly on the
        // pivot. Change both numbers together.
        ui::Place(arrow, tip, tip, {0.5f, 0.5f}, away * 30.0f, {42, 42});
        arrow.GetComponent<engine::RectTransform>()->SetLocalRotation(45.0f);
        Fill(arrow, Role::Accent);
        GameObject& bubble = ui::CreateChild(pointer, "Bubble");
        // The bubble starts 28 units out, just short of the diamond's centre at 30, so the two
        // overlap without a gap. Sharing the Accent role makes them read as one shape.
        ui::Place(bubble, tip, tip, tip, away * 28.0f, bubbleSize);
        Fill(bubble, Role::Accent, ShapeKind::RoundedRectangle, 40.0f);
        engine::Label& label = Text(bubble, "Label", text, fontSize, Role::AccentText);
        ui::Stretch(label.gameObject(), {32, 32, 16, 16});
        label.SetWrap(true);
        return pointer;
    }
};

// On the 1080 × 1920 canvas this size leaves margins of 60 units at the sides and 210 above and
// below.
constexpr float kCardWidth = 960.0f;
constexpr float kCardHeight = 1500.0f;
// The title block covers 10 to 120 units below the page's top, so the drawing starts 30 units
// under it and ends at 690.
constexpr float kArtTop = 150.0f;
constexpr float kArtHeight = 540.0f;

// Makes the stretched page with its two texts and leaves the band between them free for Art.
// `index` only names the object; the order of the steps comes from the order in which the caller
// stores the pages.
GameObject& Page(Kit& kit, GameObject& pages, int index, const std::string& title,
                 const std::string& body) {
    GameObject& page = ui::CreateChild(pages, "Step" + std::to_string(index));
    ui::Stretch(page);
    kit.Paragraph(page, "Title", title, 10, 110, 66, Role::CardText, true);
    // The body starts at 150 + 540 + 40 = 730, so it moves along when the drawing's band is
    // changed.
    kit.Paragraph(page, "Body", body, kArtTop + kArtHeight + 40, 380, 44, Role::CardText);
    return page;
}

// Fills the band that Page leaves free. Drawings place their parts from its centre, so y runs from
// -270 to 270 and x from -420 to 420.
GameObject& Art(GameObject& page) {
    GameObject& art = ui::CreateChild(page, "Art");
    ui::Place(art, {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, -kArtTop}, {840, kArtHeight});
    return art;
}

// One box of a board with a selected cell and its peers, above a strip of the number pad.
void SelectAndFillArt(Kit& kit, GameObject& art) {
    constexpr float cell = 120.0f, gap = 6.0f, frame = 8.0f;
    // Three cells, two gaps and the frame on both sides: 360 + 12 + 16 = 388.
    constexpr float side = 3 * cell + 2 * gap + 2 * frame;
    // Centring the board at 270 - 194 = 76 puts its top edge on the top of the art. Its bottom
    // lies at -118, which leaves 52 units above the pad, whose top is at -170.
    GameObject& board = kit.Box(art, "MiniBoard", {0, kArtHeight / 2 - side / 2}, {side, side},
                                Role::Lines, ShapeKind::RoundedRectangle, 14.0f);
    // 4 goes into the selected centre; the top-right cell is still open.
    const std::array<const char*, 9> digits = {"5", "3", "", "6", "4", "9", "2", "8", "7"};
    for (int i = 0; i < 9; ++i) {
        const int row = i / 3, column = i % 3;
        const bool selected = i == 4;
        // Within one box the peers drawn are the middle row and middle column without the centre:
        // indices 1, 3, 5 and 7.
        const bool peer = !selected && (row == 1 || column == 1);
        // Row 0 is the top one and y points up, so the row is subtracted. Index 2 is row 0, column
        // 2 and lands at (126, 126).
        const Vec2 at{(column - 1) * (cell + gap), (1 - row) * (cell + gap)};
        kit.Cell(board, "Cell" + std::to_string(i), at, cell,
                 selected ? Role::CellSelected
                 : peer   ? Role::CellPeer
                          : Role::Cell,
                 digits[i], selected ? Role::Entry : Role::Clue);
    }
    constexpr float key = 76.0f, keyGap = 10.0f;
    GameObject& pad = ui::CreateChild(art, "MiniPad");
    // Nine keys and eight gaps take 684 + 80 = 764 units, within the 840 of the art.
    ui::Place(pad, {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 0}, {9 * key + 8 * keyGap, 100});
    for (int d = 1; d <= 9; ++d) {
        // Has to match the digit in the selected cell above, as the drawing shows this key filling
        // that cell.
        const bool pressed = d == 4;
        // Key 5 sits in the middle. Key 1 is at -4 × 86 = -344, and half a key further left is
        // -382, the pad's edge.
        const Vec2 at{(d - 5) * (key + keyGap), 0};
        GameObject& k =
            kit.Box(pad, "Key" + std::to_string(d), at, {key, 100},
                    pressed ? Role::Accent : Role::Soft, ShapeKind::RoundedRectangle, 18.0f);
        engine::Label& label = kit.Text(k, "Digit", std::to_string(d), 52,
                                        pressed ? Role::AccentText : Role::Entry, true);
        ui::Stretch(label.gameObject());
    }
}

// The pencil switched on, and a cell holding three notes in its 3 × 3 note grid.
void NotesArt(Kit& kit, GameObject& art) {
    GameObject& pencil =
        kit.Box(art, "PencilButton", {-220, 40}, {190, 190}, Role::Accent, ShapeKind::Circle);
    GameObject& icon = ui::CreateChild(pencil, "Icon");
    ui::Stretch(icon, {48, 48, 48, 48});
    // Fill returns the image it made, so the icon can be set on the same object that was just
    // painted.
    kit.Fill(icon, Role::AccentText).SetIcon(engine::IconKind::Pencil);
    engine::Label& on = kit.Text(art, "NotesOn", "Notes: ON", 44, Role::Entry, true);
    ui::Place(on.gameObject(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {-220, -130}, {320, 70});

    constexpr float side = 330.0f;
    // The frame is 16 units larger than the cell, so 8 units of the Lines colour show on each side
    // as its border.
    GameObject& frame = kit.Box(art, "NoteCellFrame", {170, 20}, {side + 16, side + 16},
                                Role::Lines, ShapeKind::RoundedRectangle, 14.0f);
    GameObject& cell = kit.Cell(frame, "NoteCell", {}, side, Role::CellSelected);
    // Index d - 1 stands for digit d, so 1, 3 and 7 are noted. The caption below names the same
    // three digits and has to change with them.
    const std::array<bool, 9> noted = {true, false, true, false, false, false, true, false, false};
    constexpr float slot = side / 3.0f;
    for (int d = 1; d <= 9; ++d) {
        const int row = (d - 1) / 3, column = (d - 1) % 3;
        // Digits that are not noted still get a label, with empty text, so that all nine slots
        // exist.
        engine::Label& note = kit.Text(cell, "Note" + std::to_string(d),
                                       noted[d - 1] ? std::to_string(d) : "", 64, Role::Note);
        // A slot is 330 / 3 = 110 units. Digit 7 is in row 2, column 0, so its centre is at (-110,
        // -110), the lower left.
        ui::Place(note.gameObject(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f},
                  {(column - 1) * slot, (1 - row) * slot}, {slot, slot});
    }
    engine::Label& caption = kit.Text(art, "NoteCaption", "1, 3 or 7?", 40, Role::Muted);
    ui::Place(caption.gameObject(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {170, -210},
              {360, 60});
}

// The bulb with its hint count, a wrong digit on a row, and the mistake counter.
void HintsAndMistakesArt(Kit& kit, GameObject& art) {
    GameObject& bulb =
        kit.Box(art, "BulbButton", {-240, 80}, {190, 190}, Role::Soft, ShapeKind::Circle);
    GameObject& icon = ui::CreateChild(bulb, "Icon");
    ui::Stretch(icon, {44, 44, 44, 44});
    kit.Fill(icon, Role::Lines).SetIcon(engine::IconKind::Bulb);
    // An offset of (66, 66) is about 93 units from the bulb's centre, close to the circle's radius
    // of 95, so the badge straddles the rim at the upper right.
    GameObject& badge = kit.Box(bulb, "Badge", {66, 66}, {64, 64}, Role::Accent, ShapeKind::Circle);
    engine::Label& count = kit.Text(badge, "Count", "3", 38, Role::AccentText, true);
    ui::Stretch(count.gameObject());

    constexpr float cell = 120.0f, gap = 6.0f;
    // The row is 360 + 12 + 16 = 388 wide and 136 high, which again leaves an 8-unit border around
    // the cells.
    GameObject& row = kit.Box(art, "MiniRow", {150, 80}, {3 * cell + 2 * gap + 16, cell + 16},
                              Role::Lines, ShapeKind::RoundedRectangle, 12.0f);
    kit.Cell(row, "Cell0", {-(cell + gap), 0}, cell, Role::Cell, "5");
    // The Wrong ink sets this digit apart from its neighbours, which keep the default Clue ink.
    kit.Cell(row, "Cell1", {0, 0}, cell, Role::CellSelected, "2", Role::Wrong);
    kit.Cell(row, "Cell2", {cell + gap, 0}, cell, Role::Cell, "9");

    GameObject& counter = kit.Box(art, "MistakeCounter", {0, -180}, {620, 120}, Role::Soft,
                                  ShapeKind::RoundedRectangle, 40.0f);
    engine::Label& mistakes = kit.Text(counter, "Label", "Mistakes: 1/3", 52, Role::Wrong, true);
    ui::Stretch(mistakes.gameObject());
}

// The handler keeps a Ref instead of a plain pointer and looks the target up on each click, so a
// click that comes after the component is gone does nothing.
template <class F>
void OnClick(engine::Button& button, engine::Ref<F> target, void (F::*action)()) {
    button.onClick.Add([target, action] {
        if (F* t = target.get()) (t->*action)();
    });
}

}  // namespace

GameObject& CreateTutorialScreen(GameObject& canvas, ThemePainter* painter) {
    Kit kit{painter};

    GameObject& root = ui::CreateChild(canvas, "TutorialScreen");
    ui::Stretch(root);
    // Zero alpha hides the whole tree, and with raycasts and interaction off the closed screen
    // lets taps through to the game. All three settings have to be switched to open it.
    auto& group = root.AddComponent<engine::CanvasGroup>();
    group.SetAlpha(0.0f);
    group.SetBlocksRaycasts(false);
    group.SetInteractable(false);

    GameObject& scrim = ui::CreateChild(root, "Scrim");
    ui::Stretch(scrim);
    kit.Fill(scrim, Role::Scrim, ShapeKind::Rectangle, 0.0f, true);  // keeps taps off the game

    GameObject& card = kit.Box(root, "Card", {0, 0}, {kCardWidth, kCardHeight}, Role::Card,
                               ShapeKind::RoundedRectangle, 52.0f);
    // Box leaves taps off, so they are switched on here for the card to catch taps on its own
    // empty areas.
    card.GetComponent<engine::Image>()->SetRaycastTarget(true);

    GameObject& pages = ui::CreateChild(card, "Pages");
    ui::Stretch(pages, {0, 0, 110, 300});
    // Pages are stored in reading order, and entry i belongs to the dot with index i.
    std::vector<engine::Ref<engine::RectTransform>> steps;
    auto addPage = [&](GameObject& page) {
        steps.push_back(engine::MakeRef(page.GetComponent<engine::RectTransform>()));
    };
    {
        GameObject& page =
            Page(kit, pages, 0, "Fill in the digits",
                 "Every row, column and 3×3 box holds the digits 1 to 9 once each. Tap an empty "
                 "cell to select it, then tap a digit on the pad below the board.");
        SelectAndFillArt(kit, Art(page));
        addPage(page);
    }
    {
        GameObject& page =
            Page(kit, pages, 1, "Pencil notes",
                 "Not sure yet? Tap the pencil to turn notes on, then tap digits to jot small "
                 "candidates in the cell. Tap a digit again to remove its note, and the pencil "
                 "again to write real digits. Hold the pencil to note every candidate.");
        NotesArt(kit, Art(page));
        addPage(page);
    }
    {
        GameObject& page =
            Page(kit, pages, 2, "Hints and mistakes",
                 "Stuck? Select a cell and tap the bulb to reveal its digit, or hold the bulb to "
                 "learn the next step; when the hints run out, a short video earns "
                 "another. A wrong digit turns red and counts as a "
                 "mistake: after three mistakes the game is over.");
        HintsAndMistakesArt(kit, Art(page));
        addPage(page);
    }

    constexpr float dotSize = 26.0f, dotPitch = 56.0f;
    GameObject& dots = ui::CreateChild(card, "StepDots");
    // The strip's width follows from the number of pages, so `steps` has to be complete by now.
    ui::Place(dots, {0.5f, 0}, {0.5f, 0}, {0.5f, 0.5f}, {0, 250},
              {dotPitch * static_cast<float>(steps.size()), dotSize});
    std::vector<engine::Ref<engine::Image>> stepDots;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        // Centres the row of dots: with three pages the offsets are -56, 0 and 56.
        const float x =
            (static_cast<float>(i) - (static_cast<float>(steps.size()) - 1) / 2) * dotPitch;
        GameObject& dot = ui::CreateChild(dots, "Dot" + std::to_string(i));
        ui::Place(dot, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {x, 0}, {dotSize, dotSize});
        // Dots bypass the Kit because their colour depends on the current step as well as on the
        // theme. TutorialScreen gets both colours through SetStepColours below.
        engine::Image& image = ui::AddImage(dot, {}, ShapeKind::Circle);
        image.SetRaycastTarget(false);
        stepDots.push_back(engine::MakeRef(&image));
    }

    ui::ButtonParts skip =
        kit.Button(card, "ButtonTutorialSkip", "Skip", Role::Card, Role::Muted, 44.0f);
    ui::Place(skip.button.gameObject(), {1, 1}, {1, 1}, {1, 1}, {-24, -24}, {200, 96});
    ui::ButtonParts back =
        kit.Button(card, "ButtonTutorialBack", "Back", Role::Soft, Role::CardText);
    ui::Place(back.button.gameObject(), {0, 0}, {0, 0}, {0, 0}, {56, 56}, {320, 130});
    ui::ButtonParts next =
        kit.Button(card, "ButtonTutorialNext", "Next", Role::Accent, Role::AccentText);
    ui::Place(next.button.gameObject(), {1, 0}, {1, 0}, {1, 0}, {-56, 56}, {420, 130});
    ui::ButtonParts done =
        kit.Button(card, "ButtonTutorialDone", "Let's play", Role::Accent, Role::AccentText);
    // Same rectangle as Next, so the two buttons are meant to take turns; move or resize them
    // together.
    ui::Place(done.button.gameObject(), {1, 0}, {1, 0}, {1, 0}, {-56, 56}, {420, 130});

    auto& screen = root.AddComponent<TutorialScreen>();
    // The vectors are moved out here, so anything that needs their sizes, such as the dot layout,
    // has to come earlier. The fields are filled after AddComponent has returned, so code running
    // inside that call cannot rely on them.
    screen.steps = std::move(steps);
    screen.stepDots = std::move(stepDots);
    screen.skipButton = skip.button.gameObject().ref();
    screen.backButton = back.button.gameObject().ref();
    screen.nextButton = next.button.gameObject().ref();
    screen.doneButton = done.button.gameObject().ref();
    screen.tutorialScreenCanvas = engine::MakeRef(&group);
    engine::Ref<TutorialScreen> self = engine::MakeRef(&screen);
    // Registered after the dots are stored, so that the callback finds them whenever it runs. It
    // holds a Ref and does nothing once the screen is gone.
    FollowWith(painter, root, [self](const Theme& theme) {
        if (TutorialScreen* s = self.get())
            s->SetStepColours(ColourOf(theme, Role::Accent), ColourOf(theme, Role::DotOff));
    });

    // Skip and Done end the tutorial in the same way; Next and Back move by one step.
    OnClick(skip.button, self, &TutorialScreen::FinishTutorial);
    OnClick(done.button, self, &TutorialScreen::FinishTutorial);
    OnClick(next.button, self, &TutorialScreen::AddOneStep);
    OnClick(back.button, self, &TutorialScreen::DecreaseOneStep);
    return root;
}

GameObject& CreateFirstErrorTutorial(GameObject& canvas, ThemePainter* painter) {
    Kit kit{painter};

    GameObject& root = ui::CreateChild(canvas, "FirstErrorTutorial");
    ui::Stretch(root);

    // The whole screen takes the tap that goes on; what it shows is the spotlight: a veil
    // in four pieces around the target and a ring on it.
    GameObject& background = ui::CreateChild(root, "ButtonFirstErrorNext");
    ui::Stretch(background);
    // The clear image draws nothing visible but gives the button a full-screen area to be tapped.
    engine::Image& tapArea = ui::AddImage(background, engine::colors::kClear);
    auto& bgButton = background.AddComponent<engine::Button>();
    bgButton.SetTargetGraphic(&tapArea);
    GameObject& spotlight = ui::CreateChild(background, "Spotlight");
    ui::Stretch(spotlight);
    for (const char* piece : {"DimTop", "DimBottom", "DimLeft", "DimRight"}) {
        GameObject& dim = ui::CreateChild(spotlight, piece);
        // The pieces start with no size in the lower left corner, since the target is not known
        // while building.
        ui::Place(dim, {0, 0}, {0, 0}, {0, 0}, {}, {});
        kit.Fill(dim, Role::Scrim);
    }
    GameObject& ring = ui::CreateChild(spotlight, "Ring");
    constexpr float kRing = 6.0f;
    // Each bar is anchored along one edge of the ring, so it follows the ring's size. The zero in
    // `size` means full length along that edge, and the pivot on the edge keeps the 6 units of
    // thickness inside the ring.
    const struct {
        const char* name;
        Vec2 min, max, pivot, size;
    } edges[] = {{"Top", {0, 1}, {1, 1}, {0.5f, 1}, {0, kRing}},
                 {"Bottom", {0, 0}, {1, 0}, {0.5f, 0}, {0, kRing}},
                 {"Left", {0, 0}, {0, 1}, {0, 0.5f}, {kRing, 0}},
                 {"Right", {1, 0}, {1, 1}, {1, 0.5f}, {kRing, 0}}};
    for (const auto& edge : edges) {
        GameObject& bar = ui::CreateChild(ring, edge.name);
        ui::Place(bar, edge.min, edge.max, edge.pivot, {}, edge.size);
        kit.Fill(bar, Role::Accent);
    }

    // The pointers are siblings of the background, created after it. Their images do not catch
    // taps, so a tap on a bubble's fill still reaches the button behind.
    GameObject& wrong =
        kit.Pointer(root, "WrongNumberIndicator",
                    "Wrong digit: it turns red and counts as a mistake. Tap to go on.",
                    Kit::Side::Above, {760, 170}, 40);
    GameObject& counter =
        kit.Pointer(root, "MistakeIndicator", "Three mistakes end the game. Tap to go on.",
                    Kit::Side::Right, {600, 130}, 40);

    // The card also leaves taps to the background, which is why its text can say to tap anywhere.
    // Title and body end 390 units down, within the height of 440.
    GameObject& luck = kit.Box(root, "GoodLuck", {0, 0}, {820, 440}, Role::Card,
                               ShapeKind::RoundedRectangle, 52.0f);
    kit.Paragraph(luck, "Title", "Good luck!", 60, 110, 76, Role::CardText, true);
    kit.Paragraph(luck, "Body",
                  "Take your time and check each row, column and box. Tap anywhere to play.", 190,
                  200, 44, Role::Muted);

    auto& tutorial = root.AddComponent<FirstErrorTutorial>();
    tutorial.wrongNumberIndicator = wrong.ref();
    tutorial.mistakeIndicator = counter.ref();
    tutorial.goodLuck = luck.ref();
    tutorial.bgButton = background.ref();
    tutorial.spotlight = spotlight.ref();
    tutorial.spotlightPadding = 8.0f;
    tutorial.offset = {0.0f, 10.0f};          // the tip just outside the ring round the cell
    tutorial.topReserved = 300.0f;            // the header and the counter above the board
    tutorial.mistakeOffset = {16.0f, 40.0f};  // just right of the counter's text, mid-height
    // Comes after the assignments above, because those fields are how the component knows the
    // parts it has to hide.
    tutorial.DisableAll();

    engine::Ref<FirstErrorTutorial> self = engine::MakeRef(&tutorial);
    // One handler serves the whole sequence: every tap on the background asks the component for
    // its next step.
    OnClick(bgButton, self, &FirstErrorTutorial::GoToNextStep);
    return root;
}

}  // namespace game

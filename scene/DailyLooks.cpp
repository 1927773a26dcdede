/*
 * Lays out the month view in code and fills the DailyScreen component with references to the parts
 * it updates. The screen is created first, because each row builder stores its labels, buttons or
 * day slots in it and binds clicks to its methods. Most colours are registered with the theme
 * painter by role; the day numbers are left to the screen's own Paint, which is called with the
 * theme. The panel is hidden once everything is in place.
 */
#include "scene/DailyLooks.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/UiBuild.h"
#include "game/screens/DailyScreen.h"
#include "game/screens/ThemePainter.h"

namespace scene {
namespace {

namespace ui = engine::ui;
using engine::GameObject;
using engine::TextAnchor;
using engine::Vec2;
using Role = game::ThemeRole;

constexpr float kCardWidth = 960.0f;
// Measured from the panel's top edge, where down is negative: the card begins 330 units below it.
constexpr float kCardTop = -330.0f;
constexpr float kHeaderBand = 100.0f;  // the weekday names
constexpr float kRowHeight = 132.0f;
constexpr float kDisc = 104.0f;
// The three sizes nest: the ring is 124 across and 8 thick, so its hole is 108 and a solved disc
// of 104 sits inside with 2 units of card showing all round.
constexpr float kRing = 124.0f;
constexpr float kRingWidth = 8.0f;
// The header, the week rows and 24 units of space at the bottom. With six weeks it would be 100 +
// 6 * 132 + 24 = 916.
constexpr float kCardHeight = kHeaderBand + game::DailyScreen::kWeeks * kRowHeight + 24.0f;

struct Builder {
    game::ThemePainter& colours;
    game::DailyScreen& screen;

    engine::Label& Text(GameObject& parent, const std::string& name, const std::string& text,
                        float size, Role role, bool bold = false,
                        TextAnchor align = TextAnchor::MiddleCenter) {
        GameObject& object = ui::CreateChild(parent, name);
        engine::Label& label = ui::AddLabel(object, text, size, {}, align, bold);
        colours.Add(label, role);
        return label;
    }

    // The image is made without a colour of its own, as the painter sets it from the role.
    engine::Image& Fill(GameObject& object, Role role, engine::ShapeKind shape,
                        float radius = 0.0f) {
        engine::Image& image = ui::AddImage(object, {}, shape, radius);
        colours.Add(image, role);
        return image;
    }

    // A tap area with a glyph of the text font on it; with `disc`, on a quiet round button.
    engine::Button& GlyphButton(GameObject& parent, const std::string& name, const char* glyph,
                                Vec2 anchor, Vec2 position, float size, float glyphSize,
                                bool disc = false) {
        // Both anchors are the same point and the pivot is central, so `position` is the middle of
        // the button, measured from that point of the parent.
        GameObject& object = ui::CreateChild(parent, name);
        ui::Place(object, anchor, anchor, {0.5f, 0.5f}, position, {size, size});
        // A button needs a graphic to catch taps; without a disc an invisible image does that over
        // the whole square.
        engine::Image& hit = disc ? Fill(object, Role::Soft, engine::ShapeKind::Circle)
                                  : ui::AddImage(object, engine::colors::kClear);
        engine::Button& button = object.AddComponent<engine::Button>();
        button.SetTargetGraphic(&hit);
        // With a glyph size of 104 the bottom inset is 12.48, which moves the middle of the text
        // up by half of that, 6.24 units.
        engine::Label& label = Text(object, "Glyph", glyph, glyphSize, Role::Ink);
        // The guillemets sit low in the font's line: lifted onto the disc's centre.
        ui::Stretch(label.gameObject(), {0, 0, 0, disc ? glyphSize * 0.12f : 0.0f});
        // The glyph lies over the hit image and would take the tap in its place.
        label.SetRaycastTarget(false);
        return button;
    }

    void TitleRow(GameObject& panel) {
        engine::Label& title = Text(panel, "LabelDailyTitle", "Daily puzzle", 64, Role::Ink, true,
                                    TextAnchor::MiddleLeft);
        // The title spans 70 to 180 units below the top, so its middle is at 125, the same height
        // as the close button's centre.
        ui::Place(title.gameObject(), {0, 1}, {1, 1}, {0.5f, 1}, {0, -70}, {-160, 110});
        engine::Button& close =
            GlyphButton(panel, "ButtonCloseDaily", "\xC3\x97", {1, 1}, {-90, -125}, 110, 84);
        close.onClick.Add([ref = engine::MakeRef(&screen)] {
            if (game::DailyScreen* daily = ref.get()) daily->Close();
        });
    }

    void MonthRow(GameObject& panel) {
        engine::Label& month =
            Text(panel, "LabelDailyMonth", "", 56, Role::Ink, true, TextAnchor::MiddleCenter);
        // The label reaches 320 units to each side of the centre. The step buttons reach inwards
        // to 400 - 55 = 345, so a long month name has 25 units to spare before it meets them.
        ui::Place(month.gameObject(), {0.5f, 1}, {0.5f, 1}, {0.5f, 0.5f}, {0, -255}, {640, 90});
        screen.monthLabel = engine::MakeRef(&month);
        struct Step {
            const char* name;
            const char* glyph;
            float x;
            int months;
        };
        // The sign of `months` gives both the direction of the step and the screen member that
        // keeps the button: -1 goes to previousMonth, 1 to nextMonth.
        for (const Step step : {Step{"ButtonDailyPreviousMonth", "\xE2\x80\xB9", -400, -1},
                                Step{"ButtonDailyNextMonth", "\xE2\x80\xBA", 400, 1}}) {
            engine::Button& button = GlyphButton(panel, step.name, step.glyph, {0.5f, 1},
                                                 {step.x, -255}, 110, 104, true);
            // Copied out so that the callback holds the number itself and not the loop's `step`,
            // which is gone by the time of a click.
            const int months = step.months;
            button.onClick.Add([months, ref = engine::MakeRef(&screen)] {
                if (game::DailyScreen* daily = ref.get()) daily->StepMonth(months);
            });
            (months < 0 ? screen.previousMonth : screen.nextMonth) = button.gameObject().ref();
        }
    }

    void MonthGrid(GameObject& panel) {
        GameObject& card = ui::CreateChild(panel, "DailyCalendar");
        ui::Place(card, {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, kCardTop}, {kCardWidth, kCardHeight});
        Fill(card, Role::Card, engine::ShapeKind::RoundedRectangle, 40.0f);
        // Seven equal columns of about 137.1 units, shared by the weekday names and the day slots
        // so that they line up.
        const float column = kCardWidth / 7.0f;
        const char* weekdays[] = {"Mo", "Tu", "We", "Th", "Fr", "Sa", "Su"};
        for (int d = 0; d < 7; ++d) {
            engine::Label& name = Text(card, std::string("Weekday") + weekdays[d], weekdays[d], 36,
                                       Role::Muted, true);
            ui::Place(name.gameObject(), {0, 1}, {0, 1}, {0.5f, 0.5f},
                      {column * (d + 0.5f), -kHeaderBand * 0.55f}, {column, 60});
        }
        // Slots run row by row with Monday first. Slot 9 is week 1, weekday 2: its centre is 2.5
        // columns, about 343 units, from the left and 100 + 1.5 * 132 = 298 below the card's top.
        // The rows fit the card as long as there are no more than kWeeks * 7 slots.
        for (int k = 0; k < static_cast<int>(screen.slots.size()); ++k) {
            const int week = k / 7, weekday = k % 7;
            GameObject& slot = ui::CreateChild(card, "DailyBlank");
            ui::Place(slot, {0, 1}, {0, 1}, {0.5f, 0.5f},
                      {column * (weekday + 0.5f), -kHeaderBand - kRowHeight * (week + 0.5f)},
                      {column, kRowHeight});
            // Today's ring: an accent circle with the card showing through its middle.
            GameObject& ring = ui::CreateChild(slot, "DailyToday");
            ui::Place(ring, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {kRing, kRing});
            Fill(ring, Role::Accent, engine::ShapeKind::Circle).SetRaycastTarget(false);
            // The ring is a full circle with a smaller one in the card's colour on top. The hole
            // is the ring's child, so the two are shown and hidden together.
            GameObject& hole = ui::CreateChild(ring, "Hole");
            ui::Stretch(hole, {kRingWidth, kRingWidth, kRingWidth, kRingWidth});
            Fill(hole, Role::Card, engine::ShapeKind::Circle).SetRaycastTarget(false);
            ring.SetActive(false);
            GameObject& disc = ui::CreateChild(slot, "DailySolved");
            ui::Place(disc, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {kDisc, kDisc});
            Fill(disc, Role::Accent, engine::ShapeKind::Circle).SetRaycastTarget(false);
            disc.SetActive(false);
            // Made after the ring and the disc, so the number is drawn on top of both.
            GameObject& numberObject = ui::CreateChild(slot, "Number");
            ui::Stretch(numberObject);
            // Painted by the screen: its colour follows the day's state.
            engine::Label& number =
                ui::AddLabel(numberObject, "", 44, {}, TextAnchor::MiddleCenter);
            number.SetRaycastTarget(false);
            slot.SetActive(false);
            // The order of the values must match the members of the slot type: the slot, its
            // number, the solved disc, today's ring. The index stays the position in the grid.
            screen.slots[k] = {slot.ref(), engine::MakeRef(&number), disc.ref(), ring.ref()};
        }
    }

    void Streaks(GameObject& panel) {
        // Follows the card's lower edge with a gap of 60, so a change to the row height or the
        // number of weeks moves the streaks too.
        const float top = kCardTop - kCardHeight - 60.0f;
        struct Stat {
            const char* name;
            const char* caption;
            engine::Ref<engine::Label>* target;
        };
        // `target` points into the screen, so each pass of the loop can store its label in the
        // right member.
        const Stat stats[] = {{"LabelDailyStreak", "Day streak", &screen.streakLabel},
                              {"LabelDailyBestStreak", "Best streak", &screen.bestStreakLabel},
                              {"LabelDailySolved", "Solved", &screen.solvedLabel}};
        for (int i = 0; i < 3; ++i) {
            // Gives -320, 0 and 320. With boxes 300 wide, neighbours stay 20 units apart.
            const float x = (i - 1) * 320.0f;
            engine::Label& value = Text(panel, stats[i].name, "0", 80, Role::Ink, true);
            ui::Place(value.gameObject(), {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {x, top}, {300, 100});
            engine::Label& caption = Text(panel, std::string(stats[i].name) + "Caption",
                                          stats[i].caption, 38, Role::Muted);
            ui::Place(caption.gameObject(), {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {x, top - 100},
                      {300, 60});
            *stats[i].target = engine::MakeRef(&value);
        }
    }

    void PlayButton(GameObject& panel) {
        engine::Label& today = Text(panel, "LabelDailyToday", "", 42, Role::Muted);
        // The button below covers 130 to 260 units from the bottom, so this line starts 20 above
        // it.
        ui::Place(today.gameObject(), {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 280}, {960, 70});
        screen.todayLabel = engine::MakeRef(&today);
        ui::ButtonParts play = ui::CreateButton(panel, "ButtonDailyPlay",
                                                game::DailyScreen::kPlayText, 50, {}, {}, 44.0f);
        colours.Add(play.background, Role::Accent);
        colours.Add(play.label, Role::AccentText);
        play.label.SetBold(true);
        ui::Place(play.button.gameObject(), {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 130}, {820, 130});
        play.button.onClick.Add([ref = engine::MakeRef(&screen)] {
            if (game::DailyScreen* daily = ref.get()) daily->Play();
        });
        // Kept so that the screen can reach the caption after the button is built.
        screen.playLabel = engine::MakeRef(&play.label);
    }
};

}  // namespace

game::DailyScreen& BuildDailyPanel(GameObject& canvas, game::ThemePainter& colours) {
    GameObject& panel = ui::CreateChild(canvas, "DailyPanel");
    ui::Stretch(panel);
    // Covers the whole canvas behind the other parts, which are added later and so are drawn over
    // it.
    engine::Image& background = ui::AddImage(panel, {});
    colours.Add(background, Role::Background);
    auto& screen = panel.AddComponent<game::DailyScreen>();
    // Only needed while the rows are built: the callbacks refer to the screen, not to the builder.
    Builder builder{colours, screen};
    builder.TitleRow(panel);
    builder.MonthRow(panel);
    builder.MonthGrid(panel);
    builder.Streaks(panel);
    builder.PlayButton(panel);
    // Registered after the rows are built, so that Paint finds the labels and slots already set.
    colours.Follow(panel, [ref = engine::MakeRef(&screen)](const game::Theme& theme) {
        if (game::DailyScreen* daily = ref.get()) daily->Paint(theme);
    });
    panel.SetActive(false);
    return screen;
}

}  // namespace scene

/*
 * Builds the statistics screen and its header button, then keeps its blocks placed for the canvas
 * shape. Every coloured graphic is handed to the theme painter instead of getting a fixed colour.
 * While building, the code writes references to tabs, figures and panel into the StatsScreen on
 * the overlay, and the buttons call back into that screen through weak references. StatsLayout
 * sits on the panel, and arranges the blocks when the panel is enabled and again whenever the
 * canvas changes size. Block heights come from the shared constants, so the cards as built and the
 * positions as computed agree.
 */
#include "scene/StatsLooks.h"

#include <algorithm>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiBuild.h"
#include "game/board/GameManager.h"
#include "game/screens/StatsScreen.h"
#include "game/screens/ThemePainter.h"
#include "scene/BannerClearance.h"
#include "scene/GameLayout.h"

namespace scene {
namespace {

namespace ui = engine::ui;
using engine::GameObject;
using engine::TextAnchor;
using engine::Vec2;
using Role = game::ThemeRole;

constexpr float kColumn = 960.0f;   // a block's width
constexpr float kGap = 60.0f;       // between the two columns of a landscape screen
constexpr float kTop = 220.0f;      // the first block's top, below the title
constexpr float kBlockGap = 40.0f;  // between blocks of a column
constexpr float kTabsHeight = 110.0f;
constexpr float kCaptionHeight = 80.0f;  // a section's title above its card
constexpr float kRowHeight = 110.0f;
constexpr float kCardInset = 20.0f;  // above the first row and below the last
constexpr float kResetHeight = 120.0f;
constexpr float kResetBottom = 120.0f;  // portrait: above the screen's bottom edge

// Must match what Section builds: a title, the rows and an inset at both ends of the card. Three
// rows give 80 + 330 + 40 = 450 units, two give 80 + 220 + 40 = 340.
float SectionHeight(int rows) {
    return kCaptionHeight + rows * kRowHeight + 2 * kCardInset;
}

// The helpers share one painter by reference, so a Looks is only for use during the build and must
// not outlive the painter.
struct Looks {
    game::ThemePainter& colours;

    // The label is created without a colour because the painter supplies it by role. Raycasts are
    // off so that a label lying over a button does not take the tap from the button's own image.
    engine::Label& Text(GameObject& parent, const std::string& name, const std::string& text,
                        float size, Role role, TextAnchor align, bool bold = false) {
        GameObject& object = ui::CreateChild(parent, name);
        engine::Label& label = ui::AddLabel(object, text, size, {}, align, bold);
        label.SetRaycastTarget(false);
        colours.Add(label, role);
        return label;
    }

    // Leaves the raycast setting as AddImage made it; callers that put the image over a tap area
    // switch it off themselves.
    engine::Image& Fill(GameObject& object, Role role,
                        engine::ShapeKind shape = engine::ShapeKind::Rectangle,
                        float radius = 0.0f) {
        engine::Image& image = ui::AddImage(object, {}, shape, radius);
        colours.Add(image, role);
        return image;
    }

    // Three bars of rising and falling height in ink over a transparent tap area.
    engine::Button& ChartButton(GameObject& header) {
        GameObject& object = ui::CreateChild(header, "ButtonStats");
        ui::Place(object, {1, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}, {-290, 0}, {120, 120});
        // The clear image is the button's target graphic, which makes the whole 120 by 120 square
        // tappable and not just the thin bars.
        engine::Image& hit = ui::AddImage(object, engine::colors::kClear);
        engine::Button& button = object.AddComponent<engine::Button>();
        button.SetTargetGraphic(&hit);
        GameObject& icon = ui::CreateChild(object, "Icon");
        ui::Place(icon, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {64, 60});
        const float heights[] = {30, 60, 42};
        for (int i = 0; i < 3; ++i) {
            GameObject& bar = ui::CreateChild(icon, "Bar" + std::to_string(i));
            // Bars start at x = 0, 24 and 48 and are 16 wide, so the last ends at 64, the icon's
            // width; the tallest, 60, equals its height. All stand on the icon's bottom edge.
            ui::Place(bar, {0, 0}, {0, 0}, {0, 0}, {i * 24.0f, 0}, {16, heights[i]});
            Fill(bar, Role::Ink, engine::ShapeKind::RoundedRectangle, 4.0f).SetRaycastTarget(false);
        }
        return button;
    }

    // A segmented row of the four difficulties; the chosen one filled in the accent.
    GameObject& Tabs(GameObject& panel, game::StatsScreen& screen) {
        GameObject& row = ui::CreateChild(panel, "StatsTabs");
        Fill(row, Role::Card, engine::ShapeKind::RoundedRectangle, kTabsHeight / 2);
        for (int i = 0; i < game::GameManager::kGameModeCount; ++i) {
            const auto mode = static_cast<game::GameManager::GameModeType>(i);
            const std::string name = game::GameManager::GameModeName(mode);
            // Anchors split the row into quarters, so these divisors hold only for four modes and
            // must change along with kGameModeCount. In a 960 wide row each tab has 240 units,
            // less 12 for the gap: 228 wide and 110 - 16 = 94 high.
            const float from = i / 4.0f, to = (i + 1) / 4.0f;
            GameObject& tab = ui::CreateChild(row, "ButtonStats" + name);
            ui::Place(tab, {from, 0}, {to, 1}, {0.5f, 0.5f}, {}, {-12, -16});
            engine::Image& hit = ui::AddImage(tab, engine::colors::kClear);
            engine::Button& button = tab.AddComponent<engine::Button>();
            button.SetTargetGraphic(&hit);
            engine::Label& plain =
                Text(tab, "Label", name, 44, Role::CardText, TextAnchor::MiddleCenter);
            ui::Stretch(plain.gameObject());
            // The chosen look is a second, complete face over the plain label, with its own fill
            // and bold text. Switching a tab is then a matter of toggling objects, with no
            // recolouring that the painter would have to know about. The corner radius of 47 is
            // half the tab's height, which gives round ends.
            GameObject& chosen = ui::CreateChild(tab, "Chosen");
            ui::Stretch(chosen);
            Fill(chosen, Role::Accent, engine::ShapeKind::RoundedRectangle, (kTabsHeight - 16) / 2)
                .SetRaycastTarget(false);
            engine::Label& label =
                Text(chosen, "Label", name, 44, Role::AccentText, TextAnchor::MiddleCenter, true);
            ui::Stretch(label.gameObject());
            chosen.SetActive(false);
            // The order of the pair matters: the filled face first, the plain label second. Each
            // filled face starts hidden, so no tab looks chosen until the screen picks one.
            screen.tabs[i] = {chosen.ref(), plain.gameObject().ref()};
            // The mode is captured by value for each tab, and the screen through a Ref, so a tap
            // after the screen is gone does nothing.
            button.onClick.Add([ref = engine::MakeRef(&screen), mode] {
                if (game::StatsScreen* s = ref.get()) s->Show(mode);
            });
        }
        return row;
    }

    // One line of a card. `name` becomes the figure's object name, with "Caption" added for the
    // text beside it; `target` is the field that receives the figure's label and has to be valid
    // only during the Section call.
    struct Row {
        const char* caption;
        const char* name;
        engine::Ref<engine::Label>* target;
    };

    // A titled card of rows, a caption at the left and its figure at the right.
    GameObject& Section(GameObject& panel, const std::string& name, const std::string& title,
                        std::initializer_list<Row> rows) {
        const int count = static_cast<int>(rows.size());
        GameObject& section = ui::CreateChild(panel, name);
        engine::Label& heading =
            Text(section, "Title", title, 44, Role::Muted, TextAnchor::MiddleLeft, true);
        ui::Place(heading.gameObject(), {0, 1}, {1, 1}, {0.5f, 1}, {}, {-48, kCaptionHeight});
        GameObject& card = ui::CreateChild(section, "Card");
        // The card hangs directly below the title. For three rows it is 3 * 110 + 40 = 370 high,
        // which with the 80 of the title makes the 450 that SectionHeight reports.
        ui::Place(card, {0, 1}, {1, 1}, {0.5f, 1}, {0, -kCaptionHeight},
                  {0, count * kRowHeight + 2 * kCardInset});
        Fill(card, Role::Card, engine::ShapeKind::RoundedRectangle, 40.0f);
        int i = 0;
        for (const Row& row : rows) {
            // The top edge of row i, measured down from the card's top: -20, -130 and -240 for the
            // first three rows.
            const float y = -(kCardInset + i * kRowHeight);
            // The separator is centred on the boundary with the row above, so the first row has
            // none.
            if (i > 0) {
                GameObject& line = ui::CreateChild(card, "Line" + std::to_string(i));
                ui::Place(line, {0, 1}, {1, 1}, {0.5f, 0.5f}, {0, y}, {-80, 2});
                Fill(line, Role::BoxLines).SetRaycastTarget(false);
            }
            engine::Label& caption = Text(card, std::string(row.name) + "Caption", row.caption, 46,
                                          Role::CardText, TextAnchor::MiddleLeft);
            // Caption and figure share the same rectangle, inset by 50 on each side, and are kept
            // apart only by their left and right alignment. A long caption would therefore run
            // into its figure.
            ui::Place(caption.gameObject(), {0, 1}, {1, 1}, {0.5f, 1}, {0, y}, {-100, kRowHeight});
            engine::Label& value =
                Text(card, row.name, kNoValue, 52, Role::CardText, TextAnchor::MiddleRight, true);
            ui::Place(value.gameObject(), {0, 1}, {1, 1}, {0.5f, 1}, {0, y}, {-100, kRowHeight});
            *row.target = engine::MakeRef(&value);
            ++i;
        }
        return section;
    }

    // The text each figure's label is built with, before any number is written to it.
    static constexpr const char* kNoValue = "\xE2\x80\x93";
};

engine::Ref<engine::RectTransform> RectOf(GameObject& object) {
    return engine::MakeRef(object.GetComponent<engine::RectTransform>());
}

// Anchor and pivot are both the top centre, so x is the offset of the block's middle and y is
// minus the distance from the top. Scaling works about the pivot and leaves the top edge where it
// was put. Everything is set on each call because the reset button changes its anchors between the
// two arrangements.
void PutAtTop(engine::RectTransform* rt, Vec2 position, float width, float height, float scale) {
    if (rt == nullptr) return;
    rt->SetLocalScale({scale, scale});
    rt->SetAnchors({0.5f, 1}, {0.5f, 1});
    rt->SetPivot({0.5f, 1});
    rt->SetSizeDelta({width, height});
    rt->SetAnchoredPosition(position);
}

}  // namespace

GameObject& BuildStatsScreen(GameObject& overlay, GameObject& header, game::ThemePainter& colours) {
    Looks looks{colours};
    // Added before the tabs and sections are built, as those write straight into its fields.
    auto& screen = overlay.AddComponent<game::StatsScreen>();
    engine::Button& open = looks.ChartButton(header);
    screen.opener = RectOf(open.gameObject());

    GameObject& panel = ui::CreateChild(overlay, "StatsPanel");
    ui::Stretch(panel);
    looks.Fill(panel, Role::Background);
    screen.panel = panel.ref();
    engine::Label& title = looks.Text(panel, "LabelStatsTitle", "Statistics", 64, Role::Ink,
                                      TextAnchor::MiddleLeft, true);
    ui::Place(title.gameObject(), {0, 1}, {1, 1}, {0.5f, 1}, {0, -70}, {-160, 110});
    GameObject& close = ui::CreateChild(panel, "ButtonCloseStats");
    ui::Place(close, {1, 1}, {1, 1}, {0.5f, 0.5f}, {-90, -125}, {110, 110});
    engine::Image& closeHit = ui::AddImage(close, engine::colors::kClear);
    engine::Button& closeButton = close.AddComponent<engine::Button>();
    closeButton.SetTargetGraphic(&closeHit);
    ui::Stretch(
        looks.Text(close, "X", "\xC3\x97", 84, Role::Ink, TextAnchor::MiddleCenter).gameObject());

    GameObject& tabs = looks.Tabs(panel, screen);
    GameObject& games = looks.Section(panel, "StatsGames", "Games",
                                      {{"Started", "LabelStatsStarted", &screen.started},
                                       {"Won", "LabelStatsWon", &screen.won},
                                       {"Win rate", "LabelStatsWinRate", &screen.winRate}});
    GameObject& times =
        looks.Section(panel, "StatsTimes", "Times",
                      {{"Best time", "LabelStatsBestTime", &screen.bestTime},
                       {"Average time", "LabelStatsAverageTime", &screen.averageTime}});
    GameObject& streaks =
        looks.Section(panel, "StatsStreaks", "Win streaks",
                      {{"Current streak", "LabelStatsStreak", &screen.streak},
                       {"Best streak", "LabelStatsBestStreak", &screen.bestStreak}});

    // Created without position or size; StatsLayout gives it both.
    ui::ButtonParts reset =
        ui::CreateButton(panel, "ButtonStatsReset", "Reset statistics", 46, {}, {}, 44.0f);
    colours.Add(reset.background, Role::Card);
    colours.Add(reset.label, Role::Accent);
    reset.label.SetBold(true);

    // The references are filled after the component is added. An enable that comes before `canvas`
    // is set does nothing, since Arrange returns early without recording a size.
    auto& layout = panel.AddComponent<StatsLayout>();
    layout.canvas = RectOf(overlay);
    layout.tabs = RectOf(tabs);
    layout.games = RectOf(games);
    layout.times = RectOf(times);
    layout.streaks = RectOf(streaks);
    layout.reset = RectOf(reset.button.gameObject());

    const engine::Ref<game::StatsScreen> ref = engine::MakeRef(&screen);
    open.onClick.Add([ref] {
        if (game::StatsScreen* s = ref.get()) s->Open();
    });
    closeButton.onClick.Add([ref] {
        if (game::StatsScreen* s = ref.get()) s->Close();
    });
    reset.button.onClick.Add([ref] {
        if (game::StatsScreen* s = ref.get()) s->AskReset();
    });
    // Hidden last, once everything is wired. Showing the panel later enables StatsLayout, which
    // arranges the blocks for the canvas as it is then.
    panel.SetActive(false);
    return panel;
}

void StatsLayout::OnEnable() {
    Arrange();
}

void StatsLayout::LateUpdate() {
    const engine::RectTransform* area = canvas.get();
    if (area == nullptr) return;
    const engine::Rect r = area->rect();
    // Exact comparison is enough, as both sides come from the same rect when nothing has changed.
    // The initial -1 by -1 matches no real canvas, so the first check leads to an arrangement.
    if (r.width != arrangedFor_.x || r.height != arrangedFor_.y) Arrange();
}

// Portrait: tabs, the three sections and, at the bottom edge, the reset. Landscape: the tabs,
// the games and the reset on the left, the times and streaks on the right, grown with the
// room there is and centred in the height.
void StatsLayout::Arrange() {
    const engine::RectTransform* area = canvas.get();
    if (area == nullptr) return;
    const engine::Rect r = area->rect();
    // Recorded before placing, so that LateUpdate stays idle until the size differs again.
    arrangedFor_ = {r.width, r.height};
    // A canvas without height counts as portrait, which also avoids dividing by zero.
    landscape_ = r.height > 0.0f && r.width / r.height >= GameLayout::kLandscapeFrom;
    const float games = SectionHeight(3), pair = SectionHeight(2);
    if (!landscape_) {
        // Going down the column, the tops are 220 for the tabs, 370 for the games, 860 for the
        // times and 1240 for the streaks, which end at 1580.
        float y = -kTop;
        PutAtTop(tabs.get(), {0, y}, kColumn, kTabsHeight, 1.0f);
        y -= kTabsHeight + kBlockGap;
        PutAtTop(this->games.get(), {0, y}, kColumn, games, 1.0f);
        y -= games + kBlockGap;
        PutAtTop(times.get(), {0, y}, kColumn, pair, 1.0f);
        y -= pair + kBlockGap;
        PutAtTop(streaks.get(), {0, y}, kColumn, pair, 1.0f);
        // The reset is anchored to the bottom edge here, so PutAtTop cannot place it. It sits 120
        // above the edge, or 40 above the banner's strip if that is higher: a strip of 150 units
        // lifts it to 190.
        if (engine::RectTransform* rt = reset.get()) {
            rt->SetLocalScale({1, 1});
            rt->SetAnchors({0.5f, 0}, {0.5f, 0});
            rt->SetPivot({0.5f, 0});
            rt->SetSizeDelta({600, kResetHeight});
            // Above the banner's strip too.
            rt->SetAnchoredPosition(
                {0, std::max(kResetBottom, BannerStripUnits(area) + kBlockGap)});
        }
        return;
    }
    // Unscaled column heights: 110 + 40 + 450 + 40 + 120 = 760 on the left and 340 + 40 + 340 =
    // 720 on the right. The taller one decides the scale.
    const float left = kTabsHeight + kBlockGap + games + kBlockGap + kResetHeight;
    const float right = pair + kBlockGap + pair;
    const float tall = std::max(left, right);
    // The tighter of width and height sets one scale for both columns. On a 1920 by 1080 canvas
    // the width allows 1800 / 1980 = 0.91 and the height 800 / 760 = 1.05, so k is 0.91.
    const float k = std::clamp(
        std::min((r.width - 2 * kGap) / (2 * kColumn + kGap), (r.height - kTop - kGap) / tall),
        0.5f, 1.4f);
    // Distance of each column's middle from the screen's centre, half a column plus half the gap.
    // At k = 0.91 that is about 464.
    const float x = (kColumn + kGap) / 2 * k;
    // In the middle of the screen's height, never over the title.
    const float top = -std::max(kTop, (r.height - tall * k) / 2);
    float y = top;
    PutAtTop(tabs.get(), {-x, y}, kColumn, kTabsHeight, k);
    // Steps between blocks are multiplied by k as well, because a scaled block takes up only k
    // times its height on the canvas.
    y -= (kTabsHeight + kBlockGap) * k;
    PutAtTop(this->games.get(), {-x, y}, kColumn, games, k);
    y -= (games + kBlockGap) * k;
    PutAtTop(reset.get(), {-x, y}, 600, kResetHeight, k);
    PutAtTop(times.get(), {x, top}, kColumn, pair, k);
    PutAtTop(streaks.get(), {x, top - (pair + kBlockGap) * k}, kColumn, pair, k);
}

}  // namespace scene

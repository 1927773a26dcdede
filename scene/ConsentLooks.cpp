/*
 * Builds the consent dialog's object tree in code and hands the panel component references to its
 * texts, switches and link column. The small helpers in Builder make the labels, switch rows and
 * columns, and Build puts them together from the canvas down. Colours passed at creation are left
 * empty because the theme painter supplies them by role. Partner rows are not built here: the
 * panel gets a prefab for them and the column they belong in. Callbacks hold engine references and
 * test them before use, so one that outlives its target does nothing.
 */
#include "scene/ConsentLooks.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LinearLayoutGroup.h"
#include "engine/ui/UiBuild.h"
#include "game/screens/ThemePainter.h"
#include "services/consent_config/GDPRPanel.h"
#include "services/consent_config/GdprLinkButton.h"

namespace scene {
namespace {

namespace ui = engine::ui;
using engine::GameObject;
using engine::TextAnchor;
using Role = game::ThemeRole;

// Above the walkthrough (40), below dialogs (50).
constexpr int kCanvasOrder = 45;
// On the 1080 by 1920 reference canvas a card of 960 by 1700 leaves 60 units at each side and 110
// above and below.
constexpr float kCardWidth = 960.0f;
constexpr float kCardHeight = 1700.0f;
constexpr float kCardRadius = 48.0f;
// Margin inside the card: it leaves 960 - 2 * 56 = 848 units of width for the title and the body.
constexpr float kInset = 56.0f;
constexpr float kTitleHeight = 96.0f;
constexpr float kButtonHeight = 124.0f;
constexpr float kBodySize = 40.0f;
constexpr float kDetailSize = 36.0f;
constexpr float kLinkSize = 34.0f;
constexpr float kSwitchRowHeight = 116.0f;
// Room for the scroll handle. The viewport reaches this far into the right margin and the content
// is padded by the same amount, so the text stays 848 units wide: 960 - 56 - 22 = 882 for the
// viewport, less 34.
constexpr float kHandleLane = 34.0f;

struct Builder {
    game::ThemePainter& colours;

    // The label starts without text and takes its colour from the painter by role. Fixed wording
    // is set by the caller afterwards.
    engine::Label& Text(GameObject& parent, const std::string& name, float size, Role role,
                        bool bold = false, TextAnchor align = TextAnchor::UpperLeft) {
        GameObject& object = ui::CreateChild(parent, name);
        engine::Label& label = ui::AddLabel(object, "", size, {}, align, bold);
        colours.Add(label, role);
        return label;
    }

    // A wrapped text's height depends on the width it gets, so no height is fixed here; the column
    // works it out through the layout element.
    engine::Label& Paragraph(GameObject& column, const std::string& name, float size, Role role) {
        engine::Label& label = Text(column, name, size, role);
        label.SetWrap(true);
        label.gameObject().AddComponent<engine::LayoutElement>();
        return label;
    }

    // Children fill the column's width but keep their own heights. Forcing the height as well
    // would spread spare room over the rows when the texts are short.
    engine::VerticalLayoutGroup& Column(GameObject& object, float spacing) {
        auto& column = object.AddComponent<engine::VerticalLayoutGroup>();
        column.SetChildControlWidth(true);
        column.SetChildControlHeight(true);
        column.SetChildForceExpandWidth(true);
        column.SetChildForceExpandHeight(false);
        column.SetSpacing(spacing);
        return column;
    }

    // A caption with the switch at the right and its state spelled out beside it, so the
    // answer reads at a glance in every theme.
    engine::Toggle& SwitchRow(GameObject& column, const std::string& rowName,
                              const std::string& toggleName, const std::string& caption) {
        GameObject& row = ui::CreateChild(column, rowName);
        row.AddComponent<engine::LayoutElement>().SetPreferredHeight(kSwitchRowHeight);
        engine::Image& band = ui::AddImage(row, {}, engine::ShapeKind::RoundedRectangle, 28.0f);
        colours.Add(band, Role::Soft);
        // The band is only a background; the switch is the part that takes the tap.
        band.SetRaycastTarget(false);

        engine::Label& title =
            Text(row, "Caption", 44, Role::CardText, true, TextAnchor::MiddleLeft);
        title.SetText(caption);
        ui::Place(title.gameObject(), {0, 0}, {1, 1}, {0, 0.5f}, {32, 0}, {-320, 0});

        // State and switch are both measured from the row's right edge. In a row 848 wide the
        // state spans 532 to 642 and the switch 670 to 820, which leaves 28 units between them.
        engine::Label& state = Text(row, "State", 36, Role::Muted, false, TextAnchor::MiddleRight);
        ui::Place(state.gameObject(), {1, 0}, {1, 1}, {1, 0.5f}, {-206, 0}, {110, 0});

        ui::ToggleParts parts = ui::CreateToggle(row, toggleName, {}, {}, {});
        colours.Add(parts.track, Role::BoxLines);
        colours.Add(parts.fill, Role::Accent);
        colours.Add(parts.knob, Role::Card);
        ui::Place(parts.toggle.gameObject(), {1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {-28, 0}, {150, 84});
        engine::Toggle& toggle = parts.toggle;
        auto showState = [ref = engine::MakeRef(&state)](bool on) {
            if (engine::Label* l = ref.get()) l->SetText(on ? "On" : "Off");
        };
        // The listener is added before the first value is set. The direct call after it writes the
        // state even if SetIsOn raises no event, so the label never starts out empty.
        toggle.onValueChanged.Add(showState);
        toggle.SetIsOn(true);  // both answers start granted; the player switches off
        showState(toggle.isOn());
        return toggle;
    }

    // One line of the partner list; lines holding an address look and act as links.
    static engine::Prefab RowTemplate() {
        // The function runs when a row is made, which can be after Build has returned. It
        // therefore captures nothing from the Builder and asks for the current painter when it
        // needs a colour.
        return {"GdprLinkRow", [](GameObject& row) {
                    ui::Place(row, {0, 1}, {1, 1}, {0.5f, 1}, {}, {0, 48});
                    engine::Label& label =
                        ui::AddLabel(row, "", kLinkSize, {}, TextAnchor::UpperLeft);
                    label.SetWrap(true);
                    // A row has no background image, so the text itself has to catch the tap for
                    // the button.
                    label.SetRaycastTarget(true);
                    // At least a line high: an empty line is a gap between links.
                    row.AddComponent<engine::LayoutElement>().SetMinHeight(kLinkSize * 1.2f);
                    auto& button = row.AddComponent<engine::Button>();
                    button.SetTargetGraphic(&label);
                    auto& link = row.AddComponent<services::GdprLinkButton>();
                    link.t = engine::MakeRef(&label);
                    // The choice depends on the row's final text, so this has to run after the
                    // text is set: a web address makes the row a link in the Accent colour, other
                    // text is painted as plain CardText.
                    link.onInitilized = [](services::GdprLinkButton& b) {
                        engine::Label* text = b.t.get();
                        if (text == nullptr) return;
                        b.isLink = services::GdprLinkButton::IsWebAddress(text->text());
                        game::PaintWith(game::ThemePainter::Current(), *text,
                                        b.isLink ? Role::Accent : Role::CardText);
                    };
                    button.onClick.Add([ref = engine::MakeRef(&link)] {
                        if (services::GdprLinkButton* l = ref.get()) l->OnClick();
                    });
                    row.SetActive(false);  // the panel shows each row once it has its text
                }};
    }

    GameObject& Build(GameObject& consentObject) {
        engine::World& world = consentObject.world();
        GameObject& canvas =
            ui::CreateCanvas(world, "ConsentCanvas", kCanvasOrder, {1080, 1920}, 0.0f);
        // Expand keeps at least 1080 by 1920 units on the canvas whatever the screen's shape, so
        // the fixed card size fits without being cut off.
        canvas.GetComponent<engine::CanvasScaler>()->SetScreenMatchMode(
            engine::ScreenMatchMode::Expand);
        canvas.SetParent(&consentObject);

        GameObject& root = ui::CreateChild(canvas, "GDPRPanel");
        ui::Stretch(root);
        auto& panel = root.AddComponent<services::GDPRPanel>();

        // The scrim takes every tap that misses the card: nothing below is reachable.
        GameObject& scrim = ui::CreateChild(root, "Scrim");
        ui::Stretch(scrim);
        colours.Add(ui::AddImage(scrim, {}), Role::Scrim);

        GameObject& card = ui::CreateChild(root, "Card");
        ui::Place(card, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {kCardWidth, kCardHeight});
        colours.Add(ui::AddImage(card, {}, engine::ShapeKind::RoundedRectangle, kCardRadius),
                    Role::Card);

        engine::Label& title =
            Text(card, "LabelGDPRTitle", 60, Role::CardText, true, TextAnchor::MiddleLeft);
        title.SetText("Your privacy");
        // The title hangs from the card's top edge, from 56 to 152 units down; the viewport starts
        // 28 units further on, at 180.
        ui::Place(title.gameObject(), {0, 1}, {1, 1}, {0.5f, 1}, {0, -kInset},
                  {-2 * kInset, kTitleHeight});

        // The clipped, scrolled area between the title and the accept button.
        GameObject& viewport = ui::CreateChild(card, "Viewport");
        // Its right edge runs into the card's margin, where the scroll handle sits clear of the
        // text.
        ui::Stretch(viewport, {kInset, kInset - kHandleLane, kInset + kTitleHeight + 28,
                               kInset + kButtonHeight + 36});
        // An invisible image gives the viewport a surface for drags that start in the gaps between
        // texts.
        ui::AddImage(viewport, engine::colors::kClear);

        GameObject& content = ui::CreateChild(viewport, "Content");
        // The content starts with no height. Its pivot is at the top, so it grows downwards and
        // the first line stays in place.
        ui::Place(content, {0, 1}, {1, 1}, {0.5f, 1}, {}, {0, 0});
        Column(content, 28).SetPadding({0, kHandleLane, 0, 0});

        // The column stacks its children in the order they are created, so each switch row is made
        // directly before the text that explains it.
        engine::Label& main = Paragraph(content, "LabelGDPRMain", kBodySize, Role::CardText);
        engine::Toggle& analytics =
            SwitchRow(content, "RowGDPRAnalytics", "ToggleGDPRAnalytics", "Analytics");
        engine::Label& analyticsText =
            Paragraph(content, "LabelGDPRAnalytics", kDetailSize, Role::Muted);
        engine::Toggle& ads = SwitchRow(content, "RowGDPRAds", "ToggleGDPRAds", "Personalised ads");
        engine::Label& adsText = Paragraph(content, "LabelGDPRAds", kDetailSize, Role::Muted);

        GameObject& links = ui::CreateChild(content, "Links");
        links.AddComponent<engine::LayoutElement>();
        // No spacing is needed between links, as each row brings its own minimum height of 34 *
        // 1.2 = 40.8 units.
        Column(links, 0);

        // Part of the panel, though nothing fills it: kept out of the layout and out of sight.
        GameObject& field = ui::CreateChild(content, "InputGDPRLinks");
        field.AddComponent<engine::LayoutElement>().SetIgnoreLayout(true);
        ui::Place(field, {0, 1}, {1, 1}, {0.5f, 1}, {}, {0, 0});
        auto& input = field.AddComponent<engine::InputField>();
        engine::Label& fieldText = Text(field, "Text", kDetailSize, Role::CardText);
        ui::Stretch(fieldText.gameObject());
        input.SetTextComponent(&fieldText);

        ui::ButtonParts accept =
            ui::CreateButton(card, "ButtonGDPRAccept", "Accept", 50, {}, {}, 44.0f);
        colours.Add(accept.background, Role::Accent);
        colours.Add(accept.label, Role::AccentText);
        accept.label.SetBold(true);
        // The button covers 56 to 180 units above the card's bottom edge, 36 short of the
        // viewport's lower edge at 216.
        ui::Place(accept.button.gameObject(), {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, kInset},
                  {560, kButtonHeight});
        accept.button.onClick.Add([ref = engine::MakeRef(&panel)] {
            if (services::GDPRPanel* p = ref.get()) p->Accept();
        });

        main.SetText("We would like your consent to use data from your device.");
        // The two link members differ: _textLinks takes the hidden input field, while
        // _rectTransformParent takes the Links column, the parent for the rows made from
        // rowTemplate.
        panel._textMain = engine::MakeRef(&main);
        panel._textAnalytics = engine::MakeRef(&analyticsText);
        panel._textAds = engine::MakeRef(&adsText);
        panel._toggleAnalytics = engine::MakeRef(&analytics);
        panel._toggleAds = engine::MakeRef(&ads);
        panel._textLinks = engine::MakeRef(&input);
        panel._rectTransformParent = engine::MakeRef(links.GetComponent<engine::RectTransform>());
        panel.rowTemplate = RowTemplate();
        // Long documents scroll; the slim handle shows there is more to read.
        colours.Add(ui::AddScrollRect(viewport, content).indicator, Role::Muted);
        // Hidden last, once the parts are built and handed over.
        root.SetActive(false);
        return root;
    }
};

}  // namespace

engine::GameObject& BuildConsentPanel(engine::GameObject& consentObject,
                                      game::ThemePainter& colours) {
    // The Builder is a temporary and is gone when this returns. That works because no callback
    // captures it; `colours` is only borrowed for the call.
    return Builder{colours}.Build(consentObject);
}

}  // namespace scene

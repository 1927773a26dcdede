/*
 * Builds the teaching hint's panel once, leaves it hidden and returns the component that holds
 * references to its parts. That component sits on the canvas and not on the hidden root, so
 * deactivating the root does not deactivate it. The full-screen layer and the card's button both
 * end in the same Close call.
 */
#include "scene/ExplainLooks.h"

#include "engine/core/GameObject.h"
#include "engine/ui/UiBuild.h"
#include "game/screens/ExplainPanel.h"
#include "game/screens/ThemePainter.h"

namespace scene {

namespace ui = engine::ui;
using engine::GameObject;
using engine::TextAnchor;
using Role = game::ThemeRole;

game::ExplainPanel& BuildExplainPanel(GameObject& canvas, game::ThemePainter& colours) {
    GameObject& root = ui::CreateChild(canvas, "ExplainPanel");
    ui::Stretch(root);
    // Clear: the board and its rings stay in full view; a tap anywhere closes.
    engine::Image& catcher = ui::AddImage(root, engine::colors::kClear);
    engine::Button& anywhere = root.AddComponent<engine::Button>();
    anywhere.SetTargetGraphic(&catcher);

    GameObject& card = ui::CreateChild(root, "ExplainCard");
    // No position or size is set for the card here; the panel receives its rect below.
    engine::Image& face = ui::AddImage(card, {}, engine::ShapeKind::RoundedRectangle, 40.0f);
    colours.Add(face, Role::Card);

    GameObject& titleObject = ui::CreateChild(card, "LabelExplainTitle");
    ui::Place(titleObject, {0, 1}, {1, 1}, {0.5f, 1}, {0, -28}, {-96, 70});
    engine::Label& title = ui::AddLabel(titleObject, "", 46, {}, TextAnchor::MiddleLeft, true);
    colours.Add(title, Role::Accent);

    GameObject& textObject = ui::CreateChild(card, "LabelExplainText");
    ui::Stretch(textObject, {48, 48, 110, 160});
    engine::Label& text = ui::AddLabel(textObject, "", 42, {}, TextAnchor::UpperLeft);
    text.SetWrap(true);
    colours.Add(text, Role::CardText);

    ui::ButtonParts place =
        ui::CreateButton(card, "ButtonExplainPlace", "Place", 44, {}, {}, 44.0f);
    // Pinned to the card's bottom right corner, the button takes up 32 to 142 units from the
    // bottom edge, which the text above has to keep clear of.
    ui::Place(place.button.gameObject(), {1, 0}, {1, 0}, {1, 0}, {-40, 32}, {340, 110});
    colours.Add(place.background, Role::Accent);
    colours.Add(place.label, Role::AccentText);
    place.label.SetBold(true);

    auto& panel = canvas.AddComponent<game::ExplainPanel>();
    panel.root = root.ref();
    panel.card = engine::MakeRef(card.GetComponent<engine::RectTransform>());
    panel.title = engine::MakeRef(&title);
    panel.text = engine::MakeRef(&text);
    panel.buttonLabel = engine::MakeRef(&place.label);
    // A plain pointer, unlike the Refs around it, so the painter must outlive the panel's use of
    // it.
    panel.painter = &colours;
    // Each button gets its own copy of this closure, and a tap does nothing once the Ref yields
    // null.
    auto close = [ref = engine::MakeRef(&panel)] {
        if (game::ExplainPanel* p = ref.get()) p->Close();
    };
    anywhere.onClick.Add(close);
    place.button.onClick.Add(close);
    root.SetActive(false);
    return panel;
}

}  // namespace scene

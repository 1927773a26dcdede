/*
 * Builds the yes/no and OK dialogs in code and hands each to the dialog controller as a named
 * template. Registration only stores two closures; the objects are made when a closure is run on a
 * root. The common builder then sets up the root, card, labels and animated properties, and the
 * builder for that dialog type adds the buttons and wires their clicks to the dialog. Whatever
 * runs later, such as a click or an animation step, reaches its target through a Ref that is
 * tested first.
 */
#include "scene/DialogLooks.h"

#include <string>
#include <utility>

#include "engine/audio/Synth.h"
#include "engine/core/GameObject.h"
#include "engine/tween/Animator.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/UiBuild.h"
#include "game/screens/ThemePainter.h"
#include "shell/Dialog.h"
#include "shell/DialogController.h"

namespace scene {
namespace {

namespace ui = engine::ui;
namespace property = engine::animator_property;
using engine::GameObject;
using engine::Vec2;
using shell::Dialog;
using shell::YesNoDialog;
using Role = game::ThemeRole;

// Each copy registers with the scene's painter, so a theme change repaints a dialog that is up.
void Paint(engine::Graphic& graphic, Role role) {
    // The painter is looked up when a copy is built, not when the template is registered, so a
    // template reused by a later scene paints with the painter current at that time.
    game::PaintWith(game::ThemePainter::Current(), graphic, role);
}

constexpr float kCardWidth = 880.0f;
constexpr float kCardHeight = 640.0f;
constexpr float kCardRadius = 48.0f;
constexpr float kCardInset = 48.0f;
constexpr float kTitleSize = 64.0f;
constexpr float kBodySize = 44.0f;
constexpr float kButtonTextSize = 46.0f;
constexpr float kButtonHeight = 124.0f;
constexpr float kButtonRadius = 40.0f;

constexpr const char* kYesNoName = "DialogYesNo";
constexpr const char* kOkName = "DialogOk";

// Plain references, good only while the builder runs; handlers that outlive it take a Ref instead.
struct DialogParts {
    Dialog& dialog;
    GameObject& card;
};

// The common part of every dialog: a full-screen root that fades, a rounded card that
// scales in, the title and the message. `T` is the dialog class of the template.
template <class T>
DialogParts BuildDialog(GameObject& root, engine::AudioClipPtr clip) {
    ui::Stretch(root);
    auto& group = root.AddComponent<engine::CanvasGroup>();
    group.SetAlpha(0.0f);  // "show" fades it in; nothing flashes before
    // Must come before the bindings below, which dereference the dialog's `anim` without a test.
    T& dialog = shell::AddDialog<T>(root, std::move(clip));

    GameObject& card = ui::CreateChild(root, "Card");
    ui::Place(card, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 0.0f},
              {kCardWidth, kCardHeight});
    Paint(ui::AddImage(card, {}, engine::ShapeKind::RoundedRectangle, kCardRadius), Role::Card);

    GameObject& title = ui::CreateChild(card, "LabelDialogTitle");
    // Anchored across the card's top edge, so the negative width is an inset on both sides: 880 -
    // 96 leaves 784 units.
    ui::Place(title, {0.0f, 1.0f}, {1.0f, 1.0f}, {0.5f, 1.0f}, {0.0f, -kCardInset},
              {-2.0f * kCardInset, 96.0f});
    auto& titleLabel =
        ui::AddLabel(title, "", kTitleSize, {}, engine::TextAnchor::MiddleCenter, true);
    Paint(titleLabel, Role::CardText);

    // The height is 640 - 364 = 276, and the 14 units upwards make up for the buttons needing more
    // room than the title. The message spans 196 to 472 from the bottom, which leaves 24 units to
    // the title and 24 to the buttons. A change to the button height or the inset has to be
    // carried into these numbers by hand.
    GameObject& message = ui::CreateChild(card, "LabelDialogMessage");
    // Between the title (top 48..144) and the buttons (bottom 48..172), with some air.
    ui::Place(message, {0.0f, 0.0f}, {1.0f, 1.0f}, {0.5f, 0.5f}, {0.0f, 14.0f},
              {-2.0f * kCardInset, -(168.0f + 196.0f)});
    auto& messageLabel = ui::AddLabel(message, "", kBodySize, {}, engine::TextAnchor::MiddleCenter);
    Paint(messageLabel, Role::CardText);
    messageLabel.SetWrap(true);

    // Both labels start empty; the texts reach them through these references.
    dialog.title = engine::MakeRef(&titleLabel);
    dialog.message = engine::MakeRef(&messageLabel);

    // The setters below are kept by the animator after this function returns, so they capture Refs
    // and not the local references.
    engine::Ref<engine::CanvasGroup> groupRef = engine::MakeRef(&group);
    engine::Ref<engine::RectTransform> cardRect =
        engine::MakeRef(card.GetComponent<engine::RectTransform>());
    engine::Animator& anim = *dialog.anim;
    // Alpha acts on the root's group and so fades the whole dialog, while scale acts on the card
    // alone and leaves the root at full-screen size.
    anim.Bind<float>(property::kAlpha, dialog, [groupRef](float a) {
        if (groupRef) groupRef->SetAlpha(a);
    });
    anim.Bind<Vec2>(property::kScale, dialog, [cardRect](Vec2 s) {
        if (cardRect) cardRect->SetLocalScale(s);
    });
    return {dialog, card};
}

// A button along the card's bottom edge; `anchorX` 0, 0.5 or 1 puts it left, centre, right.
ui::ButtonParts BottomButton(GameObject& card, const std::string& name, const std::string& text,
                             float anchorX, float width, Role background, Role textColor) {
    ui::ButtonParts parts =
        ui::CreateButton(card, name, text, kButtonTextSize, {}, {}, kButtonRadius);
    Paint(parts.background, background);
    Paint(parts.label, textColor);
    // The anchor is also the pivot, so the offset is measured from the button's own edge: 0 gives
    // +48, 1 gives -48 and 0.5 stays centred. The exact comparison relies on callers passing
    // exactly 0 or 1; other values get no inset.
    const float x = anchorX == 0.0f ? kCardInset : (anchorX == 1.0f ? -kCardInset : 0.0f);
    ui::Place(parts.button.gameObject(), {anchorX, 0.0f}, {anchorX, 0.0f}, {anchorX, 0.0f},
              {x, kCardInset}, {width, kButtonHeight});
    parts.label.SetBold(true);
    return parts;
}

void BuildYesNo(GameObject& root, engine::AudioClipPtr clip) {
    DialogParts parts = BuildDialog<YesNoDialog>(root, std::move(clip));
    // The cast is sound because BuildDialog was instantiated with YesNoDialog just above;
    // DialogParts only carries the base type.
    engine::Ref<YesNoDialog> dialog = engine::MakeRef(static_cast<YesNoDialog*>(&parts.dialog));
    // Two buttons and three equal gaps fill the card: (880 - 144) / 2 = 368 units each.
    const float width = (kCardWidth - 3.0f * kCardInset) / 2.0f;
    auto no = BottomButton(parts.card, "ButtonDialogNo", "No", 0.0f, width, Role::Background,
                           Role::CardText);
    auto yes = BottomButton(parts.card, "ButtonDialogYes", "Yes", 1.0f, width, Role::Accent,
                            Role::AccentText);
    no.button.onClick.Add([dialog] {
        if (dialog) dialog->OnNoClick();
    });
    yes.button.onClick.Add([dialog] {
        if (dialog) dialog->OnYesClick();
    });
}

void BuildOk(GameObject& root, engine::AudioClipPtr clip) {
    DialogParts parts = BuildDialog<Dialog>(root, std::move(clip));
    engine::Ref<Dialog> dialog = engine::MakeRef(&parts.dialog);
    auto ok = BottomButton(parts.card, "ButtonDialogOk", "OK", 0.5f, 420.0f, Role::Accent,
                           Role::AccentText);
    // Here the handler plays the click and closes the dialog itself, whereas the yes/no buttons
    // leave everything to the dialog's own click methods.
    ok.button.onClick.Add([dialog] {
        if (!dialog) return;
        dialog->PlayButton();
        dialog->Close();
    });
}

}  // namespace

void BuildDialogTemplates(shell::DialogController& controller, engine::AudioClipPtr buttonClip) {
    if (!buttonClip) {
        // Synthesized at the first call without a clip, then shared by later ones.
        static const engine::AudioClipPtr click = engine::Synth::Click();
        buttonClip = click;
    }
    // The closures hold the clip by value, so it lives as long as the templates do.
    shell::SetDialogTemplate(
        controller, shell::DialogType::YesNo,
        {kYesNoName, [buttonClip](GameObject& root) { BuildYesNo(root, buttonClip); }});
    shell::SetDialogTemplate(
        controller, shell::DialogType::Ok,
        {kOkName, [buttonClip](GameObject& root) { BuildOk(root, buttonClip); }});
}

}  // namespace scene

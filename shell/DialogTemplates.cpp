#include "shell/DialogTemplates.h"

#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/audio/Synth.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/tween/Animator.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/UiBuild.h"
#include "game/board/Theme.h"
#include "game/screens/ThemeManager.h"
#include "shell/Dialog.h"
#include "shell/DialogController.h"
#include "shell/DialogOverlay.h"
#include "shell/ScreenFader.h"
#include "shell/Toast.h"

namespace shell {

namespace ui = engine::ui;
namespace property = engine::animator_property;
using engine::AnimatorController;
using engine::AnimatorState;
using engine::AnimatorTrack;
using engine::AnimatorTransition;
using engine::Ease;
using engine::GameObject;
using engine::Vec2;

namespace {

constexpr float kScrimAlpha = 0.45f;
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

struct DialogParts {
    Dialog& dialog;
    GameObject& card;
};

// The common part of every dialog: a full-screen root that fades, a rounded card that
// scales in, the title and the message. `T` is the dialog class of the template.
template <class T>
DialogParts BuildDialog(GameObject& root, engine::AudioClipPtr clip) {
    const game::Theme& theme = game::ThemeManager::Current();
    ui::Stretch(root);
    auto& group = root.AddComponent<engine::CanvasGroup>();
    group.SetAlpha(0.0f);  // "show" fades it in; nothing flashes before
    auto& anim = root.AddComponent<engine::Animator>(DialogAnimatorController());
    auto& source = root.AddComponent<engine::AudioSource>();
    T& dialog = root.AddComponent<T>();

    GameObject& card = ui::CreateChild(root, "Card");
    ui::Place(card, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 0.0f},
              {kCardWidth, kCardHeight});
    ui::AddImage(card, theme.boxNormalColor, engine::ShapeKind::RoundedRectangle, kCardRadius);

    GameObject& title = ui::CreateChild(card, "LabelDialogTitle");
    ui::Place(title, {0.0f, 1.0f}, {1.0f, 1.0f}, {0.5f, 1.0f}, {0.0f, -kCardInset},
              {-2.0f * kCardInset, 96.0f});
    auto& titleLabel = ui::AddLabel(title, "", kTitleSize, theme.defultNumColor,
                                    engine::TextAnchor::MiddleCenter, true);

    GameObject& message = ui::CreateChild(card, "LabelDialogMessage");
    // Between the title (top 48..144) and the buttons (bottom 48..172), with some air.
    ui::Place(message, {0.0f, 0.0f}, {1.0f, 1.0f}, {0.5f, 0.5f}, {0.0f, 14.0f},
              {-2.0f * kCardInset, -(168.0f + 196.0f)});
    auto& messageLabel = ui::AddLabel(message, "", kBodySize, theme.defultNumColor,
                                      engine::TextAnchor::MiddleCenter);
    messageLabel.SetWrap(true);

    dialog.anim = engine::MakeRef(&anim);
    dialog.hidingAnimation = Dialog::kHideTrigger;  // the state is named like its trigger
    dialog.title = engine::MakeRef(&titleLabel);
    dialog.message = engine::MakeRef(&messageLabel);
    dialog.buttonSource = engine::MakeRef(&source);
    dialog.buttonClip = std::move(clip);

    engine::Ref<engine::CanvasGroup> groupRef = engine::MakeRef(&group);
    engine::Ref<engine::RectTransform> cardRect =
        engine::MakeRef(card.GetComponent<engine::RectTransform>());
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
                             float anchorX, float width, engine::Color background,
                             engine::Color textColor) {
    ui::ButtonParts parts =
        ui::CreateButton(card, name, text, kButtonTextSize, background, textColor, kButtonRadius);
    const float x = anchorX == 0.0f ? kCardInset : (anchorX == 1.0f ? -kCardInset : 0.0f);
    ui::Place(parts.button.gameObject(), {anchorX, 0.0f}, {anchorX, 0.0f}, {anchorX, 0.0f},
              {x, kCardInset}, {width, kButtonHeight});
    parts.label.SetBold(true);
    return parts;
}

void BuildYesNo(GameObject& root, engine::AudioClipPtr clip) {
    const game::Theme& theme = game::ThemeManager::Current();
    DialogParts parts = BuildDialog<YesNoDialog>(root, std::move(clip));
    engine::Ref<YesNoDialog> dialog = engine::MakeRef(static_cast<YesNoDialog*>(&parts.dialog));
    const float width = (kCardWidth - 3.0f * kCardInset) / 2.0f;
    auto no = BottomButton(parts.card, "ButtonDialogNo", "No", 0.0f, width, theme.lightColor,
                           theme.defultNumColor);
    auto yes = BottomButton(parts.card, "ButtonDialogYes", "Yes", 1.0f, width, theme.rightNumColor,
                            theme.boxNormalColor);
    no.button.onClick.Add([dialog] {
        if (dialog) dialog->OnNoClick();
    });
    yes.button.onClick.Add([dialog] {
        if (dialog) dialog->OnYesClick();
    });
}

void BuildOk(GameObject& root, engine::AudioClipPtr clip) {
    const game::Theme& theme = game::ThemeManager::Current();
    DialogParts parts = BuildDialog<Dialog>(root, std::move(clip));
    engine::Ref<Dialog> dialog = engine::MakeRef(&parts.dialog);
    auto ok = BottomButton(parts.card, "ButtonDialogOk", "OK", 0.5f, 420.0f, theme.rightNumColor,
                           theme.boxNormalColor);
    ok.button.onClick.Add([dialog] {
        if (!dialog) return;
        dialog->PlayButton();
        dialog->Close();
    });
}

// The template named `name` already in the world (kept across scene loads), or a new one.
Dialog& TemplateFor(engine::World& world, const char* name,
                    void (*build)(GameObject&, engine::AudioClipPtr), engine::AudioClipPtr clip) {
    for (Dialog* d : world.FindObjectsOfType<Dialog>(true, true)) {
        if (d->gameObject().isTemplate() && d->gameObject().name() == name) return *d;
    }
    GameObject& root =
        world.CreateTemplate({name, [build, clip](GameObject& object) { build(object, clip); }});
    return *root.GetComponent<Dialog>();
}

}  // namespace

AnimatorController DialogAnimatorController() {
    AnimatorController c;
    c.AddTrigger(Dialog::kShowTrigger).AddTrigger(Dialog::kHideTrigger);
    c.AddState({Dialog::kIdleState,
                0.0,
                false,
                {},
                {AnimatorTransition::OnTrigger(Dialog::kShowTrigger, "show"),
                 AnimatorTransition::OnTrigger(Dialog::kHideTrigger, "hide")}});
    c.AddState({"show",
                0.28,
                false,
                {AnimatorTrack::Fade(0.0f, 1.0f, Ease::OutQuad),
                 AnimatorTrack::Scale({0.86f, 0.86f}, {1.0f, 1.0f}, Ease::OutBack)},
                {AnimatorTransition::OnExit(Dialog::kIdleState)}});
    c.AddState({"hide",
                0.2,
                false,
                {AnimatorTrack::Fade(1.0f, 0.0f, Ease::InQuad),
                 AnimatorTrack::Scale({1.0f, 1.0f}, {0.92f, 0.92f}, Ease::InQuad)},
                {}});
    c.defaultState = Dialog::kIdleState;
    return c;
}

AnimatorController ToastAnimatorController() {
    AnimatorController c;
    c.AddBool(Toast::kShowParameter);
    c.AddState({"Idle",
                0.0,
                false,
                {},
                {AnimatorTransition::OnBool(Toast::kShowParameter, true, "show")}});
    c.AddState({"show",
                0.25,
                false,
                {AnimatorTrack::Fade(0.0f, 1.0f, Ease::OutQuad),
                 AnimatorTrack::Scale({0.9f, 0.9f}, {1.0f, 1.0f}, Ease::OutBack)},
                {AnimatorTransition::OnBool(Toast::kShowParameter, false, "hide")}});
    c.AddState(
        {"hide",
         Toast::kHideSeconds,
         false,
         {AnimatorTrack::Float(property::kAlpha, {{0.0f, 1.0f}, {0.6f, 0.0f}}, Ease::InQuad)},
         {AnimatorTransition::OnExit("Idle")}});
    c.defaultState = "Idle";
    return c;
}

AnimatorController ScreenFaderAnimatorController() {
    AnimatorController c;
    c.AddTrigger(ScreenFader::kFadeOutTrigger).AddTrigger(ScreenFader::kFadeInTrigger);
    c.AddState({"ScreenFader_Idle", 0.0, false, {}, {}});
    c.AddState({ScreenFader::kOutState,
                ScreenFader::DURATION,
                false,
                {AnimatorTrack::Fade(0.0f, 1.0f, Ease::InOutSine)},
                {}});
    c.AddState({"ScreenFader_In",
                ScreenFader::DURATION,
                false,
                {AnimatorTrack::Fade(1.0f, 0.0f, Ease::InOutSine)},
                {AnimatorTransition::OnExit("ScreenFader_Idle")}});
    c.AddAnyStateTransition(
        AnimatorTransition::OnTrigger(ScreenFader::kFadeOutTrigger, ScreenFader::kOutState));
    c.AddAnyStateTransition(
        AnimatorTransition::OnTrigger(ScreenFader::kFadeInTrigger, "ScreenFader_In"));
    c.defaultState = "ScreenFader_Idle";
    return c;
}

DialogOverlay& CreateDialogOverlay(GameObject& canvas) {
    GameObject& object = ui::CreateChild(canvas, "DialogOverlay");
    ui::Stretch(object);
    auto& image = ui::AddImage(object, engine::colors::kBlack.WithAlpha(kScrimAlpha));
    image.SetEnabled(false);
    auto& overlay = object.AddComponent<DialogOverlay>();
    overlay.overlay = engine::MakeRef(&image);
    return overlay;
}

DialogController& CreateDialogController(GameObject& canvas) {
    GameObject& object = ui::CreateChild(canvas, "DialogController");
    ui::Stretch(object);
    return object.AddComponent<DialogController>();
}

void BuildDialogTemplates(DialogController& controller, engine::AudioClipPtr buttonClip) {
    if (!buttonClip) {
        static const engine::AudioClipPtr click = engine::Synth::Click();
        buttonClip = click;
    }
    engine::World& world = controller.gameObject().world();
    controller.baseDialogs[static_cast<int>(DialogType::YesNo)] =
        engine::MakeRef(&TemplateFor(world, kYesNoName, &BuildYesNo, buttonClip));
    controller.baseDialogs[static_cast<int>(DialogType::Ok)] =
        engine::MakeRef(&TemplateFor(world, kOkName, &BuildOk, buttonClip));
}

Toast& CreateToast(GameObject& canvas) {
    const game::Theme& theme = game::ThemeManager::Current();
    GameObject& object = ui::CreateChild(canvas, "Toast");
    ui::Place(object, {0.5f, 0.0f}, {0.5f, 0.0f}, {0.5f, 0.0f}, {0.0f, 260.0f}, {1000.0f, 112.0f});
    auto& group = object.AddComponent<engine::CanvasGroup>();
    group.SetAlpha(0.0f);
    group.SetBlocksRaycasts(false);  // a message never stands in the way of a tap
    group.SetInteractable(false);
    auto& anim = object.AddComponent<engine::Animator>(ToastAnimatorController());

    GameObject& background = ui::CreateChild(object, "ToastBackground");
    auto& backgroundRect = ui::Place(background, {0.5f, 0.0f}, {0.5f, 1.0f}, {0.5f, 0.5f},
                                     {0.0f, 0.0f}, {240.0f, 0.0f});
    ui::AddImage(background, theme.darkColor.WithAlpha(0.92f), engine::ShapeKind::RoundedRectangle,
                 40.0f);

    GameObject& label = ui::CreateChild(object, "LabelToast");
    auto& labelRect = ui::Stretch(label);
    ui::AddLabel(label, "", kBodySize, theme.lightColor);

    // The components exist before the Toast, so its Awake finds its parts.
    Toast& toast = object.AddComponent<Toast>();
    toast.anim = engine::MakeRef(&anim);
    toast.backgroundTransform = engine::MakeRef(&backgroundRect);
    toast.messageTransform = engine::MakeRef(&labelRect);
    engine::Ref<engine::CanvasGroup> groupRef = engine::MakeRef(&group);
    engine::Ref<engine::RectTransform> rootRect =
        engine::MakeRef(object.GetComponent<engine::RectTransform>());
    anim.Bind<float>(property::kAlpha, toast, [groupRef](float a) {
        if (groupRef) groupRef->SetAlpha(a);
    });
    anim.Bind<Vec2>(property::kScale, toast, [rootRect](Vec2 s) {
        if (rootRect) rootRect->SetLocalScale(s);
    });
    return toast;
}

ScreenFader& CreateScreenFader(engine::World& world, int sortingOrder) {
    if (ScreenFader* existing = ScreenFader::instance();
        existing != nullptr && !existing->gameObject().isPendingDestroy()) {
        return *existing;
    }
    GameObject& canvas = ui::CreateCanvas(world, "ScreenFaderCanvas", sortingOrder);
    world.DontDestroyOnLoad(canvas);
    GameObject& object = ui::CreateChild(canvas, "ScreenFader");
    ui::Stretch(object);
    auto& image = ui::AddImage(object, engine::colors::kBlack.WithAlpha(0.0f));
    image.SetEnabled(false);
    auto& anim = object.AddComponent<engine::Animator>(ScreenFaderAnimatorController());
    ScreenFader& fader = object.AddComponent<ScreenFader>();
    fader.anim = engine::MakeRef(&anim);
    fader.image = engine::MakeRef(&image);
    engine::Ref<engine::Image> imageRef = engine::MakeRef(&image);
    anim.Bind<float>(property::kAlpha, fader, [imageRef](float a) {
        if (imageRef) imageRef->SetColor(imageRef->color().WithAlpha(a));
    });
    return fader;
}

}  // namespace shell

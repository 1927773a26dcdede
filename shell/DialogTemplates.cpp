/*
 * Builds the dialog, toast and fader objects in code. The first three functions describe animators
 * as states, tracks and transitions; the Create functions assemble objects under a canvas and add
 * their components. The toast and the fader bind their alpha and scale tracks to components here,
 * while the tracks of a dialog are bound by whoever builds its look. SetDialogTemplate fills one
 * slot of a controller, so the controller has to be created before it.
 */
#include "shell/DialogTemplates.h"

#include <string>
#include <utility>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/platform/Log.h"
#include "engine/tween/Animator.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/UiBuild.h"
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
constexpr float kToastTextSize = 44.0f;

}  // namespace

AnimatorController DialogAnimatorController() {
    AnimatorController c;
    c.AddTrigger(Dialog::kShowTrigger).AddTrigger(Dialog::kHideTrigger);
    // This is the one state that listens to the triggers, so a hide starts from rest: a running
    // show first plays its 0.28 s and exits back here.
    c.AddState({Dialog::kIdleState,
                0.0,
                false,
                {},
                {AnimatorTransition::OnTrigger(Dialog::kShowTrigger, "show"),
                 AnimatorTransition::OnTrigger(Dialog::kHideTrigger, "hide")}});
    // OutBack overshoots, so the scale rises from 0.86 to a little past 1.0 before it settles.
    c.AddState({"show",
                0.28,
                false,
                {AnimatorTrack::Fade(0.0f, 1.0f, Ease::OutQuad),
                 AnimatorTrack::Scale({0.86f, 0.86f}, {1.0f, 1.0f}, Ease::OutBack)},
                {AnimatorTransition::OnExit(Dialog::kIdleState)}});
    // No transition leads out, so the dialog stays at alpha 0 and scale 0.92 instead of passing
    // through Idle, where both triggers would be live again.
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
    // With no tracks, this state writes nothing: the toast keeps the alpha it had on entry, which
    // is 0 after a hide.
    c.AddState({"Idle",
                0.0,
                false,
                {},
                {AnimatorTransition::OnBool(Toast::kShowParameter, true, "show")}});
    // There is no exit at the end of the 0.25 s, so the toast stays up for as long as the bool is
    // true.
    c.AddState({"show",
                0.25,
                false,
                {AnimatorTrack::Fade(0.0f, 1.0f, Ease::OutQuad),
                 AnimatorTrack::Scale({0.9f, 0.9f}, {1.0f, 1.0f}, Ease::OutBack)},
                {AnimatorTransition::OnBool(Toast::kShowParameter, false, "hide")}});
    // The state is left only at its end. A bool set again during the fade takes effect from Idle,
    // which then starts show from the beginning.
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
    // Without a transition of its own the state holds alpha 1, so the screen stays black until the
    // fade-in trigger arrives.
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
    // Both fades start from any state, so a fade-in can follow the held black and a fade-out needs
    // no return to idle first.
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
    // Off at creation because no dialog is open yet; the overlay's handler for opened dialogs
    // turns it on.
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

// Templates are matched by name alone. Two types given looks of the same name therefore share one
// template, and a look changed under an old name is not built again while the old template exists.
void SetDialogTemplate(DialogController& controller, DialogType type, const engine::Prefab& look) {
    engine::World& world = controller.gameObject().world();
    Dialog* found = nullptr;
    for (Dialog* d : world.FindObjectsOfType<Dialog>(true, true)) {
        if (d->gameObject().isTemplate() && d->gameObject().name() == look.name) {
            found = d;
            break;
        }
    }
    if (found == nullptr) {
        GameObject& made = world.CreateTemplate(look);
        found = made.GetComponent<Dialog>();
        // A look without a Dialog is useless as a template, so the object just made is removed
        // rather than left in the world.
        if (found == nullptr) world.Destroy(made);
    }
    if (found == nullptr) {
        engine::LogError("SetDialogTemplate: the look '" + look.name + "' made no dialog; type " +
                         std::to_string(static_cast<int>(type)) + " keeps its template");
        return;
    }
    // The enum value is the index, so it must be below kDialogTypeCount.
    controller.baseDialogs[static_cast<int>(type)] = engine::MakeRef(found);
}

Toast& CreateToast(GameObject& canvas, const ToastColours& colours) {
    GameObject& object = ui::CreateChild(canvas, "Toast");
    ui::Place(object, {0.5f, 0.0f}, {0.5f, 0.0f}, {0.5f, 0.0f}, {0.0f, 260.0f}, {1000.0f, 112.0f});
    auto& group = object.AddComponent<engine::CanvasGroup>();
    // Idle has no alpha track, so the hidden starting state has to be set by hand.
    group.SetAlpha(0.0f);
    group.SetBlocksRaycasts(false);  // a message never stands in the way of a tap
    group.SetInteractable(false);
    auto& anim = object.AddComponent<engine::Animator>(ToastAnimatorController());

    GameObject& background = ui::CreateChild(object, "ToastBackground");
    auto& backgroundRect = ui::Place(background, {0.5f, 0.0f}, {0.5f, 1.0f}, {0.5f, 0.5f},
                                     {0.0f, 0.0f}, {240.0f, 0.0f});
    ui::AddImage(background, colours.background, engine::ShapeKind::RoundedRectangle, 40.0f);

    // Created after the background so that the text draws above it.
    GameObject& label = ui::CreateChild(object, "LabelToast");
    auto& labelRect = ui::Stretch(label);
    ui::AddLabel(label, "", kToastTextSize, colours.text);

    // The components exist before the Toast, so its Awake finds its parts.
    Toast& toast = object.AddComponent<Toast>();
    toast.anim = engine::MakeRef(&anim);
    toast.backgroundTransform = engine::MakeRef(&backgroundRect);
    toast.messageTransform = engine::MakeRef(&labelRect);
    // The bindings capture Refs and test them on each call, because the animator may still write a
    // value when the target component is gone.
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
    // The fader outlives scenes, so a rebuilt scene normally ends here and its `sortingOrder` is
    // ignored. One already marked for destruction is passed over, since the caller would soon hold
    // a dead object.
    if (ScreenFader* existing = ScreenFader::instance();
        existing != nullptr && !existing->gameObject().isPendingDestroy()) {
        return *existing;
    }
    GameObject& canvas = ui::CreateCanvas(world, "ScreenFaderCanvas", sortingOrder);
    // The whole canvas is kept, and the fader survives with it as its child.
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
    // Only the alpha is replaced; the image keeps its own colour, black as created here.
    anim.Bind<float>(property::kAlpha, fader, [imageRef](float a) {
        if (imageRef) imageRef->SetColor(imageRef->color().WithAlpha(a));
    });
    return fader;
}

}  // namespace shell

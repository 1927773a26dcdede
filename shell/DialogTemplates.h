#pragma once

#include <utility>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/tween/Animator.h"
#include "engine/tween/AnimatorController.h"
#include "engine/ui/Color.h"
#include "shell/Dialog.h"

namespace engine {
class World;
}  // namespace engine

// Builders of the shell's presentation objects, for the scene. Sizes are reference canvas
// units (1080 × 1920). The shell knows nothing of the game: colours come from the caller,
// and the dialog templates' looks are the scene's.
namespace shell {

class DialogController;
class DialogOverlay;
class ScreenFader;
class Toast;

// The dialog animator: "Idle" (rest, no tracks), "show" on the trigger "show" (fade and
// scale in, back to "Idle"), "hide" on the trigger "hide" (fade out, held).
engine::AnimatorController DialogAnimatorController();
// The toast animator: the bool "show" fades it in and holds it; clearing it fades it out
// over Toast::kHideSeconds and returns to "Idle".
engine::AnimatorController ToastAnimatorController();
// The fader animator: "fade_out" darkens into "ScreenFader_Out", which holds; "fade_in"
// clears through "ScreenFader_In" back to "ScreenFader_Idle".
engine::AnimatorController ScreenFaderAnimatorController();

// "DialogOverlay": a black scrim at alpha 0.45 covering `canvas`, off until a dialog opens.
// Create it on the dialog canvas before the controller, so dialogs draw above it.
DialogOverlay& CreateDialogOverlay(engine::GameObject& canvas);

// "DialogController": covers `canvas`; the dialogs it shows become its children.
DialogController& CreateDialogController(engine::GameObject& canvas);

// The working part of a dialog template on `root`: an animator running
// DialogAnimatorController, a source for the button click `buttonClip`, and the dialog `T`
// wired to both, so Close waits for the "hide" state. The look (card, labels, buttons and
// what the animator's tracks move) is the caller's.
template <class T>
T& AddDialog(engine::GameObject& root, engine::AudioClipPtr buttonClip) {
    auto& anim = root.AddComponent<engine::Animator>(DialogAnimatorController());
    auto& source = root.AddComponent<engine::AudioSource>();
    T& dialog = root.AddComponent<T>();
    dialog.anim = engine::MakeRef(&anim);
    dialog.hidingAnimation = Dialog::kHideTrigger;  // the state is named like its trigger
    dialog.buttonSource = engine::MakeRef(&source);
    dialog.buttonClip = std::move(buttonClip);
    return dialog;
}

// Gives `controller` its template for `type`: the template named `look.name` already in the
// world (templates outlive scene loads), else a new one built by `look`. Each copy is built
// afresh by `look`, so it takes what `look` reads at that moment. A look that makes no
// dialog is logged and leaves the slot as it was.
void SetDialogTemplate(DialogController& controller, DialogType type, const engine::Prefab& look);

// The toast's two colours; the defaults read on any background.
struct ToastColours {
    engine::Color background = engine::Color::Hex(0x222222, 0.92f);
    engine::Color text = engine::colors::kWhite;
};

// "Toast" near the bottom of `canvas`, with its background "ToastBackground" and its
// message label "LabelToast". It never takes taps.
Toast& CreateToast(engine::GameObject& canvas, const ToastColours& colours = {});

// "ScreenFader" on its own canvas "ScreenFaderCanvas" at `sortingOrder`, kept across scene
// loads. A scene built again finds the fader already there and gets it back unchanged.
ScreenFader& CreateScreenFader(engine::World& world, int sortingOrder = 1000);

}  // namespace shell

#pragma once

#include "engine/audio/AudioClip.h"
#include "engine/tween/AnimatorController.h"

namespace engine {
class GameObject;
class World;
}  // namespace engine

// Builders of the shell's presentation objects, for the scene. Sizes are reference canvas
// units (1080 × 1920); colours come from the current theme when the object is made.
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

// Registers the YesNo ("DialogYesNo": title, message, "ButtonDialogNo", "ButtonDialogYes")
// and Ok ("DialogOk": title, message, "ButtonDialogOk") templates with `controller`. The
// templates are made once per world and reused by later scenes. `buttonClip` is the
// buttons' click (a soft synthesized tick when null).
void BuildDialogTemplates(DialogController& controller, engine::AudioClipPtr buttonClip = nullptr);

// "Toast" near the bottom of `canvas`, with its background "ToastBackground" and its
// message label "LabelToast". It never takes taps.
Toast& CreateToast(engine::GameObject& canvas);

// "ScreenFader" on its own canvas "ScreenFaderCanvas" at `sortingOrder`, kept across scene
// loads. A scene built again finds the fader already there and gets it back unchanged.
ScreenFader& CreateScreenFader(engine::World& world, int sortingOrder = 1000);

}  // namespace shell

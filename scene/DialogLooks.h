#pragma once

#include "engine/audio/AudioClip.h"
#include "shell/DialogTemplates.h"

namespace shell {
class DialogController;
}  // namespace shell

// The looks of the shell's dialogs in the game's colour themes.
namespace scene {

// Gives `controller` the YesNo ("DialogYesNo": title, message, "ButtonDialogNo",
// "ButtonDialogYes") and Ok ("DialogOk": title, message, "ButtonDialogOk") templates, made
// once per world and reused by later scenes. Each copy is painted in the theme in force and
// repainted at every theme change while it is up. `buttonClip` is the buttons' click (a soft
// synthesized tick when null).
void BuildDialogTemplates(shell::DialogController& controller,
                          engine::AudioClipPtr buttonClip = nullptr);

}  // namespace scene

#pragma once

#include "game/screens/FirstErrorTutorial.h"
#include "game/screens/ThemePainter.h"
#include "game/screens/TutorialScreen.h"

namespace engine {
class GameObject;
}

namespace game {

// Builds the walkthrough "TutorialScreen" over the whole of `canvas`: a scrim, a card with
// the pages "Step0".."Step2" (select and fill, pencil notes, hints and mistakes, each with a
// small drawing), the step dots "StepDots/Dot<i>" and the buttons "ButtonTutorialSkip",
// "ButtonTutorialBack", "ButtonTutorialNext" and "ButtonTutorialDone". It starts closed.
// Returns the object; its TutorialScreen component becomes TutorialScreen::intance.
// Its graphics follow the theme through `painter`; without one they are painted once.
engine::GameObject& CreateTutorialScreen(engine::GameObject& canvas,
                                         ThemePainter* painter = ThemePainter::Current());

// Builds the first-mistake tutorial "FirstErrorTutorial" over the whole of `canvas`: the
// background button "ButtonFirstErrorNext", the pointers "WrongNumberIndicator" and
// "MistakeIndicator" and the card "GoodLuck", all hidden until the first mistake. Returns
// the object; its FirstErrorTutorial component becomes FirstErrorTutorial::intance.
engine::GameObject& CreateFirstErrorTutorial(engine::GameObject& canvas,
                                             ThemePainter* painter = ThemePainter::Current());

}  // namespace game

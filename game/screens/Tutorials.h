#pragma once

#include "engine/core/Behaviour.h"

namespace game {

// The walkthrough shown at the first new game. Its pages come with the app shell; until
// then opening it only logs.
class TutorialScreen : public engine::Behaviour {
public:
    static void OpenTutorial();
};

// Points at the cell of the first wrong digit. Until the app shell lands it only logs.
class FirstErrorTutorial : public engine::Behaviour {
public:
    static void SetWrongNumberIndicator(int cellIndex);
};

}  // namespace game

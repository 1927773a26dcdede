#include "game/screens/Tutorials.h"

#include <string>

#include "engine/platform/Log.h"

namespace game {

void TutorialScreen::OpenTutorial() { engine::Log("TutorialScreen: the walkthrough would open here"); }

void FirstErrorTutorial::SetWrongNumberIndicator(int cellIndex) {
    engine::Log("FirstErrorTutorial: first wrong digit at cell " + std::to_string(cellIndex));
}

}  // namespace game

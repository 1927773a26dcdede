#pragma once

#include "engine/audio/AudioClip.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Label.h"
#include "engine/ui/Toggle.h"
#include "game/board/FlowRules.h"
#include "game/board/GameManager.h"

namespace game {

enum class ScreenType { GAMEPLAYSCREEN = 0, LOSESCREEN = 1, WINSCREEN = 2 };

// The game scene's screen controller: the new-game menu, pause, the lose screen, the
// settings switches and the header labels, and which screen is current.
class MainMenu : public engine::Behaviour {
  public:
    static inline MainMenu* intance = nullptr;

    // --- scene wiring ---------------------------------------------------------------------
    engine::Ref<engine::GameObject> pauseDialoag;
    engine::Ref<engine::CanvasGroup> loseGameScreen;
    engine::Ref<engine::Label> timeLable;
    engine::Ref<engine::Label> modeLable;
    engine::Ref<engine::Label> newGameLable;
    engine::Ref<engine::GameObject> newGameBG;
    engine::Ref<engine::GameObject> newGameMenu;
    engine::Ref<engine::Toggle> soundToggle, duplicateToggle, identicalNumToggle, autoToggle;
    engine::Ref<engine::Toggle> digitsLeftToggle;
    engine::Ref<engine::GameObject> _fbButton;

    bool canCloseNewMenu = false;
    ScreenType currentScreen = ScreenType::GAMEPLAYSCREEN;

    void OpenNewMenu(bool canCloseScreen);
    void OpenNewMenu();
    void CloseNewMenu();
    void StartEasyGame() { StartNewGame(GameManager::Easy); }
    void StartMediumGame() { StartNewGame(GameManager::Medium); }
    void StartHardGame() { StartNewGame(GameManager::Hard); }
    void StartExpertGame() { StartNewGame(GameManager::Expert); }
    void StartNewGame(GameManager::GameModeType type);
    void RestartGame();
    void PauseGame();
    void ResumeGame();
    void OpenLosePopup();
    void CloseLosePopup();
    void GiveOneMistake();
    void SetScreen(ScreenType newScreen);
    void UpdateModeUI();
    void UpdateTimeUI();
    void playSound(const engine::AudioClipPtr& clip) { GameManager::PlaySound(clip); }
    void SetFbButton();

    // The panel's local heights: shown and hidden.
    static constexpr float kMenuShownY = -560.0f;
    static constexpr float kMenuHiddenY = -1480.0f;
    // Its height: shown, its lowest 120 units stay below the screen's edge.
    static constexpr float kMenuHeight = 1040.0f;

  protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

  private:
    engine::Routine GameClock();
    void Follow();
    void OnPhaseChanged(GamePhase from, GamePhase to);
    void SlideMenu(float localY);
};

// The win dialog's new-game button.
class GameCompletedMenu : public engine::Behaviour {
  public:
    void OnNewGameButtonClick();
};

}  // namespace game

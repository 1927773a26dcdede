/*
 * Connects the game's phase and the board's events to the menus, dialogs and header labels, and
 * passes button presses back to them. Start wires the settings toggles, subscribes to the flow and
 * the board, and starts the one-second clock. Pausing and losing go through GameFlow: a button
 * asks for the phase, and OnPhaseChanged then shows the result. SetScreen records which screen is
 * current, and that decides whether the new-game menu may close and play may resume.
 */
#include "game/screens/MainMenu.h"

#include "ads/AdNetworksManager.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Log.h"
#include "engine/tween/Tween.h"
#include "engine/ui/RectTransform.h"
#include "game/board/GameFlow.h"
#include "game/board/GameKind.h"
#include "game/board/SudokuManager.h"
#include "game/screens/FirstErrorTutorial.h"
#include "game/screens/NumberPad.h"
#include "game/screens/ShownRefs.h"
#include "game/screens/TutorialScreen.h"
#include "services/consent_config/FirebaseRemoteConfigController.h"

namespace game {
namespace {

// A toggle that writes its switch at once, then shows the stored value.
void Wire(const engine::Ref<engine::Toggle>& ref, bool (*read)(), void (*write)(bool)) {
    engine::Toggle* toggle = ref.get();
    if (toggle == nullptr) return;
    // The listener goes on before the SetIsOn below, so it is in place for that first change.
    toggle->onValueChanged.Add([write](bool on) { write(on); });
    const bool stored = read();
    // Silently set to the opposite first, the toggle goes through a real change in SetIsOn
    // whatever state the scene gave it: a stored true goes false without notice, then true.
    toggle->SetIsOnWithoutNotify(!stored);
    toggle->SetIsOn(stored);
}

void FadeGroup(engine::CanvasGroup& group, float alpha) {
    engine::Tween::Cancel(group);  // a fade the other way must not finish after this one
    engine::Tween::Fade(
        group,
        engine::MakeProperty(group, &engine::CanvasGroup::alpha, &engine::CanvasGroup::SetAlpha),
        alpha, 0.1);
}

}  // namespace

void MainMenu::Awake() {
    intance = this;
}

void MainMenu::OnDestroy() {
    // If another menu has already taken the pointer, destroying this one must not clear it.
    if (intance == this) intance = nullptr;
}

void MainMenu::Start() {
    Wire(soundToggle, &GameManager::IsSound, &GameManager::SetIsSound);
    Wire(duplicateToggle, &GameManager::HighlightDuplicate, &GameManager::SetHighlightDuplicate);
    Wire(identicalNumToggle, &GameManager::HighlightIdenticalNumbers,
         &GameManager::SetHighlightIdenticalNumbers);
    Wire(autoToggle, &GameManager::AutoRemoveNotes, &GameManager::SetAutoRemoveNotes);
    Wire(digitsLeftToggle, &GameManager::ShowDigitsLeft, [](bool on) {
        GameManager::SetShowDigitsLeft(on);
        NumberPadState::RefreshAll();  // the pad shows the switch at once
    });
    Follow();
    StartRoutine(GameClock());
    UpdateModeUI();
    // The configuration may become ready after this menu is gone, so the callback holds a Ref and
    // checks it instead of capturing this.
    engine::Ref<MainMenu> self = engine::MakeRef(this);
    if (auto* remote = services::FirebaseRemoteConfigController::instance()) {
        remote->ExecuteWhenInited([self] {
            if (MainMenu* menu = self.get()) menu->SetFbButton();
        });
    }
}

// Whole seconds of play, on real time so a paused engine clock does not stop it. A second
// counts only while the game is played with nothing over the board.
engine::Routine MainMenu::GameClock() {
    for (;;) {
        const GameFlow* gameFlow = GameFlow::Current();
        // The order matters: TickClock is not reached while the flow says the clock is stopped, so
        // no time is added then. The label is rewritten when a tick reports true.
        if (gameFlow != nullptr && gameFlow->ClockRuns() && GameManager::TickClock()) {
            UpdateTimeUI();
        }
        // The wait follows the test, so the first tick is tried as soon as the routine runs, not a
        // second later.
        co_await engine::WaitRealSeconds{1.0};
    }
}

// The screens follow the flow and the board; neither knows the menu.
void MainMenu::Follow() {
    // Runs once, from Start: the flow and the board must exist by then to be followed. The
    // handlers that use the menu reach it through a Ref, as the events may outlive it.
    engine::Ref<MainMenu> self = engine::MakeRef(this);
    if (GameFlow* gameFlow = GameFlow::Current()) {
        gameFlow->onPhaseChanged.Add([self](GamePhase from, GamePhase to) {
            if (MainMenu* menu = self.get()) menu->OnPhaseChanged(from, to);
        });
    }
    SudokuManager* board = SudokuManager::intance;
    if (board == nullptr) return;
    board->onChooseDifficulty.Add([self] {
        // False means the player has to pick a difficulty: CloseNewMenu does nothing until
        // StartNewGame or OpenNewMenu(true) allows closing again.
        if (MainMenu* menu = self.get()) menu->OpenNewMenu(false);
    });
    board->onWalkthroughWanted.Add([] { TutorialScreen::OpenTutorial(); });
    board->onFirstMistake.Add([](int cell) { FirstErrorTutorial::SetWrongNumberIndicator(cell); });
    board->onHeaderChanged.Add([self] {
        if (MainMenu* menu = self.get()) {
            menu->UpdateModeUI();
            menu->UpdateTimeUI();
        }
    });
    board->onWinShown.Add([self] {
        if (MainMenu* menu = self.get()) menu->SetScreen(ScreenType::WINSCREEN);
    });
}

// Also handles the way out of a pause, since any phase other than Paused hides the dialog. Leaving
// the lost phase does not hide the lose screen here; that happens in SetScreen when the current
// screen moves away from LOSESCREEN.
void MainMenu::OnPhaseChanged(GamePhase from, GamePhase to) {
    const bool paused = to == GamePhase::Paused;
    if (engine::GameObject* dialog = pauseDialoag.get();
        dialog != nullptr && dialog->activeSelf() != paused) {
        dialog->SetActive(paused);
    }
    if (to == GamePhase::Lost) {
        SetScreen(ScreenType::LOSESCREEN);
        if (engine::CanvasGroup* group = loseGameScreen.get()) {
            FadeGroup(*group, 1.0f);
            group->SetBlocksRaycasts(true);
        }
    }
    // Cells hide under the pause cover and behind the lose screen, and show again after.
    if (paused || from == GamePhase::Paused || to == GamePhase::Lost) {
        if (SudokuManager* board = SudokuManager::intance) board->UpdateAllBlockUI();
    }
    UpdateModeUI();
    UpdateTimeUI();
}

void MainMenu::SetFbButton() {
    auto* remote = services::FirebaseRemoteConfigController::instance();
    // The button stays hidden until the remote values have arrived, and also when the key has no
    // value, because the fallback is false. Start asks for this call once the configuration is
    // ready.
    SetShown(_fbButton, remote != nullptr && remote->isUpdated() &&
                            remote->GetValue<bool>("facebook_login_button_enable", false));
}

void MainMenu::UpdateModeUI() {
    if (engine::Label* l = modeLable.get()) l->SetText(CurrentGame::Title());
}

void MainMenu::UpdateTimeUI() {
    if (engine::Label* l = timeLable.get())
        l->SetText(GameManager::GetTimeString(GameManager::GameTime()));
}

void MainMenu::SlideMenu(float localY) {
    engine::GameObject* menu = newGameMenu.get();
    if (menu == nullptr) return;
    engine::RectTransform* rt = menu->GetComponent<engine::RectTransform>();
    if (rt == nullptr) return;
    // Opening during a closing slide would otherwise leave two tweens writing the same position.
    engine::Tween::Cancel(*rt);
    engine::Tween::Move(*rt,
                        engine::MakeProperty(*rt, &engine::RectTransform::anchoredPosition,
                                             &engine::RectTransform::SetAnchoredPosition),
                        {rt->anchoredPosition().x, localY}, 0.2);
}

void MainMenu::OpenNewMenu(bool canCloseScreen) {
    canCloseNewMenu = canCloseScreen;
    // CloseNewMenu slides the menu away but leaves it active, so it is switched off and on to be
    // enabled afresh at each opening.
    SetShown(newGameMenu, false);
    SetShown(newGameBG, true);
    SetShown(newGameMenu, true);
    SlideMenu(kMenuShownY);
    // For any other value the label keeps the text it already has.
    if (GameManager::LastLoaded() == -1) {
        if (engine::Label* l = newGameLable.get()) l->SetText("Choose the difficulty");
    }
}

// Unlike the overload with a parameter, this one leaves canCloseNewMenu as it was last set.
void MainMenu::OpenNewMenu() {
    SetShown(newGameMenu, false);
    SetShown(newGameBG, true);
    SetShown(newGameMenu, true);
    SlideMenu(kMenuShownY);
    if (engine::Label* l = newGameLable.get()) l->SetText("Current game process will be lost");
}

void MainMenu::CloseNewMenu() {
    if (!canCloseNewMenu) return;
    // On the win screen the menu stays open. On the lose screen it closes, but ResumeGame then
    // returns at once because the game is not the current screen.
    if (currentScreen == ScreenType::LOSESCREEN || currentScreen == ScreenType::GAMEPLAYSCREEN) {
        SetShown(newGameBG, false);
        SlideMenu(kMenuHiddenY);
    }
    ResumeGame();
}

void MainMenu::StartNewGame(GameManager::GameModeType type) {
    canCloseNewMenu = true;
    // The mode is stored before the load, so LoadNewGame already finds the new one.
    GameManager::SetGameMode(type);
    if (SudokuManager* board = SudokuManager::intance) board->LoadNewGame();
    // After a loss this also fades out the lose screen; during normal play the screen is already
    // current and the call does nothing.
    SetScreen(ScreenType::GAMEPLAYSCREEN);
}

void MainMenu::RestartGame() {
    if (CurrentGame::Kind() == GameKind::Level && GameManager::LastLoaded() < 0) return;
    if (SudokuManager* board = SudokuManager::intance) board->RestartGame();
    SetScreen(ScreenType::GAMEPLAYSCREEN);
}

// The pause dialog and the covered cells follow the phase (OnPhaseChanged). A pause the
// phase refuses (a lost or won game, no game yet) does nothing, not even the ad request.
void MainMenu::PauseGame() {
    GameFlow* gameFlow = GameFlow::Current();
    if (gameFlow == nullptr || !gameFlow->Pause()) return;
    ads::AdNetworksManager::Current()->ShowInterstitial("");
}

void MainMenu::ResumeGame() {
    if (currentScreen != ScreenType::GAMEPLAYSCREEN) return;
    if (GameFlow* gameFlow = GameFlow::Current()) gameFlow->Resume();
}

// Called at the third mistake; the lose screen itself follows the phase.
void MainMenu::OpenLosePopup() {
    if (GameFlow* gameFlow = GameFlow::Current()) gameFlow->Lose();
}

void MainMenu::CloseLosePopup() {
    if (engine::CanvasGroup* group = loseGameScreen.get()) {
        FadeGroup(*group, 0.0f);
        // Taps pass through at once, without waiting for the 0.1 second fade to end.
        group->SetBlocksRaycasts(false);
    }
}

void MainMenu::GiveOneMistake() {
    // Paid once per lost game: a late reward after the game moved on takes nothing back.
    GameFlow* gameFlow = GameFlow::Current();
    if (gameFlow == nullptr || !gameFlow->Forgive()) {
        engine::Log("MainMenu: one more mistake arrived while no game is lost; ignored");
        return;
    }
    // A game lost at three mistakes continues with two, so the next mistake loses it again.
    GameManager::SetMistakes(GameManager::Mistakes() - 1);
    if (SudokuManager* board = SudokuManager::intance) board->UpdateUI();
    // Entering the lose screen set this to 1, and SetScreen does not reset it on the way back to
    // play.
    GameManager::SetHasToLoadNew(0);
    // Must come before ResumeGame, which refuses unless the gameplay screen is current. It also
    // closes the lose popup.
    SetScreen(ScreenType::GAMEPLAYSCREEN);
    ResumeGame();
}

void MainMenu::SetScreen(ScreenType newScreen) {
    // Repeating the current screen has no effect, so the popup is not faded again and the flag is
    // not rewritten.
    if (newScreen == currentScreen) return;
    const ScreenType previous = currentScreen;
    currentScreen = newScreen;
    if (previous == ScreenType::LOSESCREEN) CloseLosePopup();
    if (newScreen == ScreenType::LOSESCREEN || newScreen == ScreenType::WINSCREEN) {
        GameManager::SetHasToLoadNew(1);
    }
}

void GameCompletedMenu::OnNewGameButtonClick() {
    if (engine::CanvasGroup* group = GetComponent<engine::CanvasGroup>()) {
        engine::Tween::Cancel(*group);  // a fade-in still running would bring it back
        group->SetAlpha(0.0f);
        group->SetBlocksRaycasts(false);
    }
    if (MainMenu* menu = MainMenu::intance) menu->OpenNewMenu(true);
}

}  // namespace game

/*
 * Shows the statistics from a snapshot kept in record_. Open reads the snapshot, selects the
 * current game's difficulty and reveals the panel; later calls to Show redraw from the same
 * snapshot without reading again. AskReset clears the stored figures in its dialog callback and
 * refreshes the snapshot there. Update checks in a fixed order: opening while closed, then giving
 * way to a dialog, then closing.
 */
#include "game/screens/StatsScreen.h"

#include <string>

#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/platform/Log.h"
#include "engine/ui/EventSystem.h"
#include "game/board/Statistics.h"
#include "game/board/StatsRecord.h"
#include "game/screens/ShownRefs.h"
#include "shell/DialogController.h"
#include "shell/Toast.h"

namespace game {
namespace {

bool DialogUp() {
    const shell::DialogController* dialogs = shell::DialogController::instance();
    return dialogs != nullptr && dialogs->IsDialogShowing();
}

}  // namespace

void StatsScreen::Awake() {
    current_ = this;
}

void StatsScreen::OnDestroy() {
    // Cleared only while it still points here, so destroying an old screen does not unregister one
    // that woke after it.
    if (current_ == this) current_ = nullptr;
}

bool StatsScreen::IsOpen() const {
    const engine::GameObject* object = panel.get();
    return object != nullptr && object->activeInHierarchy();
}

void StatsScreen::Open() {
    record_ = Statistics::Read();
    // Filled before the panel appears, so the labels do not come up with the figures of the last
    // visit.
    Show(GameManager::GameMode());
    SetShown(panel, true);
}

void StatsScreen::Close() {
    SetShown(panel, false);
}

void StatsScreen::Show(GameManager::GameModeType mode) {
    // A mode out of range changes nothing, so shown_ keeps the last valid difficulty and AskReset
    // can pass it back to Show.
    if (!IsGameMode(mode)) return;
    shown_ = mode;
    for (int i = 0; i < GameManager::kGameModeCount; ++i) {
        SetShown(tabs[i].chosen, i == mode);
        SetShown(tabs[i].plain, i != mode);
    }
    const StatsTexts texts = TextsOf(Statistics::Figures(record_, mode));
    SetText(started, texts.started);
    SetText(won, texts.won);
    SetText(winRate, texts.winRate);
    SetText(bestTime, texts.bestTime);
    SetText(averageTime, texts.averageTime);
    SetText(streak, texts.streak);
    SetText(bestStreak, texts.bestStreak);
}

void StatsScreen::AskReset() {
    shell::DialogController* dialogs = shell::DialogController::instance();
    if (dialogs == nullptr) {
        // Never without the question: nothing is reset.
        engine::LogError("StatsScreen: no dialogs to ask with; the statistics are not reset");
        return;
    }
    // The answer may come after this screen is destroyed, so the callback tests a Ref before
    // touching it. The reset and its toast happen either way.
    engine::Ref<StatsScreen> self = engine::MakeRef(this);
    dialogs->ShowYesNoDialog(kResetTitle, kResetMessage,
                             [self] {
                                 Statistics::Reset();
                                 if (StatsScreen* screen = self.get()) {
                                     // The snapshot still has the figures from before the reset,
                                     // so it is read again before the redraw; shown() keeps the
                                     // player on the same tab.
                                     screen->record_ = Statistics::Read();
                                     screen->Show(screen->shown());
                                 }
                                 shell::Toast::ShowMessage(kResetToast, kToastSeconds);
                             },
                             {});
}

// Keys act only where a tap would: on the header's button, with nothing over it.
bool StatsScreen::OpenerReachable() const {
    const engine::RectTransform* rt = opener.get();
    if (rt == nullptr || !rt->gameObject().activeInHierarchy()) return false;
    const engine::GameObject* hit =
        engine::EventSystem::RaycastTop(gameObject().world(), rt->screenRect().center());
    // The topmost hit may be a child of the button, such as its icon, so the walk climbs the
    // parents until it meets the button. A hit outside the button's subtree means something covers
    // its centre; no hit at all skips the loop and also gives false.
    for (const engine::GameObject* o = hit; o != nullptr; o = o->parent()) {
        if (o == &rt->gameObject()) return true;
    }
    return false;
}

void StatsScreen::Update() {
    using engine::Input;
    using engine::KeyCode;
    const bool control =
        Input::GetKey(KeyCode::LeftControl) || Input::GetKey(KeyCode::RightControl);
    const bool statsKey = Input::GetKeyDown(KeyCode::S) && !control;
    if (!IsOpen()) {
        if (statsKey && OpenerReachable()) Open();
        // Without this return, the S press that has just opened the screen would go on to the
        // closing test below in the same frame.
        return;
    }
    // The reset question over the screen takes the keys; a back press it has already taken
    // this frame reads as none here.
    if (DialogUp()) return;
    if (Input::backPressed()) {
        Input::UseBack();
        Close();
    } else if (statsKey) {
        Close();
    }
}

}  // namespace game

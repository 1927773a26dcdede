#include "shell/Dialog.h"

#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/platform/Log.h"
#include "shell/CUtils.h"
#include "shell/DialogController.h"

namespace shell {

namespace {

// The switch the shell's sound player keeps; the dialog's click honours it too.
constexpr const char* kSoundEnabledKey = "sound_enabled";

engine::Routine AfterSeconds(double seconds, std::function<void()> action) {
    co_await engine::WaitSeconds{seconds};
    action();
}

}  // namespace

void Dialog::Awake() {
    if (!anim) anim = engine::MakeRef(GetComponent<engine::Animator>());
}

void Dialog::Start() {
    completeToken_ = onDialogCompleteClosed.Add([this] { OnDialogCompleteClosed(); });
}

void Dialog::Update() {
    // A shown dialog takes the back press, whether or not it closes on it, so the press never
    // also counts towards quitting.
    using engine::Input;
    using engine::KeyCode;
    // Read past UseBack: dialogs shown over each other all close on one press. A press an
    // overlay above the dialogs takes, or would take, is not theirs.
    if (!isShowing_ || !(Input::GetKeyDown(KeyCode::Escape) || Input::GetKeyDown(KeyCode::Back)))
        return;
    if (Input::backClaimed() || DialogController::CoveredFromAbove()) return;
    Input::UseBack();
    if (enableEscape) Close();
}

void Dialog::Show() {
    gameObject().SetActive(true);
    if (!anim || !IsIdle()) return;
    isShowing_ = true;
    anim->SetTrigger(kShowTrigger);
    onDialogOpened.Raise(*this);
}

void Dialog::Close() {
    if (!isShowing_) return;
    isShowing_ = false;
    const double delay = HidingLength();
    if (anim && IsIdle() && delay > 0.0) {
        // A show still pending would otherwise play before the hide.
        anim->ResetTrigger(kShowTrigger);
        anim->SetTrigger(kHideTrigger);
        StartRoutine(AfterSeconds(delay, [this] { DoClose(); }));
    } else {
        DoClose();
    }
    onDialogClosed.Raise(*this);
}

void Dialog::DoClose() {
    gameObject().world().Destroy(gameObject());
    onDialogCompleteClosed.Raise();
}

void Dialog::Hide() {
    gameObject().SetActive(false);
    isShowing_ = false;
}

bool Dialog::IsIdle() {
    if (!anim) return false;
    info = anim->GetCurrentStateInfo(0);
    return info.IsName(kIdleState);
}

void Dialog::OnDialogCompleteClosed() {
    if (completeToken_ != 0) onDialogCompleteClosed.Remove(completeToken_);
    completeToken_ = 0;
}

void Dialog::PlayButton() {
    if (!buttonSource || !buttonClip) return;
    if (!CUtils::GetBool(kSoundEnabledKey, true)) return;
    buttonSource->PlayOneShot(buttonClip);
}

double Dialog::HidingLength() const {
    if (hidingAnimation.empty() || !anim) return 0.0;
    const engine::AnimatorState* state = anim->FindState(hidingAnimation);
    if (state == nullptr) {
        engine::LogError("Dialog '" + gameObject().name() + "': no animator state '" +
                         hidingAnimation + "'; it closes at once");
        return 0.0;
    }
    return state->length;
}

void YesNoDialog::OnYesClick() {
    if (onYesClick) onYesClick();
    PlayButton();
    Close();
}

void YesNoDialog::OnNoClick() {
    if (onNoClick) onNoClick();
    PlayButton();
    Close();
}

}  // namespace shell

/*
 * Ties a button to the login controller: a tap starts the login, and the controller's success and
 * failure events lead back to SetState, which decides whether the button hides. The state is also
 * checked on enabling and on start, so a login from an earlier run hides it without any event.
 */
#include "services/social/ButtonFacebookLogin.h"

#include "engine/core/GameObject.h"
#include "engine/platform/Log.h"
#include "engine/ui/Button.h"
#include "services/social/MFacebookController.h"

namespace services {

void ButtonFacebookLogin::Awake() {
    auto* button = GetComponent<engine::Button>();
    if (button == nullptr) {
        engine::LogError("ButtonFacebookLogin: no button on '" + name() + "'; taps do nothing");
        return;
    }
    _bt = engine::MakeRef(button);
    // The handler holds a Ref, not a bare pointer, so a tap arriving after this component is gone
    // does nothing.
    button->onClick.Add([self = engine::MakeRef(this)] {
        if (ButtonFacebookLogin* b = self.get()) b->Login();
    });
}

void ButtonFacebookLogin::OnEnable() {
    SetState();
}

void ButtonFacebookLogin::Start() {
    if (MFacebookController* controller = MFacebookController::instance()) {
        auto refresh = [self = engine::MakeRef(this)] {
            if (ButtonFacebookLogin* b = self.get()) b->SetState();
        };
        successToken_ = controller->onLoginSuccess.Add(refresh);
        failedToken_ = controller->onLoginFailed.Add(refresh);
        subscribed_ = true;
    }
    SetState();
}

void ButtonFacebookLogin::OnDestroy() {
    MFacebookController* controller = MFacebookController::instance();
    // Tokens mean something only after Start has subscribed, so the flag is tested rather than
    // their value.
    if (!subscribed_ || controller == nullptr) return;
    controller->onLoginSuccess.Remove(successToken_);
    controller->onLoginFailed.Remove(failedToken_);
}

void ButtonFacebookLogin::Login() {
    MFacebookController* controller = MFacebookController::instance();
    if (controller == nullptr) {
        engine::LogError("ButtonFacebookLogin: no login controller; the tap does nothing");
        return;
    }
    if (controller->isLoggedIn()) return;
    controller->Login();
}

// Never shows it again: a later logout leaves it hidden for the rest of the run.
void ButtonFacebookLogin::SetState() {
    const MFacebookController* controller = MFacebookController::instance();
    if (controller == nullptr) return;
    // The count is stored in Prefs, so it hides the button even before the controller has a logged
    // user in this run.
    if (controller->isLoggedIn() || MFacebookController::successfullLoginsCount() > 0)
        gameObject().SetActive(false);
}

}  // namespace services

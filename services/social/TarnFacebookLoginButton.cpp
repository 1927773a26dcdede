/*
 * Decides when a scene's login button is visible and runs the login behind it. Start and later
 * enables lead to CheckEnable, which shows the button once remote values have arrived, the stored
 * login count is zero and the remote switch is on; until then it hides the button and asks to be
 * called again. A completed login raises the count that MFacebookController also reads, so a later
 * check keeps the button hidden.
 */
#include "services/social/TarnFacebookLoginButton.h"

#include "engine/core/GameObject.h"
#include "engine/platform/Log.h"
#include "engine/ui/Button.h"
#include "sdk/facebook/FacebookSdk.h"
#include "services/consent_config/FirebaseRemoteConfigController.h"
#include "services/social/MFacebookController.h"
#include "services/telemetry/NetworkStatsSender.h"

namespace services {

using sdk::facebook::FacebookSdk;

int TarnFacebookLoginButton::successfullLoginsCount() {
    return MFacebookController::successfullLoginsCount();
}

void TarnFacebookLoginButton::SetSuccessfullLoginsCount(int count) {
    MFacebookController::SetSuccessfullLoginsCount(count);
}

void TarnFacebookLoginButton::Awake() {
    ActivateApp();
}

void TarnFacebookLoginButton::OnApplicationPause(bool paused) {
    if (!paused) ActivateApp();
}

void TarnFacebookLoginButton::ActivateApp() {
    if (FacebookSdk::IsInitialized()) {
        FacebookSdk::ActivateApp();
        return;
    }
    FacebookSdk::Init([] {
        // Activation has to wait for the end of initialisation. The flag is read again because the
        // callback's arrival alone is not taken as success.
        if (FacebookSdk::IsInitialized()) FacebookSdk::ActivateApp();
    });
}

void TarnFacebookLoginButton::Start() {
    isStarted = true;
    CheckEnable();
}

void TarnFacebookLoginButton::OnEnable() {
    // An enable before Start is ignored and Start makes the first check. Later enables check
    // again, since the count may have changed meanwhile.
    if (isStarted) CheckEnable();
}

void TarnFacebookLoginButton::CheckEnable() {
    FirebaseRemoteConfigController* remote = FirebaseRemoteConfigController::instance();
    if (remote != nullptr && remote->isUpdated()) {
        SetState(successfullLoginsCount() == 0 &&
                 remote->GetValue<bool>(KEY_REMOTE_STATE, remoteStateDefault));
        return;
    }
    Hide();
    if (remote == nullptr) return;
    // The callback may run after this object is gone, so it holds a checked reference and not a
    // bare `this`.
    remote->ExecuteWhenInited([self = engine::MakeRef(this)] {
        if (TarnFacebookLoginButton* button = self.get()) {
            button->CheckEnable();
        } else {
            engine::Log("TarnFacebookLoginButton: the object is already destroyed");
        }
    });
}

engine::Button* TarnFacebookLoginButton::Bt() const {
    if (!looked_) {
        // Set before the search, so an object without a button is searched once and then stays at
        // null.
        looked_ = true;
        _bt = engine::MakeRef(gameObject().GetComponentInChildren<engine::Button>(true));
    }
    return _bt.get();
}

bool TarnFacebookLoginButton::State() const {
    const engine::Button* button = Bt();
    return button != nullptr && button->gameObject().activeInHierarchy();
}

void TarnFacebookLoginButton::SetState(bool shown) {
    if (engine::Button* button = Bt()) button->gameObject().SetActive(shown);
}

// The login counts whether or not this button is still there when it ends.
void TarnFacebookLoginButton::Login() {
    FacebookSdk::LogInWithReadPermissions(
        {}, [self = engine::MakeRef(this)](const sdk::facebook::LoginResult& result) {
            // Without a token the count, the stats and the button stay as they were.
            if (!result.accessToken) return;
            SetSuccessfullLoginsCount(successfullLoginsCount() + 1);
            if (TarnFacebookLoginButton* button = self.get()) {
                button->SubmitLogin();
                button->Hide();
            } else {
                NetworkStatsSender::SubmitCustomStats({{"type", "fb_login"}}, true);
            }
        });
}

void TarnFacebookLoginButton::SubmitLogin() {
    NetworkStatsSender::SubmitCustomStats({{"type", "fb_login"}}, true);
}

}  // namespace services

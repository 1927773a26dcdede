#pragma once

#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace engine {
class Button;
}

namespace services {

// A self-contained login button: shown by a remote switch while no login has been counted,
// it logs in, counts the login and reports it to the stats server.
class TarnFacebookLoginButton : public engine::Behaviour {
  public:
    static constexpr const char* KEY_REMOTE_STATE = "facebook_login_button_enable";

    // Set in the scene: the remote switch's default.
    bool remoteStateDefault = false;
    bool isStarted = false;

    // Shared with the controller: the same stored counter.
    static int successfullLoginsCount();
    static void SetSuccessfullLoginsCount(int count);

    void ActivateApp();
    void CheckEnable();
    void Show() { SetState(true); }
    void Hide() { SetState(false); }
    // Whether the button is up; the button's object follows it.
    bool State() const;
    void SetState(bool shown);
    // Bound to its button by the scene.
    void Login();
    void SubmitLogin();
    void Log(const std::string& msg) { (void)msg; }

  protected:
    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void OnApplicationPause(bool paused) override;

  private:
    engine::Button* Bt() const;

    mutable engine::Ref<engine::Button> _bt;
    mutable bool looked_ = false;
};

}  // namespace services

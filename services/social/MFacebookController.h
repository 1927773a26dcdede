#pragma once

#include <functional>
#include <optional>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/core/Routine.h"
#include "services/social/FacebookUser.h"

namespace sdk::facebook {
struct AccessToken;
struct LoginResult;
}  // namespace sdk::facebook

namespace services {

// The social login: logs the player in, downloads the profile picture as the avatar, keeps
// it and the user id on the device, grants the first-login hint bonus once, counts the logins
// and renews the login on later launches. One per process; a second copy removes itself.
class MFacebookController : public engine::Behaviour {
  public:
    static constexpr const char* KEY_LOGINS_COUNT = "facebook_logins_count";
    static constexpr const char* KEY_USER_ID = "fb_uid";
    static constexpr const char* AVATAR_FILE = "avatar.pic";
    static constexpr int kAvatarSize = 100;

    static MFacebookController* instance() { return instance_; }

    std::optional<FacebookUser> loggedUser;
    engine::Event<> onInitializationSuccess;
    engine::Event<> onLoginSuccess;
    engine::Event<> onLoginFailed;

    // --- scene wiring, set before the object's first frame ---------------------------------
    // Log-in-once mode: the saved avatar and id stand for the login.
    bool isLoginOnce = false;
    int _hintsForLogin = 1;
    // The hint stock and the toast live above the service kit: the scene hands them in.
    // `grantHints` adds hints and redraws the board's counters.
    std::function<void(int hints)> grantHints;
    std::function<void(const std::string& message, float seconds)> showToast;

    // Completed logins since the last reset, straight from the preference store.
    static int successfullLoginsCount();
    static void SetSuccessfullLoginsCount(int count);

    bool isLoggedIn() const;
    // Logs in for the public profile and email; `onLoginAction` runs after a completed login.
    void Login(std::function<void()> onLoginAction = {});
    void LogOut();

    // The saved avatar and id as the logged user; false (and no user) without avatar.pic.
    bool LoadUserData();
    // Reads avatar.pic into loggedUser's avatar; whether the file exists. A file that does
    // not decode still counts, with a placeholder for its picture. A temporary file left by a
    // write that never finished is removed first.
    bool TryLoadPic();
    // Writes the avatar to avatar.pic through a temporary file and a rename, then the id.
    void SaveUserData();
    // The first-login bonus, only while no login has been counted.
    void CheckFirstLogin();

    void InitCallback();
    void CheckFacebookAutologin();
    bool isWaitingForAutologin() const { return _isWaitFB; }

  protected:
    void Awake() override;
    void Start() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationFocus(bool focused) override;

  private:
    void LoginStep(const sdk::facebook::LoginResult& result, std::function<void()> onLoginAction);
    void StartProfileDownload(const std::string& userId, int size,
                              std::function<void()> onLoginAction);
    engine::Routine ProfileDownload(std::string userId, int size,
                                    std::function<void()> onLoginAction);
    engine::Routine WaitForAutologin();
    // avatar.pic as a picture; null when missing or not a picture (logged).
    static engine::PicturePtr ReadAvatarFile(bool* exists);

    bool _isWaitFB = false;
    static inline MFacebookController* instance_ = nullptr;
};

}  // namespace services

#include "services/social/MFacebookController.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <system_error>
#include <utility>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/platform/Application.h"
#include "engine/platform/Http.h"
#include "engine/platform/Log.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Settings.h"
#include "engine/render/RgbaImage.h"
#include "sdk/facebook/FacebookSdk.h"

namespace services {
namespace {

namespace fs = std::filesystem;
using sdk::facebook::FacebookSdk;

// Larger than any profile picture; a bigger file is not read into memory.
constexpr std::uintmax_t kMaxAvatarFileBytes = 8u << 20;
constexpr const char* kDefaultGraphPicture = "https://graph.ninefold.example";

void Log(const std::string& message) {
    engine::Log("MFacebookController: " + message);
}

fs::path AvatarPath() {
    return engine::Application::persistentDataPath() / MFacebookController::AVATAR_FILE;
}

fs::path TempPath() {
    fs::path temp = AvatarPath();
    temp += ".tmp";
    return temp;
}

// What a write cut short left behind is never read; the avatar it was replacing stays.
void RemoveLeftoverTemp() {
    std::error_code ec;
    if (!fs::exists(TempPath(), ec)) return;
    fs::remove(TempPath(), ec);
    if (ec) {
        engine::LogError("MFacebookController: cannot remove " + TempPath().string() + ": " +
                         ec.message());
    } else {
        Log("removed " + TempPath().filename().string() + ", left by a write that did not finish");
    }
}

std::string ProfileName(const std::string& userId) {
    const std::optional<sdk::facebook::Profile> profile = FacebookSdk::CurrentProfile();
    return profile && profile->userId == userId ? profile->name : std::string();
}

}  // namespace

int MFacebookController::successfullLoginsCount() {
    return engine::Prefs::GetInt(KEY_LOGINS_COUNT, 0);
}

void MFacebookController::SetSuccessfullLoginsCount(int count) {
    engine::Prefs::SetInt(KEY_LOGINS_COUNT, count);
}

void MFacebookController::Awake() {
    if (instance_ != nullptr && instance_ != this) {
        gameObject().SetActive(false);
        gameObject().world().Destroy(gameObject());
        return;
    }
    instance_ = this;
    engine::Ref<MFacebookController> self = engine::MakeRef(this);
    FacebookSdk::Init([self] {
        if (MFacebookController* controller = self.get()) controller->InitCallback();
    });
    gameObject().world().DontDestroyOnLoad(gameObject());
}

void MFacebookController::OnDestroy() {
    if (instance_ == this) instance_ = nullptr;
}

void MFacebookController::Start() {
    if (isLoginOnce && LoadUserData()) return;
    CheckFacebookAutologin();
}

// A routine stopped with its host never clears the flag itself.
void MFacebookController::OnDisable() {
    _isWaitFB = false;
}

void MFacebookController::OnApplicationPause(bool paused) {
    if (!paused && !isLoginOnce) CheckFacebookAutologin();
}

void MFacebookController::OnApplicationFocus(bool focused) {
    if (focused && !isLoginOnce) CheckFacebookAutologin();
}

void MFacebookController::InitCallback() {
    if (!FacebookSdk::IsInitialized()) {
        engine::LogError("Failed to Initialize the Facebook SDK");
        return;
    }
    FacebookSdk::ActivateApp();
    onInitializationSuccess();
}

bool MFacebookController::isLoggedIn() const {
    if (isLoginOnce) return loggedUser.has_value() && successfullLoginsCount() > 0;
    return FacebookSdk::IsLoggedIn();
}

void MFacebookController::Login(std::function<void()> onLoginAction) {
    engine::Ref<MFacebookController> self = engine::MakeRef(this);
    FacebookSdk::LogInWithReadPermissions(
        {"public_profile", "email"},
        [self, onLoginAction = std::move(onLoginAction)](const sdk::facebook::LoginResult& result) {
            if (MFacebookController* controller = self.get())
                controller->LoginStep(result, onLoginAction);
        });
}

void MFacebookController::LoginStep(const sdk::facebook::LoginResult& result,
                                    std::function<void()> onLoginAction) {
    if (result.accessToken) {
        StartProfileDownload(result.accessToken->userId, kAvatarSize, std::move(onLoginAction));
        return;
    }
    if (onLoginFailed.Count() == 0) return;
    engine::Log("Facebook Login Failed!");
    SetSuccessfullLoginsCount(0);
    onLoginFailed();
}

void MFacebookController::LogOut() {
    FacebookSdk::LogOut();
    SetSuccessfullLoginsCount(0);
}

void MFacebookController::StartProfileDownload(const std::string& userId, int size,
                                               std::function<void()> onLoginAction) {
    StartRoutine(ProfileDownload(userId, size, std::move(onLoginAction)));
}

// Whatever the request ends with, the login completes: a failed request or a body that is
// not a picture (an error page, nothing at all) gives the placeholder, and the avatar
// already saved stays.
engine::Routine MFacebookController::ProfileDownload(std::string userId, int size,
                                                     std::function<void()> onLoginAction) {
    const std::string url = GraphPictureUrl(
        engine::Settings::GetString("endpoints.graph_picture", kDefaultGraphPicture), userId, size);
    engine::PicturePtr avatar;
    if (url.empty()) {
        engine::LogError("MFacebookController: no user id; no profile picture to ask for");
    } else {
        const std::shared_ptr<engine::HttpRequest> request = engine::Http::Get(url);
        // The routine's frame owns the request; the condition only looks at it (a shared_ptr
        // copied into a co_await temporary is released twice by g++ 12).
        const engine::HttpRequest* pending = request.get();
        co_await engine::WaitIdleUntil{[pending] { return pending->done(); }};
        if (!request->succeeded()) {
            // An error reply may carry a picture of its own (a server's "not found" image): it
            // is not the player's, and taking it would replace the avatar saved for them.
            engine::LogError("MFacebookController: the profile picture from " + url +
                             " did not come (" + request->error() +
                             "); a placeholder stands for it");
        } else if (engine::Result<engine::RgbaImage> picture =
                       engine::DecodeImage(request->text())) {
            avatar = std::make_shared<const engine::RgbaImage>(std::move(picture).value());
        } else {
            engine::LogError("MFacebookController: the profile picture from " + url +
                             " is not a picture (" + picture.error() +
                             "); a placeholder stands for it");
        }
    }
    loggedUser = FacebookUser{userId, avatar, ProfileName(userId)};
    {
        // The user, the first login's hints and the count that marks them paid: together.
        engine::Prefs::Batch batch;
        SaveUserData();
        CheckFirstLogin();
        SetSuccessfullLoginsCount(successfullLoginsCount() + 1);
    }
    onLoginSuccess();
    if (onLoginAction) onLoginAction();
}

bool MFacebookController::LoadUserData() {
    loggedUser = FacebookUser{};
    if (!TryLoadPic()) {
        loggedUser.reset();
        return false;
    }
    loggedUser->id = engine::Prefs::GetString(KEY_USER_ID, "");
    loggedUser->name = ProfileName(loggedUser->id);
    return true;
}

engine::PicturePtr MFacebookController::ReadAvatarFile(bool* exists) {
    RemoveLeftoverTemp();
    const fs::path path = AvatarPath();
    std::error_code ec;
    *exists = fs::is_regular_file(path, ec);
    if (!*exists) return nullptr;
    const std::uintmax_t size = fs::file_size(path, ec);
    engine::Result<engine::RgbaImage> picture = engine::Error{"too large to read"};
    if (!ec && size <= kMaxAvatarFileBytes) {
        std::ifstream in(path, std::ios::binary);
        picture = engine::DecodeImage(
            std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    }
    if (!picture) {
        engine::LogError("MFacebookController: " + path.string() + " is not a picture (" +
                         picture.error() + "); a placeholder stands for it");
        return nullptr;
    }
    return std::make_shared<const engine::RgbaImage>(std::move(picture).value());
}

bool MFacebookController::TryLoadPic() {
    bool exists = false;
    engine::PicturePtr avatar = ReadAvatarFile(&exists);
    if (!exists) return false;
    if (!loggedUser) loggedUser = FacebookUser{};
    loggedUser->avatar = std::move(avatar);
    return true;
}

void MFacebookController::SaveUserData() {
    if (!loggedUser) return;
    RemoveLeftoverTemp();
    const std::string previousId = engine::Prefs::GetString(KEY_USER_ID, "");
    std::error_code ec;
    if (loggedUser->avatar != nullptr) {
        // Written beside the avatar and renamed over it: a crash leaves the old one or the
        // new one, never half of either.
        if (engine::Status written = engine::SavePng(*loggedUser->avatar, TempPath()); !written) {
            engine::LogError("MFacebookController: " + written.error());
            fs::remove(TempPath(), ec);
        } else {
            fs::rename(TempPath(), AvatarPath(), ec);
            if (ec) {
                engine::LogError("MFacebookController: cannot replace " + AvatarPath().string() +
                                 ": " + ec.message());
                fs::remove(TempPath(), ec);
            }
        }
    } else if (previousId == loggedUser->id) {
        // No new picture: the one saved for this user is still theirs.
        bool exists = false;
        loggedUser->avatar = ReadAvatarFile(&exists);
    } else if (fs::exists(AvatarPath(), ec)) {
        // Someone else's picture must not stand for this user.
        fs::remove(AvatarPath(), ec);
        Log("removed the avatar of the previous user");
    }
    engine::Prefs::SetString(KEY_USER_ID, loggedUser->id);
    engine::Log("Facebook Userdata saved");
}

void MFacebookController::CheckFirstLogin() {
    if (successfullLoginsCount() != 0) return;
    if (grantHints) grantHints(_hintsForLogin);
    if (showToast) showToast("You've received " + std::to_string(_hintsForLogin) + " hints", 2.0f);
}

void MFacebookController::CheckFacebookAutologin() {
    if (successfullLoginsCount() <= 0 || _isWaitFB) return;
    StartRoutine(WaitForAutologin());
}

engine::Routine MFacebookController::WaitForAutologin() {
    _isWaitFB = true;
    // Only the SDK's own routine ends the wait: an idle game sleeps meanwhile, and one whose
    // SDK never starts does not spin.
    co_await engine::WaitIdleUntil{[] { return FacebookSdk::IsInitialized(); }};
    if (!FacebookSdk::IsLoggedIn()) {
        Login();
    } else if (!loggedUser || loggedUser->avatar == nullptr) {
        if (const std::optional<sdk::facebook::AccessToken> token =
                FacebookSdk::CurrentAccessToken()) {
            StartProfileDownload(token->userId, kAvatarSize, {});
        }
    }
    _isWaitFB = false;
}

}  // namespace services

#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace sdk::facebook {

// A granted login: whose it is and what it may read.
struct AccessToken {
    std::string userId;
    std::vector<std::string> permissions;
};

// The player's public profile as the SDK keeps it on the device.
struct Profile {
    std::string userId;
    std::string name;
};

// How a login ended: with a token, cancelled by the player, or failed with a reason.
struct LoginResult {
    std::optional<AccessToken> accessToken;
    bool cancelled = false;
    std::string error;  // empty unless it failed
};

// Stand-in for the social network's SDK: initialisation, the app-start report, the login
// sheet and the session it leaves, which outlives the process (in the preference store) as
// the real one's does. Main thread only. Without a host (CreateFacebookSdk) initialisation
// fails and logins end with an error, each logged.
class FacebookSdk {
  public:
    // Starts initialising; `onInitComplete` runs when it has ended, well or not
    // (IsInitialized tells which), after sdk.facebook.init_seconds of real time. Called
    // while initialised, it runs at once; while initialising, it runs with the first call's.
    static void Init(std::function<void()> onInitComplete);
    static bool IsInitialized();
    // Reports an app start to the network; only once initialised.
    static void ActivateApp();

    static bool IsLoggedIn();
    // Shows the login sheet asking for `permissions` (none: the public profile). Continue
    // grants them to the user of sdk.facebook.user_id; Cancel and the back key end it without
    // a token. Before initialisation, or while another login is open, it ends at once with
    // an error.
    static void LogInWithReadPermissions(std::vector<std::string> permissions,
                                         std::function<void(const LoginResult&)> callback);
    static void LogOut();
    // The session's token while initialised and logged in.
    static std::optional<AccessToken> CurrentAccessToken();
    // The profile of the last login, kept on the device; available before initialisation.
    static std::optional<Profile> CurrentProfile();

    // The login sheet is up.
    static bool IsLoginSheetShown();
};

}  // namespace sdk::facebook

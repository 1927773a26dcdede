/*
 * Runs the initialisation and login state machine on one shared state, and keeps the session in
 * the preference store. Init moves the phase from not started to running, and FinishInit ends it
 * at once on failure or when the host's delay is over. A login needs a finished initialisation;
 * its answer comes from a script or from the host's sheet, and AnswerLogin turns it into a session
 * and a result. The session is read from the store once, then served from memory, while login and
 * logout update both.
 */
#include "sdk/facebook/FacebookSdk.h"

#include <algorithm>
#include <utility>

#include "engine/platform/Json.h"
#include "engine/platform/Log.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Settings.h"
#include "sdk/facebook/FacebookSdkHost.h"
#include "sdk/facebook/SdkState.h"

namespace sdk::facebook {
namespace detail {
namespace {

// The session as the SDK keeps it between runs, under its own key of the preference store.
constexpr const char* kSessionKey = "FacebookSdk.session";

void Log(const std::string& message) {
    engine::Log("FacebookSdk: " + message);
}

// A damaged stored session counts as none: the player logs in again.
std::optional<Session> ReadSession() {
    // A missing key reads as an empty string, so having no session is a normal case and logs no
    // error.
    const std::string text = engine::Prefs::GetString(kSessionKey, "");
    if (text.empty()) return std::nullopt;
    engine::Result<nlohmann::json> parsed = engine::json::Parse(text);
    try {
        // Parse errors, missing fields and wrong types all end in the one catch below, so a
        // session is returned complete or not at all.
        if (!parsed) throw engine::json::FieldError("", parsed.error());
        const nlohmann::json& j = *parsed;
        if (!j.is_object()) throw engine::json::FieldError("", "not an object");
        Session session;
        session.userId = engine::json::StrictGet<std::string>(j.at("user_id"));
        session.name = engine::json::StrictGet<std::string>(j.at("name"));
        session.permissions =
            engine::json::StrictGet<std::vector<std::string>>(j.at("permissions"));
        if (session.userId.empty()) throw engine::json::FieldError("/user_id", "empty");
        return session;
    } catch (const std::exception& e) {
        engine::LogError("FacebookSdk: the stored session is damaged (" + std::string(e.what()) +
                         "); logged out");
        // Deleting the entry keeps the same damage from being reported again at the next start.
        engine::Prefs::DeleteKey(kSessionKey);
        return std::nullopt;
    }
}

void WriteSession(const Session& session) {
    const nlohmann::json j = {
        {"user_id", session.userId}, {"name", session.name}, {"permissions", session.permissions}};
    engine::Prefs::SetString(kSessionKey, j.dump());
}

// Reads the store on first use only. The separate flag is needed because an empty session is a
// valid result too: without it, a logged-out player would cause a new read on each call. The
// reference points into the shared state, so a later login or logout changes what it shows.
const std::optional<Session>& StoredSession() {
    SdkState& state = State();
    if (!state.sessionRead) {
        state.session = ReadSession();
        state.sessionRead = true;
    }
    return state.session;
}

}  // namespace

SdkState& State() {
    static SdkState state;
    return state;
}

// Only a running initialisation can end, so a second or late call changes nothing. Failure goes
// back to not started, which lets a later Init try again; success stays done. The phase is set
// before the callbacks run, so an Init called from one of them sees the final outcome.
void FinishInit(bool succeeded) {
    SdkState& state = State();
    if (state.phase != InitPhase::Running) return;
    state.phase = succeeded ? InitPhase::Done : InitPhase::NotStarted;
    state.initialized = succeeded;
    if (succeeded) {
        const std::optional<Session>& session = StoredSession();
        Log(std::string("initialised") +
            (session ? ", logged in as " + session->userId : ", not logged in"));
    } else {
        engine::LogError("FacebookSdk: initialisation failed");
    }
    // Run last and from a copy: a completion may well start another initialisation.
    std::vector<std::function<void()>> callbacks = std::move(state.initCallbacks);
    // A moved-from vector has no guaranteed content, so it is emptied explicitly before callbacks
    // can queue new ones.
    state.initCallbacks.clear();
    for (const auto& callback : callbacks) {
        // Init queues its callback unchecked, so an empty one can be in the list.
        if (callback) callback();
    }
}

// Drops the waiting callbacks without running them and allows a fresh Init and login. A finished
// initialisation and the session stay as they are.
void AbandonPending() {
    SdkState& state = State();
    if (state.phase == InitPhase::Running) state.phase = InitPhase::NotStarted;
    state.initCallbacks.clear();
    state.loginOpen = false;
}

// The open flag is cleared first and the callback runs last, so the callback can start another
// login. Permissions are merged without duplicates: with "public_profile" and "email" stored, a
// request for "email" and "user_friends" leaves those two followed by "user_friends". An empty
// request counts as "public_profile". If the user id differs from the stored one, the list starts
// afresh.
void AnswerLogin(bool accepted, const std::vector<std::string>& permissions,
                 const std::function<void(const LoginResult&)>& callback) {
    SdkState& state = State();
    state.loginOpen = false;
    LoginResult result;
    if (accepted) {
        Session session;
        session.userId = engine::Settings::GetString("sdk.facebook.user_id", "100000000004242");
        session.name = UserName();
        // A later login adds to what the earlier ones granted.
        if (state.session && state.session->userId == session.userId)
            session.permissions = state.session->permissions;
        for (const std::string& p :
             permissions.empty() ? std::vector<std::string>{"public_profile"} : permissions) {
            if (std::find(session.permissions.begin(), session.permissions.end(), p) ==
                session.permissions.end())
                session.permissions.push_back(p);
        }
        // Without a user id neither the memory nor the store is touched, so an earlier session
        // survives the failed login.
        if (session.userId.empty()) {
            result.error = "no user (sdk.facebook.user_id is empty)";
        } else {
            state.session = session;
            state.sessionRead = true;
            WriteSession(session);
            result.accessToken = AccessToken{session.userId, session.permissions};
        }
    } else {
        result.cancelled = true;
    }
    Log(result.accessToken ? "login granted to " + result.accessToken->userId
        : result.cancelled ? std::string("login cancelled")
                           : "login failed: " + result.error);
    if (callback) callback(result);
}

std::string UserName() {
    return engine::Settings::GetString("sdk.facebook.user_name", "Robin Example");
}

}  // namespace detail

using detail::InitPhase;
using detail::State;

void FacebookSdk::Init(std::function<void()> onInitComplete) {
    detail::SdkState& state = State();
    if (state.phase == InitPhase::Done) {
        if (onInitComplete) onInitComplete();
        return;
    }
    // Queued before the phase check, so a call made while running joins the current attempt, and
    // the early failures below also reach this callback through FinishInit.
    state.initCallbacks.push_back(std::move(onInitComplete));
    if (state.phase == InitPhase::Running) return;
    state.phase = InitPhase::Running;
    ++state.inits;
    FacebookSdkHost* host = FacebookSdkHost::instance();
    if (host == nullptr) {
        engine::LogError("FacebookSdk: no host to run in");
        detail::FinishInit(false);
        return;
    }
    // Each forced failure uses up one count and ends inside this call: with a count of 2, two
    // attempts fail and the third goes on to the host.
    if (state.failInits > 0) {
        --state.failInits;
        detail::FinishInit(false);
        return;
    }
    // The override is used as it is, while a negative setting is raised to 0, which makes the host
    // finish without waiting.
    const double seconds = state.initLatency.value_or(
        std::max(0.0, engine::Settings::GetDouble("sdk.facebook.init_seconds", 0.2)));
    host->StartInit(seconds);
}

bool FacebookSdk::IsInitialized() {
    return State().initialized;
}

void FacebookSdk::ActivateApp() {
    if (!IsInitialized()) {
        engine::LogError("FacebookSdk: ActivateApp before initialisation; ignored");
        return;
    }
    ++State().activations;
    detail::Log("app start reported");
}

// A stored session does not count until initialisation has succeeded, although CurrentProfile
// already shows its user.
bool FacebookSdk::IsLoggedIn() {
    return IsInitialized() && detail::StoredSession().has_value();
}

void FacebookSdk::LogInWithReadPermissions(std::vector<std::string> permissions,
                                           std::function<void(const LoginResult&)> callback) {
    detail::SdkState& state = State();
    // Ends a login before it is opened: the callback runs before this function returns, and the
    // open flag is left alone, since it may belong to another login.
    auto fail = [&](const std::string& reason) {
        engine::LogError("FacebookSdk: login refused: " + reason);
        LoginResult result;
        result.error = reason;
        if (callback) callback(result);
    };
    if (!IsInitialized()) return fail("the SDK is not initialised");
    if (state.loginOpen) return fail("another login is open");
    // Only requests that pass both checks above are recorded, so refused ones do not show up in
    // the list.
    state.loginRequests.push_back(permissions);
    // A scripted answer is used up before the host is looked at, so it works without a host and
    // shows no sheet.
    if (!state.scripted.empty()) {
        const detail::Scripted answer = state.scripted.front();
        state.scripted.pop_front();
        if (answer == detail::Scripted::Fail) return fail("scripted failure");
        state.loginOpen = true;
        detail::AnswerLogin(answer == detail::Scripted::Continue, permissions, callback);
        return;
    }
    FacebookSdkHost* host = FacebookSdkHost::instance();
    if (host == nullptr) return fail("no host to show the login sheet");
    state.loginOpen = true;
    // The callback is moved into the answer, so the fail helper must not be used from here on. The
    // permissions are copied because the answer comes after this call has returned.
    host->ShowSheet(permissions, detail::UserName(),
                    [permissions, callback = std::move(callback)](bool accepted) {
                        detail::AnswerLogin(accepted, permissions, callback);
                    });
}

void FacebookSdk::LogOut() {
    detail::SdkState& state = State();
    state.session.reset();
    // Marks the store as read, so that a logout before the first read is not followed by a
    // needless lookup.
    state.sessionRead = true;
    engine::Prefs::DeleteKey(detail::kSessionKey);
    detail::Log("logged out");
}

std::optional<AccessToken> FacebookSdk::CurrentAccessToken() {
    if (!IsLoggedIn()) return std::nullopt;
    // The login check above guarantees a session here, so the dereference is valid. The token is a
    // copy and does not follow later logins or a logout.
    const detail::Session& session = *detail::StoredSession();
    return AccessToken{session.userId, session.permissions};
}

std::optional<Profile> FacebookSdk::CurrentProfile() {
    const std::optional<detail::Session>& session = detail::StoredSession();
    if (!session) return std::nullopt;
    return Profile{session->userId, session->name};
}

bool FacebookSdk::IsLoginSheetShown() {
    const FacebookSdkHost* host = FacebookSdkHost::instance();
    return host != nullptr && host->IsSheetShown();
}

}  // namespace sdk::facebook

/*
 * Runs the SDK's start-up as a small state machine kept in one process-wide SdkState.
 * InitializeSdk starts a routine on a hidden host object; after a wait the routine calls Finish,
 * which judges the consent-dialog state, marks the SDK initialised and raises OnSdkInitialized.
 * The answers come from the settings unless TestController has scripted them. A generation number
 * ties a pending routine to the run that started it, so a reset in between makes it a no-op. The
 * state has no lock, so calls belong on the main thread.
 */
#include "sdk/mediation/MediationSdk.h"

#include <cmath>
#include <cstdint>
#include <optional>
#include <utility>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/World.h"
#include "engine/platform/Device.h"
#include "engine/platform/Log.h"
#include "engine/platform/Settings.h"

namespace sdk::mediation {
namespace {

constexpr double kDefaultInitSeconds = 0.5;
constexpr std::size_t kSdkKeyLength = 86;

// The hidden object the SDK's timers run on; it survives scene loads.
class MediationSdkHost final : public engine::Behaviour {};

// Everything the front and the test controller share, apart from the event's handlers. Reset
// replaces the whole struct with a fresh one, so a new field needs a default that is its proper
// starting value.
struct SdkState {
    std::string sdkKey;
    bool initializing = false;
    bool initialized = false;
    SdkConfiguration configuration;
    bool hasUserConsent = false;
    bool userConsentSet = false;
    int initializeCalls = 0;
    // Bumped by Reset, so a routine of an earlier run that is still pending changes nothing.
    std::uint64_t generation = 0;
    engine::Ref<MediationSdkHost> host;

    // Empty means nothing is scripted, and the setting is read instead.
    std::optional<double> scriptedInitSeconds;
    std::optional<ConsentDialogState> scriptedState;
    bool held = false;
};

// Built on first use, so static initialisation order does not matter to callers.
SdkState& State() {
    static SdkState state;
    return state;
}

void SdkLog(std::string_view line) {
    engine::Log("MediationSdk: " + std::string(line));
}

// Finds the host or makes a new one, which also covers a host that went away with its world. Null
// means there is no world to run on, and callers must check for it.
MediationSdkHost* Host() {
    SdkState& s = State();
    if (MediationSdkHost* host = s.host.get()) return host;
    if (!engine::World::HasCurrent()) {
        engine::LogError("MediationSdk: no world to run on; initialisation cannot start");
        return nullptr;
    }
    engine::World& world = engine::World::Current();
    engine::GameObject& object = world.Create("MediationSdk");
    world.DontDestroyOnLoad(object);
    MediationSdkHost& host = object.AddComponent<MediationSdkHost>();
    s.host = engine::MakeRef(&host);
    return &host;
}

// The scripted value and the setting go through the same check. NaN needs the isfinite test
// because NaN < 0.0 is false: -1, NaN and infinity all become 0.5, while 0 is accepted and means
// the next frame.
double InitSeconds() {
    const SdkState& s = State();
    const double seconds = s.scriptedInitSeconds
                               ? *s.scriptedInitSeconds
                               : engine::Settings::GetDouble("sdk.mediation.init_seconds",
                                                             kDefaultInitSeconds);
    if (!std::isfinite(seconds) || seconds < 0.0) {
        engine::LogError("MediationSdk: sdk.mediation.init_seconds must be a number of seconds "
                         "of 0 or more; using " +
                         std::to_string(kDefaultInitSeconds));
        return kDefaultInitSeconds;
    }
    return seconds;
}

// The service cannot tell whether a dialog applies without reaching it.
SdkConfiguration JudgeConfiguration() {
    // Called from Finish, so the network and the settings are read when initialisation ends, not
    // when it was asked for. The network test comes first and therefore beats even a scripted
    // state.
    SdkConfiguration configuration;
    if (engine::Device::internetReachability() == engine::NetworkReachability::NotReachable) {
        SdkLog("no network is reachable; the consent-dialog state is unknown");
        configuration.consentDialogState = ConsentDialogState::Unknown;
        return configuration;
    }
    const SdkState& s = State();
    configuration.consentDialogState =
        s.scriptedState ? *s.scriptedState
                        : ConsentDialogStateFromText(engine::Settings::GetString(
                              "sdk.mediation.consent_dialog_state", "not_applies"));
    return configuration;
}

// The generation is compared before anything is written: a routine started in generation 3 changes
// nothing once Reset has moved on to 4. The flags are set before the event is raised, so a handler
// that asks IsInitialized gets true.
void Finish(std::uint64_t generation) {
    SdkState& s = State();
    if (generation != s.generation) return;
    s.configuration = JudgeConfiguration();
    s.initializing = false;
    s.initialized = true;
    SdkLog(std::string("initialised; consent dialog: ") +
           ConsentDialogStateText(s.configuration.consentDialogState));
    // Handlers get a local copy, so one that resets the SDK does not change the configuration
    // under the handlers that follow.
    const SdkConfiguration delivered = s.configuration;
    MediationSdk::OnSdkInitialized().Raise(delivered);
}

engine::Routine Initialization(std::uint64_t generation, double seconds) {
    // Never within the call that asked: callers subscribe and ask in either order.
    if (seconds > 0.0) {
        co_await engine::WaitRealSeconds{seconds};
    } else {
        co_await engine::NextFrame{};
    }
    // Looked at after the wait, so a hold set while the time is running still counts. Once
    // released, the routine goes on to Finish without waiting again.
    if (State().held) co_await engine::WaitUntil{[] { return !State().held; }};
    Finish(generation);
}

// Both conditions are tested after the frame has passed, because a reset may fall between the
// request and the delivery. Only the event is repeated; the configuration is not judged again.
engine::Routine Reannouncement(std::uint64_t generation) {
    co_await engine::NextFrame{};
    const SdkState& s = State();
    if (generation != s.generation || !s.initialized) co_return;
    const SdkConfiguration delivered = s.configuration;
    MediationSdk::OnSdkInitialized().Raise(delivered);
}

}  // namespace

ConsentDialogState ConsentDialogStateFromText(std::string_view text) {
    if (text == "not_applies") return ConsentDialogState::DoesNotApply;
    if (text == "applies") return ConsentDialogState::Applies;
    if (text == "unknown") return ConsentDialogState::Unknown;
    engine::LogError("MediationSdk: sdk.mediation.consent_dialog_state '" + std::string(text) +
                     "' is none of not_applies, applies, unknown; reporting unknown");
    return ConsentDialogState::Unknown;
}

// The reverse of ConsentDialogStateFromText for the three known states. A value outside the enum
// also ends up as "unknown".
const char* ConsentDialogStateText(ConsentDialogState state) {
    switch (state) {
        case ConsentDialogState::Applies:
            return "applies";
        case ConsentDialogState::DoesNotApply:
            return "not_applies";
        case ConsentDialogState::Unknown:
            break;
    }
    return "unknown";
}

// Lives outside SdkState, so replacing the state leaves the handlers in place; Reset has to clear
// them separately.
engine::Event<const SdkConfiguration&>& MediationSdk::OnSdkInitialized() {
    static engine::Event<const SdkConfiguration&> event;
    return event;
}

void MediationSdk::SetSdkKey(std::string key) {
    State().sdkKey = std::move(key);
}

// Checks form only: the exact length first, then each character against plain ASCII ranges,
// independent of locale. The '+', '/' and '=' of ordinary Base64 are rejected.
bool MediationSdk::IsWellFormedSdkKey(std::string_view key) {
    if (key.size() != kSdkKeyLength) return false;
    for (char c : key) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                        (c >= '0' && c <= '9') || c == '-' || c == '_';
        if (!ok) return false;
    }
    return true;
}

void MediationSdk::InitializeSdk() {
    SdkState& s = State();
    // Counted before the early returns, so repeated and failed requests show up in initializeCalls
    // too.
    ++s.initializeCalls;
    if (s.initialized) {
        SdkLog("already initialised; the configuration is delivered again");
        if (MediationSdkHost* host = Host()) host->StartRoutine(Reannouncement(s.generation));
        return;
    }
    // A host that is gone (its world was cleared) took the pending initialisation with it.
    if (s.initializing && s.host) {
        SdkLog("initialisation is already under way");
        return;
    }
    // The key itself is never logged: only whether it has the form the service accepts.
    if (s.sdkKey.empty()) {
        engine::LogError("MediationSdk: initialising without an SDK key");
    } else if (!IsWellFormedSdkKey(s.sdkKey)) {
        engine::LogError("MediationSdk: the SDK key is not 86 characters of A-Z, a-z, 0-9, "
                         "'-' and '_'; the service would refuse it");
    }
    MediationSdkHost* host = Host();
    if (host == nullptr) return;
    // Set only once a host exists. After a failure for want of a world it stays false, and a later
    // call can try again.
    s.initializing = true;
    const double seconds = InitSeconds();
    SdkLog("initialising");
    host->StartRoutine(Initialization(s.generation, seconds));
}

bool MediationSdk::IsInitialized() {
    return State().initialized;
}

SdkConfiguration MediationSdk::configuration() {
    return State().configuration;
}

// Needs no initialisation. The second flag tells a refusal from a question not yet answered, since
// hasUserConsent is false in both cases.
void MediationSdk::SetHasUserConsent(bool hasConsent) {
    SdkState& s = State();
    s.hasUserConsent = hasConsent;
    s.userConsentSet = true;
    SdkLog(std::string("has user consent: ") + (hasConsent ? "true" : "false"));
}

bool MediationSdk::HasUserConsent() {
    return State().hasUserConsent;
}

bool MediationSdk::IsUserConsentSet() {
    return State().userConsentSet;
}

// The host is destroyed while the state still refers to it. The next generation is worked out
// before the state is overwritten and put back afterwards; a fresh SdkState would start again at 0
// and could match a routine from an earlier run.
void TestController::Reset() {
    SdkState& s = State();
    if (MediationSdkHost* host = s.host.get()) {
        host->gameObject().world().Destroy(host->gameObject());
    }
    const std::uint64_t generation = s.generation + 1;
    s = SdkState{};
    s.generation = generation;
    MediationSdk::OnSdkInitialized().Clear();
}

// Read when InitializeSdk starts a run, so it has no effect on a wait already under way. A bad
// value is caught in InitSeconds, not here.
void TestController::SetInitSeconds(double seconds) {
    State().scriptedInitSeconds = seconds;
}

// Read when initialisation finishes, so it can still be set while one is running.
void TestController::SetConsentDialogState(ConsentDialogState state) {
    State().scriptedState = state;
}

void TestController::HoldInitialization(bool hold) {
    State().held = hold;
}

int TestController::initializeCalls() {
    return State().initializeCalls;
}

std::string TestController::sdkKey() {
    return State().sdkKey;
}

}  // namespace sdk::mediation

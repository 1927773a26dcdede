/*
 * Answers two plug-in calls, one for an advertising id and one for an app set id, without asking
 * any outside service. A call checks its arguments, counts itself, picks an id or an error text,
 * and starts a routine on a hidden host object; the routine waits, then sends the text as a
 * message to the object the caller named. The returned status tells only whether an answer was
 * scheduled, so a scripted failure still returns Ok and arrives later as an error message. The
 * calls and the test controller share one PluginState.
 */
#include "sdk/gaid/GaidPlugin.h"

#include <cmath>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/World.h"
#include "engine/platform/Application.h"
#include "engine/platform/Crypto.h"
#include "engine/platform/Device.h"
#include "engine/platform/Log.h"
#include "engine/platform/PlatformPlugins.h"
#include "engine/platform/Settings.h"

namespace sdk::gaid {
namespace {

constexpr double kDefaultLatencySeconds = 0.3;
constexpr const char* kUnavailable = "the advertising id service is not available";
constexpr const char* kAppSetUnavailable = "the app set id service is not available";

// The hidden object the plug-in's answers wait on; it survives scene loads.
class GaidPluginHost final : public engine::Behaviour {};

// Reset replaces the whole record except generation, so a new field needs a default that means
// "not scripted".
struct PluginState {
    int gaidCalls = 0;
    int appSetIdCalls = 0;
    // Failures still to answer when scripted; otherwise sdk.gaid.fails counts from the start.
    std::optional<int> scriptedGaidFails;
    int appSetIdFails = 0;
    std::optional<std::string> scriptedId;
    std::optional<double> scriptedLatency;
    // Read when an answer's latency is over, so it also stops answers scheduled before it was set.
    bool held = false;
    // Bumped by Reset, so an answer of an earlier run that is still pending is dropped.
    std::uint64_t generation = 0;
    engine::Ref<GaidPluginHost> host;
};

PluginState& State() {
    static PluginState state;
    return state;
}

// Reuses the host while the reference still resolves and otherwise creates one in the current
// world, so the first call needs no set-up and a call after Reset gets a fresh host. Null when
// there is no world, which Schedule turns into an error.
GaidPluginHost* Host() {
    PluginState& s = State();
    if (GaidPluginHost* host = s.host.get()) return host;
    if (!engine::World::HasCurrent()) return nullptr;
    engine::World& world = engine::World::Current();
    engine::GameObject& object = world.Create("GaidPlugin");
    world.DontDestroyOnLoad(object);
    GaidPluginHost& host = object.AddComponent<GaidPluginHost>();
    s.host = engine::MakeRef(&host);
    return &host;
}

// The scripted value wins over the setting, and both pass the same check: a negative, infinite or
// NaN value is logged and replaced by 0.3, while 0 is valid and means the next frame.
double LatencySeconds() {
    const PluginState& s = State();
    const double seconds =
        s.scriptedLatency
            ? *s.scriptedLatency
            : engine::Settings::GetDouble("sdk.gaid.latency_seconds", kDefaultLatencySeconds);
    if (!std::isfinite(seconds) || seconds < 0.0) {
        engine::LogError("GaidPlugin: sdk.gaid.latency_seconds must be 0 or more seconds; using " +
                         std::to_string(kDefaultLatencySeconds));
        return kDefaultLatencySeconds;
    }
    return seconds;
}

// Never inside the call that asked: the caller sets its flags after calling.
engine::Routine Answer(std::uint64_t generation, double seconds, std::string objectName,
                       std::string method, std::string text) {
    if (seconds > 0.0) {
        co_await engine::WaitRealSeconds{seconds};
    } else {
        co_await engine::NextFrame{};
    }
    if (State().held) co_await engine::WaitUntil{[] { return !State().held; }};
    // Compared after the last wait, because a reset may happen during any of the waits.
    if (generation != State().generation) co_return;
    engine::SendMessage(std::move(objectName), std::move(method), std::move(text));
}

// Uses the first 16 bytes of the digest, which must have at least that many, and overwrites six
// bits so the result reads as a random UUID. The same digest gives the same text.
std::string UuidFrom(const engine::crypto::Bytes& digest) {
    std::vector<std::uint8_t> b(digest.begin(), digest.begin() + 16);
    // Only the high half changes: 0xa7 becomes 0x47. In byte 8 below, the top two bits become 10,
    // so 0xff becomes 0xbf.
    b[6] = static_cast<std::uint8_t>((b[6] & 0x0f) | 0x40);  // version 4
    b[8] = static_cast<std::uint8_t>((b[8] & 0x3f) | 0x80);  // RFC 4122 variant
    const std::string hex = engine::crypto::ToHex(engine::crypto::Bytes(b.begin(), b.end()));
    return hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" +
           hex.substr(16, 4) + "-" + hex.substr(20, 12);
}

// (activity, object name), as the bridge passes them.
engine::Status CheckArguments(const char* method, const engine::PluginActivity* activity,
                              const std::vector<std::string>& args) {
    if (activity == nullptr) {
        return engine::Error{std::string(method) + ": no activity to read the id through"};
    }
    // The activity comes separately, so the list holds just the object name. Without a name the
    // answer would have no receiver.
    if (args.size() != 1 || args.front().empty()) {
        return engine::Error{std::string(method) +
                             " takes the activity and the name of the object to answer"};
    }
    return engine::Status::Ok();
}

engine::Status Schedule(std::string objectName, std::string method, std::string text) {
    GaidPluginHost* host = Host();
    if (host == nullptr) return engine::Error{"GaidPlugin: no world to answer in"};
    // Generation and latency are fixed here, at the call; a later SetLatencySeconds affects only
    // later calls.
    host->StartRoutine(Answer(State().generation, LatencySeconds(), std::move(objectName),
                              std::move(method), std::move(text)));
    return engine::Status::Ok();
}

engine::Status GetGaid(const engine::PluginActivity* activity,
                       const std::vector<std::string>& args) {
    if (engine::Status ok = CheckArguments(kGetGaid, activity, args); !ok) return ok;
    PluginState& s = State();
    // Counted after the argument check, so a refused call uses up no failure.
    ++s.gaidCalls;
    bool fails = false;
    // A scripted count shuts out the setting until Reset, even at 0. After FailNextGaid(2) two
    // calls fail, then the count stays at 0 and calls succeed.
    if (s.scriptedGaidFails) {
        fails = *s.scriptedGaidFails > 0;
        if (fails) --*s.scriptedGaidFails;
    } else {
        // The count already includes this call: with sdk.gaid.fails at 2, calls 1 and 2 fail and
        // call 3 succeeds.
        fails = s.gaidCalls <= engine::Settings::GetInt("sdk.gaid.fails", 0);
    }
    if (fails) return Schedule(args.front(), kSubmitGaidError, kUnavailable);
    std::string id = s.scriptedId ? *s.scriptedId : engine::Settings::GetString("sdk.gaid.id", "");
    if (id.empty()) id = DerivedAdvertisingId(engine::Device::uniqueIdentifier());
    return Schedule(args.front(), kSubmitGaid, std::move(id));
}

engine::Status GetAppSetId(const engine::PluginActivity* activity,
                           const std::vector<std::string>& args) {
    if (engine::Status ok = CheckArguments(kGetAppSetId, activity, args); !ok) return ok;
    PluginState& s = State();
    ++s.appSetIdCalls;
    // No setting is read here; app set id failures come from the test controller alone.
    if (s.appSetIdFails > 0) {
        --s.appSetIdFails;
        return Schedule(args.front(), kSubmitAppSetIdError, kAppSetUnavailable);
    }
    return Schedule(
        args.front(), kSubmitAppSetId,
        DerivedAppSetId(engine::Device::uniqueIdentifier(), engine::Application::companyName()));
}

}  // namespace

void InstallPlugin() {
    engine::PlatformPlugins::Register(kPluginClass, kGetGaid, &GetGaid);
    engine::PlatformPlugins::Register(kPluginClass, kGetAppSetId, &GetAppSetId);
}

std::string DerivedAdvertisingId(std::string_view deviceId) {
    // The prefix keeps this hash input apart from the app set id's, so one device gets two
    // different ids. Changing it would change the id of each device.
    return UuidFrom(engine::crypto::Sha256("ninefold-advertising-id:" + std::string(deviceId)));
}

std::string DerivedAppSetId(std::string_view deviceId, std::string_view companyName) {
    return UuidFrom(engine::crypto::Sha256("ninefold-app-set-id:" + std::string(companyName) + ":" +
                                           std::string(deviceId)));
}

void TestController::Reset() {
    PluginState& s = State();
    if (GaidPluginHost* host = s.host.get()) host->gameObject().world().Destroy(host->gameObject());
    // Carried over and raised instead of starting again at 0, where a pending answer from an
    // earlier run could match once more.
    const std::uint64_t generation = s.generation + 1;
    s = PluginState{};
    s.generation = generation;
}

void TestController::SetAdvertisingId(std::string id) {
    State().scriptedId = std::move(id);
}

void TestController::FailNextGaid(int count) {
    State().scriptedGaidFails = count;
}

void TestController::FailNextAppSetId(int count) {
    State().appSetIdFails = count;
}

// Stored unchecked; LatencySeconds judges the value when a call is scheduled.
void TestController::SetLatencySeconds(double seconds) {
    State().scriptedLatency = seconds;
}

void TestController::HoldAnswers(bool hold) {
    State().held = hold;
}

int TestController::gaidCalls() {
    return State().gaidCalls;
}

int TestController::appSetIdCalls() {
    return State().appSetIdCalls;
}

}  // namespace sdk::gaid

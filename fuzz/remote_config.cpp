// A remote-config fetch reply's body, taken as the stand-in takes a server's reply: parsed
// into the fetched values, activated, and read through the controller's typed readers. Every
// text, boolean and number of the reply reads back as itself for each reader that can hold
// it; a value a reader cannot hold gives that reader its default; values of other kinds and
// keys the reply lacks keep the registered defaults; a body that is not an object fetches
// nothing.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/World.h"
#include "engine/platform/Log.h"
#include "engine/platform/Settings.h"
#include "fuzz/Support.h"
#include "sdk/firebase/RemoteConfig.h"
#include "sdk/firebase/TestController.h"
#include "services/consent_config/FirebaseRemoteConfigController.h"

namespace {

namespace fb = sdk::firebase;
using services::FirebaseRemoteConfigController;

// Registered before every fetch; the reply may override them.
const std::map<std::string, fb::DefaultValue> kDefaults = {
    {"rewarded_count_1", std::int64_t{3}},
    {"facebook_login_button_enable", false},
    {"interstitial_interval", 30.5},
    {"a", std::string("default text")},
};

// The engine and its controller are created on the first call and never deleted, so one controller
// serves all inputs in the process.
FirebaseRemoteConfigController& Controller() {
    static engine::Engine* engine = new engine::Engine;
    static FirebaseRemoteConfigController* remote =
        &engine->world().Create("Firebase").AddComponent<FirebaseRemoteConfigController>();
    return *remote;
}

// Works out from the JSON number which readers can hold it, then expects either the number itself
// or the fallback passed to that reader. nlohmann keeps parsed non-negative integers as unsigned
// and negative ones as signed, so both forms are handled.
void CheckInteger(FirebaseRemoteConfigController& remote, const std::string& key,
                  const nlohmann::json& value) {
    // If the reply happens to hold a fallback's own number, either outcome gives the same value
    // and the check still passes.
    constexpr std::int64_t kNo64 = 0x5eed5eed5eedLL;
    constexpr std::int32_t kNo32 = 0x5eed;
    const bool isUnsigned = value.is_number_unsigned();
    const std::uint64_t u = isUnsigned ? value.get<std::uint64_t>() : 0;
    const std::int64_t s = isUnsigned ? 0 : value.get<std::int64_t>();
    // 9223372036854775808 is one past INT64_MAX, so the int64 reader must return its fallback. The
    // cast below is then not compared, because `fits64` guards each use of `n`.
    const bool fits64 = !isUnsigned || u <= static_cast<std::uint64_t>(INT64_MAX);
    const std::int64_t n = isUnsigned ? static_cast<std::int64_t>(u) : s;
    const std::int64_t got64 = remote.GetValue<std::int64_t>(key, kNo64);
    FUZZ_CHECK(fits64 ? got64 == n : got64 == kNo64, "an integer reads wrong as int64");
    // 3000000000 fits int64 but not int32, so the first reader returns it and the second returns
    // `kNo32`.
    const bool fits32 = fits64 && n >= INT32_MIN && n <= INT32_MAX;
    const std::int32_t got32 = remote.GetValue<std::int32_t>(key, kNo32);
    FUZZ_CHECK(fits32 ? got32 == n : got32 == kNo32, "an integer reads wrong as int32");
    // Converted straight from the unsigned value, so numbers above INT64_MAX keep their size.
    // Large integers may round: 9007199254740993 is expected as 9007199254740992.
    const double asDouble = isUnsigned ? static_cast<double>(u) : static_cast<double>(s);
    FUZZ_CHECK(remote.GetValue<double>(key, -1.5) == asDouble, "an integer reads wrong as double");
}

void CheckReal(FirebaseRemoteConfigController& remote, const std::string& key, double d) {
    FUZZ_CHECK(remote.GetValue<double>(key, -1.5) == d, "a number reads wrong as double");
    const float f = remote.GetValue<float>(key, -1.5f);
    // Between 1e-30 and 1e30 a double converts to a normal float, so the exact converted value is
    // required. Outside that range, as with 1e300, which no finite float can reach, the reader
    // need only return something finite.
    const bool plain = d == 0.0 || (std::fabs(d) >= 1e-30 && std::fabs(d) <= 1e30);
    if (plain) {
        FUZZ_CHECK(f == static_cast<float>(d), "a number reads wrong as float");
    } else {
        FUZZ_CHECK(std::isfinite(f), "a number reads as a float that is not finite");
    }
    // This covers whole values written with a decimal point too: 2.0 is parsed as a float, so the
    // integer reader must give 77, not 2.
    FUZZ_CHECK(remote.GetValue<std::int64_t>(key, 77) == 77, "a fraction reads as an integer");
}

}  // namespace

// Settings are loaded before the controller is created, so they are already in place at that
// point.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::log::SetQuiet(true);
    engine::Settings::LoadJson({{"services", {{"remote_config", {{"log", false}}}}}});
    Controller();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string body(fuzz::Bytes(data, size));
    fb::RemoteConfig& config = fb::RemoteConfig::DefaultInstance();
    // The config instance outlives each input, so it is cleared before the defaults are registered
    // again. Otherwise values from the previous reply could satisfy or break the checks.
    config.Clear();
    config.SetDefaultsAsync(kDefaults);

    std::string reason;
    auto values = fb::ParseFetchReply(body, reason);
    // A second, independent parse serves as the reference. With exceptions off, malformed text
    // gives a discarded value, which is not an object, so it must be refused just like a bare
    // array or number.
    const nlohmann::json root = nlohmann::json::parse(body, nullptr, false);
    FUZZ_CHECK(values.has_value() == root.is_object(), "an object and only an object is fetched");
    if (!values) {
        FUZZ_CHECK(!reason.empty(), "a failed fetch gave no reason");
        return 0;
    }
    // The outcome has to be scripted before the fetch starts, and the workers must finish before
    // the status is read.
    fb::TestController::ScriptNextFetch(fb::FetchOutcome::Succeeds(
        std::map<std::string, std::string>(values->begin(), values->end())));
    config.FetchAsync(0.0, nullptr);
    fb::TestController::WaitForWorkers();
    FUZZ_CHECK(config.Info().lastFetchStatus == fb::LastFetchStatus::Success, "the fetch failed");
    // Fetched values are not served until they are activated, so the readers below would miss them
    // without this call.
    config.ActivateAsync();

    FirebaseRemoteConfigController& remote = Controller();
    for (const auto& [key, value] : root.items()) {
        const std::string k = key;
        if (value.is_string()) {
            FUZZ_CHECK(remote.GetValue<std::string>(k, "(none)") == value.get<std::string>(),
                       "a text reads back different");
        } else if (value.is_boolean()) {
            const bool b = value.get<bool>();
            // The fallback is the opposite of the expected value, so a reader that falls back
            // cannot pass by luck.
            FUZZ_CHECK(remote.GetValue<bool>(k, !b) == b, "a boolean reads back different");
            FUZZ_CHECK(remote.GetValue<std::int64_t>(k, 5) == 5, "a boolean reads as an integer");
        } else if (value.is_number_integer()) {
            CheckInteger(remote, k, value);
        } else if (value.is_number_float()) {
            CheckReal(remote, k, value.get<double>());
        } else {
            // Skipped: the key keeps its default, if it has one.
            const auto known = kDefaults.find(k);
            // Nulls, arrays and objects arrive here. With "a" set to null, the source must be the
            // registered default; an unregistered key set to null must report neither the remote
            // source nor the default one.
            const fb::ConfigValue seen = config.GetValue(k);
            FUZZ_CHECK(seen.source != fb::ValueSource::RemoteValue,
                       "a value of another kind was taken");
            FUZZ_CHECK((known != kDefaults.end()) == (seen.source == fb::ValueSource::DefaultValue),
                       "a skipped key lost its default");
        }
    }
    // The loop above visits only keys in the reply, so absent defaults are checked here. A reply
    // holding just "a" leaves the other three to test.
    for (const auto& [key, fallback] : kDefaults) {
        if (root.contains(key)) continue;
        FUZZ_CHECK(config.GetValue(key).source == fb::ValueSource::DefaultValue,
                   "a key the reply lacks lost its default");
    }
    return 0;
}

/*
 * Brings server-side settings into the game: the service's threads register defaults and fetch,
 * and the main thread waits for the result and hands it out. Start hooks InitializeFirebase to the
 * initializer's worker-thread event; from there the chain runs through FetchDataAsync and
 * FetchComplete to OnDataLoaded, which sets an atomic flag. WaitInit polls that flag on the main
 * thread and then runs the callbacks. The two sides meet only in the Shared block, whose maps and
 * lists need its mutex, while the queue of waiting actions has no lock and belongs to the main
 * thread. GetValue checks the text of a setting before it converts it, so a malformed setting
 * gives the reader's own default.
 */
#include "services/consent_config/FirebaseRemoteConfigController.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <string_view>

#include "engine/platform/Log.h"
#include "engine/platform/Settings.h"
#include "sdk/firebase/RemoteConfig.h"
#include "services/consent_config/FirebaseInitializer.h"

namespace services {
namespace {

using sdk::firebase::RemoteConfig;

constexpr const char* kPrefix = "### [FirebaseRemote]: ";

// The result is a view into the caller's characters, so it must not outlive them. For " 42\n" the
// first kept index is 1 and the last is 2, which gives a length of 2; text of white space alone
// gives an empty view.
std::string_view TrimSpace(std::string_view s) {
    constexpr std::string_view kSpace = " \t\n\v\f\r";
    const std::size_t first = s.find_first_not_of(kSpace);
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(kSpace) - first + 1);
}

// A decimal integer with an optional sign and surrounding white space, in range of T.
template <class T>
std::optional<T> ParseInteger(std::string_view text) {
    std::string_view s = TrimSpace(text);
    // from_chars accepts a leading minus but no plus, so the plus is dropped by hand. "+5" becomes
    // "5", while "+-5" keeps its plus and is refused instead of being read as -5.
    if (s.size() > 1 && s[0] == '+' && s[1] != '-') s.remove_prefix(1);
    T value{};
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    // The whole text has to be used up, so "12abc" and "3.5" are no integers. A number outside T
    // fails through ec: "2147483648" gives no int32_t.
    if (s.empty() || ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return value;
}

// A finite number in the invariant form: optional sign, digits with a decimal point,
// optional exponent, surrounding white space.
template <class T>
std::optional<T> ParseReal(std::string_view text) {
    std::string_view s = TrimSpace(text);
    if (s.size() > 1 && s[0] == '+' && s[1] != '-') s.remove_prefix(1);
    // from_chars would also take "inf" and "nan", which no setting means.
    if (s.empty() || !std::all_of(s.begin(), s.end(), [](char c) {
            // This filter looks only at the characters, not at their order; a jumble such as "1-2"
            // passes here and is refused below, where from_chars stops before the end. A comma is
            // refused here, so a caller that allows one has to replace it first.
            return (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' ||
                   c == 'E';
        })) {
        return std::nullopt;
    }
    T value{};
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

// Whether the service's boolean reading of `text` means what the text says.
bool IsBooleanText(std::string_view text) {
    // Works on a lowered copy and compares whole words: " TRUE " matches "true", while "10" and
    // "2" match nothing. Only ASCII letters are lowered, so the result does not depend on the
    // locale.
    std::string s(TrimSpace(text));
    for (char& c : s) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    static constexpr std::string_view kWords[] = {"1", "true",  "t", "yes", "y", "on",
                                                  "0", "false", "f", "no",  "n", "off"};
    return std::find(std::begin(kWords), std::end(kWords), s) != std::end(kWords);
}

// A log line shows outside text on one line and not without end.
std::string Printable(std::string_view s) {
    std::string out(s.substr(0, 100));
    for (char& c : out) {
        // Without the cast, bytes from 0x80 up would be negative where char is signed, and
        // non-English text would turn into question marks.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    }
    return out;
}

std::map<std::string, sdk::firebase::DefaultValue> ForService(
    const std::map<std::string, std::variant<std::string, bool>>& defaults) {
    std::map<std::string, sdk::firebase::DefaultValue> out;
    for (const auto& [key, value] : defaults) {
        // The visitor unpacks each variant, so the service's value is built from a plain string or
        // bool.
        std::visit([&out, &name = key](const auto& v) { out.emplace(name, v); }, value);
    }
    return out;
}

}  // namespace

void FirebaseRemoteConfigController::AwakeSingleton() {
    SetIsLog(engine::Settings::GetBool("services.remote_config.log", false));
}

void FirebaseRemoteConfigController::Start() {
    {
        // The scene's list is copied before the handler is added, because the handler reads the
        // copy on another thread. Entries put into defaultData after this point are not
        // registered.
        std::lock_guard lock(shared_->mutex);
        shared_->defaultData = defaultData;
    }
    // The event is raised once and does not replay, so the handler must be in place before the
    // dependency check succeeds. Without an initializer nothing here begins a fetch, and WaitInit
    // goes on waiting.
    if (FirebaseInitializer* initializer = FirebaseInitializer::instance()) {
        initializer_ = engine::MakeRef(initializer);
        // The handler captures the shared block and not the controller, so it can still run on the
        // worker thread while the controller is being destroyed.
        initializedToken_ = initializer->onFirebaseInitializedFirebaseThread.Add(
            [shared = shared_] { InitializeFirebase(shared); });
    }
    StartRoutine(WaitInit());
}

void FirebaseRemoteConfigController::OnDestroySingleton() {
    // The initializer may be destroyed first; the reference then gives null and there is no
    // handler left to remove.
    if (FirebaseInitializer* initializer = initializer_.get()) {
        initializer->onFirebaseInitializedFirebaseThread.Remove(initializedToken_);
    }
}

void FirebaseRemoteConfigController::Log(const Shared& shared, const std::string& msg) {
    if (shared.isLog) engine::Log(kPrefix + msg);
}

void FirebaseRemoteConfigController::InitializeFirebase(const std::shared_ptr<Shared>& shared) {
    Log(*shared, "InitializeFirebase");
    std::vector<FirebaseRemoteDefaultData> data;
    {
        // The list is copied and the lock released before the loop, because AddDefaultValue locks
        // the same mutex and a std::mutex cannot be locked twice by one thread.
        std::lock_guard lock(shared->mutex);
        data = shared->defaultData;
    }
    for (const FirebaseRemoteDefaultData& entry : data) {
        Log(*shared, "Add Def " + entry.key + " " + entry.value);
        AddDefaultValue(*shared, entry.key, entry.value, /*handOver=*/true);
    }
    // The built-in defaults come after the scene's, and the first value for a key stays: a scene
    // entry "5" for rewarded_count_1 keeps this "2" out. They are not handed over one by one, as
    // the call below passes the complete map.
    AddDefaultValue(*shared, KEY_REWARDED_COUNT, std::string("2"), /*handOver=*/false);
    AddDefaultValue(*shared, KEY_SESSION_LEGTH_TO_INVOKE_BONUS, std::string("10"), false);
    AddDefaultValue(*shared, KEY_IS_PART_OF_BONUS_EXPERIMENT, false, false);
    {
        std::lock_guard lock(shared->mutex);
        // The mutex is held during the hand-over so that maps reach the service in the order they
        // grew. Otherwise AddDefault on another thread could pass a newer map first and this older
        // one after it.
        RemoteConfig::DefaultInstance().SetDefaultsAsync(ForService(shared->defaults));
    }
    Log(*shared, "RemoteConfig configured and ready!");
    FetchDataAsync(shared);
}

void FirebaseRemoteConfigController::FetchDataAsync(const std::shared_ptr<Shared>& shared) {
    Log(*shared, "Fetching data...");
    RemoteConfig::DefaultInstance().FetchAsync(
        0.0, [shared](const sdk::firebase::FetchTask& task) { FetchComplete(shared, task); });
}

void FirebaseRemoteConfigController::FetchComplete(const std::shared_ptr<Shared>& shared,
                                                   const sdk::firebase::FetchTask& fetchTask) {
    using sdk::firebase::FetchFailureReason;
    using sdk::firebase::LastFetchStatus;
    // The task's flags choose only this log line. What happens next depends on the status that the
    // service reports in Info().
    if (fetchTask.IsCanceled) {
        Log(*shared, "Fetch canceled.");
    } else if (fetchTask.IsFaulted) {
        Log(*shared, "Fetch encountered an error.");
    } else if (fetchTask.IsCompleted) {
        Log(*shared, "Fetch completed successfully!");
    }
    RemoteConfig& config = RemoteConfig::DefaultInstance();
    const sdk::firebase::ConfigInfo info = config.Info();
    // Only Success leads to OnDataLoaded. After Failure or Pending isUpdated stays false, so
    // WaitInit keeps waiting and the queued actions do not run.
    switch (info.lastFetchStatus) {
        case LastFetchStatus::Success:
            config.ActivateAsync();
            engine::Log("Remote data loaded and ready (last fetch time " +
                        info.fetchTime.ToInvariantString() + ").");
            OnDataLoaded(*shared);
            break;
        case LastFetchStatus::Failure:
            if (info.lastFetchFailureReason == FetchFailureReason::Throttled) {
                engine::LogError("Fetch throttled until " +
                                 info.throttledEndTime.ToInvariantString());
            } else if (info.lastFetchFailureReason == FetchFailureReason::Error) {
                engine::LogError("Fetch failed for unknown reason");
            }
            break;
        case LastFetchStatus::Pending:
            engine::Log("Latest Fetch call still pending.");
            break;
    }
}

void FirebaseRemoteConfigController::OnDataLoaded(Shared& shared) {
    Log(shared, "Data loaded!");
    // This store is the signal to the main thread: WaitInit polls it, and ExecuteWhenInited and
    // the cached values test it. It has to stay the last step of the worker's chain.
    shared.isUpdated = true;
}

void FirebaseRemoteConfigController::AddDefaultValue(Shared& shared, const std::string& key,
                                                     std::variant<std::string, bool> value,
                                                     bool handOver) {
    std::lock_guard lock(shared.mutex);
    // A key that is already there keeps its value, and nothing is handed over. An AddDefault made
    // before InitializeFirebase therefore outranks both the scene's entry and the built-in one for
    // that key.
    if (!shared.defaults.emplace(key, std::move(value)).second) return;
    if (handOver) RemoteConfig::DefaultInstance().SetDefaultsAsync(ForService(shared.defaults));
}

void FirebaseRemoteConfigController::AddDefault(const std::string& key, const std::string& value) {
    AddDefaultValue(*shared_, key, value, /*handOver=*/true);
}

void FirebaseRemoteConfigController::ExecuteWhenInited(std::function<void()> a) {
    // The flag turns true on a worker thread, possibly before WaitInit wakes. An action passed in
    // that gap runs at once, ahead of onUpdated and of the actions already queued.
    if (isUpdated()) {
        if (a) a();
        return;
    }
    _waitInitTasks.push_back(std::move(a));
}

// Polled in every frame that runs; an idle game wakes at least once a second, so a fetch
// that never succeeds keeps no frames running.
engine::Routine FirebaseRemoteConfigController::WaitInit() {
    // A named wait: GCC 12 destroys a lambda with captures twice when it is a temporary inside
    // the co_await expression.
    engine::WaitIdleUntil updated{[shared = shared_] { return shared->isUpdated.load(); }};
    co_await std::move(updated);
    // Value-triggered actions come first, then onUpdated, then the queue, so a queued action can
    // rely on the handlers of both having run.
    CallOnFetched();
    onUpdated.Raise();
    while (!_waitInitTasks.empty()) {
        // The task leaves the queue before it runs. If it calls ExecuteWhenInited itself,
        // isUpdated is already true and the nested action runs at once instead of being queued.
        std::function<void()> task = std::move(_waitInitTasks.front());
        _waitInitTasks.pop_front();
        if (task) task();
    }
}

void FirebaseRemoteConfigController::CallOnFetched() {
    Log("CallOnFetched");
    for (OnInitAction& entry : onUpdatedAct) {
        // The comparison is exact, without trimming or conversion: valueCheck "1" is not met by
        // "true", although GetValue counts both as boolean text.
        if (RemoteConfig::DefaultInstance().GetValue(entry.key).StringValue() == entry.valueCheck) {
            Log("event " + entry.key + " is triggered! Value OK!");
            entry.action.Raise();
        } else {
            Log("event " + entry.key + " is NOT triggered! Value mismatch");
        }
    }
}

// Goes through the controller's own Log, so nothing is written while isLog is off.
void FirebaseRemoteConfigController::DisplayData() {
    Log("Current Data:");
    Log(std::string(KEY_REWARDED_COUNT) + " : " +
        std::to_string(RemoteConfig::DefaultInstance().GetValue(KEY_REWARDED_COUNT).LongValue()));
}

void FirebaseRemoteConfigController::WarnUnconverted(const std::string& key,
                                                     const std::string& text, const char* type) {
    {
        std::lock_guard lock(shared_->mutex);
        // The set holds keys only, so a second failure for the same key stays silent even when
        // another type was asked for. The lock ends before the line is written.
        if (!shared_->warnedKeys.insert(key).second) return;
    }
    engine::LogError(std::string(kPrefix) + "the value of " + Printable(key) + " (\"" +
                     Printable(text) + "\") is not " + type + "; its readers keep their default");
}

template <class T>
T FirebaseRemoteConfigController::GetValue(const std::string& key, T defValue) {
    Log("### getvalue " + key);
    RemoteConfig& config = RemoteConfig::DefaultInstance();
    const std::vector<std::string> keys = config.Keys();
    // The binary search relies on Keys() being in ascending order; in an unsorted list a known key
    // could be missed and read as its default.
    if (!std::binary_search(keys.begin(), keys.end(), key)) return defValue;
    const sdk::firebase::ConfigValue value = config.GetValue(key);
    const std::string& text = value.StringValue();
    // A value of another kind than the reader expects is a mistake on the server's side;
    // the reader's own default is the safe answer, not a 0 that means something else.
    auto fallback = [&](const char* type) {
        WarnUnconverted(key, text, type);
        return defValue;
    };
    if constexpr (std::is_same_v<T, std::string>) {
        return text;
    } else if constexpr (std::is_same_v<T, bool>) {
        return IsBooleanText(text) ? value.BooleanValue() : fallback("a boolean");
    } else if constexpr (std::is_same_v<T, std::int32_t>) {
        // Parsed straight to 32 bits instead of narrowing the service's long value: "3000000000"
        // gives the default and not a wrapped negative number.
        const std::optional<std::int32_t> parsed = ParseInteger<std::int32_t>(text);
        return parsed ? *parsed : fallback("a 32-bit integer");
    } else if constexpr (std::is_same_v<T, std::int64_t>) {
        // The parse serves only as a check here; the number returned is the service's own reading.
        return ParseInteger<std::int64_t>(text) ? value.LongValue() : fallback("an integer");
    } else if constexpr (std::is_same_v<T, float>) {
        // Only the float reader takes a comma as the decimal point: "1,5" gives 1.5, and "1,000"
        // gives 1, not a thousand. The same "1,5" read as double gives the default.
        std::string invariant = text;
        std::replace(invariant.begin(), invariant.end(), ',', '.');
        const std::optional<float> parsed = ParseReal<float>(invariant);
        return parsed ? *parsed : fallback("a number");
    } else {
        static_assert(std::is_same_v<T, double>,
                      "GetValue reads text, bool, int32, int64, "
                      "float or double");
        return ParseReal<double>(text) ? value.DoubleValue() : fallback("a number");
    }
}

// The template's body is visible only here, so each type needs its instantiation. A new type takes
// a branch in GetValue, a line here and an extern line in the header.
template std::string FirebaseRemoteConfigController::GetValue<std::string>(const std::string&,
                                                                           std::string);
template bool FirebaseRemoteConfigController::GetValue<bool>(const std::string&, bool);
template std::int32_t FirebaseRemoteConfigController::GetValue<std::int32_t>(const std::string&,
                                                                             std::int32_t);
template std::int64_t FirebaseRemoteConfigController::GetValue<std::int64_t>(const std::string&,
                                                                             std::int64_t);
template float FirebaseRemoteConfigController::GetValue<float>(const std::string&, float);
template double FirebaseRemoteConfigController::GetValue<double>(const std::string&, double);

}  // namespace services

/*
 * Keeps configuration values as text in three maps and reads them as numbers or booleans on
 * demand. FetchAsync picks a scripted outcome or the server, and a worker runs Conclude, which
 * fills fetched_ and records the result in info_. Fetched values stay out of GetValue until
 * ActivateAsync copies them to active_, which takes precedence over defaults_. One mutex guards
 * the maps and info_, and it is never held during the web request or a completion.
 */
#include "sdk/firebase/RemoteConfig.h"

#include <charconv>
#include <cmath>
#include <optional>

#include <nlohmann/json.hpp>

#include "engine/platform/Device.h"
#include "engine/platform/Http.h"
#include "engine/platform/Log.h"
#include "engine/platform/Settings.h"
#include "sdk/firebase/Script.h"
#include "sdk/firebase/Workers.h"

namespace sdk::firebase {
namespace {

std::string_view TrimSpace(std::string_view s) {
    constexpr std::string_view kSpace = " \t\n\v\f\r";
    const std::size_t first = s.find_first_not_of(kSpace);
    if (first == std::string_view::npos) return {};
    // For "  12 " the first kept index is 2 and the last 3, so the length is 3 - 2 + 1 = 2.
    return s.substr(first, s.find_last_not_of(kSpace) - first + 1);
}

// from_chars takes a minus but no plus.
std::string_view SkipPlus(std::string_view s) {
    // "+5" becomes "5". "+-5" keeps its plus so that from_chars refuses it instead of reading -5.
    if (s.size() > 1 && s[0] == '+' && s[1] != '-') s.remove_prefix(1);
    return s;
}

// Changes ASCII letters only, so the result does not depend on the locale.
std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

// Outside text in a log line stays on one line.
std::string Printable(std::string_view s) {
    std::string out(s.substr(0, 200));
    for (char& c : out) {
        // Without the cast, bytes of 0x80 and above would be negative where char is signed, and
        // would be replaced too.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    }
    return out;
}

std::string TextOf(const DefaultValue& value) {
    struct Visit {
        std::string operator()(const std::string& s) const { return s; }
        std::string operator()(bool b) const { return b ? "true" : "false"; }
        std::string operator()(std::int64_t i) const { return std::to_string(i); }
        // JSON text keeps a double short and exact: 0.5 gives "0.5", where std::to_string would
        // give "0.500000". A whole 1.0 gives "1.0", which LongValue reads as 0.
        std::string operator()(double d) const { return nlohmann::json(d).dump(); }
    };
    return std::visit(Visit{}, value);
}

using Values = std::map<std::string, std::string, std::less<>>;

}  // namespace

std::optional<Values> ParseFetchReply(std::string_view body, std::string& reason) {
    // With exceptions off, a malformed body comes back as a discarded value, tested next.
    nlohmann::json root = nlohmann::json::parse(body, nullptr, /*allow_exceptions=*/false);
    if (root.is_discarded() || !root.is_object()) {
        reason = "the reply is not a JSON object";
        return std::nullopt;
    }
    Values values;
    for (const auto& [key, value] : root.items()) {
        if (value.is_string()) {
            values[key] = value.get<std::string>();
        } else if (value.is_number()) {
            // The parsed number is written anew, so 1.50 in the reply becomes "1.5".
            values[key] = value.dump();
        } else if (value.is_boolean()) {
            values[key] = value.get<bool>() ? "true" : "false";
        } else {
            engine::LogError("remote config: the value of '" +
                             engine::log::Excerpt(Printable(key), 256) + "' is " +
                             value.type_name() + ", not text, a number or a boolean; skipped");
        }
    }
    return values;
}

std::int64_t ConfigValue::LongValue() const {
    const std::string_view s = SkipPlus(TrimSpace(text));
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    // The whole text must be consumed: "12abc" and "12.0" give 0, as does a number out of range.
    // Callers cannot tell these from a real 0.
    return ec == std::errc() && end == s.data() + s.size() && !s.empty() ? value : 0;
}

double ConfigValue::DoubleValue() const {
    const std::string_view s = SkipPlus(TrimSpace(text));
    double value = 0.0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    const bool whole = ec == std::errc() && end == s.data() + s.size() && !s.empty();
    // from_chars also accepts "inf" and "nan"; the finite test turns them into 0.
    return whole && std::isfinite(value) ? value : 0.0;
}

bool ConfigValue::BooleanValue() const {
    const std::string s = Lower(TrimSpace(text));
    return s == "1" || s == "true" || s == "t" || s == "yes" || s == "y" || s == "on";
}

FetchOutcome FetchOutcome::Succeeds(std::map<std::string, std::string> values) {
    FetchOutcome outcome;
    outcome.kind = Kind::Success;
    outcome.values = std::move(values);
    return outcome;
}

FetchOutcome FetchOutcome::Throttled(engine::DateTime until) {
    FetchOutcome outcome;
    outcome.kind = Kind::Throttled;
    outcome.throttledUntil = until;
    return outcome;
}

// Sets the kind alone: values stay empty and throttledUntil keeps its default.
FetchOutcome FetchOutcome::Of(Kind kind) {
    FetchOutcome outcome;
    outcome.kind = kind;
    return outcome;
}

RemoteConfig& RemoteConfig::DefaultInstance() {
    // Never destroyed: a worker may still finish a fetch while the process exits.
    static RemoteConfig* instance = new RemoteConfig;
    return *instance;
}

void RemoteConfig::SetDefaultsAsync(const std::map<std::string, DefaultValue>& defaults) {
    Values texts;
    // Converted before locking, so readers wait only for the move below.
    for (const auto& [key, value] : defaults) texts[key] = TextOf(value);
    std::lock_guard lock(mutex_);
    defaults_ = std::move(texts);
}

void RemoteConfig::FetchAsync(double cacheExpirationSeconds,
                              std::function<void(const FetchTask&)> done) {
    detail::Script& script = detail::GetScript();
    FetchOutcome outcome;
    double latency = 0.0;
    {
        std::lock_guard lock(script.mutex);
        ++script.fetchesStarted;
        if (!script.fetchOutcomes.empty()) {
            // Taken at the call, not on the worker, so scripted outcomes match the order of
            // FetchAsync calls even if the workers finish in another order.
            outcome = std::move(script.fetchOutcomes.front());
            script.fetchOutcomes.pop_front();
        }
        latency = script.fetchLatency.value_or(
            engine::Settings::GetDouble("sdk.firebase.fetch_latency_seconds", 0.0));
    }
    detail::RunOnWorker([this, outcome = std::move(outcome), latency, cacheExpirationSeconds,
                         done = std::move(done)](const std::atomic<bool>& stop) {
        if (!detail::SleepUnlessStopped(latency, stop)) return;
        bool stopped = false;
        const FetchTask task = Conclude(outcome, cacheExpirationSeconds, stop, stopped);
        // Once a stop is requested `done` is not called, even if Conclude has already stored a
        // result.
        if (stopped || stop) return;
        if (done) done(task);
    });
}

// Locks mutex_ itself, so callers must have released it: std::mutex cannot be locked twice by one
// thread. The three fields change together, so Info never returns a mix of two fetches.
void RemoteConfig::EndFetch(LastFetchStatus status, FetchFailureReason reason) {
    std::lock_guard lock(mutex_);
    info_.lastFetchStatus = status;
    info_.lastFetchFailureReason = reason;
    info_.fetchTime = engine::DateTime::UtcNow();
}

// Runs on the worker and returns the task for `done`. An ordinary failure leaves IsCanceled and
// IsFaulted false, so a completion learns of it from Info. `stopped` is set when the request was
// cut short, and then nothing is recorded.
FetchTask RemoteConfig::Conclude(const FetchOutcome& outcome, double cacheExpirationSeconds,
                                 const std::atomic<bool>& stop, bool& stopped) {
    using Kind = FetchOutcome::Kind;
    FetchTask task;
    // Captures `task` by reference, so a flag set just before the call is in the returned copy.
    // Earlier fetched values are left in place.
    auto fail = [&](const std::string& reason) {
        engine::LogError("remote config: fetch failed: " + reason);
        EndFetch(LastFetchStatus::Failure, FetchFailureReason::Error);
        return task;
    };
    auto succeed = [&](Values values) {
        {
            std::lock_guard lock(mutex_);
            // Stored before the status changes, so whoever sees Success can already activate these
            // values.
            fetched_ = std::move(values);
        }
        EndFetch(LastFetchStatus::Success, FetchFailureReason::None);
        return task;
    };
    switch (outcome.kind) {
        case Kind::Success:
            return succeed(Values(outcome.values.begin(), outcome.values.end()));
        case Kind::Error:
            return fail("scripted error");
        case Kind::Throttled: {
            {
                std::lock_guard lock(mutex_);
                // Set before EndFetch, so a reader that sees Throttled also finds its end time.
                info_.throttledEndTime = outcome.throttledUntil;
            }
            EndFetch(LastFetchStatus::Failure, FetchFailureReason::Throttled);
            return task;
        }
        case Kind::Pending:
            EndFetch(LastFetchStatus::Pending, FetchFailureReason::None);
            return task;
        case Kind::Cancelled:
            task.IsCanceled = true;
            return fail("cancelled");
        case Kind::Faulted:
            task.IsFaulted = true;
            return fail("faulted");
        case Kind::Server:
            break;
    }

    // Only unscripted fetches reach the cache test. With 3600 seconds and a success at 10:00, a
    // call at 10:59 returns without a request and leaves info_ alone, while one at 11:00 asks the
    // server. A clock set back to before fetchTime also asks, as does a last status other than
    // Success.
    if (cacheExpirationSeconds > 0.0) {
        std::lock_guard lock(mutex_);
        const engine::DateTime now = engine::DateTime::UtcNow();
        const bool fresh = info_.lastFetchStatus == LastFetchStatus::Success &&
                           now >= info_.fetchTime &&
                           now < info_.fetchTime.AddSeconds(cacheExpirationSeconds);
        if (fresh) return task;
    }
    const std::string url = engine::Settings::GetString("sdk.firebase.remote_config_url", "");
    if (url.empty()) return fail("no server is set (sdk.firebase.remote_config_url)");
    if (engine::Device::internetReachability() == engine::NetworkReachability::NotReachable) {
        return fail("no network");
    }
    const engine::HttpResponse reply = engine::Http::GetBlocking(url, {}, std::nullopt, &stop);
    // Tested before the reply is read, so a stopped request is not recorded as a failure.
    if (stop) {
        stopped = true;
        return task;
    }
    if (reply.status != 200) {
        // Status 0 has no HTTP code to show, so the reply's own error is logged; a 404 gives "HTTP
        // 404".
        return fail(reply.status == 0 ? reply.error : "HTTP " + std::to_string(reply.status));
    }
    if (!reply.error.empty()) return fail(reply.error);
    std::string reason;
    std::optional<Values> values = ParseFetchReply(reply.body, reason);
    if (!values) return fail(reason);
    return succeed(std::move(*values));
}

void RemoteConfig::ActivateAsync() {
    std::lock_guard lock(mutex_);
    // Replaces the whole map, so a key absent from the last fetch falls back to its default. It is
    // a copy because Keys still reads fetched_. Before a first successful fetch this leaves
    // active_ empty.
    active_ = fetched_;
}

ConfigInfo RemoteConfig::Info() const {
    std::lock_guard lock(mutex_);
    return info_;
}

std::vector<std::string> RemoteConfig::Keys() const {
    std::lock_guard lock(mutex_);
    Values all = defaults_;
    // insert keeps existing entries, which is harmless as only the keys are used. A key fetched
    // but not yet activated is listed, though GetValue still gives its default or the empty value.
    all.insert(fetched_.begin(), fetched_.end());
    all.insert(active_.begin(), active_.end());
    std::vector<std::string> keys;
    keys.reserve(all.size());
    for (const auto& [key, value] : all) keys.push_back(key);
    return keys;
}

ConfigValue RemoteConfig::GetValue(std::string_view key) const {
    std::lock_guard lock(mutex_);
    // An active value wins even when its text is empty.
    if (auto it = active_.find(key); it != active_.end()) {
        return {it->second, ValueSource::RemoteValue};
    }
    if (auto it = defaults_.find(key); it != defaults_.end()) {
        return {it->second, ValueSource::DefaultValue};
    }
    return {};
}

void RemoteConfig::Clear() {
    std::lock_guard lock(mutex_);
    defaults_.clear();
    fetched_.clear();
    active_.clear();
    info_ = ConfigInfo{};
}

}  // namespace sdk::firebase

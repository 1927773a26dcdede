#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/platform/DateTime.h"

namespace sdk::firebase {

enum class LastFetchStatus { Success = 0, Failure = 1, Pending = 2 };
enum class FetchFailureReason { None = 0, Throttled = 1, Error = 2 };
// Where a value came from: none (the empty static value), a default, or the server.
enum class ValueSource { StaticValue = 0, DefaultValue = 1, RemoteValue = 2 };

struct ConfigInfo {
    LastFetchStatus lastFetchStatus = LastFetchStatus::Pending;
    FetchFailureReason lastFetchFailureReason = FetchFailureReason::None;
    engine::DateTime fetchTime;         // when the last fetch ended (UTC)
    engine::DateTime throttledEndTime;  // after a throttled fetch (UTC)
};

// One value with the service's own readings of its text.
struct ConfigValue {
    std::string text;
    ValueSource source = ValueSource::StaticValue;

    const std::string& StringValue() const { return text; }
    // A decimal integer (sign and surrounding white space allowed) in range, else 0.
    std::int64_t LongValue() const;
    // A finite decimal number (sign, point, exponent, surrounding white space), else 0.
    double DoubleValue() const;
    // True for "1", "true", "t", "yes", "y" and "on" in any letter case; false otherwise.
    bool BooleanValue() const;
};

// How a fetch ended, as its completion sees it. A cancelled or faulted task is also
// completed, so a reader tests the first two first.
struct FetchTask {
    bool IsCanceled = false;
    bool IsFaulted = false;
    bool IsCompleted = true;
};

// A scripted end for one fetch (TestController::ScriptNextFetch); Server asks the server.
struct FetchOutcome {
    enum class Kind { Server, Success, Error, Throttled, Pending, Cancelled, Faulted };
    Kind kind = Kind::Server;
    std::map<std::string, std::string> values;  // Success: what the server sent
    engine::DateTime throttledUntil;            // Throttled

    static FetchOutcome Succeeds(std::map<std::string, std::string> values);
    static FetchOutcome Throttled(engine::DateTime until);
    static FetchOutcome Of(Kind kind);
};

using DefaultValue = std::variant<std::string, bool, std::int64_t, double>;

// A fetch reply's body as the fetched values: a JSON object of key -> value, text as is,
// numbers as their JSON text, booleans as "true"/"false"; values of other kinds are skipped
// with a log line. Nothing, with the reason, when the body is not a JSON object.
std::optional<std::map<std::string, std::string, std::less<>>> ParseFetchReply(
    std::string_view body, std::string& reason);

// The remote configuration store: defaults, the last fetched values and the active ones.
// Safe from any thread.
class RemoteConfig {
  public:
    // One shared instance per process.
    static RemoteConfig& DefaultInstance();

    // Replaces the defaults. Applied before it returns: the keys are known and readable at
    // once. Booleans read as "true"/"false", numbers as their decimal text.
    void SetDefaultsAsync(const std::map<std::string, DefaultValue>& defaults);
    // Fetches on a worker thread and runs `done` there. A cache expiration of 0 always asks
    // the server; a longer one answers from the last successful fetch while it is younger.
    // The server is settings sdk.firebase.remote_config_url, a JSON object of key -> value.
    void FetchAsync(double cacheExpirationSeconds, std::function<void(const FetchTask&)> done);
    // Makes the fetched values the active ones. Applied before it returns.
    void ActivateAsync();

    ConfigInfo Info() const;
    // Every key with a default, a fetched or an active value, sorted.
    std::vector<std::string> Keys() const;
    // The active value, else the default, else the empty static value.
    ConfigValue GetValue(std::string_view key) const;

    // Back to an empty store (TestController::Reset).
    void Clear();

  private:
    RemoteConfig() = default;
    FetchTask Conclude(const FetchOutcome& outcome, double cacheExpirationSeconds,
                       const std::atomic<bool>& stop, bool& stopped);
    void EndFetch(LastFetchStatus status, FetchFailureReason reason);

    mutable std::mutex mutex_;
    std::map<std::string, std::string, std::less<>> defaults_;
    std::map<std::string, std::string, std::less<>> fetched_;
    std::map<std::string, std::string, std::less<>> active_;
    ConfigInfo info_;
};

}  // namespace sdk::firebase

#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "kit/SingletonMono.h"

namespace sdk::firebase {
struct FetchTask;
}

namespace services {

class FirebaseInitializer;

// A default the scene registers.
struct FirebaseRemoteDefaultData {
    std::string key;
    std::string value;
};

// Raises `action` after the update when the key's text is exactly `valueCheck`.
struct OnInitAction {
    OnInitAction(std::string key, std::string valueCheck)
        : key(std::move(key)), valueCheck(std::move(valueCheck)) {}
    std::string key;
    std::string valueCheck;
    engine::Event<> action;
};

// Typed, defaulted access to the remote configuration. Once the service is available it
// registers the defaults and fetches once; a successful fetch is activated and sets
// isUpdated, and the main thread then runs the value-triggered actions, onUpdated and the
// actions queued by ExecuteWhenInited, once. A failed fetch is not retried: every reader
// keeps its own default for the run.
class FirebaseRemoteConfigController : public kit::SingletonMono<FirebaseRemoteConfigController> {
  private:
    // What the service's worker threads touch: they may finish after this object is gone.
    struct Shared {
        std::atomic<bool> isUpdated{false};
        std::atomic<bool> isLog{false};
        std::mutex mutex;  // guards the rest
        std::map<std::string, std::variant<std::string, bool>> defaults;
        std::vector<FirebaseRemoteDefaultData> defaultData;  // the scene's, taken at Start
        std::set<std::string> warnedKeys;                    // values that did not convert
    };
    std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();

  public:
    static constexpr const char* KEY_REWARDED_COUNT = "rewarded_count_1";
    static constexpr const char* KEY_SESSION_LEGTH_TO_INVOKE_BONUS =
        "sessionLenghtToInvokeBonusMessage";
    static constexpr const char* KEY_IS_PART_OF_BONUS_EXPERIMENT = "isPartOfBonusExperiment";

    bool isUpdated() const { return shared_->isUpdated; }
    // Raised once on the main thread after the update; a handler added later never runs, so
    // callers test isUpdated first.
    engine::Event<> onUpdated;

    // Scene data, filled before the object's first frame; may stay empty.
    std::vector<FirebaseRemoteDefaultData> defaultData;
    std::deque<OnInitAction> onUpdatedAct;

    // The controller's own log lines ("### [FirebaseRemote]: "); from setting
    // services.remote_config.log. The lines on how a fetch ended are written whatever it says.
    bool isLog() const { return shared_->isLog; }
    void SetIsLog(bool on) { shared_->isLog = on; }

    // Runs `a` at once when updated; otherwise after the update, in the order queued.
    void ExecuteWhenInited(std::function<void()> a);
    // Registers a default; the first value registered for a key wins. Safe from any thread,
    // and before the service is available.
    void AddDefault(const std::string& key, const std::string& value);
    // The key's value as T (text, bool, int32, int64, float or double), or `defValue` when
    // the key is unknown or its text does not convert cleanly to T.
    template <class T>
    T GetValue(const std::string& key, T defValue);
    std::string GetValue(const std::string& key, const char* defValue) {
        return GetValue<std::string>(key, defValue);
    }
    // Writes rewarded_count_1 to the log.
    void DisplayData();

  protected:
    void AwakeSingleton() override;
    void Start() override;
    void OnDestroySingleton() override;

  private:
    // On the service's threads, in this order; they hold the shared state, never `this`.
    static void InitializeFirebase(const std::shared_ptr<Shared>& shared);
    static void FetchDataAsync(const std::shared_ptr<Shared>& shared);
    static void FetchComplete(const std::shared_ptr<Shared>& shared,
                              const sdk::firebase::FetchTask& fetchTask);
    static void OnDataLoaded(Shared& shared);
    static void AddDefaultValue(Shared& shared, const std::string& key,
                                std::variant<std::string, bool> value, bool handOver);
    static void Log(const Shared& shared, const std::string& msg);

    // On the main thread.
    engine::Routine WaitInit();
    void CallOnFetched();
    void Log(const std::string& msg) const { Log(*shared_, msg); }
    // Once per key: its text does not read as `type`.
    void WarnUnconverted(const std::string& key, const std::string& text, const char* type);

    std::deque<std::function<void()>> _waitInitTasks;
    engine::Ref<FirebaseInitializer> initializer_;
    std::uint64_t initializedToken_ = 0;
};

extern template std::string FirebaseRemoteConfigController::GetValue<std::string>(
    const std::string&, std::string);
extern template bool FirebaseRemoteConfigController::GetValue<bool>(const std::string&, bool);
extern template std::int32_t FirebaseRemoteConfigController::GetValue<std::int32_t>(
    const std::string&, std::int32_t);
extern template std::int64_t FirebaseRemoteConfigController::GetValue<std::int64_t>(
    const std::string&, std::int64_t);
extern template float FirebaseRemoteConfigController::GetValue<float>(const std::string&, float);
extern template double FirebaseRemoteConfigController::GetValue<double>(const std::string&, double);

}  // namespace services

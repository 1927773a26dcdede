/*
 * Holds the shared script and lets tests steer and inspect it. Setters leave instructions that App
 * and RemoteConfig pick up when a check or fetch starts; getters return counts and messages under
 * the same mutex. Work already started keeps the answer and delay it was given.
 */
#include "sdk/firebase/TestController.h"

#include "sdk/firebase/Analytics.h"
#include "sdk/firebase/Script.h"
#include "sdk/firebase/Workers.h"

namespace sdk::firebase {

namespace detail {

Script& GetScript() {
    // Never destroyed: workers read it until they are stopped at exit.
    static Script* script = new Script;
    return *script;
}

}  // namespace detail

void TestController::Reset() {
    // Workers write to the store and the script, so they are stopped before either is cleared.
    // This also comes before locking script.mutex, which they take themselves.
    detail::StopWorkers();
    RemoteConfig::DefaultInstance().Clear();
    Analytics::SetAnalyticsCollectionEnabled(true);
    detail::Script& script = detail::GetScript();
    std::lock_guard lock(script.mutex);
    // A struct holding a mutex cannot be assigned as a whole, so each new field needs its own line
    // here.
    script.failNextChecks = 0;
    script.failStatus = DependencyStatus::UnavailableOther;
    script.dependencyLatency.reset();
    script.fetchLatency.reset();
    script.fetchOutcomes.clear();
    script.checksStarted = 0;
    script.fetchesStarted = 0;
    script.crashReady = false;
    script.crashLog.clear();
}

void TestController::FailNextDependencyChecks(int count, DependencyStatus status) {
    detail::Script& script = detail::GetScript();
    std::lock_guard lock(script.mutex);
    // Replaces what is left of an earlier count; 0 cancels it.
    script.failNextChecks = count;
    script.failStatus = status;
}

void TestController::SetDependencyLatency(double seconds) {
    detail::Script& script = detail::GetScript();
    std::lock_guard lock(script.mutex);
    // Zero is an override too: the setting applies only while this is empty.
    script.dependencyLatency = seconds;
}

void TestController::SetFetchLatency(double seconds) {
    detail::Script& script = detail::GetScript();
    std::lock_guard lock(script.mutex);
    script.fetchLatency = seconds;
}

void TestController::ScriptNextFetch(FetchOutcome outcome) {
    detail::Script& script = detail::GetScript();
    std::lock_guard lock(script.mutex);
    // Outcomes are used one per fetch. One of kind Server lets a single fetch through between
    // scripted ones.
    script.fetchOutcomes.push_back(std::move(outcome));
}

void TestController::WaitForWorkers() {
    // The qualifier matters: without it the method would call itself.
    detail::WaitForWorkers();
}

int TestController::DependencyChecks() {
    detail::Script& script = detail::GetScript();
    std::lock_guard lock(script.mutex);
    // Counted when a check starts, so it includes failed and unfinished ones.
    return script.checksStarted;
}

int TestController::Fetches() {
    detail::Script& script = detail::GetScript();
    std::lock_guard lock(script.mutex);
    return script.fetchesStarted;
}

std::vector<std::string> TestController::CrashLog() {
    detail::Script& script = detail::GetScript();
    std::lock_guard lock(script.mutex);
    return script.crashLog;
}

}  // namespace sdk::firebase

/*
 * Answers dependency checks from scripted failures, then settings, else Available. The answer and
 * delay are fixed under the script's lock when the check is called; a worker then waits, marks
 * crash reporting ready if the status allows, and reports.
 */
#include "sdk/firebase/App.h"

#include "engine/platform/Settings.h"
#include "sdk/firebase/Script.h"
#include "sdk/firebase/Workers.h"

namespace sdk::firebase {

std::string_view DependencyStatusName(DependencyStatus status) {
    switch (status) {
        case DependencyStatus::Available:
            return "Available";
        case DependencyStatus::UnavailableDisabled:
            return "UnavailableDisabled";
        case DependencyStatus::UnavailableInvalid:
            return "UnavailableInvalid";
        case DependencyStatus::UnavailableMissing:
            return "UnavailableMissing";
        case DependencyStatus::UnavailablePermission:
            return "UnavailablePermission";
        case DependencyStatus::UnavailableUpdateRequired:
            return "UnavailableUpdateRequired";
        case DependencyStatus::UnavailableUpdating:
            return "UnavailableUpdating";
        case DependencyStatus::UnavailableOther:
            return "UnavailableOther";
    }
    // Reached only by a value outside the enum.
    return "UnavailableOther";
}

void App::CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> done) {
    detail::Script& script = detail::GetScript();
    DependencyStatus status = DependencyStatus::Available;
    double latency = 0.0;
    {
        std::lock_guard lock(script.mutex);
        ++script.checksStarted;
        if (script.failNextChecks > 0) {
            --script.failNextChecks;
            // Scripted failures come first but still count as started checks. With the setting at
            // 2 and one scripted failure, check 1 gets the scripted status, check 2
            // UnavailableOther and check 3 Available.
            status = script.failStatus;
        } else if (script.checksStarted <=
                   engine::Settings::GetInt("sdk.firebase.dependency_fails", 0)) {
            status = DependencyStatus::UnavailableOther;
        }
        latency = script.dependencyLatency.value_or(
            engine::Settings::GetDouble("sdk.firebase.dependency_latency_seconds", 0.0));
    }
    detail::RunOnWorker([status, latency, done = std::move(done)](const std::atomic<bool>& stop) {
        // A stopped check ends without calling `done`.
        if (!detail::SleepUnlessStopped(latency, stop)) return;
        if (status == DependencyStatus::Available) {
            detail::Script& script = detail::GetScript();
            std::lock_guard lock(script.mutex);
            // Set before `done` runs, so the callback already finds Crashlytics ready. The lock
            // ends with this block, leaving the callback free to call Crashlytics::Log, which
            // takes the same mutex.
            script.crashReady = true;
        }
        if (done) done(status);
    });
}

}  // namespace sdk::firebase

#pragma once

#include <functional>
#include <string_view>

namespace sdk::firebase {

// Whether the service's components can run on this device; only Available lets it start.
enum class DependencyStatus {
    Available = 0,
    UnavailableDisabled,
    UnavailableInvalid,
    UnavailableMissing,
    UnavailablePermission,
    UnavailableUpdateRequired,
    UnavailableUpdating,
    UnavailableOther,
};

std::string_view DependencyStatusName(DependencyStatus status);

class App {
  public:
    // Checks, and would repair, what the service needs. `done` runs on a worker thread with
    // the status, after settings sdk.firebase.dependency_latency_seconds of real time. The
    // first sdk.firebase.dependency_fails checks of a run answer UnavailableOther.
    static void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> done);
};

}  // namespace sdk::firebase

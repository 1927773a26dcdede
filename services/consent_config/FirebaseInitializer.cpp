#include "services/consent_config/FirebaseInitializer.h"

#include <string>

#include "engine/platform/Log.h"
#include "kit/Flows.h"

namespace services {

using sdk::firebase::DependencyStatus;

void FirebaseInitializer::Start() {
    StartRoutine(Startup());
}

// Two frames first, so nothing of the service's start-up comes before the first picture.
// The answer arrives on a worker thread, which only sets flags; they are polled here in
// every frame that runs, and an idle game, which wakes at least once a second, sleeps on.
engine::Routine FirebaseInitializer::Startup() {
    co_await engine::NextFrame{};
    co_await engine::NextFrame{};
    _StartInit();
    std::shared_ptr<Shared> shared = shared_;
    for (;;) {
        // A named wait: GCC 12 destroys a lambda with captures twice when it is a temporary
        // inside the co_await expression.
        engine::WaitIdleUntil answered{
            [shared] { return shared->initialized || shared->retryDue; }};
        co_await std::move(answered);
        if (shared->initialized) break;
        // Delayed actions are main-thread work: the worker leaves the retry to this routine.
        shared->retryDue = false;
        kit::Flows::ActionDelayed(
            [self = engine::MakeRef(this)] {
                if (FirebaseInitializer* initializer = self.get()) initializer->_StartInit();
            },
            kRetrySeconds);
    }
    onFirebaseInitialized.Raise();
}

void FirebaseInitializer::_StartInit() {
    sdk::firebase::App::CheckAndFixDependenciesAsync([shared = shared_](DependencyStatus status) {
        shared->status = status;
        if (status != DependencyStatus::Available) {
            engine::LogError("Could not resolve all Firebase dependencies: " +
                             std::string(sdk::firebase::DependencyStatusName(status)));
            engine::Log("Retry in 3 seconds...");
            shared->retryDue = true;
            return;
        }
        shared->initialized = true;
        shared->onServiceThread.Raise();
    });
}

}  // namespace services

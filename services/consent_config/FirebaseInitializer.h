#pragma once

#include <atomic>
#include <memory>

#include "engine/core/Event.h"
#include "engine/core/Routine.h"
#include "kit/SingletonMono.h"
#include "sdk/firebase/App.h"

namespace services {

// Brings the app services up: two frames after the start it runs the dependency check, and
// retries it every 3 s until the service is available. Then it raises one event on the
// thread that delivered the answer and one on the main thread.
class FirebaseInitializer : public kit::SingletonMono<FirebaseInitializer> {
  private:
    // What the check's worker thread touches: it may answer after this object is gone.
    struct Shared {
        std::atomic<bool> initialized{false};
        std::atomic<sdk::firebase::DependencyStatus> status{
            sdk::firebase::DependencyStatus::UnavailableOther};
        std::atomic<bool> retryDue{false};
        engine::Event<> onMainThread;
        engine::Event<> onServiceThread;
    };
    std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();

  public:
    static constexpr double kRetrySeconds = 3.0;

    bool isFirebaseInitialized() const { return shared_->initialized; }
    // The last answer of the check; UnavailableOther until the first.
    sdk::firebase::DependencyStatus dependencyStatus() const { return shared_->status; }

    // Raised once, on the main thread, in the first frame after the check was available.
    engine::Event<>& onFirebaseInitialized = shared_->onMainThread;
    // Raised once, on the thread that delivered the available answer, right after
    // isFirebaseInitialized turned true.
    engine::Event<>& onFirebaseInitializedFirebaseThread = shared_->onServiceThread;

  protected:
    void Start() override;

  private:
    engine::Routine Startup();
    void _StartInit();
};

}  // namespace services

#pragma once

#include <cstdint>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace services {

class FirebaseInitializer;

// Notes when the app services are up, so crash reporting can run; the crash-reporting
// service itself collects.
class FirebaseCrashlytics : public engine::Behaviour {
  public:
    bool isFirebaseReady() const { return _isFirebaseReady; }

  protected:
    void Start() override;
    void OnDestroy() override;

  private:
    bool _isFirebaseReady = false;
    engine::Ref<FirebaseInitializer> initializer_;
    std::uint64_t initializedToken_ = 0;
};

}  // namespace services

#include "services/consent_config/FirebaseRemoteConfigController.h"

namespace services {

FirebaseRemoteConfigController* FirebaseRemoteConfigController::instance() {
    static FirebaseRemoteConfigController controller;
    return &controller;
}

bool FirebaseRemoteConfigController::GetValue(const std::string&, bool defaultValue) const {
    return defaultValue;
}

void FirebaseRemoteConfigController::ExecuteWhenInited(std::function<void()> action) {
    if (action) action();
}

}  // namespace services

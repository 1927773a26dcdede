#pragma once

#include <functional>
#include <string>

namespace services {

// Remote values with registered defaults. Until fetching is wired in, nothing is ever
// updated from the server, so every read gives its default.
class FirebaseRemoteConfigController {
  public:
    static FirebaseRemoteConfigController* instance();

    bool isUpdated() const { return false; }
    bool GetValue(const std::string& key, bool defaultValue) const;
    // Runs `action` once the controller is initialised: at once here.
    void ExecuteWhenInited(std::function<void()> action);
};

}  // namespace services

#pragma once

#include <string>
#include <utility>

#include "services/consent_config/FirebaseRemoteConfigController.h"

namespace services {

// One remote key read once, after the update, and kept for the rest of the run. Until the
// update each read gives the default and caches nothing.
template <class T>
class FirebaseRemoteCachedValue {
  public:
    FirebaseRemoteCachedValue(std::string key, T defValue)
        : _key(std::move(key)), _defValue(defValue), _value(defValue) {}

    T Value() {
        if (_isSet) return _value;
        FirebaseRemoteConfigController* remote = FirebaseRemoteConfigController::instance();
        if (remote == nullptr || !remote->isUpdated()) return _defValue;
        _value = remote->template GetValue<T>(_key, _defValue);
        _isSet = true;
        return _value;
    }
    bool IsSet() const { return _isSet; }

  private:
    std::string _key;
    T _defValue;
    T _value;
    bool _isSet = false;
};

}  // namespace services

#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ads/AdUnit.h"

namespace ads {
class AdNetworksManager;
}

namespace ads::AdNetworks {

// The units of one format: a default unit and custom ones picked by their label.
template <class T>
class AdUnits {
  public:
    std::shared_ptr<T> _adUnit = std::make_shared<T>();
    std::vector<std::shared_ptr<T>> _adUnitsCustom;

    // "" gives the default unit; otherwise the first custom unit with exactly that label, or
    // the default unit when none has it.
    T* GetAdUnit(const std::string& name) const {
        if (!name.empty()) {
            for (const auto& unit : _adUnitsCustom) {
                if (unit != nullptr && unit->_name == name) return unit.get();
            }
        }
        return _adUnit.get();
    }

    // The default unit first, then the custom ones in order.
    template <class F>
    void ForEach(F&& f) const {
        if (_adUnit != nullptr) f(*_adUnit);
        for (const auto& unit : _adUnitsCustom) {
            if (unit != nullptr) f(*unit);
        }
    }

    void Initialize(bool consent, AdNetworksManager* caller) {
        ForEach([&](T& unit) { unit.Initialize(consent, caller); });
    }
    void Dispose() {
        ForEach([](T& unit) { unit.Dispose(); });
    }

    bool isShowing() const {
        bool showing = false;
        ForEach(
            [&](const T& unit) { showing = showing || unit.loadStatus() == LoadStatus::showing; });
        return showing;
    }
    int countersShow() const {
        return Sum([](const T& u) { return u.counterShow; });
    }
    int countersClick() const {
        return Sum([](const T& u) { return u.counterClick; });
    }
    int countersShowTotal() const {
        return Sum([](const T& u) { return u.Total("show"); });
    }
    int countersClickTotal() const {
        return Sum([](const T& u) { return u.Total("click"); });
    }
    void CountersReset(bool isTotal) {
        ForEach([&](T& unit) { unit.CountersReset(isTotal); });
    }

    bool isNotReadyDebug() const { return _isNotReadyDebug; }
    void SetIsNotReadyDebug(bool on) {
        _isNotReadyDebug = on;
        ForEach([&](T& unit) { unit.isNotReadyDebug = on; });
    }

  protected:
    template <class F>
    int Sum(F&& f) const {
        int sum = 0;
        ForEach([&](const T& unit) { sum += f(unit); });
        return sum;
    }

    bool _isNotReadyDebug = false;
};

}  // namespace ads::AdNetworks

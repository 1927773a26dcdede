#pragma once

#include <memory>
#include <string>
#include <utility>

#include "ads/AdNetworkSelectorInitializerBase.h"
#include "engine/platform/Log.h"

namespace ads {

// One link of the initializer chain: waits for its condition (ConditionsMet), then passes the
// initialisation on to its target, at most once. A request that comes before the condition is
// remembered and carried out when the condition holds; so is none at all when
// isAutoInitOnConditions is set (the head of the chain, which nobody asks).
template <class T>
class AdnetworksInitializerBase : public AdNetworkSelectorInitializerBase<T> {
  public:
    bool isAutoInitOnConditions = false;
    bool isLog = true;

    void ConditionsMet() {
        Log("Conditions met");
        _isConditionsMet = true;
        if (isAutoInitOnConditions || _isInitializeReady) {
            Log("OnConditions init...");
            Initialize(_settings, true);
        }
    }

    void Initialize(bool GDPRConsent) override {
        _isInitializeReady = true;
        Log(std::string("Initialize gdpr: ") + engine::log::TrueFalse(GDPRConsent));
        if (!_isConditionsMet || _isInitializedAlready) return;
        Log("Initalize... 1");
        _isInitializedAlready = true;
        this->ad()->Initialize(GDPRConsent);
    }

    void Initialize(std::shared_ptr<AdNetworks::AdsSettings> settings, bool GDPRConsent) override {
        _isInitializeReady = true;
        _settings = std::move(settings);
        Log(std::string("Initialize +sett gdpr: ") + engine::log::TrueFalse(GDPRConsent));
        if (!_isConditionsMet || _isInitializedAlready) {
            Log(std::string("cond: ") + engine::log::TrueFalse(_isConditionsMet) +
                " initedAlre: " + engine::log::TrueFalse(_isInitializedAlready));
            return;
        }
        Log("Initalize... 2");
        _isInitializedAlready = true;
        this->ad()->Initialize(_settings, GDPRConsent);
    }

    bool isConditionsMet() const { return _isConditionsMet; }
    bool isInitializedAlready() const { return _isInitializedAlready; }

  protected:
    void Log(const std::string& message) const {
        if (isLog) engine::Log("###AdInit " + this->gameObject().name() + " : " + message);
    }

    std::shared_ptr<AdNetworks::AdsSettings> _settings;
    bool _isInitializeReady = false;
    bool _isConditionsMet = false;
    bool _isInitializedAlready = false;
};

}  // namespace ads

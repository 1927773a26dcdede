#pragma once

#include <string>
#include <utility>
#include <vector>

#include "sdk/firebase/Analytics.h"
#include "services/telemetry/GdprDependAnalyticsService.h"

namespace services {

class FirebaseInitializer;

// Analytics events to the app services' analytics, held until the services are initialised
// (and, unless it ignores consent, until analytics consent is given).
class FirebaseLogger
    : public GdprDependAnalyticsService<FirebaseLogger, std::vector<sdk::firebase::Parameter>> {
  public:
    using Parameters = std::vector<sdk::firebase::Parameter>;
    using Stats = std::vector<std::pair<std::string, std::string>>;

    // The analytics service's own names for an item's id and name.
    static constexpr const char* kParameterItemId = "item_id";
    static constexpr const char* kParameterItemName = "item_name";

    // When set, events wait for the app services.
    bool isDependencyResolve = true;

    bool isDependencyReady() { return CheckConditions(); }
    bool isFirebaseReady() const { return _isFirebaseReady; }
    static std::string GameId();

    void LogLevelComplete(int level, float time, const std::string& gamemode,
                          const std::string& difficulty);
    // isNewRecord is not sent.
    void SubmitScore(int score, bool isNewRecord);
    void SubmitAmount(int amount, bool isNewRecord);
    void SubmitScoreAmount(int score, int amount, bool isNewRecord);
    // Item id 0, "game_id", then one text parameter per pair in order, as event `_parameterName`.
    void SubmitCustomStats(const Stats& stats, const std::string& _parameterName);

    bool CheckConditions() override { return !isDependencyResolve || _isFirebaseReady; }

  protected:
    void AwakeSingleton() override;
    void Start() override;
    void OnDestroySingleton() override;
    void OnInitialization() override {}
    void SendEvent(const std::string& name, const Parameters& parameters) override;

  private:
    void SubmitLevelComplete(Parameters values);

    bool _isFirebaseReady = false;
    engine::Ref<FirebaseInitializer> initializer_;
    std::uint64_t initializedToken_ = 0;
};

}  // namespace services

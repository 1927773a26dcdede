/*
 * Builds level and custom events as parameter lists and passes them to the base class's LogEvent;
 * SendEvent is the step that hands an event to the analytics SDK. Each list opens with item id 0
 * and the game id, followed by the caller's values. Readiness is a flag set from the initializer's
 * event or its current state, and CheckConditions reports it to the base class.
 */
#include "services/telemetry/FirebaseLogger.h"

#include "engine/platform/Application.h"
#include "engine/platform/Log.h"
#include "services/consent_config/FirebaseInitializer.h"

namespace services {
namespace {

using sdk::firebase::Parameter;

constexpr const char* kLevelComplete = "level_complete";

// The invariant form of a float: "12.5", never "12,5".
std::string FloatText(float value) {
    std::string text = std::to_string(value);
    // to_string writes six decimals; the trailing zeros say nothing.
    if (text.find('.') != std::string::npos) {
        // "12.500000" becomes "12.5", while "3.000000" becomes "3." and then loses its point to
        // give "3". Text without a point, such as "inf", skips this, and so would "100", which
        // must keep its zeros.
        text.erase(text.find_last_not_of('0') + 1);
        if (text.back() == '.') text.pop_back();
    }
    return text;
}

}  // namespace

void FirebaseLogger::AwakeSingleton() {
    _name = "firebase-logger";
}

void FirebaseLogger::Start() {
    GdprDependAnalyticsService::Start();
    FirebaseInitializer* initializer = FirebaseInitializer::instance();
    if (initializer == nullptr) return;
    initializer_ = engine::MakeRef(initializer);
    initializedToken_ = initializer->onFirebaseInitialized.Add([self = engine::MakeRef(this)] {
        if (FirebaseLogger* logger = self.get()) logger->_isFirebaseReady = true;
    });
    // The event is raised once; a logger that comes after it reads the flag instead.
    if (initializer->isFirebaseInitialized()) _isFirebaseReady = true;
}

void FirebaseLogger::OnDestroySingleton() {
    // The base class cleans up first; the token is then removed only if the initializer still
    // exists, and zeroed so that it no longer names a subscription.
    GdprDependAnalyticsService::OnDestroySingleton();
    if (FirebaseInitializer* initializer = initializer_.get())
        initializer->onFirebaseInitialized.Remove(initializedToken_);
    initializedToken_ = 0;
}

std::string FirebaseLogger::GameId() {
    return engine::Application::identifier();
}

void FirebaseLogger::LogLevelComplete(int level, float time, const std::string& gamemode,
                                      const std::string& difficulty) {
    // The level name serves twice, as the item_name value and as the event name. The values travel
    // as text here, unlike the numeric ones from the Submit methods for scores and amounts.
    SubmitCustomStats({{kParameterItemName, kLevelComplete},
                       {"level", std::to_string(level)},
                       {"completition_time", FloatText(time)},
                       {"game_mode", gamemode},
                       {"difficulty", difficulty}},
                      kLevelComplete);
}

void FirebaseLogger::SubmitScore(int score, bool isNewRecord) {
    (void)isNewRecord;
    SubmitLevelComplete({{"score", score}});
}

void FirebaseLogger::SubmitAmount(int amount, bool isNewRecord) {
    (void)isNewRecord;
    SubmitLevelComplete({{"amount", amount}});
}

void FirebaseLogger::SubmitScoreAmount(int score, int amount, bool isNewRecord) {
    (void)isNewRecord;
    SubmitLevelComplete({{"score", score}, {"amount", amount}});
}

// The list is taken by value so its entries can be moved. SubmitScore(120, true) ends up as
// item_id 0, game_id, score 120.
void FirebaseLogger::SubmitLevelComplete(Parameters values) {
    Parameters list;
    list.reserve(values.size() + 2);
    list.emplace_back(kParameterItemId, 0);
    list.emplace_back("game_id", GameId());
    for (Parameter& value : values) list.push_back(std::move(value));
    LogEvent(kLevelComplete, std::move(list));
}

void FirebaseLogger::SubmitCustomStats(const Stats& stats, const std::string& _parameterName) {
    engine::Log("FirebaseLogger: Submit firebase stats");
    Parameters list;
    // Two extra places for the fixed parameters, so the list does not grow while it is filled.
    list.reserve(stats.size() + 2);
    list.emplace_back(kParameterItemId, 0);
    list.emplace_back("game_id", GameId());
    for (const auto& [name, value] : stats) list.emplace_back(name, value);
    LogEvent(_parameterName, std::move(list));
}

// No readiness test is made here; that belongs to CheckConditions, so a direct call would bypass
// the wait.
void FirebaseLogger::SendEvent(const std::string& name, const Parameters& parameters) {
    sdk::firebase::Analytics::LogEvent(name, parameters);
}

}  // namespace services

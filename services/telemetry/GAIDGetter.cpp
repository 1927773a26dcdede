/*
 * Asks the plug-in for two device ids and receives the answers as messages sent to this object's
 * name. The advertising id is stored on arrival but counts as set only after both consent
 * decisions, and then the queued tasks run; the app set id counts at once. A failed request clears
 * its flags and is repeated after a delay. Ids, flags and queue are static and outlive an
 * instance, whereas requests and waits need a live one.
 */
#include "services/telemetry/GAIDGetter.h"

#include <optional>
#include <utility>

#include "engine/core/GameObject.h"
#include "engine/platform/Log.h"
#include "engine/platform/Settings.h"
#include "kit/OrbLogger.h"
#include "sdk/gaid/GaidPlugin.h"
#include "services/consent_config/GDPRConsent.h"

namespace services {
namespace {

// A function-local static, built on first use, so the facade is shared by all callers and can be
// reset to force a new one.
std::optional<GAIDGetter::PluginFacade>& Facade() {
    static std::optional<GAIDGetter::PluginFacade> facade;
    return facade;
}

}  // namespace

engine::Result<GAIDGetter::PluginFacade> GAIDGetter::PluginFacade::Create(
    const engine::PluginActivity* activity) {
    if (activity == nullptr) return engine::Error{"No parent activity specified"};
    return PluginFacade{sdk::gaid::kPluginClass, activity};
}

engine::Status GAIDGetter::PluginFacade::GetGaid(const std::string& objectName) const {
    return engine::PlatformPlugins::CallStatic(qvxFacade, sdk::gaid::kGetGaid, currentActivity,
                                               {objectName});
}

engine::Status GAIDGetter::PluginFacade::GetAppSetId(const std::string& objectName) const {
    return engine::PlatformPlugins::CallStatic(qvxFacade, sdk::gaid::kGetAppSetId, currentActivity,
                                               {objectName});
}

void GAIDGetter::AwakeSingleton() {
    isLog = engine::Settings::GetBool("services.gaid.log", false);
    // The plug-in answers by object name: a name of its own reaches exactly this object.
    gameObject().SetName(gameObject().name() + "_" + std::to_string(creationOrder()));
    // The handlers are registered after the rename and before the first requests, so that an
    // answer finds both the name and its handler.
    OnMessage(sdk::gaid::kSubmitGaid, [this](const std::string& text) { SubmitGaid(text); });
    OnMessage(sdk::gaid::kSubmitGaidError,
              [this](const std::string& text) { SubmitGaidError(text); });
    OnMessage(sdk::gaid::kSubmitAppSetId,
              [this](const std::string& text) { SubmitAppSetId(text); });
    OnMessage(sdk::gaid::kSubmitAppSetIdError,
              [this](const std::string& text) { SubmitAppSetIdError(text); });
    _RetrieveGaid();
    _RetrieveAppSetId();
}

void GAIDGetter::OnDestroySingleton() {
    // Its answers and waits are gone with it; the next instance asks again.
    _isAdIdRetrieving = false;
    _isAppSetIdRetrieving = false;
}

void GAIDGetter::Log(std::string_view msg, bool isForce, bool isSensitive) {
    (void)isForce;
    // Without a live instance there is no isLog to read, so the line is dropped.
    if (const GAIDGetter* getter = live(); getter == nullptr || !getter->isLog) return;
    kit::OrbLogger::Log("UserIdGetter: " + std::string(msg), isSensitive);
}

std::string GAIDGetter::AdvertisingIdentifierToSend() {
    // Both tests are needed: the first says that the decisions were made, the second that they
    // were positive. A refusal therefore lets the queue run but yields an empty id here.
    return IsConsentSet() && IsGaidAllowed() ? advertisingIdentifier_ : std::string();
}

bool GAIDGetter::IsConsentSet() {
    const GDPRConsent* consent = GDPRConsent::live();
    const bool ads = consent != nullptr && consent->IsConsentAdsSet();
    const bool analytics = consent != nullptr && consent->IsConsentAnalyticsSet();
    Log(std::string("IsConsentSet = ") + engine::log::TrueFalse(ads) + " && " +
        engine::log::TrueFalse(analytics));
    return ads && analytics;
}

bool GAIDGetter::IsGaidAllowed() {
    const GDPRConsent* consent = GDPRConsent::live();
    return consent != nullptr && consent->IsConsentAds() && consent->IsConsentAnalytics();
}

void GAIDGetter::ExecuteOnAdvertisingId(std::function<void()> a) {
    Log("Enquque task");
    _q.push_back(std::move(a));
    CheckTasksExec();
}

void GAIDGetter::ExecuteOnAdvertisingId(std::function<void(const std::string&)> a) {
    Log("Enquque task()");
    if (a) {
        // The id is read when the task runs, not when it is queued, because at queuing time it may
        // still be empty.
        _q.push_back([a = std::move(a)] { a(advertisingIdentifier_); });
    } else {
        // An empty function still takes a place, so the call can restart retrieval like any other;
        // the drain loop skips it.
        _q.push_back({});
    }
    CheckTasksExec();
}

bool GAIDGetter::IsIdValid(std::string_view id) {
    // "00-00" and an empty text are invalid, while "0a-00" is valid because of the 'a'.
    return id.find_first_not_of(" -0") != std::string_view::npos;
}

void GAIDGetter::CheckTasksExec() {
    if (isAdverisingIdSet_) {
        Log("Executing tasks.");
        // Tasks queued by a task run in this same pass.
        while (!_q.empty()) {
            // The task is moved out and removed before it runs, because it may queue another and
            // re-enter this function. If A queues C while B waits, B and then C run inside A's
            // call, and the outer loop finds the queue empty.
            std::function<void()> task = std::move(_q.front());
            _q.pop_front();
            if (task) task();
        }
        return;
    }
    // The flag also stays true during the consent wait, so tasks queued then do not cause a second
    // request.
    if (_isAdIdRetrieving) return;
    // A queued task restarts retrieval after a failure.
    if (GAIDGetter* getter = instance()) {
        getter->_RetrieveGaid();
        getter->_RetrieveAppSetId();
    }
}

const GAIDGetter::PluginFacade* GAIDGetter::DefaultPlugin() {
    std::optional<PluginFacade>& facade = Facade();
    if (!facade) {
        engine::Result<PluginFacade> made =
            PluginFacade::Create(engine::PlatformPlugins::currentActivity());
        // A failure is not remembered: the next call looks for an activity again.
        if (!made) return nullptr;
        facade = std::move(made).value();
    }
    return &*facade;
}

void GAIDGetter::_RetrieveGaid() {
    GetGaid(gameObject().name());
}

void GAIDGetter::_RetrieveAppSetId() {
    GetAppSetId(gameObject().name());
}

void GAIDGetter::GetGaid(const std::string& name) {
    if (_isAdIdRetrieving || isAdverisingIdSet_) {
        Log("Advertising id already set or in progress");
        return;
    }
    Log("get default plugin...");
    const PluginFacade* plugin = DefaultPlugin();
    if (plugin == nullptr) {
        // As a plug-in error: logged, and asked again later.
        SubmitGaidError("No parent activity specified");
        return;
    }
    // Raised before the call, because the error path on the next lines clears it. Set afterwards,
    // it would stay true and block each retry.
    _isAdIdRetrieving = true;
    Log("Call GetGaid... name: " + name);
    if (engine::Status called = plugin->GetGaid(name); !called) SubmitGaidError(called.error());
}

void GAIDGetter::GetAppSetId(const std::string& name) {
    if (_isAppSetIdRetrieving || isAppSetIdSet_) {
        Log("AppSetId id already set or in progress");
        return;
    }
    Log("get default plugin...");
    const PluginFacade* plugin = DefaultPlugin();
    if (plugin == nullptr) {
        SubmitAppSetIdError("No parent activity specified");
        return;
    }
    isAppSetIdSet_ = false;
    _isAppSetIdRetrieving = true;
    Log("Call GetAppSetId... name: " + name);
    if (engine::Status called = plugin->GetAppSetId(name); !called) {
        SubmitAppSetIdError(called.error());
    }
}

void GAIDGetter::SubmitGaid(const std::string& value) {
    Log("Retrieved GAID: " + value, false, /*isSensitive=*/true);
    // The raw id is readable from now on, but isGaidSet() stays false until the consent wait ends.
    advertisingIdentifier_ = value;
    StartRoutine(WaitConsent());
}

engine::Routine GAIDGetter::WaitConsent() {
    while (!IsConsentSet()) {
        Log("_Wait Consent set...");
        co_await engine::WaitSeconds{kConsentPollSeconds};
    }
    // Both flags must change before the tasks are checked: the queue is drained only when the id
    // counts as set.
    _isAdIdRetrieving = false;
    isAdverisingIdSet_ = true;
    Log("Userid SET - OK");
    CheckTasksExec();
}

void GAIDGetter::SubmitGaidError(const std::string& errorMessage) {
    Log("Error retrieving gaid: " + errorMessage);
    // Cleared before the retry is scheduled, since GetGaid returns early while a request is marked
    // as out.
    _isAdIdRetrieving = false;
    isAdverisingIdSet_ = false;
    StartRoutine(RetryGaid());
}

engine::Routine GAIDGetter::RetryGaid() {
    Log("Retry in 5 seconds...");
    co_await engine::WaitSeconds{kRetrySeconds};
    // If a queued task has restarted retrieval during the delay, the guard in GetGaid turns this
    // call into a log line.
    _RetrieveGaid();
}

void GAIDGetter::SubmitAppSetId(const std::string& value) {
    Log("Retrieved AppSetId: " + value, false, /*isSensitive=*/true);
    appSetId_ = value;
    // No consent wait and no queue here: the app set id is final as soon as it arrives.
    _isAppSetIdRetrieving = false;
    isAppSetIdSet_ = true;
}

void GAIDGetter::SubmitAppSetIdError(const std::string& errorMessage) {
    Log("Error: retrieving AppSetId: " + errorMessage);
    isAppSetIdSet_ = false;
    _isAppSetIdRetrieving = false;
    StartRoutine(RetryAppSetId());
}

engine::Routine GAIDGetter::RetryAppSetId() {
    Log("Retry in 5 seconds...");
    co_await engine::WaitSeconds{kRetrySeconds};
    // Only this id is asked for again; the advertising id has its own retry and flags.
    _RetrieveAppSetId();
}

void GAIDGetter::ResetForTests() {
    isAdverisingIdSet_ = false;
    advertisingIdentifier_.clear();
    _isAdIdRetrieving = false;
    isAppSetIdSet_ = false;
    appSetId_.clear();
    _isAppSetIdRetrieving = false;
    _q.clear();
    // Dropping the facade makes the next request build one from the activity current at that time.
    Facade().reset();
}

}  // namespace services

#pragma once

#include <deque>
#include <functional>
#include <string>
#include <string_view>

#include "engine/core/Routine.h"
#include "engine/platform/PlatformPlugins.h"
#include "engine/platform/Result.h"
#include "kit/SingletonMono.h"

namespace services {

// Reads the device's advertising id and app set id from the maker's plug-in, once per run.
// The advertising id counts as set only once both consent decisions are made; work that needs
// it waits in a queue until then. Senders read it through the consent filter (gaid()), which
// is empty unless ads and analytics consent are both granted. The state is static, so it can
// be read before and without the instance. Main thread only.
//
// For a sender:
//   GAIDGetter::ExecuteOnAdvertisingId([] { Send(GAIDGetter::gaid()); });  // once it is set
//   if (!GAIDGetter::IsIdValid(GAIDGetter::gaid())) ...                      // nothing to send
class GAIDGetter : public kit::SingletonMono<GAIDGetter> {
  public:
    // The plug-in's handle: its class and the activity it reads the ids through.
    struct PluginFacade {
        std::string qvxFacade;  // the plug-in's class name
        const engine::PluginActivity* currentActivity = nullptr;

        // Fails with "No parent activity specified" without an activity.
        static engine::Result<PluginFacade> Create(const engine::PluginActivity* activity);
        engine::Status GetGaid(const std::string& objectName) const;
        engine::Status GetAppSetId(const std::string& objectName) const;
    };

    // The retry delay after a plug-in error, and the step of the consent wait.
    static constexpr double kRetrySeconds = 5.0;
    static constexpr double kConsentPollSeconds = 0.1;

    // "UserIdGetter: " lines; from the setting services.gaid.log (default false).
    bool isLog = false;

    // The advertising id to send: the raw id when consent is decided and both consents are
    // granted, else empty. gaid() and AndroidGaid() are the same.
    static std::string AdvertisingIdentifierToSend();
    static std::string gaid() { return AdvertisingIdentifierToSend(); }
    static std::string AndroidGaid() { return AdvertisingIdentifierToSend(); }
    static std::string IosIDFV() { return {}; }

    // Both consent decisions are made (logs each read).
    static bool IsConsentSet();
    // Ads and analytics consent are both granted.
    static bool IsGaidAllowed();
    // The advertising id is known and consent is decided: final for the run.
    static bool isGaidSet() { return isAdverisingIdSet_; }
    // The raw id as the plug-in answered it; empty before.
    static const std::string& AdvertisingIdentifier() { return advertisingIdentifier_; }
    static bool IsAppSetIdSet() { return isAppSetIdSet_; }
    static const std::string& AppSetId() { return appSetId_; }

    // Runs `a` once the advertising id is set: at once, inside the call, when it already is.
    static void ExecuteOnAdvertisingId(std::function<void()> a);
    // The same, handing `a` the raw id.
    static void ExecuteOnAdvertisingId(std::function<void(const std::string&)> a);
    static void ExecuteOnGaid(std::function<void()> a) { ExecuteOnAdvertisingId(std::move(a)); }

    // Not empty, and some character is not a space, '-' or '0'.
    static bool IsIdValid(std::string_view id);

    // The plug-in's answers, by message to this object.
    void SubmitGaid(const std::string& value);
    void SubmitGaidError(const std::string& errorMessage);
    void SubmitAppSetId(const std::string& value);
    void SubmitAppSetIdError(const std::string& errorMessage);

    // Runs the queued tasks once the id is set; otherwise asks the plug-in again unless a
    // request is out.
    static void CheckTasksExec();

    // "UserIdGetter: " + msg through the kit logger, when the instance's isLog is set.
    // A sensitive line (one that carries an id) is written only where the kit logger allows
    // sensitive data. `isForce` has no effect.
    static void Log(std::string_view msg, bool isForce = false, bool isSensitive = false);

    // Forgets every id, flag and queued task (tests).
    static void ResetForTests();

  protected:
    void AwakeSingleton() override;
    void OnDestroySingleton() override;

  private:
    void _RetrieveGaid();
    void _RetrieveAppSetId();
    void GetGaid(const std::string& name);
    void GetAppSetId(const std::string& name);
    // The facade, made on first use; nullptr (logged) without an activity.
    static const PluginFacade* DefaultPlugin();
    engine::Routine WaitConsent();
    engine::Routine RetryGaid();
    engine::Routine RetryAppSetId();

    static inline bool isAdverisingIdSet_ = false;
    static inline std::string advertisingIdentifier_;
    static inline bool _isAdIdRetrieving = false;
    static inline bool isAppSetIdSet_ = false;
    static inline std::string appSetId_;
    static inline bool _isAppSetIdRetrieving = false;
    static inline std::deque<std::function<void()>> _q;
};

}  // namespace services

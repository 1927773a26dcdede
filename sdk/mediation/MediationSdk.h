#pragma once

#include <string>
#include <string_view>

#include "engine/core/Event.h"

// Stand-in for the ad-mediation SDK: one static front, as the real SDK offers. This part
// covers start-up (the SDK key, initialisation, the configuration it reports) and the
// user-consent flag; ad formats grow on the same front.
namespace sdk::mediation {

// Whether a consent dialog applies to this user, as the SDK's service judges it. The
// numbers are the service's own.
enum class ConsentDialogState { Unknown = 0, Applies = 1, DoesNotApply = 2 };

// "not_applies", "applies" or "unknown" (the setting sdk.mediation.consent_dialog_state);
// any other text is Unknown, with a log line naming it.
ConsentDialogState ConsentDialogStateFromText(std::string_view text);
const char* ConsentDialogStateText(ConsentDialogState state);

// What the SDK delivers when it has initialised.
struct SdkConfiguration {
    ConsentDialogState consentDialogState = ConsentDialogState::Unknown;
};

// Main thread only, except the event's add and remove (safe from any thread).
class MediationSdk {
  public:
    // Raised on the main thread once initialisation has finished.
    static engine::Event<const SdkConfiguration&>& OnSdkInitialized();

    // The key the SDK identifies the app with: 86 characters of the URL-safe Base64 alphabet.
    static void SetSdkKey(std::string key);
    // Starts initialisation, which finishes after sdk.mediation.init_seconds of real time
    // (default 0.5). Asked again while it runs, nothing new starts; asked once it has
    // finished, the event is raised again on the next frame with the same configuration.
    static void InitializeSdk();
    static bool IsInitialized();
    // The configuration delivered by the last initialisation (Unknown before one).
    static SdkConfiguration configuration();

    static void SetHasUserConsent(bool hasConsent);
    static bool HasUserConsent();
    // Whether SetHasUserConsent was called since start (or the last reset).
    static bool IsUserConsentSet();

    // A key of the form the service accepts (86 characters of A-Z, a-z, 0-9, '-' and '_').
    static bool IsWellFormedSdkKey(std::string_view key);
};

// Scripts the SDK's answers in tests and puts it back to its starting state.
class TestController {
  public:
    // Not initialised, no key, no consent set, no scripted answers, no handlers, no host.
    static void Reset();
    // Overrides sdk.mediation.init_seconds.
    static void SetInitSeconds(double seconds);
    // Overrides sdk.mediation.consent_dialog_state (an unreachable network still wins).
    static void SetConsentDialogState(ConsentDialogState state);
    // While held, an initialisation under way does not finish: an SDK that never reports.
    static void HoldInitialization(bool hold);

    static int initializeCalls();
    static std::string sdkKey();
};

}  // namespace sdk::mediation

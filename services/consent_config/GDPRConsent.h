#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "kit/SingletonMono.h"
#include "sdk/mediation/MediationSdk.h"
#include "services/consent_config/GdprData.h"

namespace services {

class GDPRPanel;
}  // namespace services
namespace engine {
class HttpRequest;
}  // namespace engine
namespace services {

// Decides once per run whether the player consents to personalised ads and to analytics,
// from the consent-dialog state the mediation SDK reports when it has initialised: granted
// without asking when no dialog applies (or the state is unknown), restored from the stored
// answer, or asked through the consent panel (a child of this object) after downloading the
// consent document. Tells the SDK and the engine's analytics switches, and raises the two
// events the ad initializer and the analytics services wait on. Main thread only, except
// adding and removing handlers of the events.
class GDPRConsent : public kit::SingletonMono<GDPRConsent> {
  public:
    // How the ad manager is asked to start the mediation SDK. The scene wires it: the ad
    // manager sits beside this service, not below it.
    static void SetMediationStart(std::function<void()> start);

    // The consent log lines; from the setting services.consent.log (default true).
    bool isLog = true;

    engine::Event<bool> OnAdsConsent;
    engine::Event<bool> OnAnalyticsConsent;
    // After a document (or the built-in texts) has been applied.
    static inline engine::Event<> OnDataLoaded;

    bool IsConsentAds() const { return _isConsentAds; }
    bool IsConsentAnalytics() const { return _isConsentAnalytics; }
    bool IsConsentAdsSet() const { return _isConsentAdsSet; }
    bool IsConsentAnalyticsSet() const { return _isConsentAnalyticsSet; }

    // Download attempts made in this run.
    int tryCounter = 0;
    static constexpr int maxTryCounter = 3;

    // The document addresses: settings endpoints.consent_document and
    // endpoints.consent_document_varrow.
    static std::string URL_QVX();
    static std::string URL_VARROW();
    // URL_VARROW for a company name containing "varrow" in any letter case, else URL_QVX.
    static std::string GetUrl();

    // Re-announces the decision, ads first: polls every 0.3 s until both are decided.
    void GetConsent();
    void submitUserConsentAds(bool value, bool isSave);
    void submitUserConsentAnalytics(bool value, bool isSave);
    void OnRecieveConsentFromPanel(bool isAds, bool isAnalytics);

    // The stored answer: "_isConsentSaved", "_isAdsEnabledLastTime" and
    // "_isAnalyticsEnabledLastTime", written straight to the preference store as 1 or 0.
    static bool isGDPRSaved();
    static void SetIsGDPRSaved(bool value);
    static bool isAdsEnabledLastTime();
    static void SetIsAdsEnabledLastTime(bool value);
    static bool isAnalyticsEnabledLastTime();
    static void SetIsAnalyticsEnabledLastTime(bool value);

    // Waits for a reachable network, checking every 5 s of game time, then runs `a`.
    void WaitInternetConnection(std::function<void()> a);

    // Texts of the applied document.
    static const std::vector<GdprTextItem>& data() { return _data; }
    // The text of the first item named exactly `name`.
    static std::optional<std::string> GetString(std::string_view name);
    // The texts used when the downloaded body is not a document.
    static std::vector<GdprTextItem> GetDefaultJsonData();

    // The texts of a downloaded body: its items when it is a consent document, else the
    // built-in texts (logged).
    static std::vector<GdprTextItem> DocumentTexts(std::string_view body);
    // Applies a downloaded body and shows the panel with its texts.
    void ApplyData(const std::string& json);

    // "#GDPR_Consent: " + m, when the instance's isLog is set.
    static void Log(std::string_view m);

  protected:
    void AwakeSingleton() override;
    void Start() override;
    void OnDestroySingleton() override;

  private:
    void _GetConsent();
    void _OnMaxInitialized(const sdk::mediation::SdkConfiguration& configuration);
    void ShowUserConsentCheck();
    void GetConsentTry();
    engine::Routine RequestData();
    // Sorts a finished attempt's outcome and logs it; true when its document was applied.
    bool TakeReply(const engine::HttpRequest& request);
    engine::Routine _WaitInternetConnection(std::function<void()> a);
    GDPRPanel* Panel();

    bool _isConsentAdsSet = false;
    bool _isConsentAds = false;
    bool _isConsentAnalyticsSet = false;
    bool _isConsentAnalytics = false;
    engine::Ref<GDPRPanel> _panel;
    engine::Event<const sdk::mediation::SdkConfiguration&>::Token sdkToken_ = 0;

    static inline std::vector<GdprTextItem> _data;
};

}  // namespace services

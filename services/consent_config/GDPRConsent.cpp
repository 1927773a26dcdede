/*
 * Settles once per run whether analytics and ads may use the player's data, and passes the two
 * answers to the handlers and SDKs. Start subscribes to the mediation SDK and starts it; the SDK's
 * report then decides the path. Where consent does not apply or is unknown, both answers are yes
 * for this run only. Where it applies, a stored answer is replayed, or the texts are downloaded
 * and the panel asks the player. Every path that reaches a decision ends in
 * submitUserConsentAnalytics followed by submitUserConsentAds, in that order. SetMediationStart
 * has to be called before Start runs.
 */
#include "services/consent_config/GDPRConsent.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <memory>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/platform/Application.h"
#include "engine/platform/Device.h"
#include "engine/platform/Http.h"
#include "engine/platform/Log.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Settings.h"
#include "kit/Flows.h"
#include "sdk/engine_analytics/EngineAnalytics.h"
#include "services/consent_config/GDPRPanel.h"

namespace services {
namespace {

using sdk::engine_analytics::EngineAnalytics;
using sdk::mediation::ConsentDialogState;
using sdk::mediation::MediationSdk;

// These names are the stored format. After a rename ReadFlag finds nothing under the new name and
// gives false, so the player would be asked again or a stored yes would read as no.
constexpr const char* kConsentSavedKey = "_isConsentSaved";
constexpr const char* kAdsKey = "_isAdsEnabledLastTime";
constexpr const char* kAnalyticsKey = "_isAnalyticsEnabledLastTime";

constexpr double kInternetCheckSeconds = 5.0;
// RequestData spells out 0.5 seconds in its log line, so the two have to change together.
constexpr double kRetrySeconds = 0.5;
constexpr double kReannounceSeconds = 0.3;

std::function<void()>& MediationStart() {
    // A static inside the function is built on first use, so SetMediationStart also works when it
    // is called during the start-up of another file's globals.
    static std::function<void()> start;
    return start;
}

bool ReadFlag(const char* key) {
    // Only a stored 1 counts as yes; a missing entry falls back to 0 and reads as no.
    return engine::Prefs::GetInt(key, 0) == 1;
}

void WriteFlag(const char* key, bool value) {
    engine::Prefs::SetInt(key, value ? 1 : 0);
}

bool NetworkReachable() {
    return engine::Device::internetReachability() != engine::NetworkReachability::NotReachable;
}

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The reason phrase of a status, as a reply names it.
std::string StatusName(long status) {
    // 200 has no entry because TakeReply accepts it before asking for a name. A status outside the
    // table is shown by number, for example "HTTP 418".
    switch (status) {
        case 201:
            return "Created";
        case 202:
            return "Accepted";
        case 204:
            return "No Content";
        case 206:
            return "Partial Content";
        case 301:
            return "Moved Permanently";
        case 302:
            return "Found";
        case 304:
            return "Not Modified";
        case 400:
            return "Bad Request";
        case 401:
            return "Unauthorized";
        case 403:
            return "Forbidden";
        case 404:
            return "Not Found";
        case 408:
            return "Request Timeout";
        case 410:
            return "Gone";
        case 429:
            return "Too Many Requests";
        case 500:
            return "Internal Server Error";
        case 502:
            return "Bad Gateway";
        case 503:
            return "Service Unavailable";
        case 504:
            return "Gateway Timeout";
        default:
            return "HTTP " + std::to_string(status);
    }
}

std::string Setting(const char* key, const char* fallback) {
    return engine::Settings::GetString(key, fallback);
}

}  // namespace

// The function is kept outside any instance, so it can be set before a GDPRConsent exists.
// _GetConsent looks at it once, and setting it later starts nothing by itself.
void GDPRConsent::SetMediationStart(std::function<void()> start) {
    MediationStart() = std::move(start);
}

void GDPRConsent::AwakeSingleton() {
    isLog = engine::Settings::GetBool("services.consent.log", true);
    _data.clear();
    // The creation number goes into the object's name, so that several instances can be told
    // apart: number 2 adds "_2".
    gameObject().SetName(gameObject().name() + "_" + std::to_string(creationOrder()));
}

void GDPRConsent::OnDestroySingleton() {
    // A token of 0 means that no handler is registered: either Start has not run or the decision
    // has already removed it.
    if (sdkToken_ != 0) MediationSdk::OnSdkInitialized().Remove(sdkToken_);
    sdkToken_ = 0;
}

void GDPRConsent::Start() {
    _GetConsent();
}

void GDPRConsent::Log(std::string_view m) {
    // Being static, this asks the live instance for its isLog flag; with no live instance the line
    // is dropped.
    if (const GDPRConsent* consent = live(); consent != nullptr && consent->isLog)
        engine::Log("#GDPR_Consent: " + std::string(m));
}

void GDPRConsent::_GetConsent() {
    Log("###GET Consent");
    if (sdkToken_ == 0) {
        // The handler is added before the SDK is started, so a report made during start() is not
        // missed. It holds a reference that can run empty, since the SDK may report after this
        // object is gone.
        sdkToken_ = MediationSdk::OnSdkInitialized().Add(
            [ref = engine::MakeRef(this)](const sdk::mediation::SdkConfiguration& configuration) {
                if (GDPRConsent* self = ref.get()) self->_OnMaxInitialized(configuration);
            });
    }
    if (const std::function<void()>& start = MediationStart()) {
        start();
    } else {
        // Written whatever isLog says, because without a start function the game may never get a
        // consent decision. The handler stays registered, so an SDK started from elsewhere is
        // still heard.
        engine::LogError(
            "#GDPR_Consent ERROR: nothing starts the mediation SDK; wire the ad manager with "
            "GDPRConsent::SetMediationStart");
    }
}

void GDPRConsent::_OnMaxInitialized(const sdk::mediation::SdkConfiguration& configuration) {
    // One decision per run, however often the SDK reports.
    if (sdkToken_ != 0) MediationSdk::OnSdkInitialized().Remove(sdkToken_);
    // Clearing the token lets OnDestroySingleton skip a second removal. The handler removes itself
    // while its event is being raised, which the event has to allow.
    sdkToken_ = 0;
    Log("###MaxSdkInitialized - Get consent...");
    const ConsentDialogState state = configuration.consentDialogState;
    if (state == ConsentDialogState::Applies) {
        Log("###Show Consent");
        ShowUserConsentCheck();
        return;
    }
    Log(state == ConsentDialogState::DoesNotApply
            ? "###No need to show consent"
            : "###Consent state is unknown - check next time");
    // Both answers are yes but are not saved, so the next run follows whatever the SDK reports
    // then. Answers stored by an earlier run stay untouched.
    submitUserConsentAnalytics(true, false);
    submitUserConsentAds(true, false);
}

void GDPRConsent::ShowUserConsentCheck() {
    // A stored answer needs neither network nor panel. It is submitted with isSave on, which
    // writes the same values back.
    if (isGDPRSaved()) {
        submitUserConsentAnalytics(isAnalyticsEnabledLastTime(), true);
        submitUserConsentAds(isAdsEnabledLastTime(), true);
        return;
    }
    GetConsentTry();
}

void GDPRConsent::submitUserConsentAnalytics(bool value, bool isSave) {
    Log(std::string("###GDPRConsent: submitUserConsentAnalytics called with value:") +
        engine::log::TrueFalse(value));
    // The state and the stored value are set before the handlers run, so a handler that reads them
    // sees the new answer. If it calls GetConsent during a first decision, the ads half is still
    // open and the repeat is put off by 0.3 s.
    _isConsentAnalyticsSet = true;
    _isConsentAnalytics = value;
    if (isSave) SetIsAnalyticsEnabledLastTime(value);
    OnAnalyticsConsent.Raise(value);
    // After the handlers, as the engine's own analytics is the last to hear.
    EngineAnalytics::SetDeviceStatsEnabled(value);
    EngineAnalytics::SetEnabled(value);
}

void GDPRConsent::submitUserConsentAds(bool value, bool isSave) {
    Log(std::string("###GDPRConsent: submitUserConsentAds called with value:") +
        engine::log::TrueFalse(value));
    _isConsentAdsSet = true;
    _isConsentAds = value;
    // The mediation SDK hears the answer before the handlers do, so a handler that starts loading
    // ads does so with the consent flag already passed on.
    MediationSdk::SetHasUserConsent(value);
    if (isSave) {
        SetIsAdsEnabledLastTime(value);
        // The saved mark is set only in the ads half. Callers submit analytics first, so the mark
        // is not written before both answers are; a new caller has to keep that order.
        SetIsGDPRSaved(true);
    }
    Log("###GDPRConsent: INVOKE onAdsConsent");
    OnAdsConsent.Raise(value);
}

void GDPRConsent::OnRecieveConsentFromPanel(bool isAds, bool isAnalytics) {
    engine::Prefs::Batch batch;  // the answer is stored whole or not at all
    // The batch stays open until the method ends, so the handlers raised by both calls run while
    // it is still open.
    submitUserConsentAnalytics(isAnalytics, true);
    submitUserConsentAds(isAds, true);
}

void GDPRConsent::GetConsent() {
    // Until both halves are decided the call repeats itself every 0.3 s, and in a run without a
    // decision it goes on doing so. Each call made while waiting has its own chain, so two early
    // calls announce the answers twice.
    if (!_isConsentAdsSet || !_isConsentAnalyticsSet) {
        kit::Flows::ActionDelayed(
            [ref = engine::MakeRef(this)] {
                if (GDPRConsent* self = ref.get()) self->GetConsent();
            },
            kReannounceSeconds);
        return;
    }
    // This raises the events for all handlers, not just for the one that asked, so a handler has
    // to cope with hearing the same answer again.
    OnAdsConsent.Raise(_isConsentAds);
    OnAnalyticsConsent.Raise(_isConsentAnalytics);
}

bool GDPRConsent::isGDPRSaved() {
    return ReadFlag(kConsentSavedKey);
}
void GDPRConsent::SetIsGDPRSaved(bool value) {
    WriteFlag(kConsentSavedKey, value);
}
// False stands both for a refusal and for nothing stored; only isGDPRSaved tells them apart, so it
// has to be tested first.
bool GDPRConsent::isAdsEnabledLastTime() {
    return ReadFlag(kAdsKey);
}
void GDPRConsent::SetIsAdsEnabledLastTime(bool value) {
    WriteFlag(kAdsKey, value);
}
bool GDPRConsent::isAnalyticsEnabledLastTime() {
    return ReadFlag(kAnalyticsKey);
}
void GDPRConsent::SetIsAnalyticsEnabledLastTime(bool value) {
    WriteFlag(kAnalyticsKey, value);
}

void GDPRConsent::GetConsentTry() {
    if (NetworkReachable()) {
        StartRoutine(RequestData());
        return;
    }
    // Once the network is back, GetConsentTry runs again from the top and checks once more, so a
    // connection lost in between leads to another wait and not to a wasted attempt.
    WaitInternetConnection([ref = engine::MakeRef(this)] {
        if (GDPRConsent* self = ref.get()) self->GetConsentTry();
    });
}

void GDPRConsent::WaitInternetConnection(std::function<void()> a) {
    StartRoutine(_WaitInternetConnection(std::move(a)));
}

// The action is taken by value so that the routine's frame owns it across the waits; a reference
// could dangle after the first one.
engine::Routine GDPRConsent::_WaitInternetConnection(std::function<void()> a) {
    Log("###GDPRConsent: Start waiting for internet connection");
    // The first check is immediate, so with a connection there is no delay. After that it looks
    // every 5 s: a network that returns after 7 s is noticed at 10 s.
    while (!NetworkReachable()) {
        Log("###GDPRConsent: Check internet connection...");
        co_await engine::WaitSeconds{kInternetCheckSeconds};
    }
    Log("###GDPRConsent: Internet connection wait - OK!");
    if (a) a();
}

std::string GDPRConsent::URL_QVX() {
    return Setting("endpoints.consent_document",
                   "https://games.ninefold.example/gdpr_consent_games_2/gdpr_game_data_qvx.json");
}

std::string GDPRConsent::URL_VARROW() {
    return Setting("endpoints.consent_document_varrow",
                   "https://storage.ninefold.example/docs/gdpr_consent.json");
}

std::string GDPRConsent::GetUrl() {
    // The company name is lowered and searched for a part, so capitals and extra words around it
    // do not change which document is chosen.
    return Lower(engine::Application::companyName()).find("varrow") != std::string::npos
               ? URL_VARROW()
               : URL_QVX();
}

// One attempt; a failed one, while attempts remain, starts the next kRetrySeconds later.
engine::Routine GDPRConsent::RequestData() {
    // The counter is a member because each attempt is a routine of its own. It goes up before the
    // request: with a limit of 3, the third failure finds 3 >= 3 and ends the chain.
    ++tryCounter;
    Log("Request data (" + std::to_string(tryCounter) + ")...");
    co_await engine::NextFrame{};

    const std::string url = GetUrl();
    // The client always asks for gzip and deflate and hands back the decoded body. Its own
    // failure lines stay off: the attempt logs its outcome itself.
    engine::HttpOptions options = engine::Http::DefaultOptions();
    options.logFailures = false;
    Log("Request " + url);
    std::shared_ptr<engine::HttpRequest> request = engine::Http::Get(url, {}, options);
    // The routine's frame owns the request; the condition only looks at it (a shared_ptr
    // copied into a co_await temporary is released twice by g++ 12).
    const engine::HttpRequest* pending = request.get();
    co_await engine::WaitIdleUntil{[pending] { return pending->done(); }};
    // True means the reply was used, even when its body could not be parsed, as the built-in texts
    // then take its place. Only a reply that was not accepted leads to another attempt.
    if (TakeReply(*request)) co_return;

    // Given up: no panel, no decision in this run; consumers keep waiting.
    if (tryCounter >= maxTryCounter) co_return;
    Log("Retry " + std::to_string(tryCounter + 1) + " in 0.5 sec...");
    co_await engine::WaitSeconds{kRetrySeconds};
    // The next attempt starts as a new routine, and this one ends and releases its request.
    StartRoutine(RequestData());
}

bool GDPRConsent::TakeReply(const engine::HttpRequest& request) {
    // An incomplete request has no status worth reading, so its error is reported first and the
    // status check below sees only finished replies.
    if (!request.complete()) {
        Log("Can't get data: " + request.error());
        return false;
    }
    // Only 200 is accepted. Other success codes such as 204 or 206 count as failures too, since
    // they bring no body or only a part of it.
    if (request.status() != 200) {
        Log("ERR: " + StatusName(request.status()));
        return false;
    }
    std::string body;
    try {
        body = request.text();
    } catch (const std::exception& e) {
        Log(std::string("Can't get data ex: ") + e.what());
        return false;
    }
    // The body as far as a line should go: a server could send megabytes of it.
    const std::string logged = engine::log::Excerpt(body);
    Log("Data retrieved OK: " + logged);
    // Unlike the line before it, this one does not depend on isLog.
    engine::Log(request.header("Content-Encoding") + " " + request.header("Content-Type") + " " +
                logged);
    ApplyData(body);
    return true;
}

std::vector<GdprTextItem> GDPRConsent::DocumentTexts(std::string_view body) {
    try {
        // Both the parse and the conversion to GdprData can throw, and either failure drops the
        // whole document. The result is thus fully the server's or fully built in, not a mix.
        return nlohmann::json::parse(body).get<GdprData>().data;
    } catch (const std::exception& e) {
        engine::LogError("#GDPR_Consent ERROR: " + engine::log::Excerpt(e.what()));
        return GetDefaultJsonData();
    }
}

void GDPRConsent::ApplyData(const std::string& json) {
    // The texts are stored before the event and the panel, because both may lead to GetString,
    // which reads _data.
    _data = DocumentTexts(json);
    OnDataLoaded.Raise();
    // Without a panel the texts are still loaded and announced, but nobody asks the player and
    // this path submits no answer.
    if (GDPRPanel* panel = Panel()) {
        // The player may answer much later, so the callback holds a reference and drops the answer
        // if this object is gone by then.
        panel->ShowPanel([ref = engine::MakeRef(this)](bool isAds, bool isAnalytics) {
            if (GDPRConsent* self = ref.get()) self->OnRecieveConsentFromPanel(isAds, isAnalytics);
        });
    }
}

GDPRPanel* GDPRConsent::Panel() {
    if (!_panel) {
        _panel = engine::MakeRef(gameObject().GetComponentInChildren<GDPRPanel>(true));
    }
    return _panel.get();
}

std::optional<std::string> GDPRConsent::GetString(std::string_view name) {
    for (const GdprTextItem& item : _data) {
        // With duplicate names the first entry wins. A missing name gives nullopt, which a caller
        // can tell from a text that is present but empty.
        if (item.name == name) return item.text;
    }
    return std::nullopt;
}

// Builds the same list that a downloaded document would give, so the code that reads it needs no
// separate path for the fallback. The contact address, company name and links come from settings,
// each with a fallback.
std::vector<GdprTextItem> GDPRConsent::GetDefaultJsonData() {
    const std::string email = Setting("consent.contact_email", "privacy@ninefold.example");
    const std::string company = Setting("consent.company_name", "Ninefold Games");
    std::string mainText =
        "Hey! We hope you're excited to try out our game. With your consent, we use data from "
        "your device to improve the game's mechanics and stability, and to show you ads that "
        "are more relevant to you. If you have any questions about your data and how we "
        "protect it, write to us at " +
        email + ".";
    std::string analyticsText =
        "Our analytics partners Facebook, Google and " + company +
        " use data from your device to learn how the game is played, so that we can make it "
        "better and fix what goes wrong.";
    std::string adsText =
        "Our ad partners AppLovin, Google, Fyber, our game engine's ad network, ironSource, "
        "Vungle, Inmobi, AdColony and Facebook use data from your device to show you ads that "
        "match your interests.";

    struct Partner {
        const char* key;
        const char* fallback;
    };
    // The links appear in the text in the order of this table, each followed by an empty line.
    const Partner partners[] = {
        {"consent.links.maker", "https://www.ninefold.example/privacy"},
        {"consent.links.applovin", "https://privacy.ninefold.example/partners/applovin"},
        {"consent.links.google", "https://privacy.ninefold.example/partners/google"},
        {"consent.links.engine", "https://privacy.ninefold.example/partners/engine"},
        {"consent.links.fyber", "https://privacy.ninefold.example/partners/fyber"},
        {"consent.links.facebook", "https://privacy.ninefold.example/partners/facebook"},
        {"consent.links.firebase_analytics",
         "https://privacy.ninefold.example/partners/firebase-analytics-terms"},
        {"consent.links.adcolony", "https://privacy.ninefold.example/partners/adcolony"},
        {"consent.links.inmobi", "https://privacy.ninefold.example/partners/inmobi"},
        {"consent.links.vungle", "https://privacy.ninefold.example/partners/vungle"},
        {"consent.links.ironsource", "https://privacy.ninefold.example/partners/ironsource"},
    };
    std::string links = "Here are links to our partners' privacy policies:\r\n";
    for (const Partner& partner : partners) {
        links += Setting(partner.key, partner.fallback) + "\r\n\r\n";
    }
    links += "How your data makes this game better!\r\nThanks for coming in here!";

    // The names are what GetString searches for, so they have to match the ones used in the
    // downloaded document; a changed name here would show up only when the fallback is in use.
    return {{"main_text", std::move(mainText)},
            {"analytics_text", std::move(analyticsText)},
            {"ads_text", std::move(adsText)},
            {"links_to_partners", std::move(links)}};
}

}  // namespace services

// The consent decision: the three outcomes from the mediation SDK's consent-dialog state,
// the stored answer, the document download with its retries, and the panel's answer.
// The document comes from a loopback server; the SDK and the ad manager are the real ones.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "ads/AdNetworksManager.h"
#include "engine/core/Engine.h"
#include "engine/platform/Application.h"
#include "engine/platform/Http.h"
#include "engine/platform/Log.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Settings.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiBuild.h"
#include "sdk/engine_analytics/EngineAnalytics.h"
#include "sdk/mediation/MediationSdk.h"
#include "services/consent_config/GDPRConsent.h"
#include "services/consent_config/GDPRPanel.h"
#include "services/consent_config/GdprLinkButton.h"
#include "tests/support/Compress.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/TempDir.h"
#include "tests/support/Transfers.h"

namespace {

using sdk::engine_analytics::EngineAnalytics;
using sdk::mediation::MediationSdk;
using services::GDPRConsent;
using services::GdprLinkButton;
using services::GDPRPanel;
using Lines = std::vector<std::string>;

constexpr const char* kDocumentPath = "/gdpr_consent_games_2/gdpr_game_data_qvx.json";
// Both paths are answered by the same handler with the same body, so the choice between them shows
// only in the address.
constexpr const char* kVarrowPath = "/docs/gdpr_consent.json";

// In a raw string the \r\n stay JSON escapes, and the parser turns them into line ends. Split
// there, the links text gives four rows: "Links:", the address, an empty one and "Bye".
const std::string kDocument = R"({"data": [
  {"name": "main_text", "text": "Main words."},
  {"name": "analytics_text", "text": "Analytics words."},
  {"name": "ads_text", "text": "Ads words."},
  {"name": "other", "text": "Ignored."},
  {"name": "links_to_partners", "text": "Links:\r\nhttps://one.example/privacy\r\n\r\nBye"}]})";

// The consent object as a scene holds it, with a plain panel of its own; `Launch` is one run
// of the app over the stored data.
class ConsentTest : public ::testing::Test {
  protected:
    void SetUp() override {
        server.server().Get(kDocumentPath,
                            [this](const httplib::Request&, httplib::Response& r) { Serve(r); });
        server.server().Get(kVarrowPath,
                            [this](const httplib::Request&, httplib::Response& r) { Serve(r); });
        // The server has to run before the settings below are built, because they contain its
        // addresses.
        ASSERT_TRUE(server.Start());
        ASSERT_TRUE(engine::Application::UseDataFolder(dir / "data").ok());
        ASSERT_TRUE(engine::Prefs::Open(dir / "data" / "prefs.sqlite").ok());
        engine::log::SetQuiet(true);
        // By default the network is up and the dialog applies, so a plain Launch asks the player.
        // Start-up of the SDK takes 0.5 s, which is why the tests run a full second before they
        // look at the result.
        settings = {
            {"app", {{"company", "Ninefold Games"}}},
            {"device", {{"network_reachability", "wifi"}, {"browser_command", ""}}},
            {"endpoints",
             {{"consent_document", server.Url(kDocumentPath)},
              {"consent_document_varrow", server.Url(kVarrowPath)}}},
            {"sdk", {{"mediation", {{"init_seconds", 0.5}, {"consent_dialog_state", "applies"}}}}},
            {"consent",
             {{"contact_email", "privacy@test.example"},
              {"company_name", "Test Company"},
              {"links", {{"maker", "https://maker.example/privacy"}}}}},
        };
        engine::Settings::LoadJson(settings);
        GDPRConsent::SetMediationStart(
            [] { ads::AdNetworksManager::instance()->InitializeMaxSdk(); });
    }
    // The engine goes first, so its components are destroyed while the SDK, the HTTP client and
    // the prefs still exist. `consent` points into that engine and is cleared before it.
    void TearDown() override {
        consent = nullptr;
        engine_.reset();
        sdk::mediation::TestController::Reset();
        EngineAnalytics::ResetForTests();
        GDPRConsent::SetMediationStart(nullptr);
        engine::Http::Shutdown();
        engine::Prefs::Close();
        engine::Settings::Reset();
        engine::log::SetQuiet(false);
    }

    // Runs on the server's thread. The tests change status, body, type and encoding between
    // launches, when no transfer is under way. Every request counts as a hit, failed replies
    // included.
    void Serve(httplib::Response& response) {
        ++hits;
        response.status = status;
        if (gzip) {
            response.set_header("Content-Encoding", "gzip");
            response.set_content(testing_support::Gzip(body), "application/json");
        } else {
            response.set_content(body, contentType);
        }
    }

    // Changes one value in the kept copy and loads the whole again, so the other settings survive.
    // It reaches two levels deep; the dialog state lies a level lower and has its own helper.
    void Set(const std::string& section, const std::string& key, nlohmann::json value) {
        settings[section][key] = std::move(value);
        engine::Settings::LoadJson(settings);
    }
    void SetState(const std::string& state) {
        settings["sdk"]["mediation"]["consent_dialog_state"] = state;
        engine::Settings::LoadJson(settings);
    }

    // A fresh start: a new world, the SDK not yet initialised, the stored data kept.
    void Launch(bool withPanel = true) {
        consent = nullptr;
        engine_.reset();
        sdk::mediation::TestController::Reset();
        EngineAnalytics::ResetForTests();
        events.clear();
        engine_ = std::make_unique<engine::Engine>();
        engine::GameObject& object = engine_->world().Create("GDPRConsent");
        consent = &object.AddComponent<GDPRConsent>();
        if (withPanel) BuildPanel(object);
        // The handlers are attached before any frame runs, so even a decision made at once from
        // stored data is recorded in `events`.
        consent->OnAnalyticsConsent.Add([this](bool on) {
            events.push_back(std::string("analytics:") + (on ? "on" : "off"));
            // The engine's own analytics hears only after the handlers.
            switchesSeenByHandler = EngineAnalytics::history().size();
        });
        consent->OnAdsConsent.Add(
            [this](bool on) { events.push_back(std::string("ads:") + (on ? "on" : "off")); });
    }

    // Every label starts with a text of its own, such as "own main", so a test can tell a text set
    // from the document from one left untouched. Both toggles start on, so accepting without
    // touching them means yes to both.
    void BuildPanel(engine::GameObject& parent) {
        engine::GameObject& root = engine::ui::CreateChild(parent, "Panel");
        panel = &root.AddComponent<GDPRPanel>();
        auto label = [&](const std::string& name) {
            engine::GameObject& o = engine::ui::CreateChild(root, name);
            return engine::MakeRef(&engine::ui::AddLabel(o, "own " + name, 40, {}));
        };
        auto toggle = [&](const std::string& name) {
            engine::GameObject& o = engine::ui::CreateChild(root, name);
            auto& t = o.AddComponent<engine::Toggle>();
            t.SetIsOn(true);
            return engine::MakeRef(&t);
        };
        panel->_textMain = label("main");
        panel->_textAnalytics = label("analytics");
        panel->_textAds = label("ads");
        panel->_toggleAnalytics = toggle("ToggleAnalytics");
        panel->_toggleAds = toggle("ToggleAds");
        engine::GameObject& links = engine::ui::CreateChild(root, "Links");
        panel->_rectTransformParent = engine::MakeRef(links.GetComponent<engine::RectTransform>());
        panel->rowTemplate = {"Row", [](engine::GameObject& row) {
                                  engine::ui::Place(row, {}, {}, {}, {}, {100, 40});
                                  auto& text = engine::ui::AddLabel(row, "", 30, {});
                                  row.AddComponent<GdprLinkButton>().t = engine::MakeRef(&text);
                                  row.SetActive(false);
                              }};
        // Switched off last, once all its parts are connected. A panel seen active later was
        // therefore opened by the consent code.
        root.SetActive(false);
    }

    // Runs `seconds` of frames; a frame waits for a transfer under way to finish first, so
    // the simulated clock never outruns the loopback server.
    void Run(double seconds) { testing_support::RunFramesAfterTransfers(*engine_, seconds); }

    bool PanelShown() const { return panel != nullptr && panel->isShown(); }
    // Gives the texts in row order and skips references whose row is gone. A row with an empty
    // text still counts, as "".
    Lines RowTexts() const {
        Lines texts;
        for (const auto& row : panel->rows()) {
            if (const engine::GameObject* o = row.get())
                texts.push_back(o->GetComponent<GdprLinkButton>()->t->text());
        }
        return texts;
    }
    static bool Stored(const char* key) { return engine::Prefs::HasKey(key); }
    // The default of -1 tells a missing key from a stored 0, which is a refusal.
    static int StoredInt(const char* key) { return engine::Prefs::GetInt(key, -1); }
    // The download's own lines, from its first request on.
    static Lines DownloadLines(const engine::log::Capture& log) {
        Lines lines;
        bool started = false;
        for (const std::string& line : log.lines()) {
            started = started || line.find("Request data (") != std::string::npos;
            if (started && line.rfind("#GDPR_Consent: ", 0) == 0) lines.push_back(line.substr(15));
        }
        return lines;
    }

    testing_support::TempDir dir;
    testing_support::LoopbackServer server;
    nlohmann::json settings;
    // Declared below the folder and the server, so it is destroyed before either of them.
    std::unique_ptr<engine::Engine> engine_;
    GDPRConsent* consent = nullptr;
    GDPRPanel* panel = nullptr;
    Lines events;
    // Starts at a value the history does not reach in these tests, so a 0 found later proves that
    // the handler ran and saw an empty history.
    std::size_t switchesSeenByHandler = 99;

    // Atomic because the server's thread raises it while the test's thread reads it.
    std::atomic<int> hits{0};
    int status = 200;
    std::string body = kDocument;
    std::string contentType = "application/json";
    bool gzip = false;
};

TEST_F(ConsentTest, NoDialogOrAnUnknownStateGrantsBothWithoutStoringOrAsking) {
    struct Case {
        std::string state;
        std::string reachability;
        std::string line;
    };
    // An unrecognised state counts as unknown, and so does "applies" when there is no network to
    // ask over.
    const std::vector<Case> cases = {
        {"not_applies", "wifi", "###No need to show consent"},
        {"unknown", "wifi", "###Consent state is unknown - check next time"},
        {"now and then", "wifi", "###Consent state is unknown - check next time"},
        {"applies", "none", "###Consent state is unknown - check next time"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state + " / " + c.reachability);
        // A stored answer would decide the run before the dialog state mattered, so each case
        // starts with none.
        engine::Prefs::DeleteAll();
        hits = 0;
        SetState(c.state);
        Set("device", "network_reachability", c.reachability);
        engine::log::Capture log;
        Launch();
        Run(1.0);
        EXPECT_TRUE(log.Contains("#GDPR_Consent: " + c.line));
        EXPECT_EQ(events, (Lines{"analytics:on", "ads:on"}));
        EXPECT_TRUE(consent->IsConsentAdsSet() && consent->IsConsentAnalyticsSet());
        EXPECT_TRUE(consent->IsConsentAds() && consent->IsConsentAnalytics());
        EXPECT_TRUE(MediationSdk::IsUserConsentSet() && MediationSdk::HasUserConsent());
        EXPECT_EQ(EngineAnalytics::history(), (Lines{"deviceStats=on", "enabled=on"}));
        EXPECT_FALSE(PanelShown());
        // The document is not even requested when there is nothing to ask.
        EXPECT_EQ(hits, 0);
        // None of the three keys may be written: this grant holds for the current run only, and a
        // stored one would keep the player from being asked later.
        for (const char* key :
             {"_isConsentSaved", "_isAdsEnabledLastTime", "_isAnalyticsEnabledLastTime"}) {
            EXPECT_FALSE(Stored(key)) << key;
        }

        // Nothing was stored, so a run where the dialog applies asks.
        SetState("applies");
        Set("device", "network_reachability", "wifi");
        Launch();
        Run(1.0);
        EXPECT_TRUE(PanelShown());
        EXPECT_TRUE(events.empty());
    }
}

// The player accepts ads and declines analytics; the next run restores that without asking.
TEST_F(ConsentTest, ThePanelsAnswerIsStoredAndRestoredOnTheNextRun) {
    Launch();
    Run(1.0);
    ASSERT_TRUE(PanelShown());
    EXPECT_EQ(hits, 1);
    EXPECT_TRUE(events.empty());
    // While the panel is open the answer is neither yes nor no: both remain unset and no handler
    // has been called.
    EXPECT_FALSE(consent->IsConsentAdsSet() || consent->IsConsentAnalyticsSet());
    EXPECT_EQ(panel->_textMain->text(), "Main words.");
    EXPECT_EQ(panel->_textAnalytics->text(), "Analytics words.");
    EXPECT_EQ(panel->_textAds->text(), "Ads words.");
    EXPECT_EQ(RowTexts(), (Lines{"Links:", "https://one.example/privacy", "", "Bye"}));

    // The ads toggle keeps its starting value, so this one change gives the mixed answer checked
    // below.
    panel->_toggleAnalytics->SetIsOn(false);
    panel->Accept();
    EXPECT_FALSE(PanelShown());
    EXPECT_EQ(events, (Lines{"analytics:off", "ads:on"}));
    // Zero entries at the time of the handler, two after Accept: the switch of the engine's
    // analytics comes after the announcement.
    EXPECT_EQ(switchesSeenByHandler, 0u);
    EXPECT_EQ(EngineAnalytics::history(), (Lines{"deviceStats=off", "enabled=off"}));
    EXPECT_TRUE(MediationSdk::HasUserConsent());
    EXPECT_EQ(StoredInt("_isConsentSaved"), 1);
    EXPECT_EQ(StoredInt("_isAdsEnabledLastTime"), 1);
    EXPECT_EQ(StoredInt("_isAnalyticsEnabledLastTime"), 0);
    EXPECT_FALSE(Stored("__isConsentSaved")) << "the keys carry no kit prefix";

    // The settings still say that the dialog applies, so only the stored answer can keep the panel
    // shut and the hit count at 1.
    Launch();
    Run(1.0);
    EXPECT_FALSE(PanelShown());
    EXPECT_EQ(hits, 1) << "nothing is downloaded";
    EXPECT_EQ(events, (Lines{"analytics:off", "ads:on"}));
    EXPECT_TRUE(consent->IsConsentAds());
    EXPECT_FALSE(consent->IsConsentAnalytics());
    EXPECT_TRUE(consent->IsConsentAdsSet() && consent->IsConsentAnalyticsSet());
    EXPECT_EQ(EngineAnalytics::history(), (Lines{"deviceStats=off", "enabled=off"}));
    EXPECT_TRUE(MediationSdk::HasUserConsent());
}

TEST_F(ConsentTest, GetConsentPollsUntilDecidedThenAnnouncesAdsFirst) {
    SetState("not_applies");
    Launch();
    // Set after Launch, which resets this controller, and before the first frame, so that start-up
    // cannot finish early.
    sdk::mediation::TestController::HoldInitialization(true);
    Run(0.1);
    consent->GetConsent();
    // Six times the normal 0.5 s start-up: the call must go on waiting and announce nothing in the
    // meantime.
    Run(3.0);
    EXPECT_TRUE(events.empty());

    sdk::mediation::TestController::HoldInitialization(false);
    Run(0.1);
    EXPECT_EQ(events, (Lines{"analytics:on", "ads:on"}));
    // The decision itself announced analytics and then ads. The waiting GetConsent notices it a
    // little later and repeats both in the opposite order, which makes four entries.
    Run(0.3);
    EXPECT_EQ(events, (Lines{"analytics:on", "ads:on", "ads:on", "analytics:on"}));
    Run(3.0);
    EXPECT_EQ(events.size(), 4u) << "one announcement per call";
}

TEST_F(ConsentTest, TheCompanyNameChoosesTheDocument) {
    // The name matches anywhere in the company text and in either case; a space inside it breaks
    // the match. GetUrl is static and reads the current settings, so no launch is needed.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Varrow", kVarrowPath},
        {"xVARROWy", kVarrowPath},
        {"Ninefold Games", kDocumentPath},
        {"Var row", kDocumentPath},
    };
    for (const auto& [company, path] : cases) {
        Set("app", "company", company);
        EXPECT_EQ(GDPRConsent::GetUrl(), server.Url(path)) << company;
    }
}

TEST_F(ConsentTest, ThreeFailedAttemptsAreLoggedInOrderAndThenNothing) {
    // The server goes away at the end of the inner block, leaving an address where nothing
    // listens. A connection to it fails without any HTTP status, which is the third case, and
    // `hits` stays 0 there.
    std::string closedUrl;
    {
        testing_support::LoopbackServer closed;
        ASSERT_TRUE(closed.Start());
        closedUrl = closed.Url(kDocumentPath);
    }
    struct Case {
        std::string url;
        int status;
        std::string failure;
        int hits;
    };
    const std::vector<Case> cases = {
        {server.Url(kDocumentPath), 500, "ERR: Internal Server Error", 3},
        {server.Url(kDocumentPath), 404, "ERR: Not Found", 3},
        {closedUrl, 200, "Can't get data: ", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failure);
        hits = 0;
        status = c.status;
        Set("endpoints", "consent_document", c.url);
        engine::log::Capture log;
        Launch();
        // Long enough for the start-up, all three attempts and the two waits of 0.5 s, with time
        // to spare in which a fourth attempt would show.
        Run(5.0);
        Lines lines = DownloadLines(log);
        for (std::string& line : lines) {
            // What follows "Can't get data: " is worded by the HTTP client, so the line is cut
            // back to its fixed part before the comparison. Lines of the two status cases equal
            // that part already.
            if (line.rfind(c.failure, 0) == 0) line = c.failure;  // the client's own words
        }
        const std::string request = "Request " + c.url;
        // The third failure is the last line: no further retry is announced after it.
        EXPECT_EQ(lines, (Lines{"Request data (1)...", request, c.failure, "Retry 2 in 0.5 sec...",
                                "Request data (2)...", request, c.failure, "Retry 3 in 0.5 sec...",
                                "Request data (3)...", request, c.failure}));
        EXPECT_EQ(hits, c.hits);
        EXPECT_FALSE(PanelShown());
        // A failed download is not taken as an answer: consent remains undecided and nobody is
        // told anything.
        EXPECT_FALSE(consent->IsConsentAdsSet() || consent->IsConsentAnalyticsSet());
        EXPECT_TRUE(events.empty());
    }
}

TEST_F(ConsentTest, TheBodyDecidesTheTexts) {
    // Not a document: the built-in texts, with the settings' address, company and links.
    body = "<html>Service unavailable</html>";
    contentType = "text/html";
    engine::log::Capture log;
    Launch();
    Run(1.0);
    ASSERT_TRUE(PanelShown());
    // The parse error is logged, but the panel opens all the same, with the built-in texts.
    EXPECT_TRUE(log.Contains("error: #GDPR_Consent ERROR: [json.exception.parse_error"));
    EXPECT_TRUE(log.Contains(" text/html <html>Service unavailable</html>"))
        << "the line written whatever the log switch";
    const std::string& main = panel->_textMain->text();
    EXPECT_EQ(main.rfind("Hey! We hope you're excited to try out our game.", 0), 0u) << main;
    EXPECT_NE(main.find("privacy@test.example"), std::string::npos);
    EXPECT_NE(panel->_textAnalytics->text().find("Test Company"), std::string::npos);
    const Lines rows = RowTexts();
    // Row 0 is the heading, row 1 the one link given in the settings, row 2 a blank, and the last
    // two rows are the closing words. Row 3 is only checked for being a web address, so the
    // built-in list can change its entries but not its length.
    ASSERT_EQ(rows.size(), 25u);
    EXPECT_EQ(rows[0], "Here are links to our partners' privacy policies:");
    EXPECT_EQ(rows[1], "https://maker.example/privacy");
    EXPECT_EQ(rows[2], "");
    EXPECT_TRUE(GdprLinkButton::IsWebAddress(rows[3]));
    EXPECT_EQ(rows[23], "How your data makes this game better!");
    EXPECT_EQ(rows[24], "Thanks for coming in here!");

    // A document without "data": no items, so the labels keep their texts and no rows come.
    body = R"({"items": []})";
    Launch();
    Run(1.0);
    ASSERT_TRUE(PanelShown());
    EXPECT_EQ(panel->_textMain->text(), "own main");
    EXPECT_TRUE(RowTexts().empty());
    EXPECT_FALSE(GDPRConsent::GetString("main_text"));
}

// With the consent log off, the reply's one line is still written.
TEST_F(ConsentTest, AGzipEncodedDocumentIsDecoded) {
    gzip = true;
    // Only the consent log is turned off. The reply's line carries no consent prefix, so the two
    // counts at the end can be 1 and 0.
    Set("services", "consent", {{"log", false}});
    engine::log::Capture log;
    Launch();
    Run(1.0);
    ASSERT_TRUE(PanelShown());
    EXPECT_EQ(panel->_textMain->text(), "Main words.");
    // The line gives the encoding, the type and the body already unpacked, which shows that
    // decoding happened before it was written.
    EXPECT_EQ(log.Count("gzip application/json " + kDocument), 1u);
    EXPECT_EQ(log.Count("#GDPR_Consent: "), 0u);
}

TEST_F(ConsentTest, WithoutAPanelTheTextsAreAppliedAndNothingIsDecided) {
    int loaded = 0;
    // The event is static and the handler refers to a local variable, so it has to be removed
    // before the test ends.
    const auto token = GDPRConsent::OnDataLoaded.Add([&] { ++loaded; });
    Launch(/*withPanel=*/false);
    Run(3.0);
    GDPRConsent::OnDataLoaded.Remove(token);
    EXPECT_EQ(loaded, 1);
    EXPECT_EQ(GDPRConsent::GetString("ads_text"), "Ads words.");
    EXPECT_FALSE(GDPRConsent::GetString("Ads_text")) << "names match exactly";
    // The texts are loaded, but with no panel there is nobody to answer, so no decision is made.
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(consent->IsConsentAdsSet() || consent->IsConsentAnalyticsSet());
}

TEST_F(ConsentTest, TheInternetWaitChecksEveryFiveSecondsUntilANetworkIsUp) {
    SetState("not_applies");
    Launch();
    // The launch's own decision is over before the network is taken away, and the log capture
    // starts after that, so only the wait below is counted.
    Run(1.0);
    Set("device", "network_reachability", "none");
    engine::log::Capture log;
    int ran = 0;
    consent->WaitInternetConnection([&] { ++ran; });
    Run(12.0);
    EXPECT_EQ(log.Count("Check internet connection..."), 3u);  // at 0, 5 and 10 s
    EXPECT_EQ(ran, 0);
    Set("device", "network_reachability", "carrier");
    // The next check falls at 15 s, inside this stretch from 12 to 17 s. A mobile network is
    // enough for it. Since it succeeds it logs no "Check" line, and the count stays 3.
    Run(5.0);
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(log.Count("Check internet connection..."), 3u);
    EXPECT_TRUE(log.Contains("#GDPR_Consent: ###GDPRConsent: Internet connection wait - OK!"));
}

TEST_F(ConsentTest, ALinkRowOpensOnlyAWebAddress) {
    struct Case {
        std::string piece;
        bool webAddress;
        std::string opened;  // empty: refused
    };
    // The trailing carriage return of a split document line is dropped. The scheme matches in
    // either case and the address is opened as written, while a space inside it makes it no web
    // address.
    const std::vector<Case> cases = {
        {"https://partner.example/privacy\r", true, "https://partner.example/privacy"},
        {"HTTP://partner.example/terms", true, "HTTP://partner.example/terms"},
        {"javascript:alert(1)\r", false, ""},
        {"file:///etc/passwd", false, ""},
        {"Here are links to our partners' privacy policies:\r", false, ""},
        {"https://a.example/x y", false, ""},
    };
    // Launched only to have a world to put the rows in.
    Launch(/*withPanel=*/false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.piece);
        engine::GameObject& row = engine_->world().Create("Row");
        row.AddComponent<engine::RectTransform>();
        // The label comes before the button is initialised, because the text given to the button
        // is read back from it.
        auto& text = engine::ui::AddLabel(row, "", 30, {});
        auto& button = row.AddComponent<GdprLinkButton>();
        button.Initilize(c.piece);
        EXPECT_EQ(text.text().find('\r'), std::string::npos);
        EXPECT_EQ(GdprLinkButton::IsWebAddress(text.text()), c.webAddress);
        button.isLink = true;  // even a row wrongly marked as a link opens no other scheme
        engine::log::Capture log;
        button.OnClick();
        if (c.opened.empty()) {
            EXPECT_FALSE(log.Contains("OpenURL: " + GdprLinkButton::AddressOf(c.piece)));
            EXPECT_TRUE(log.Contains("error: OpenURL: refused"));
        } else {
            // For a web address the opening is the only line logged, so any extra message fails
            // here.
            EXPECT_EQ(log.lines(), Lines{"OpenURL: " + c.opened});
        }
        button.isLink = false;
        log.Clear();
        button.OnClick();
        EXPECT_TRUE(log.lines().empty()) << "a plain row does nothing";
    }
}

}  // namespace

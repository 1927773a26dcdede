// Every door of the game that takes an HTTP reply, against a hostile server on loopback:
// garbage, an empty body, 10 MB, a gzip bomb, a slow drip, 500, 404, a 301 loop, a wrong
// content type, a reset mid-body and silence. For each, the client ends the request with an
// error or a whole body (never a partial or an unbounded one), the service takes its fallback
// with its log line, what is stored stays, and the game plays on. Frame times and memory are
// measured by bench/hostile_frames, not here.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ads/AdNetworksManager.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/platform/Http.h"
#include "engine/platform/Log.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Settings.h"
#include "engine/render/RgbaImage.h"
#include "engine/ui/Label.h"
#include "game/board/GameFlow.h"
#include "game/screens/MainMenu.h"
#include "scene/GameScene.h"
#include "scene/SocialLogin.h"
#include "sdk/facebook/FacebookTestController.h"
#include "sdk/firebase/TestController.h"
#include "sdk/native_dialogs/NativeDialogsTestController.h"
#include "services/consent_config/FirebaseRemoteConfigController.h"
#include "services/consent_config/GDPRConsent.h"
#include "services/consent_config/GDPRPanel.h"
#include "services/social/MFacebookController.h"
#include "services/telemetry/NetworkStatsSender.h"
#include "services/telemetry/VpnCheckerController.h"
#include "tests/support/Endpoints.h"
#include "tests/support/GameSceneData.h"
#include "tests/support/HostileServer.h"
#include "tests/support/ProcStatus.h"
#include "tests/support/ReadFile.h"
#include "tests/support/ScriptedAds.h"
#include "tests/support/StandIns.h"
#include "tests/support/StartupCheck.h"
#include "tests/support/TempDir.h"
#include "tests/support/Transfers.h"

namespace {

namespace fs = std::filesystem;
using engine::Http;
using engine::HttpOptions;
using testing_support::GoodReply;
using testing_support::HostileServer;
using testing_support::Hostility;
using testing_support::NameOf;
using testing_support::ReadFile;
using Dialogs = sdk::native_dialogs::NativeDialogsTestController;
using Facebook = sdk::facebook::FacebookTestController;
using Firebase = sdk::firebase::TestController;

// Short limits: only the slow drip waits for them, and what it shows does not depend on
// their length.
constexpr int kTotalTimeoutMs = 400;
const std::string kTimedOut = "timed out after 400 ms";
const std::string kCapped = "body larger than 8388608 bytes";
const std::string kRedirects = "Maximum (5) redirects followed";
// A redirect loop is asked once and then at each of curl's five redirects.
constexpr int kLoopRequests = 6;

// A square picture of one colour, as PNG bytes.
std::string Png(const fs::path& dir, std::uint8_t red) {
    engine::RgbaImage image;
    image.width = image.height = 100;
    for (int k = 0; k < 100 * 100; ++k) image.pixels.insert(image.pixels.end(), {red, 9, 9, 255});
    const fs::path file = dir / "made.png";
    EXPECT_TRUE(engine::SavePng(image, file).ok());
    return ReadFile(file);
}

int Red(const engine::PicturePtr& picture) {
    return picture != nullptr && picture->valid() ? picture->pixels[0] : -1;
}

// ---------------------------------------------------------------------------------------------
// The client itself: each case ends the request once, with an error or a whole body, and the
// body cap holds on what a body decodes to, for the frame's client and for worker threads.

class HostileHttp : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::log::SetQuiet(true);
        ASSERT_TRUE(server.Start());
        HttpOptions options;
        options.connectTimeoutMs = 1000;
        options.totalTimeoutMs = kTotalTimeoutMs;
        Http::SetDefaultOptions(options);
    }
    void TearDown() override {
        Http::Shutdown();
        Http::SetDefaultOptions(HttpOptions{});
        server.Stop();
        engine::log::SetQuiet(false);
    }

    HostileServer server;
    const GoodReply good{"{\"hello\": \"a whole reply\"}", "application/json"};
};

TEST_F(HostileHttp, EveryCaseEndsWithAnErrorOrAWholeBodyAndTheCapHoldsOnTheDecodedSize) {
    struct Case {
        Hostility how;
        long status;
        std::string error;  // its start; empty for a success
        std::string body;
        int requests;
    };
    const std::vector<Case> cases = {
        {Hostility::Good, 200, "", good.body, 1},
        {Hostility::Garbage, 200, "", testing_support::RandomBytes(64 * 1024), 1},
        {Hostility::Empty, 200, "", "", 1},
        {Hostility::Huge, 200, kCapped, "", 1},
        {Hostility::GzipBomb, 200, kCapped, "", 1},
        {Hostility::SlowDrip, 200, kTimedOut, "", 1},
        {Hostility::Status500, 500, "HTTP 500", good.body, 1},
        {Hostility::Status404, 404, "HTTP 404", good.body, 1},
        {Hostility::RedirectLoop, 301, kRedirects, "", kLoopRequests},
        {Hostility::WrongType, 200, "", good.body, 1},
        {Hostility::ResetMidBody, 200, "Recv failure", "", 1},
        {Hostility::NoAnswer, 0, kTimedOut, "", 1},
    };
    const long peakBefore = testing_support::ProcStatusKb("VmHWM");
    for (const Case& c : cases) {
        SCOPED_TRACE(NameOf(c.how));
        server.Answer(c.how, good);
        auto request = Http::Get(server.Url("/door?x=1"));
        while (!request->done()) {
            Http::Wait(25);
            Http::Pump();
        }
        EXPECT_EQ(request->status(), c.status);
        EXPECT_EQ(request->error().substr(0, c.error.size()), c.error) << request->error();
        EXPECT_EQ(request->succeeded(), c.error.empty());
        EXPECT_EQ(request->text(), c.body) << "never a part of a body";
        EXPECT_EQ(server.requests(), c.requests);

        server.Answer(c.how, good);
        const engine::HttpResponse blocking = [&] {
            engine::HttpResponse r;
            std::thread worker([&] { r = Http::GetBlocking(server.Url("/door?x=1")); });
            worker.join();
            return r;
        }();
        EXPECT_EQ(blocking.status, c.status);
        EXPECT_EQ(blocking.error.substr(0, c.error.size()), c.error) << blocking.error;
        EXPECT_EQ(blocking.body, c.body);
        EXPECT_EQ(server.requests(), c.requests);
    }
    // The bomb decodes to 1 GiB: a cap that held on the wire alone, or not at all, would have
    // taken at least that. The bound leaves room for a sanitizer's own bookkeeping.
    EXPECT_LT(testing_support::ProcStatusKb("VmHWM") - peakBefore, 512 * 1024)
        << "peak grew by more than 512 MB";
}

// The bomb is small on the wire, under the cap: only its decoded size can trip it, and it
// does so for any cap, the smallest included.
TEST_F(HostileHttp, AGzipBombUnderTheCapOnTheWireIsRefusedOnWhatItDecodesTo) {
    const std::string bomb = testing_support::GzipOfZeros(1024);
    ASSERT_LT(bomb.size(), 2u << 20);
    for (std::size_t cap : {std::size_t{4} << 20, std::size_t{1024}}) {
        SCOPED_TRACE(cap);
        HttpOptions options = Http::DefaultOptions();
        options.maxBodyBytes = cap;
        server.Answer(Hostility::GzipBomb, good);
        auto request = Http::Get(server.Url("/bomb"), {}, options);
        while (!request->done()) {
            Http::Wait(25);
            Http::Pump();
        }
        EXPECT_EQ(request->error(), "body larger than " + std::to_string(cap) + " bytes");
        EXPECT_TRUE(request->text().empty());
        const engine::HttpResponse blocking = Http::GetBlocking(server.Url("/bomb"), {}, options);
        EXPECT_EQ(blocking.error, "body larger than " + std::to_string(cap) + " bytes");
        EXPECT_TRUE(blocking.body.empty());
    }
}

// ---------------------------------------------------------------------------------------------
// The game scene with one endpoint on the hostile server and every other on a closed port.

class HostileScene : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(server.Start());
        ASSERT_TRUE(testing_support::OpenGameSceneData(dir.path(), "hostile-scene"));
        engine::log::SetQuiet(true);
        ads::AdNetworksManager::SetCurrentForTests(&ads);
        settings = testing_support::EndpointSettingsJson(testing_support::ClosedLoopbackBase());
        settings.merge_patch({
            {"device", {{"network_reachability", "wifi"}, {"network_interfaces", {"lo", "eth0"}}}},
            {"http", {{"connect_timeout_ms", 1000}, {"total_timeout_ms", kTotalTimeoutMs}}},
        });
    }
    void TearDown() override {
        Close();
        ads::AdNetworksManager::SetCurrentForTests(nullptr);
        server.Stop();
        Http::SetDefaultOptions(HttpOptions{});
        testing_support::CloseGameSceneData();
        engine::log::SetQuiet(false);
    }

    // `key` on the hostile server at `path`; `more` merged into the settings.
    void Point(const std::string& key, const std::string& path, const nlohmann::json& more = {}) {
        settings[testing_support::SettingPointer(key)] = server.Url(path);
        if (more.is_object()) settings.merge_patch(more);
    }

    // A start of the game over the stored data, the server answering `how`, a Medium game
    // under way from half a second in (played once the start-up check has passed). Silence is met
    // without a time limit, so it lasts as long as the test looks.
    void Launch(Hostility how, const GoodReply& good) {
        Close();
        server.Answer(how, good);
        nlohmann::json run = settings;
        if (how == Hostility::NoAnswer) run["http"]["total_timeout_ms"] = 0;
        engine::Settings::LoadJson(run);
        Http::SetDefaultOptions(engine::HttpOptionsFromSettings());
        log.emplace();
        world().LoadSceneNow(scene::GameScene());
        Frames(30, how != Hostility::NoAnswer);
        game::MainMenu::intance->StartMediumGame();
        game::MainMenu::intance->CloseNewMenu();
    }
    void Close() {
        world().Clear();
        testing_support::ResetForNextStart();
        engine::Input::Reset();
    }

    // Frames of simulated time. Waiting, each frame first lets a transfer under way end and the
    // remote-config worker answer, so the clock never outruns the server; not waiting, the
    // game runs on while requests hang, as on a device.
    void Frames(int n, bool wait = true) {
        for (int i = 0; i < n; ++i) {
            if (wait) testing_support::FinishTransfers();
            engine_.StepFrames(1);
            if (wait) Firebase::WaitForWorkers();
        }
    }
    void Seconds(double seconds, bool wait = true) {
        Frames(static_cast<int>(seconds * 60.0 + 0.5), wait);
    }

    engine::World& world() { return engine_.world(); }
    bool Shown(const char* name) {
        const engine::GameObject* object = world().Find(name, true);
        return object != nullptr && object->activeInHierarchy();
    }
    bool Plays() { return game::GameFlow::Current()->AcceptsEntry(); }
    std::string LogText() {
        std::string text;
        for (const std::string& line : log->lines()) text += line + "\n";
        return text;
    }
    bool Logged(const std::string& fragment) { return log->Contains(fragment); }

    testing_support::TempDir dir;
    HostileServer server;
    testing_support::ScriptedAds ads;
    engine::Engine engine_;
    nlohmann::json settings;
    std::optional<engine::log::Capture> log;
};

// The consent question with no stored answer: a body that arrived whole, however bad, shows
// the panel (with the built-in texts when it is not a document); anything else is tried three
// times and given up for the run, no answer written and the game played meanwhile.
TEST_F(HostileScene, TheConsentDocument) {
    Point("endpoints.consent_document", "/gdpr_consent_games_2/gdpr_game_data_qvx.json",
          {{"sdk", {{"mediation", {{"consent_dialog_state", "applies"}}}}}});
    const GoodReply good{R"({"data": [{"name": "main_text", "text": "Words from the server."}]})",
                         "application/json"};
    enum Shows { Nothing, BuiltIn, Document };
    struct Case {
        Hostility how;
        std::string line;
        Shows shows;
        int requests;
    };
    const std::string fault = "#GDPR_Consent: Can't get data: ";
    const std::vector<Case> cases = {
        {Hostility::Garbage, "#GDPR_Consent ERROR: ", BuiltIn, 1},
        {Hostility::Empty, "#GDPR_Consent ERROR: ", BuiltIn, 1},
        {Hostility::Huge, fault + kCapped, Nothing, 3},
        {Hostility::GzipBomb, fault + kCapped, Nothing, 3},
        {Hostility::SlowDrip, fault + kTimedOut, Nothing, 3},
        {Hostility::Status500, "#GDPR_Consent: ERR: Internal Server Error", Nothing, 3},
        {Hostility::Status404, "#GDPR_Consent: ERR: Not Found", Nothing, 3},
        {Hostility::RedirectLoop, fault + kRedirects, Nothing, 3 * kLoopRequests},
        {Hostility::WrongType, "#GDPR_Consent: Data retrieved OK: ", Document, 1},
        {Hostility::ResetMidBody, fault + "Recv failure", Nothing, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(NameOf(c.how));
        Launch(c.how, good);
        Seconds(4.0);
        EXPECT_TRUE(Logged(c.line)) << LogText();
        EXPECT_EQ(server.requests(), c.requests);
        const services::GDPRPanel* panel = world().FindObjectOfType<services::GDPRPanel>(true);
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->isShown(), c.shows != Nothing);
        if (c.shows != Nothing) {
            const std::string main = panel->_textMain->text();
            EXPECT_EQ(main.rfind(c.shows == BuiltIn ? "Hey! We hope" : "Words from the server.", 0),
                      0u)
                << main;
        } else {
            EXPECT_TRUE(Logged("#GDPR_Consent: Retry 3 in 0.5 sec..."));
            EXPECT_FALSE(Logged("Request data (4)")) << "given up after the third";
            EXPECT_TRUE(Plays()) << "nothing but the VPN layer stops the game";
        }
        EXPECT_FALSE(services::GDPRConsent::live()->IsConsentAdsSet()) << "nobody answered";
        for (const char* key :
             {"_isConsentSaved", "_isAdsEnabledLastTime", "_isAnalyticsEnabledLastTime"}) {
            EXPECT_EQ(engine::Prefs::GetInt(key, -1), -1) << key;
        }
    }

    // Silence: the game plays while the download waits; nothing is decided or written.
    Launch(Hostility::NoAnswer, good);
    Seconds(testing_support::kStartupCheckSeconds, /*wait=*/false);
    ASSERT_TRUE(server.WaitForRequests(1));
    EXPECT_EQ(server.requests(), 1);
    EXPECT_EQ(server.openConnections(), 1) << "the request is still waiting";
    EXPECT_TRUE(Plays());
    EXPECT_FALSE(services::GDPRConsent::live()->IsConsentAdsSet());
    EXPECT_EQ(engine::Prefs::GetInt("_isConsentSaved", -1), -1);

    // A stored answer is used as it is: the server is not asked, the answer not rewritten.
    engine::Prefs::SetInt("_isConsentSaved", 1);
    engine::Prefs::SetInt("_isAdsEnabledLastTime", 0);
    engine::Prefs::SetInt("_isAnalyticsEnabledLastTime", 1);
    Launch(Hostility::Garbage, good);
    Seconds(2.0);
    EXPECT_EQ(server.requests(), 0);
    EXPECT_FALSE(services::GDPRConsent::live()->IsConsentAds());
    EXPECT_TRUE(services::GDPRConsent::live()->IsConsentAnalytics());
    EXPECT_EQ(engine::Prefs::GetInt("_isAdsEnabledLastTime", -1), 0);
    EXPECT_EQ(engine::Prefs::GetInt("_isAnalyticsEnabledLastTime", -1), 1);
}

// Remote values: only a 200 with a JSON object is a fetch; anything else fails it once, with
// its reason, and every reader keeps its default for the run.
TEST_F(HostileScene, TheRemoteConfiguration) {
    Point("sdk.firebase.remote_config_url", "/firebase/remote_config.json");
    const GoodReply good{R"({"facebook_login_button_enable": true, "rewarded_count_1": "5"})",
                         "application/json"};
    struct Case {
        Hostility how;
        std::string reason;  // empty: the values are taken
        int requests;
    };
    const std::vector<Case> cases = {
        {Hostility::Garbage, "the reply is not a JSON object", 1},
        {Hostility::Empty, "the reply is not a JSON object", 1},
        {Hostility::Huge, kCapped, 1},
        {Hostility::GzipBomb, kCapped, 1},
        {Hostility::SlowDrip, kTimedOut, 1},
        {Hostility::Status500, "HTTP 500", 1},
        {Hostility::Status404, "HTTP 404", 1},
        {Hostility::RedirectLoop, "HTTP 301", kLoopRequests},
        {Hostility::WrongType, "", 1},
        {Hostility::ResetMidBody, "Recv failure", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(NameOf(c.how));
        Launch(c.how, good);
        Seconds(testing_support::kStartupCheckSeconds);
        auto* remote = services::FirebaseRemoteConfigController::instance();
        ASSERT_NE(remote, nullptr);
        EXPECT_EQ(server.requests(), c.requests);
        const bool taken = c.reason.empty();
        EXPECT_EQ(remote->isUpdated(), taken);
        EXPECT_EQ(remote->GetValue<std::string>("rewarded_count_1", ""), taken ? "5" : "2")
            << "the registered default stands";
        EXPECT_EQ(Shown(scene::social_names::kTarnButton), taken);
        if (!taken) {
            EXPECT_TRUE(Logged("remote config: fetch failed: " + c.reason)) << LogText();
            EXPECT_TRUE(Logged("Fetch failed for unknown reason"));
        }
        EXPECT_TRUE(Plays());
    }

    Launch(Hostility::NoAnswer, good);
    Seconds(testing_support::kStartupCheckSeconds, /*wait=*/false);
    ASSERT_TRUE(server.WaitForRequests(1)) << "the fetch runs on a worker thread";
    EXPECT_EQ(server.openConnections(), 1) << "the fetch is still waiting on its worker";
    EXPECT_FALSE(services::FirebaseRemoteConfigController::instance()->isUpdated());
    EXPECT_EQ(services::FirebaseRemoteConfigController::instance()->GetValue<std::string>(
                  "rewarded_count_1", ""),
              "2");
    EXPECT_TRUE(Plays());
}

// The remote text: only a fetched JSON object is stored; the stored keys survive the rest.
TEST_F(HostileScene, TheRemoteText) {
    Point("shell.remote_text_url", "/games/sudoku_analytic.txt");
    const std::vector<std::string> keys = {"ba", "ia", "ra", "bi", "ii", "ri"};
    const GoodReply good{
        R"({"ba": "new-ba", "ia": "new-ia", "ra": "new-ra", "bi": "new-bi", "ii": "new-ii",)"
        R"( "ri": "new-ri"})",
        "text/plain"};
    const std::string fault = "GTil: remote text not fetched (";
    struct Case {
        Hostility how;
        std::string line;  // empty: the new values are stored
        int requests;
    };
    const std::vector<Case> cases = {
        {Hostility::Garbage, "GTil: remote text is not a JSON object", 1},
        {Hostility::Empty, "GTil: remote text is empty", 1},
        {Hostility::Huge, fault + kCapped + ")", 1},
        {Hostility::GzipBomb, fault + kCapped + ")", 1},
        {Hostility::SlowDrip, fault + kTimedOut + ")", 1},
        {Hostility::Status500, fault + "HTTP 500)", 1},
        {Hostility::Status404, fault + "HTTP 404)", 1},
        {Hostility::RedirectLoop, fault + kRedirects, kLoopRequests},
        {Hostility::ResetMidBody, fault + "Recv failure", 1},
        {Hostility::WrongType, "", 1},  // last: it stores
    };
    for (const std::string& key : keys) engine::Prefs::SetString(key, "stored-" + key);
    for (const Case& c : cases) {
        SCOPED_TRACE(NameOf(c.how));
        Launch(c.how, good);
        Seconds(testing_support::kStartupCheckSeconds);
        EXPECT_EQ(server.requests(), c.requests);
        if (!c.line.empty()) {
            EXPECT_TRUE(Logged(c.line)) << LogText();
        }
        for (const std::string& key : keys) {
            EXPECT_EQ(engine::Prefs::GetString(key, ""),
                      (c.line.empty() ? "new-" : "stored-") + key);
        }
        EXPECT_TRUE(Plays());
        if (c.how == Hostility::WrongType) break;
        // Silence, in the middle of the bad ones: nothing is stored while it lasts.
        if (c.how == Hostility::ResetMidBody) {
            Launch(Hostility::NoAnswer, good);
            Seconds(testing_support::kStartupCheckSeconds, /*wait=*/false);
            ASSERT_TRUE(server.WaitForRequests(1));
            EXPECT_EQ(server.openConnections(), 1);
            for (const std::string& key : keys)
                EXPECT_EQ(engine::Prefs::GetString(key, ""), "stored-" + key);
            EXPECT_TRUE(Plays());
        }
    }
}

// The VPN check with a VPN up: only a reply below 400 that vouches lets the player in; every
// other answer keeps the layer and shows the warning.
TEST_F(HostileScene, TheVpnCheck) {
    Point("endpoints.vpn_check", "/c/s",
          {{"device", {{"network_interfaces", {"wlan0", "tun0"}}}},
           {"sdk", {{"gaid", {{"id", "38400000-8cf0-11bd-b23e-10b96e40000d"}}}}}});
    const GoodReply good{R"({"isValidUser": true})", "application/json"};
    const std::string fault = "###VpnCheck: = Request Error: ";
    const std::string refused = "###VpnCheck: = Request responce: ";
    struct Case {
        Hostility how;
        std::string line;
        bool passes;
        int requests;
    };
    const std::vector<Case> cases = {
        {Hostility::Garbage, refused, false, 1},
        {Hostility::Empty, refused, false, 1},
        {Hostility::Huge, fault + kCapped, false, 1},
        {Hostility::GzipBomb, fault + kCapped, false, 1},
        {Hostility::SlowDrip, fault + kTimedOut, false, 1},
        {Hostility::Status500, fault + "HTTP 500", false, 1},
        {Hostility::Status404, fault + "HTTP 404", false, 1},
        {Hostility::RedirectLoop, fault + kRedirects, false, kLoopRequests},
        {Hostility::WrongType, "###VpnCheck: VPN allowed. Continue.", true, 1},
        {Hostility::ResetMidBody, fault + "Recv failure", false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(NameOf(c.how));
        Launch(c.how, good);
        Seconds(3.5);
        EXPECT_EQ(server.requests(), c.requests);
        EXPECT_TRUE(Logged(c.line)) << LogText();
        const services::VpnCheckerController& checker = *services::VpnCheckerController::live();
        EXPECT_EQ(checker.isTestPassed(), c.passes);
        EXPECT_EQ(checker.IsLayerUp(), !c.passes);
        EXPECT_EQ(Plays(), c.passes);
        if (!c.passes) {
            EXPECT_TRUE(Logged("###VpnCheck: VPN not allowed!"));
            const auto top = Dialogs::Top();
            ASSERT_TRUE(top.has_value());
            EXPECT_EQ(top->title, services::VpnCheckerController::_MSG_HEADER);
            EXPECT_EQ(top->buttons,
                      std::vector<std::string>{services::VpnCheckerController::_MSG_BTN});
        }
    }

    // Silence: the layer stays while the check waits. (With the default limits the check's own
    // 10 s then asks the player to retry: VpnCheck.ASilentServerAsksThePlayerToRetry.)
    Launch(Hostility::NoAnswer, good);
    Seconds(3.0, /*wait=*/false);  // asked at about 2.3 s
    ASSERT_TRUE(server.WaitForRequests(1));
    EXPECT_EQ(server.requests(), 1);
    EXPECT_EQ(server.openConnections(), 1);
    EXPECT_TRUE(services::VpnCheckerController::live()->isRetrievingData);
    EXPECT_TRUE(services::VpnCheckerController::live()->IsLayerUp());
    EXPECT_FALSE(Dialogs::Top().has_value());
    EXPECT_FALSE(Plays());
}

// The profile picture, asked again at each start (login renewed every time): whatever comes
// instead of a picture, the login completes, the placeholder or the saved avatar stands, and
// the saved avatar is never replaced or lost.
TEST_F(HostileScene, TheProfilePicture) {
    Point("endpoints.graph_picture", "/graph",
          {{"services", {{"facebook", {{"login_once", false}}}}},
           {"sdk",
            {{"facebook",
              {{"init_seconds", 0.0}, {"user_id", "4242"}, {"user_name", "Robin Example"}}}}}});
    const fs::path avatar = dir / "data" / services::MFacebookController::AVATAR_FILE;
    Launch(Hostility::Good, {Png(dir.path(), 200), "image/png"});
    services::MFacebookController::instance()->Login();
    ASSERT_TRUE(Facebook::PressContinue());
    Seconds(0.5);
    const std::string saved = ReadFile(avatar);
    ASSERT_FALSE(saved.empty());
    ASSERT_EQ(services::MFacebookController::successfullLoginsCount(), 1);

    // Every reply carries a picture where it carries the reply's body, a different one.
    const GoodReply other{Png(dir.path(), 90), "image/png"};
    const std::string notPicture = " is not a picture (";
    const std::string didNotCome = " did not come (";
    struct Case {
        Hostility how;
        std::string line;  // after the address; empty: the picture is taken
        int requests;
    };
    const std::vector<Case> cases = {
        {Hostility::Garbage, notPicture + "not a PNG or JPEG picture)", 1},
        {Hostility::Empty, notPicture + "not a PNG or JPEG picture)", 1},
        {Hostility::Huge, didNotCome + kCapped + ")", 1},
        {Hostility::GzipBomb, didNotCome + kCapped + ")", 1},
        {Hostility::SlowDrip, didNotCome + kTimedOut + ")", 1},
        {Hostility::Status500, didNotCome + "HTTP 500)", 1},
        {Hostility::Status404, didNotCome + "HTTP 404)", 1},
        {Hostility::RedirectLoop, didNotCome + kRedirects, kLoopRequests},
        {Hostility::ResetMidBody, didNotCome + "Recv failure", 1},
        {Hostility::WrongType, "", 1},  // last: it replaces the avatar
    };
    int logins = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(NameOf(c.how));
        Launch(c.how, other);
        Seconds(testing_support::kStartupCheckSeconds);
        EXPECT_EQ(server.requests(), c.requests);
        const services::MFacebookController& controller =
            *services::MFacebookController::instance();
        EXPECT_EQ(services::MFacebookController::successfullLoginsCount(), ++logins)
            << "the login completes";
        ASSERT_TRUE(controller.loggedUser.has_value());
        EXPECT_EQ(controller.loggedUser->id, "4242");
        if (c.line.empty()) {
            EXPECT_EQ(Red(controller.loggedUser->avatar), 90);
            EXPECT_TRUE(ReadFile(avatar) != saved) << "a picture is a picture, whatever its label";
        } else {
            EXPECT_TRUE(Logged("MFacebookController: the profile picture from " +
                               server.Url("/graph/4242/picture?width=100&height=100") + c.line))
                << LogText();
            EXPECT_TRUE(Logged("; a placeholder stands for it"));
            EXPECT_EQ(Red(controller.loggedUser->avatar), 200) << "the saved avatar stands";
            EXPECT_TRUE(ReadFile(avatar) == saved) << "the saved avatar is kept";
        }
        EXPECT_TRUE(Plays());
        if (c.how == Hostility::ResetMidBody) {
            // Silence: the login waits for its picture; the saved one stays.
            Launch(Hostility::NoAnswer, other);
            Seconds(testing_support::kStartupCheckSeconds, /*wait=*/false);
            ASSERT_TRUE(server.WaitForRequests(1));
            EXPECT_EQ(server.openConnections(), 1);
            EXPECT_EQ(services::MFacebookController::successfullLoginsCount(), logins);
            EXPECT_TRUE(ReadFile(avatar) == saved) << "the saved avatar is kept";
            EXPECT_TRUE(Plays());
        }
    }
}

// A whole body of a megabyte, where a door writes the body, or a parser's message quoting it,
// into its log line: the line carries an excerpt and the size, never the megabyte.
TEST_F(HostileScene, NoLogLineCarriesMoreThanAnExcerptOfABody) {
    // An unterminated string: a JSON parser's message quotes the token it read, all of it.
    const std::string megabyte = "\"" + std::string(1 << 20, 'a');
    struct Door {
        const char* key;
        const char* path;
        nlohmann::json more;
        std::string line;  // the door's line, which ends its excerpt with a size
    };
    const std::vector<Door> doors = {
        {"endpoints.consent_document",
         "/gdpr_consent_games_2/gdpr_game_data_qvx.json",
         {{"sdk", {{"mediation", {{"consent_dialog_state", "applies"}}}}}},
         "#GDPR_Consent: Data retrieved OK: \"aaa"},
        {"shell.remote_text_url", "/games/sudoku_analytic.txt", {}, "GTil: remote text is not"},
        {"endpoints.vpn_check",
         "/c/s",
         {{"device", {{"network_interfaces", {"wlan0", "tun0"}}}},
          {"sdk", {{"gaid", {{"id", "38400000-8cf0-11bd-b23e-10b96e40000d"}}}}}},
         "###VpnCheck: = Request responce: \"aaa"},
        {"endpoints.stats_base",
         "/games/",
         {{"sdk", {{"gaid", {{"id", "38400000-8cf0-11bd-b23e-10b96e40000d"}}}}}},
         "= Request responce: \"aaa"},
    };
    const nlohmann::json base = settings;
    for (const Door& door : doors) {
        SCOPED_TRACE(door.key);
        settings = base;
        Point(door.key, door.path, door.more);
        Launch(Hostility::Good, {megabyte, "application/json"});
        Seconds(1.0);
        services::NetworkStatsSender::SubmitScore(120, false);
        Seconds(testing_support::kStartupCheckSeconds);
        std::size_t longest = 0;
        bool found = false;
        for (const std::string& line : log->lines()) {
            longest = std::max(longest, line.size());
            found = found || (line.find(door.line) != std::string::npos &&
                              line.find(" bytes)") != std::string::npos);
        }
        EXPECT_TRUE(found) << door.line;
        EXPECT_LT(longest, 8u * 1024) << "a line of " << longest << " bytes";
    }
}

// The stats sender: one request a score, its outcome only logged, nothing retried or kept.
TEST_F(HostileScene, TheStatsSender) {
    Point("endpoints.stats_base", "/games/",
          {{"sdk", {{"gaid", {{"id", "38400000-8cf0-11bd-b23e-10b96e40000d"}}}}}});
    const GoodReply good{"ok", "text/plain"};
    const std::string fault = "= Request Error: ";
    const std::string answer = "Analytics [appspot-stats-sender]: = Request responce: ";
    struct Case {
        Hostility how;
        std::string line;
        int requests;
    };
    const std::vector<Case> cases = {
        {Hostility::Garbage, answer, 1},
        {Hostility::Empty, answer, 1},
        {Hostility::Huge, fault + kCapped, 1},
        {Hostility::GzipBomb, fault + kCapped, 1},
        {Hostility::SlowDrip, fault + kTimedOut, 1},
        {Hostility::Status500, fault + "HTTP 500", 1},
        {Hostility::Status404, fault + "HTTP 404", 1},
        {Hostility::RedirectLoop, fault + kRedirects, kLoopRequests},
        {Hostility::WrongType, answer + "ok", 1},
        {Hostility::ResetMidBody, fault + "Recv failure", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(NameOf(c.how));
        Launch(c.how, good);
        Seconds(1.0);  // consent and the advertising id are in
        services::NetworkStatsSender::SubmitScore(120, false);
        Seconds(testing_support::kStartupCheckSeconds);
        EXPECT_EQ(server.requests(), c.requests) << "nothing is retried";
        ASSERT_GE(server.targets().size(), 1u);
        EXPECT_EQ(server.targets()[0].rfind("/games/progress?game_id=", 0), 0u)
            << server.targets()[0];
        EXPECT_TRUE(Logged(c.line)) << LogText();
        EXPECT_TRUE(services::NetworkStatsSender::instance()->queueRequests().empty());
        EXPECT_TRUE(Plays());
    }

    // Silence: the request waits and the game plays; the next score goes on its own.
    Launch(Hostility::NoAnswer, good);
    Seconds(1.0, /*wait=*/false);
    services::NetworkStatsSender::SubmitScore(120, false);
    Seconds(1.5, /*wait=*/false);
    services::NetworkStatsSender::SubmitScore(130, false);
    Seconds(testing_support::kStartupCheckSeconds, /*wait=*/false);
    ASSERT_TRUE(server.WaitForRequests(2));
    EXPECT_EQ(server.requests(), 2);
    EXPECT_EQ(server.openConnections(), 2);
    EXPECT_TRUE(Plays());
}

}  // namespace

// The VPN check under the simulated clock: detection, the server's verdicts (from the dev
// server, or a loopback server for bodies it does not send), one pending check, the warning and
// its answers, the retry message, and the layer's fades.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/platform/Application.h"
#include "engine/platform/Http.h"
#include "engine/platform/Log.h"
#include "engine/platform/PlatformPlugins.h"
#include "engine/platform/Settings.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Screen.h"
#include "engine/ui/UiBuild.h"
#include "sdk/gaid/GaidPlugin.h"
#include "sdk/native_dialogs/NativeDialogs.h"
#include "sdk/native_dialogs/NativeDialogsTestController.h"
#include "services/consent_config/GDPRConsent.h"
#include "services/engagement/MobileNativePopupsController.h"
#include "services/telemetry/GAIDGetter.h"
#include "services/telemetry/VpnCheckerController.h"
#include "tests/support/DevServer.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/Transfers.h"

namespace {

using services::GAIDGetter;
using services::GDPRConsent;
using services::ReadServerResponse;
using services::VpnCheckerController;
using Dialogs = sdk::native_dialogs::NativeDialogsTestController;

constexpr const char* kId = "38400000-8cf0-11bd-b23e-10b96e40000d";
constexpr const char* kPath = "/c/s";

TEST(VpnVerdict, OnlyAJsonObjectWithABooleanVouches) {
    struct Case {
        const char* body;
        bool valid;
    };
    const Case cases[] = {
        {R"({"isValidUser": true})", true},
        {R"({"isValidUser": true, "note": "x"})", true},
        {R"({"isValidUser": false})", false},
        {R"({})", false},
        {R"({"isValidUser": "true"})", false},
        {R"({"isValidUser": 1})", false},
        {R"([{"isValidUser": true}])", false},
        {R"(true)", false},
        {R"({"isValidUser": true)", false},
        {"<html>ok</html>", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadServerResponse(c.body).isValidUser, c.valid) << c.body;
}

TEST(VpnDetection, AnInterfaceNamedWithTun0IsAVpn) {
    struct Case {
        std::vector<std::string> names;
        bool vpn;
    };
    const std::vector<Case> cases = {
        {{"lo", "eth0"}, false},  {{"lo", "tun0"}, true}, {{"eth0", "vtun0x"}, true},
        {{"tun1", "tun"}, false}, {{"TUN0"}, false},
    };
    for (const Case& c : cases) {
        engine::Settings::LoadJson({{"device", {{"network_interfaces", c.names}}}});
        EXPECT_EQ(VpnCheckerController::IsVpnDetected(), c.vpn) << c.names.back();
    }
    engine::Settings::Reset();
}

// A run of the service kit as the scene holds it: native dialogs, the consent service (decided
// by the test), the advertising-id reader and the checker with its plain layer.
class VpnCheck : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::log::SetQuiet(true);
        settings = {
            {"app", {{"identifier", "com.ninefold.sudoku"}, {"company", "Ninefold Games"}}},
            {"device",
             {{"network_reachability", "wifi"},
              {"network_interfaces", {"lo", "eth0"}},
              {"browser_command", ""}}},
            {"endpoints", {{"vpn_check", "http://127.0.0.1:9/c/s"}}},
            {"sdk", {{"gaid", {{"id", kId}, {"latency_seconds", 0.3}}}}},
        };
        engine::Screen::SetCurrent({1080, 1920, 160.0f, {}});
        GDPRConsent::SetMediationStart([] {});
    }
    void TearDown() override {
        Close();
        GDPRConsent::SetMediationStart(nullptr);
        engine::Application::ResetQuit();
        engine::Settings::Reset();
        engine::log::SetQuiet(false);
    }

    void Set(const nlohmann::json& patch) { settings.merge_patch(patch); }
    void UseVpn() { Set({{"device", {{"network_interfaces", {"wlan0", "tun0"}}}}}); }
    void UseEndpoint(const std::string& url) { Set({{"endpoints", {{"vpn_check", url}}}}); }

    void Launch() {
        Close();
        engine::Settings::LoadJson(settings);
        engine_ = std::make_unique<engine::Engine>();
        engine::World& world = engine_->world();
        sdk::native_dialogs::CreateNativeDialogs(
            engine::ui::CreateCanvas(world, "NativeDialogCanvas", 80));
        services::MobileNativePopupsController::instance();
        consent = &world.Create("GDPRConsent").AddComponent<GDPRConsent>();
        sdk::gaid::InstallPlugin();
        world.Create("GAIDGetter").AddComponent<GAIDGetter>();
        checker = &world.Create("VpnCheckerController").AddComponent<VpnCheckerController>();
        checker->onTestPassedChanged.Add([this](bool passed) { changes.push_back(passed); });
    }
    void Close() {
        checker = nullptr;
        consent = nullptr;
        engine_.reset();
        engine::Http::Shutdown();
        GAIDGetter::ResetForTests();
        sdk::gaid::TestController::Reset();
        engine::PlatformPlugins::ResetForTests();
        changes.clear();
    }
    void Decide(bool ads = true, bool analytics = true) {
        consent->submitUserConsentAnalytics(analytics, false);
        consent->submitUserConsentAds(ads, false);
    }

    // `seconds` of frames; with `waitForTransfers` each frame first lets a transfer under way
    // finish, so the simulated clock never outruns a server that answers.
    void Run(double seconds, bool waitForTransfers = true) {
        const int frames = static_cast<int>(seconds * 60.0 + 0.5);
        for (int i = 0; i < frames; ++i) {
            if (waitForTransfers) testing_support::FinishTransfers();
            engine_->StepFrames(1);
        }
    }
    // Frames until the test passes, at most `seconds`.
    void RunUntilPassed(double seconds) {
        for (int i = 0; i < seconds * 60 && !checker->isTestPassed(); ++i) Run(1.0 / 60.0);
    }
    std::string TopMessage() {
        const auto top = Dialogs::Top();
        return top ? top->message : "";
    }

    nlohmann::json settings;
    std::unique_ptr<engine::Engine> engine_;
    GDPRConsent* consent = nullptr;
    VpnCheckerController* checker = nullptr;
    std::vector<bool> changes;
};

// The layer fades in at start and, with no VPN, out after the first check two seconds in,
// though the advertising id never comes and consent is never decided.
TEST_F(VpnCheck, WithoutAVpnTheFirstCheckPassesWithoutWaitingForTheId) {
    sdk::gaid::TestController::HoldAnswers(true);
    Launch();
    Run(4.0 / 60.0);
    EXPECT_TRUE(checker->IsLayerUp());
    EXPECT_GT(checker->LayerAlpha(), 0.3f) << "fading in";
    EXPECT_LT(checker->LayerAlpha(), 0.8f);
    Run(5.0 / 60.0);
    EXPECT_FLOAT_EQ(checker->LayerAlpha(), 1.0f) << "an eighth of a second";

    Run(1.8);  // 1.95 s
    EXPECT_FALSE(checker->isTestPassed());
    EXPECT_TRUE(checker->IsLayerUp());
    EXPECT_TRUE(changes.empty());
    Run(0.1);
    EXPECT_TRUE(checker->isTestPassed());
    EXPECT_EQ(changes, std::vector<bool>{true});
    Run(9.0 / 60.0);
    EXPECT_FALSE(checker->IsLayerUp()) << "faded out";
    EXPECT_FALSE(GAIDGetter::isGaidSet());

    Run(6.0);
    EXPECT_EQ(changes, std::vector<bool>{true}) << "raised once";
}

// With a VPN the server's verdict decides: a vouching reply lets the player in, anything
// else shows the warning and keeps the layer.
TEST_F(VpnCheck, WithAVpnTheServerDecides) {
    testing_support::DevServer dev;
    ASSERT_TRUE(dev.Start().ok()) << dev.output();
    testing_support::LoopbackServer loopback;
    std::string body;
    loopback.server().Get(kPath, [&](const httplib::Request&, httplib::Response& r) {
        r.set_content(body, "application/json");
    });
    ASSERT_TRUE(loopback.Start());
    struct Case {
        const char* what;
        nlohmann::json devConfig;  // null: the loopback server answers `body`
        std::string body;
        bool passes;
    };
    const Case cases[] = {
        {"vouched", {{"vpn", {{"gaid", {{kId, true}}}}}}, "", true},
        {"refused", {{"vpn", {{"gaid", {{kId, false}}}}}}, "", false},
        {"HTTP 500", {{"vpn", {{"status", 500}}}}, "", false},
        {"no field", nullptr, R"({"user": true})", false},
        {"not JSON", nullptr, "isValidUser=true", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.devConfig.is_null()) {
            body = c.body;
            UseEndpoint(loopback.Url(kPath));
        } else {
            ASSERT_TRUE(dev.Configure({{"vpn", nullptr}}).ok());
            ASSERT_TRUE(dev.Configure(c.devConfig).ok());
            UseEndpoint(dev.Url(kPath));
        }
        UseVpn();
        Launch();
        Decide();
        Run(3.0);
        EXPECT_EQ(checker->isTestPassed(), c.passes);
        EXPECT_EQ(checker->IsLayerUp(), !c.passes);
        const auto top = Dialogs::Top();
        ASSERT_EQ(top.has_value(), !c.passes);
        if (top) {
            EXPECT_EQ(top->title, "Warning");
            EXPECT_EQ(top->message,
                      "In order to play this game you must disable your VPN connection");
            EXPECT_EQ(top->buttons, std::vector<std::string>{"Try Again"});
        }
    }
    const std::vector<testing_support::RecordedRequest> sent = dev.Requests(kPath);
    ASSERT_EQ(sent.size(), 3u);
    for (const auto& request : sent) {
        EXPECT_EQ(request.Query("package"), "com.ninefold.sudoku");
        EXPECT_EQ(request.Query("gaid"), kId);
        EXPECT_EQ(request.Header("vd"), "true");
        EXPECT_FALSE(request.Header("Authorization").has_value());
        EXPECT_FALSE(request.Header("Cookie").has_value());
    }
}

// The id in the request is the consent-filtered one, its characters sent as data, and an
// address with a user in it sends no credentials.
TEST_F(VpnCheck, TheRequestCarriesTheFilteredIdAndNoCredentials) {
    testing_support::DevServer dev;
    ASSERT_TRUE(dev.Start().ok()) << dev.output();
    const std::string odd = "id&gaid=forged x";
    Set({{"sdk", {{"gaid", {{"id", odd}}}}}});
    UseVpn();
    std::string withUser = dev.Url(kPath);
    withUser.insert(withUser.find("127.0.0.1"), "player:secret@");
    UseEndpoint(withUser);
    for (bool adsGranted : {true, false}) {
        Launch();
        Decide(adsGranted, true);
        Run(3.0);
    }
    const std::vector<testing_support::RecordedRequest> sent = dev.Requests(kPath);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].Query("gaid"), odd);
    EXPECT_EQ(sent[0].queryPairs.size(), 2u) << sent[0].query;
    EXPECT_EQ(sent[1].Query("gaid"), "") << "no ads consent, no id";
    for (const auto& request : sent) EXPECT_FALSE(request.Header("Authorization").has_value());
}

// Only the request waits for the advertising id, and however often a check is asked for
// meanwhile (the frame loop after 5 s, taps on the layer), one request goes out.
TEST_F(VpnCheck, OneCheckWaitsForTheIdAtATime) {
    testing_support::DevServer dev;
    ASSERT_TRUE(dev.Start().ok()) << dev.output();
    UseVpn();
    UseEndpoint(dev.Url(kPath));
    Launch();
    Run(6.0);
    for (int i = 0; i < 3; ++i) {
        checker->Check();
        checker->CheckOnRestore();
        Run(0.5);
    }
    EXPECT_TRUE(checker->isRetrievingData);
    EXPECT_TRUE(dev.Requests(kPath).empty()) << "consent is not decided: no id yet";
    Decide();
    Run(1.0);
    EXPECT_TRUE(checker->isTestPassed());
    EXPECT_EQ(dev.Requests(kPath).size(), 1u);
}

// "Try Again" asks the server again, also late in the run, when the frame loop checks too:
// the verdict it clears is not acted on meanwhile. Dismissing the warning quits.
TEST_F(VpnCheck, TryAgainAsksTheServerAgainAndDismissingQuits) {
    testing_support::DevServer dev;
    ASSERT_TRUE(dev.Start().ok()) << dev.output();
    ASSERT_TRUE(dev.Configure({{"vpn", {{"default", false}}}}).ok());
    UseVpn();
    UseEndpoint(dev.Url(kPath));
    Launch();
    Decide();
    Run(7.0);
    ASSERT_EQ(Dialogs::Top()->title, "Warning");
    ASSERT_EQ(dev.Requests(kPath).size(), 1u);

    ASSERT_TRUE(Dialogs::Press(0));
    Run(1.0);
    EXPECT_EQ(dev.Requests(kPath).size(), 2u) << "the first press asks again";
    ASSERT_TRUE(Dialogs::Top().has_value()) << "still refused";
    EXPECT_FALSE(engine::Application::IsQuitRequested());

    ASSERT_TRUE(dev.Configure({{"vpn", {{"default", true}}}}).ok());
    ASSERT_TRUE(Dialogs::Press(0));
    RunUntilPassed(2.0);
    EXPECT_TRUE(checker->isTestPassed());
    EXPECT_EQ(dev.Requests(kPath).size(), 3u);
    EXPECT_FALSE(Dialogs::Top().has_value());

    ASSERT_TRUE(dev.Configure({{"vpn", {{"default", false}}}}).ok());
    checker->CheckOnRestore();  // a tap on the layer
    Run(1.0);
    ASSERT_TRUE(Dialogs::Dismiss());
    Run(0.5);
    EXPECT_TRUE(engine::Application::IsQuitRequested());
}

// A server that does not answer within 10 s: the player is asked to retry; no verdict is
// kept, and "Ok" asks again.
TEST_F(VpnCheck, ASilentServerAsksThePlayerToRetry) {
    testing_support::LoopbackServer slow;
    int hits = 0;
    slow.server().Get(kPath, [&](const httplib::Request&, httplib::Response& r) {
        ++hits;
        slow.SleepUnlessStopped(std::chrono::seconds(60));
        r.set_content(R"({"isValidUser": true})", "application/json");
    });
    ASSERT_TRUE(slow.Start());
    UseVpn();
    UseEndpoint(slow.Url(kPath));
    Launch();
    Decide();
    Run(12.5, /*waitForTransfers=*/false);  // asked at 2 s
    EXPECT_FALSE(checker->isTestPassed());
    EXPECT_FALSE(checker->isDataRetrieved);
    const auto top = Dialogs::Top();
    ASSERT_TRUE(top.has_value());
    EXPECT_EQ(top->title, "");
    EXPECT_EQ(top->message, "Please check your internet connection and try again");
    EXPECT_EQ(top->buttons, std::vector<std::string>{"Ok"});
    EXPECT_EQ(hits, 1);

    ASSERT_TRUE(Dialogs::Press(0));
    Run(1.0, /*waitForTransfers=*/false);
    EXPECT_EQ(hits, 2);
    slow.Stop();
}

// Offline with a VPN: the player is asked to connect, and nothing is sent.
TEST_F(VpnCheck, OfflineWithAVpnAsksForAConnection) {
    UseVpn();
    Set({{"device", {{"network_reachability", "none"}}}});
    Launch();
    Decide();
    Run(3.0);
    EXPECT_FALSE(checker->isRetrievingData);
    EXPECT_EQ(TopMessage(), VpnCheckerController::_MSG_NO_INTERNET_TEXT);
    EXPECT_EQ(Dialogs::Top()->title, " ");
    EXPECT_EQ(Dialogs::Top()->buttons, std::vector<std::string>{"Ok"});
}

// Another part's dialog holds the check back in 0.3 s steps; it passes once the dialog goes.
TEST_F(VpnCheck, ChecksWaitOutOtherDialogs) {
    Launch();
    Run(1.9);
    services::MobileNativePopupsController::instance()->ShowMessage("Notice", "n", "Ok", {}, {});
    Run(1.0);
    EXPECT_FALSE(checker->isTestPassed());
    ASSERT_TRUE(Dialogs::Press(0));
    Run(0.25);
    EXPECT_FALSE(checker->isTestPassed()) << "the dialog is still hiding";
    Run(0.5);
    EXPECT_TRUE(checker->isTestPassed());
}

// The layer takes every tap while the test has not passed; once it has, a tap in the eighth of
// a second the layer takes to fade reaches the game beneath instead of setting the test back.
TEST_F(VpnCheck, ATapWhileTheLayerFadesOutReachesTheGame) {
    Launch();
    engine_->SetInputPump([this] { engine::EventSystem::Process(engine_->world()); });
    engine::GameObject& game = engine::ui::CreateCanvas(engine_->world(), "Game", 0);
    engine::GameObject& under = engine::ui::CreateChild(game, "UnderTheLayer");
    engine::ui::Stretch(under);
    under.AddComponent<engine::Button>().SetTargetGraphic(
        &engine::ui::AddImage(under, engine::colors::kWhite));
    int reached = 0;
    under.GetComponent<engine::Button>()->onClick.Add([&] { ++reached; });
    auto tap = [&] {
        const engine::Vec2 centre{540.0f, 960.0f};
        engine::Input::QueuePointer({engine::PointerEvent::Type::Down, centre, 0});
        engine_->StepFrames(1);
        engine::Input::QueuePointer({engine::PointerEvent::Type::Up, centre, 0});
        engine_->StepFrames(1);
    };

    Run(1.0);
    tap();
    EXPECT_EQ(reached, 0) << "the layer is up";
    ASSERT_TRUE(checker->isTestPassed()) << "the tap checked again, and without a VPN passed";
    ASSERT_TRUE(checker->IsLayerUp()) << "fading out";
    tap();
    EXPECT_EQ(reached, 1);
    EXPECT_EQ(changes, std::vector<bool>{true}) << "the test was not set back";
    Run(0.2);
    EXPECT_FALSE(checker->IsLayerUp());
}

// The app regaining focus shows the layer again and checks afresh: the verdict the server gave
// before is not reused, and a passed test passes again.
TEST_F(VpnCheck, RegainingFocusChecksAgain) {
    testing_support::DevServer dev;
    ASSERT_TRUE(dev.Start().ok()) << dev.output();
    UseVpn();
    UseEndpoint(dev.Url(kPath));
    Launch();
    Decide();
    Run(3.0);
    ASSERT_TRUE(checker->isTestPassed());
    engine_->SetApplicationFocused(false);
    Run(1.0);
    EXPECT_TRUE(checker->isTestPassed()) << "losing focus does nothing";

    engine_->SetApplicationFocused(true);
    EXPECT_FALSE(checker->isTestPassed());
    Run(2.0 / 60.0);
    EXPECT_TRUE(checker->IsLayerUp());
    RunUntilPassed(2.0);
    EXPECT_TRUE(checker->isTestPassed());
    EXPECT_EQ(dev.Requests(kPath).size(), 2u);
    EXPECT_EQ(changes, (std::vector<bool>{true, false, true}));
}

}  // namespace

// The stats sender against a loopback server, with the wall clock held and the advertising id
// from the id reader and its plug-in: the request address and its parameters
// (percent-encoded), the throttle interval from remote configuration, the score multiplier
// and the cooldown, the advertising id's validity and consent, and the consent gate.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/platform/Application.h"
#include "engine/platform/DateTime.h"
#include "engine/platform/Device.h"
#include "engine/platform/Http.h"
#include "engine/platform/Log.h"
#include "engine/platform/PlatformPlugins.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Resources.h"
#include "engine/platform/Settings.h"
#include "kit/OrbLogger.h"
#include "sdk/firebase/TestController.h"
#include "sdk/gaid/GaidPlugin.h"
#include "services/consent_config/FirebaseInitializer.h"
#include "services/consent_config/FirebaseRemoteConfigController.h"
#include "services/consent_config/GDPRConsent.h"
#include "services/telemetry/GAIDGetter.h"
#include "services/telemetry/NetworkStatsSender.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/TempDir.h"
#include "tests/support/Transfers.h"

namespace {

using services::GAIDGetter;
using services::NetworkStatsSender;
namespace plugin = sdk::gaid;
using Remote = sdk::firebase::FetchOutcome;
using Targets = std::vector<std::string>;

constexpr const char* kGaid = "38400000-8cf0-11bd-b23e-10b96e40000d";
// The start of the expected addresses: the game id from the settings, then the advertising id.
// Tests append the part that belongs to their report.
const std::string kBase =
    "/games/progress?game_id=com.ninefold.sudoku&gaid=38400000-8cf0-11bd-b23e-10b96e40000d";
// 2024-05-01 12:30:05 UTC
const std::int64_t kStart = engine::DateTime::FromUnixSeconds(1714566605).ticks;

// One run of the app: the app services fetching `remote`, the consent object deciding
// (ads, analytics), the id reader, and the sender as the scene makes it; the advertising id is
// in once consent is decided. A late sender is made after the decision, so it missed it.
struct Launching {
    // No value means that no fetch outcome is scripted for this run.
    std::optional<Remote> remote = std::nullopt;
    // On by default, so that tests of the address, the interval or the multiplier are not held up
    // by the consent gate.
    bool ignoreConsent = true;
    bool ads = true;
    bool analytics = true;
    bool lateSender = false;
};

// A test launches a run, submits through the sender's static methods and reads what reached the
// loopback server. Two clocks are involved: At() sets the wall clock, which otherwise stands
// still, and stepping the engine moves its own time.
class StatsSender : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::log::SetQuiet(true);
        sdk::firebase::TestController::Reset();
        // The target is kept as it was sent, so it shows order and encoding; the parameters are
        // kept as the server decoded them. Both are written on a server thread, hence the lock.
        server.server().Get("/games/progress",
                            [this](const httplib::Request& r, httplib::Response& response) {
                                std::lock_guard lock(mutex);
                                targets.push_back(r.target);
                                params.push_back({r.params.begin(), r.params.end()});
                                response.set_content("ok", "text/plain");
                            });
        ASSERT_TRUE(server.Start());
        // Loaded after the server has started, because the base address contains its port.
        engine::Settings::LoadJson(
            {{"app", {{"identifier", "com.ninefold.sudoku"}}},
             {"endpoints", {{"stats_base", server.Url("/games/")}}},
             {"sdk", {{"firebase", {{"remote_config_url", ""}}}, {"gaid", {{"id", kGaid}}}}}});
        engine::Resources::SetRoot(std::filesystem::path(NINEFOLD_SOURCE_ROOT) /
                                   "assets/Resources");
        kit::OrbLoggerSettings::Reset();
        engine::Device::SetUniqueIdentifier("stats-device");
        ASSERT_TRUE(engine::Application::UseDataFolder(dir / "data").ok());
        ASSERT_TRUE(engine::Prefs::Open(dir / "data" / "prefs.sqlite").ok());
        // An empty function takes the place of the mediation start, so a consent decision starts
        // nothing outside the test.
        services::GDPRConsent::SetMediationStart([] {});
        plugin::InstallPlugin();
        // With no latency the plug-in's answer needs no simulated waiting, and the frames in
        // Launch() are enough for it.
        plugin::TestController::SetLatencySeconds(0.0);
        At(0);
    }
    void TearDown() override {
        // The engine goes first and the transfers next, so no component is running when the state
        // they share is reset. That state is static and would otherwise leak into the next test.
        engine.reset();
        engine::Http::Shutdown();
        GAIDGetter::ResetForTests();
        plugin::TestController::Reset();
        engine::PlatformPlugins::ResetForTests();
        engine::Device::ResetForTests();
        services::GDPRConsent::SetMediationStart({});
        sdk::firebase::TestController::Reset();
        engine::DateTime::SetNowOverride(std::nullopt);
        engine::Prefs::Close();
        engine::Settings::Reset();
        engine::log::SetQuiet(false);
    }

    // One run of the app: the app services fetching `remote`, the consent object deciding
    // (ads, analytics) unless told otherwise, the id reader, and the sender as the scene makes
    // it; the advertising id is in once consent is decided.
    NetworkStatsSender& Launch(Launching run = {}) {
        // The old engine is destroyed before the id reader's static state is cleared; the new
        // reader then starts without an id.
        engine.reset();
        GAIDGetter::ResetForTests();
        // Scripted before the components are made, so that their fetch finds it.
        if (run.remote) sdk::firebase::TestController::ScriptNextFetch(*run.remote);
        engine = std::make_unique<engine::Engine>();
        engine::GameObject& firebase = engine->world().Create("Firebase");
        firebase.AddComponent<services::FirebaseInitializer>();
        firebase.AddComponent<services::FirebaseRemoteConfigController>();
        consent = &engine->world().Create("GDPRConsent").AddComponent<services::GDPRConsent>();
        engine->world().Create("GAIDGetter").AddComponent<GAIDGetter>();
        // Shared by the two moments at which a sender can be made: before the decision, which it
        // then hears, or after it. The consent flag is set before the sender has seen a frame.
        auto make = [&] {
            sender = &engine->world().Create("Sender").AddComponent<NetworkStatsSender>();
            sender->isIgnoreConsent = run.ignoreConsent;
        };
        if (!run.lateSender) make();
        // A scripted fetch gets more frames, so its values are in before the consent is decided
        // and the test submits anything.
        Frames(run.remote ? 6 : 2);
        Decide(run.ads, run.analytics);
        // The reader looks for the decision every 0.1 s.
        for (int k = 0; k < 30 && !GAIDGetter::isGaidSet(); ++k) Frames(1);
        // Made only now, a late sender has missed the announcement and has to wait for another
        // one.
        if (run.lateSender) make();
        Frames(2);
        return *sender;
    }
    void Decide(bool ads, bool analytics) {
        consent->submitUserConsentAnalytics(analytics, false);
        consent->submitUserConsentAds(ads, false);
        Frames(2);
    }
    // Frames, each waiting first for a transfer under way, so what was sent has arrived.
    void Frames(int n) {
        // Transfers are finished before a frame, so the frame can handle their results, and
        // workers after it. The last drain outside the loop covers a request that the final frame
        // sent.
        for (int i = 0; i < n; ++i) {
            Drain();
            engine->StepFrames(1);
            sdk::firebase::TestController::WaitForWorkers();
        }
        Drain();
    }
    static void Drain() { testing_support::FinishTransfers(); }
    // The wall clock `seconds` after the start.
    void At(double seconds) {
        // Rounding to the nearest tick matters because tests stand right at the edge of the
        // interval: cutting off the fraction could put a time one tick too early.
        now = seconds;
        engine::DateTime::SetNowOverride(kStart +
                                         std::llround(seconds * engine::DateTime::kTicksPerSecond));
    }
    // Steps two frames first, so it also gives queued requests a chance to leave. Returns a copy,
    // taken under the lock. The lock is not held while stepping, since the server's handler needs
    // it.
    Targets Received() {
        Frames(2);
        std::lock_guard lock(mutex);
        return targets;
    }
    // An empty string when nothing has arrived, so a comparison fails without reading past the
    // list.
    std::string Last() {
        const Targets all = Received();
        return all.empty() ? "" : all.back();
    }

    testing_support::LoopbackServer server;
    testing_support::TempDir dir;
    std::unique_ptr<engine::Engine> engine;
    // Owned by the world of the current run; the next Launch() replaces it.
    NetworkStatsSender* sender = nullptr;
    services::GDPRConsent* consent = nullptr;
    double now = 0.0;
    // Guards `targets` and `params`, which the server's handler fills.
    std::mutex mutex;
    Targets targets;
    std::vector<std::vector<std::pair<std::string, std::string>>> params;
};

TEST_F(StatsSender, EachReportIsOneAddressWithItsParametersInOrderEncoded) {
    struct Case {
        std::function<void()> submit;
        std::string query;
    };
    const Case cases[] = {
        {[] { NetworkStatsSender::SubmitScore(120, true); }, "&score=120&is_new_record=True"},
        {[] { NetworkStatsSender::SubmitAmount(3, false); }, "&amount=3&is_new_record=False"},
        {[] { NetworkStatsSender::SubmitScoreAmount(7, 2, true); },
         "&score=7&amount=2&is_new_record=True"},
        {[] {
             NetworkStatsSender::SubmitCustomStats({{"type", "fb_login"}}, true);
         },
         "&type=fb_login&is_new_record=True"},
        {[] { NetworkStatsSender::SubmitCustomStats({}, false); }, "&is_new_record=False"},
        // Outside text cannot add a parameter, end the address or change its meaning.
        {[] {
             NetworkStatsSender::SubmitCustomStats({{"na me&x", "a=b&c d/#\xC3\xA9"}}, true);
         },
         "&na%20me%26x=a%3Db%26c%20d%2F%23%C3%A9&is_new_record=True"},
    };
    Launch();
    int k = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        // Ten seconds for each report, well past the default interval of one second, so none of
        // them waits in the queue.
        At(10.0 * ++k);  // past the interval
        c.submit();
        EXPECT_EQ(Last(), kBase + c.query);
    }
    EXPECT_EQ(Received().size(), std::size(cases));
    // Taken only after the last Received(), which locks the same mutex; the other way round the
    // test would block itself.
    std::lock_guard lock(mutex);
    const auto& decoded = params.back();
    ASSERT_EQ(decoded.size(), 4u) << "game_id, gaid, the pair and is_new_record: nothing more";
    // The encoded pair must decode to exactly the text submitted: the "&", "=" and "#" inside it
    // stay part of the name and the value.
    EXPECT_NE(std::find(decoded.begin(), decoded.end(),
                        std::pair<std::string, std::string>{"na me&x", "a=b&c d/#\xC3\xA9"}),
              decoded.end());
}

TEST_F(StatsSender, RequestsLeaveOneIntervalApartWithTheRemoteInterval) {
    struct Case {
        std::optional<std::string> remote;
        double interval;
    };
    // A failed fetch leaves the default of 1 second, "2.5" replaces it, and "0" turns the waiting
    // off.
    const Case cases[] = {{std::nullopt, 1.0}, {"2.5", 2.5}, {"0", 0.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.remote.value_or("no remote value"));
        // The clock goes back to the start for each row, so the times below count from this
        // launch.
        At(0);
        {
            // The inner block releases the lock before Launch(), where the server's handler may
            // need it.
            std::lock_guard lock(mutex);
            targets.clear();
        }
        Launch({.remote = c.remote ? Remote::Succeeds({{"score_submit_throttle_time", *c.remote}})
                                   : Remote::Of(Remote::Kind::Error)});
        EXPECT_FLOAT_EQ(sender->ThrottleTime(), static_cast<float>(c.interval));
        NetworkStatsSender::SubmitScore(1, true);
        // The first request left at time 0. The next two fall inside its interval, so with a
        // remote value of 2.5 they are queued until after 2.5 s.
        At(0.3);
        NetworkStatsSender::SubmitScore(2, true);
        NetworkStatsSender::SubmitScore(3, true);
        if (c.interval == 0.0) {
            EXPECT_EQ(Received().size(), 3u) << "every request at once";
            continue;
        }
        EXPECT_EQ(Received().size(), 1u);
        EXPECT_EQ(sender->queueRequests().size(), 2u);
        // Exactly one interval after the first request nothing may leave yet: the time passed has
        // to be greater than the interval, not equal to it.
        At(c.interval);
        EXPECT_EQ(Received().size(), 1u) << "not before the interval has passed";
        At(c.interval + 0.001);
        EXPECT_EQ(Received().size(), 2u);
        // The second request left at interval + 0.001, so the third is due after 2 * interval +
        // 0.001. For 2.5 that is 5.001, and the clock is set to 5.002.
        At(2 * c.interval + 0.002);
        const Targets all = Received();
        ASSERT_EQ(all.size(), 3u);
        EXPECT_EQ(all[1], kBase + "&score=2&is_new_record=True") << "oldest first";
        EXPECT_EQ(all[2], kBase + "&score=3&is_new_record=True");
    }
}

TEST_F(StatsSender, ATimedMultiplierExpiresAndTheCooldownSumsScores) {
    engine::log::Capture log;
    Launch();
    // Switches the throttle off, so each score leaves at once and the clock can be moved for the
    // multiplier alone.
    sender->throttleTime = 0.0f;
    sender->SetScoreMultiplier(2, 60);
    NetworkStatsSender::SubmitScore(100, true);
    EXPECT_EQ(Last(), kBase + "&score=200&is_new_record=True");
    // The factor 2 was set for 60 s. Inside that time 100 is sent as 200; at 61 s it has expired
    // and 100 stays 100.
    At(61);
    NetworkStatsSender::SubmitScore(100, true);
    EXPECT_EQ(Last(), kBase + "&score=100&is_new_record=True");
    EXPECT_EQ(log.Count("SCORE 100 MULT 2"), 2u) << "the line shows the factor before expiry";
    sender->SetScoreMultiplier(3);
    // Set without a duration, the factor 3 still holds after a million seconds: 10 is sent as 30.
    At(1e6);
    NetworkStatsSender::SubmitScore(10, true);
    EXPECT_EQ(Last(), kBase + "&score=30&is_new_record=True") << "without expiry";
    // Back to 1, so the sums below are not multiplied.
    sender->SetScoreMultiplier(1);

    sender->SubmitScoreCooldown(5, true);  // the first goes at once
    EXPECT_EQ(Last(), kBase + "&score=5&is_new_record=True");
    // The cooldown follows engine time. The scores at 3 s and 6 s are held, 5 + 5 = 10. At 11 s
    // the cooldown is over, and the submitted 1 goes out with them as 11.
    engine->StepSeconds(3.0);
    sender->SubmitScoreCooldown(5, true);
    engine->StepSeconds(3.0);
    sender->SubmitScoreCooldown(5, true);
    // Three multiplied scores and the first 5 make four requests.
    EXPECT_EQ(Received().size(), 4u) << "held during the cooldown";
    engine->StepSeconds(5.0);
    sender->SubmitScoreCooldown(1, true);
    EXPECT_EQ(Last(), kBase + "&score=11&is_new_record=True");

    sender->SubmitScoreAmountCooldownForced(9, true);
    EXPECT_EQ(Received().size(), 5u) << "nothing held: the amount is not sent";
    // The 11 sent above began a new cooldown, so this 4 is held. The forced call sends it with the
    // amount 9, and its own flag, False, is the one in the address.
    sender->SubmitScoreCooldown(4, true);
    sender->SubmitScoreAmountCooldownForced(9, false);
    EXPECT_EQ(Last(), kBase + "&score=4&amount=9&is_new_record=False");

    // In this mode a score inside the cooldown is not added to a sum, so the forced call finds
    // nothing to send and the total stays at six.
    sender->_isIgnoreOnCooldown = true;
    sender->SubmitScoreCooldown(6, true);
    sender->SubmitScoreCooldownForced(true);
    EXPECT_EQ(Received().size(), 6u) << "a score in the cooldown is dropped";
}

TEST_F(StatsSender, OnlyAValidIdWithBothConsentsIsSentAndNeverShownInTheLog) {
    struct Case {
        const char* id;
        bool ads;
        bool analytics;
        bool sent;
    };
    // Refused are the id of zeros alone, the blank one, and a valid id when either consent is
    // missing. A single other digit at the end is enough for an id to be sent.
    const Case cases[] = {
        {kGaid, true, true, true},
        {"00000000-0000-0000-0000-00000000000a", true, true, true},
        {"00000000-0000-0000-0000-000000000000", true, true, false},
        {"   ", true, true, false},
        {kGaid, true, false, false},
        {kGaid, false, true, false},
    };
    engine::log::Capture log;
    // The list of arrivals is not cleared between rows, so the expected size is a running total.
    std::size_t sent = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.id) + (c.ads ? " ads" : "") + (c.analytics ? " analytics" : ""));
        // Set before the launch, in which the reader asks the plug-in for the id.
        plugin::TestController::SetAdvertisingId(c.id);
        Launch({.ads = c.ads, .analytics = c.analytics});
        // True for the refused rows too: it says that the reader has its answer, not that the id
        // may be sent.
        ASSERT_TRUE(GAIDGetter::isGaidSet());
        NetworkStatsSender::SubmitScore(1, true);
        if (c.sent) ++sent;
        const Targets all = Received();
        EXPECT_EQ(all.size(), sent);
        if (c.sent) {
            EXPECT_EQ(all.back(), "/games/progress?game_id=com.ninefold.sudoku&gaid=" +
                                      std::string(c.id) + "&score=1&is_new_record=True");
        }
    }
    // One line for each of the four refused rows.
    EXPECT_EQ(log.Count("Can't make correct url string... Not send score"), 4u);
    // The address line is written to the log, so the next check shows that the id is kept out of
    // it, not just that nothing was logged.
    EXPECT_TRUE(log.Contains("RequestString = "));
    EXPECT_FALSE(log.Contains(kGaid)) << "the id is written only where sensitive data may be";
}

// Built while the id is known but not yet set again (the reader had a plug-in error), a
// request waits for it.
TEST_F(StatsSender, ARequestBuiltBeforeTheIdIsSetWaitsForIt) {
    Launch();
    GAIDGetter* getter = GAIDGetter::instance();
    ASSERT_NE(getter, nullptr);
    // The error takes back the "set" state, while the id from the launch is still known and can go
    // into the address.
    getter->SubmitGaidError("the service went away");
    ASSERT_FALSE(GAIDGetter::isGaidSet());
    // Holds the plug-in's next answer, so the id cannot become set again before the check that
    // nothing was sent.
    plugin::TestController::HoldAnswers(true);
    NetworkStatsSender::SubmitAmount(2, true);
    EXPECT_TRUE(Received().empty());
    plugin::TestController::HoldAnswers(false);
    Frames(20);
    EXPECT_TRUE(GAIDGetter::isGaidSet());
    // The request kept while waiting goes out once, with the address built from the known id.
    EXPECT_EQ(Received(), (Targets{kBase + "&amount=2&is_new_record=True"}));
}

// A sender that missed the consent decision holds its requests until the decision is
// announced again.
TEST_F(StatsSender, RequestsWaitForTheAnalyticsConsentGate) {
    // Both options are needed: the gate applies only when consent is not ignored, and a sender
    // made before the decision would have heard it.
    Launch({.ignoreConsent = false, .lateSender = true});
    NetworkStatsSender::SubmitScore(1, true);
    Frames(10);
    EXPECT_TRUE(Received().empty());
    // `pending()` holds requests waiting for consent; those waiting for the interval are counted
    // in `queueRequests()` in the throttle test.
    EXPECT_EQ(sender->pending().size(), 1u);
    consent->GetConsent();  // the decision announced again
    EXPECT_EQ(Received(), (Targets{kBase + "&score=1&is_new_record=True"}));
}

}  // namespace

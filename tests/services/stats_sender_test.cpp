// The stats sender against a loopback server, with the wall clock held: the request address
// and its parameters (percent-encoded), the throttle interval from remote configuration, the
// score multiplier and the cooldown, the advertising id's validity, and the consent gate.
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
#include "engine/platform/Http.h"
#include "engine/platform/Log.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Settings.h"
#include "sdk/firebase/TestController.h"
#include "services/consent_config/FirebaseInitializer.h"
#include "services/consent_config/FirebaseRemoteConfigController.h"
#include "services/consent_config/GDPRConsent.h"
#include "services/telemetry/NetworkStatsSender.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/TempDir.h"

namespace {

using services::NetworkStatsSender;
using Remote = sdk::firebase::FetchOutcome;
using Targets = std::vector<std::string>;

constexpr const char* kGaid = "38400000-8cf0-11bd-b23e-10b96e40000d";
const std::string kBase =
    "/games/progress?game_id=com.ninefold.sudoku&gaid=38400000-8cf0-11bd-b23e-10b96e40000d";
// 2024-05-01 12:30:05 UTC
const std::int64_t kStart = engine::DateTime::FromUnixSeconds(1714566605).ticks;

// What the advertising-id getter would answer, held by the test.
struct IdScript {
    bool set = true;
    std::string id = kGaid;
    std::vector<std::function<void()>> tasks;

    void Set() {
        set = true;
        std::vector<std::function<void()>> due = std::move(tasks);
        tasks.clear();
        for (auto& task : due) task();
    }
};

class StatsSender : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::log::SetQuiet(true);
        sdk::firebase::TestController::Reset();
        server.server().Get("/games/progress",
                            [this](const httplib::Request& r, httplib::Response& response) {
                                std::lock_guard lock(mutex);
                                targets.push_back(r.target);
                                params.push_back({r.params.begin(), r.params.end()});
                                response.set_content("ok", "text/plain");
                            });
        ASSERT_TRUE(server.Start());
        engine::Settings::LoadJson({{"app", {{"identifier", "com.ninefold.sudoku"}}},
                                    {"endpoints", {{"stats_base", server.Url("/games/")}}},
                                    {"sdk", {{"firebase", {{"remote_config_url", ""}}}}}});
        ASSERT_TRUE(engine::Application::UseDataFolder(dir / "data").ok());
        ASSERT_TRUE(engine::Prefs::Open(dir / "data" / "prefs.sqlite").ok());
        services::GDPRConsent::SetMediationStart([] {});
        NetworkStatsSender::SetAdvertisingIdSource({[this] { return ids.set; },
                                                    [this] { return ids.id; },
                                                    [this](std::function<void()> task) {
                                                        if (ids.set) {
                                                            task();
                                                        } else {
                                                            ids.tasks.push_back(std::move(task));
                                                        }
                                                    }});
        At(0);
    }
    void TearDown() override {
        engine.reset();
        engine::Http::Shutdown();
        NetworkStatsSender::SetAdvertisingIdSource({});
        services::GDPRConsent::SetMediationStart({});
        sdk::firebase::TestController::Reset();
        engine::DateTime::SetNowOverride(std::nullopt);
        engine::Prefs::Close();
        engine::Settings::Reset();
        engine::log::SetQuiet(false);
    }

    // The sender as the scene makes it, beside the app services fetching `remote`.
    NetworkStatsSender& Launch(std::optional<Remote> remote = std::nullopt,
                               bool ignoreConsent = true) {
        if (remote) sdk::firebase::TestController::ScriptNextFetch(*remote);
        engine = std::make_unique<engine::Engine>();
        engine::GameObject& firebase = engine->world().Create("Firebase");
        firebase.AddComponent<services::FirebaseInitializer>();
        firebase.AddComponent<services::FirebaseRemoteConfigController>();
        if (!ignoreConsent)
            consent = &engine->world().Create("GDPRConsent").AddComponent<services::GDPRConsent>();
        sender = &engine->world().Create("Sender").AddComponent<NetworkStatsSender>();
        sender->isIgnoreConsent = ignoreConsent;
        Frames(remote ? 6 : 1);
        return *sender;
    }
    // Frames, each waiting first for a transfer under way, so what was sent has arrived.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            Drain();
            engine->StepFrames(1);
            sdk::firebase::TestController::WaitForWorkers();
        }
        Drain();
    }
    static void Drain() {
        for (int w = 0; w < 400 && engine::Http::ActiveCount() > 0; ++w) {
            engine::Http::Wait(25);
            engine::Http::Pump();
        }
    }
    // The wall clock `seconds` after the start.
    void At(double seconds) {
        now = seconds;
        engine::DateTime::SetNowOverride(kStart +
                                         std::llround(seconds * engine::DateTime::kTicksPerSecond));
    }
    Targets Received() {
        Frames(2);
        std::lock_guard lock(mutex);
        return targets;
    }
    std::string Last() {
        const Targets all = Received();
        return all.empty() ? "" : all.back();
    }

    testing_support::LoopbackServer server;
    testing_support::TempDir dir;
    std::unique_ptr<engine::Engine> engine;
    NetworkStatsSender* sender = nullptr;
    services::GDPRConsent* consent = nullptr;
    IdScript ids;
    double now = 0.0;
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
        At(10.0 * ++k);  // past the interval
        c.submit();
        EXPECT_EQ(Last(), kBase + c.query);
    }
    EXPECT_EQ(Received().size(), std::size(cases));
    std::lock_guard lock(mutex);
    const auto& decoded = params.back();
    ASSERT_EQ(decoded.size(), 4u) << "game_id, gaid, the pair and is_new_record: nothing more";
    EXPECT_NE(std::find(decoded.begin(), decoded.end(),
                        std::pair<std::string, std::string>{"na me&x", "a=b&c d/#\xC3\xA9"}),
              decoded.end());
}

TEST_F(StatsSender, RequestsLeaveOneIntervalApartWithTheRemoteInterval) {
    struct Case {
        std::optional<std::string> remote;
        double interval;
    };
    const Case cases[] = {{std::nullopt, 1.0}, {"2.5", 2.5}, {"0", 0.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.remote.value_or("no remote value"));
        At(0);
        {
            std::lock_guard lock(mutex);
            targets.clear();
        }
        Launch(c.remote ? Remote::Succeeds({{"score_submit_throttle_time", *c.remote}})
                        : Remote::Of(Remote::Kind::Error));
        EXPECT_FLOAT_EQ(sender->ThrottleTime(), static_cast<float>(c.interval));
        NetworkStatsSender::SubmitScore(1, true);
        At(0.3);
        NetworkStatsSender::SubmitScore(2, true);
        NetworkStatsSender::SubmitScore(3, true);
        if (c.interval == 0.0) {
            EXPECT_EQ(Received().size(), 3u) << "every request at once";
            continue;
        }
        EXPECT_EQ(Received().size(), 1u);
        EXPECT_EQ(sender->queueRequests().size(), 2u);
        At(c.interval);
        EXPECT_EQ(Received().size(), 1u) << "not before the interval has passed";
        At(c.interval + 0.001);
        EXPECT_EQ(Received().size(), 2u);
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
    sender->throttleTime = 0.0f;
    sender->SetScoreMultiplier(2, 60);
    NetworkStatsSender::SubmitScore(100, true);
    EXPECT_EQ(Last(), kBase + "&score=200&is_new_record=True");
    At(61);
    NetworkStatsSender::SubmitScore(100, true);
    EXPECT_EQ(Last(), kBase + "&score=100&is_new_record=True");
    EXPECT_EQ(log.Count("SCORE 100 MULT 2"), 2u) << "the line shows the factor before expiry";
    sender->SetScoreMultiplier(3);
    At(1e6);
    NetworkStatsSender::SubmitScore(10, true);
    EXPECT_EQ(Last(), kBase + "&score=30&is_new_record=True") << "without expiry";
    sender->SetScoreMultiplier(1);

    sender->SubmitScoreCooldown(5, true);  // the first goes at once
    EXPECT_EQ(Last(), kBase + "&score=5&is_new_record=True");
    engine->StepSeconds(3.0);
    sender->SubmitScoreCooldown(5, true);
    engine->StepSeconds(3.0);
    sender->SubmitScoreCooldown(5, true);
    EXPECT_EQ(Received().size(), 4u) << "held during the cooldown";
    engine->StepSeconds(5.0);
    sender->SubmitScoreCooldown(1, true);
    EXPECT_EQ(Last(), kBase + "&score=11&is_new_record=True");

    sender->SubmitScoreAmountCooldownForced(9, true);
    EXPECT_EQ(Received().size(), 5u) << "nothing held: the amount is not sent";
    sender->SubmitScoreCooldown(4, true);
    sender->SubmitScoreAmountCooldownForced(9, false);
    EXPECT_EQ(Last(), kBase + "&score=4&amount=9&is_new_record=False");

    sender->_isIgnoreOnCooldown = true;
    sender->SubmitScoreCooldown(6, true);
    sender->SubmitScoreCooldownForced(true);
    EXPECT_EQ(Received().size(), 6u) << "a score in the cooldown is dropped";
}

TEST_F(StatsSender, WithoutAValidAdvertisingIdNothingIsSent) {
    struct Case {
        const char* id;
        bool sent;
    };
    const Case cases[] = {
        {"", false},     {"00000000-0000-0000-0000-000000000000", false}, {"    ", false},
        {"0-0-", false}, {"00000000-0000-0000-0000-00000000000a", true},  {kGaid, true},
    };
    engine::log::Capture log;
    Launch();
    int sent = 0;
    int k = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        ids.id = c.id;
        At(10.0 * ++k);
        NetworkStatsSender::SubmitScore(1, true);
        if (c.sent) ++sent;
        EXPECT_EQ(Received().size(), static_cast<std::size_t>(sent));
    }
    EXPECT_EQ(log.Count("Can't make correct url string... Not send score"), 4u);
    EXPECT_TRUE(log.Contains("&gaid=00000000-0000-0000-0000-00000000000a&score=1"));

    // Built while the id is not yet set, a request waits for it, with the id it was built with.
    ids = IdScript{.set = false, .id = kGaid};
    At(100);
    NetworkStatsSender::SubmitAmount(2, true);
    EXPECT_EQ(Received().size(), 2u);
    ids.id = "changed";
    ids.Set();
    EXPECT_EQ(Last(), kBase + "&amount=2&is_new_record=True");
}

TEST_F(StatsSender, RequestsWaitForAnalyticsConsentAndRefusalKeepsThem) {
    Launch(std::nullopt, /*ignoreConsent=*/false);
    NetworkStatsSender::SubmitScore(1, true);
    Frames(10);
    EXPECT_TRUE(Received().empty());
    consent->submitUserConsentAnalytics(true, false);
    EXPECT_EQ(Received(), (Targets{kBase + "&score=1&is_new_record=True"}));

    Launch(std::nullopt, false);
    NetworkStatsSender::SubmitScore(2, true);
    consent->submitUserConsentAnalytics(false, false);
    At(100);
    Frames(10);
    EXPECT_EQ(Received().size(), 1u) << "refused: held for the run";
    EXPECT_EQ(sender->pending().size(), 1u);
}

}  // namespace

// The advertising id: read through the plug-in bridge, held back until consent is decided,
// filtered by consent for senders, retried after plug-in errors, and the tasks that wait on it.
#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/platform/Device.h"
#include "engine/platform/Log.h"
#include "engine/platform/PlatformPlugins.h"
#include "engine/platform/Resources.h"
#include "engine/platform/Settings.h"
#include "kit/OrbLogger.h"
#include "sdk/gaid/GaidPlugin.h"
#include "services/consent_config/GDPRConsent.h"
#include "services/telemetry/GAIDGetter.h"

namespace {

using services::GAIDGetter;
using services::GDPRConsent;
namespace plugin = sdk::gaid;

constexpr const char* kId = "38400000-8cf0-11bd-b23e-10b96e40000d";

// A run with the plug-in installed, the consent service undecided and the reader created.
class Gaid : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::Settings::LoadJson({{"app", {{"company", "Ninefold Games"}}},
                                    {"sdk", {{"gaid", {{"id", kId}, {"latency_seconds", 0.3}}}}},
                                    {"services", {{"gaid", {{"log", true}}}}}});
        engine::Resources::SetRoot(std::filesystem::path(NINEFOLD_SOURCE_ROOT) /
                                   "assets/Resources");
        kit::OrbLoggerSettings::Reset();
        engine::Device::SetUniqueIdentifier("gaid-device");
        GDPRConsent::SetMediationStart([] {});  // decided by the test
        consent = &engine.world().Create("GDPRConsent").AddComponent<GDPRConsent>();
        plugin::InstallPlugin();
    }
    void TearDown() override {
        engine.world().Clear();
        GAIDGetter::ResetForTests();
        plugin::TestController::Reset();
        engine::PlatformPlugins::ResetForTests();
        GDPRConsent::SetMediationStart(nullptr);
        engine::Device::ResetForTests();
        engine::Settings::Reset();
    }

    GAIDGetter& Create() { return engine.world().Create("GAIDGetter").AddComponent<GAIDGetter>(); }
    void Decide(bool ads, bool analytics) {
        consent->submitUserConsentAnalytics(analytics, false);
        consent->submitUserConsentAds(ads, false);
    }

    engine::Engine engine;
    GDPRConsent* consent = nullptr;
};

TEST(GaidRules, AnIdOfSpacesDashesAndZerosIsNoId) {
    struct Case {
        const char* id;
        bool valid;
    };
    const Case cases[] = {
        {"", false},
        {"   ", false},
        {"00000000-0000-0000-0000-000000000000", false},
        {" 0-0 ", false},
        {"---", false},
        {kId, true},
        {"00000000-0000-0000-0000-000000000001", true},
        {"x", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GAIDGetter::IsIdValid(c.id), c.valid) << '"' << c.id << '"';
}

// The stand-in's own id when none is configured: a random-UUID shape, stable per device, and
// telling nothing of the device id it comes from.
TEST(GaidRules, TheDerivedIdsAreStableUuidsPerDevice) {
    const std::regex uuid("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
    const std::string a = plugin::DerivedAdvertisingId("device-a");
    EXPECT_TRUE(std::regex_match(a, uuid)) << a;
    EXPECT_EQ(a, plugin::DerivedAdvertisingId("device-a"));
    EXPECT_NE(a, plugin::DerivedAdvertisingId("device-b"));
    EXPECT_EQ(a.find("device"), std::string::npos);
    const std::string set = plugin::DerivedAppSetId("device-a", "Ninefold Games");
    EXPECT_TRUE(std::regex_match(set, uuid)) << set;
    EXPECT_NE(set, a);
    EXPECT_NE(set, plugin::DerivedAppSetId("device-a", "Other Games"));
}

// The answer arrives by message to the reader's own renamed object; the id is held back
// until both decisions are made, and the tasks queued meanwhile then run once, in order.
TEST_F(Gaid, TheIdWaitsForConsentAndThenRunsTheQueuedTasksOnce) {
    GAIDGetter& getter = Create();
    EXPECT_NE(getter.gameObject().name(), "GAIDGetter") << "a name of its own for the answers";
    std::vector<std::string> ran;
    GAIDGetter::ExecuteOnAdvertisingId([&] { ran.push_back("first"); });
    GAIDGetter::ExecuteOnAdvertisingId([&](const std::string& id) { ran.push_back(id); });
    engine.StepSeconds(1.0);
    EXPECT_EQ(GAIDGetter::AdvertisingIdentifier(), kId) << "the plug-in answered";
    EXPECT_FALSE(GAIDGetter::isGaidSet()) << "consent is not decided yet";
    EXPECT_EQ(GAIDGetter::gaid(), "");
    EXPECT_TRUE(ran.empty());
    EXPECT_EQ(plugin::TestController::gaidCalls(), 1) << "waiting for consent asks nothing more";

    Decide(true, true);
    engine.StepSeconds(0.2);
    EXPECT_TRUE(GAIDGetter::isGaidSet());
    EXPECT_EQ(ran, (std::vector<std::string>{"first", kId}));
    EXPECT_EQ(GAIDGetter::gaid(), kId);
    EXPECT_TRUE(GAIDGetter::IsAppSetIdSet());
    EXPECT_EQ(GAIDGetter::AppSetId(), plugin::DerivedAppSetId("gaid-device", "Ninefold Games"));

    // Once set, a task runs inside the call.
    GAIDGetter::ExecuteOnGaid([&] { ran.push_back("now"); });
    EXPECT_EQ(ran.back(), "now");
    engine.StepSeconds(1.0);
    EXPECT_EQ(ran.size(), 3u) << "no task ran twice";
}

// Senders get the id only with both consents granted; without one of them the id still
// counts as set, so the work waiting on it goes on and sends nothing identifying.
TEST_F(Gaid, SendersGetTheIdOnlyWithBothConsentsGranted) {
    struct Case {
        bool ads;
        bool analytics;
        const char* sent;
    };
    const Case cases[] = {
        {true, true, kId}, {true, false, ""}, {false, true, ""}, {false, false, ""}};
    Create();
    engine.StepSeconds(0.5);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.ads) + std::to_string(c.analytics));
        Decide(c.ads, c.analytics);
        engine.StepSeconds(0.2);
        EXPECT_TRUE(GAIDGetter::isGaidSet());
        EXPECT_EQ(GAIDGetter::gaid(), c.sent);
        EXPECT_EQ(GAIDGetter::AndroidGaid(), c.sent);
        EXPECT_EQ(GAIDGetter::IosIDFV(), "");
    }
}

// Each plug-in error is retried 5 s later; a task queued while a retry waits asks at once.
TEST_F(Gaid, PluginErrorsAreRetriedAndAQueuedTaskAsksAgainAtOnce) {
    Decide(true, true);
    plugin::TestController::FailNextGaid(3);
    engine::log::Capture log;
    Create();
    engine.StepSeconds(0.5);
    EXPECT_EQ(plugin::TestController::gaidCalls(), 1);
    EXPECT_TRUE(log.Contains("###UserIdGetter: Error retrieving gaid: "));
    EXPECT_TRUE(log.Contains("###UserIdGetter: Retry in 5 seconds..."));
    engine.StepSeconds(4.6);  // the error came at 0.3 s
    EXPECT_EQ(plugin::TestController::gaidCalls(), 1) << "not before the 5 s";
    engine.StepSeconds(0.4);
    EXPECT_EQ(plugin::TestController::gaidCalls(), 2);

    engine.StepSeconds(0.5);  // the second error is in; its retry waits
    bool ran = false;
    GAIDGetter::ExecuteOnAdvertisingId([&] { ran = true; });
    EXPECT_EQ(plugin::TestController::gaidCalls(), 3) << "the task asked at once";
    engine.StepSeconds(0.5);  // the third error
    EXPECT_FALSE(ran);
    engine.StepSeconds(10.0);
    EXPECT_TRUE(ran);
    EXPECT_TRUE(GAIDGetter::isGaidSet());
    EXPECT_EQ(GAIDGetter::gaid(), kId);
    EXPECT_LE(plugin::TestController::gaidCalls(), 5) << "the retries did not multiply";
}

// Without an activity the facade cannot be made: logged, and tried again later.
TEST_F(Gaid, WithoutAnActivityTheReadIsRetried) {
    Decide(true, true);
    engine::PlatformPlugins::SetActivityForTests(false);
    engine::log::Capture log;
    Create();
    engine.StepSeconds(1.0);
    EXPECT_TRUE(log.Contains("Error retrieving gaid: No parent activity specified"));
    EXPECT_EQ(plugin::TestController::gaidCalls(), 0);
    engine::PlatformPlugins::SetActivityForTests(true);
    engine.StepSeconds(5.0);
    EXPECT_TRUE(GAIDGetter::isGaidSet());
    EXPECT_EQ(GAIDGetter::gaid(), kId);
}

// The raw id is personal: its lines are written only where the kit logger allows sensitive
// data (the packaged settings do not).
TEST_F(Gaid, TheIdIsNotWrittenToTheLog) {
    Decide(true, true);
    engine::log::Capture log;
    Create();
    engine.StepSeconds(1.0);
    ASSERT_TRUE(GAIDGetter::isGaidSet());
    EXPECT_TRUE(log.Contains("###UserIdGetter: Userid SET - OK"));
    EXPECT_FALSE(log.Contains(kId));
}

}  // namespace

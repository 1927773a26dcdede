// The consent gate of the analytics services: held events leave one a frame, oldest first,
// once consent and the service's readiness both hold; refused consent keeps them; a service
// that ignores consent waits only for readiness. Then the app-services logger, whose
// readiness is the services' start-up, down to the lines analytics.jsonl receives.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/platform/Application.h"
#include "engine/platform/Log.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Settings.h"
#include "sdk/firebase/TestController.h"
#include "services/consent_config/FirebaseInitializer.h"
#include "services/consent_config/GDPRConsent.h"
#include "services/telemetry/FirebaseCrashlytics.h"
#include "services/telemetry/FirebaseLogger.h"
#include "services/telemetry/GdprDependAnalyticsService.h"
#include "tests/support/TempDir.h"

namespace {

using services::FirebaseLogger;
using services::GDPRConsent;

// A service whose readiness the test holds, recording what it delivers and in which frame.
class Recording : public services::GdprDependAnalyticsService<Recording, int> {
  public:
    // One delivery. The frame number lets a test measure the pace, since two events sent in the
    // same frame would carry equal numbers.
    struct Sent {
        std::string name;
        int value;
        std::int64_t frame;
    };
    // Returned as it stands by CheckConditions. Setting it sends nothing by itself; held events
    // leave when frames are stepped afterwards.
    bool ready = false;
    std::vector<Sent> sent;
    // A count and not a flag, so a test sees both when initialisation happened and that it
    // happened once.
    int initializations = 0;

    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const Sent& s : sent) names.push_back(s.name);
        return names;
    }

  protected:
    void AwakeSingleton() override { _name = "recording"; }
    void OnInitialization() override { ++initializations; }
    bool CheckConditions() override { return ready; }
    // Direct sends and sends from the queue both end here, so `sent` holds the true order of
    // delivery across the two routes.
    void SendEvent(const std::string& name, const int& value) override {
        sent.push_back({name, value, engine::Time::frameCount()});
    }
};

class AnalyticsGate : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::log::SetQuiet(true);
        // The folder is chosen first because the prefs database lies inside it; analytics.jsonl is
        // read from the same place.
        ASSERT_TRUE(engine::Application::UseDataFolder(dir / "data").ok());
        ASSERT_TRUE(engine::Prefs::Open(dir / "data" / "prefs.sqlite").ok());
        // This identifier comes back as "game_id" in the lines the logger test compares.
        engine::Settings::LoadJson({{"app", {{"identifier", "com.ninefold.test"}}}});
        // Starting mediation does nothing here, so the consent decision comes only from the tests'
        // own submitUserConsentAnalytics calls.
        GDPRConsent::SetMediationStart([] {});
    }
    void TearDown() override {
        // The world is emptied first, while the prefs and settings its components may use are
        // still open.
        engine.world().Clear();
        sdk::firebase::TestController::Reset();
        GDPRConsent::SetMediationStart({});
        engine::Prefs::Close();
        engine::Settings::Reset();
        engine::log::SetQuiet(false);
    }

    // Created on first use, so a test that never calls this runs with no consent object at all.
    // The world owns the component, and the pointer is good until TearDown clears it.
    GDPRConsent& Consent() {
        if (consent == nullptr)
            consent = &engine.world().Create("GDPRConsent").AddComponent<GDPRConsent>();
        return *consent;
    }
    // The service as the scene makes it: its switches set before its first frame.
    Recording& Service(bool ignoreConsent) {
        // The switch has to be set between AddComponent and the first frame: a service that
        // ignores consent has already initialised itself by the time this returns, so a later
        // change would come too late.
        auto& service = engine.world().Create("Recording").AddComponent<Recording>();
        service.isIgnoreConsent = ignoreConsent;
        engine.StepFrames(1);
        return service;
    }
    // A file not yet written gives an empty list, because the stream fails to open and the loop
    // never runs. The ordered JSON type keeps keys as they were written; the plain one would sort
    // them and break the text comparisons below.
    std::vector<nlohmann::ordered_json> AnalyticsLines() {
        std::vector<nlohmann::ordered_json> lines;
        std::ifstream in(dir / "data" / "analytics.jsonl");
        for (std::string line; std::getline(in, line);)
            lines.push_back(nlohmann::ordered_json::parse(line));
        return lines;
    }

    // Declared above the engine and so destroyed after it, which keeps the folder object alive for
    // as long as anything in the world could write there.
    testing_support::TempDir dir;
    engine::Engine engine;
    GDPRConsent* consent = nullptr;
};

TEST_F(AnalyticsGate, HeldEventsLeaveOneAFrameOldestFirstOnceConsentAndReadinessHold) {
    Consent();
    Recording& service = Service(/*ignoreConsent=*/false);
    EXPECT_EQ(service.initializations, 0) << "initialised by the consent decision, not before";
    service.LogEvent("a", 1);
    service.LogEvent("b", 2);
    service.LogEvent("c", 3);
    // Five frames would be enough to send all three events if the gate let them through.
    engine.StepFrames(5);
    EXPECT_TRUE(service.sent.empty());
    EXPECT_EQ(service.pending().size(), 3u);

    // The first argument is the answer for analytics. No frame is stepped before the next check,
    // so the service is initialised within this call.
    Consent().submitUserConsentAnalytics(true, false);
    EXPECT_EQ(service.initializations, 1);
    engine.StepFrames(5);
    EXPECT_TRUE(service.sent.empty()) << "consent alone is not enough";

    service.ready = true;
    engine.StepFrames(1);
    ASSERT_EQ(service.Names(), (std::vector<std::string>{"a"}));
    // Logged while both hold, it goes straight out, ahead of the two still held.
    service.LogEvent("d", 4);
    ASSERT_EQ(service.Names(), (std::vector<std::string>{"a", "d"}));
    engine.StepFrames(3);
    ASSERT_EQ(service.Names(), (std::vector<std::string>{"a", "d", "b", "c"}));
    // With "a" sent in frame F, "d" goes out directly in F as well, "b" leaves in F+1 and "c" in
    // F+2. That is why "b" is at index 2 and "c" at index 3.
    EXPECT_EQ(service.sent[2].frame, service.sent[0].frame + 1);
    EXPECT_EQ(service.sent[3].frame, service.sent[0].frame + 2);
    EXPECT_EQ(service.sent[3].value, 3);
    EXPECT_TRUE(service.pending().empty());
    // The queue stops checking once it is empty, and a later event does not need it while both
    // conditions hold.
    EXPECT_FALSE(service.isQueueChecking());

    service.LogEvent("e", 5);
    EXPECT_EQ(service.Names().back(), "e") << "with the queue empty, sent at once";
}

TEST_F(AnalyticsGate, RefusedConsentKeepsEveryEventQueued) {
    Consent();
    Recording& service = Service(false);
    // Ready from the start, so the refusal is the one thing left that can hold the events back.
    service.ready = true;
    service.LogEvent("before", 1);
    Consent().submitUserConsentAnalytics(false, false);
    EXPECT_EQ(service.initializations, 1) << "a refusal initialises as well";
    engine.StepFrames(10);
    // One event was logged before the decision and one after it. Both stay pending; a refusal
    // discards neither.
    service.LogEvent("after", 2);
    engine.StepFrames(10);
    EXPECT_TRUE(service.sent.empty());
    EXPECT_EQ(service.pending().size(), 2u);
    // This tells that a decision was made, not that it was a yes.
    EXPECT_TRUE(service.isConsentSet());
}

TEST_F(AnalyticsGate, AServiceThatIgnoresConsentWaitsOnlyForItsReadiness) {
    // The refusal is given before the service exists, so the service initialises on its own
    // account and not in answer to the decision.
    Consent().submitUserConsentAnalytics(false, false);
    Recording& service = Service(/*ignoreConsent=*/true);
    EXPECT_EQ(service.initializations, 1) << "initialised before its first frame";
    service.LogEvent("held", 1);
    engine.StepFrames(3);
    EXPECT_TRUE(service.sent.empty());
    service.ready = true;
    engine.StepFrames(1);
    EXPECT_EQ(service.Names(), (std::vector<std::string>{"held"}));
    // A second refusal, given while events already flow, must not stop a service that ignores
    // consent.
    Consent().submitUserConsentAnalytics(false, false);
    service.LogEvent("direct", 2);
    EXPECT_EQ(service.Names(), (std::vector<std::string>{"held", "direct"}));
}

// A host switched off runs no queue: its events wait, and the first one after it is back
// starts the queue, which sends them all.
TEST_F(AnalyticsGate, AnInactiveServiceKeepsItsEventsUntilAnEventAfterItIsBack) {
    Recording& service = Service(/*ignoreConsent=*/true);
    // Switched off after its first frame, so the service is already initialised and only its
    // inactive host keeps the queue from starting.
    service.gameObject().SetActive(false);
    service.LogEvent("a", 1);
    service.LogEvent("b", 2);
    EXPECT_FALSE(service.isQueueChecking());
    EXPECT_EQ(service.pending().size(), 2u);
    service.gameObject().SetActive(true);
    engine.StepFrames(3);
    EXPECT_TRUE(service.sent.empty());
    service.LogEvent("c", 3);
    // The queue is running as soon as LogEvent returns, before any frame. Four frames then cover
    // the three events at one a frame.
    EXPECT_TRUE(service.isQueueChecking());
    service.ready = true;
    engine.StepFrames(4);
    EXPECT_EQ(service.Names(), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_FALSE(service.isQueueChecking());
}

TEST_F(AnalyticsGate, TheLoggerHoldsEventsUntilTheAppServicesAreUpThenWritesThem) {
    engine::GameObject& firebase = engine.world().Create("Firebase");
    firebase.AddComponent<services::FirebaseInitializer>();
    auto& crash = firebase.AddComponent<services::FirebaseCrashlytics>();
    auto& logger = engine.world().Create("FirebaseLogger").AddComponent<FirebaseLogger>();
    // Capturing starts before the first frame, because the start-up line checked next is written
    // during it.
    engine::log::Capture log;
    engine.StepFrames(1);
    EXPECT_TRUE(log.Contains("Crashlytics Init"));

    // Three forms of event are held: one with parameters, one without a name and one without
    // parameters. They must come out later in this order.
    logger.SubmitCustomStats({{"type", "fb_login"}, {"place", "menu"}}, "custom");
    logger.LogEvent(FirebaseLogger::Parameters{{"n", 1}});  // no name
    logger.SubmitCustomStats({}, "empty");
    EXPECT_TRUE(AnalyticsLines().empty());
    EXPECT_FALSE(logger.isDependencyReady());
    EXPECT_TRUE(log.Contains("Analytics [firebase-logger]: LogEvent: "));

    // Start-up uses worker threads, so each frame is followed by a wait for them. Without it the
    // number of frames needed would depend on the machine's speed.
    for (int k = 0; k < 6; ++k) {
        engine.StepFrames(1);
        sdk::firebase::TestController::WaitForWorkers();
    }
    EXPECT_TRUE(logger.isDependencyReady());
    EXPECT_TRUE(crash.isFirebaseReady());
    // Three held events at one a frame need no more than three further frames.
    engine.StepFrames(3);
    std::vector<nlohmann::ordered_json> lines = AnalyticsLines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]["name"], "custom");
    // SubmitCustomStats puts item_id and game_id ahead of the caller's parameters, even when there
    // are none. A bare LogEvent adds nothing, so the second line holds just {"n":1}.
    EXPECT_EQ(lines[0]["parameters"].dump(),
              R"({"item_id":0,"game_id":"com.ninefold.test","type":"fb_login","place":"menu"})");
    EXPECT_EQ(lines[1]["name"], "");
    EXPECT_EQ(lines[1]["parameters"].dump(), R"({"n":1})");
    EXPECT_EQ(lines[2]["parameters"].dump(), R"({"item_id":0,"game_id":"com.ninefold.test"})");

    // Level and time are written as text, 7 as "7" and 95.5 as "95.5", whereas the score and
    // amount in the next call stay numbers.
    logger.LogLevelComplete(7, 95.5f, "classic", "Hard");
    logger.SubmitScoreAmount(120, 3, true);
    lines = AnalyticsLines();
    ASSERT_EQ(lines.size(), 5u) << "once ready, events are written at once";
    EXPECT_EQ(
        lines[3]["parameters"].dump(),
        R"({"item_id":0,"game_id":"com.ninefold.test","item_name":"level_complete",)"
        R"("level":"7","completition_time":"95.5","game_mode":"classic","difficulty":"Hard"})");
    // With true as the third argument the score goes out under this name, and the flag itself does
    // not appear among the parameters.
    EXPECT_EQ(lines[4]["name"], "level_complete");
    EXPECT_EQ(lines[4]["parameters"].dump(),
              R"({"item_id":0,"game_id":"com.ninefold.test","score":120,"amount":3})");
}

}  // namespace

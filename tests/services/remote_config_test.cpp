// Remote configuration on the simulated clock: the start-up with its dependency retry, the
// defaults, the typed reads, the cached values, the order of what runs after the update,
// failed fetches, and a real fetch over loopback.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/platform/DateTime.h"
#include "engine/platform/Http.h"
#include "engine/platform/Log.h"
#include "engine/platform/Settings.h"
#include "sdk/firebase/RemoteConfig.h"
#include "sdk/firebase/TestController.h"
#include "services/consent_config/FirebaseInitializer.h"
#include "services/consent_config/FirebaseRemoteCachedValue.h"
#include "services/consent_config/FirebaseRemoteConfigController.h"
#include "tests/support/LoopbackServer.h"

namespace {

namespace fb = sdk::firebase;
using fb::FetchOutcome;
using fb::TestController;
using services::FirebaseInitializer;
using services::FirebaseRemoteCachedValue;
using services::FirebaseRemoteConfigController;

// 2024-05-01 12:30:05 UTC
const std::int64_t kNoon = engine::DateTime::FromUnixSeconds(1714566605).ticks;

// An empty address means that no server is set: a fetch then fails unless the test has scripted
// its outcome. The network is reported as wifi, so being offline is never the reason for a
// failure.
void UseSettings(const std::string& url = "") {
    engine::Settings::LoadJson({
        {"sdk", {{"firebase", {{"remote_config_url", url}}}}},
        {"device", {{"network_reachability", "wifi"}}},
    });
}

// One run of the game's services: an engine with the scene's Firebase object. Each frame
// waits for the service's worker threads, so what they answered is there in the next one.
struct ServiceRun {
    // The world owns the object and both components; the two raw pointers are good for as long as
    // the engine member lives. Nothing starts until the first frame, so a test can still add
    // handlers and defaults after this.
    ServiceRun() {
        engine::GameObject& object = engine.world().Create("Firebase");
        initializer = &object.AddComponent<FirebaseInitializer>();
        remote = &object.AddComponent<FirebaseRemoteConfigController>();
    }
    // A destructor's body runs before the members are destroyed, so the reset happens while the
    // engine still exists. It also sets the fetch count back, which lets a test make several runs
    // in a loop and expect one fetch in each.
    ~ServiceRun() { TestController::Reset(); }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            engine.StepFrames(1);
            TestController::WaitForWorkers();
        }
    }
    // Rounds to the nearest frame, because the division can land just below a whole number and a
    // plain cast would then lose a frame.
    void Seconds(double s) {
        Frames(static_cast<int>(std::lround(s / engine::Time::kSimulatedStep)));
    }
    // Starts the services and lets them fetch: a few frames.
    void Start() { Frames(5); }

    engine::Engine engine;
    FirebaseInitializer* initializer = nullptr;
    FirebaseRemoteConfigController* remote = nullptr;
};

// Holds no engine: each test builds its own ServiceRun after it has scripted the service, so the
// outcome is in place before the first frame can ask for it.
class RemoteConfig : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::log::SetQuiet(true);
        TestController::Reset();
        UseSettings();
        // The clock stands still at 12:30:05, so log lines that carry a fetch time can be compared
        // as exact text.
        engine::DateTime::SetNowOverride(kNoon);
    }
    void TearDown() override {
        TestController::Reset();
        engine::Http::Shutdown();
        engine::Settings::Reset();
        engine::DateTime::SetNowOverride(std::nullopt);
        engine::log::SetQuiet(false);
    }
};

TEST_F(RemoteConfig, TheCheckStartsAfterTheFirstFramesAndRetriesEveryThreeSeconds) {
    // Two failures and then a success make three checks with two gaps between them. The scripted
    // fetch succeeds with no values, which is enough for the controller to count as updated.
    TestController::FailNextDependencyChecks(2);
    TestController::ScriptNextFetch(FetchOutcome::Succeeds({}));
    engine::log::Capture log;
    ServiceRun run;
    std::vector<std::string> events;
    const std::thread::id mainThread = std::this_thread::get_id();
    // This handler is called on a worker thread and the next one on the main thread, and both
    // write to the same vector without a lock. The test relies on Frames waiting for the workers
    // before another frame runs.
    run.initializer->onFirebaseInitializedFirebaseThread.Add([&] {
        events.push_back(std::this_thread::get_id() == mainThread ? "service on main"
                                                                  : "service thread");
    });
    run.initializer->onFirebaseInitialized.Add([&] {
        events.push_back(std::this_thread::get_id() == mainThread ? "main" : "main off main");
    });

    run.Frames(1);
    EXPECT_EQ(TestController::DependencyChecks(), 0) << "nothing runs before the first picture";
    std::vector<double> checkTimes;
    int fetchesBeforeInit = 0;
    // The bound of 600 frames ends the loop if the service never comes up. At 60 frames a second
    // that is 10 s, against roughly 6 s for two retries.
    for (int frame = 0; frame < 10 * 60 && !run.initializer->isFirebaseInitialized(); ++frame) {
        run.Frames(1);
        // The counter is read after each frame, so a check is dated to the frame in which it was
        // made. One entry is added per frame at most; two checks in one frame would show up as a
        // gap that is far too short.
        if (TestController::DependencyChecks() > static_cast<int>(checkTimes.size())) {
            checkTimes.push_back(engine::Time::time());
        }
        // Adds up a running counter, so the sum means nothing as a number of fetches; what matters
        // is whether it stays at zero.
        if (!run.initializer->isFirebaseInitialized())
            fetchesBeforeInit += TestController::Fetches();
    }
    ASSERT_EQ(checkTimes.size(), 3u);
    for (std::size_t i = 1; i < checkTimes.size(); ++i) {
        const double gap = checkTimes[i] - checkTimes[i - 1];
        // The tiny allowance below 3 s is for rounding in the summed frame times. The two frames
        // above it are there because the wait begins when the main thread sees the failed answer,
        // not when the check was made.
        EXPECT_GE(gap, 3.0 - 1e-9);
        EXPECT_LE(gap, 3.0 + 2 * engine::Time::kSimulatedStep) << "once the answer is in";
    }
    EXPECT_EQ(fetchesBeforeInit, 0) << "nothing else starts while the check fails";
    EXPECT_EQ(log.Count("error: Could not resolve all Firebase dependencies: UnavailableOther"),
              2u);
    EXPECT_EQ(log.Count("Retry in 3 seconds..."), 2u);
    // The loop ends as soon as the service is ready. Two more frames let the main-thread event,
    // the defaults and the fetch go through.
    run.Frames(2);
    EXPECT_EQ(events, (std::vector<std::string>{"service thread", "main"}));
    EXPECT_EQ(run.initializer->dependencyStatus(), fb::DependencyStatus::Available);
    EXPECT_TRUE(run.remote->isUpdated()) << "then the defaults and the fetch follow";
}

TEST_F(RemoteConfig, TheFirstDefaultOfAKeyWinsAndDefaultsReadBeforeAnyFetch) {
    // The fetch is made to fail so that every value read below comes from a default and none from
    // the server.
    TestController::ScriptNextFetch(FetchOutcome::Of(FetchOutcome::Kind::Error));
    ServiceRun run;
    FirebaseRemoteConfigController& remote = *run.remote;
    // Registered before the first frame, long before the service is available.
    remote.AddDefault("rate_review_show_percentage", "100");
    remote.AddDefault("twice", "1");
    remote.AddDefault("twice", "2");
    // The service is not available yet, so the controller answers from the defaults registered
    // with it so far.
    EXPECT_EQ(remote.GetValue<std::string>("twice", ""), "1");
    // Three sources of defaults meet here: AddDefault, this list and the built-in ones. "twice"
    // keeps the "1" of the first AddDefault against the "3" given here, while "rewarded_count_1"
    // has its "7" from this list before the built-in default is tried.
    remote.defaultData = {{"twice", "3"}, {"scene_key", "scene"}, {"rewarded_count_1", "7"}};
    run.Start();

    ASSERT_FALSE(remote.isUpdated());
    EXPECT_EQ(remote.GetValue<std::string>("twice", ""), "1");
    EXPECT_EQ(remote.GetValue("rate_review_show_percentage", 0), 100);
    EXPECT_EQ(remote.GetValue<std::string>("scene_key", ""), "scene");
    EXPECT_EQ(remote.GetValue<std::string>("rewarded_count_1", ""), "7")
        << "a built-in default only fills a key still absent";
    EXPECT_EQ(remote.GetValue<std::string>("sessionLenghtToInvokeBonusMessage", ""), "10");
    // The reader passes true and gets false: a registered default goes before the reader's own.
    // The reader's own is used for a key that is registered nowhere, as in the last read below,
    // which gives 999999.
    EXPECT_EQ(remote.GetValue("isPartOfBonusExperiment", true), false);
    EXPECT_EQ(remote.GetValue<std::string>("never_registered", ""), "");
    EXPECT_EQ(remote.GetValue("never_registered", 999999), 999999);
}

TEST_F(RemoteConfig, TypedReadsConvertCleanTextAndGiveTheReadersDefaultForTheRest) {
    // The letter before the underscore tells which type the key is mainly read as: int, float,
    // double, 64-bit integer, bool or text. The mix covers clean text, text with spaces or signs
    // around the number, and text that must be refused.
    TestController::ScriptNextFetch(FetchOutcome::Succeeds({
        {"i_plain", "42"},   {"i_spaced", " \t-7 "}, {"i_plus", "+5"},
        {"i_frac", "12.5"},  {"i_letters", "abc"},   {"i_over", "3000000000"},
        {"i_empty", ""},     {"f_comma", "0,75"},    {"f_exp", " -1.5e2 "},
        {"f_letters", "x1"}, {"f_inf", "Infinity"},  {"f_two_commas", "1,000,5"},
        {"d_point", "2.25"}, {"d_comma", "0,75"},    {"l_big", "3000000000"},
        {"l_frac", "1.5"},   {"b_yes", "Yes"},       {"b_off", "OFF"},
        {"b_one", "1"},      {"b_word", "maybe"},    {"s_text", "any text"},
    }));
    ServiceRun run;
    run.Start();
    FirebaseRemoteConfigController& remote = *run.remote;
    ASSERT_TRUE(remote.isUpdated());

    engine::log::Capture log;
    struct IntCase {
        const char* key;
        int def, expected;
    };
    // A refused text gives the reader's default and never a part of the number: "12.5" is not cut
    // to 12, and "3000000000", above the int limit of 2147483647, is neither wrapped nor clamped
    // but gives 3.
    for (const IntCase& c :
         {IntCase{"i_plain", -1, 42}, IntCase{"i_spaced", -1, -7}, IntCase{"i_plus", -1, 5},
          IntCase{"i_frac", 999999, 999999}, IntCase{"i_letters", 999999, 999999},
          IntCase{"i_over", 3, 3}, IntCase{"i_empty", 4, 4}, IntCase{"absent", 320, 320}}) {
        EXPECT_EQ(remote.GetValue(c.key, c.def), c.expected) << c.key;
    }
    struct FloatCase {
        const char* key;
        float def, expected;
    };
    // One comma counts as a decimal point, so "0,75" reads as 0.75, but "1,000,5" is refused. An
    // exponent is accepted, with " -1.5e2 " giving -150, while infinity falls back to the default.
    for (const FloatCase& c : {FloatCase{"f_comma", 1, 0.75f}, FloatCase{"f_exp", 1, -150.0f},
                               FloatCase{"f_letters", 2.5f, 2.5f}, FloatCase{"f_inf", 3, 3},
                               FloatCase{"f_two_commas", 4, 4}, FloatCase{"i_plain", 1, 42}}) {
        EXPECT_EQ(remote.GetValue(c.key, c.def), c.expected) << c.key;
    }
    EXPECT_EQ(remote.GetValue("d_point", 1.0), 2.25);
    EXPECT_EQ(remote.GetValue("d_comma", 1.0), 1.0) << "the service's own reading has no commas";
    // The type of the default chooses the reading: the number that was too big for an int fits in
    // 64 bits. "1.5" is still no whole number and gives -1.
    EXPECT_EQ(remote.GetValue("l_big", std::int64_t{-1}), std::int64_t{3000000000});
    EXPECT_EQ(remote.GetValue("l_frac", std::int64_t{-1}), -1);
    EXPECT_TRUE(remote.GetValue("b_yes", false));
    EXPECT_FALSE(remote.GetValue("b_off", true));
    EXPECT_TRUE(remote.GetValue("b_one", false));
    // Read with both defaults, since one read alone could not tell a fallback from a word that is
    // taken as true or false.
    EXPECT_TRUE(remote.GetValue("b_word", true));
    EXPECT_FALSE(remote.GetValue("b_word", false));
    EXPECT_EQ(remote.GetValue("s_text", "default"), "any text");
    EXPECT_EQ(remote.GetValue("i_letters", "default"), "abc") << "any text reads as text";

    // "i_letters" fails once, as an int; its later read as text succeeds. "b_word" fails twice, so
    // its single line is what shows the limit per key.
    EXPECT_EQ(log.Count("the value of i_letters"), 1u) << "once per key";
    EXPECT_EQ(log.Count("the value of b_word"), 1u);
    EXPECT_EQ(log.Count("the value of i_plain"), 0u);
}

TEST_F(RemoteConfig, ACachedValueWaitsForTheUpdateAndIsNeverRefreshed) {
    TestController::ScriptNextFetch(FetchOutcome::Succeeds({{"amazon_banner_width", "728"}}));
    ServiceRun run;
    FirebaseRemoteCachedValue<int> width("amazon_banner_width", 320);
    // A read this early gives the default of 320 without keeping it. Had it been kept, the read
    // after the update could not return 728.
    EXPECT_EQ(width.Value(), 320);
    EXPECT_FALSE(width.IsSet()) << "a read before the update caches nothing";
    run.Start();
    ASSERT_TRUE(run.remote->isUpdated());
    EXPECT_EQ(width.Value(), 728);
    EXPECT_TRUE(width.IsSet());

    // The server changes its mind later in the run: the cached value keeps what it read.
    TestController::ScriptNextFetch(FetchOutcome::Succeeds({{"amazon_banner_width", "1"}}));
    // Goes past the controller to the service itself. The cache time of zero makes it fetch again
    // although it has just done so, and the new values count only once they are activated, so the
    // fetch must have finished before that call.
    fb::RemoteConfig::DefaultInstance().FetchAsync(0.0, {});
    TestController::WaitForWorkers();
    fb::RemoteConfig::DefaultInstance().ActivateAsync();
    // Shows that the new value really arrived; without this the 728 below could simply mean that
    // the second fetch had failed.
    ASSERT_EQ(run.remote->GetValue("amazon_banner_width", 0), 1);
    EXPECT_EQ(width.Value(), 728);
}

TEST_F(RemoteConfig, AfterTheUpdateTheActionsRunOnceInTheirOrder) {
    TestController::ScriptNextFetch(FetchOutcome::Succeeds({{"mode", "on"}, {"k", "v"}}));
    engine::log::Capture log;
    ServiceRun run;
    FirebaseRemoteConfigController& remote = *run.remote;
    remote.SetIsLog(true);
    remote.defaultData = {{"k", "d"}};
    std::vector<std::string> order;
    remote.onUpdatedAct.emplace_back("mode", "on");
    remote.onUpdatedAct.back().action.Add([&] { order.push_back("value action"); });
    remote.onUpdated.Add([&] { order.push_back("onUpdated"); });
    // The first action queues another from inside itself. The controller is already updated by
    // then, so the inner one runs within that call and comes before "queued 2", which was queued
    // long before it.
    remote.ExecuteWhenInited([&] {
        order.push_back("queued 1");
        remote.ExecuteWhenInited([&] { order.push_back("queued from queued 1"); });
    });
    remote.ExecuteWhenInited([&] { order.push_back("queued 2"); });
    run.Start();
    EXPECT_EQ(order, (std::vector<std::string>{"value action", "onUpdated", "queued 1",
                                               "queued from queued 1", "queued 2"}));
    remote.onUpdated.Add([&] { order.push_back("late onUpdated"); });
    remote.ExecuteWhenInited([&] { order.push_back("after the update"); });
    EXPECT_EQ(order.back(), "after the update") << "at once";
    run.Frames(30);
    // Five entries from the update and one from the call made after it. The handler added late
    // would have been the seventh.
    EXPECT_EQ(order.size(), 6u) << "everything ran once; a late handler never";

    const std::string p = "### [FirebaseRemote]: ";
    const std::vector<std::string> expected = {
        p + "InitializeFirebase",
        p + "Add Def k d",
        p + "RemoteConfig configured and ready!",
        p + "Fetching data...",
        p + "Fetch completed successfully!",
        "Remote data loaded and ready (last fetch time 05/01/2024 12:30:05).",
        p + "Data loaded!",
        p + "CallOnFetched",
        p + "event mode is triggered! Value OK!",
    };
    // Lines that are not on the list are passed over, so other parts may log in between. A listed
    // line that is written twice is kept twice and fails the comparison, as does a wrong order.
    std::vector<std::string> seen;
    for (const std::string& line : log.lines()) {
        if (std::find(expected.begin(), expected.end(), line) != expected.end()) {
            seen.push_back(line);
        }
    }
    EXPECT_EQ(seen, expected);
}

TEST_F(RemoteConfig, AValueActionWhoseTextDiffersInCaseDoesNotFire) {
    TestController::ScriptNextFetch(FetchOutcome::Succeeds({{"mode", "on"}}));
    engine::log::Capture log;
    ServiceRun run;
    // The mismatch is reported in the controller's own log, which has to be switched on for the
    // line to appear.
    run.remote->SetIsLog(true);
    int fired = 0;
    run.remote->onUpdatedAct.emplace_back("mode", "On");
    run.remote->onUpdatedAct.back().action.Add([&] { ++fired; });
    run.Start();
    ASSERT_TRUE(run.remote->isUpdated());
    EXPECT_EQ(fired, 0);
    EXPECT_TRUE(log.Contains("### [FirebaseRemote]: event mode is NOT triggered! Value mismatch"));
}

// Whatever ends a fetch short, the controller stays not updated for the run and every
// reader keeps its own default; the line saying why is written even with the log off.
TEST_F(RemoteConfig, AFetchThatFailsLeavesEveryReaderOnItsDefault) {
    using Kind = FetchOutcome::Kind;
    // One hour after the fixed clock: 1714570205 is 1714566605 plus 3600, which gives the 13:30:05
    // in the expected line.
    const engine::DateTime until = engine::DateTime::FromUnixSeconds(1714570205);
    struct Case {
        FetchOutcome outcome;
        std::string line;
    };
    const Case cases[] = {
        {FetchOutcome::Of(Kind::Error), "error: Fetch failed for unknown reason"},
        {FetchOutcome::Throttled(until), "error: Fetch throttled until 05/01/2024 13:30:05"},
        {FetchOutcome::Of(Kind::Pending), "Latest Fetch call still pending."},
        {FetchOutcome::Of(Kind::Cancelled), "error: Fetch failed for unknown reason"},
        {FetchOutcome::Of(Kind::Faulted), "error: Fetch failed for unknown reason"},
        {FetchOutcome{}, "error: Fetch failed for unknown reason"},  // no server is set
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        TestController::ScriptNextFetch(c.outcome);
        engine::log::Capture log;
        // Built anew for each case and destroyed at the end of the pass, so neither the fetch
        // count nor the updated state carries over. The log capture is declared before it and
        // outlives it.
        ServiceRun run;
        run.remote->AddDefault("rate_review_delay", "30");
        bool queuedRan = false, updated = false;
        run.remote->ExecuteWhenInited([&] { queuedRan = true; });
        run.remote->onUpdated.Add([&] { updated = true; });
        FirebaseRemoteCachedValue<int> height("amazon_banner_height", 50);
        run.Start();
        // Long enough for a repeated fetch to show: the dependency check, by comparison, tries
        // again after 3 s.
        run.Seconds(10.0);

        EXPECT_FALSE(run.remote->isUpdated());
        EXPECT_FALSE(queuedRan);
        EXPECT_FALSE(updated);
        EXPECT_EQ(height.Value(), 50);
        EXPECT_EQ(run.remote->GetValue("facebook_login_button_enable", false), false);
        // The 30 comes from AddDefault and not from the reader's 0, so a failed fetch leaves the
        // registered defaults in force.
        EXPECT_EQ(run.remote->GetValue("rate_review_delay", 0), 30);
        EXPECT_EQ(TestController::Fetches(), 1) << "no retry";
        EXPECT_EQ(log.Count(c.line), 1u);
        EXPECT_EQ(log.Count("### [FirebaseRemote]"), 0u) << "the controller's own log is off";
    }
}

// The whole road: the service fetches from a loopback server on its worker thread.
class RemoteConfigServer : public RemoteConfig {
  protected:
    // The routes are in place before the server starts, and it starts before a test asks for its
    // address. The base class has already set an empty address, so each test has to call
    // UseSettings again with the real one.
    void SetUp() override {
        RemoteConfig::SetUp();
        httplib::Server& s = server_.server();
        s.Get("/firebase/remote_config.json", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(R"({"is_reporting_amount": true, "amazon_banner_width": 728,
                                "inter_delay": "0,5", "max_placement": "menu"})",
                            "application/json");
        });
        // The body is a proper object, so the status of 500 is the one thing that can make the
        // service refuse it.
        s.Get("/broken", [](const httplib::Request&, httplib::Response& res) {
            res.status = 500;
            res.set_content(R"({"amazon_banner_width": 1})", "application/json");
        });
        // The status is good and the same value is inside, but wrapped in a list, so here the
        // refusal must come from the shape of the reply.
        s.Get("/list", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(R"([{"amazon_banner_width": 1}])", "application/json");
        });
        ASSERT_TRUE(server_.Start());
    }
    // The base class shuts down the HTTP client first, and the server it talks to stops after
    // that.
    void TearDown() override {
        RemoteConfig::TearDown();
        server_.Stop();
    }
    testing_support::LoopbackServer server_;
};

TEST_F(RemoteConfigServer, AJsonObjectFromTheServerBecomesTheRemoteValues) {
    UseSettings(server_.Url("/firebase/remote_config.json"));
    ServiceRun run;
    run.Start();
    FirebaseRemoteConfigController& remote = *run.remote;
    ASSERT_TRUE(remote.isUpdated());
    EXPECT_TRUE(remote.GetValue("is_reporting_amount", false));
    EXPECT_EQ(remote.GetValue("amazon_banner_width", 320), 728);
    // The server sends this as the text "0,5", which the float reading takes as 0.5. The other
    // values come as a JSON bool, a number and plain text, and each is read back in its own type.
    EXPECT_EQ(remote.GetValue("inter_delay", 30.0f), 0.5f);
    EXPECT_EQ(remote.GetValue("max_placement", ""), "menu");
    // Asks the service where the value came from, since a matching text alone would not rule out a
    // default.
    EXPECT_EQ(fb::RemoteConfig::DefaultInstance().GetValue("max_placement").source,
              fb::ValueSource::RemoteValue);
}

TEST_F(RemoteConfigServer, AnErrorStatusOrAReplyThatIsNoObjectKeepsTheDefaults) {
    for (const char* path : {"/broken", "/list"}) {
        SCOPED_TRACE(path);
        UseSettings(server_.Url(path));
        engine::log::Capture log;
        ServiceRun run;
        run.Start();
        EXPECT_FALSE(run.remote->isUpdated());
        // Both replies carry a width of 1, so getting 320 shows that nothing of a refused reply
        // was taken over.
        EXPECT_EQ(run.remote->GetValue("amazon_banner_width", 320), 320);
        EXPECT_EQ(log.Count("Fetch failed for unknown reason"), 1u);
    }
}

}  // namespace

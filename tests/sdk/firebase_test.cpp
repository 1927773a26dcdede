// The stand-in for the outside app-services SDK, seen from the game's side: answers on worker
// threads, a store that reads like the service's, a real fetch over loopback, analytics lines.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/platform/Application.h"
#include "engine/platform/DateTime.h"
#include "engine/platform/Http.h"
#include "engine/platform/Log.h"
#include "engine/platform/Settings.h"
#include "sdk/firebase/Analytics.h"
#include "sdk/firebase/App.h"
#include "sdk/firebase/Crashlytics.h"
#include "sdk/firebase/RemoteConfig.h"
#include "sdk/firebase/TestController.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/TempDir.h"

namespace {

namespace fb = sdk::firebase;
using fb::TestController;

// 2024-05-01 12:30:05.250 UTC
constexpr std::int64_t kNoon = engine::DateTime::kUnixEpochTicks +
                               1714566605LL * engine::DateTime::kTicksPerSecond + 2'500'000;

// The remote config is one instance for the whole process and the SDK answers on worker threads.
// Each test therefore starts and ends with a controller reset, and waits for the workers before it
// looks at an answer.
class FirebaseStandIn : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::log::SetQuiet(true);
        TestController::Reset();
        UseServerUrl("");
    }
    void TearDown() override {
        // Reset goes first because it cuts short a fetch still waiting on a worker; the HTTP layer
        // and the settings are taken away after that.
        TestController::Reset();
        engine::Http::Shutdown();
        engine::Settings::Reset();
        engine::DateTime::SetNowOverride(std::nullopt);
        engine::log::SetQuiet(false);
    }
    // Sets the two things a real fetch depends on: the address it reads and whether the device has
    // a network. With "none", the fetch fails without sending a request.
    void UseServerUrl(const std::string& url, const std::string& reachability = "wifi") {
        engine::Settings::LoadJson({
            {"sdk", {{"firebase", {{"remote_config_url", url}}}}},
            {"device", {{"network_reachability", reachability}}},
        });
    }

    // Fetches once and waits for the answer on its worker thread.
    struct Fetched {
        // Stays empty if the completion didn't run, which is why the tests assert on it before
        // reading the task.
        std::optional<fb::FetchTask> task;
        // Starts as true, so a completion that didn't run can't pass for one that ran on a worker.
        bool onMainThread = true;
    };
    Fetched Fetch(double cacheExpiration = 0.0) {
        // The completion holds its own share of the result, so the object lives as long as the
        // callback does, even beyond this function.
        auto result = std::make_shared<Fetched>();
        const std::thread::id mainThread = std::this_thread::get_id();
        fb::RemoteConfig::DefaultInstance().FetchAsync(
            cacheExpiration, [result, mainThread](const fb::FetchTask& task) {
                result->task = task;
                result->onMainThread = std::this_thread::get_id() == mainThread;
            });
        // The result is written on the worker, so it may be read only after this wait.
        TestController::WaitForWorkers();
        return *result;
    }

    fb::RemoteConfig& config = fb::RemoteConfig::DefaultInstance();
};

// A number counts only if the whole text is one, apart from spaces around it: "12abc" and "0,75"
// read as 0. The integer reading takes no fraction or exponent, so "1e3" is 0 as an integer but
// 1000 as a double. True is "1", "true", "t", "yes", "y" or "on" in either case; other text is
// false, "+7" included.
TEST(ConfigValueReadings, AreTheServicesOwnConversions) {
    struct Case {
        const char* text;
        std::int64_t asLong;
        double asDouble;
        bool asBool;
    };
    // The two long numbers sit on either side of the 64-bit limit: INT64_MAX itself is read, while
    // one more gives 0 as an integer and not the limit. As doubles both are read. "nan" and "inf"
    // give 0, so no such value reaches the game.
    const Case cases[] = {
        {"", 0, 0.0, false},
        {"1", 1, 1.0, true},
        {" -42 ", -42, -42.0, false},
        {"+7", 7, 7.0, false},
        {"12.5", 0, 12.5, false},
        {"1e3", 0, 1000.0, false},
        {"0,75", 0, 0.0, false},
        {"9223372036854775807", INT64_MAX, 9223372036854775807.0, false},
        {"9223372036854775808", 0, 9223372036854775808.0, false},
        {"nan", 0, 0.0, false},
        {"inf", 0, 0.0, false},
        {"TRUE", 0, 0.0, true},
        {"t", 0, 0.0, true},
        {"Yes", 0, 0.0, true},
        {"y", 0, 0.0, true},
        {"oN", 0, 0.0, true},
        {"false", 0, 0.0, false},
        {"tru", 0, 0.0, false},
        {"12abc", 0, 0.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        const fb::ConfigValue value{c.text, fb::ValueSource::RemoteValue};
        // The text is handed back untouched: " -42 " keeps its spaces though the number is read
        // without them.
        EXPECT_EQ(value.StringValue(), c.text);
        EXPECT_EQ(value.LongValue(), c.asLong);
        EXPECT_DOUBLE_EQ(value.DoubleValue(), c.asDouble);
        EXPECT_EQ(value.BooleanValue(), c.asBool);
    }
}

TEST_F(FirebaseStandIn, DependencyChecksAnswerOnAWorkerWithScriptedFailuresFirst) {
    // The first two of the four checks below get this status; after that the script is used up and
    // checks succeed.
    TestController::FailNextDependencyChecks(2, fb::DependencyStatus::UnavailableUpdating);
    std::mutex mutex;
    std::vector<fb::DependencyStatus> answers;
    bool anyOnMain = false;
    const std::thread::id mainThread = std::this_thread::get_id();
    for (int i = 0; i < 4; ++i) {
        fb::App::CheckAndFixDependenciesAsync([&](fb::DependencyStatus status) {
            // The callback runs on a worker while the list belongs to the test, so access to it
            // goes through the lock.
            std::lock_guard lock(mutex);
            answers.push_back(status);
            anyOnMain = anyOnMain || std::this_thread::get_id() == mainThread;
        });
        // Waiting inside the loop lets one check end before the next begins, which fixes the order
        // of the answers.
        TestController::WaitForWorkers();
        // Two checks have failed by now and none has succeeded. Crash reporting becomes ready with
        // the first available answer, not with the mere asking.
        if (i == 1) {
            EXPECT_FALSE(fb::Crashlytics::IsReady()) << "not before an available check";
        }
    }
    using S = fb::DependencyStatus;
    EXPECT_EQ(answers, (std::vector<S>{S::UnavailableUpdating, S::UnavailableUpdating, S::Available,
                                       S::Available}));
    EXPECT_FALSE(anyOnMain);
    EXPECT_EQ(TestController::DependencyChecks(), 4);
    EXPECT_TRUE(fb::Crashlytics::IsReady());
    EXPECT_EQ(fb::DependencyStatusName(S::UnavailableOther), "UnavailableOther");

    // Without a script the setting alone fails the first checks of a run.
    TestController::Reset();
    // The reset before this also starts the count of checks anew, so a setting of 2 fails checks
    // one and two and lets the third through. Failures from the setting read as UnavailableOther.
    engine::Settings::LoadJson({{"sdk", {{"firebase", {{"dependency_fails", 2}}}}}});
    answers.clear();
    for (int i = 0; i < 3; ++i) {
        fb::App::CheckAndFixDependenciesAsync([&](S status) {
            std::lock_guard lock(mutex);
            answers.push_back(status);
        });
        TestController::WaitForWorkers();
    }
    EXPECT_EQ(answers, (std::vector<S>{S::UnavailableOther, S::UnavailableOther, S::Available}));
}

TEST_F(FirebaseStandIn, DefaultsFetchedAndActiveValuesEachHaveTheirPlace) {
    // Defaults of different types are kept as text and converted on reading: false becomes
    // "false". The big one, 2 to the power of 40, would not fit into 32 bits.
    config.SetDefaultsAsync({{"count", std::string("2")},
                             {"flag", false},
                             {"big", std::int64_t{1} << 40},
                             {"ratio", 0.5}});
    EXPECT_EQ(config.Keys(), (std::vector<std::string>{"big", "count", "flag", "ratio"}))
        << "defaults are known at once";
    EXPECT_EQ(config.GetValue("flag").StringValue(), "false");
    EXPECT_EQ(config.GetValue("big").LongValue(), std::int64_t{1} << 40);
    EXPECT_EQ(config.GetValue("ratio").DoubleValue(), 0.5);
    EXPECT_EQ(config.GetValue("count").source, fb::ValueSource::DefaultValue);
    // A key found nowhere isn't an error: it reads as empty text, and only its source tells it
    // from a value that was really set to that.
    EXPECT_EQ(config.GetValue("absent").source, fb::ValueSource::StaticValue);
    EXPECT_EQ(config.GetValue("absent").StringValue(), "");

    // The clock is fixed before the fetch because the fetch time is taken from it.
    engine::DateTime::SetNowOverride(kNoon);
    // One key repeats a default and one is new. The four defaults and "fresh" make the five keys
    // expected below, while "count" still reads "2" until activation.
    TestController::ScriptNextFetch(fb::FetchOutcome::Succeeds({{"count", "5"}, {"fresh", "x"}}));
    const Fetched fetched = Fetch();
    ASSERT_TRUE(fetched.task);
    EXPECT_FALSE(fetched.onMainThread);
    EXPECT_FALSE(fetched.task->IsCanceled || fetched.task->IsFaulted);
    const fb::ConfigInfo info = config.Info();
    EXPECT_EQ(info.lastFetchStatus, fb::LastFetchStatus::Success);
    EXPECT_EQ(info.fetchTime.ticks, kNoon);
    EXPECT_EQ(config.GetValue("count").StringValue(), "2") << "fetched is not yet active";
    EXPECT_EQ(config.Keys().size(), 5u) << "but its keys are known";

    config.ActivateAsync();
    // Activation takes effect without a wait. A fetched value now hides the default of the same
    // key, and keys that weren't fetched, such as "flag", still fall back to theirs.
    EXPECT_EQ(config.GetValue("count").StringValue(), "5");
    EXPECT_EQ(config.GetValue("count").source, fb::ValueSource::RemoteValue);
    EXPECT_EQ(config.GetValue("flag").source, fb::ValueSource::DefaultValue);
}

// The task and the fetch info say different things. A task completes in all five cases, and a
// plain error or a throttled fetch neither cancels nor faults it, so only the info's status and
// reason show that it failed. The pending outcome likewise ends the task but leaves the status at
// Pending.
TEST_F(FirebaseStandIn, ScriptedOutcomesSetTheTaskAndTheFetchInfo) {
    using Kind = fb::FetchOutcome::Kind;
    using St = fb::LastFetchStatus;
    using R = fb::FetchFailureReason;
    const engine::DateTime until = engine::DateTime::FromUnixSeconds(1714570000);
    struct Case {
        fb::FetchOutcome outcome;
        bool canceled, faulted;
        St status;
        R reason;
    };
    const Case cases[] = {
        {fb::FetchOutcome::Of(Kind::Error), false, false, St::Failure, R::Error},
        {fb::FetchOutcome::Throttled(until), false, false, St::Failure, R::Throttled},
        {fb::FetchOutcome::Of(Kind::Pending), false, false, St::Pending, R::None},
        {fb::FetchOutcome::Of(Kind::Cancelled), true, false, St::Failure, R::Error},
        {fb::FetchOutcome::Of(Kind::Faulted), false, true, St::Failure, R::Error},
    };
    // The outcomes queue up: all five are scripted first, then each fetch takes the next one.
    for (const Case& c : cases) TestController::ScriptNextFetch(c.outcome);
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.outcome.kind));
        const Fetched fetched = Fetch();
        ASSERT_TRUE(fetched.task);
        EXPECT_EQ(fetched.task->IsCanceled, c.canceled);
        EXPECT_EQ(fetched.task->IsFaulted, c.faulted);
        EXPECT_TRUE(fetched.task->IsCompleted);
        EXPECT_EQ(config.Info().lastFetchStatus, c.status);
        EXPECT_EQ(config.Info().lastFetchFailureReason, c.reason);
    }
    // The end time was set by the second fetch, the throttled one, and the three outcomes after it
    // have left it alone.
    EXPECT_EQ(config.Info().throttledEndTime, until);
    EXPECT_EQ(TestController::Fetches(), 5);
}

TEST_F(FirebaseStandIn, AResetStopsAWaitingFetchWithoutItsCompletion) {
    // An hour of waiting: if Reset sat out the latency, the test would hang here instead of
    // failing quietly.
    TestController::SetFetchLatency(3600.0);
    std::atomic<bool> completed{false};
    config.FetchAsync(0.0, [&](const fb::FetchTask&) { completed = true; });
    TestController::Reset();  // returns at once: the wait is cut short
    // The completion writes to a local variable, so it must not run after Reset has returned
    // either.
    EXPECT_FALSE(completed);
    EXPECT_EQ(config.Info().lastFetchStatus, fb::LastFetchStatus::Pending);
}

// The real fetch: a blocking GET on the worker against a loopback server.
class FirebaseServerFetch : public FirebaseStandIn {
  protected:
    void SetUp() override {
        // GoogleTest calls only the most derived SetUp, so the base one has to be called by hand.
        // The routes are added before the server starts to listen.
        FirebaseStandIn::SetUp();
        httplib::Server& s = server_.server();
        s.Get("/firebase/remote_config.json",
              [this](const httplib::Request&, httplib::Response& res) {
                  // Handlers run on the server's threads, hence the atomic counter. Only this
                  // route counts its hits.
                  ++hits_;
                  res.set_content(R"({"text": "hello", "count": 12, "ratio": 0.75, "on": true,
                                "nothing": null, "list": [1, 2], "nested": {"a": 1}})",
                                  "application/json");
              });
        // The body is a good JSON object on purpose, so only the status can be the reason for
        // refusing it.
        s.Get("/status/500", [](const httplib::Request&, httplib::Response& res) {
            res.status = 500;
            res.set_content(R"({"text": "from an error page"})", "application/json");
        });
        s.Get("/array", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(R"(["text", "hello"])", "application/json");
        });
        // Cut off in the middle of the object, so it fails to parse.
        s.Get("/garbage", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("{\"text\": ", "application/json");
        });
        ASSERT_TRUE(server_.Start());
    }
    void TearDown() override {
        // The SDK and the HTTP client are shut down before the server, so no fetch is left talking
        // to it when it stops.
        FirebaseStandIn::TearDown();
        server_.Stop();
    }

    testing_support::LoopbackServer server_;
    std::atomic<int> hits_{0};
};

TEST_F(FirebaseServerFetch, AJsonObjectBecomesTheFetchedValues) {
    engine::log::Capture log;
    UseServerUrl(server_.Url("/firebase/remote_config.json"));
    const Fetched fetched = Fetch();
    ASSERT_TRUE(fetched.task);
    EXPECT_FALSE(fetched.onMainThread);
    EXPECT_EQ(config.Info().lastFetchStatus, fb::LastFetchStatus::Success);
    config.ActivateAsync();
    // Null, the list and the nested object are left out, each with one log line, and the rest of
    // the reply is still used. The keys come back sorted, not in the order of the reply.
    EXPECT_EQ(config.Keys(), (std::vector<std::string>{"count", "on", "ratio", "text"}));
    EXPECT_EQ(config.GetValue("text").StringValue(), "hello");
    // Numbers and booleans are stored as text, so 12 reads as "12" and true as "true", which the
    // boolean reading accepts again.
    EXPECT_EQ(config.GetValue("count").StringValue(), "12");
    EXPECT_EQ(config.GetValue("ratio").StringValue(), "0.75");
    EXPECT_EQ(config.GetValue("on").StringValue(), "true");
    EXPECT_TRUE(config.GetValue("on").BooleanValue());
    for (const char* skipped : {"'nothing' is null", "'list' is array", "'nested' is object"}) {
        EXPECT_EQ(log.Count(skipped), 1u) << skipped;
    }

    // A cache expiration above zero answers from the last success while it is young.
    EXPECT_EQ(hits_, 1);
    // The last success is only moments old, well within 3600 s, so the fetch completes without a
    // request. An expiration of 0 goes to the server again and brings the count to 2.
    ASSERT_TRUE(Fetch(3600.0).task);
    EXPECT_EQ(hits_, 1);
    ASSERT_TRUE(Fetch(0.0).task);
    EXPECT_EQ(hits_, 2);
}

TEST_F(FirebaseServerFetch, EveryOtherReplyOrNoServerIsAFailedFetchThatKeepsTheValues) {
    // A value from an earlier success has to be active first, or there would be nothing for the
    // failures below to lose.
    TestController::ScriptNextFetch(fb::FetchOutcome::Succeeds({{"text", "kept"}}));
    ASSERT_TRUE(Fetch().task);
    config.ActivateAsync();
    struct Case {
        std::string url;
        std::string reachability;
        std::string logged;
    };
    const Case cases[] = {
        {server_.Url("/status/500"), "wifi", "HTTP 500"},
        {server_.Url("/array"), "wifi", "not a JSON object"},
        {server_.Url("/garbage"), "wifi", "not a JSON object"},
        {"", "wifi", "no server is set"},
        {server_.Url("/firebase/remote_config.json"), "none", "no network"},
        {"ftp://127.0.0.1/", "wifi", "unsupported scheme"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url + " " + c.reachability);
        // A new capture for each row, so the expected line can't be one logged by an earlier row.
        engine::log::Capture log;
        UseServerUrl(c.url, c.reachability);
        const Fetched fetched = Fetch();
        ASSERT_TRUE(fetched.task);
        // A failed fetch isn't a faulted task; the failure is found in the info alone.
        EXPECT_FALSE(fetched.task->IsFaulted);
        EXPECT_EQ(config.Info().lastFetchStatus, fb::LastFetchStatus::Failure);
        EXPECT_EQ(config.Info().lastFetchFailureReason, fb::FetchFailureReason::Error);
        EXPECT_TRUE(log.Contains(c.logged)) << (log.lines().empty() ? "" : log.lines().back());
        // Activating after a failed fetch has nothing new to bring in, and must not empty the
        // store either.
        config.ActivateAsync();
        EXPECT_EQ(config.GetValue("text").StringValue(), "kept");
    }
    // The counting route is used by the offline row alone, so zero hits show that this row sent no
    // request.
    EXPECT_EQ(hits_, 0) << "no request without network";
}

class AnalyticsStandIn : public FirebaseStandIn {
  protected:
    void SetUp() override {
        FirebaseStandIn::SetUp();
        // Points the app's data folder into the temporary one; the events are appended to
        // analytics.jsonl there.
        ASSERT_TRUE(engine::Application::UseDataFolder(dir_ / "data").ok());
    }
    std::vector<nlohmann::json> Lines() {
        std::vector<nlohmann::json> lines;
        std::ifstream in(dir_ / "data" / "analytics.jsonl");
        std::string line;
        while (std::getline(in, line)) {
            // With exceptions turned off, a bad line becomes a discarded value instead of
            // throwing, so a test can check for it.
            lines.push_back(nlohmann::json::parse(line, nullptr, false));
        }
        return lines;
    }
    testing_support::TempDir dir_;
};

TEST_F(AnalyticsStandIn, EachEventIsOneParseableLineWithItsUtcTime) {
    engine::DateTime::SetNowOverride(kNoon);
    fb::Analytics::LogEvent("level_complete",
                            {{"level", 3}, {"difficulty", "Hard"}, {"value", 0.25}});
    // What is logged while collection is off is dropped and not held back: turning it on again
    // leaves two lines, not three.
    fb::Analytics::SetAnalyticsCollectionEnabled(false);
    fb::Analytics::LogEvent("dropped");
    fb::Analytics::SetAnalyticsCollectionEnabled(true);
    // The key holds a byte that can't occur in UTF-8 and the text holds a broken two-byte
    // sequence. The line break has to be escaped, or this event would take up two lines of the
    // file.
    fb::Analytics::LogEvent("", {{"bad\xff", std::string("text \xc3\x28\n")}});

    const std::vector<nlohmann::json> lines = Lines();
    ASSERT_EQ(lines.size(), 2u);
    // The JSON library sorts the keys of a parsed object, so this comparison says nothing about
    // the order in the file. That is why the raw line is read again below.
    EXPECT_EQ(lines[0].dump(),
              R"({"name":"level_complete","parameters":{"difficulty":"Hard","level":3,)"
              R"("value":0.25},"time":"2024-05-01T12:30:05.250Z"})");
    EXPECT_FALSE(lines[1].is_discarded()) << "text that is not UTF-8 still makes a valid line";
    EXPECT_EQ(lines[1]["name"], "");

    // The parameters keep their order in the file.
    std::ifstream in(dir_ / "data" / "analytics.jsonl");
    std::string first;
    std::getline(in, first);
    // "level" was passed first and has to come first in the raw text, although it sorts after
    // "difficulty".
    EXPECT_LT(first.find("\"level\""), first.find("\"difficulty\""));
}

TEST_F(AnalyticsStandIn, AFailedWriteIsOneLogLine) {
    // A folder in the file's place makes opening it for writing fail, whatever rights the test
    // runs with.
    std::filesystem::create_directories(dir_ / "data" / "analytics.jsonl");  // not a file
    engine::log::Capture log;
    fb::Analytics::LogEvent("first");
    // The failure is reported once and stays in the log: the call returns normally to the game.
    EXPECT_EQ(log.Count("analytics: cannot append"), 1u);
}

TEST_F(FirebaseStandIn, CrashReportsKeepTheirMessagesInMemory) {
    fb::Crashlytics::Log("one");
    fb::Crashlytics::Log("two");
    // Messages are kept in the order they were logged, and no ready check is needed before
    // logging. A reset empties the list.
    EXPECT_EQ(TestController::CrashLog(), (std::vector<std::string>{"one", "two"}));
    TestController::Reset();
    EXPECT_TRUE(TestController::CrashLog().empty());
}

}  // namespace

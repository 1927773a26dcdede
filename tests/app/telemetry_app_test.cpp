// Analytics events and stats through the real binary and the dev server: held until the
// player's analytics consent, sent once it is given, kept back when it is refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/platform/Prefs.h"
#include "tests/app/RunBinary.h"
#include "tests/support/DevServer.h"
#include "tests/support/StartupCheck.h"
#include "tests/support/TempDir.h"

namespace {

// Handed to the binary as a setting and then looked for in the analytics log, so both sides must
// use the same name.
constexpr const char* kProbe = "probe_event";
constexpr const char* kStats = "/games/progress";
constexpr const char* kGaid = "38400000-8cf0-11bd-b23e-10b96e40000d";

// Script lines that enter the solution into the open cells of `level` that `which` picks.
template <class Which>
std::string Enter(const game::DataGame& level, Which which) {
    std::string script;
    for (int cell = 0; cell < 81; ++cell) {
        // The predicate narrows the open cells further: cell < 18 keeps to the first two rows of
        // nine.
        if (!level.blocks[cell].canEdit || !which(cell)) continue;
        script += "tap " + testing_support::CellName(cell) + "\ntap " +
                  std::to_string(level.blocks[cell].andNum) + "\n";
    }
    return script;
}

// The amounts the board reported, from its "###AMOUNT: N = ..." lines.
std::vector<std::string> LoggedAmounts(const std::string& output) {
    std::vector<std::string> amounts;
    const std::string mark = "###AMOUNT: ";
    for (std::size_t at = output.find(mark); at != std::string::npos;
         at = output.find(mark, at + 1)) {
        // The amount runs from the end of the mark to the next space, so "###AMOUNT: 12 = ..."
        // gives "12". Without a space, substr stops at the end of the output.
        const std::size_t from = at + mark.size();
        amounts.push_back(output.substr(from, output.find(' ', from) - from));
    }
    return amounts;
}

// Each test has its own dev server and temp folder. Within a test, a data folder name stands for
// one player: the same name carries stored state into the next run, a new name starts afresh.
class TelemetryApp : public ::testing::Test {
  protected:
    void SetUp() override {
        // A fatal failure in SetUp skips the test body, so no run goes ahead without the server.
        const engine::Status started = server.Start();
        ASSERT_TRUE(started.ok()) << started.error();
    }

    // Runs the game headless on a data folder of its own with the consent state given, every
    // endpoint on the dev server, and `script` as its input.
    Outcome Run(const std::string& data, const std::string& state, const std::string& script,
                std::vector<std::string> extra = {}) {
        // The script lies beside the data folder and is named after it, so players in one test do
        // not share a script.
        const std::string file = (dir / (data + ".txt")).string();
        std::ofstream(file) << script;
        std::vector<std::string> args = server.SetArgs();
        for (const std::string& a :
             {std::string("--headless"), std::string("--data-dir"), (dir / data).string(),
              std::string("--set"), "sdk.mediation.consent_dialog_state=" + state,
              std::string("--set"), std::string("device.network_reachability=wifi"),
              std::string("--script"), file}) {
            args.push_back(a);
        }
        args.insert(args.end(), extra.begin(), extra.end());
        return RunNinefold(args);
    }
    // A player who has seen both tutorials, so nothing else covers the board.
    void SeenTutorials(const std::string& data) {
        // The folder has to exist before the store is opened in it, and the store is closed again
        // before the binary uses the same file.
        std::filesystem::create_directories(dir / data);
        ASSERT_TRUE(engine::Prefs::Open(dir / data / "prefs.sqlite").ok());
        engine::Prefs::SetInt("isTutorial", 1);
        engine::Prefs::SetInt("mistakeDone", 1);
        engine::Prefs::Close();
    }
    // The names of the events the analytics service received in that data folder.
    std::vector<std::string> Events(const std::string& data) {
        std::vector<std::string> names;
        // If the file does not exist, the loop never runs and the list is empty, which reads as
        // nothing received. An entry without a name gives an empty string; a line that is not JSON
        // throws and fails the test.
        std::ifstream in(dir / data / "analytics.jsonl");
        for (std::string line; std::getline(in, line);)
            names.push_back(nlohmann::json::parse(line).value("name", ""));
        return names;
    }
    bool Received(const std::string& data, const std::string& name) {
        const std::vector<std::string> names = Events(data);
        return std::find(names.begin(), names.end(), name) != names.end();
    }

    // What reached the stats path; each checked to carry the game and the advertising id.
    std::vector<testing_support::RecordedRequest> StatsRequests() {
        // A missing parameter becomes an empty string and fails its comparison. The checks do not
        // stop the loop, so the caller still gets all requests in the server's order.
        std::vector<testing_support::RecordedRequest> requests = server.Requests(kStats);
        for (const auto& r : requests) {
            EXPECT_EQ(r.Query("game_id").value_or(""), "com.ninefold.sudoku") << r.query;
            EXPECT_EQ(r.Query("gaid").value_or(""), kGaid) << r.query;
            EXPECT_EQ(r.Query("is_new_record").value_or(""), "True") << r.query;
        }
        return requests;
    }

    testing_support::DevServer server;
    testing_support::TempDir dir;
    game::DataGame level = testing_support::ReadLevel("Easy/Level_0.json");
    // Only the stats tests pass this; the id given here must come back in the gaid parameter of
    // each request.
    const std::vector<std::string> withId = {"--set", std::string("sdk.gaid.id=") + kGaid};
};

TEST_F(TelemetryApp, AnEventReachesTheAnalyticsOnlyOnceTheAnalyticsConsentIsGiven) {
    const std::vector<std::string> probe = {
        "--set", std::string("services.analytics.test_event_on_start=") + kProbe};
    // The panel asks; the event, logged a second after start, waits for the answer.
    const Outcome asked = Run("asked", "applies", "wait 4\nexpect-visible GDPRPanel\n", probe);
    ASSERT_EQ(asked.exitCode, 0) << asked.output;
    // The run lasted well past the moment the event was logged, so its absence means it was held
    // and not that the game ended too soon.
    EXPECT_FALSE(Received("asked", kProbe));

    // A fresh data folder, so the panel is asked again with nothing answered. Accepting without
    // touching a toggle grants analytics.
    const Outcome granted = Run("granted", "applies", R"(wait 4
expect-visible GDPRPanel
tap ButtonGDPRAccept
wait 1
)",
                                probe);
    ASSERT_EQ(granted.exitCode, 0) << granted.output;
    EXPECT_TRUE(Received("granted", kProbe));

    // The toggles start switched on, as the run above shows, so one tap before accepting refuses
    // analytics. The wait afterwards gives an event time to arrive if it were wrongly released.
    const Outcome refused = Run("refused", "applies", R"(wait 4
tap ToggleGDPRAnalytics
tap ButtonGDPRAccept
wait 3
)",
                                probe);
    ASSERT_EQ(refused.exitCode, 0) << refused.output;
    EXPECT_FALSE(Received("refused", kProbe)) << "refused: kept back for the run";

    const Outcome notApplies = Run("not_applies", "not_applies", "wait 3\n", probe);
    ASSERT_EQ(notApplies.exitCode, 0) << notApplies.output;
    EXPECT_TRUE(Received("not_applies", kProbe)) << "no question: consent is granted";
}

TEST_F(TelemetryApp, TheReviewCardIsAnsweredAndNotAskedForAgain) {
    // With no delay left to wait out, a new player can be shown the card at once.
    ASSERT_TRUE(server.SetRemoteValues({{"rate_review_delay", 0}}).ok());
    const std::vector<std::string> trigger = {"--set", "services.rate_us.trigger_on_start=true"};
    SeenTutorials("review");
    // The check two seconds after start finds every gate open.
    const Outcome first = Run("review", "not_applies", R"(wait 1
tap ButtonEasy
wait 3
expect-visible ReviewCard
tap ButtonReviewSubmit
expect-visible ReviewCard
tap ButtonReviewStar5
tap ButtonReviewSubmit
expect-hidden ReviewCard
expect-pref rateReview_alreadyRated 1
)",
                              trigger);
    // A zero exit code means the script's expectations held: submitting without a star leaves the
    // card open, and only a submit with a star chosen closes it and stores the mark.
    ASSERT_EQ(first.exitCode, 0) << first.output;
    EXPECT_NE(first.output.find("###inapprew Show DONE"), std::string::npos) << first.output;

    // Uses the same data folder, so the mark stored by the first run is found here.
    const Outcome second =
        Run("review", "not_applies", "wait 4\nexpect-hidden ReviewCard\n", trigger);
    ASSERT_EQ(second.exitCode, 0) << second.output;
    // A hidden card alone could mean the check never ran; this line shows that it ran and stopped
    // at the stored mark.
    EXPECT_NE(second.output.find("### [RateUsPopup]: Already rated"), std::string::npos);
}

TEST_F(TelemetryApp, CompletedUnitsSendTheirAmountsWhenTheRemoteValueAsks) {
    // A zero throttle keeps amounts that follow each other closely from being held back, so the
    // requests can be matched one to one with the log.
    ASSERT_TRUE(
        server.SetRemoteValues({{"is_reporting_amount", true}, {"score_submit_throttle_time", 0}})
            .ok());
    SeenTutorials("amounts");
    const Outcome run =
        Run("amounts", "not_applies",
            std::string(testing_support::kWaitStartupCheck) + "tap ButtonEasy\nwait 1\n" +
                Enter(level, [](int cell) { return cell < 18; }) + "wait 1\n",
            withId);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const std::vector<std::string> logged = LoggedAmounts(run.output);
    // A column or box may be completed by the same cells, so only a lower bound is fixed.
    ASSERT_GE(logged.size(), 2u) << "the first two rows at least";
    std::vector<std::string> sent;
    for (const auto& r : StatsRequests()) {
        EXPECT_FALSE(r.Query("score").has_value()) << r.query;
        // A request without an amount enters the list as "none" and so breaks the comparison with
        // the log.
        sent.push_back(r.Query("amount").value_or("none"));
    }
    EXPECT_EQ(sent, logged) << "one request per reported amount, in order";
}

TEST_F(TelemetryApp, AWinWithBothSwitchesOffSendsTheWeightedScore) {
    // Amount reporting is not switched on here, so the rows completed on the way to the win must
    // send nothing and the win itself is the single request.
    ASSERT_TRUE(server.SetRemoteValues({{"score_submit_throttle_time", 0}}).ok());
    SeenTutorials("win");
    const Outcome run =
        Run("win", "not_applies",
            std::string(testing_support::kWaitStartupCheck) + "tap ButtonEasy\nwait 1\n" +
                Enter(level, [](int) { return true; }) + "wait 3\n",
            withId);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const auto requests = StatsRequests();
    ASSERT_EQ(requests.size(), 1u) << run.output;
    EXPECT_EQ(requests[0].Query("score").value_or(""), "1") << "one Easy win weighs 1";
    EXPECT_FALSE(requests[0].Query("amount").has_value());
}

// Without both consents the id is empty and nothing is sent: no request carries the id.
TEST_F(TelemetryApp, WithoutBothConsentsNoStatsAreSent) {
    ASSERT_TRUE(server.SetRemoteValues({{"score_submit_throttle_time", 0}}).ok());
    // Each consent is refused by itself, because one refusal must be enough to stop the stats. The
    // toggle's name makes a separate data folder, so the second pass is asked again.
    for (const char* refused : {"ToggleGDPRAds", "ToggleGDPRAnalytics"}) {
        SCOPED_TRACE(refused);
        const std::string data = std::string("refused_") + refused;
        SeenTutorials(data);
        // The id is supplied as in the tests that do send, so the refusal is what keeps requests
        // away.
        const Outcome run =
            Run(data, "applies",
                std::string("wait 3\ntap ") + refused + "\ntap ButtonGDPRAccept\n" +
                    testing_support::kWaitStartupCheck + "tap ButtonEasy\nwait 1\n" +
                    Enter(level, [](int) { return true; }) + "wait 3\n",
                withId);
        ASSERT_EQ(run.exitCode, 0) << run.output;
        // Proves there was a win to report; without it, an unfinished game would also leave the
        // request list empty.
        EXPECT_NE(run.output.find("Completed 1 games"), std::string::npos) << "the game was won";
        EXPECT_TRUE(server.Requests(kStats).empty());
    }
}

}  // namespace

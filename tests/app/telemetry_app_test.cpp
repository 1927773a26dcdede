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
#include "tests/support/TempDir.h"

namespace {

constexpr const char* kProbe = "probe_event";

class TelemetryApp : public ::testing::Test {
  protected:
    void SetUp() override {
        const engine::Status started = server.Start();
        ASSERT_TRUE(started.ok()) << started.error();
    }

    // Runs the game headless on a data folder of its own with the consent state given, every
    // endpoint on the dev server, and `script` as its input.
    Outcome Run(const std::string& data, const std::string& state, const std::string& script,
                std::vector<std::string> extra = {}) {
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
        std::filesystem::create_directories(dir / data);
        ASSERT_TRUE(engine::Prefs::Open(dir / data / "prefs.sqlite").ok());
        engine::Prefs::SetInt("isTutorial", 1);
        engine::Prefs::SetInt("mistakeDone", 1);
        engine::Prefs::Close();
    }
    // The names of the events the analytics service received in that data folder.
    std::vector<std::string> Events(const std::string& data) {
        std::vector<std::string> names;
        std::ifstream in(dir / data / "analytics.jsonl");
        for (std::string line; std::getline(in, line);)
            names.push_back(nlohmann::json::parse(line).value("name", ""));
        return names;
    }
    bool Received(const std::string& data, const std::string& name) {
        const std::vector<std::string> names = Events(data);
        return std::find(names.begin(), names.end(), name) != names.end();
    }

    testing_support::DevServer server;
    testing_support::TempDir dir;
};

TEST_F(TelemetryApp, AnEventReachesTheAnalyticsOnlyOnceTheAnalyticsConsentIsGiven) {
    const std::vector<std::string> probe = {
        "--set", std::string("services.analytics.test_event_on_start=") + kProbe};
    // The panel asks; the event, logged a second after start, waits for the answer.
    const Outcome asked = Run("asked", "applies", "wait 4\nexpect-visible GDPRPanel\n", probe);
    ASSERT_EQ(asked.exitCode, 0) << asked.output;
    EXPECT_FALSE(Received("asked", kProbe));

    const Outcome granted = Run("granted", "applies", R"(wait 4
expect-visible GDPRPanel
tap ButtonGDPRAccept
wait 1
)",
                                probe);
    ASSERT_EQ(granted.exitCode, 0) << granted.output;
    EXPECT_TRUE(Received("granted", kProbe));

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
    ASSERT_EQ(first.exitCode, 0) << first.output;
    EXPECT_NE(first.output.find("###inapprew Show DONE"), std::string::npos) << first.output;

    const Outcome second =
        Run("review", "not_applies", "wait 4\nexpect-hidden ReviewCard\n", trigger);
    ASSERT_EQ(second.exitCode, 0) << second.output;
    EXPECT_NE(second.output.find("### [RateUsPopup]: Already rated"), std::string::npos);
}

}  // namespace

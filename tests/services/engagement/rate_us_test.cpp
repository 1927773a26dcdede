// The rate-us prompt on the simulated clock with the wall clock held: the time gate (from
// start-up, then from the remote delay), the event count (kept across runs or not), the
// remote percentage against the player's draw, asking once per install, and the review flow
// with the service's error outcomes.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/platform/Application.h"
#include "engine/platform/DateTime.h"
#include "engine/platform/Log.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Settings.h"
#include "engine/ui/Screen.h"
#include "engine/ui/UiBuild.h"
#include "sdk/firebase/TestController.h"
#include "sdk/inapp_review/ReviewCard.h"
#include "sdk/inapp_review/TestController.h"
#include "services/consent_config/FirebaseInitializer.h"
#include "services/consent_config/FirebaseRemoteConfigController.h"
#include "services/engagement/RateUsPopupController.h"
#include "tests/support/TempDir.h"

namespace {

using services::RateUsPopupController;
using Review = sdk::inapp_review::TestController;
using sdk::inapp_review::ReviewErrorCode;
using Remote = sdk::firebase::FetchOutcome;

// 2024-05-01 12:30:05 UTC
const std::int64_t kStart = engine::DateTime::FromUnixSeconds(1714566605).ticks;

// Launch copies these onto the controller's fields. With the defaults no number of events is
// required, counts are not kept between runs, and the debug switch is on.
struct Scene {
    std::int32_t events = 0;
    bool saveEvents = false;
    bool debug = true;
};

class RateUs : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::log::SetQuiet(true);
        // The fake services keep their state outside the engine, so they are reset before and
        // after each test.
        sdk::firebase::TestController::Reset();
        Review::Reset();
        Review::SetLatency(0.0);
        engine::Settings::LoadJson({{"sdk", {{"firebase", {{"remote_config_url", ""}}}}}});
        ASSERT_TRUE(engine::Application::UseDataFolder(dir / "data").ok());
        ASSERT_TRUE(engine::Prefs::Open(dir / "data" / "prefs.sqlite").ok());
        engine::Screen::SetCurrent({1080, 1920, 160.0f, {}});
        // The clock is held before anything launches, because the time gate is measured from the
        // moment of start-up.
        At(0);
    }
    void TearDown() override {
        // The engine goes first, while preferences and the fake services are still there for its
        // components. The preferences are closed before the temporary folder, a member, is
        // destroyed.
        Close();
        sdk::firebase::TestController::Reset();
        Review::Reset();
        engine::DateTime::SetNowOverride(std::nullopt);
        engine::Prefs::Close();
        engine::Settings::Reset();
        engine::log::SetQuiet(false);
    }

    // One run of the app: the app services fetching `remote`, the review card's host and the
    // controller with the scene's values, up for a few frames.
    void Launch(Remote remote, Scene scene = {}) {
        // Ending the previous run first keeps two engines from existing together. Preferences are
        // left open and untouched, so a second Launch behaves like a restart of the installed app.
        Close();
        // The outcome is scripted before the components that fetch exist, so the first fetch of
        // the run gets it.
        sdk::firebase::TestController::ScriptNextFetch(std::move(remote));
        engine = std::make_unique<engine::Engine>();
        engine::GameObject& firebase = engine->world().Create("Firebase");
        firebase.AddComponent<services::FirebaseInitializer>();
        firebase.AddComponent<services::FirebaseRemoteConfigController>();
        sdk::inapp_review::CreateReviewCardHost(
            engine::ui::CreateCanvas(engine->world(), "ReviewCanvas", 90));
        controller = &engine->world().Create("RateUs").AddComponent<RateUsPopupController>();
        // The fields are set before the first frame is stepped, so the controller's frames run
        // with the scene's values.
        controller->_showAfterEventCounted = scene.events;
        controller->_isSaveEventCountingBetweenSessions = scene.saveEvents;
        controller->_isDebug = scene.debug;
        // The count belongs to the fixture and adds up over launches; tests that need a new count
        // set it back to 0.
        controller->onDialogShow.Add([this] { ++shown; });
        // These frames let the fetch finish and its values reach the controller before the test
        // goes on.
        Frames(6);
    }
    void Close() {
        // The engine owns the controller, so the pointer is cleared before the engine is
        // destroyed.
        controller = nullptr;
        engine.reset();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            engine->StepFrames(1);
            // Waiting for the workers after each frame makes their results ready for the next one,
            // so frame counts do not depend on thread timing. Stepping the engine directly would
            // lose that.
            sdk::firebase::TestController::WaitForWorkers();
        }
    }
    // The wall clock `seconds` after the first start.
    void At(double seconds) {
        // This moves the wall clock alone. Stepping frames advances game time and leaves the wall
        // clock where it was put, so the two are controlled separately.
        engine::DateTime::SetNowOverride(
            kStart + static_cast<std::int64_t>(seconds * engine::DateTime::kTicksPerSecond));
    }
    void Win() {
        RateUsPopupController::ShowReviewCheck(true, 0.0f);
        // The check is asked with no delay and the review latency is 0 by default, so two frames
        // are enough for the prompt and the card.
        Frames(2);
    }

    testing_support::TempDir dir;
    std::unique_ptr<engine::Engine> engine;
    RateUsPopupController* controller = nullptr;
    int shown = 0;
};

TEST_F(RateUs, WithTheDefaultsAWinAfterNinetySecondsAsksOnceAndNeverAgain) {
    engine::log::Capture log;
    Launch(Remote::Succeeds({}));
    auto* remote = services::FirebaseRemoteConfigController::instance();
    // The fetch succeeded with no values of its own, so the three strings below are the defaults
    // registered in the app.
    ASSERT_TRUE(remote->isUpdated());
    EXPECT_EQ(remote->GetValue<std::string>("rate_review_show_percentage", ""), "100");
    EXPECT_EQ(remote->GetValue<std::string>("rate_review_matches_required", ""), "0");
    EXPECT_EQ(remote->GetValue<std::string>("rate_review_delay", ""), "90");

    // 60 s is short of the 90 s delay. The refusal must not write the already-rated key, or the
    // later win would be turned away too.
    At(60);
    Win();
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(Review::Requests(), 0);
    EXPECT_TRUE(log.Contains("### [RateUsPopup]: Dialog not ready. Time: False (now: "));
    EXPECT_FALSE(engine::Prefs::HasKey("rateReview_alreadyRated"));

    At(120);
    Win();
    EXPECT_EQ(shown, 1);
    // The count is 2 because the win refused at 60 s was counted as well; the 0 is the number
    // required.
    EXPECT_TRUE(log.Contains("### [RateUsPopup]: Dialog ready! (2/0"));
    // The key is written while the card is still open, so being asked is what counts, whether or
    // not a rating follows.
    EXPECT_EQ(engine::Prefs::GetInt("rateReview_alreadyRated", 0), 1);
    EXPECT_TRUE(Review::CardShown());
    EXPECT_TRUE(Review::Rate(4));
    Frames(2);
    EXPECT_TRUE(log.Contains("###inapprew operation isDone:True isSuccessful:True"));
    EXPECT_TRUE(log.Contains("###inapprew Show DONE"));
    EXPECT_EQ(Review::LastRating(), 4);

    // The next gate would be at 120 + 90 = 210 s, so at 400 s the stored key is what refuses, not
    // the time. The relaunch then shows that the key survives a restart.
    At(400);
    Win();
    Launch(Remote::Succeeds({}));
    At(1000);
    Win();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(Review::Requests(), 1);
    EXPECT_EQ(log.Count("### [RateUsPopup]: Already rated"), 2u);
}

TEST_F(RateUs, TheRemoteDelayCountsFromStartUpOnceTheValuesArrive) {
    Launch(Remote::Succeeds({{"rate_review_delay", "10"}}));
    // The remote 10 s replaces the default 90 s and is still counted from start-up, not from when
    // the values arrived.
    EXPECT_EQ(controller->nextTimeShow().ticks, kStart + 10 * engine::DateTime::kTicksPerSecond);
    At(10);
    Win();
    EXPECT_EQ(shown, 0) << "the gate opens strictly after the moment";
    At(10.5);
    Win();
    EXPECT_EQ(shown, 1);
    // The prompt came at 10.5 s, so the next gate is 10.5 + 10 = 20.5 s.
    EXPECT_EQ(controller->nextTimeShow().ticks,
              kStart + static_cast<std::int64_t>(20.5 * engine::DateTime::kTicksPerSecond))
        << "the next prompt is a delay after this one";
}

TEST_F(RateUs, TheRemotePercentageLetsInOnlyPlayersAtOrBelowIt) {
    struct Case {
        const char* remote;
        std::optional<int> stored;
        bool asked;
    };
    // A player is asked when the stored draw is at most the remote value: 50 against 49 is refused
    // and 50 against 50 is let in.
    const Case cases[] = {
        {"0", 50, false},  {"49", 50, false},         {"50", 50, true},
        {"100", 99, true}, {"0", std::nullopt, true},  // a player without a draw counts as 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.remote) + " against " +
                     (c.stored ? std::to_string(*c.stored) : "none"));
        // This also removes the already-rated key left by a case that asked, which would refuse
        // the cases after it.
        engine::Prefs::DeleteAll();
        if (c.stored) engine::Prefs::SetInt("RATE_US_PERCENT", *c.stored);
        shown = 0;
        At(0);
        Launch(Remote::Succeeds({{"rate_review_show_percentage", c.remote}}));
        // 100 s is past the default 90 s gate, so the percentage alone decides.
        At(100);
        Win();
        EXPECT_EQ(shown, c.asked ? 1 : 0);
        EXPECT_EQ(engine::Prefs::HasKey("RATE_US_PERCENT"), c.stored.has_value())
            << "the debug switch draws nothing";
    }
}

TEST_F(RateUs, WithoutTheDebugSwitchThePlayerDrawsAPercentageOnceAndKeepsIt) {
    Launch(Remote::Succeeds({{"rate_review_show_percentage", "0"}}), {.debug = false});
    At(100);
    Win();
    ASSERT_TRUE(engine::Prefs::HasKey("RATE_US_PERCENT"));
    const int drawn = engine::Prefs::GetInt("RATE_US_PERCENT", 0);
    // The lowest draw is 1, so a remote value of 0 shuts out every player who has drawn.
    EXPECT_GE(drawn, 1);
    EXPECT_LE(drawn, 99);
    EXPECT_EQ(shown, 0) << "no draw is at or below 0";
    // Since nobody was asked, no already-rated key stands in the way, and the second run gets as
    // far as the draw again. It starts at 100 s, so its gate at 190 s is open by 300 s.
    Launch(Remote::Succeeds({{"rate_review_show_percentage", "0"}}), {.debug = false});
    At(300);
    Win();
    EXPECT_EQ(engine::Prefs::GetInt("RATE_US_PERCENT", 0), drawn);
}

TEST_F(RateUs, KeptAcrossRunsTheThirdWinAsks) {
    const Scene scene{.events = 3, .saveEvents = true};
    for (int run = 1; run <= 3; ++run) {
        SCOPED_TRACE(run);
        At(run * 1000.0);
        Launch(Remote::Succeeds({}), scene);
        // Each run starts at its own thousand and wins 100 s later, past the 90 s gate, so the
        // event count is what holds back runs 1 and 2.
        At(run * 1000.0 + 100);
        Win();
        EXPECT_EQ(engine::Prefs::GetInt("RateUsEventsCounter", 0), run);
        EXPECT_EQ(shown, run == 3 ? 1 : 0);
    }
    // Counted for the run only, the same three wins spread over runs never reach three.
    engine::Prefs::DeleteAll();
    shown = 0;
    for (int run = 1; run <= 3; ++run) {
        // The clock goes on from 10000 s so that it does not run backwards after the first three
        // runs, which ended at 3100 s.
        At(10000.0 + run * 1000.0);
        Launch(Remote::Succeeds({}), {.events = 3});
        At(10000.0 + run * 1000.0 + 100);
        Win();
    }
    EXPECT_EQ(shown, 0);
    // Without saving, the counter stays in memory and starts again at each launch, so no key is
    // written.
    EXPECT_FALSE(engine::Prefs::HasKey("RateUsEventsCounter"));
}

TEST_F(RateUs, AnErrorOfTheReviewServiceEndsTheFlowAndStillCountsAsAsked) {
    struct Case {
        bool request;
        ReviewErrorCode code;
        const char* line;
    };
    const Case cases[] = {
        {true, ReviewErrorCode::StoreUnavailable, "###inapprew ERR StoreUnavailable"},
        {false, ReviewErrorCode::LaunchFailed, "###inapprew ERR LaunchFailed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // The first case leaves the already-rated key behind, and without this the second would
        // not reach the review service.
        engine::Prefs::DeleteAll();
        Review::Reset();
        Review::SetLatency(0.5);
        // The failure is placed either at the request or at the launch that follows a successful
        // request.
        c.request ? Review::FailNextRequest(c.code) : Review::FailNextLaunch(c.code);
        engine::log::Capture log;
        At(0);
        Launch(Remote::Succeeds({}));
        At(100);
        RateUsPopupController::ShowReviewCheck(true, 2.0f);
        EXPECT_EQ(Review::Requests(), 0) << "asked after the delay, in game time";
        // The 2 s delay is 120 frames: after 119 nothing has been requested, and two more frames
        // cross the mark with one to spare. The wall clock stays at 100 s throughout.
        Frames(119);
        EXPECT_EQ(Review::Requests(), 0);
        Frames(2);
        EXPECT_EQ(Review::Requests(), 1);
        // The latency of 0.5 s is 30 frames, so 40 leave room for the answer to arrive and be
        // logged.
        Frames(40);  // the service's answer
        EXPECT_TRUE(log.Contains(c.line));
        EXPECT_FALSE(log.Contains("###inapprew Show DONE"));
        EXPECT_FALSE(Review::CardShown());
        // A failed request ends the flow before any launch; a failed launch has been tried once.
        EXPECT_EQ(Review::Launches(), c.request ? 0 : 1);
        // The key is set despite the error, so a player whose prompt failed is not asked again.
        EXPECT_EQ(engine::Prefs::GetInt("rateReview_alreadyRated", 0), 1);
    }
}

}  // namespace

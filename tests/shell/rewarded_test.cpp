/*
 * Checks what a rewarded-video button pays, says and stamps when a video is watched, cut short or
 * not available. The fixture installs a scripted ad manager and gives the button a payer that
 * writes each request into paid_. A test picks the reward in callBack, calls OnClick, then ends
 * the video with ads_.Close, whose argument tells whether it was watched to the end. Toasts are
 * read from captured log lines and the stamp from Prefs, so a Capture has to exist before the
 * click it should see.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ads/AdNetworksManager.h"
#include "engine/core/Engine.h"
#include "engine/platform/Log.h"
#include "engine/platform/Prefs.h"
#include "engine/ui/UiBuild.h"
#include "shell/CUtils.h"
#include "shell/GameConfig.h"
#include "shell/RewardedVideoButton.h"
#include "tests/support/ScriptedAds.h"
#include "tests/support/TempDir.h"

namespace {

using shell::RewardedVideoButton;
using shell::RewardedVideoType;

using testing_support::ScriptedAds;

// A button whose payer records what it is asked to pay, no hints yet paid, a configuration
// paying three hints per video, and the scripted ad manager installed.
class RewardedTest : public ::testing::Test {
  protected:
    struct Paid {
        RewardedVideoType reward;
        int hints;
        // Equality lets whole vectors be compared, so a test also notices a payment that is
        // missing, repeated or out of order.
        friend bool operator==(const Paid&, const Paid&) = default;
    };

    void SetUp() override {
        ASSERT_TRUE(engine::Prefs::Open(dir_ / "prefs.sqlite").ok());
        ads::AdNetworksManager::SetCurrentForTests(&ads_);
        engine::World& world = engine_.world();
        world.Create("GameConfig").AddComponent<shell::GameConfig>().rewardedVideoAmount = 3;
        engine::GameObject& canvas = engine::ui::CreateCanvas(world, "Canvas", 0);
        button_ =
            &engine::ui::CreateChild(canvas, "ButtonVideo").AddComponent<RewardedVideoButton>();
        // The lambda holds the fixture's this pointer and reads payerAccepts_ at the time of
        // payment, so a test can change the answer after the button is built.
        button_->payReward = [this](RewardedVideoType reward, int hints) {
            paid_.push_back({reward, hints});
            return payerAccepts_;
        };
        // Arrange comes after these frames, so that whatever they leave in Prefs or in the
        // scripted ads is wiped before a test begins.
        engine_.StepFrames(2);
        Arrange();
    }
    // Nothing paid and nothing stamped.
    void Arrange() {
        engine::Prefs::DeleteAll();
        // The object is assigned over in place, because SetUp has already handed its address to
        // the manager.
        ads_ = ScriptedAds{};
        paid_.clear();
        payerAccepts_ = true;
    }
    // The manager lets go of ads_ before that member is destroyed, and the world is cleared while
    // the fixture that payReward points to still exists.
    void TearDown() override {
        ads::AdNetworksManager::SetCurrentForTests(nullptr);
        engine_.world().Clear();
        engine::Prefs::Close();
    }

    // The key is the action name "rewarded_video", which the stamp test passes to GetActionTime,
    // with "_time" added.
    static bool Stamped() { return engine::Prefs::HasKey("rewarded_video_time"); }

    // Declared first and so destroyed last: the directory outlives the engine and the preferences
    // file kept in it.
    testing_support::TempDir dir_;
    engine::Engine engine_;
    ScriptedAds ads_;
    // The world owns the button, so this pointer must not be used once a test has destroyed its
    // object.
    RewardedVideoButton* button_ = nullptr;
    std::vector<Paid> paid_;
    bool payerAccepts_ = true;
};

TEST_F(RewardedTest, PayoutTable) {
    struct Case {
        const char* name;
        RewardedVideoType reward;
        bool loaded;
        bool watched;
        bool payerAccepts;
        std::vector<Paid> paid;
        const char* toast;  // "" for none
        // Kept as text because it is pasted into the expected log line, where the duration reads
        // "2" or "1.5".
        const char* seconds;
        bool stamped;
    };
    using enum RewardedVideoType;
    const char* none = "";
    // In the first row the payer is asked for HINT with the 3 hints set in SetUp, the toast lasts
    // 2 s and the time is stamped. When the payer refuses, paid still has its entry, because the
    // payer was asked, but toast and stamp are absent. A NONE button shows its video and then does
    // nothing.
    const Case cases[] = {
        {"hint watched", HINT, true, true, true, {{HINT, 3}}, "You've received 3 hints", "2", true},
        {"hint closed early",
         HINT,
         true,
         false,
         true,
         {},
         RewardedVideoButton::kWatchFully,
         "1.5",
         false},
        {"mistake watched",
         MISTAKE,
         true,
         true,
         true,
         {{MISTAKE, 0}},
         RewardedVideoButton::kMistakeGiven,
         "2",
         true},
        {"mistake closed early",
         MISTAKE,
         true,
         false,
         true,
         {},
         RewardedVideoButton::kWatchFully,
         "1.5",
         false},
        {"mistake with nothing to pay into",
         MISTAKE,
         true,
         true,
         false,
         {{MISTAKE, 0}},
         none,
         none,
         false},
        {"none watched", NONE, true, true, true, {}, none, none, false},
        {"hint, none ready",
         HINT,
         false,
         true,
         true,
         {},
         RewardedVideoButton::kNotAvailable,
         "1.5",
         false},
        {"mistake, none ready",
         MISTAKE,
         false,
         true,
         true,
         {},
         RewardedVideoButton::kNotAvailable,
         "1.5",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Arrange();
        ads_.loaded = c.loaded;
        payerAccepts_ = c.payerAccepts;
        button_->callBack = c.reward;

        // A new capture for each row keeps the toast counts below from including earlier rows.
        engine::log::Capture log;
        button_->OnClick();
        // One readiness question per click, whether or not a video is loaded.
        ASSERT_EQ(ads_.asked, std::vector<std::string>{""});
        if (c.loaded) {
            EXPECT_TRUE(log.Contains("###SHOW video"));
            // This stops the test on failure, since closing a video makes sense only after one was
            // shown.
            ASSERT_EQ(ads_.shows, 1);
            EXPECT_EQ(ads_.identifier, "");
            EXPECT_EQ(ads_.placement, "");
            EXPECT_FALSE(ads_.forced);
            EXPECT_FALSE(ads_.errorCallback);
            EXPECT_TRUE(paid_.empty()) << "nothing is paid before the video closes";
            ads_.Close(c.watched);
        } else {
            EXPECT_TRUE(log.Contains("###DONTSHOW video"));
            EXPECT_EQ(ads_.shows, 0);
        }

        EXPECT_EQ(paid_, c.paid);
        EXPECT_EQ(Stamped(), c.stamped);
        if (*c.toast != '\0') {
            EXPECT_EQ(log.Count(std::string("Toast: \"") + c.toast + "\" for " + c.seconds + " s"),
                      1u);
        }
        // The check above finds the expected text; this one also catches an extra toast with other
        // words.
        EXPECT_EQ(log.Count("Toast:"), *c.toast != '\0' ? 1u : 0u) << "exactly one toast or none";
    }
}

// The clock moves on while the test runs, so the stamp is held between two readings and not
// compared with one exact value.
TEST_F(RewardedTest, TheStampIsTheTimeOfTheReward) {
    button_->callBack = RewardedVideoType::HINT;
    const double before = shell::CUtils::GetCurrentTime();
    button_->OnClick();
    ads_.Close(true);
    const double stamped = shell::CUtils::GetActionTime("rewarded_video");
    EXPECT_GE(stamped, before);
    EXPECT_LE(stamped, shell::CUtils::GetCurrentTime());
}

// The player watched the whole video for what the button offered at the click: a button
// changed meanwhile, or gone when the video closes, still pays that.
TEST_F(RewardedTest, AVideoPaysTheKindAskedForAtTheClick) {
    button_->callBack = RewardedVideoType::HINT;
    button_->OnClick();
    button_->callBack = RewardedVideoType::NONE;
    ads_.Close(true);
    EXPECT_EQ(paid_, (std::vector<Paid>{{RewardedVideoType::HINT, 3}}));

    button_->callBack = RewardedVideoType::MISTAKE;
    button_->OnClick();
    engine_.world().Destroy(button_->gameObject());
    // The frame lets the destruction take effect, so the video closes after the button has gone.
    engine_.StepFrames(1);
    ads_.Close(true);
    // paid_ is not cleared between the two halves, so the first payment is still at the front.
    EXPECT_EQ(paid_,
              (std::vector<Paid>{{RewardedVideoType::HINT, 3}, {RewardedVideoType::MISTAKE, 0}}));
    EXPECT_TRUE(Stamped());
}

// The video is still shown and closed; the lack of a payer comes out as a log message, with
// neither toast nor stamp.
TEST_F(RewardedTest, AButtonWithoutAPayerSaysSoAndPaysNothing) {
    button_->callBack = RewardedVideoType::HINT;
    button_->payReward = nullptr;
    engine::log::Capture log;
    button_->OnClick();
    ads_.Close(true);
    EXPECT_TRUE(log.Contains("no payer was set for a HINT button"));
    EXPECT_EQ(log.Count("Toast:"), 0u);
    EXPECT_FALSE(Stamped());
}

// Until the ad network arrives the real manager has no video: the button says so.
TEST_F(RewardedTest, TheRealManagerHasNoVideoSoNothingIsPaid) {
    // Installing null brings back the real manager: Current() still returns one, as the direct
    // calls at the end show.
    ads::AdNetworksManager::SetCurrentForTests(nullptr);
    for (RewardedVideoType reward : {RewardedVideoType::HINT, RewardedVideoType::MISTAKE}) {
        button_->callBack = reward;
        engine::log::Capture log;
        button_->OnClick();
        // Three seconds outlast the 1.5 s toast, so a late payment or a repeated message would
        // show up in the checks below.
        engine_.StepSeconds(3.0);
        EXPECT_EQ(log.Count(std::string("Toast: \"") + RewardedVideoButton::kNotAvailable +
                            "\" for 1.5 s"),
                  1u);
        EXPECT_TRUE(paid_.empty());
        EXPECT_FALSE(Stamped());
    }
    // Asked directly, the manager refuses without ever calling back.
    bool called = false;
    ads::AdNetworksManager::Current()->ShowRewardedVideo([&](bool) { called = true; }, "", false,
                                                         "", nullptr);
    EXPECT_FALSE(called);
    EXPECT_FALSE(ads::AdNetworksManager::Current()->IsRewardedVideoReady(""));
}

// Two fallbacks: a negative amount is logged and pays 0 hints, while a world without GameConfig
// pays 1. The payer is called in both cases.
TEST_F(RewardedTest, AMissingOrNegativeAmountFallsBackSafely) {
    button_->callBack = RewardedVideoType::HINT;
    shell::GameConfig::instance()->rewardedVideoAmount = -4;
    engine::log::Capture log;
    button_->OnClick();
    ads_.Close(true);
    EXPECT_TRUE(log.Contains("rewardedVideoAmount -4 is negative"));

    engine_.world().Destroy(*shell::GameConfig::instance());
    engine_.StepFrames(1);
    button_->OnClick();
    ads_.Close(true);
    EXPECT_EQ(paid_,
              (std::vector<Paid>{{RewardedVideoType::HINT, 0}, {RewardedVideoType::HINT, 1}}))
        << "nothing for a negative amount, then GameConfig's own default";
}

}  // namespace

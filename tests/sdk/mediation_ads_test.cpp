// The mediation SDK stand-in's ad formats under the simulated clock: loads and their answers,
// full-screen ads with their close button, countdown and events, the banner strip on screen,
// the back key, extra parameters, and what reaches the log.
#include <gtest/gtest.h>

#include <any>
#include <cmath>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/platform/Log.h"
#include "engine/platform/Settings.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"
#include "engine/ui/UiBuild.h"
#include "sdk/mediation/MediationAds.h"
#include "sdk/mediation/MediationSdk.h"
#include "sdk/native_dialogs/NativeDialog.h"
#include "sdk/native_dialogs/NativeDialogs.h"
#include "sdk/native_dialogs/NativeDialogsTestController.h"
#include "tests/support/ShippedSettings.h"

namespace {

using sdk::mediation::AdFormat;
using sdk::mediation::AdInfo;
using sdk::mediation::AdsTestController;
using sdk::mediation::BannerEvents;
using sdk::mediation::BannerPosition;
using sdk::mediation::ErrorInfo;
using sdk::mediation::InterstitialEvents;
using sdk::mediation::MediationAds;
using sdk::mediation::MediationSdk;
using sdk::mediation::Reward;
using sdk::mediation::RewardedEvents;
namespace error_code = sdk::mediation::error_code;

constexpr const char* kInter = "inter-unit-5f3a";
constexpr const char* kRewarded = "rewarded-unit-9c21";
constexpr const char* kBanner = "banner-unit-77d0";

// Every ad event as one line ("INTER loaded", "REWARDED reward hint x1", "BANNER failed 204"),
// with the thread each came from. Safe to fill from the platform thread.
class Recorder {
  public:
    // The handlers capture this recorder, so it has to outlive their subscriptions. Error handlers
    // append the code to the name given here, and the reward handler builds its own line.
    void Attach() {
        Info(InterstitialEvents::OnAdLoaded(), "INTER loaded");
        Error(InterstitialEvents::OnAdLoadFailed(), "INTER failed");
        Info(InterstitialEvents::OnAdDisplayed(), "INTER displayed");
        DisplayFailed(InterstitialEvents::OnAdDisplayFailed(), "INTER display failed");
        Info(InterstitialEvents::OnAdClicked(), "INTER clicked");
        Info(InterstitialEvents::OnAdHidden(), "INTER hidden");
        Info(InterstitialEvents::OnAdRevenuePaid(), "INTER revenue");
        Info(RewardedEvents::OnAdLoaded(), "REWARDED loaded");
        Error(RewardedEvents::OnAdLoadFailed(), "REWARDED failed");
        Info(RewardedEvents::OnAdDisplayed(), "REWARDED displayed");
        DisplayFailed(RewardedEvents::OnAdDisplayFailed(), "REWARDED display failed");
        Info(RewardedEvents::OnAdClicked(), "REWARDED clicked");
        Info(RewardedEvents::OnAdHidden(), "REWARDED hidden");
        Info(RewardedEvents::OnAdRevenuePaid(), "REWARDED revenue");
        // This event carries a Reward, which the helpers below don't take. A label of coins and an
        // amount of 3 become "REWARDED reward coins x3".
        RewardedEvents::OnAdReceivedReward().Add(
            [this](const std::string& id, const Reward& reward, const AdInfo&) {
                Push("REWARDED reward " + reward.label + " x" + std::to_string(reward.amount), id);
            });
        Info(BannerEvents::OnAdLoaded(), "BANNER loaded");
        Error(BannerEvents::OnAdLoadFailed(), "BANNER failed");
        Info(BannerEvents::OnAdClicked(), "BANNER clicked");
        Info(BannerEvents::OnAdRevenuePaid(), "BANNER revenue");
    }

    // Returns a copy made under the lock, so the caller can compare it while another thread still
    // records.
    std::vector<std::string> lines() const {
        std::lock_guard lock(mutex_);
        return lines_;
    }
    // Hands over the lines so far and starts afresh. The threads and ids are cleared under the
    // same lock, because the three vectors are matched by index.
    std::vector<std::string> Take() {
        std::lock_guard lock(mutex_);
        std::vector<std::string> taken;
        taken.swap(lines_);
        threads_.clear();
        ids_.clear();
        return taken;
    }
    // Looks up the first line with this text. Without a match it returns a default id, which
    // stands for no thread, so a caller has to rule that value out before comparing threads.
    std::thread::id threadOf(const std::string& line) const {
        std::lock_guard lock(mutex_);
        for (std::size_t i = 0; i < lines_.size(); ++i) {
            if (lines_[i] == line) return threads_[i];
        }
        return {};
    }
    std::vector<std::string> ids() const {
        std::lock_guard lock(mutex_);
        return ids_;
    }

  private:
    // Runs on whichever thread raised the event, so get_id() here names that thread. One lock
    // covers the three additions and keeps entry i of each vector about the same event.
    void Push(std::string line, const std::string& id) {
        std::lock_guard lock(mutex_);
        lines_.push_back(std::move(line));
        threads_.push_back(std::this_thread::get_id());
        ids_.push_back(id);
    }
    template <class Event>
    void Info(Event& event, std::string name) {
        // The name is captured by value because the handler runs long after Attach() has returned.
        event.Add([this, name](const std::string& id, const AdInfo&) { Push(name, id); });
    }
    template <class Event>
    void Error(Event& event, std::string name) {
        // The code becomes part of the line, so a test checks kind and code in one comparison:
        // "INTER failed" with 204 reads "INTER failed 204".
        event.Add([this, name](const std::string& id, const ErrorInfo& error) {
            Push(name + " " + std::to_string(error.code), id);
        });
    }
    template <class Event>
    void DisplayFailed(Event& event, std::string name) {
        // Kept apart from Error() because a display failure passes the ad's information as a third
        // argument.
        event.Add([this, name](const std::string& id, const ErrorInfo& error, const AdInfo&) {
            Push(name + " " + std::to_string(error.code), id);
        });
    }

    // Mutable so that the const readers can lock it too.
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
    std::vector<std::thread::id> threads_;
    std::vector<std::string> ids_;
};

using Lines = std::vector<std::string>;

// A portrait phone at 420 dpi with the SDK initialised, the shipped settings and every ad event
// recorded.
class MediationAdsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::log::SetQuiet(true);
        engine::Screen screen;
        screen.width = 1080;
        screen.height = 1920;
        screen.dpi = 420.0f;
        engine::Screen::SetCurrent(screen);
        // Taps and key presses in these tests are only queued; the pump runs the event system over
        // this world as frames are stepped.
        engine_.SetInputPump([this] { engine::EventSystem::Process(engine_.world()); });
        sdk::mediation::TestController::Reset();
        // With no initialisation delay, the two frames stepped below are enough for the assertion
        // that the SDK is ready.
        sdk::mediation::TestController::SetInitSeconds(0.0);
        Arrange();
        MediationSdk::InitializeSdk();
        engine_.StepFrames(2);
        ASSERT_TRUE(MediationSdk::IsInitialized());
    }
    void TearDown() override {
        // The ad formats are reset while the world and the recorder still exist. The rest puts
        // back shared state, such as the time scale one test sets to 0, so that the next test
        // starts clean.
        AdsTestController::Reset();
        sdk::mediation::TestController::Reset();
        engine::Time::SetTimeScale(1.0);
        engine_.world().Clear();
        engine::Input::Reset();
        engine::EventSystem::Reset();
        engine::Screen::SetCurrent(engine::Screen{});
        engine::Settings::Reset();
        engine::log::SetQuiet(false);
    }

    // The ad formats as at start, over the shipped settings; the SDK stays initialised.
    void Arrange() {
        // The reset comes before the old recorder is destroyed below, since the handlers attached
        // so far point to it.
        AdsTestController::Reset();
        // Table tests call Arrange() for each case, so an override must not carry over: after
        // load_seconds=2.5 the next case expects its answer at 1.0 s again.
        ASSERT_TRUE(testing_support::LoadShippedSettings());
        recorder_ = std::make_unique<Recorder>();
        recorder_->Attach();
    }

    void Wait(double seconds) { engine_.StepSeconds(seconds); }

    // A tap at the centre of an object's rectangle on screen, as the player's finger makes it.
    void Tap(const std::string& name) {
        engine::GameObject* object = engine_.world().Find(name);
        // Stops the tap when the name is not found, before the pointer is used below.
        ASSERT_NE(object, nullptr) << name;
        const engine::Rect r = object->GetComponent<engine::RectTransform>()->screenRect();
        const engine::Vec2 centre{r.x + r.width / 2, r.y + r.height / 2};
        // The press and the release each get a frame, so the target sees a whole click before this
        // returns.
        engine::Input::QueuePointer({engine::PointerEvent::Type::Down, centre, 0});
        engine_.StepFrames(1);
        engine::Input::QueuePointer({engine::PointerEvent::Type::Up, centre, 0});
        engine_.StepFrames(1);
    }

    // The key goes down for one frame and up in the next, so one call is one press and a second
    // call counts as a new one.
    void PressBack() {
        engine::Input::QueueKey(engine::KeyCode::Escape, true);
        engine_.StepFrames(1);
        engine::Input::QueueKey(engine::KeyCode::Escape, false);
        engine_.StepFrames(1);
    }

    // Loads a full-screen ad and lets the load finish.
    void Loaded(AdFormat format, const std::string& id) {
        if (format == AdFormat::Rewarded) {
            MediationAds::LoadRewardedAd(id);
        } else {
            MediationAds::LoadInterstitial(id);
        }
        // Answers the load without stepping the clock. Exactly one must be pending, so a refused
        // load, or another one still under way, fails here and not later in the test.
        ASSERT_EQ(AdsTestController::CompletePendingLoads(), 1);
        // Drops the "loaded" line, and whatever was recorded before it, so that the test's
        // expectations begin with the show.
        recorder_->Take();
    }

    Lines events() const { return recorder_->lines(); }

    engine::Engine engine_;
    std::unique_ptr<Recorder> recorder_;
};

TEST_F(MediationAdsTest, LoadsAnswerAfterTheirLatencyAsTheSettingsSay) {
    struct Case {
        const char* name;
        std::vector<const char*> settings;  // --set lines
        int scriptedLoadFails;
        double seconds;  // when the answer comes
        const char* answer;
    };
    // A failure takes as long as a fill: no fill, scripted failures and offline all answer at 1.0
    // s, each with its own code. A failure count gives -5001 whether it comes from the controller
    // or from the settings.
    const Case cases[] = {
        {"shipped settings", {}, 0, 1.0, "INTER loaded"},
        {"slower network", {"sdk.mediation.load_seconds=2.5"}, 0, 2.5, "INTER loaded"},
        {"no fill at all", {"sdk.mediation.fill_rate=0"}, 0, 1.0, "INTER failed 204"},
        {"scripted failure", {}, 1, 1.0, "INTER failed -5001"},
        {"failure from settings", {"sdk.mediation.load_fails=1"}, 0, 1.0, "INTER failed -5001"},
        {"offline", {"device.network_reachability=none"}, 0, 1.0, "INTER failed -1009"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Arrange();
        for (const char* line : c.settings) ASSERT_TRUE(engine::Settings::Override(line));
        // Left uncalled at 0, so that the "failure from settings" case runs on its setting alone.
        if (c.scriptedLoadFails > 0) AdsTestController::SetLoadFails(c.scriptedLoadFails);
        MediationAds::LoadInterstitial(kInter);
        // Looks at both sides of the due time: for 1.0 s nothing may have arrived at 0.95 s, and
        // the answer must be there at 1.05 s.
        Wait(c.seconds - 0.05);
        EXPECT_EQ(events(), Lines{});
        EXPECT_EQ(AdsTestController::pendingLoads(), 1);
        Wait(0.1);
        EXPECT_EQ(events(), Lines{c.answer});
        // The ad is ready exactly when the answer was a fill; a failed load leaves nothing to
        // show.
        EXPECT_EQ(MediationAds::IsInterstitialReady(kInter),
                  std::string(c.answer) == "INTER loaded");
    }
}

TEST_F(MediationAdsTest, ScriptedFailuresCountDownThenLoadsFill) {
    // Two failures are counted off by the first two loads and the third fills. The 1.05 s steps
    // let each load finish before the next begins, as a load during another would share its
    // answer.
    ASSERT_TRUE(engine::Settings::Override("sdk.mediation.load_fails=2"));
    for (int i = 0; i < 3; ++i) {
        MediationAds::LoadRewardedAd(kRewarded);
        Wait(1.05);
    }
    EXPECT_EQ(events(),
              (Lines{"REWARDED failed -5001", "REWARDED failed -5001", "REWARDED loaded"}));
    // Failed loads count as calls too.
    EXPECT_EQ(AdsTestController::loadCalls(kRewarded), 3);
}

TEST_F(MediationAdsTest, PartialFillIsARepeatableDrawOfItsSeed) {
    // Returns one letter per load, F for a fill and - for none, over 32 loads at a rate of one
    // half. Arrange() comes first, so each run starts its draws from the seed alone.
    auto draws = [this](std::uint32_t seed) {
        Arrange();
        AdsTestController::SetFillRate(0.5);
        AdsTestController::SetFillSeed(seed);
        std::string outcomes;
        for (int i = 0; i < 32; ++i) {
            MediationAds::LoadInterstitial(kInter);
            // Answers the load on the spot, so the 32 rounds don't need their latency stepped.
            AdsTestController::CompletePendingLoads();
            const bool filled = MediationAds::IsInterstitialReady(kInter);
            outcomes += filled ? 'F' : '-';
            // Use the ad up, so the next load is a real one.
            if (filled) MediationAds::ShowInterstitial(kInter);
            // An interstitial refuses PressClose() before its close button shows, so its time is
            // finished first. After a round without a fill no ad is up, and the results of both
            // calls are ignored.
            AdsTestController::WatchToEnd();
            AdsTestController::PressClose();
        }
        // An interstitial reports hidden from another thread. Joining here keeps a late event from
        // reaching the recorder that the next Arrange() destroys.
        AdsTestController::JoinPlatformThreads();
        return outcomes;
    };
    const std::string first = draws(7);
    // The same seed must repeat the whole string and another seed must differ. The two find()
    // checks rule out a run of nothing but fills or nothing but failures, which would not show a
    // partial rate.
    EXPECT_EQ(draws(7), first);
    EXPECT_NE(draws(8), first);
    EXPECT_NE(first.find('F'), std::string::npos) << first;
    EXPECT_NE(first.find('-'), std::string::npos) << first;
}

TEST_F(MediationAdsTest, ALoadUnderWayAnswersOnceAndALoadedAdAnswersAgain) {
    MediationAds::LoadInterstitial(kInter);
    // Joins the load already under way, so the two calls share one answer.
    MediationAds::LoadInterstitial(kInter);
    Wait(1.05);
    EXPECT_EQ(events(), Lines{"INTER loaded"});
    // The ad is already loaded, so no latency applies: the answer is held back to the next frame,
    // and a caller is not re-entered from its own call.
    MediationAds::LoadInterstitial(kInter);
    EXPECT_EQ(events(), Lines{"INTER loaded"}) << "never within the call";
    engine_.StepFrames(1);
    EXPECT_EQ(events(), (Lines{"INTER loaded", "INTER loaded"}));
    EXPECT_TRUE(MediationAds::IsInterstitialReady(kInter));
    // Counts the calls, not the answers: the joined load and the one for a loaded ad are included.
    EXPECT_EQ(AdsTestController::loadCalls(kInter), 3);
}

TEST_F(MediationAdsTest, CallsBeforeTheSdkHasInitialisedAreRefused) {
    // Takes back the initialisation that SetUp made; the recorder stays attached, so a stray event
    // would still be seen.
    sdk::mediation::TestController::Reset();
    ASSERT_FALSE(MediationSdk::IsInitialized());
    engine::log::Capture log;
    MediationAds::LoadInterstitial(kInter);
    MediationAds::CreateBanner(kBanner, BannerPosition::BottomCenter);
    MediationAds::ShowBanner(kBanner);
    MediationAds::ShowRewardedAd(kRewarded);
    // Twice the shipped load time of 1.0 s, so a load that had started after all would have
    // answered by now.
    Wait(2.0);
    EXPECT_EQ(events(), Lines{});
    EXPECT_EQ(AdsTestController::pendingLoads(), 0);
    EXPECT_FALSE(AdsTestController::banner(kBanner).has_value());
    EXPECT_FALSE(AdsTestController::fullScreenAd().has_value());
    // One line for each of the four calls above: a refusal is logged, not reported through an
    // event.
    EXPECT_EQ(log.Count("refused: the SDK is not initialised yet"), 4u);
}

TEST_F(MediationAdsTest, CallsFromAnotherThreadAreRefused) {
    engine::log::Capture log;
    // Joined before the checks, so the call has finished and its log line exists. The SDK is
    // initialised here, so the thread is the sole reason for the refusal.
    std::thread([] { MediationAds::LoadInterstitial(kInter); }).join();
    EXPECT_EQ(AdsTestController::pendingLoads(), 0);
    EXPECT_TRUE(log.Contains("LoadInterstitial called off the main thread"));
}

TEST_F(MediationAdsTest, AShowThatCannotDisplayReportsADisplayFailure) {
    struct Case {
        const char* name;
        bool loaded;
        int scriptedDisplayFails;
        bool otherAdUp;
        const char* answer;
    };
    const Case cases[] = {
        {"not loaded", false, 0, false, "INTER display failed -24"},
        {"scripted failure", true, 1, false, "INTER display failed -5201"},
        {"another ad is up", true, 0, true, "INTER display failed -23"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Arrange();
        if (c.otherAdUp) {
            Loaded(AdFormat::Rewarded, kRewarded);
            MediationAds::ShowRewardedAd(kRewarded);
            engine_.StepFrames(1);
            // Drops the rewarded ad's own displayed and revenue lines, leaving the interstitial's
            // failure as the one event to compare.
            recorder_->Take();
        }
        if (c.loaded) Loaded(AdFormat::Interstitial, kInter);
        // Set after the rewarded ad is up, so the scripted failure can only meet the
        // interstitial's show.
        AdsTestController::SetDisplayFails(c.scriptedDisplayFails);
        MediationAds::ShowInterstitial(kInter, "pause");
        engine_.StepFrames(2);
        EXPECT_EQ(events(), Lines{c.answer});
        const auto shown = AdsTestController::fullScreenAd();
        if (c.otherAdUp) {
            // The refused show must leave the ad that was already up in place.
            ASSERT_TRUE(shown.has_value());
            EXPECT_EQ(shown->format, AdFormat::Rewarded);
        } else {
            EXPECT_FALSE(shown.has_value());
        }
        // A loaded ad that failed to display is used up all the same.
        EXPECT_EQ(MediationAds::IsInterstitialReady(kInter), c.otherAdUp);
    }
}

TEST_F(MediationAdsTest, TheInterstitialClosesAfterThreeSecondsAndReportsHiddenFromAnotherThread) {
    Loaded(AdFormat::Interstitial, kInter);
    // The game stops its clock while an ad is up; the ad counts real time.
    engine::Time::SetTimeScale(0.0);
    MediationAds::ShowInterstitial(kInter, "pause", "level-3");
    EXPECT_TRUE(MediationAds::IsFullScreenAdShowing());
    // Showing takes the loaded ad at once, before a frame has passed, so another show needs
    // another load.
    EXPECT_FALSE(MediationAds::IsInterstitialReady(kInter));
    engine_.StepFrames(1);
    EXPECT_EQ(events(), (Lines{"INTER displayed", "INTER revenue"}));

    auto ad = AdsTestController::fullScreenAd();
    ASSERT_TRUE(ad.has_value());
    EXPECT_EQ(ad->format, AdFormat::Interstitial);
    EXPECT_EQ(ad->id, kInter);
    EXPECT_EQ(ad->placement, "pause");
    EXPECT_EQ(ad->customData, "level-3");
    engine::GameObject* kind = engine_.world().Find("LabelAdKind");
    ASSERT_NE(kind, nullptr);
    EXPECT_EQ(kind->GetComponent<engine::Label>()->text(), "interstitial");

    // Still short of the three seconds, so the button is hidden and PressClose() reports false
    // without closing. The further 0.2 s carries the ad past the mark.
    Wait(2.9);
    EXPECT_FALSE(AdsTestController::fullScreenAd()->closeVisible);
    EXPECT_FALSE(AdsTestController::PressClose());
    Wait(0.2);
    ASSERT_TRUE(AdsTestController::fullScreenAd()->closeVisible);
    engine::GameObject* close = engine_.world().Find("ButtonAdClose");
    ASSERT_NE(close, nullptr);
    // Measured with rect(), the button's own size in its canvas, and not screenRect(): the tap
    // area must be at least 120 units each way.
    const engine::Rect closeRect = close->GetComponent<engine::RectTransform>()->rect();
    EXPECT_GE(closeRect.width, 120.0f);
    EXPECT_GE(closeRect.height, 120.0f);

    Tap("ButtonAdClose");
    // The hidden event comes from a platform thread, so without the join the comparison below
    // could run before it is recorded.
    AdsTestController::JoinPlatformThreads();
    EXPECT_EQ(events(), (Lines{"INTER displayed", "INTER revenue", "INTER hidden"}));
    const std::thread::id hiddenOn = recorder_->threadOf("INTER hidden");
    // Shows that the line was recorded at all; a missing line would give the default id and pass
    // the next check for the wrong reason.
    EXPECT_NE(hiddenOn, std::thread::id{});
    EXPECT_NE(hiddenOn, std::this_thread::get_id());
    EXPECT_EQ(recorder_->threadOf("INTER displayed"), std::this_thread::get_id());
    EXPECT_EQ(recorder_->ids(), (Lines{kInter, kInter, kInter}));
    EXPECT_FALSE(MediationAds::IsFullScreenAdShowing());
    // The showing flag drops on closing, while the object is looked for only after another frame
    // has let its removal take effect.
    engine_.StepFrames(1);
    EXPECT_EQ(engine_.world().Find("AdFullScreen"), nullptr);
    EXPECT_EQ(AdsTestController::showCalls(kInter), 1);
}

TEST_F(MediationAdsTest, ARewardedAdPaysOnlyWhenWatchedToTheEnd) {
    struct Case {
        const char* name;
        double watchSeconds;  // before the close button is pressed
        bool skipCountdown;
        Lines events;
    };
    // The countdown lasts 5 s: 5.1 s of watching pays and 4.5 s does not. A paid reward comes
    // before hidden, and revenue is reported even for an ad closed at once.
    const Case cases[] = {
        {"watched",
         5.1,
         false,
         {"REWARDED displayed", "REWARDED revenue", "REWARDED reward coins x3", "REWARDED hidden"}},
        {"countdown skipped by the test",
         0.0,
         true,
         {"REWARDED displayed", "REWARDED revenue", "REWARDED reward coins x3", "REWARDED hidden"}},
        {"closed early", 4.5, false, {"REWARDED displayed", "REWARDED revenue", "REWARDED hidden"}},
        {"closed at once",
         0.0,
         false,
         {"REWARDED displayed", "REWARDED revenue", "REWARDED hidden"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Arrange();
        ASSERT_TRUE(engine::Settings::Override("sdk.mediation.reward_label=coins"));
        ASSERT_TRUE(engine::Settings::Override("sdk.mediation.reward_amount=3"));
        Loaded(AdFormat::Rewarded, kRewarded);
        MediationAds::ShowRewardedAd(kRewarded, "hint");
        auto ad = AdsTestController::fullScreenAd();
        ASSERT_TRUE(ad.has_value());
        EXPECT_TRUE(ad->closeVisible) << "a rewarded ad may always be left";
        EXPECT_EQ(ad->countdownText, "Reward in 5 s");
        // The cases with 0 s step no clock at all. For the others the halfway look splits the
        // wait: 5.1 s is 2.5 and then 2.6, 4.5 s is 2.5 and then 2.0.
        if (c.watchSeconds > 2.5) {
            Wait(2.5);
            // The text rounds up: 5 less 2.5 leaves 2.5 s, shown as 3.
            EXPECT_EQ(AdsTestController::fullScreenAd()->countdownText, "Reward in 3 s");
            Wait(c.watchSeconds - 2.5);
        }
        if (c.skipCountdown) {
            // Ends the countdown without stepping the clock, so the reward depends on the
            // countdown being over and not on time spent here.
            ASSERT_TRUE(AdsTestController::WatchToEnd());
        }
        ASSERT_TRUE(AdsTestController::PressClose());
        // No join is needed, as a rewarded ad reports hidden on this thread, unlike an
        // interstitial. "closed at once" steps no frame after the show, so its lines must all be
        // out when PressClose() returns.
        EXPECT_EQ(events(), c.events);
        EXPECT_EQ(recorder_->threadOf("REWARDED hidden"), std::this_thread::get_id());
        EXPECT_FALSE(MediationAds::IsFullScreenAdShowing());
    }
}

TEST_F(MediationAdsTest, TheBannerIsAStripAtTheSafeEdgeWhileShownAndLoaded) {
    struct Case {
        const char* name;
        BannerPosition position;
    };
    const Case cases[] = {{"top", BannerPosition::TopCenter},
                          {"bottom", BannerPosition::BottomCenter}};
    // A notch of 90 pixels at the top, a gesture bar of 60 at the bottom, 30 at each side.
    engine::Screen screen = engine::Screen::Current();
    // The safe area counts y from the bottom: it starts 60 above it and is 1770 high, which leaves
    // the 90 at the top.
    screen.safeArea = {30.0f, 60.0f, 1020.0f, 1920.0f - 60.0f - 90.0f};
    engine::Screen::SetCurrent(screen);
    // The height follows the screen's density: at 420 dpi this comes to about 131.1 pixels.
    const float height = 420.0f / 3.2026143f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Arrange();
        MediationAds::CreateBanner(kBanner, c.position);
        MediationAds::SetBannerPlacement(kBanner, "game");
        // The width asked for does not narrow the strip: the checks below still find it 1020
        // pixels wide, the whole safe area.
        MediationAds::SetBannerWidth(kBanner, 320.0f);
        MediationAds::ShowBanner(kBanner);
        engine_.StepFrames(1);
        // CreateBanner() alone starts the load; a banner may be shown before its answer and
        // appears once it is loaded.
        EXPECT_FALSE(AdsTestController::banner(kBanner)->onScreen) << "nothing to show yet";

        Wait(1.05);
        auto banner = AdsTestController::banner(kBanner);
        ASSERT_TRUE(banner.has_value());
        EXPECT_TRUE(banner->onScreen);
        EXPECT_EQ(banner->placement, "game");
        const engine::Rect r = banner->screenRect;  // top-left origin
        EXPECT_NEAR(r.x, 30.0f, 0.5f);
        EXPECT_NEAR(r.width, 1020.0f, 0.5f);
        EXPECT_NEAR(r.height, height, 0.5f);
        if (c.position == BannerPosition::TopCenter) {
            // The screen rectangle counts y from the top, so the top strip starts right below the
            // 90-pixel notch and the bottom one ends at 1860, right above the gesture bar.
            EXPECT_NEAR(r.y, 90.0f, 0.5f);
        } else {
            EXPECT_NEAR(r.y + r.height, 1920.0f - 60.0f, 0.5f);
        }
        EXPECT_TRUE(engine_.world().Find("AdBanner") != nullptr);

        // Shown twice for one load: paid for once.
        MediationAds::HideBanner(kBanner);
        EXPECT_FALSE(AdsTestController::banner(kBanner)->onScreen);
        MediationAds::ShowBanner(kBanner);
        engine_.StepFrames(1);
        // The click has to land on the banner after it was hidden and shown again, so the strip
        // must still take input.
        Tap("AdBanner");
        EXPECT_EQ(events(), (Lines{"BANNER loaded", "BANNER revenue", "BANNER clicked"}));

        MediationAds::DestroyBanner(kBanner);
        EXPECT_FALSE(AdsTestController::banner(kBanner).has_value());
        // The banner's record is gone at once, its object in the world after the next frame.
        engine_.StepFrames(1);
        EXPECT_EQ(engine_.world().Find("AdBanner"), nullptr);
        // The second case expects the same counts, so they begin at zero again with each
        // Arrange(). The two shows are the one before the load and the one after hiding.
        EXPECT_EQ(AdsTestController::bannerCreates(kBanner), 1);
        EXPECT_EQ(AdsTestController::bannerDestroys(kBanner), 1);
        EXPECT_EQ(AdsTestController::showCalls(kBanner), 2);
    }
}

TEST_F(MediationAdsTest, TheBannerFollowsTheScreenWhenItTurns) {
    MediationAds::CreateBanner(kBanner, BannerPosition::BottomCenter);
    MediationAds::ShowBanner(kBanner);
    Wait(1.05);
    engine::Screen landscape;
    landscape.width = 1920;
    landscape.height = 1080;
    landscape.dpi = 420.0f;
    // Insets of 120 at the left and right and none below, so the strip should be 1920 less 240, or
    // 1680 wide, and touch the bottom edge at 1080.
    landscape.safeArea = {120.0f, 0.0f, 1920.0f - 240.0f, 1080.0f};
    engine::Screen::SetCurrent(landscape);
    // Nothing is called on the banner: one frame is enough for it to lay itself out again from the
    // new screen.
    engine_.StepFrames(1);
    const engine::Rect r = AdsTestController::banner(kBanner)->screenRect;
    EXPECT_NEAR(r.x, 120.0f, 0.5f);
    EXPECT_NEAR(r.width, 1680.0f, 0.5f);
    EXPECT_NEAR(r.y + r.height, 1080.0f, 0.5f);
}

// Reads the back key after every Update, as the game's quit counter does.
class BackProbe : public engine::Behaviour {
  public:
    // Counts frames in which the press was visible, so a press that nobody takes adds 1.
    int seen = 0;

  protected:
    // LateUpdate runs after the Updates of the frame, so a press that an ad has taken by then is
    // no longer visible here.
    void LateUpdate() override { seen += engine::Input::backPressed() ? 1 : 0; }
};

TEST_F(MediationAdsTest, TheBackKeyIsTheAdsAndClosesItOnlyOnceItMay) {
    BackProbe& probe = engine_.world().Create("Probe").AddComponent<BackProbe>();
    Loaded(AdFormat::Interstitial, kInter);
    MediationAds::ShowInterstitial(kInter);
    engine_.StepFrames(1);
    // Too early to close the ad, yet the press is swallowed and not passed on to the game, as the
    // probe's count shows later.
    PressBack();
    EXPECT_TRUE(MediationAds::IsFullScreenAdShowing()) << "no close button yet";
    Wait(3.1);
    PressBack();
    AdsTestController::JoinPlatformThreads();
    EXPECT_FALSE(MediationAds::IsFullScreenAdShowing());
    EXPECT_EQ(events(), (Lines{"INTER displayed", "INTER revenue", "INTER hidden"}));
    // Covers both presses so far, the one that did nothing and the one that closed the ad.
    EXPECT_EQ(probe.seen, 0) << "the game never sees a press the ad took";
    PressBack();
    EXPECT_EQ(probe.seen, 1) << "with the ad gone, the game has the key again";
}

// The ad stacks with the platform's surfaces by the canvases' orders (the ad's is 75): one
// back press closes only the one on top, though the dialogs' host, made first, reads the key
// first. A rewarded ad the press leaves early pays nothing.
TEST_F(MediationAdsTest, OneBackPressClosesOnlyTheTopOfAnAdAndAPlatformSurface) {
    using Dialogs = sdk::native_dialogs::NativeDialogsTestController;
    struct Case {
        const char* name;
        int surfaceOrder;
        AdFormat format;
        bool adOnTop;
        Lines events;
    };
    // Orders 70 and 80 lie on either side of the ad's 75, so the first two cases put the ad on top
    // and the last one the dialog. The event lines are those left after both surfaces have closed.
    const Case cases[] = {
        {"an interstitial over a surface at the login sheet's order",
         70,
         AdFormat::Interstitial,
         true,
         {"INTER displayed", "INTER revenue", "INTER hidden"}},
        {"a rewarded ad over it, left early",
         70,
         AdFormat::Rewarded,
         true,
         {"REWARDED displayed", "REWARDED revenue", "REWARDED hidden"}},
        {"a native dialog over an interstitial",
         80,
         AdFormat::Interstitial,
         false,
         {"INTER displayed", "INTER revenue", "INTER hidden"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Arrange();
        engine::GameObject& canvas =
            engine::ui::CreateCanvas(engine_.world(), "NativeDialogCanvas", c.surfaceOrder);
        // Made before the ad, so the dialogs' host gets to the key first; which surface closes
        // must still follow the canvas order.
        sdk::native_dialogs::CreateNativeDialogs(canvas);
        BackProbe& probe = engine_.world().Create("Probe").AddComponent<BackProbe>();
        int dismissed = 0;
        sdk::native_dialogs::NativeDialog dialog("Notice", "Under or over the ad.");
        dialog.AddButton("Ok", {});
        // Counts into a local by reference; the dialog is closed and its canvas destroyed before
        // this round of the loop ends.
        dialog.SetDismissCallback([&dismissed] { ++dismissed; });
        dialog.Show();
        const std::string id = c.format == AdFormat::Rewarded ? kRewarded : kInter;
        Loaded(c.format, id);
        if (c.format == AdFormat::Rewarded) {
            MediationAds::ShowRewardedAd(id, "hint");
            // Well inside the 5 s countdown, so leaving now pays no reward.
            Wait(1.0);
        } else {
            MediationAds::ShowInterstitial(id);
            Wait(3.1);  // its close button shows
        }
        // Both surfaces must be able to close before the key is pressed; otherwise one surviving
        // the press would say nothing about the order.
        ASSERT_TRUE(AdsTestController::fullScreenAd()->closeVisible);
        ASSERT_TRUE(Dialogs::Top().has_value());

        PressBack();
        AdsTestController::JoinPlatformThreads();
        // With the ad on top it closes and the dialog stays, undismissed. With the dialog on top
        // the ad stays and the dismiss callback has run once.
        EXPECT_EQ(MediationAds::IsFullScreenAdShowing(), !c.adOnTop);
        EXPECT_EQ(Dialogs::Top().has_value(), c.adOnTop);
        EXPECT_EQ(dismissed, c.adOnTop ? 0 : 1);

        // The surface left over is now on top, so the second press closes it and nothing remains.
        PressBack();
        AdsTestController::JoinPlatformThreads();
        EXPECT_FALSE(MediationAds::IsFullScreenAdShowing());
        EXPECT_FALSE(Dialogs::Top().has_value());
        EXPECT_EQ(dismissed, 1);
        EXPECT_EQ(events(), c.events);
        EXPECT_EQ(probe.seen, 0) << "each press was taken by one surface";

        // Clears this case's canvas and probe, with a frame for the removal to take effect, so the
        // next round's host and probe of the same names stand alone.
        engine_.world().Destroy(canvas);
        engine_.world().Destroy(probe.gameObject());
        engine_.StepFrames(1);
    }
}

TEST_F(MediationAdsTest, LocalExtraParametersAreKeptPerFormatUnitAndKey) {
    // A type the SDK knows nothing of: getting its code back through any_cast shows that the value
    // is kept as it was given.
    struct BidFailure {
        int code;
        std::string message;
    };
    // Wrapped in std::string because any_cast matches the exact type; a bare literal would be held
    // as a character pointer and the cast to std::string below would throw.
    MediationAds::SetBannerLocalExtraParameter(kBanner, "amazon_ad_response", std::string("b1"));
    MediationAds::SetInterstitialLocalExtraParameter(kInter, "amazon_ad_error",
                                                     BidFailure{204, "No bid"});
    MediationAds::SetRewardedAdLocalExtraParameter(kRewarded, "amazon_ad_response",
                                                   std::string("r1"));
    // The same format, unit and key again: the later value replaces the first, so r2 is read back.
    MediationAds::SetRewardedAdLocalExtraParameter(kRewarded, "amazon_ad_response",
                                                   std::string("r2"));

    auto banner =
        AdsTestController::localExtraParameter(AdFormat::Banner, kBanner, "amazon_ad_response");
    ASSERT_TRUE(banner.has_value());
    EXPECT_EQ(std::any_cast<std::string>(*banner), "b1");
    auto inter =
        AdsTestController::localExtraParameter(AdFormat::Interstitial, kInter, "amazon_ad_error");
    ASSERT_TRUE(inter.has_value());
    EXPECT_EQ(std::any_cast<BidFailure>(*inter).code, 204);
    auto rewarded =
        AdsTestController::localExtraParameter(AdFormat::Rewarded, kRewarded, "amazon_ad_response");
    ASSERT_TRUE(rewarded.has_value());
    EXPECT_EQ(std::any_cast<std::string>(*rewarded), "r2");
    // The interstitial unit has a value under the error key alone, and the banner's value under
    // the response key must not show up here.
    EXPECT_FALSE(
        AdsTestController::localExtraParameter(AdFormat::Interstitial, kInter, "amazon_ad_response")
            .has_value());
    // The unit and key do have a value, but under the rewarded format, so the banner lookup finds
    // none.
    EXPECT_FALSE(
        AdsTestController::localExtraParameter(AdFormat::Banner, kRewarded, "amazon_ad_response")
            .has_value());
}

TEST_F(MediationAdsTest, NoAdUnitIdReachesTheLogInFull) {
    // Digits in the middle and a distinct tail let the checks below tell the full id, a long piece
    // of it and its shortened form apart.
    const std::string id = "ca-unit-0123456789abcdef";
    engine::log::Capture log;
    MediationAds::CreateBanner(id, BannerPosition::TopCenter);
    MediationAds::ShowBanner(id);
    MediationAds::SetInterstitialLocalExtraParameter(id, "amazon_ad_response", std::string("p"));
    MediationAds::LoadInterstitial(id);
    MediationAds::LoadRewardedAd(id);
    // Lets both full-screen loads answer; the rewarded ad then stays loaded until its show further
    // down.
    Wait(1.05);
    MediationAds::ShowInterstitial(id);
    Wait(3.1);
    AdsTestController::PressClose();
    // A failed load is added so that the failure's log line is checked too.
    AdsTestController::SetLoadFails(1);
    MediationAds::LoadInterstitial(id);
    Wait(1.05);
    MediationAds::ShowRewardedAd(id);
    MediationAds::ShowRewardedAd(id);  // already up
    AdsTestController::WatchToEnd();
    AdsTestController::PressClose();
    MediationAds::DestroyBanner(id);
    // Waits for the platform threads before the log is read, so that lines they write are among
    // those checked.
    AdsTestController::JoinPlatformThreads();

    // Guards against an empty pass: the loop below would succeed on a log that had captured
    // nothing.
    ASSERT_GT(log.lines().size(), 10u);
    for (const std::string& line : log.lines()) {
        EXPECT_EQ(line.find(id), std::string::npos) << line;
        // Also catches an id that was cut but still shows its digits, which the search for the
        // whole id would miss.
        EXPECT_EQ(line.find("0123456789"), std::string::npos) << line;
    }
    // The shortened form keeps the last four characters, so log lines can still be matched to a
    // unit.
    EXPECT_TRUE(log.Contains("...cdef"));
}

}  // namespace

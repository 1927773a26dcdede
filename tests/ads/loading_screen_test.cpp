// The ad loading screen on the simulated clock: the delayed show of a unit through it, the
// ads-break countdown, the bounded wait for the load, hiding, the safety timeout and the
// stopped game clock.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ads/UIRotate.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "tests/ads/AdsFixture.h"
#include "tests/ads/CountingUnit.h"

namespace {

using namespace ads_testing;
using Timings = ads::LoadingScreenPopup::AdsLoadingScreenTimings;

class LoadingScreenTest : public AdsFixture {
  protected:
    void SetUp() override {
        AdsFixture::SetUp();
        manager_ = &MakeManager(nullptr, /*autoInitialize=*/false);
        screen_ = &MakeLoadingScreen();
        unit_ = NewUnit(kInterId);
    }
    std::shared_ptr<CountingUnit> NewUnit(const char* id) {
        auto unit = std::make_shared<CountingUnit>();
        unit->identifierAndroid = id;
        unit->Initialize(true, manager_);
        return unit;
    }
    // A request that skips the intervals, as the rewarded and no-timer requests do.
    void Request(CountingUnit& unit, bool forced) { unit.Show(nullptr, forced, true); }
    std::string Countdown() const { return screen_->_textCountdown->text(); }

    AdNetworksManager* manager_ = nullptr;
    ads::LoadingScreenPopup* screen_ = nullptr;
    std::shared_ptr<CountingUnit> unit_;
};

TEST_F(LoadingScreenTest, WithoutTheCountdownALoadedAdIsShownAtOnceAndTheScreenStaysUnderIt) {
    unit_->Loaded();
    engine::log::Capture log;
    Request(*unit_, false);
    EXPECT_TRUE(screen_->State());
    EXPECT_EQ(unit_->shows, 0);
    Frames(2);
    EXPECT_EQ(unit_->shows, 1);
    EXPECT_EQ(unit_->rawLoadStatus(), LoadStatus::showing);
    EXPECT_TRUE(log.Contains("###Spinner: Show Action!"));
    EXPECT_TRUE(log.Contains("SHOW AFTER spinner"));
    EXPECT_TRUE(screen_->State()) << "up under the ad until it closes";

    unit_->_OnClosed();
    Frames(1);  // the close runs on the main thread's next drain
    EXPECT_FALSE(screen_->State());
    EXPECT_EQ(unit_->rawLoadStatus(), LoadStatus::loading) << "closed, the unit loads again";
}

TEST_F(LoadingScreenTest, TheAdsBreakCountsDownThenTheAdShows) {
    struct Case {
        const char* name;
        bool legacy;
        float seconds, startingCount;
        std::vector<std::string> numbers;
    };
    const Case cases[] = {
        {"legacy", true, 0, 0, {"5", "4", "3", "2", "1"}},
        {"2.5 rounds to 2", false, 3.0f, 2.5f, {"3", "2", "1"}},
        {"3.5 rounds to 4", false, 3.0f, 3.5f, {"5", "4", "3", "2", "1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        unit_ = NewUnit(kInterId);
        unit_->Loaded();
        screen_->isAdsBreak = true;
        screen_->isSetLegacy = c.legacy;
        Timings timings;
        timings._timeToShow._timing = c.seconds;
        timings._startingCount._timing = c.startingCount;
        screen_->SetTimings(timings);
        const double length = c.legacy ? 2.5 : c.seconds;
        Request(*unit_, false);
        std::vector<std::string> shown;
        for (double t = 0; t < length - 0.1; t += engine::Time::kSimulatedStep) {
            Frames(1);
            if (shown.empty() || shown.back() != Countdown()) shown.push_back(Countdown());
        }
        EXPECT_EQ(shown, c.numbers);
        EXPECT_EQ(unit_->shows, 0);
        Wait(0.2);
        EXPECT_EQ(unit_->shows, 1);
        unit_->_OnClosed();
        Frames(1);
    }
}

// The wait after the countdown: a unit that loads within 4 s is shown; one still loading then
// is told it was not shown. A request that is neither forced nor loaded never raises it.
TEST_F(LoadingScreenTest, AForcedRequestWaitsUpToFourSecondsForTheLoad) {
    engine::log::Capture log;
    Request(*unit_, true);
    Wait(3.0);
    unit_->Loaded();
    Frames(1);
    EXPECT_EQ(unit_->shows, 1);
    EXPECT_EQ(unit_->notShown, 0);
    unit_->_OnClosed();
    Frames(1);

    auto slow = NewUnit(kMidgameId);
    Request(*slow, true);
    Wait(3.9);
    EXPECT_EQ(slow->notShown, 0);
    Wait(0.2);
    EXPECT_EQ(slow->notShown, 1);
    EXPECT_TRUE(log.Contains("###Spinner: FAIL Action!"));
    EXPECT_TRUE(log.Contains("Can't show AFTER spinner"));
    Wait(0.3);
    EXPECT_FALSE(screen_->State()) << "the safety timeout took the screen down";

    auto idle = NewUnit(kRewardedId);
    Request(*idle, false);
    EXPECT_FALSE(screen_->State());
    EXPECT_EQ(idle->notShown, 1);
    EXPECT_TRUE(log.Contains("Can't show with spinner (not loaded)"));
}

TEST_F(LoadingScreenTest, AHiddenScreenRunsNeitherActionAndAShowWhileUpCarriesOnWithTheNewUnit) {
    Request(*unit_, true);
    Wait(1.0);
    screen_->Hide();
    unit_->Loaded();
    Wait(5.0);
    EXPECT_EQ(unit_->shows + unit_->notShown, 0);
    EXPECT_FALSE(screen_->State());

    auto first = NewUnit(kMidgameId);
    auto second = NewUnit(kRewardedId);
    Request(*first, true);
    Wait(2.0);
    Request(*second, true);  // the wait starts again, for the second unit
    Wait(1.0);
    first->Loaded();
    second->Loaded();
    Frames(1);
    EXPECT_EQ(first->shows, 0);
    EXPECT_EQ(second->shows, 1);
}

// Whatever happens to the ad, the player is not left under the screen with the clock stopped:
// an ad that never loads takes the screen down within its longest time, the clock running again.
TEST_F(LoadingScreenTest, AScreenThatStaysTooLongIsTakenDownAndTheClockRestored) {
    screen_->_isTimeStop = true;
    screen_->isAdsBreak = true;  // 2.5 s countdown: the safety time is 4 s + 0.2 s
    Request(*unit_, true);
    Frames(1);
    EXPECT_EQ(engine::Time::timeScale(), 0.0);
    Wait(4.1);
    EXPECT_TRUE(screen_->State());
    Wait(0.2);
    EXPECT_FALSE(screen_->State());
    EXPECT_EQ(engine::Time::timeScale(), 1.0);
    unit_->Loaded();
    Wait(5.0);
    EXPECT_EQ(unit_->shows + unit_->notShown, 0) << "the timeout runs neither action";
}

TEST_F(LoadingScreenTest, RemoteTimingsNeedAKeyAndElseKeepTheLocalValue) {
    ads::LoadingScreenPopup::AdsLoadingScreenRemoteTiming timing;
    timing._timing = 3.25f;
    timing._isRemote = true;
    EXPECT_EQ(timing.timing(), 3.25f);
    timing._isRemote = false;
    timing._keyRemote = "ads_break_seconds";
    EXPECT_EQ(timing.timing(), 3.25f);
}

// The spinner turns clockwise at 20 degrees a second of game time and stands with the clock.
TEST_F(LoadingScreenTest, TheSpinnerTurnsWithTheGameClock) {
    engine::GameObject& spinner = engine::ui::CreateChild(*screen_->_panel, "Spinner");
    spinner.AddComponent<ads::UIRotate>();
    auto* rt = spinner.GetComponent<engine::RectTransform>();
    screen_->_panel->SetActive(true);
    LongFrame(1.5);
    EXPECT_NEAR(rt->localRotation(), -30.0f, 1e-3f);
    engine::Time::SetTimeScale(0.0);
    LongFrame(2.0);
    EXPECT_NEAR(rt->localRotation(), -30.0f, 1e-3f);
}

}  // namespace

// Interstitial intervals and placements: the first and the normal interval with both bounds
// inclusive, remote values once remote configuration is fetched, a closed full-screen ad
// restarting the interval, and the placement text before and after retrieval.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "ads/AdsIntervals.h"
#include "ads/Placements.h"
#include "ads/RewardedAdUnit.h"
#include "sdk/firebase/RemoteConfig.h"
#include "sdk/firebase/TestController.h"
#include "services/consent_config/FirebaseInitializer.h"
#include "services/consent_config/FirebaseRemoteConfigController.h"
#include "tests/ads/AdsFixture.h"
#include "tests/ads/CountingUnit.h"

namespace {

using namespace ads_testing;
using AdNetworks::AdsIntervals;
using AdNetworks::IntervalsSettings;

// Resets the statically reached Firebase controller on both sides of each test, so scripted remote
// values do not carry over, and makes a manager without starting it. Tests give absolute times
// through At, which turns them into a step from the present clock reading, so times must not go
// backwards.
class IntervalsTest : public AdsFixture {
  protected:
    void SetUp() override {
        AdsFixture::SetUp();
        sdk::firebase::TestController::Reset();
        manager_ = &MakeManager(nullptr, /*autoInitialize=*/false);  // the log goes through it
    }
    void TearDown() override {
        sdk::firebase::TestController::Reset();
        AdsFixture::TearDown();
    }
    AdNetworksManager* manager_ = nullptr;

    // Moves the clock to `seconds` after launch in one frame.
    void At(double seconds) { LongFrame(seconds - engine::Time::realtimeSinceStartup()); }
};

TEST_F(IntervalsTest, TheFirstIntervalThenTheNormalOneAfterEachCloseBothBoundsInclusive) {
    IntervalsSettings intervals;
    intervals.intervals.delayFirst = 30;
    intervals.intervals.delayBetweenAds = 60;
    engine::log::Capture log;
    At(20);
    EXPECT_FALSE(intervals.isAdsAllowed());
    EXPECT_TRUE(log.Contains("delay0 30.000"));
    At(30);
    EXPECT_TRUE(intervals.isAdsAllowed()) << "exactly the first delay";
    At(31);
    EXPECT_TRUE(intervals.isAdsAllowed());

    // Two static calls with separate jobs: SetAdsShowed moves the settings from the first delay to
    // the normal one, and OnAdsWatch restarts the time being measured. Without the first, the 30 s
    // delay would still hold and 90 s, which is 59 s after the close, would be allowed.
    IntervalsSettings::SetAdsShowed();
    AdsIntervals::OnAdsWatch();  // the interstitial closes at 31 s
    At(90);
    EXPECT_FALSE(intervals.isAdsAllowed());
    EXPECT_EQ(intervals.DelayCurrent(), 60.0f);
    At(91);
    EXPECT_TRUE(intervals.isAdsAllowed()) << "60 s after the close";

    // Any full-screen close restarts it: a rewarded video at 100 s.
    AdsIntervals::OnAdsWatch();
    At(150);
    EXPECT_FALSE(intervals.isAdsAllowed());
    At(160);
    EXPECT_TRUE(intervals.isAdsAllowed());
}

// delayFirst stays at its default here, and the normal delay is measured from launch although no
// ad has been shown: with 45 s, second 44 is refused and second 45 allowed.
TEST_F(IntervalsTest, ANegativeFirstIntervalMeansTheNormalOneFromLaunch) {
    IntervalsSettings intervals;
    intervals.intervals.delayBetweenAds = 45;
    engine::log::Capture log;
    At(44);
    EXPECT_FALSE(intervals.isAdsAllowed());
    EXPECT_TRUE(log.Contains("delay1+ 45.000"));
    At(45);
    EXPECT_TRUE(intervals.isAdsAllowed());
}

TEST_F(IntervalsTest, RemoteValuesReplaceTheLocalOnesOnlyWhenTheIntervalIsRemote) {
    Remote({{"inter_delay", "20"}, {"first_inter_delay", "5"}, {"midgame_delay", "90"}});
    struct Case {
        const char* name;
        bool isRemote, isRemoteFirst;
        const char* customKey;
        float first, normal;  // the delays in force
    };
    // The last two rows fix the precedence of a custom key: midgame_delay gives 90 although
    // inter_delay holds 20, and a key with no remote value falls back to the local 60, not to
    // inter_delay.
    const Case cases[] = {
        {"local", false, false, "", 30, 60},
        {"remote", true, true, "", 5, 20},
        {"only the normal one remote", true, false, "", 30, 20},
        {"a custom key", true, false, "midgame_delay", 30, 90},
        {"a custom key nobody set", true, false, "unset_key", 30, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // SetAdsShowed at the end of the loop body leaves static state behind. Without this reset
        // the second case would start on its normal delay and read 20 where 5 is expected.
        IntervalsSettings::ResetForTests();
        IntervalsSettings intervals;
        intervals.intervals.delayFirst = 30;
        intervals.intervals.delayBetweenAds = 60;
        intervals.intervals.isRemote = c.isRemote;
        intervals.intervals.isRemoteFirst = c.isRemoteFirst;
        intervals.intervals.remoteKeyCustom = c.customKey;
        EXPECT_EQ(intervals.DelayCurrent(), c.first);
        IntervalsSettings::SetAdsShowed();
        EXPECT_EQ(intervals.DelayCurrent(), c.normal);
    }
}

// Remote or not, the delay read before the fetch is the local one.
TEST_F(IntervalsTest, BeforeTheFetchRemoteIntervalsKeepTheirLocalDelay) {
    IntervalsSettings intervals;
    intervals.intervals.delayBetweenAds = 60;
    intervals.intervals.isRemote = true;
    // delayFirst is unset, so the normal delay is in force at once and can be read without
    // SetAdsShowed.
    EXPECT_EQ(intervals.DelayCurrent(), 60.0f);
}

// Through a unit: a request inside the interval is refused and keeps no close callback; a
// closed rewarded video restarts the interstitial's interval.
TEST_F(IntervalsTest, AUnitRefusedByItsIntervalKeepsNoCallbackAndARewardedCloseRestartsIt) {
    AdNetworksManager& manager = *manager_;
    auto unit = std::make_shared<CountingUnit>();
    unit->identifierAndroid = kInterId;
    unit->intervals.intervals.delayBetweenAds = 60;
    unit->Initialize(true, &manager);
    // The unit is loaded first so that the refusal below comes from the interval and not from a
    // missing ad.
    unit->Loaded();
    engine::log::Capture log;
    At(30);
    unit->Show([] {}, false, false);
    EXPECT_TRUE(log.Contains("Showing NOT ALLOWED BY INTERVALS"));
    EXPECT_FALSE(unit->hasCloseCallback());
    EXPECT_EQ(unit->shows, 0);

    // The overrides are empty because nothing is displayed through this unit; the test only drives
    // its inherited close handling.
    struct Rewarded : AdNetworks::RewardedAdUnit {
        void _ShowAds() override {}
        void _AdsNotShowedHandler() override {}
    };
    auto rewarded = std::make_shared<Rewarded>();
    rewarded->identifierAndroid = kRewardedId;
    rewarded->Initialize(true, &manager);
    At(59);
    rewarded->_OnClosed();
    // 61 s after launch would satisfy the 60 s delay, but only 2 s have passed since the close at
    // 59 s. The request at 119 s comes exactly 60 s after it, which the inclusive bound allows.
    At(61);
    unit->Show([] {}, false, false);
    EXPECT_EQ(unit->shows, 0) << "60 s from the rewarded close, not from launch";
    At(119);
    unit->Show([] {}, false, false);
    EXPECT_EQ(unit->shows, 1);
    EXPECT_TRUE(unit->hasCloseCallback());
    EXPECT_TRUE(IntervalsSettings::isShowedOnce()) << "handed to the SDK, the interval is used";
}

TEST_F(IntervalsTest, ThePlacementIsInvalidUntilRetrievedThenTheRemoteValueWithCustomOnes) {
    EXPECT_EQ(ads::Placements::Get(), "max_placement_invalid");
    ads::Placements::RetrievePlacements();  // no remote configuration lives yet
    EXPECT_EQ(ads::Placements::Get(), "max_placement_invalid");

    Remote({{"max_placement", "sudoku_a"}});
    ads::Placements::RetrievePlacements();
    EXPECT_EQ(ads::Placements::Get(), "sudoku_a");
    ads::Placements::AddPlacementCustom("menu", "");
    // Two placements added with the same second argument leave one entry, the later: board2
    // replaces board. The custom names follow the remote value after a bar and are separated by
    // spaces.
    ads::Placements::AddPlacementCustom("board", "b");
    ads::Placements::AddPlacementCustom("board2", "b");
    EXPECT_EQ(ads::Placements::Get(), "sudoku_a|menu board2");
}

TEST_F(IntervalsTest, APlacementAskedBeforeTheFetchIsTakenWhenItArrives) {
    sdk::firebase::TestController::ScriptNextFetch(
        sdk::firebase::FetchOutcome::Succeeds({{"max_placement", "late"}}));
    engine::GameObject& object = engine_.world().Create("Firebase");
    object.AddComponent<services::FirebaseInitializer>();
    auto& remote = object.AddComponent<services::FirebaseRemoteConfigController>();
    ads::Placements::RetrievePlacements();
    EXPECT_EQ(ads::Placements::Get(), "max_placement_invalid");
    // The loop is bounded, so a fetch that never lands fails the final check instead of hanging.
    // Each pass runs a frame and then waits for the workers; the extra frame afterwards lets the
    // placement pick up the fetched value.
    for (int i = 0; i < 120 && !remote.isUpdated(); ++i) {
        Frames(1);
        sdk::firebase::TestController::WaitForWorkers();
    }
    Frames(1);
    EXPECT_EQ(ads::Placements::Get(), "late");
}

}  // namespace

// The SDK-independent half of an ad unit on the simulated clock: the status machine with its
// counters and stored totals, refused and failed loads with their retries, the forced wait and
// its 90 s bound, and work that reaches a unit after its disposal.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ads/InterstitialAdUnit.h"
#include "ads/RewardedAdUnit.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Settings.h"
#include "tests/ads/AdsFixture.h"
#include "tests/ads/CountingUnit.h"

namespace {

using namespace ads_testing;
using AdNetworks::AdUnitType;

class AdUnitTest : public AdsFixture {
  protected:
    void SetUp() override {
        AdsFixture::SetUp();
        manager_ = &MakeManager(nullptr, /*autoInitialize=*/false);
        unit_ = std::make_shared<CountingUnit>();
        unit_->identifierAndroid = kInterId;
    }
    // A unit without intervals standing in the way.
    void Start(const std::string& label = "") {
        unit_->_name = label;
        unit_->intervals.intervals.delayBetweenAds = 0;
        unit_->Initialize(true, manager_);
    }

    AdNetworksManager* manager_ = nullptr;
    std::shared_ptr<CountingUnit> unit_;
};

TEST_F(AdUnitTest, AShowIsCountedOnceWhateverTheRepeatsAndTotalsAreStoredUnderTheLabel) {
    for (const std::string label : {"", "midgame"}) {
        SCOPED_TRACE("label '" + label + "'");
        unit_ = std::make_shared<CountingUnit>();
        unit_->identifierAndroid = kInterId;
        Start(label);
        std::vector<LoadStatus> raised;
        unit_->onStatusChanged.Add([&](LoadStatus s) { raised.push_back(s); });
        engine::log::Capture log;
        unit_->Loaded();
        unit_->SetStatus(LoadStatus::showing);
        unit_->SetStatus(LoadStatus::showing);
        const std::string key = "c_test_" + label + "_show";
        EXPECT_EQ(unit_->counterShow, 1);
        EXPECT_EQ(engine::Prefs::GetInt(key, -1), 1) << key;
        EXPECT_EQ(raised, (std::vector<LoadStatus>{LoadStatus::loaded, LoadStatus::showing}));
        EXPECT_EQ(log.Count("Show++   1"), 1u);
        EXPECT_EQ(log.Count("show++  1"), 1u);
        EXPECT_EQ(log.Count("Status changed: showing"), 1u);

        // Since launch, the shown ad keeps counting as one; the stored totals likewise.
        unit_->counterClick = 4;
        unit_->CountersReset(false);
        EXPECT_EQ(unit_->counterShow, 1);
        EXPECT_EQ(unit_->counterClick, 0);
        unit_->SetStatus(LoadStatus::none);
        unit_->CountersReset(true);
        EXPECT_EQ(engine::Prefs::GetInt(key, -1), 0);
        EXPECT_EQ(engine::Prefs::GetInt("c_test_" + label + "_click", -1), 0);
    }
    EXPECT_TRUE(engine::Prefs::HasKey("c_test__show")) << "two underscores for the default unit";
}

TEST_F(AdUnitTest, HeldBackByTheDebugSwitchALoadedUnitReadsLoadingAndIsNotShown) {
    Start();
    unit_->Loaded();
    unit_->isNotReadyDebug = true;
    EXPECT_EQ(unit_->loadStatus(), LoadStatus::loading);
    EXPECT_EQ(unit_->rawLoadStatus(), LoadStatus::loaded);
    EXPECT_FALSE(unit_->IsLoaded());
    unit_->AdUnit::Show(false);
    EXPECT_EQ(unit_->shows, 0);
    EXPECT_EQ(unit_->notShown, 1);

    unit_->isNotReadyDebug = false;
    unit_->AdUnit::Show(false);
    EXPECT_EQ(unit_->shows, 1);
    EXPECT_EQ(unit_->rawLoadStatus(), LoadStatus::showing);
}

// A refused load retries every 2 s of real time, however the game's clock runs, until it is
// allowed; a failed load retries after 5 s, or once the network is back.
TEST_F(AdUnitTest, RefusedLoadsRetryEveryTwoSecondsAndFailedOnesAfterFiveOrWithTheNetwork) {
    bool allowed = false;
    manager_->AddAdsAllowChecker([&] { return allowed; });
    engine::Time::SetTimeScale(0.0);
    engine::log::Capture log;
    Start();
    EXPECT_EQ(unit_->loads, 1);
    EXPECT_EQ(unit_->rawLoadStatus(), LoadStatus::none);
    EXPECT_EQ(log.Count("Ads not allowed!"), 1u);
    Wait(1.9);
    EXPECT_EQ(unit_->loads, 1);
    Wait(0.2);
    EXPECT_EQ(unit_->loads, 2);
    Wait(4.0);
    EXPECT_EQ(unit_->loads, 4);
    EXPECT_EQ(log.Count("Retry Load after a 2 seconds..."), 4u);
    allowed = true;
    Wait(2.0);
    EXPECT_EQ(unit_->rawLoadStatus(), LoadStatus::loading);
    const int loads = unit_->loads;
    Wait(10.0);
    EXPECT_EQ(unit_->loads, loads) << "a loading unit does not retry";
    engine::Time::SetTimeScale(1.0);

    unit_->OnLoadingFailed();
    EXPECT_EQ(unit_->rawLoadStatus(), LoadStatus::failed);
    Wait(4.9);
    EXPECT_EQ(unit_->loads, loads);
    Wait(0.2);
    EXPECT_EQ(unit_->loads, loads + 1);
    EXPECT_EQ(unit_->rawLoadStatus(), LoadStatus::loading);

    // Offline: the load waits for the network, tested every 5 s of game time.
    ASSERT_TRUE(engine::Settings::Override("device.network_reachability=none"));
    unit_->OnLoadingFailed();
    EXPECT_TRUE(log.Contains("NO INTERNET - waiting"));
    Wait(30.0);
    EXPECT_EQ(unit_->loads, loads + 1);
    ASSERT_TRUE(engine::Settings::Override("device.network_reachability=carrier"));
    Wait(5.1);
    EXPECT_EQ(unit_->loads, loads + 2);

    // A display failure reloads after 5 s too.
    unit_->Loaded();
    unit_->OnShowFailed();
    EXPECT_EQ(unit_->rawLoadStatus(), LoadStatus::failed);
    Wait(5.1);
    EXPECT_EQ(unit_->loads, loads + 3);
}

// Forced, a request waits frame by frame for the load, up to 90 s of game time; a wait that
// ends at exactly 90 s still counts as in time and asks again, which then finds no ad.
TEST_F(AdUnitTest, AForcedShowWaitsUpToNinetySecondsForTheLoad) {
    struct Case {
        const char* name;
        std::vector<double> frames;  // frame lengths before the load arrives, if it does
        bool loadArrives;
        int shows, notShown;
        const char* line;
    };
    const Case cases[] = {
        {"loaded after 30 s", {30.0}, true, 1, 0, "SHOWING after waiting"},
        {"loaded just in time", {45.0, 44.9}, true, 1, 0, "SHOWING after waiting"},
        {"exactly 90 s without a load", {45.0, 45.0}, false, 0, 1, "Wait OK!"},
        {"past 90 s", {45.0, 45.5}, false, 0, 0, "Wait FAIL (90.500)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        unit_ = std::make_shared<CountingUnit>();
        unit_->identifierAndroid = kInterId;
        Start();
        engine::log::Capture log;
        unit_->AdUnit::Show(true);
        EXPECT_TRUE(unit_->isWaitForShowing);
        EXPECT_TRUE(log.Contains("Forced showing!"));
        for (double frame : c.frames) LongFrame(frame);
        if (c.loadArrives) unit_->Loaded();
        Frames(2);
        EXPECT_EQ(unit_->shows, c.shows);
        EXPECT_EQ(unit_->notShown, c.notShown);
        EXPECT_TRUE(log.Contains(c.line));
        EXPECT_FALSE(unit_->isWaitForShowing);
    }
}

TEST_F(AdUnitTest, OneForcedWaitAtATimeAndOtherwiseALoadingUnitIsNotServed) {
    Start();
    engine::log::Capture log;
    unit_->AdUnit::Show(true);
    unit_->AdUnit::Show(true);
    EXPECT_EQ(log.Count("Show skip, cuz unit already waiting for showing!"), 1u);
    EXPECT_EQ(log.Count("Wait initAndLoad"), 1u);

    // Not forced, a loading unit is not served; forced but offline, neither.
    auto other = std::make_shared<CountingUnit>();
    other->identifierAndroid = kMidgameId;
    other->intervals.intervals.delayBetweenAds = 0;
    other->Initialize(true, manager_);
    other->AdUnit::Show(false);
    EXPECT_EQ(other->notShown, 1);
    ASSERT_TRUE(engine::Settings::Override("device.network_reachability=none"));
    other->AdUnit::Show(true);
    EXPECT_EQ(other->notShown, 2);
    EXPECT_FALSE(other->isWaitForShowing);
    EXPECT_EQ(other->shows + unit_->shows, 0);
}

// Disposed, a unit is left alone by the work it started: a pending retry, a forced wait.
TEST_F(AdUnitTest, WorkThatReachesADisposedUnitEndsWithoutEffect) {
    Start();
    unit_->OnLoadingFailed();
    unit_->AdUnit::Show(true);
    ASSERT_TRUE(unit_->isWaitForShowing);
    const int loads = unit_->loads;
    unit_->Dispose();
    EXPECT_EQ(unit_->caller(), nullptr);
    EXPECT_FALSE(unit_->isWaitForShowing);
    Wait(6.0);
    unit_->Loaded();
    Frames(2);
    EXPECT_EQ(unit_->loads, loads) << "the retry after 5 s did not reach the unit";
    EXPECT_EQ(unit_->shows, 0) << "the forced wait did not show";

    // Initialised again at once, as a re-initialisation does: the wait started before the
    // disposal stays dropped, and the unit serves the new manager's requests.
    unit_->SetStatus(LoadStatus::none);
    unit_->AdUnit::Show(true);
    unit_->Dispose();
    unit_->Initialize(true, manager_);
    EXPECT_EQ(unit_->rawLoadStatus(), LoadStatus::loading);
    unit_->Loaded();
    Frames(2);
    EXPECT_EQ(unit_->shows, 0);
    unit_->AdUnit::Show(false);
    EXPECT_EQ(unit_->shows, 1);

    // A unit destroyed outright: its pending retry finds nothing.
    unit_->OnShowFailed();
    unit_.reset();
    Wait(6.0);
}

TEST_F(AdUnitTest, AUnitWithoutAnIdNeverInitialisesAndAnswersForTheDefaultUnit) {
    unit_->identifierAndroid.clear();
    engine::log::Capture log;
    Start();
    EXPECT_FALSE(unit_->isInitialized());
    EXPECT_EQ(unit_->loads, 0);
    EXPECT_TRUE(log.Contains("[NOT-INTIED] test : No identifier on init. Skipping."));
    // The manager has no units here: with no default unit to ask, it is not loaded.
    EXPECT_FALSE(unit_->IsLoaded());
}

}  // namespace

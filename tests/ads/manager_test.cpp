// The ad manager and the mediation units over the SDK stand-ins, on the simulated clock: the
// start of the units, banners, interstitials with their close moved to the main thread,
// rewarded videos and their callbacks, bidding before the first loads, the impression report,
// the ads switch and the registry.
#include <gtest/gtest.h>

#include <any>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ads/AmazonIntergator.h"
#include "ads/BannerOverlay.h"
#include "ads/MaxAmazonDependentCaller.h"
#include "sdk/firebase/TestController.h"
#include "sdk/native_dialogs/NativeDialogsTestController.h"
#include "tests/ads/AdsFixture.h"
#include "tests/support/ReadFile.h"
#include "tests/support/ScriptedAds.h"

namespace {

using namespace ads_testing;
using sdk::bidding::BidError;
using sdk::bidding::BidRequest;
using sdk::mediation::AdFormat;
using sdk::mediation::InterstitialEvents;
using sdk::mediation::RewardedEvents;

class ManagerTest : public AdsFixture {
  protected:
    // The SDK up, the game's units initialised and their first loads through.
    AdNetworksManager& Ready() {
        // The SDK comes up before the manager exists, so one frame is enough to initialise the
        // units. In the opposite order the manager goes through its retry wait, which the first
        // test below covers.
        InitSdk();
        AdNetworksManager& manager = MakeManager(GameSettings());
        Frames(1);
        EXPECT_TRUE(manager.IsInitialized());
        Wait(4.0);
        EXPECT_TRUE(manager.IsInterstitialLoaded(""));
        EXPECT_TRUE(manager.RewardedVideoLoaded(""));
        return manager;
    }
    // The interstitial's close reaches the game: the platform thread, then the next drain.
    void CloseFullScreen() {
        Wait(3.1);  // the interstitial's close button
        // A fatal assertion in a helper returns from the helper only; the calling test carries on
        // with its own checks.
        ASSERT_TRUE(AdsTestController::PressClose());
        // The close is raised on another thread. Joining it first makes sure the event has been
        // delivered before the frames run the work queued for the main thread; without the join
        // the frames could pass too early.
        AdsTestController::JoinPlatformThreads();
        Frames(2);
    }
    static std::vector<BidRequest::Kind> Kinds() {
        std::vector<BidRequest::Kind> kinds;
        for (const auto& request : sdk::bidding::TestController::requests())
            kinds.push_back(request.kind);
        return kinds;
    }
};

TEST_F(ManagerTest, TheUnitsWaitForTheSdkThenComeUpAndTheConsentFollowsAFrameLater) {
    engine::log::Capture log;
    AdNetworksManager& manager = MakeManager(GameSettings());
    // This request has no unit to go to yet. It is held until initialisation, and the end of the
    // test checks that it took effect without being repeated.
    manager.ShowBanner("", "start", true);  // asked before the units are up
    Wait(1.0);
    EXPECT_FALSE(manager.IsInitialized());
    EXPECT_GE(log.Count("### [ADS]: Max not inited, retry..."), 3u);
    EXPECT_TRUE(log.Contains("### [ADS]: Waiting for init"));

    sdk::mediation::MediationSdk::InitializeSdk();
    // Long enough for the next retry to notice the SDK and for the consent step, which comes a
    // frame after the units.
    Wait(0.35);
    EXPECT_TRUE(manager.IsInitialized());
    EXPECT_TRUE(log.Contains("### [ADS]: MaxSdk initialized! Init AdUnits..."));
    EXPECT_TRUE(log.Contains("### [ADS]: AdUnits Inited!"));
    EXPECT_TRUE(log.Contains("### [ADS]: INIT set consent"));
    EXPECT_TRUE(sdk::mediation::MediationSdk::HasUserConsent());
    EXPECT_TRUE(log.Contains("### [ADS]: Show Banner after waitInit "));

    // The waiting banner request went through with its forcing: shown once loaded.
    Wait(3.0);
    const auto banner = AdsTestController::banner(kBannerId);
    ASSERT_TRUE(banner.has_value());
    EXPECT_TRUE(banner->shown);
    EXPECT_TRUE(manager.IsBannerShowing());
}

// Every load creates a new banner (after a bid), with the placement and a width of 320; a load
// of a loaded banner does nothing, and a failed one is destroyed before the next load.
TEST_F(ManagerTest, EachBannerLoadCreatesABannerAfterABidAndHidingKeepsItLoaded) {
    AdNetworksManager& manager = Ready();
    AdNetworks::BannerAdUnit* unit = manager.GetBanner("");
    ASSERT_NE(unit, nullptr);
    ASSERT_EQ(unit->rawLoadStatus(), LoadStatus::loaded);
    EXPECT_EQ(AdsTestController::bannerCreates(kBannerId), 1);
    // Raising the event directly, under the unit's own id, fails a banner that had already loaded.
    // This starts the retry path without scripting a failed load.
    sdk::mediation::BannerEvents::OnAdLoadFailed().Raise(std::string(kBannerId),
                                                         sdk::mediation::ErrorInfo{204, "no fill"});
    EXPECT_EQ(unit->rawLoadStatus(), LoadStatus::failed);
    Wait(5.0 + 1.5);  // the retry, its creation and its bid
    Wait(1.0);
    // One destroy against two creates: the failed banner was removed and its replacement is the
    // one still standing.
    EXPECT_EQ(AdsTestController::bannerDestroys(kBannerId), 1);
    EXPECT_EQ(AdsTestController::bannerCreates(kBannerId), 2);
    EXPECT_EQ(unit->rawLoadStatus(), LoadStatus::loaded);
    const auto banner = AdsTestController::banner(kBannerId);
    ASSERT_TRUE(banner.has_value());
    // Ready does not retrieve placements, so the banner carries the text that stands in until a
    // remote value is known.
    EXPECT_EQ(banner->placement, "max_placement_invalid");
    EXPECT_EQ(banner->width, 320.0f);
    EXPECT_EQ(banner->position, sdk::mediation::BannerPosition::BottomCenter);
    // The recorded requests also hold the interstitial and rewarded bids, so banner bids are
    // picked out by kind before they are counted and measured.
    int bannerBids = 0;
    for (const auto& request : sdk::bidding::TestController::requests()) {
        if (request.kind != BidRequest::Kind::Banner) continue;
        ++bannerBids;
        EXPECT_EQ(request.width, 320);
        EXPECT_EQ(request.height, 50);
        EXPECT_EQ(request.slotId, engine::Settings::GetString("ads.bidding.banner_slot_id", "?"));
    }
    EXPECT_EQ(bannerBids, 2) << "one bid per creation";
    EXPECT_TRUE(AdsTestController::localExtraParameter(AdFormat::Banner, kBannerId,
                                                       ads::MaxAmazonDependentCaller::kResponseKey)
                    .has_value());

    unit->Load();
    EXPECT_EQ(AdsTestController::bannerCreates(kBannerId), 2) << "loaded: nothing to do";

    manager.ShowBanner("", "", false);
    EXPECT_TRUE(AdsTestController::banner(kBannerId)->shown);
    manager.HideBanner();
    EXPECT_FALSE(AdsTestController::banner(kBannerId)->shown);
    EXPECT_EQ(unit->rawLoadStatus(), LoadStatus::loaded);
    manager.ShowBanner("", "", false);
    EXPECT_TRUE(AdsTestController::banner(kBannerId)->shown) << "hidden, it stays loaded";
    // Both ShowBanner calls count, the second one on the same loaded banner, and hiding adds
    // nothing. The stored preference keeps step with the counter in memory.
    EXPECT_EQ(unit->counterShow, 2);
    EXPECT_EQ(engine::Prefs::GetInt("c_banner__show"), 2);
}

// The SDK reports the close from one of its own threads: the close callback runs on the main
// thread, after the unit has closed and started its next load.
TEST_F(ManagerTest, AnInterstitialsCloseIsHandledOnTheMainThread) {
    AdNetworksManager& manager = Ready();
    std::vector<std::thread::id> closedOn;
    std::vector<std::thread::id> hiddenOn;
    // This listener runs on the thread that raises the event, so it records where the SDK reports
    // the close. The vector is read only after CloseFullScreen has joined that thread, which keeps
    // the two accesses apart.
    InterstitialEvents::OnAdHidden().Add([&](const std::string&, const sdk::mediation::AdInfo&) {
        hiddenOn.push_back(std::this_thread::get_id());
    });
    int paused = 0;
    manager.onPauseForAds.Add([&] { ++paused; });
    // The variant without timers is used because no interval has to run out first; the test is
    // about the close, not about when an ad may show.
    manager.ShowInterstitialNoTimers("");
    ASSERT_TRUE(AdsTestController::fullScreenAd().has_value());
    EXPECT_EQ(AdsTestController::fullScreenAd()->id, kInterId);
    EXPECT_EQ(paused, 1);
    EXPECT_TRUE(manager.IsShowingInterstitial());

    // A second request while it shows gets the close callback; the first had none.
    manager.ShowInterstitial([&] { closedOn.push_back(std::this_thread::get_id()); }, "");
    CloseFullScreen();
    ASSERT_EQ(hiddenOn.size(), 1u);
    EXPECT_NE(hiddenOn[0], std::this_thread::get_id()) << "the SDK's own thread";
    // Comparing with a one-element list checks two things together: the callback ran once, and it
    // ran on the main thread.
    EXPECT_EQ(closedOn, std::vector<std::thread::id>{std::this_thread::get_id()});
    AdNetworks::InterstitialAdUnit* unit = manager.GetInterstitial("");
    EXPECT_EQ(unit->rawLoadStatus(), LoadStatus::loading);
    EXPECT_FALSE(manager.IsShowingInterstitial());
    // One call from the load in Ready and one started by the close, which is also why the unit is
    // already loading again.
    EXPECT_EQ(AdsTestController::loadCalls(kInterId), 2);
}

TEST_F(ManagerTest, ARewardedVideoPaysOnlyWhenWatchedAndItsErrorCallbackReplacesTheReward) {
    AdNetworksManager& manager = Ready();
    AdNetworks::RewardedAdUnit* unit = manager.GetRewardedVideo("");
    std::vector<bool> watched;
    // The event is separate from the callback passed with each request. It stays attached for the
    // whole loop, so its list has to be cleared for every case.
    unit->OnRewardVideoWatched.Add([&](bool rewarded) { watched.push_back(rewarded); });
    struct Case {
        const char* name;
        bool toTheEnd;
        int displayFails;
        bool errorCallback;
        std::vector<bool> callback;
        int errors;
    };
    // A failed display reports through one channel only. With an error callback that one runs and
    // the reward callback stays silent, hence the empty list; without one the reward callback gets
    // false.
    const Case cases[] = {
        {"watched to the end", true, 0, false, {true}, 0},
        {"closed early", false, 0, false, {false}, 0},
        {"display failure, error callback", false, 1, true, {}, 1},
        {"display failure, no error callback", false, 1, false, {false}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Wait(6.0);  // loaded again after the last case
        ASSERT_TRUE(manager.RewardedVideoLoaded(""));
        // Set anew for each case: 1 makes the display fail, 0 lets it through, so a failure does
        // not reach into the next case.
        AdsTestController::SetDisplayFails(c.displayFails);
        watched.clear();
        std::vector<bool> callback;
        int errors = 0;
        manager.ShowRewardedVideo(
            [&](bool rewarded) { callback.push_back(rewarded); }, "", false, "",
            c.errorCallback ? std::function<void()>([&] { ++errors; }) : std::function<void()>());
        Frames(2);
        // After a failed display there is no ad on screen, so there is nothing to watch or close
        // and the callbacks are checked directly.
        if (c.displayFails == 0) {
            ASSERT_TRUE(AdsTestController::fullScreenAd().has_value());
            EXPECT_EQ(AdsTestController::fullScreenAd()->format, AdFormat::Rewarded);
            if (c.toTheEnd) {
                ASSERT_TRUE(AdsTestController::WatchToEnd());
            }
            ASSERT_TRUE(AdsTestController::PressClose());
            Frames(2);
        }
        EXPECT_EQ(callback, c.callback);
        EXPECT_EQ(errors, c.errors);
        if (c.displayFails == 0) {
            // The request's callback once; the event hears the result and then false.
            EXPECT_EQ(watched, (std::vector<bool>{c.toTheEnd, false}));
        }
    }
    // Two of the four cases reach the screen. The count includes the video that was closed early,
    // so it measures displays and not rewards paid.
    EXPECT_EQ(unit->counterReward, 2) << "displayed twice";
    EXPECT_EQ(engine::Prefs::GetInt("c_rewarded__rew"), 2);
}

TEST_F(ManagerTest, ARewardedRequestWithoutALoadedVideoSaysSoAndNeverCallsBack) {
    MakeNativeDialogs();
    InitSdk();
    AdNetworksManager& manager = MakeManager(GameSettings());
    // Only two frames pass, not the 4 s that Ready allows for loading, so the units are
    // initialised while no video is available yet.
    Frames(2);
    bool called = false;
    // The third argument, false in the other tests, is true here, and the request is answered with
    // the native dialog checked below.
    manager.ShowRewardedVideo([&](bool) { called = true; }, "", true, "", nullptr);
    Wait(1.0);
    const auto shown = sdk::native_dialogs::NativeDialogsTestController::Top();
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(shown->title, "");
    EXPECT_EQ(shown->message, "Ads are not ready. Please wait and try again.");
    EXPECT_EQ(shown->buttons, std::vector<std::string>{"Ok"});
    // Ready shows that a video loads within 4 s, so this wait leaves time for one to arrive. A
    // late load must not revive the refused request.
    Wait(5.0);
    EXPECT_FALSE(called);
    EXPECT_EQ(manager.IsRewardedVideoReady("x"), manager.RewardedVideoLoaded("x"));
}

// Only the first interstitial and the first rewarded load of the process are bid; every banner
// creation is. The bid's answer travels to the mediation SDK as an extra parameter.
TEST_F(ManagerTest, BiddingComesBeforeTheFirstLoadsOnly) {
    // The answers are queued before Ready because the bids go out during it. They are handed out
    // in request order, whichever unit asks first.
    sdk::bidding::TestController::ScriptSuccess("banner-bid");
    sdk::bidding::TestController::ScriptFailure(204, "no bid");
    AdNetworksManager& manager = Ready();
    const auto requests = sdk::bidding::TestController::requests();
    // Interstitial and rewarded bids both have the kind Video, so this list fixes only the
    // sequence. The loop below tells the two apart by their slot ids.
    EXPECT_EQ(Kinds(),
              (std::vector<BidRequest::Kind>{BidRequest::Kind::Video, BidRequest::Kind::Banner,
                                             BidRequest::Kind::Video}));
    (void)manager;
    int interstitialBids = 0, rewardedBids = 0;
    for (const auto& r : requests) {
        if (r.slotId == engine::Settings::GetString("ads.bidding.interstitial_slot_id", "?")) {
            ++interstitialBids;
            EXPECT_EQ(r.width, 320);
            EXPECT_EQ(r.height, 480);
        }
        if (r.slotId == engine::Settings::GetString("ads.bidding.rewarded_slot_id", "?"))
            ++rewardedBids;
    }
    EXPECT_EQ(interstitialBids, 1) << "two interstitial units, one bid";
    EXPECT_EQ(rewardedBids, 1) << "two rewarded loads, one bid";
    EXPECT_FALSE(ads::MaxAmazonDependentCaller::isFirstLoadInter());
    EXPECT_FALSE(ads::MaxAmazonDependentCaller::isFirstLoadRewarded());
    EXPECT_EQ(AdsTestController::loadCalls(kRewardedId), 2) << "a load makes two requests";

    // Which answer went where depends on the order of the requests; each unit got one kind.
    int answers = 0;
    // A unit's answer is stored under either the response key or the error key. Each unit that was
    // bid adds one to the sum, and the midgame unit, which was not, adds nothing: 1 + 1 + 0 + 1 =
    // 3.
    for (auto [format, id] :
         {std::pair{AdFormat::Rewarded, kRewardedId}, std::pair{AdFormat::Interstitial, kInterId},
          std::pair{AdFormat::Interstitial, kMidgameId}, std::pair{AdFormat::Banner, kBannerId}}) {
        const bool response = AdsTestController::localExtraParameter(
                                  format, id, ads::MaxAmazonDependentCaller::kResponseKey)
                                  .has_value();
        const auto error = AdsTestController::localExtraParameter(
            format, id, ads::MaxAmazonDependentCaller::kErrorKey);
        if (error) {
            // The error travels as a std::any, so the cast must name the exact type that was
            // stored; any other type makes it throw.
            EXPECT_EQ(std::any_cast<BidError>(*error).code(), 204);
        }
        answers += response + error.has_value();
    }
    EXPECT_EQ(answers, 3) << "the midgame unit's load went straight to the mediation SDK";

    // Later loads go straight to the mediation SDK.
    const std::size_t bids = requests.size();
    manager.ShowInterstitialNoTimers("");
    CloseFullScreen();
    Wait(3.0);
    EXPECT_EQ(AdsTestController::loadCalls(kInterId), 2);
    EXPECT_EQ(sdk::bidding::TestController::requests().size(), bids);
}

// The bid sizes are remote values, read once they are fetched and kept for the run.
TEST_F(ManagerTest, TheFirstRewardedBidTakesItsSizeFromRemoteConfiguration) {
    // ManagerTest has no Firebase reset of its own, unlike the interval tests, so this test does
    // it at the start and again at the end.
    sdk::firebase::TestController::Reset();
    // The values have to be fetched before Ready, because the first rewarded bid is made inside it
    // and later rewarded loads are not bid at all.
    Remote({{"amazon_rewarded_width", "300"}, {"amazon_rewarded_height", "250"}});
    // A fatal assertion inside Remote would only leave that helper. This check stops the test
    // there, so a failed fetch is not reported as a wrong bid size.
    ASSERT_FALSE(HasFatalFailure());
    Ready();
    // Without this flag the test would pass when no rewarded request was recorded, since the size
    // checks sit inside the loop.
    bool found = false;
    for (const auto& request : sdk::bidding::TestController::requests()) {
        if (request.slotId != engine::Settings::GetString("ads.bidding.rewarded_slot_id", "?"))
            continue;
        found = true;
        EXPECT_EQ(request.width, 300);
        EXPECT_EQ(request.height, 250);
    }
    EXPECT_TRUE(found);
    EXPECT_EQ(ads::MaxAmazonDependentCaller::RemoteInterWidth().Value(), 320) << "not set remotely";
    sdk::firebase::TestController::Reset();
}

// Every paid impression is reported once, with its 11 parameters in order, also after the
// units were initialised a second time; ids go out as short tags only.
TEST_F(ManagerTest, EachPaidImpressionIsReportedOnceAfterAReinitialisationToo) {
    AdNetworksManager& manager = Ready();
    // The second start passes false for consent, and the SDK's consent flag has to follow it. It
    // also gives the units a chance to attach their handlers twice, which the impression count
    // below would reveal.
    manager.Initialize(manager.settingsDefault, false);  // the consent chain's second start
    Frames(2);
    EXPECT_FALSE(sdk::mediation::MediationSdk::HasUserConsent());
    // Loads in Ready have already written impressions, so the new events are found relative to
    // this count and not from index 0.
    const std::size_t before = AnalyticsEvents("ad_impression").size();  // banner loads

    manager.SetMessageImpression(AdNetworks::AdUnitType::interstitial, "menu");
    sdk::mediation::AdInfo info = AdsTestController::AdInfoFor(AdFormat::Interstitial, kInterId);
    info.revenue = 0.0125;
    InterstitialEvents::OnAdRevenuePaid().Raise(std::string(kInterId), info);
    // Two raises are two impressions and must add exactly two events. With doubled handlers they
    // would add four.
    InterstitialEvents::OnAdRevenuePaid().Raise(std::string(kInterId), info);
    const auto events = AnalyticsEvents("ad_impression");
    ASSERT_EQ(events.size(), before + 2);
    // The ordered JSON type keeps the keys in the order they were written. The default one sorts
    // them, and the comparison of names below would say nothing about order.
    const nlohmann::ordered_json& first = events[before]["parameters"];
    std::vector<std::string> names;
    for (auto it = first.begin(); it != first.end(); ++it) names.push_back(it.key());
    EXPECT_EQ(names,
              (std::vector<std::string>{"ad_platform", "ad_source", "ad_unit_name", "ad_format",
                                        "value", "currency", "precision", "NetworkPlacement",
                                        "Placement", "CreativeIdentifier", "CalledFrom"}));
    EXPECT_EQ(first["ad_platform"], "MaxAds");
    EXPECT_EQ(first["ad_format"], "INTER");
    EXPECT_EQ(first["value"], 0.0125);
    EXPECT_EQ(first["currency"], "USD");
    EXPECT_EQ(first["CalledFrom"], "menu");
    EXPECT_EQ(events[before + 1]["parameters"]["CalledFrom"], "") << "the text is used once";
    // The whole file is searched, not only the two new events, so a full ad unit id in any
    // analytics record would be found.
    const std::string all = testing_support::ReadFile(dir_ / "data" / "analytics.jsonl");
    for (const char* id : {kBannerId, kInterId, kMidgameId, kRewardedId})
        EXPECT_EQ(all.find(id), std::string::npos) << id;
}

TEST_F(ManagerTest, WithAdsSwitchedOffBannersAndInterstitialsStopButRewardedVideosGoOn) {
    AdNetworksManager& manager = Ready();
    // No stored key counts as ads enabled: the switch is on until something turns it off.
    EXPECT_FALSE(engine::Prefs::HasKey("ALLINONE_ADS_ENABLED"));
    EXPECT_TRUE(manager.AdsEnabled());
    manager.DisableAds();
    engine::log::Capture log;
    manager.ShowBanner("", "", false);
    EXPECT_TRUE(log.Contains("### [ADS]: #ADS: Calling banner but ads are not enabled"));
    bool closed = false;
    manager.ShowInterstitial([&] { closed = true; }, "");
    EXPECT_TRUE(log.Contains("### [ADS]: NoAds"));
    EXPECT_FALSE(AdsTestController::fullScreenAd().has_value());
    manager.ShowRewardedVideo([](bool) {}, "", false, "", nullptr);
    Frames(2);
    ASSERT_TRUE(AdsTestController::fullScreenAd().has_value());

    // While the rewarded video shows, an interstitial request is dropped with its callback.
    manager.SetAdsEnabled(true);
    manager.ShowInterstitialNoTimers("midgame");
    EXPECT_TRUE(log.Contains("Not showing interstitial! (Rewarded is showing now!)"));
    ASSERT_TRUE(AdsTestController::PressClose());
    Frames(2);
    // This flag belongs to the interstitial requested while ads were off. Its callback has not run
    // by the end of the test, so callers cannot rely on it to continue the game after such a
    // refusal.
    EXPECT_FALSE(closed);
}

// A label picks its unit; an event whose ad unit id merely contains the unit's id is the
// unit's own; a disposed unit ignores the SDK.
TEST_F(ManagerTest, LabelsPickUnitsAndEventsMatchIdsByContainment) {
    AdNetworksManager& manager = Ready();
    EXPECT_EQ(manager.GetInterstitial("midgame")->identifier(), kMidgameId);
    // An unknown label falls back to the same unit as an empty one, so a misspelt label shows a
    // different ad instead of failing.
    EXPECT_EQ(manager.GetInterstitial("nothing")->identifier(), kInterId);
    EXPECT_EQ(manager.GetInterstitial("")->identifier(), kInterId);

    AdNetworks::InterstitialAdUnit* midgame = manager.GetInterstitial("midgame");
    // The unit is put into the failed state first. It was loaded after Ready, so the event could
    // otherwise be ignored and the check would still pass.
    midgame->OnShowFailed();
    ASSERT_EQ(midgame->rawLoadStatus(), LoadStatus::failed);
    InterstitialEvents::OnAdLoaded().Raise(
        "mediated/" + std::string(kMidgameId) + "/v2",
        AdsTestController::AdInfoFor(AdFormat::Interstitial, kMidgameId));
    EXPECT_EQ(midgame->rawLoadStatus(), LoadStatus::loaded);

    // Fetched before Reset so that the disposed unit can still be reached and sent events
    // afterwards.
    auto settings = manager.adUnitsCurrent();
    manager.Reset();
    AdNetworks::MaxAdsInterstitialAdUnit& disposed = *settings->_interstitialUnits._adUnit;
    disposed.OnShowFailed();
    InterstitialEvents::OnAdLoaded().Raise(
        std::string(kInterId), AdsTestController::AdInfoFor(AdFormat::Interstitial, kInterId));
    EXPECT_EQ(disposed.rawLoadStatus(), LoadStatus::failed);
    // Longer than the 5 s the banner test allows before a retry, so a reload still pending from
    // before the disposal would show up here.
    Wait(6.0);
    EXPECT_EQ(disposed.rawLoadStatus(), LoadStatus::failed) << "no reload for a disposed unit";
}

TEST_F(ManagerTest, TheBiddingSdkIsSetUpOnceAtStartWithTheSettingsAppId) {
    // The override has to be in place before the component gets its first frame, which is when it
    // reads the setting.
    ASSERT_TRUE(engine::Settings::Override("ads.bidding.test_mode=true"));
    engine::log::Capture log;
    engine_.world().Create("AmazonIntergator").AddComponent<ads::AmazonIntergator>();
    Frames(1);
    EXPECT_EQ(sdk::bidding::TestController::appId(),
              engine::Settings::GetString("ads.bidding.app_id", "?"));
    EXPECT_EQ(sdk::bidding::TestController::mediationNetwork(), "max");
    EXPECT_TRUE(sdk::bidding::BiddingSdk::IsTestMode());
    std::vector<std::string> lines;
    for (const std::string& line : log.lines()) {
        // rfind with position 0 matches only at the start of the line, so it works as a prefix
        // test. Comparing the complete filtered list then proves both the order and that the setup
        // ran once.
        if (line.rfind("###AmazonInit: ", 0) == 0) lines.push_back(line);
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"###AmazonInit: Initializing...",
                                               "###AmazonInit: Initialized!",
                                               "###AmazonInit: Enable test mode and logging",
                                               "###AmazonInit: Is test mode: True"}));
}

TEST_F(ManagerTest, TheFirstRegisteredManagerStaysCurrent) {
    AdNetworksManager& manager = MakeManager(nullptr, false);
    EXPECT_EQ(AdNetworksManager::Current(), &manager);
    testing_support::ScriptedAds first, second;
    engine::log::Capture log;
    AdNetworksManager::SetCurrent(&first);
    AdNetworksManager::SetCurrent(&second);
    EXPECT_EQ(AdNetworksManager::Current(), &first);
    EXPECT_TRUE(log.Contains(
        "error: ###AdNetworks: CurrentManager alreday set to : (no object)   Can't set to "
        "(no object)"));
}

TEST_F(ManagerTest, TheOverlayIsAStripOfBannerHeightAtTheBannersEdge) {
    // The screen is set before the manager starts, so the overlay is laid out for these 1080 by
    // 1920 pixels at 160 dpi.
    engine::Screen::SetCurrent({1080, 1920, 160.0f, {}});
    AdNetworksManager& manager = Ready();
    EXPECT_TRUE(manager.IsBannerOverlayOn());
    Frames(3);
    engine::GameObject* strip = engine_.world().Find("ImageBannerOverlay");
    ASSERT_NE(strip, nullptr);
    const engine::Rect r = strip->GetComponent<engine::RectTransform>()->screenRect();
    EXPECT_NEAR(r.height, 49.96f, 0.01f);
    // Top edge plus height equals the screen height of 1920, so the strip ends at the bottom edge,
    // where the banner sits.
    EXPECT_NEAR(r.y + r.height, 1920.0f, 0.01f);
    EXPECT_EQ(r.width, 1080.0f);

    // Following the banner: off within a quarter of a second after it hides.
    manager.isShowBannerOverlayAlways = false;
    manager.ShowBanner("", "", false);
    Wait(0.3);
    // The second argument lets the search find inactive objects too. The pointer is kept because
    // the same canvas is checked again once it has been switched off.
    engine::GameObject* canvas = engine_.world().Find("BannerOverlayCanvas", true);
    EXPECT_TRUE(canvas->activeInHierarchy());
    manager.HideBanner();
    Wait(0.3);
    EXPECT_FALSE(canvas->activeInHierarchy());
}

}  // namespace

// The daily caps and the initializer chain over the real manager, consent service and VPN
// checker on the simulated clock: both orders of the VPN pass and the consent, a repeated
// request, a wrongly assigned target, two main controllers, the counter keys, capped requests,
// the day's wipe and the banner's fixed limit.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "ads/AdNetworksGDPRInitializer.h"
#include "ads/AdNetworksManagerCap.h"
#include "ads/AdNetworksManagerVpnInitializer.h"
#include "ads/AdnetworksManagerExpansionBase.h"
#include "ads/BannerAdUnit.h"
#include "engine/platform/DateTime.h"
#include "engine/platform/Http.h"
#include "kit/PrefsManager.h"
#include "kit/PrefsManagerCached.h"
#include "sdk/firebase/TestController.h"
#include "services/consent_config/GDPRConsent.h"
#include "services/telemetry/VpnCheckerController.h"
#include "tests/ads/AdsFixture.h"
#include "tests/support/Endpoints.h"

namespace {

using namespace ads_testing;
using ads::AdNetworksGDPRInitializer;
using ads::AdNetworksManagerCap;
using ads::AdNetworksManagerVpnInitializer;
using sdk::mediation::AdFormat;
using services::GDPRConsent;
using services::VpnCheckerController;

// A second extension that changes nothing, to stand beside the caps.
class PlainExtension : public ads::AdnetworksManagerExpansionBase<PlainExtension> {
  public:
    std::string_view _typeTargetManager() const override { return "AdNetworksManager"; }
};

// Adds to the ads fixture what the caps and the initializer chain need: endpoints that cannot
// answer, a network without a VPN, and a clock that is only overridden where a test does so.
// MakeChain builds the consent and VPN side, MakeCap the wrapper that counts shows, and Ready a
// manager with loaded units.
class Gating : public AdsFixture {
  protected:
    void SetUp() override {
        AdsFixture::SetUp();
        for (const testing_support::EndpointSetting& endpoint :
             testing_support::EndpointSettings()) {
            // Each endpoint keeps its path but moves to a closed loopback address, so requests
            // fail on this machine and no test depends on the network.
            ASSERT_TRUE(engine::Settings::Override(std::string(endpoint.key) + "=" +
                                                   testing_support::ClosedLoopbackBase() +
                                                   std::string(endpoint.path)));
        }
        ASSERT_TRUE(engine::Settings::Override("device.network_interfaces=lo,eth0"));
        // An empty start function, because the tests bring the SDK up through InitSdk.
        GDPRConsent::SetMediationStart([] {});
        sdk::firebase::TestController::Reset();
        // The cache is static, so counters of the previous test could outlive its preference file.
        kit::PrefsManagerCached::ClearCache();
        engine::DateTime::SetNowOverride(std::nullopt);
    }
    void TearDown() override {
        // The base TearDown clears the world too, but the components must be gone before HTTP and
        // the consent hook are taken away.
        engine_.world().Clear();
        engine::Http::Shutdown();
        GDPRConsent::SetMediationStart(nullptr);
        sdk::firebase::TestController::Reset();
        engine::DateTime::SetNowOverride(std::nullopt);
        AdsFixture::TearDown();
    }

    // The scene's chain: consent service and checker, then the consent link, then the head.
    void MakeChain() {
        consent = &engine_.world().Create("GDPRConsent").AddComponent<GDPRConsent>();
        checker =
            &engine_.world().Create("VpnCheckerController").AddComponent<VpnCheckerController>();
        engine::GameObject& gdpr = engine_.world().Create("AdNetworksGDPRInitializer");
        gdpr.SetActive(false);
        gdprLink = &gdpr.AddComponent<AdNetworksGDPRInitializer>();
        gdpr.SetActive(true);
        engine::GameObject& vpn = engine_.world().Create("AdNetworksManagerVpnInitializer");
        vpn.SetActive(false);
        vpnLink = &vpn.AddComponent<AdNetworksManagerVpnInitializer>();
        vpnLink->isAutoInitOnConditions = true;
        vpn.SetActive(true);
    }
    // The analytics answer is yes in both cases, so only the ads answer can turn
    // manager.gdprConsent() false.
    void Decide(bool ads) {
        consent->submitUserConsentAnalytics(true, false);
        consent->submitUserConsentAds(ads, false);
    }
    AdNetworksManagerCap& MakeCap() {
        engine::GameObject& object = engine_.world().Create("AdNetworksManagerCap");
        object.SetActive(false);
        auto& cap = object.AddComponent<AdNetworksManagerCap>();
        // Must be set before the object wakes, when the cap tries to register as the current
        // manager.
        cap.isMainAdsController = true;
        object.SetActive(true);
        return cap;
    }
    // The SDK up and the game's units initialised, loaded after a while.
    AdNetworksManager& Ready() {
        InitSdk();
        AdNetworksManager& manager = MakeManager(GameSettings());
        // Leaves time for the units to load; tests ask IsInterstitialLoaded afterwards without a
        // further wait for it.
        Wait(4.0);
        // EXPECT rather than ASSERT, which needs a function that returns void.
        EXPECT_TRUE(manager.IsInitialized());
        return manager;
    }
    // Raises the SDK's displayed event directly, so the cap counts a show although no ad is on the
    // screen. The tests call it after MakeCap and one frame, when the cap is listening.
    static void Displayed(const char* id, int times) {
        for (int i = 0; i < times; ++i)
            sdk::mediation::InterstitialEvents::OnAdDisplayed().Raise(
                std::string(id), AdsTestController::AdInfoFor(AdFormat::Interstitial, id));
    }

    // Null until MakeChain. The world owns the components, so these pointers dangle once it is
    // cleared.
    GDPRConsent* consent = nullptr;
    VpnCheckerController* checker = nullptr;
    AdNetworksGDPRInitializer* gdprLink = nullptr;
    AdNetworksManagerVpnInitializer* vpnLink = nullptr;
};

// Whichever comes first, each link passes the initialisation on once, and the units start
// once, with the player's own answer, only after the VPN test has passed.
TEST_F(Gating, EitherOrderOfTheVpnPassAndTheConsentInitialisesTheUnitsOnceWithTheRealConsent) {
    for (const bool consentFirst : {true, false}) {
        SCOPED_TRACE(consentFirst ? "consent first" : "VPN test first");
        engine::log::Capture log;
        InitSdk();
        // With its own start off, the manager can only be initialised by the chain.
        AdNetworksManager& manager = MakeManager(GameSettings(), /*autoInitialize=*/false);
        MakeChain();
        Frames(1);
        EXPECT_FALSE(manager.IsAdsAllowed()) << "nothing loads before the test";
        // Here the answer arrives before the check has passed, so it has to be kept until the VPN
        // link hands the request on.
        if (consentFirst) Decide(false);
        Wait(2.5);  // the first check passes: no VPN interface
        ASSERT_TRUE(checker->isTestPassed());
        EXPECT_TRUE(manager.IsAdsAllowed());
        if (consentFirst) {
            EXPECT_TRUE(manager.IsInitialized());
        } else {
            EXPECT_FALSE(manager.IsInitialized()) << "the consent is not known yet";
            EXPECT_TRUE(log.Contains(
                "###AdInit AdNetworksGDPRInitializer : cond: False initedAlre: False"));
            Decide(false);
            Frames(2);
        }
        EXPECT_TRUE(manager.IsInitialized());
        EXPECT_FALSE(manager.gdprConsent()) << "the player's answer, not the request's true";
        EXPECT_EQ(log.Count("### [ADS]: INIT Adnetworks..."), 1u);
        EXPECT_EQ(log.Count("###AdInit AdNetworksManagerVpnInitializer : Initalize... 2"), 1u);
        EXPECT_EQ(log.Count("###AdInit AdNetworksGDPRInitializer : Initalize... 2"), 1u);

        // A second request, and the consent announced again, only log.
        vpnLink->Initialize(nullptr, true);
        gdprLink->Initialize(true);
        consent->GetConsent();
        Wait(1.0);
        EXPECT_EQ(log.Count("### [ADS]: INIT Adnetworks..."), 1u);
        EXPECT_TRUE(log.Contains(
            "###AdInit AdNetworksManagerVpnInitializer : cond: True initedAlre: True"));
        // The second order needs its own manager and chain; the extra frame lets the destruction
        // finish before they are made.
        engine_.world().Clear();
        Frames(1);
    }
}

TEST_F(Gating, ATargetWithoutTheInterfaceIsReportedOnceAndTheManagerServesInstead) {
    AdNetworksManager& manager = Ready();
    // Starts after Ready, so the first initialisation is not captured and the INIT count of 1 at
    // the end is the restart alone.
    engine::log::Capture log;
    engine::GameObject& object = engine_.world().Create("PlainExtension");
    object.SetActive(false);
    auto& extension = object.AddComponent<PlainExtension>();
    extension.managerToUse = engine_.world().Create("NotAManager").ref();
    object.SetActive(true);
    EXPECT_EQ(extension.GetBanner(""), manager.GetBanner(""));
    EXPECT_TRUE(extension.IsInterstitialLoaded(""));
    EXPECT_EQ(log.Count("### YOU ASSIGNED WRONG IAdnetworksManager to PlainExtension !!!"), 1u);

    // An initializer whose target is not an initializer falls back alike.
    engine::GameObject& link = engine_.world().Create("AdNetworksGDPRInitializer");
    link.SetActive(false);
    auto& gdpr = link.AddComponent<AdNetworksGDPRInitializer>();
    gdpr.managerToUse = engine_.world().Create("NotAnInitializer").ref();
    link.SetActive(true);
    // The link passes a request on only once it has an answer. No consent service exists in this
    // test, so the answer is given directly.
    gdpr.OnGdprConsent(true);
    gdpr.Initialize(nullptr, true);
    EXPECT_TRUE(log.Contains(
        "### YOU ASSIGNED WRONG IAdnetworksInitializer to AdNetworksGDPRInitializer !!!"));
    EXPECT_EQ(log.Count("### [ADS]: INIT Adnetworks..."), 1u) << "the manager started again";
}

TEST_F(Gating, OfTwoMainControllersTheFirstSetUpIsCurrentAndTheSecondIsRefused) {
    Ready();
    engine::log::Capture log;
    AdNetworksManagerCap& cap = MakeCap();
    engine::GameObject& object = engine_.world().Create("PlainExtension");
    object.SetActive(false);
    object.AddComponent<PlainExtension>().isMainAdsController = true;
    object.SetActive(true);
    EXPECT_EQ(AdNetworksManager::Current(), &cap);
    EXPECT_TRUE(
        log.Contains("###AdNetworks: CurrentManager alreday set to : "
                     "AdNetworksManagerCap   Can't set to PlainExtension"));
    // The caps found the manager by its class name.
    ASSERT_NE(cap.managerToUse.get(), nullptr);
    EXPECT_EQ(cap.managerToUse.get()->name(), "AdNetworksManager");
    // With the cap gone, the real manager is current again, not the extension: having been turned
    // down once, it does not move up when the place becomes free.
    engine_.world().Destroy(cap.gameObject());
    Frames(1);
    EXPECT_EQ(AdNetworksManager::Current(), AdNetworksManager::instance())
        << "a destroyed wrapper leaves the registry";
}

TEST(CapKey, FirstSecondLastAndSecondToLastCharacters) {
    // ABCDEF gives A and B, then F and E, the end read backwards. In AB the same two characters
    // serve twice, hence ABBA, and a single character is too short for a key. Ids that agree in
    // those four places share a counter, as ABCDEF and ABXYEF would.
    const std::map<std::string, std::string> cases = {
        {"ABCDEF", "cnt_ABFE"}, {"AB", "cnt_ABBA"}, {"A", "cnt_unknown"}, {"", "cnt_unknown"}};
    for (const auto& [id, key] : cases) EXPECT_EQ(AdNetworksManagerCap::CounterKey(id), key) << id;
}

TEST_F(Gating, AnInterstitialAtItsRemoteCapIsRefusedWithItsLineAndNotShown) {
    // Fetched before the cap exists, so the limit of 2 is known from its first check.
    Remote({{std::string("adShowCap_") + kInterId, "2"}});
    Ready();
    AdNetworksManagerCap& cap = MakeCap();
    Frames(1);
    engine::log::Capture log;
    const std::string tag = ads::AdNetworksHelper::Tag(kInterId);
    Displayed(kInterId, 1);
    EXPECT_EQ(AdNetworksManagerCap::Count(kInterId), 1);
    EXPECT_TRUE(log.Contains("###ADSCOUNTER Inter " + tag + " showed 1 times! Cap: 2"));
    // One show is below the cap of 2, so the unit still counts as loaded; the second show reaches
    // the cap and the answer turns false.
    EXPECT_TRUE(cap.IsInterstitialLoaded(""));

    Displayed(kInterId, 1);
    EXPECT_FALSE(cap.IsInterstitialLoaded(""));
    EXPECT_TRUE(log.Contains("###ADSCOUNTER Inter " + tag + " not loaded cuz cap 2"));
    // The request goes through Current, which is the cap here; asking the manager directly would
    // bypass the count.
    AdNetworksManager::Current()->ShowInterstitial("");
    Frames(2);
    EXPECT_TRUE(log.Contains("###AdExp AdNetworksManagerCap  : ###ADSCOUNTER Can't show inter " +
                             tag + " cuz cap 2"));
    EXPECT_FALSE(sdk::mediation::MediationAds::IsFullScreenAdShowing());
    // The other interstitial keeps its own count and the default cap.
    EXPECT_TRUE(cap.IsInterstitialLoaded("midgame"));
    // Two shows of one unit list its key once, so the string is ",cnt_ad20". The midgame unit was
    // asked about but not displayed and has no entry.
    EXPECT_EQ(kit::PrefsManager::GetString("adnmc_keys"),
              "," + AdNetworksManagerCap::CounterKey(kInterId));
}

TEST_F(Gating, ANewDayWipesEveryCountedKeyButNoneIsWipedBeforeAWipeTimeIsStored) {
    Ready();
    // 2024-03-10 12:00 UTC.
    const std::int64_t day = engine::DateTime::FromUnixSeconds(1710072000).ticks;
    engine::DateTime::SetNowOverride(day);
    AdNetworksManagerCap& cap = MakeCap();
    Frames(1);
    Displayed(kInterId, 3);
    Displayed(kMidgameId, 1);
    // Without a stored time there is nothing to compare the day with, so the counts stay, and the
    // check does not store one either.
    cap.CheckReset();
    EXPECT_EQ(AdNetworksManagerCap::Count(kInterId), 3) << "no wipe time stored yet";
    EXPECT_FALSE(kit::PrefsManager::HasKey("adnmc_time"));

    // The next day: a wipe, once a wipe time exists.
    AdNetworksManagerCap::ForceWipeOnNextCheck();
    engine::log::Capture log;
    // The clock still says noon of the same day; ForceWipeOnNextCheck alone makes this check wipe.
    cap.CheckReset();
    EXPECT_TRUE(log.Contains("###ADSCOUNTER Wipe"));
    EXPECT_EQ(AdNetworksManagerCap::Count(kInterId), 0);
    EXPECT_EQ(AdNetworksManagerCap::Count(kMidgameId), 0);
    // The key list goes along with the counters it names, so the next show starts a new one.
    EXPECT_FALSE(kit::PrefsManager::HasKey("adnmc_keys"));
    EXPECT_FALSE(kit::PrefsManagerCached::HasKey(AdNetworksManagerCap::CounterKey(kInterId)));

    // Later the same day nothing more; the day after, the check every 120 s wipes.
    Displayed(kInterId, 1);
    engine::DateTime::SetNowOverride(day + engine::DateTime::kTicksPerSecond * 3600);
    cap.CheckReset();
    EXPECT_EQ(AdNetworksManagerCap::Count(kInterId), 1);
    engine::DateTime::SetNowOverride(day + engine::DateTime::kTicksPerDay);
    // No explicit CheckReset here: 121 s is just over one period, so the cap's own check has run
    // by now.
    Wait(121.0);
    EXPECT_EQ(AdNetworksManagerCap::Count(kInterId), 0);
}

TEST_F(Gating, ABannerIsShownBelow999ShowsWhateverItsRemoteCap) {
    Ready();
    AdNetworksManagerCap& cap = MakeCap();
    Frames(1);
    const std::string key = AdNetworksManagerCap::CounterKey(kBannerId);
    const std::string tag = ads::AdNetworksHelper::Tag(kBannerId);
    engine::log::Capture log;
    // Writes the counter directly instead of raising 999 events. The two values sit on either side
    // of the limit: 999 is refused, 998 is shown.
    kit::PrefsManagerCached::SetInt(key, 999);
    cap.ShowBanner("", "", true);
    EXPECT_TRUE(log.Contains("###ADSCOUNTER Can't show banner " + tag + " cuz cap 999999"));
    // The manager's own line is absent, so the request stopped at the cap.
    EXPECT_FALSE(log.Contains("### [ADS]: Show Banner"));

    kit::PrefsManagerCached::SetInt(key, 998);
    cap.ShowBanner("", "", true);
    EXPECT_TRUE(
        log.Contains("###ADSCOUNTER Showing banner " + tag + " with counter 998 ... cap: 999999"));
    // Gives the banner time to load before the manager itself, not the cap, is asked whether it
    // shows.
    Wait(4.0);
    EXPECT_TRUE(AdNetworksManager::instance()->IsBannerShowing());
}

}  // namespace

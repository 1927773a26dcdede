#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ads/AdNetworksManager.h"
#include "ads/AdsIntervals.h"
#include "ads/AdsSettings.h"
#include "ads/LoadingScreenPopup.h"
#include "ads/MaxAmazonDependentCaller.h"
#include "ads/Placements.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/platform/Application.h"
#include "engine/platform/Log.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Settings.h"
#include "engine/ui/Screen.h"
#include "engine/ui/UiBuild.h"
#include "sdk/bidding/BiddingSdk.h"
#include "sdk/firebase/RemoteConfig.h"
#include "sdk/firebase/TestController.h"
#include "sdk/mediation/MediationAds.h"
#include "sdk/mediation/MediationSdk.h"
#include "sdk/native_dialogs/NativeDialogs.h"
#include "services/consent_config/FirebaseInitializer.h"
#include "services/consent_config/FirebaseRemoteConfigController.h"
#include "tests/support/ShippedSettings.h"
#include "tests/support/TempDir.h"

namespace ads_testing {

namespace AdNetworks = ads::AdNetworks;
using AdNetworks::LoadStatus;
using ads::AdNetworksManager;
using sdk::mediation::AdsTestController;

// These ids must differ in their last two characters. The daily cap builds its counter key from an
// id's first two characters and its last two in reverse, which gives cnt_ad10, cnt_ad20, cnt_ad30
// and cnt_ad40 here; ids with the same key would share one count.
inline constexpr const char* kBannerId = "ad-banner-5f3a0001";
inline constexpr const char* kInterId = "ad-inter-9c210002";
inline constexpr const char* kMidgameId = "ad-midgame-77d00003";
inline constexpr const char* kRewardedId = "ad-rewarded-4b1e0004";

// A data folder, a preference store, a 420-dpi portrait screen, the SDK stand-ins reset with
// the shipped settings, and the mediation SDK initialised. The ad code's process-wide state
// starts afresh.
class AdsFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::log::SetQuiet(true);
        // The preference file lies inside the data folder, so the folder is set up first.
        ASSERT_TRUE(engine::Application::UseDataFolder(dir_ / "data").ok());
        ASSERT_TRUE(engine::Prefs::Open(dir_ / "data" / "prefs.sqlite").ok());
        ASSERT_TRUE(testing_support::LoadShippedSettings());
        // Follows the load, so the shipped value cannot replace it.
        ASSERT_TRUE(engine::Settings::Override("device.network_reachability=wifi"));
        engine::Screen::SetCurrent({1080, 1920, 420.0f, {}});
        sdk::mediation::TestController::Reset();
        // Comes after Reset so that the reset cannot undo it; with no start-up time, InitSdk gets
        // by with two frames.
        sdk::mediation::TestController::SetInitSeconds(0.0);
        AdsTestController::Reset();
        sdk::bidding::TestController::Reset();
        AdNetworks::AdsIntervals::ResetForTests();
        AdNetworks::IntervalsSettings::ResetForTests();
        ads::Placements::ResetForTests();
        ads::MaxAmazonDependentCaller::ResetForTests();
    }
    void TearDown() override {
        engine_.world().Clear();
        AdsTestController::Reset();
        sdk::bidding::TestController::Reset();
        sdk::mediation::TestController::Reset();
        // The current manager is static and would otherwise carry over to the next test.
        AdNetworksManager::SetCurrentForTests(nullptr);
        engine::Time::SetTimeScale(1.0);
        engine::Prefs::Close();
        engine::Screen::SetCurrent(engine::Screen{});
        engine::Settings::Reset();
        engine::log::SetQuiet(false);
    }

    void InitSdk() {
        sdk::mediation::MediationSdk::InitializeSdk();
        engine_.StepFrames(2);
        // A failed ASSERT returns from this helper only; the calling test goes on.
        ASSERT_TRUE(sdk::mediation::MediationSdk::IsInitialized());
    }

    // One unit of each format with an id, and the "midgame" interstitial.
    static std::shared_ptr<AdNetworks::AdsSettings> GameSettings() {
        auto settings = std::make_shared<AdNetworks::AdsSettings>();
        settings->_bannerUnits._adUnit->identifierAndroid = kBannerId;
        settings->_interstitialUnits._adUnit->identifierAndroid = kInterId;
        auto midgame = std::make_shared<AdNetworks::MaxAdsInterstitialAdUnit>();
        midgame->_name = "midgame";
        midgame->identifierAndroid = kMidgameId;
        settings->_interstitialUnits._adUnitsCustom.push_back(midgame);
        settings->_rewardedVideoUnits._adUnit->identifierAndroid = kRewardedId;
        return settings;
    }

    // The manager as the scene makes it: configured, then woken. The game's own SDK start is
    // left out unless a test asks for it (the fixture initialises the SDK itself).
    AdNetworksManager& MakeManager(std::shared_ptr<AdNetworks::AdsSettings> settings,
                                   bool autoInitialize = true) {
        engine::GameObject& object = engine_.world().Create("AdNetworksManager");
        // On an active object the new component would wake at once, before the two fields below
        // are set.
        object.SetActive(false);
        auto& manager = object.AddComponent<AdNetworksManager>();
        manager.settingsDefault = std::move(settings);
        manager.autoInitialize = autoInitialize;
        object.SetActive(true);
        return manager;
    }

    // A loading screen with a panel and a countdown label, as the scene builds one.
    ads::LoadingScreenPopup& MakeLoadingScreen() {
        engine::GameObject& canvas = engine::ui::CreateCanvas(engine_.world(), "LoadingCanvas", 76);
        auto& screen = canvas.AddComponent<ads::LoadingScreenPopup>();
        engine::GameObject& panel = engine::ui::CreateChild(canvas, "LoadingScreenPopup");
        engine::GameObject& count = engine::ui::CreateChild(panel, "LabelAdsBreakCountdown");
        screen._panel = panel.ref();
        screen._textCountdown =
            engine::MakeRef(&engine::ui::AddLabel(count, "", 120, engine::colors::kWhite));
        panel.SetActive(false);
        return screen;
    }

    // The scene's remote-configuration service, fetched with these values.
    void Remote(std::map<std::string, std::string> values) {
        // The outcome is scripted before the components exist, because they start the fetch
        // themselves.
        sdk::firebase::TestController::ScriptNextFetch(
            sdk::firebase::FetchOutcome::Succeeds(std::move(values)));
        engine::GameObject& object = engine_.world().Create("Firebase");
        object.AddComponent<services::FirebaseInitializer>();
        auto& remote = object.AddComponent<services::FirebaseRemoteConfigController>();
        // The fetch depends on worker threads, so each round steps a frame and then waits for
        // them. Ten rounds without an update fail the assertion below instead of looping forever.
        for (int i = 0; i < 10 && !remote.isUpdated(); ++i) {
            Frames(1);
            sdk::firebase::TestController::WaitForWorkers();
        }
        ASSERT_TRUE(remote.isUpdated());
    }

    // The platform's dialogs, for the "ads are not ready" message.
    void MakeNativeDialogs() {
        sdk::native_dialogs::CreateNativeDialogs(
            engine::ui::CreateCanvas(engine_.world(), "NativeDialogCanvas", 80));
    }

    // Events the analytics stand-in received, in order.
    std::vector<nlohmann::ordered_json> AnalyticsEvents(const std::string& name) const {
        std::vector<nlohmann::ordered_json> events;
        // Without a file the stream fails to open, the loop body never runs and the result is
        // empty.
        std::ifstream in(dir_ / "data" / "analytics.jsonl");
        for (std::string line; std::getline(in, line);) {
            // With exceptions off, a line that is not valid JSON comes back discarded and is
            // skipped.
            nlohmann::ordered_json event = nlohmann::ordered_json::parse(line, nullptr, false);
            if (!event.is_discarded() && event.value("name", "") == name) events.push_back(event);
        }
        return events;
    }

    void Wait(double seconds) { engine_.StepSeconds(seconds); }
    void Frames(int n) { engine_.StepFrames(n); }
    // One frame exactly `seconds` long.
    void LongFrame(double seconds) {
        // The whole time passes before a single step, so a test can place a frame exactly: two
        // frames of 45 s land on 90 s.
        engine_.simulatedClock()->Advance(seconds);
        engine_.Step();
    }

    // Declared before engine_ and so destroyed after it: the folder outlives the engine that works
    // in it.
    testing_support::TempDir dir_;
    engine::Engine engine_;
};

}  // namespace ads_testing

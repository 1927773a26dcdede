#include "scene/GameAds.h"

#include <cmath>
#include <string>

#include "ads/AdNetworksGDPRInitializer.h"
#include "ads/AdNetworksManager.h"
#include "ads/AdNetworksManagerCap.h"
#include "ads/AdNetworksManagerVpnInitializer.h"
#include "ads/AdsSettings.h"
#include "ads/AmazonIntergator.h"
#include "ads/LoadingScreenPopup.h"
#include "ads/UIRotate.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/platform/Settings.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/UiBuild.h"
#include "game/screens/ThemePainter.h"
#include "sdk/mediation/MediationAds.h"

namespace scene {
namespace {

using engine::GameObject;
using engine::Settings;
using Role = game::ThemeRole;
namespace ui = engine::ui;

// Above dialogs and toasts, beneath the SDK's full-screen ads (75) and native dialogs (80).
constexpr int kLoadingScreenOrder = 72;
constexpr int kSpinnerDots = 10;

// The intervals and the ads-break countdown of an interstitial unit, from ads.<prefix>.*.
void Interstitial(ads::AdNetworks::InterstitialAdUnit& unit, const std::string& prefix) {
    unit._isShowAdsBreakPopup = Settings::GetBool(prefix + ".ads_break", false);
    ads::AdNetworks::IntervalsSetting& rule = unit.intervals.intervals;
    rule.delayFirst = static_cast<float>(Settings::GetDouble(prefix + ".first_delay", -1.0));
    rule.delayBetweenAds = static_cast<float>(Settings::GetDouble(prefix + ".delay", 60.0));
    rule.isRemote = true;
    rule.isRemoteFirst = true;
}

}  // namespace

std::shared_ptr<ads::AdNetworks::AdsSettings> GameAdsSettings() {
    auto settings = std::make_shared<ads::AdNetworks::AdsSettings>();
    auto& banner = *settings->_bannerUnits._adUnit;
    banner.identifierAndroid = Settings::GetString("ads.banner_unit_id", "");
    banner.adPosition = ads::AdNetworks::BannerAdUnit::Position::Bottom;
    banner.isShowOnLoad = true;  // from launch, and again after every initialisation

    auto& interstitial = *settings->_interstitialUnits._adUnit;
    interstitial.identifierAndroid = Settings::GetString("ads.interstitial_unit_id", "");
    Interstitial(interstitial, "ads.interstitial");

    auto midgame = std::make_shared<ads::AdNetworks::MaxAdsInterstitialAdUnit>();
    midgame->_name = "midgame";
    midgame->identifierAndroid = Settings::GetString("ads.midgame_unit_id", "");
    Interstitial(*midgame, "ads.midgame");
    settings->_interstitialUnits._adUnitsCustom.push_back(midgame);

    settings->_rewardedVideoUnits._adUnit->identifierAndroid =
        Settings::GetString("ads.rewarded_unit_id", "");
    return settings;
}

void BuildAds(engine::World& world, game::ThemePainter& colours) {
    // The manager and the bidding set-up are services: a later scene finds them alive.
    if (world.FindObjectOfType<ads::AdNetworksManager>() == nullptr) {
        GameObject& object = world.Create("AdNetworksManager");
        object.SetActive(false);  // configured before it wakes
        auto& manager = object.AddComponent<ads::AdNetworksManager>();
        manager.settingsDefault = GameAdsSettings();
        // The units come up once, through the chain below: after the VPN test has passed and
        // with the player's own consent, never with a consent the player has not given.
        manager.autoInitialize = false;
        manager._isLog = Settings::GetBool("ads.log", true);
        object.SetActive(true);
    }
    BuildAdsGating(world);
    if (world.FindObjectOfType<ads::AmazonIntergator>() == nullptr) {
        world.Create("AmazonIntergator").AddComponent<ads::AmazonIntergator>();
    }
    if (ads::LoadingScreenPopup::instance() == nullptr) BuildLoadingScreen(world, colours);
}

void BuildAdsGating(engine::World& world) {
    // The daily caps wrap the manager, and the game's calls go through them.
    if (world.FindObjectOfType<ads::AdNetworksManagerCap>() == nullptr) {
        GameObject& object = world.Create("AdNetworksManagerCap");
        object.SetActive(false);
        auto& cap = object.AddComponent<ads::AdNetworksManagerCap>();
        cap.isMainAdsController = true;
        cap.isLog = Settings::GetBool("ads.log", true);
        object.SetActive(true);
    }
    // The chain: the VPN test, then the consent, then the manager. The consent link exists
    // first, so the VPN link finds it by name when it wakes. Nobody asks the VPN link, so it
    // passes the initialisation on as soon as the test passes; the consent link waits for that
    // request (set, it would start the units as soon as the consent is known).
    if (world.FindObjectOfType<ads::AdNetworksGDPRInitializer>() == nullptr) {
        GameObject& object = world.Create("AdNetworksGDPRInitializer");
        object.SetActive(false);
        auto& consent = object.AddComponent<ads::AdNetworksGDPRInitializer>();
        consent.isAutoInitOnConditions = false;
        consent.isLog = Settings::GetBool("ads.log", true);
        object.SetActive(true);
    }
    if (world.FindObjectOfType<ads::AdNetworksManagerVpnInitializer>() == nullptr) {
        GameObject& object = world.Create("AdNetworksManagerVpnInitializer");
        object.SetActive(false);
        auto& vpn = object.AddComponent<ads::AdNetworksManagerVpnInitializer>();
        vpn.isAutoInitOnConditions = true;
        vpn.isLog = Settings::GetBool("ads.log", true);
        object.SetActive(true);
    }
}

ads::LoadingScreenPopup& BuildLoadingScreen(engine::World& world, game::ThemePainter& colours) {
    GameObject& canvas =
        ui::CreateCanvas(world, "LoadingScreenCanvas", kLoadingScreenOrder, {1080, 1920}, 0.0f);
    canvas.GetComponent<engine::CanvasScaler>()->SetScreenMatchMode(
        engine::ScreenMatchMode::Expand);
    auto& screen = canvas.AddComponent<ads::LoadingScreenPopup>();

    GameObject& panel = ui::CreateChild(canvas, "LoadingScreenPopup");
    ui::Stretch(panel);
    colours.Add(ui::AddImage(panel, {}), Role::Scrim);  // takes the taps meant for the game

    GameObject& card = ui::CreateChild(panel, "LoadingScreenCard");
    ui::Place(card, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {560, 560});
    colours.Add(ui::AddImage(card, {}, engine::ShapeKind::RoundedRectangle, 48.0f), Role::Card);

    // Dots on a ring, fading along it, turned by UIRotate.
    GameObject& spinner = ui::CreateChild(card, "Spinner");
    ui::Place(spinner, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 40}, {300, 300});
    spinner.AddComponent<ads::UIRotate>();
    constexpr float kPi = 3.14159265f;
    for (int i = 0; i < kSpinnerDots; ++i) {
        const float angle = 2.0f * kPi * static_cast<float>(i) / kSpinnerDots;
        GameObject& dot = ui::CreateChild(spinner, "Dot" + std::to_string(i));
        ui::Place(dot, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f},
                  {120.0f * std::sin(angle), 120.0f * std::cos(angle)}, {40, 40});
        colours.Add(ui::AddImage(dot, {}, engine::ShapeKind::Circle), Role::Accent);
        dot.AddComponent<engine::CanvasGroup>().SetAlpha(1.0f - 0.85f * i / kSpinnerDots);
    }

    GameObject& count = ui::CreateChild(card, "LabelAdsBreakCountdown");
    ui::Place(count, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 40}, {200, 180});
    engine::Label& number =
        ui::AddLabel(count, "", 110, {}, engine::TextAnchor::MiddleCenter, true);
    colours.Add(number, Role::CardText);

    GameObject& caption = ui::CreateChild(card, "LabelLoadingAd");
    ui::Place(caption, {0, 0}, {1, 0}, {0.5f, 0}, {0, 50}, {0, 70});
    engine::Label& text = ui::AddLabel(caption, "Ad coming up", 44, {});
    colours.Add(text, Role::Muted);

    screen._panel = panel.ref();
    screen._textCountdown = engine::MakeRef(&number);
    screen._isTimeStop = false;  // the flow's cover stands the clock; the spinner turns
    panel.SetActive(false);
    return screen;
}

bool AdCoversTheGame() {
    const ads::LoadingScreenPopup* screen = ads::LoadingScreenPopup::instance();
    return (screen != nullptr && screen->State()) ||
           sdk::mediation::MediationAds::IsFullScreenAdShowing();
}

}  // namespace scene

// The consent panel in the real game scene: it covers the board until answered, keeps the
// back key, stores the answer, shows its partner lines as links only where they hold an
// address, and lays its long body out for scrolling.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ads/AdNetworksManager.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/platform/Application.h"
#include "engine/platform/Device.h"
#include "engine/platform/Http.h"
#include "engine/platform/Log.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Settings.h"
#include "engine/render/TextRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Toggle.h"
#include "game/board/GameFlow.h"
#include "game/board/GameManager.h"
#include "game/screens/MainMenu.h"
#include "game/screens/ThemeManager.h"
#include "game/screens/ThemePainter.h"
#include "scene/GameScene.h"
#include "sdk/engine_analytics/EngineAnalytics.h"
#include "sdk/mediation/MediationSdk.h"
#include "services/consent_config/GDPRConsent.h"
#include "services/consent_config/GDPRPanel.h"
#include "services/consent_config/GdprLinkButton.h"
#include "tests/support/GameSceneData.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/ScriptedAds.h"
#include "tests/support/TempDir.h"
#include "tests/support/Transfers.h"

namespace {

constexpr const char* kDocumentPath = "/gdpr_consent_games_2/gdpr_game_data_qvx.json";

class ConsentPanelTest : public ::testing::Test {
  protected:
    void SetUp() override {
        server.server().Get(kDocumentPath, [this](const httplib::Request&, httplib::Response& r) {
            r.set_content(body, "application/json");
        });
        ASSERT_TRUE(server.Start());
        ASSERT_TRUE(
            testing_support::OpenGameData(dir.path(), "consent-device", NINEFOLD_SOURCE_ROOT).ok());
        engine::log::SetQuiet(true);
        engine::Settings::LoadJson(
            {{"device", {{"network_reachability", "wifi"}, {"browser_command", ""}}},
             {"endpoints", {{"consent_document", server.Url(kDocumentPath)}}},
             {"shell", {{"remote_text_url", server.Url("/games/sudoku_analytic.txt")}}},
             {"sdk", {{"mediation", {{"consent_dialog_state", "applies"}}}}}});
        ads::AdNetworksManager::SetCurrentForTests(&ads);
        // Real fonts: wrapped texts are as tall as their lines, as on a device.
        engine::Label::SetTextMeasurer(&text_);
    }
    void TearDown() override {
        ads::AdNetworksManager::SetCurrentForTests(nullptr);
        world().Clear();
        engine::Label::SetTextMeasurer(nullptr);
        sdk::mediation::TestController::Reset();
        sdk::engine_analytics::EngineAnalytics::ResetForTests();
        engine::Http::Shutdown();
        engine::Prefs::Close();
        engine::Settings::Reset();
        engine::Device::ResetForTests();
        engine::Input::Reset();
        engine::Application::ResetQuit();
        engine::log::SetQuiet(false);
    }

    // The scene with a Medium game under way and the panel up over it.
    void Start() {
        world().LoadSceneNow(scene::GameScene());
        Run(0.5);
        game::MainMenu::intance->StartMediumGame();
        game::MainMenu::intance->CloseNewMenu();
        Run(1.0);
        ASSERT_NE(Panel(), nullptr);
        ASSERT_TRUE(Panel()->isShown());
    }

    // Frames wait for a transfer under way, so simulated time never outruns the server.
    void Run(double seconds) { testing_support::RunFramesAfterTransfers(engine_, seconds); }
    void Back() { testing_support::PressBack(engine_); }

    engine::World& world() { return engine_.world(); }
    engine::GameObject& Object(const std::string& name) {
        engine::GameObject* object = world().Find(name, true);
        EXPECT_NE(object, nullptr) << name;
        return *object;
    }
    engine::Rect RectOf(const std::string& name) {
        return Object(name).GetComponent<engine::RectTransform>()->worldRect();
    }
    services::GDPRPanel* Panel() { return world().FindObjectOfType<services::GDPRPanel>(true); }

    engine::TextRenderer text_{engine::TextRenderer::FontPathsFromSettings()};
    testing_support::TempDir dir;
    testing_support::LoopbackServer server;
    testing_support::ScriptedAds ads;
    engine::Engine engine_;
    std::string body = R"({"data": [
      {"name": "main_text", "text": "Main words."},
      {"name": "analytics_text", "text": "Analytics words."},
      {"name": "ads_text", "text": "Ads words."},
      {"name": "links_to_partners", "text": "Links:\r\nhttps://one.example/privacy\r\n\r\nBye"}]})";
};

TEST_F(ConsentPanelTest, ThePanelCoversTheBoardUntilAnsweredAndKeepsTheBackKey) {
    Start();
    for (const char* name : {"GDPRPanel", "LabelGDPRMain", "ToggleGDPRAnalytics", "ToggleGDPRAds",
                             "ButtonGDPRAccept"}) {
        EXPECT_TRUE(Object(name).activeInHierarchy()) << name;
    }
    EXPECT_EQ(Object("LabelGDPRMain").GetComponent<engine::Label>()->text(), "Main words.");
    engine::Toggle& adsToggle = *Object("ToggleGDPRAds").GetComponent<engine::Toggle>();
    EXPECT_TRUE(adsToggle.isOn());
    EXPECT_TRUE(Object("ToggleGDPRAnalytics").GetComponent<engine::Toggle>()->isOn());
    game::GameFlow& flow = *game::GameFlow::Current();
    EXPECT_EQ(flow.CoverName(), "consent panel");
    EXPECT_FALSE(flow.AcceptsEntry());

    // Twice within the quit window: a press the panel did not take would quit the game.
    Back();
    Back();
    EXPECT_FALSE(engine::Application::IsQuitRequested());
    EXPECT_TRUE(Panel()->isShown());

    adsToggle.SetIsOn(false);
    Object("ButtonGDPRAccept").GetComponent<engine::Button>()->Press();
    Run(0.2);
    EXPECT_FALSE(Panel()->isShown());
    EXPECT_NE(flow.CoverName(), "consent panel");
    EXPECT_EQ(engine::Prefs::GetInt("_isConsentSaved", -1), 1);
    EXPECT_EQ(engine::Prefs::GetInt("_isAdsEnabledLastTime", -1), 0);
    EXPECT_EQ(engine::Prefs::GetInt("_isAnalyticsEnabledLastTime", -1), 1);
    const services::GDPRConsent& consent = *services::GDPRConsent::live();
    EXPECT_FALSE(consent.IsConsentAds());
    EXPECT_TRUE(consent.IsConsentAnalytics());
}

TEST_F(ConsentPanelTest, PartnerLinesReadAsLinksOnlyWhereTheyHoldAnAddress) {
    Start();
    const auto& rows = Panel()->rows();
    ASSERT_EQ(rows.size(), 4u);
    const game::Theme& theme = game::ThemeManager::Current();
    const std::vector<bool> links = {false, true, false, false};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto& row = *rows[i]->GetComponent<services::GdprLinkButton>();
        EXPECT_EQ(row.isLink, links[i]) << row.t->text();
        EXPECT_EQ(row.t->color(), game::ColourOf(theme, links[i] ? game::ThemeRole::Accent
                                                                 : game::ThemeRole::CardText))
            << row.t->text();
    }
    engine::log::Capture log;
    rows[1]->GetComponent<engine::Button>()->Press();
    rows[0]->GetComponent<engine::Button>()->Press();
    EXPECT_EQ(log.lines(), std::vector<std::string>{"OpenURL: https://one.example/privacy"});

    // Made after the scene, the rows still follow the theme.
    game::ThemeManager::intance->themeToggles[1]->SetIsOn(true);
    EXPECT_EQ(rows[1]->GetComponent<services::GdprLinkButton>()->t->color(),
              game::ColourOf(game::ThemeManager::Current(), game::ThemeRole::Accent));
}

// The built-in texts are far longer than the card: the content starts at the top of the
// viewport, stacks its parts without overlap and is as tall as they are, so a scroll view
// over it reaches the last line.
TEST_F(ConsentPanelTest, TheLongBodyIsLaidOutForScrollingBetweenTitleAndButton) {
    body = "not a document";
    Start();
    Run(0.1);
    const engine::Rect viewport = RectOf("Viewport");
    // "Content" is also the game column's name: this one is the viewport's.
    engine::GameObject& column = *Object("Viewport").FindChild("Content");
    const engine::Rect content = column.GetComponent<engine::RectTransform>()->worldRect();
    EXPECT_GT(viewport.y, RectOf("ButtonGDPRAccept").yMax());
    EXPECT_LT(viewport.yMax(), RectOf("LabelGDPRTitle").y);
    EXPECT_NEAR(content.yMax(), viewport.yMax(), 0.5f);
    EXPECT_GT(content.height, viewport.height + 100.0f)
        << "the built-in texts overflow: it scrolls";

    float top = content.yMax();
    int parts = 0;
    for (std::size_t i = 0; i < column.childCount(); ++i) {
        engine::GameObject& part = column.GetChild(i);
        if (part.name() == "InputGDPRLinks") continue;
        const engine::Rect r = part.GetComponent<engine::RectTransform>()->worldRect();
        EXPECT_LE(r.yMax(), top + 0.5f) << part.name() << " overlaps the part above";
        EXPECT_GT(r.height, 0.0f) << part.name();
        top = r.y;
        ++parts;
    }
    EXPECT_EQ(parts, 6);
    EXPECT_NEAR(top, content.y, 0.5f) << "the content ends with its last part";
    const engine::Rect links = RectOf("Links");
    const auto& rows = Panel()->rows();
    ASSERT_EQ(rows.size(), 25u);
    EXPECT_NEAR(rows.back()->GetComponent<engine::RectTransform>()->worldRect().y, links.y, 0.5f);
}

}  // namespace

// A document of a hundred thousand empty partner lines is shown as a bounded list, with a
// line saying so, instead of a hundred thousand screen objects.
TEST_F(ConsentPanelTest, AHugePartnerListIsCutToABoundedNumberOfRows) {
    body = nlohmann::json{{"data",
                           {{{"name", "links_to_partners"}, {"text", std::string(100000, '\n')}}}}}
               .dump();
    engine::log::Capture log;
    Start();
    EXPECT_EQ(Panel()->rows().size(), 200u);
    EXPECT_EQ(log.Count("the partner list has 100001 lines; the first 200 are shown"), 1u);
}

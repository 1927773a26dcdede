#include "game/screens/ThemeManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/platform/Log.h"
#include "engine/platform/Prefs.h"
#include "engine/ui/Image.h"
#include "engine/ui/Toggle.h"
#include "game/board/Theme.h"
#include "tests/support/TempDir.h"

namespace {

using engine::Color;
using engine::Prefs;
using game::Theme;
using game::ThemeManager;

// WCAG 2 relative luminance and contrast ratio.
double Channel(float c) {
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}
double Luminance(const Color& c) {
    return 0.2126 * Channel(c.r) + 0.7152 * Channel(c.g) + 0.0722 * Channel(c.b);
}
double Contrast(const Color& a, const Color& b) {
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TEST(ThemeContrast, KnownRatios) {
    EXPECT_NEAR(Contrast(engine::colors::kBlack, engine::colors::kWhite), 21.0, 1e-6);
    EXPECT_NEAR(Contrast(Color::Hex(0x777777), engine::colors::kWhite), 4.48, 0.01);
}

TEST(ThemeContrast, EveryDigitReadsOnEveryBackgroundItCanHave) {
    struct Pair {
        const char* what;
        Color Theme::*digit;
        Color Theme::*background;
    };
    // The backgrounds each digit colour can meet on the board: a clue or a right entry is never
    // drawn on the wrong-digit background, notes only sit in empty cells.
    const std::vector<Pair> pairs = {
        {"clue on normal", &Theme::defultNumColor, &Theme::boxNormalColor},
        {"clue on selected", &Theme::defultNumColor, &Theme::boxSelectedColor},
        {"clue on highlight", &Theme::defultNumColor, &Theme::boxHighlight},
        {"entry on normal", &Theme::rightNumColor, &Theme::boxNormalColor},
        {"entry on selected", &Theme::rightNumColor, &Theme::boxSelectedColor},
        {"entry on highlight", &Theme::rightNumColor, &Theme::boxHighlight},
        {"wrong on normal", &Theme::wroungNumColor, &Theme::boxNormalColor},
        {"wrong on selected", &Theme::wroungNumColor, &Theme::boxSelectedColor},
        {"wrong on highlight", &Theme::wroungNumColor, &Theme::boxHighlight},
        {"wrong on wrong background", &Theme::wroungNumColor, &Theme::boxWithWorngNum},
        {"notes on normal", &Theme::hintNumColor, &Theme::boxNormalColor},
        {"notes on selected", &Theme::hintNumColor, &Theme::boxSelectedColor},
        {"notes on highlight", &Theme::hintNumColor, &Theme::boxHighlight},
        {"dark elements on light", &Theme::darkColor, &Theme::lightColor},
    };
    const auto& themes = ThemeManager::BuiltInThemes();
    for (std::size_t t = 0; t < themes.size(); ++t) {
        for (const Pair& p : pairs) {
            const double ratio = Contrast(themes[t].*p.digit, themes[t].*p.background);
            EXPECT_GE(ratio, 4.5) << "theme " << t << ": " << p.what;
        }
        EXPECT_EQ(themes[t].defultNumColor.a, 1.0f);
        EXPECT_NE(themes[t].defultNumColor, themes[t].rightNumColor) << "clues stand apart";
    }
    // Each toggle shows its theme's lightColor, so the three swatches must differ.
    EXPECT_NE(themes[0].lightColor, themes[1].lightColor);
    EXPECT_NE(themes[1].lightColor, themes[2].lightColor);
    EXPECT_NE(themes[0].lightColor, themes[2].lightColor);
}

// A settings panel: three grouped theme toggles and one light and one dark element.
class ThemeTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(Prefs::Open(dir_ / "prefs.sqlite").ok()); }
    void TearDown() override {
        engine_.world().Clear();
        Prefs::Close();
    }

    ThemeManager& BuildScene(bool grouped = true) {
        auto& world = engine_.world();
        auto& panel = world.Create("Settings");
        auto* group = grouped ? &panel.AddComponent<engine::ToggleGroup>() : nullptr;
        toggles_.clear();
        for (int k = 0; k < 3; ++k) {
            auto& object = world.Create("ToggleTheme" + std::to_string(k), &panel);
            auto& swatch = object.AddComponent<engine::Image>();
            auto& toggle = object.AddComponent<engine::Toggle>();
            toggle.SetTargetGraphic(&swatch);
            if (group) toggle.SetGroup(group);
            toggles_.push_back(&toggle);
        }
        light_ = &world.Create("Background").AddComponent<engine::Image>();
        dark_ = &world.Create("Title").AddComponent<engine::Image>();
        auto* gone = &world.Create("Gone").AddComponent<engine::Image>();

        auto& manager = world.Create("ThemeManager").AddComponent<ThemeManager>();
        for (auto* t : toggles_) manager.themeToggles.push_back(engine::MakeRef(t));
        manager.lightColorElements = {engine::MakeRef<engine::Graphic>(light_),
                                      engine::MakeRef<engine::Graphic>(gone)};
        manager.DarkColorElements = {engine::MakeRef<engine::Graphic>(dark_)};
        world.Destroy(gone->gameObject());  // a registered element that no longer exists
        engine_.StepFrames(1);
        return manager;
    }

    // Closes the app and starts it again on the same store.
    ThemeManager& Restart() {
        engine_.world().Clear();
        Prefs::Close();
        EXPECT_TRUE(Prefs::Open(dir_ / "prefs.sqlite").ok());
        return BuildScene();
    }

    std::vector<bool> TogglesOn() const {
        std::vector<bool> on;
        for (auto* t : toggles_) on.push_back(t->isOn());
        return on;
    }

    testing_support::TempDir dir_;
    engine::Engine engine_;
    std::vector<engine::Toggle*> toggles_;
    engine::Image* light_ = nullptr;
    engine::Image* dark_ = nullptr;
};

TEST_F(ThemeTest, FreshInstallStartsWithThemeZeroAndColoursTheSwatches) {
    ThemeManager& manager = BuildScene();
    EXPECT_EQ(ThemeManager::intance, &manager);
    EXPECT_EQ(TogglesOn(), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(manager.SelectedToggle(), 0);
    EXPECT_EQ(manager.CurrentTheme(), ThemeManager::BuiltInThemes()[0]);
    EXPECT_EQ(light_->color(), manager.themes[0].lightColor);
    EXPECT_EQ(dark_->color(), manager.themes[0].darkColor);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(toggles_[k]->targetGraphic()->color(), manager.themes[k].lightColor) << k;
    }
}

TEST_F(ThemeTest, ChoosingAThemeRepaintsAtOnceAndSurvivesARestart) {
    ThemeManager* manager = &BuildScene();
    std::vector<Theme> raised;
    manager->onThemeChanged.Add([&](const Theme& t) { raised.push_back(t); });

    toggles_[2]->SetIsOn(true);
    EXPECT_EQ(Prefs::GetInt("SelectedTheme", -1), 2);
    EXPECT_EQ(TogglesOn(), (std::vector<bool>{false, false, true}));
    EXPECT_EQ(manager->CurrentTheme(), manager->themes[2]);
    EXPECT_EQ(light_->color(), manager->themes[2].lightColor);
    EXPECT_EQ(dark_->color(), manager->themes[2].darkColor);
    ASSERT_EQ(raised.size(), 1u);
    EXPECT_EQ(raised[0], manager->themes[2]);

    toggles_[2]->SetIsOn(false);  // switching off chooses nothing
    EXPECT_EQ(Prefs::GetInt("SelectedTheme", -1), 2);

    manager = &Restart();
    EXPECT_EQ(TogglesOn(), (std::vector<bool>{false, false, true}));
    EXPECT_EQ(manager->CurrentTheme(), manager->themes[2]);
    EXPECT_EQ(light_->color(), manager->themes[2].lightColor);
    EXPECT_EQ(&ThemeManager::Current(), &manager->CurrentTheme());
}

TEST_F(ThemeTest, UngroupedTogglesStillLeaveOneThemeOn) {
    ThemeManager& manager = BuildScene(/*grouped=*/false);
    toggles_[1]->SetIsOn(true);
    EXPECT_EQ(TogglesOn(), (std::vector<bool>{false, true, false}));
    EXPECT_EQ(manager.CurrentTheme(), manager.themes[1]);
    EXPECT_EQ(dark_->color(), manager.themes[1].darkColor);
}

TEST_F(ThemeTest, StoredIndexOutsideTheThemesFallsBackToTheFirst) {
    for (int stored : {3, -1}) {
        SCOPED_TRACE(stored);
        Prefs::SetInt("SelectedTheme", stored);
        engine::log::Capture log;
        ThemeManager& manager = BuildScene();
        EXPECT_TRUE(log.Contains("SelectedTheme " + std::to_string(stored)));
        EXPECT_EQ(TogglesOn(), (std::vector<bool>{true, false, false}));
        EXPECT_EQ(manager.CurrentTheme(), manager.themes[0]);
        engine_.world().Clear();
    }
}

TEST_F(ThemeTest, WithoutAManagerTheStoredChoiceApplies) {
    ASSERT_EQ(ThemeManager::intance, nullptr);
    EXPECT_EQ(ThemeManager::Current(), ThemeManager::BuiltInThemes()[0]);
    Prefs::SetInt("SelectedTheme", 1);
    EXPECT_EQ(ThemeManager::Current(), ThemeManager::BuiltInThemes()[1]);

    BuildScene();
    engine_.world().Clear();
    EXPECT_EQ(ThemeManager::intance, nullptr) << "a destroyed manager is not left dangling";
}

}  // namespace

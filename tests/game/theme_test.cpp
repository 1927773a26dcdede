/*
 * Checks the built-in colour themes and the manager that applies them. The colour maths comes
 * first and is tested against known figures, because the distinctness and contrast tests then use
 * it to judge each built-in theme. The remaining tests build a small settings scene in an engine
 * world, switch toggles or change the stored "SelectedTheme" value, and read the resulting colours
 * back from the images. The preference store lives in a temporary folder and must be open before a
 * scene is built, so that a restart can be played by clearing the world and reopening the same
 * store.
 */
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
#include "game/screens/ThemePainter.h"
#include "tests/support/TempDir.h"

namespace {

using engine::Color;
using engine::Prefs;
using game::Theme;
using game::ThemeManager;

// WCAG 2 relative luminance and contrast ratio.
double Channel(float c) {
    // Undoes the sRGB transfer curve for a channel from 0 to 1, with a straight segment near black
    // and a power curve above it. For example 0x77 is 0.467 and becomes about 0.184, far below
    // half, so weights must be applied after this step, not before.
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}
double Luminance(const Color& c) {
    return 0.2126 * Channel(c.r) + 0.7152 * Channel(c.g) + 0.0722 * Channel(c.b);
}
double Contrast(const Color& a, const Color& b) {
    const double la = Luminance(a), lb = Luminance(b);
    // Adding 0.05 to both sides keeps the divisor above zero for black, and taking max over min
    // makes the order of the arguments irrelevant. The result runs from 1 for equal luminance to
    // 21 for black and white.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// CIE L*a*b* under D65 from sRGB, and the CIEDE2000 colour difference between two colours.
struct Lab {
    double L, a, b;
};
Lab ToLab(const Color& c) {
    const double r = Channel(c.r), g = Channel(c.g), bl = Channel(c.b);
    // The matrix works on linear light, hence the Channel calls first. Dividing x and z by the D65
    // white point brings white to about 1 on all three axes, so greys get a and b near 0; y needs
    // no division because its weights already add up to 1.
    const double x = (0.4124564 * r + 0.3575761 * g + 0.1804375 * bl) / 0.95047;
    const double y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * bl;
    const double z = (0.0193339 * r + 0.1191920 * g + 0.9503041 * bl) / 1.08883;
    auto f = [](double t) {
        // The cube root is replaced by a line below about 0.00886. Both branches give 6/29 at the
        // boundary, so there is no jump, and t = 0 gives 16/116, which makes L exactly the 0
        // expected of black.
        return t > 216.0 / 24389.0 ? std::cbrt(t) : (24389.0 / 27.0 * t + 16.0) / 116.0;
    };
    return {116.0 * f(y) - 16.0, 500.0 * (f(x) - f(y)), 200.0 * (f(y) - f(z))};
}
double DeltaE2000(const Lab& p, const Lab& q) {
    constexpr double kPi = 3.14159265358979323846;
    auto rad = [](double deg) { return deg * kPi / 180.0; };
    auto deg = [](double r) { return r * 180.0 / kPi; };
    const double cBar = (std::hypot(p.a, p.b) + std::hypot(q.a, q.b)) / 2.0;
    // Stretches the a axis for colours of low chroma: g is 0.5 when both are grey and falls
    // towards 0 as the mean chroma grows. The 25^7 term also keeps the division defined when cBar
    // is 0.
    const double g =
        0.5 * (1.0 - std::sqrt(std::pow(cBar, 7) / (std::pow(cBar, 7) + std::pow(25.0, 7))));
    const double a1 = (1.0 + g) * p.a, a2 = (1.0 + g) * q.a;
    const double c1 = std::hypot(a1, p.b), c2 = std::hypot(a2, q.b);
    auto hue = [&](double b, double a) {
        // atan2 gives -180 to 180 degrees, while the averaging and the hue terms below expect 0 to
        // 360, so negative angles move up one turn.
        const double h = deg(std::atan2(b, a));
        return h < 0.0 ? h + 360.0 : h;
    };
    const double h1 = hue(p.b, a1), h2 = hue(q.b, a2);
    double dh = 0.0;
    // A colour without chroma has no hue, so the hue difference stays 0 if either side is grey.
    // Otherwise the shorter way round the circle is taken: hues 350 and 10 give -340, which
    // becomes 20.
    if (c1 * c2 != 0.0) {
        dh = h2 - h1;
        if (dh > 180.0) dh -= 360.0;
        if (dh < -180.0) dh += 360.0;
    }
    const double dL = q.L - p.L, dC = c2 - c1;
    // Turns the hue angle into a distance on the same scale as dL and dC, so the same angle counts
    // for more between strongly coloured pairs than between pale ones.
    const double dH = 2.0 * std::sqrt(c1 * c2) * std::sin(rad(dh / 2.0));
    const double lBar = (p.L + q.L) / 2.0, cBarP = (c1 + c2) / 2.0;
    // With a grey on one side the plain sum stands in for the mean, since the grey contributes a
    // hue of 0 and the sum is then the other colour's hue.
    double hBar = h1 + h2;
    if (c1 * c2 != 0.0) {
        hBar = (h1 + h2) / 2.0;
        // The mean of hues on either side of 0 would land on the opposite side of the circle. For
        // 340 and 10 the half sum is 175, and adding 180 gives 355, midway along the short arc.
        if (std::abs(h1 - h2) > 180.0) hBar += h1 + h2 < 360.0 ? 180.0 : -180.0;
    }
    const double t = 1.0 - 0.17 * std::cos(rad(hBar - 30.0)) + 0.24 * std::cos(rad(2.0 * hBar)) +
                     0.32 * std::cos(rad(3.0 * hBar + 6.0)) -
                     0.20 * std::cos(rad(4.0 * hBar - 63.0));
    // The rotation term matters mostly around hue 275, the blues, where dTheta peaks at 30
    // degrees. It fades quickly on both sides, and rC removes it for colours of low chroma.
    const double dTheta = 30.0 * std::exp(-std::pow((hBar - 275.0) / 25.0, 2));
    const double rC =
        2.0 * std::sqrt(std::pow(cBarP, 7) / (std::pow(cBarP, 7) + std::pow(25.0, 7)));
    // The lightness weight is 1 at a mean L of 50 and grows towards both ends, so the same step in
    // L counts for less among very dark or very light colours.
    const double sL =
        1.0 + 0.015 * std::pow(lBar - 50.0, 2) / std::sqrt(20.0 + std::pow(lBar - 50.0, 2));
    const double sC = 1.0 + 0.045 * cBarP, sH = 1.0 + 0.015 * cBarP * t;
    const double rT = -std::sin(rad(2.0 * dTheta)) * rC;
    // The last product can be negative when the chroma and hue differences have opposite signs, so
    // it has to be added inside the root rather than as a separate distance.
    return std::sqrt(std::pow(dL / sL, 2) + std::pow(dC / sC, 2) + std::pow(dH / sH, 2) +
                     rT * (dC / sC) * (dH / sH));
}

TEST(ThemeDistinctness, MeasuresAgreeWithPublishedValues) {
    // Pairs 1, 7, 17, 25 and 34 of the CIEDE2000 test data of Sharma, Wu and Dalal (2005).
    struct Pair {
        Lab p, q;
        double expected;
    };
    const Pair pairs[] = {
        {{50.0, 2.6772, -79.7751}, {50.0, 0.0, -82.7485}, 2.0425},
        {{50.0, 0.0, 0.0}, {50.0, -1.0, 2.0}, 2.3669},
        {{50.0, 2.5, 0.0}, {73.0, 25.0, -18.0}, 27.1492},
        {{60.2574, -34.0099, 36.2677}, {60.4626, -34.1751, 39.4387}, 1.2644},
        {{2.0776, 0.0795, -1.1350}, {0.9033, -0.0636, -0.5514}, 0.9082},
    };
    for (const Pair& pair : pairs) {
        EXPECT_NEAR(DeltaE2000(pair.p, pair.q), pair.expected, 1e-4);
        EXPECT_NEAR(DeltaE2000(pair.q, pair.p), pair.expected, 1e-4) << "symmetric";
    }
    // The pairs above are given in Lab already and so exercise only the difference formula; pure
    // red checks the conversion from sRGB on its own.
    const Lab red = ToLab(Color::Hex(0xFF0000));
    EXPECT_NEAR(red.L, 53.24, 0.01);
    EXPECT_NEAR(red.a, 80.09, 0.01);
    EXPECT_NEAR(red.b, 67.20, 0.01);
    // Black and white have a mean L of 50, where the lightness weight is 1, and almost no chroma,
    // so the result is simply their lightness difference of 100.
    EXPECT_NEAR(DeltaE2000(ToLab(engine::colors::kBlack), ToLab(engine::colors::kWhite)), 100.0,
                1e-3);
}

// The cell backgrounds a player must tell apart across the board: plain, a peer of the
// selection, a cell holding the selected digit, the selection itself and a wrong entry.
// One CIEDE2000 unit is about the smallest difference seen side by side; these cells are
// compared across the board at a glance, so every pair keeps at least 8.
TEST(ThemeDistinctness, EveryCellBackgroundStandsApartFromEveryOther) {
    constexpr double kVisibleDifference = 8.0;
    struct Role {
        const char* what;
        // A pointer to member lets one loop read the same field from each theme in turn.
        Color Theme::*colour;
    };
    const Role roles[] = {{"plain", &Theme::boxNormalColor},
                          {"peer", &Theme::boxHighlight},
                          {"identical digit", &Theme::boxIdentical},
                          {"selected", &Theme::boxSelectedColor},
                          {"wrong entry", &Theme::boxWithWorngNum}};
    const auto& themes = ThemeManager::BuiltInThemes();
    for (std::size_t t = 0; t < themes.size(); ++t) {
        for (std::size_t i = 0; i < std::size(roles); ++i) {
            // Starting at i + 1 compares each unordered pair once, ten pairs for five roles. One
            // direction is enough because the difference is symmetric.
            for (std::size_t j = i + 1; j < std::size(roles); ++j) {
                const double difference = DeltaE2000(ToLab(themes[t].*roles[i].colour),
                                                     ToLab(themes[t].*roles[j].colour));
                EXPECT_GE(difference, kVisibleDifference)
                    << "theme " << t << ": " << roles[i].what << " and " << roles[j].what;
            }
        }
    }
}

TEST(ThemeContrast, KnownRatios) {
    EXPECT_NEAR(Contrast(engine::colors::kBlack, engine::colors::kWhite), 21.0, 1e-6);
    // Worked through: 0x777777 has a luminance of about 0.184, so the ratio is 1.05 / 0.234, or
    // about 4.48. That is just under the 4.5 demanded of the themes below, which shows how tight
    // the limit is.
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
        {"clue on identical", &Theme::defultNumColor, &Theme::boxIdentical},
        {"entry on identical", &Theme::rightNumColor, &Theme::boxIdentical},
        {"wrong on identical", &Theme::wroungNumColor, &Theme::boxIdentical},
        {"dark elements on light", &Theme::darkColor, &Theme::lightColor},
    };
    const auto& themes = ThemeManager::BuiltInThemes();
    for (std::size_t t = 0; t < themes.size(); ++t) {
        for (const Pair& p : pairs) {
            const double ratio = Contrast(themes[t].*p.digit, themes[t].*p.background);
            // 4.5 is the WCAG AA minimum for text of normal size.
            EXPECT_GE(ratio, 4.5) << "theme " << t << ": " << p.what;
        }
        // Contrast ignores alpha, so the ratios for clues hold only if the clue colour is opaque;
        // a translucent one would blend with its cell.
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
        // The world is emptied while the store is still open, so components are torn down before
        // the preferences go away.
        engine_.world().Clear();
        Prefs::Close();
    }

    // Builds the scene on whatever the store holds at that moment, so a test that wants a
    // particular stored theme sets it first. The result and the pointers kept in the fixture last
    // only until the world is cleared.
    ThemeManager& BuildScene(bool grouped = true) {
        auto& world = engine_.world();
        auto& panel = world.Create("Settings");
        auto* group = grouped ? &panel.AddComponent<engine::ToggleGroup>() : nullptr;
        // After a restart the old pointers refer to toggles of a cleared world, so the list is
        // rebuilt from nothing.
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
        // The manager's lists are filled before the frame is stepped, so the callers can check its
        // colours and toggles as soon as this returns.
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
    // Registered after the scene has settled, so the list holds only what the switch below raises.
    // Exactly one entry also shows that the group turning toggle 0 off raises no second event.
    manager->onThemeChanged.Add([&](const Theme& t) { raised.push_back(t); });

    toggles_[2]->SetIsOn(true);
    // The default of -1 is not a theme index, so a value that was never written cannot pass for a
    // choice.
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
    // Comparing addresses shows that the static accessor hands out the live manager's own theme
    // and not an equal copy.
    EXPECT_EQ(&ThemeManager::Current(), &manager->CurrentTheme());
}

// Without a ToggleGroup nothing in the toggles themselves excludes the others, so the manager has
// to switch toggle 0 off.
TEST_F(ThemeTest, UngroupedTogglesStillLeaveOneThemeOn) {
    ThemeManager& manager = BuildScene(/*grouped=*/false);
    toggles_[1]->SetIsOn(true);
    EXPECT_EQ(TogglesOn(), (std::vector<bool>{false, true, false}));
    EXPECT_EQ(manager.CurrentTheme(), manager.themes[1]);
    EXPECT_EQ(dark_->color(), manager.themes[1].darkColor);
}

TEST_F(ThemeTest, StoredIndexOutsideTheThemesFallsBackToTheFirst) {
    // With three themes the valid indices are 0 to 2, so 3 is the first one too high and -1 the
    // first one too low.
    for (int stored : {3, -1}) {
        SCOPED_TRACE(stored);
        Prefs::SetInt("SelectedTheme", stored);
        // The capture has to exist before BuildScene, since the message is logged while the scene
        // starts up.
        engine::log::Capture log;
        ThemeManager& manager = BuildScene();
        EXPECT_TRUE(log.Contains("SelectedTheme " + std::to_string(stored)));
        EXPECT_EQ(TogglesOn(), (std::vector<bool>{true, false, false}));
        EXPECT_EQ(manager.CurrentTheme(), manager.themes[0]);
        // Removes this round's manager so that the next round starts from its own stored value.
        engine_.world().Clear();
    }
}

// What comes and goes (a dialog's graphics, a screen that follows the theme) is painted while
// it exists and dropped once it is gone; a switch paints the rest in the new theme.
TEST_F(ThemeTest, ThePainterRepaintsWhatLivesAndDropsWhatIsGone) {
    ThemeManager& manager = BuildScene();
    auto& painter = engine_.world().Create("Painter").AddComponent<game::ThemePainter>();
    engine_.StepFrames(1);
    ASSERT_EQ(game::ThemePainter::Current(), &painter);
    auto& card = engine_.world().Create("Card").AddComponent<engine::Image>();
    auto& gone = engine_.world().Create("Gone").AddComponent<engine::Image>();
    painter.Add(card, game::ThemeRole::Card);
    painter.Add(gone, game::ThemeRole::Accent);
    EXPECT_EQ(card.color(), manager.themes[0].boxNormalColor) << "painted when added";
    std::vector<Color> followed;
    engine::GameObject& follower = engine_.world().Create("Follower");
    painter.Follow(follower, [&](const Theme& t) { followed.push_back(t.darkColor); });
    ASSERT_EQ(followed.size(), 1u) << "a follower is painted when it starts following";
    // The destruction and the frame come before the switch, so the repaint below meets an entry
    // whose image no longer exists.
    engine_.world().Destroy(gone.gameObject());
    engine_.StepFrames(1);

    toggles_[1]->SetIsOn(true);
    EXPECT_EQ(card.color(), manager.themes[1].boxNormalColor);
    EXPECT_EQ(followed,
              (std::vector<Color>{manager.themes[0].darkColor, manager.themes[1].darkColor}));
    // The card and the follower remain of the three registered; after the follower is destroyed
    // too, only the card is counted.
    EXPECT_EQ(painter.size(), 2u);
    engine_.world().Destroy(follower);
    engine_.StepFrames(1);
    toggles_[2]->SetIsOn(true);
    EXPECT_EQ(followed.size(), 2u) << "a follower that is gone is not called";
    EXPECT_EQ(card.color(), manager.themes[2].boxNormalColor);
    EXPECT_EQ(painter.size(), 1u);
}

TEST_F(ThemeTest, WithoutAManagerTheStoredChoiceApplies) {
    ASSERT_EQ(ThemeManager::intance, nullptr);
    EXPECT_EQ(ThemeManager::Current(), ThemeManager::BuiltInThemes()[0]);
    // The value is changed between two calls with no manager present, which shows that the second
    // call does not return a theme remembered from the first.
    Prefs::SetInt("SelectedTheme", 1);
    EXPECT_EQ(ThemeManager::Current(), ThemeManager::BuiltInThemes()[1]);

    BuildScene();
    engine_.world().Clear();
    EXPECT_EQ(ThemeManager::intance, nullptr) << "a destroyed manager is not left dangling";
}

}  // namespace

// The game scene's wiring of the shell into the game: rewarded videos pay into the board and
// the menu, and the shell's dialogs and toast wear the theme.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "ads/AdNetworksManager.h"
#include "engine/core/Engine.h"
#include "engine/platform/Application.h"
#include "engine/platform/Device.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Resources.h"
#include "engine/platform/Settings.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiRenderer.h"
#include "game/board/GameFlow.h"
#include "game/board/GameManager.h"
#include "game/board/Palette.h"
#include "game/board/SudokuManager.h"
#include "game/screens/MainMenu.h"
#include "game/screens/ThemeManager.h"
#include "game/screens/ThemePainter.h"
#include "scene/NativeDialogLooks.h"
#include "sdk/inapp_review/ReviewCard.h"
#include "sdk/inapp_review/TestController.h"
#include "services/engagement/RateUsPopupController.h"
#include "shell/DialogController.h"
#include "shell/GameConfig.h"
#include "shell/Toast.h"
#include "tests/support/Endpoints.h"
#include "tests/support/GameSceneData.h"
#include "tests/support/ScriptedAds.h"
#include "tests/support/TempDir.h"

namespace {

using game::GameManager;

using testing_support::ScriptedAds;

// The game scene with a Medium game under way, both tutorials seen.
class GameSceneTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(testing_support::OpenGameSceneData(dir_.path(), "scene-device"));
        ads::AdNetworksManager::SetCurrentForTests(&ads_);
        testing_support::StartMediumGame(engine_);
    }
    void TearDown() override {
        ads::AdNetworksManager::SetCurrentForTests(nullptr);
        world_.Clear();
        testing_support::CloseGameSceneData();
    }

    engine::GameObject& Object(const std::string& name) {
        engine::GameObject* object = world_.Find(name, true);
        EXPECT_NE(object, nullptr) << name;
        return *object;
    }
    void Press(const std::string& name) { Object(name).GetComponent<engine::Button>()->Press(); }
    // Three wrong digits in open cells: the lose screen.
    void Lose() {
        game::SudokuManager& board = *game::SudokuManager::intance;
        for (int i = 0, wrong = 0; i < 81 && wrong < 3; ++i) {
            const auto& cell = board.board().cell(i);
            if (!cell.canEdit) continue;
            board.OnBlockClick(*board.blocks()[i]);
            board.SetNumber(cell.andNum % 9 + 1);
            ++wrong;
        }
        engine_.StepSeconds(1.0);
    }

    testing_support::TempDir dir_;
    ScriptedAds ads_;
    engine::Engine engine_;
    engine::World& world_ = engine_.world();
};

TEST_F(GameSceneTest, TheHintControlWithNoHintsLeftBuysHintsWithAVideo) {
    shell::GameConfig::instance()->rewardedVideoAmount = 3;
    GameManager::SetHints(0);
    Press("ButtonHint");
    ads_.Close(true);
    EXPECT_EQ(GameManager::Hints(), 3);
    EXPECT_EQ(Object("LabelHints").GetComponent<engine::Label>()->text(), "3")
        << "the board's counters are redrawn";
}

TEST_F(GameSceneTest, TheSecondChanceOnTheLoseScreenTakesBackOneMistake) {
    Lose();
    ASSERT_EQ(GameManager::Mistakes(), 3);
    ASSERT_EQ(game::MainMenu::intance->currentScreen, game::ScreenType::LOSESCREEN);
    Press("ButtonSecondChance");
    ads_.Close(true);
    EXPECT_EQ(GameManager::Mistakes(), 2);
    EXPECT_EQ(game::MainMenu::intance->currentScreen, game::ScreenType::GAMEPLAYSCREEN);
    EXPECT_FALSE(GameManager::IsGamePause());
}

// A dialog copy is painted when it is made, so one made after a theme change wears it.
TEST_F(GameSceneTest, DialogsTakeTheThemeInForceWhenTheyOpen) {
    shell::DialogController& dialogs = *shell::DialogController::instance();
    auto cardColour = [](shell::Dialog& d) {
        return d.gameObject().FindChild("Card")->GetComponent<engine::Image>()->color();
    };
    std::vector<std::string> answers;
    shell::YesNoDialog* first =
        dialogs.ShowYesNoDialog("Quit?", "Saved.", [&] { answers.push_back("yes"); }, {});
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(cardColour(*first), game::ThemeManager::Current().boxNormalColor);
    engine_.StepSeconds(0.5);
    first->gameObject().FindChild("Card/ButtonDialogYes")->GetComponent<engine::Button>()->Press();
    EXPECT_EQ(answers, std::vector<std::string>{"yes"});
    engine_.StepSeconds(0.5);

    const game::Theme before = game::ThemeManager::Current();
    game::ThemeManager::intance->themeToggles[1]->SetIsOn(true);
    const game::Theme& after = game::ThemeManager::Current();
    ASSERT_NE(after.boxNormalColor, before.boxNormalColor);
    shell::Dialog* second = dialogs.ShowOkDialog("About", "Ninefold");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(cardColour(*second), after.boxNormalColor);
    EXPECT_EQ(second->title->color(), after.defultNumColor);
}

// No graphic of the scene keeps a colour of the theme it was made in: a switch repaints
// panels, overlays, tutorials and the toast and dialog that are up when it happens.
TEST_F(GameSceneTest, AThemeSwitchRepaintsEverythingIncludingAToastAndADialogThatAreUp) {
    shell::Toast::ShowMessage("Select a cell first", 2.0f);
    shell::Dialog* dialog = shell::DialogController::instance()->ShowOkDialog("About", "Ninefold");
    ASSERT_NE(dialog, nullptr);
    engine_.StepSeconds(0.3);
    const game::Theme before = game::ThemeManager::Current();
    game::ThemeManager::intance->themeToggles[2]->SetIsOn(true);
    const game::Theme& after = game::ThemeManager::Current();
    ASSERT_NE(after, before);

    // The colours every role had in the old theme and has in none in the new one.
    std::vector<engine::Color> stale;
    std::vector<engine::Color> fresh;
    for (int r = 0; r <= static_cast<int>(game::ThemeRole::ToastText); ++r)
        fresh.push_back(game::ColourOf(after, static_cast<game::ThemeRole>(r)));
    for (int r = 0; r <= static_cast<int>(game::ThemeRole::ToastText); ++r) {
        const engine::Color old = game::ColourOf(before, static_cast<game::ThemeRole>(r));
        if (std::find(fresh.begin(), fresh.end(), old) == fresh.end()) stale.push_back(old);
    }
    ASSERT_GT(stale.size(), 10u);

    // The board's cells follow their own redraw rules, and each theme swatch shows its own
    // theme; everything else is checked, shown or not.
    auto skipped = [&](const engine::GameObject* o) {
        for (; o != nullptr; o = o->parent()) {
            if (o->name() == "Board" || o->name() == "ThemeRow") return true;
        }
        return false;
    };
    int checked = 0;
    for (engine::Graphic* g : world_.FindObjectsOfType<engine::Graphic>(true)) {
        if (!g->enabled() || skipped(&g->gameObject())) continue;
        ++checked;
        EXPECT_EQ(std::find(stale.begin(), stale.end(), g->color()), stale.end())
            << g->gameObject().name() << " under "
            << (g->gameObject().parent() ? g->gameObject().parent()->name() : "")
            << " keeps a colour of the old theme";
    }
    EXPECT_GT(checked, 100);
    EXPECT_EQ(Object("ToastBackground").GetComponent<engine::Image>()->color(),
              after.darkColor.WithAlpha(0.92f));
    EXPECT_EQ(dialog->title->color(), after.defultNumColor);
}

// The rows of `rect` (pixels) holding something other than the colour at its top-left
// corner: the first and the last, or {-1, -1} when nothing is drawn there.
std::pair<int, int> InkRows(engine::Renderer& renderer, const engine::Rect& rect) {
    const int x0 = static_cast<int>(rect.x) + 3, y0 = static_cast<int>(rect.y) + 3;
    const int x1 = static_cast<int>(rect.xMax()) - 3, y1 = static_cast<int>(rect.yMax()) - 3;
    const engine::Color paper = renderer.ReadPixel(x0, y0);
    std::pair<int, int> rows{-1, -1};
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const engine::Color c = renderer.ReadPixel(x, y);
            if (std::abs(c.r - paper.r) + std::abs(c.g - paper.g) + std::abs(c.b - paper.b) >
                0.3f) {
                if (rows.first < 0) rows.first = y;
                rows.second = y;
                break;
            }
        }
    }
    return rows;
}

// Notes read at a glance at any window size: a note stands at least half as tall as a cell's
// digit, and stays inside its third of the cell. Measured on the drawn pixels.
TEST_F(GameSceneTest, NotesStandHalfAsTallAsDigitsAtEveryWindowSize) {
    game::SudokuManager& board = *game::SudokuManager::intance;
    const int digitCell = 0, noteCell = 9, elsewhere = 75;  // open cells, none a peer of 75
    board.OnBlockClick(*board.blocks()[digitCell]);
    board.SetNumber(board.board().cell(digitCell).andNum);
    board.OnBlockClick(*board.blocks()[noteCell]);
    board.PencilClick();
    board.SetNumber(6);  // the middle row of the notes grid
    board.PencilClick();
    board.OnBlockClick(*board.blocks()[elsewhere]);
    ASSERT_EQ(board.board().cell(digitCell).num, 6);

    const engine::Screen original = engine::Screen::Current();
    for (const auto& [width, height] : {std::pair{540, 960}, {1080, 1920}, {360, 800}}) {
        SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
        auto created = engine::Renderer::CreateHeadless(width, height);
        ASSERT_TRUE(created.ok()) << created.error();
        engine::Renderer& renderer = **created;
        engine::Screen screen = original;
        screen.width = width;
        screen.height = height;
        engine::Screen::SetCurrent(screen);
        engine::Label::SetTextMeasurer(&renderer.textMeasurer());
        engine_.StepFrames(2);
        engine::DrawList list;
        engine::BuildDrawList(world_, list, engine::colors::kWhite);
        renderer.Draw(list);

        auto cellRect = [&](int cell) {
            return board.blocks()[cell]->GetComponent<engine::RectTransform>()->screenRect();
        };
        const auto digit = InkRows(renderer, cellRect(digitCell));
        const engine::Rect noteRect = cellRect(noteCell);
        const auto note = InkRows(renderer, noteRect);
        ASSERT_GE(digit.first, 0);
        ASSERT_GE(note.first, 0);
        const int digitHeight = digit.second - digit.first + 1;
        const int noteHeight = note.second - note.first + 1;
        EXPECT_GE(2 * noteHeight, digitHeight)
            << "note " << noteHeight << " px, digit " << digitHeight;
        const float third = noteRect.height / 3.0f;
        EXPECT_GE(note.first, noteRect.y + third - 1.0f) << "the note spills upwards";
        EXPECT_LE(note.second, noteRect.y + 2.0f * third + 1.0f) << "the note spills downwards";
        engine::Label::SetTextMeasurer(nullptr);
    }
    engine::Screen::SetCurrent(original);
}

TEST_F(GameSceneTest, TheNotesToolSaysOnWhileNotesAreOn) {
    engine::GameObject& badge = Object("NotesOnBadge");
    EXPECT_FALSE(badge.activeInHierarchy());
    Press("ButtonPencil");
    EXPECT_TRUE(badge.activeInHierarchy());
    EXPECT_EQ(badge.GetComponentInChildren<engine::Label>()->text(), "On");
    Press("ButtonPencil");
    EXPECT_FALSE(badge.activeInHierarchy());
}

// Paused: one card over the whole board and its frame, play on the header's button (a tap
// on it resumes), and the tools and pad dimmed; all of it undone by resuming.
TEST_F(GameSceneTest, ThePauseCardCoversTheBoardAndThePauseButtonTurnsIntoPlay) {
    auto rectOf = [&](const std::string& name) {
        return Object(name).GetComponent<engine::RectTransform>()->worldRect();
    };
    auto groupAlpha = [&](const std::string& name) {
        return Object(name).GetComponent<engine::CanvasGroup>()->alpha();
    };
    engine::GameObject& pauseButton = Object("ButtonPause");
    const engine::Graphic* pauseIcon = pauseButton.FindChild("Icon")->GetComponent<engine::Image>();
    const engine::Graphic* playSign =
        pauseButton.FindChild("PlaySign")->GetComponent<engine::Label>();
    ASSERT_TRUE(pauseIcon->enabled());
    ASSERT_FALSE(playSign->enabled());

    Press("ButtonPause");
    engine_.StepFrames(2);
    ASSERT_TRUE(Object("PauseDialog").activeInHierarchy());
    const engine::Rect card = rectOf("PauseDialog"), frame = rectOf("BoardFrame");
    EXPECT_LE(card.x, frame.x + 0.5f);
    EXPECT_LE(card.y, frame.y + 0.5f);
    EXPECT_GE(card.xMax(), frame.xMax() - 0.5f);
    EXPECT_GE(card.yMax(), frame.yMax() - 0.5f);
    EXPECT_FALSE(pauseIcon->enabled());
    EXPECT_TRUE(playSign->enabled());
    EXPECT_LT(groupAlpha("NumberPad"), 0.5f);
    EXPECT_LT(groupAlpha("ButtonRow"), 0.5f);

    Press("ButtonPause");  // play resumes
    EXPECT_FALSE(GameManager::IsGamePause());
    EXPECT_FALSE(Object("PauseDialog").activeInHierarchy());
    EXPECT_TRUE(pauseIcon->enabled());
    EXPECT_FALSE(playSign->enabled());
    EXPECT_EQ(groupAlpha("NumberPad"), 1.0f);
}

// The chosen swatch keeps its colour and carries a check mark in its theme's ink and a ring;
// the others show their colours bare.
TEST_F(GameSceneTest, TheChosenThemeSwatchShowsItsColourWithACheckMark) {
    const auto& themes = game::ThemeManager::BuiltInThemes();
    for (int chosen : {1, 2, 0}) {
        SCOPED_TRACE(chosen);
        game::ThemeManager::intance->themeToggles[chosen]->SetIsOn(true);
        for (int k = 0; k < 3; ++k) {
            engine::GameObject& swatch = Object("ToggleTheme" + std::to_string(k));
            const auto* fill = swatch.FindChild("Swatch")->GetComponent<engine::Image>();
            const auto* check = swatch.FindChild("Check")->GetComponent<engine::Label>();
            const auto* ring = swatch.FindChild("Chosen")->GetComponent<engine::Image>();
            EXPECT_EQ(fill->color(), themes[k].lightColor) << k;
            EXPECT_TRUE(fill->enabled()) << k;
            EXPECT_EQ(check->enabled(), k == chosen) << k;
            EXPECT_EQ(ring->enabled(), k == chosen) << k;
            EXPECT_EQ(check->color(), themes[k].darkColor) << k;
        }
    }
}

// Each key says how many of its digit are left; a digit in all its places is dimmed and
// still enters; the switch in the settings takes the counts away at once and is stored.
TEST_F(GameSceneTest, ThePadShowsDigitsLeftAndDimsTheDoneOnes) {
    game::SudokuManager& board = *game::SudokuManager::intance;
    auto key = [&](int digit) { return &Object(std::to_string(digit)); };
    auto left = [&](int digit) {
        return key(digit)->FindChild("LabelLeft")->GetComponent<engine::Label>()->text();
    };
    auto alpha = [&](int digit) {
        return key(digit)->GetComponent<engine::CanvasGroup>()->alpha();
    };
    int sixes = 0, elsewhere = -1;
    for (int i = 0; i < 81; ++i) {
        const game::Cell& cell = board.board().cell(i);
        if (cell.andNum == 6 && cell.num != 6) {
            board.OnBlockClick(*board.blocks()[i]);
            board.SetNumber(6);
            ++sixes;
        } else if (cell.num == 0 && elsewhere < 0) {
            elsewhere = i;
        }
    }
    ASSERT_GT(sixes, 0);
    ASSERT_GE(elsewhere, 0);
    EXPECT_EQ(left(6), "");
    EXPECT_LT(alpha(6), 0.5f);
    for (int d : {1, 9}) {
        EXPECT_EQ(left(d), std::to_string(board.board().DigitsLeft(d))) << d;
        EXPECT_GT(board.board().DigitsLeft(d), 0);
        EXPECT_EQ(alpha(d), 1.0f);
    }

    board.OnBlockClick(*board.blocks()[elsewhere]);
    key(6)->GetComponent<engine::Button>()->Press();
    EXPECT_EQ(board.board().cell(elsewhere).num, 6) << "a done digit still enters";
    board.OnUndoAction();

    Press("ButtonSettings");
    Object("ToggleDigitsLeft").GetComponent<engine::Toggle>()->SetIsOn(false);
    EXPECT_EQ(left(1), "");
    EXPECT_EQ(engine::Prefs::GetInt(GameManager::KEY_SHOW_DIGITS_LEFT, -1), 0);
    EXPECT_LT(alpha(6), 0.5f) << "a done digit is dimmed either way";
    Object("ToggleDigitsLeft").GetComponent<engine::Toggle>()->SetIsOn(true);
    EXPECT_EQ(left(1), std::to_string(board.board().DigitsLeft(1)));
}

// The win card tells a record apart and says what the game cost: its mistakes and hints.
TEST_F(GameSceneTest, TheWinCardMarksARecordAndCountsMistakesAndHints) {
    game::SudokuManager& board = *game::SudokuManager::intance;
    auto label = [&](const std::string& name) {
        return Object(name).GetComponent<engine::Label>()->text();
    };
    // Solves the board: one wrong digit first and one hint on the way, `slow` past the record.
    auto solve = [&](bool withSlips, bool slow) {
        bool slipped = false, hinted = false;
        for (int i = 0; i < 81; ++i) {
            const game::Cell& cell = board.board().cell(i);
            if (cell.num == cell.andNum) continue;
            board.OnBlockClick(*board.blocks()[i]);
            if (withSlips && !slipped) {
                board.SetNumber(cell.andNum % 9 + 1);
                slipped = true;
            }
            if (withSlips && !hinted) {
                board.GetHint();
                hinted = true;
                continue;
            }
            if (slow) GameManager::SetGameTime(GameManager::HighScoreTime() + 60.0f);
            board.SetNumber(cell.andNum);
        }
        engine_.StepSeconds(2.5);
        ASSERT_EQ(game::MainMenu::intance->currentScreen, game::ScreenType::WINSCREEN);
    };

    solve(/*withSlips=*/true, /*slow=*/false);  // the first win of a difficulty is a record
    EXPECT_TRUE(Object("NewBestMark").activeInHierarchy());
    EXPECT_EQ(label("LabelWinMistakes"), "1/3");
    EXPECT_EQ(label("LabelWinHints"), "1");
    EXPECT_EQ(engine::Prefs::GetInt(GameManager::KEY_HINTS_USED, -1), 1);

    game::MainMenu::intance->RestartGame();
    engine_.StepSeconds(1.0);
    EXPECT_EQ(GameManager::HintsUsed(), 0) << "a restarted game has spent nothing";
    solve(/*withSlips=*/false, /*slow=*/true);
    EXPECT_FALSE(Object("NewBestMark").activeInHierarchy());
    EXPECT_EQ(label("LabelWinMistakes"), "0/3");
    EXPECT_EQ(label("LabelWinHints"), "0");
}

TEST_F(GameSceneTest, AHintWithNoCellSelectedAsksForOne) {
    game::SudokuManager& board = *game::SudokuManager::intance;
    ASSERT_FALSE(board.board().Selected().has_value());
    const int hints = GameManager::Hints();
    Press("ButtonHint");
    engine_.StepFrames(2);
    EXPECT_EQ(Object("LabelToast").GetComponent<engine::Label>()->text(), "Select a cell first");
    EXPECT_TRUE(Object("LabelToast").activeInHierarchy());
    EXPECT_EQ(GameManager::Hints(), hints);

    engine_.StepSeconds(3.0);  // the toast is gone
    int open = 0;
    while (board.board().cell(open).num != 0) ++open;
    board.OnBlockClick(*board.blocks()[open]);
    Press("ButtonHint");
    EXPECT_EQ(GameManager::Hints(), hints - 1);
    EXPECT_FALSE(shell::Toast::instance()->isShowing()) << "a hint that lands says nothing";
}

TEST_F(GameSceneTest, TheToastWearsTheTheme) {
    const game::Theme& theme = game::ThemeManager::Current();
    EXPECT_EQ(Object("ToastBackground").GetComponent<engine::Image>()->color(),
              theme.darkColor.WithAlpha(0.92f));
    EXPECT_EQ(Object("LabelToast").GetComponent<engine::Label>()->color(), theme.lightColor);
}

}  // namespace

namespace {

// The store's review card is one of the covers: while it is up the board takes no entry and
// the clock stands; closed, play goes on.
TEST_F(GameSceneTest, TheReviewCardCoversTheBoardWhileItIsUp) {
    using Review = sdk::inapp_review::TestController;
    Review::Reset();
    services::RateUsPopupController::instance()->ShowReviewNow();
    engine_.StepSeconds(1.0);
    ASSERT_TRUE(Review::CardShown());
    const game::GameFlow& flow = *game::GameFlow::Current();
    EXPECT_FALSE(flow.AcceptsEntry());
    const float before = GameManager::GameTime();
    engine_.StepSeconds(3.0);
    EXPECT_EQ(GameManager::GameTime(), before) << "the clock stands under the card";

    ASSERT_TRUE(Review::NotNow());
    engine_.StepSeconds(2.0);
    EXPECT_TRUE(flow.AcceptsEntry());
    EXPECT_GE(GameManager::GameTime(), before + 1.5f);
    Review::Reset();
}

// A theme change while the card is up repaints it, its unchosen stars included.
TEST_F(GameSceneTest, TheReviewCardWearsTheThemeInForce) {
    using Review = sdk::inapp_review::TestController;
    namespace names = sdk::inapp_review::names;
    Review::Reset();
    services::RateUsPopupController::instance()->ShowReviewNow();
    engine_.StepSeconds(1.0);
    ASSERT_TRUE(Review::CardShown());
    auto colour = [this](const std::string& path) {
        return Object(names::kCard).FindChild(path)->GetComponent<engine::Graphic>()->color();
    };
    for (int theme : {1, 2, 0}) {
        game::ThemeManager::intance->themeToggles[theme]->SetIsOn(true);
        const auto look = scene::ReviewCardLookFor(game::BuiltInThemes()[theme]);
        EXPECT_EQ(colour("Card"), look.card) << theme;
        EXPECT_EQ(colour(std::string("Card/") + names::kStarPrefix + "1/Star"), look.starOff)
            << theme;
    }
    ASSERT_TRUE(Review::NotNow());
    Review::Reset();
}

}  // namespace

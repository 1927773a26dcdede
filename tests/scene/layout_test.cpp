// The game's layout on every window shape from landscape 16:9 to portrait 9:21 with a cut-out:
// nothing off the safe area, the blocks never overlap, the pause card lies on the board, and
// a resize re-lays out at once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Settings.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"
#include "game/screens/MainMenu.h"
#include "scene/GameLayout.h"
#include "scene/GameScene.h"
#include "tests/support/Endpoints.h"
#include "tests/support/GameSceneData.h"
#include "tests/support/TempDir.h"

namespace {

// One window to try and the arrangement expected of it. `landscape` is stated per row and not
// computed from the sizes, so Check can hold the layout's own decision against it.
struct Shape {
    const char* name;
    int width, height;
    engine::Rect safeArea;  // pixels, origin bottom-left; empty: the whole screen
    bool landscape;
    float dpi = 160.0f;  // sets the banner's height: dpi / 3.2026143 pixels
};

// The resize test picks rows 0, 1, 4 and 5 by index, so new shapes belong at the end. The square
// row expects the portrait arrangement: equal sides do not count as landscape. Rows without a dpi
// get a banner of about 50 pixels (160 / 3.2026143); at 480 dpi it takes about 150 of a window
// only 1600 high.
const Shape kShapes[] = {
    {"16:9 landscape", 1600, 900, {}, true},
    {"4:3 landscape", 1024, 768, {}, true},
    {"square", 1000, 1000, {}, false},
    {"3:4 portrait", 768, 1024, {}, false},
    {"9:16 portrait", 540, 960, {}, false},
    {"9:21 portrait with a cut-out", 1080, 2520, {0, 60, 1080, 2358}, false},
    {"small window", 360, 360, {}, false},
    {"9:16 phone at 420 dpi", 1080, 1920, {}, false, 420.0f},
    {"short phone at 480 dpi", 1080, 1600, {}, false, 480.0f},
    {"tall phone with a cut-out at 420 dpi", 1080, 2400, {0, 48, 1080, 2262}, false, 420.0f},
    {"landscape tablet at 320 dpi", 1920, 1200, {}, true, 320.0f},
};

// Screen rects are top-left, y down; the safe area is bottom-left, y up.
engine::Rect SafeInScreenPixels(const engine::Screen& screen) {
    // The area's top edge becomes the new y. For the 1080 x 2520 row yMax is 60 + 2358 = 2418, so
    // y is 102 and the bottom lands at 2460, which leaves the same 60 pixels free below.
    const engine::Rect safe = screen.SafeArea();
    return {safe.x, static_cast<float>(screen.height) - safe.yMax(), safe.width, safe.height};
}

bool Inside(const engine::Rect& inner, const engine::Rect& outer) {
    constexpr float kSlack = 1.0f;  // a pixel of rounding
    return inner.x >= outer.x - kSlack && inner.y >= outer.y - kSlack &&
           inner.xMax() <= outer.xMax() + kSlack && inner.yMax() <= outer.yMax() + kSlack;
}

// Rects that touch, or share no more than one pixel, do not count as overlapping: spans 0 to 100
// and 99 to 200 give 99 < 99, which is false.
bool Overlap(const engine::Rect& a, const engine::Rect& b) {
    return a.x < b.xMax() - 1 && b.x < a.xMax() - 1 && a.y < b.yMax() - 1 && b.y < a.yMax() - 1;
}

}  // namespace

class Layout : public ::testing::Test {
  protected:
    testing_support::TempDir dir;
    std::unique_ptr<engine::Engine> engine;

    void SetUp() override {
        ASSERT_TRUE(testing_support::OpenGameSceneData(dir.path(), "layout-device"));
    }
    void TearDown() override {
        // The engine goes first, so its scene is gone before the preferences close. Screen and
        // Settings are global and would otherwise carry this test's values into the next one.
        engine.reset();
        engine::Prefs::Close();
        engine::Screen::SetCurrent(engine::Screen{});
        engine::Settings::Reset();
    }

    // The shape is set before the engine exists, so the scene loads at that size. The game is left
    // paused for Check to measure the pause card. On a repeated call the new engine is built
    // before the old one is destroyed.
    void Start(const Shape& shape) {
        UseShape(shape);
        engine = std::make_unique<engine::Engine>();
        engine->world().LoadSceneNow(scene::GameScene());
        engine->StepSeconds(0.5);
        game::MainMenu::intance->StartEasyGame();
        game::MainMenu::intance->CloseNewMenu();
        engine->StepSeconds(1.0);
        game::MainMenu::intance->PauseGame();
        engine->StepFrames(2);
    }
    // Starting from a default Screen keeps the previous shape's cut-out and dpi from leaking in.
    // Callers step frames afterwards, before they measure.
    static void UseShape(const Shape& shape) {
        engine::Screen screen;
        screen.width = shape.width;
        screen.height = shape.height;
        screen.safeArea = shape.safeArea;
        screen.dpi = shape.dpi;
        engine::Screen::SetCurrent(screen);
    }
    engine::Rect ScreenRect(const std::string& path) {
        engine::GameObject* object = engine->world().Find(path, true);
        // Not an ASSERT, because those cannot return from a function that has a result. The empty
        // rect lets the remaining checks run.
        EXPECT_NE(object, nullptr) << path;
        if (object == nullptr) return {};
        return object->GetComponent<engine::RectTransform>()->screenRect();
    }

    // Whatever is opened here is closed again, so one engine can be checked many times. A fatal
    // assertion leaves only this call; the caller's loop still goes on to the next shape.
    void Check(const Shape& shape) {
        SCOPED_TRACE(shape.name);
        const engine::Rect safe = SafeInScreenPixels(engine::Screen::Current());
        const char* blocks[] = {"Header", "Bar", "BoardFrame", "ButtonRow", "NumberPad"};
        std::vector<engine::Rect> rects;
        for (const char* block : blocks) {
            rects.push_back(ScreenRect(block));
            EXPECT_TRUE(Inside(rects.back(), safe)) << block << " leaves the safe area";
        }
        // The banner's strip at the bottom of the safe area stays free.
        const float bannerHeight = engine::Screen::Current().dpi / 3.2026143f;
        // With y running down, the strip starts above the safe area's lower edge. On the 1080 x
        // 2400 row that edge is at 2352 and the banner is about 131 high, so the strip starts near
        // 2221.
        const engine::Rect banner{safe.x, safe.yMax() - bannerHeight, safe.width, bannerHeight};
        for (std::size_t i = 0; i < rects.size(); ++i) {
            EXPECT_FALSE(Overlap(rects[i], banner)) << blocks[i] << " lies under the banner";
        }
        // So do the buttons at the bottom of the settings and the statistics.
        for (const char* panel : {"SettingsPanel", "StatsPanel"}) {
            engine::GameObject* object = engine->world().Find(panel, true);
            ASSERT_NE(object, nullptr) << panel;
            object->SetActive(true);
            engine->StepFrames(2);
            for (const char* button : {"ButtonAbout", "ButtonQuit", "ButtonStatsReset"}) {
                // The list of names serves both panels, so a button that the current panel lacks
                // is passed over.
                engine::GameObject* b = object->FindChild(button);
                if (b == nullptr) continue;
                EXPECT_FALSE(Overlap(ScreenRect(button), banner)) << button << " under the banner";
            }
            object->SetActive(false);
        }
        game::MainMenu::intance->OpenNewMenu(true);
        engine->StepSeconds(0.5);
        EXPECT_FALSE(Overlap(ScreenRect("ButtonExpert"), banner))
            << "ButtonExpert under the banner";
        game::MainMenu::intance->CloseNewMenu();
        engine->StepSeconds(0.5);
        // Starting b after a compares each pair once and never a block with itself. The rects are
        // those measured before the panels were opened.
        for (std::size_t a = 0; a < rects.size(); ++a) {
            for (std::size_t b = a + 1; b < rects.size(); ++b) {
                EXPECT_FALSE(Overlap(rects[a], rects[b])) << blocks[a] << " and " << blocks[b];
            }
        }
        for (const char* control : {"ButtonNewGame", "ButtonPause", "ButtonSettings", "LabelTime",
                                    "ButtonUndo", "ButtonHint", "1", "9"}) {
            EXPECT_TRUE(Inside(ScreenRect(control), safe)) << control;
        }
        // The pause card covers the board and its frame exactly.
        const engine::Rect board = ScreenRect("Board"), frame = ScreenRect("BoardFrame"),
                           pause = ScreenRect("PauseDialog");
        EXPECT_NEAR(pause.x, frame.x, 1.0f);
        EXPECT_NEAR(pause.y, frame.y, 1.0f);
        EXPECT_NEAR(pause.width, frame.width, 1.0f);
        EXPECT_NEAR(pause.height, frame.height, 1.0f);
        EXPECT_NEAR(board.width, board.height, 1.0f) << "the board is square";
        const auto* layout = engine->world().Find("GameCanvas")->GetComponent<scene::GameLayout>();
        EXPECT_EQ(layout->landscape(), shape.landscape);
    }
};

TEST_F(Layout, EveryShapeKeepsEverythingOnScreenWithoutOverlaps) {
    for (const Shape& shape : kShapes) {
        Start(shape);
        Check(shape);
    }
}

TEST_F(Layout, AResizeLaysOutAtOnce) {
    // One engine lives through all the resizes, going from portrait to landscape and back twice.
    // The last shape equals the first, so a leftover of the landscape arrangement would show.
    Start(kShapes[4]);  // portrait
    for (const Shape& shape : {kShapes[0], kShapes[5], kShapes[1], kShapes[4]}) {
        UseShape(shape);
        engine->StepFrames(2);
        Check(shape);
    }
}

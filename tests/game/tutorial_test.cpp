/*
 * Plays the two tutorials as a player meets them: the paged walkthrough and the pointers that
 * appear after the first wrong digit. The fixtures build the screens in a real engine, send taps
 * through the input queue and step frames, then read visibility, page index, rectangles and stored
 * flags. Starting again replaces the engine but keeps the data folder, which is how the tests tell
 * state of one run from state that lasts. Animations and new games need time, so most checks come
 * after a stepped delay. Two small groups test the placement and veil geometry without an engine.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/platform/Application.h"
#include "engine/platform/Device.h"
#include "engine/platform/Json.h"
#include "engine/platform/Log.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Resources.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Screen.h"
#include "engine/ui/UiBuild.h"
#include "game/board/GameFlow.h"
#include "game/board/SudokuManager.h"
#include "game/screens/MainMenu.h"
#include "game/screens/Tutorials.h"
#include "tests/game/Puzzles.h"
#include "tests/support/TempDir.h"

using engine::GameObject;
using engine::Vec2;
using game::FirstErrorTutorial;
using game::GameManager;
using game::TutorialScreen;
using testing_support::PuzzleOpenAt;
using testing_support::Solution;

// Stored data in a temporary folder, a 1080 × 1920 screen (canvas units are pixels) and
// taps through the real input pump. Start() makes a fresh "app run" over the same data.
class TutorialFixture : public ::testing::Test {
  protected:
    // Declared before the engine, so the folder is destroyed after it.
    testing_support::TempDir dir;
    std::unique_ptr<engine::Engine> engine;
    GameObject* canvas = nullptr;

    void SetUp() override {
        ASSERT_TRUE(engine::Application::UseDataFolder(dir / "data").ok());
        engine::Device::SetUniqueIdentifier("test-device");
        ASSERT_TRUE(engine::Prefs::Open(dir / "data" / "prefs.sqlite").ok());
        engine::Screen::SetCurrent({1080, 1920, 160.0f, {}});
    }

    void TearDown() override {
        // The engine goes first, so its objects are torn down while the preferences are still
        // open.
        engine.reset();
        engine::Prefs::Close();
    }

    void NewEngine() {
        // Order matters: the old engine is destroyed before the input and event state is reset,
        // because that state is static and would otherwise carry over into the next run. Every
        // GameObject pointer taken from the old engine is invalid from here on.
        engine.reset();
        engine::Input::Reset();
        engine::EventSystem::Reset();
        engine = std::make_unique<engine::Engine>();
        // The lambda looks the engine up through the fixture each time it runs, so it works on the
        // engine currently held.
        engine->SetInputPump([this] { engine::EventSystem::Process(engine->world()); });
    }

    GameObject& Find(GameObject& root, const std::string& name) {
        GameObject* found = FindIn(root, name);
        EXPECT_NE(found, nullptr) << name;
        return *found;
    }
    // Searches depth first and returns the first match, the root included, so among equal names
    // the earliest in the tree wins. Inactive objects are found too, which lets Shown report false
    // for a hidden button instead of failing the lookup.
    static GameObject* FindIn(GameObject& root, const std::string& name) {
        if (root.name() == name) return &root;
        for (std::size_t i = 0; i < root.childCount(); ++i)
            if (GameObject* g = FindIn(root.GetChild(i), name)) return g;
        return nullptr;
    }

    // A tap on the centre of the named object, as a player would make it.
    void Tap(const std::string& name) {
        // The tap goes to a position, not to the object: whatever takes input at that point
        // receives it. This is why tapping a button of the closed walkthrough is a meaningful
        // check.
        const engine::Rect r =
            Find(*canvas, name).GetComponent<engine::RectTransform>()->screenRect();
        const Vec2 at = r.center();
        engine::Input::QueuePointer({engine::PointerEvent::Type::Down, at, 0});
        // Press and release are handled in separate frames, as with a real finger.
        engine->StepFrames(1);
        engine::Input::QueuePointer({engine::PointerEvent::Type::Up, at, 0});
        engine->StepFrames(1);
    }

    // Tells whether the object and all its parents are active. It says nothing about transparency,
    // so tests of the closed walkthrough look at the canvas group's alpha instead.
    bool Shown(const std::string& name) { return Find(*canvas, name).activeInHierarchy(); }
};

// ---- the walkthrough -----------------------------------------------------------------------

class TutorialScreenTest : public TutorialFixture {
  protected:
    TutorialScreen* screen = nullptr;
    engine::CanvasGroup* group = nullptr;

    void SetUp() override {
        TutorialFixture::SetUp();
        NewEngine();
        canvas = &engine::ui::CreateCanvas(engine->world(), "TutorialCanvas", 20);
        GameObject& root = game::CreateTutorialScreen(*canvas);
        screen = root.GetComponent<TutorialScreen>();
        group = root.GetComponent<engine::CanvasGroup>();
        engine->StepFrames(2);
    }

    // The current page at full size, every other one shrunk away and inactive.
    void ExpectOnlyPage(int current) {
        for (int i = 0; i < static_cast<int>(screen->steps.size()); ++i) {
            engine::RectTransform& page = *screen->steps[i];
            EXPECT_EQ(page.localScale(), i == current ? Vec2(1, 1) : Vec2(0, 0)) << "page " << i;
            EXPECT_EQ(page.gameObject().activeSelf(), i == current) << "page " << i;
        }
    }

    // Exactly the dot of the current page has the selected colour.
    void ExpectDotsMark(int current) {
        ASSERT_EQ(screen->stepDots.size(), screen->steps.size());
        for (int i = 0; i < static_cast<int>(screen->stepDots.size()); ++i) {
            const engine::Color c = screen->stepDots[i]->color();
            // Checks both colours in both directions, so a dot left in some third colour fails as
            // well. This relies on the two colours being different, which the first test below
            // asserts.
            EXPECT_EQ(c == screen->selectedStepColor, i == current) << "dot " << i;
            EXPECT_EQ(c == screen->unselectedStepColor, i != current) << "dot " << i;
        }
    }
};

TEST_F(TutorialScreenTest, ClosedUntilOpenedThenShowsTheFirstPageAndTakesTaps) {
    // Page index 2 is used below and by the jump test, so at least three pages are needed.
    ASSERT_GE(screen->steps.size(), 3u);
    EXPECT_NE(screen->selectedStepColor, screen->unselectedStepColor);
    EXPECT_EQ(TutorialScreen::intance, screen);
    EXPECT_EQ(group->alpha(), 0.0f);
    EXPECT_FALSE(group->blocksRaycasts());
    Tap("ButtonTutorialNext");  // closed: the tap goes through
    EXPECT_EQ(screen->currentStepIndex, 0);

    // Moves off page 0 first; otherwise opening on the first page would pass even if opening did
    // not reset the index.
    screen->SetCurrent(2);  // left on another page by an earlier run
    engine->StepSeconds(0.5);
    TutorialScreen::OpenTutorial();
    engine->StepSeconds(0.3);
    EXPECT_TRUE(screen->isOpen());
    EXPECT_EQ(group->alpha(), 1.0f);
    EXPECT_TRUE(group->blocksRaycasts());
    EXPECT_EQ(screen->currentStepIndex, 0);
    ExpectOnlyPage(0);
    ExpectDotsMark(0);
}

TEST_F(TutorialScreenTest, NextAndBackWalkThePagesWithDotsAndButtons) {
    TutorialScreen::OpenTutorial();
    engine->StepSeconds(0.3);
    // Taken from the screen's own list, so the walk adapts when pages are added.
    const int last = static_cast<int>(screen->steps.size()) - 1;

    // On the first page back does nothing (and is hidden).
    EXPECT_FALSE(Shown("ButtonTutorialBack"));
    screen->DecreaseOneStep();
    EXPECT_EQ(screen->currentStepIndex, 0);

    for (int page = 0; page <= last; ++page) {
        SCOPED_TRACE("page " + std::to_string(page));
        EXPECT_EQ(screen->currentStepIndex, page);
        ExpectDotsMark(page);
        ExpectOnlyPage(page);
        const bool onLast = page == last;
        EXPECT_EQ(Shown("ButtonTutorialDone"), onLast);
        EXPECT_EQ(Shown("ButtonTutorialNext"), !onLast);
        EXPECT_EQ(Shown("ButtonTutorialSkip"), !onLast);
        EXPECT_EQ(Shown("ButtonTutorialBack"), page > 0);
        // Next is hidden on the last page, so the loop taps it only while another page follows.
        if (!onLast) {
            Tap("ButtonTutorialNext");
            engine->StepSeconds(0.3);
        }
    }
    screen->AddOneStep();  // on the last page next does nothing
    EXPECT_EQ(screen->currentStepIndex, last);

    Tap("ButtonTutorialBack");
    engine->StepSeconds(0.3);
    EXPECT_EQ(screen->currentStepIndex, last - 1);
    ExpectDotsMark(last - 1);
    ExpectOnlyPage(last - 1);
    EXPECT_FALSE(GameManager::TutorialDone());
}

TEST_F(TutorialScreenTest, JumpsToAPageAndRejectsOneThatIsNotThere) {
    TutorialScreen::OpenTutorial();
    engine->StepSeconds(0.3);
    const struct {
        void (TutorialScreen::*jump)();
        // The jumps go to pages 2, 0 and 1 in that order. Each one starts from a different page
        // than its target, so none can pass by doing nothing.
        int page;
    } jumps[] = {{&TutorialScreen::SetToLevelThree, 2},
                 {&TutorialScreen::SetToLevelOne, 0},
                 {&TutorialScreen::SetToLevelTwo, 1}};
    for (const auto& j : jumps) {
        (screen->*j.jump)();
        engine->StepSeconds(0.3);
        EXPECT_EQ(screen->currentStepIndex, j.page);
        ExpectDotsMark(j.page);
        ExpectOnlyPage(j.page);
    }
    engine::log::Capture log;
    // One below the first index and one past the last. Each must log once and leave the index at
    // 1, where the last jump put it.
    screen->SetCurrent(-1);
    screen->SetCurrent(static_cast<int>(screen->steps.size()));
    EXPECT_EQ(log.Count("TutorialScreen: no page"), 2u);
    EXPECT_EQ(screen->currentStepIndex, 1);
}

// Skip on the first page and done on the last both close the walkthrough for good.
TEST_F(TutorialScreenTest, SkipAndDoneCloseItAndStoreThatItIsDone) {
    for (const char* button : {"ButtonTutorialSkip", "ButtonTutorialDone"}) {
        SCOPED_TRACE(button);
        // Cleared in each round, so the second button has to store the flag itself and cannot
        // profit from the first.
        GameManager::SetTutorialDone(false);
        TutorialScreen::OpenTutorial();
        engine->StepSeconds(0.3);
        // Done is shown only on the last page, so that round goes there before tapping.
        if (std::string(button) == "ButtonTutorialDone") {
            screen->SetCurrent(static_cast<int>(screen->steps.size()) - 1);
            engine->StepSeconds(0.3);
        }
        Tap(button);
        engine->StepSeconds(0.3);
        EXPECT_TRUE(GameManager::TutorialDone());
        EXPECT_FALSE(screen->isOpen());
        EXPECT_EQ(group->alpha(), 0.0f);
        EXPECT_FALSE(group->blocksRaycasts());
        EXPECT_FALSE(group->interactable());
    }
}

// ---- the first-mistake tutorial ------------------------------------------------------------

TEST(FirstErrorShift, KeepsASpanInsideItsRange) {
    // The result is the shift to add to the centre, for the range 24 to 1056. Centre 50 with half
    // 100 starts at -50 and needs +74; centre 1050 ends at 1150 and needs -94. A span of 1200
    // cannot fit into 1032, so it is centred: 540 - 300 = 240.
    const struct {
        float centre, half, expected;
    } cases[] = {{540, 100, 0}, {50, 100, 74}, {1050, 100, -94}, {300, 600, 240}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(game::ShiftIntoRange(c.centre, c.half, 24, 1056), c.expected) << c.centre;
}

// The veil around a target: four pieces that tile the area but for the hole, clipped to it.
TEST(FirstErrorSpotlight, TheVeilTilesTheAreaButForTheHole) {
    using engine::Rect;
    // Rectangles are x, y, width, height with y growing upwards. The pieces above and below take
    // the full width, and the left and right ones only the hole's height, so nothing is veiled
    // twice. In the first case the hole covers 40 to 60 by 50 to 80: the upper piece starts at 80
    // and is 120 high, and the right one starts at 60 and is 40 wide. The second hole is clipped
    // to 0 to 20 by 180 to 200, leaving nothing above or to the left.
    const Rect area{0, 0, 100, 200};
    const struct {
        Rect hole;
        std::array<Rect, 4> pieces;  // above, below, left, right
    } cases[] = {
        {{40, 50, 20, 30},
         {{{0, 80, 100, 120}, {0, 0, 100, 50}, {0, 50, 40, 30}, {60, 50, 40, 30}}}},
        {{-10, 180, 30, 40},
         {{{0, 200, 100, 0}, {0, 0, 100, 180}, {0, 180, 0, 20}, {20, 180, 80, 20}}}},
        {{150, 50, 20, 30}, {{area, {}, {}, {}}}},  // beside the area: all of it veiled
        {{}, {{area, {}, {}, {}}}},
    };
    for (const auto& c : cases) {
        const auto pieces = game::AroundHole(area, c.hole);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(pieces[i], c.pieces[i]) << c.hole.x << " piece " << i;
    }
}

// A board controller and a main menu on the game canvas, the tutorials on a canvas above it,
// and levels in the temporary folder.
class FirstErrorTest : public TutorialFixture {
  protected:
    // Read while the fixture is constructed, before SetUp changes the root, so that TearDown can
    // put the original back for other tests.
    std::filesystem::path oldResources = engine::Resources::Root();
    game::SudokuManager* board = nullptr;
    game::MainMenu* menu = nullptr;
    FirstErrorTutorial* tutorial = nullptr;
    TutorialScreen* walkthrough = nullptr;
    GameObject* boardObject = nullptr;
    GameObject* mistakes = nullptr;

    void SetUp() override {
        TutorialFixture::SetUp();
        engine::Resources::SetRoot(dir / "Resources");
        std::filesystem::create_directories(dir / "Resources" / "Easy");
        // The temporary stream closes at the end of the statement, so the level is completely
        // written before Start. The wrong entries made in the tests below go into cells 40, 0 and
        // 8, all in this list of open cells.
        std::ofstream(dir / "Resources" / "Easy" / "Level_0.json")
            << engine::json::ToText(PuzzleOpenAt({0, 8, 40, 72, 80}));
        Start();
    }
    void TearDown() override {
        // The base class destroys the engine first, so the resource root changes back only after
        // nothing in the game can load from it.
        TutorialFixture::TearDown();
        engine::Resources::SetRoot(oldResources);
    }

    // Rebuilds the whole scene and refreshes every pointer of the fixture. Data in the temporary
    // folder is left alone, so flags stored earlier are seen by the new run.
    void Start() {
        NewEngine();
        engine::World& world = engine->world();
        namespace ui = engine::ui;
        GameObject& game = ui::CreateCanvas(world, "GameCanvas", 0);
        GameObject& menuObject = ui::CreateChild(game, "Menu");
        GameObject& pause = ui::CreateChild(game, "PauseDialog");
        pause.SetActive(false);
        menu = &menuObject.AddComponent<game::MainMenu>();
        menu->pauseDialoag = pause.ref();
        GameObject& bar = ui::CreateChild(game, "Bar");
        ui::Place(bar, {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, -210}, {1000, 80});
        mistakes = &ui::CreateChild(bar, "LabelMistakes");
        ui::Stretch(*mistakes);
        engine::Label& label = ui::AddLabel(*mistakes, "", 44, engine::colors::kBlack);
        boardObject = &ui::CreateChild(game, "Board");
        engine::RectTransform& rt =
            ui::Place(*boardObject, {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, -300}, {1000, 1000});
        boardObject->AddComponent<game::GameFlow>();
        board = &boardObject->AddComponent<game::SudokuManager>();
        // The board's references are connected by hand here, before any frame is stepped.
        board->rt = engine::MakeRef(&rt);
        board->mistakesCount = engine::MakeRef(&label);
        auto& boxes = boardObject->AddComponent<engine::GridLayoutGroup>();
        board->gridLayout1 = engine::MakeRef(&boxes);
        for (int b = 0; b < 9; ++b) {
            GameObject& box = ui::CreateChild(*boardObject, "Box" + std::to_string(b));
            board->boxPrents[b] = box.ref();
            board->gridLayout2[b] = engine::MakeRef(&box.AddComponent<engine::GridLayoutGroup>());
        }

        // From here on Tap and Shown search the tutorial canvas only. Game objects are reached
        // through the other fixture pointers, and the higher order of 20 puts this canvas above
        // the game's 0.
        canvas = &ui::CreateCanvas(world, "TutorialCanvas", 20);
        tutorial = game::CreateFirstErrorTutorial(*canvas).GetComponent<FirstErrorTutorial>();
        walkthrough = game::CreateTutorialScreen(*canvas).GetComponent<TutorialScreen>();
        engine->StepSeconds(0.2);
    }

    void NewGame() {
        menu->StartEasyGame();
        // Allows the new game to load and settle before a test looks at the board or taps.
        engine->StepSeconds(1.0);
    }
    void Wrong(int cell) {
        board->OnBlockClick(*board->blocks()[cell]);
        // For a solution digit from 1 to 9 this gives another digit in the same range: 4 becomes 5
        // and 9 wraps to 1. The cell has to be selected first, because SetNumber takes no cell.
        board->SetNumber(Solution(cell) % 9 + 1);
        engine->StepFrames(1);
    }
    engine::Rect WorldRect(GameObject& object) {
        return object.GetComponent<engine::RectTransform>()->worldRect();
    }
    bool Pointer() { return Shown("WrongNumberIndicator"); }
};

TEST_F(FirstErrorTest, EveryNewGameOpensTheWalkthroughUntilItIsSkippedOnce) {
    NewGame();
    EXPECT_TRUE(walkthrough->isOpen());
    // The walkthrough was opened but neither skipped nor finished, so nothing is stored and the
    // next new game must open it again.
    Start();  // the app closed with the walkthrough still open
    EXPECT_FALSE(walkthrough->isOpen());
    NewGame();
    EXPECT_TRUE(walkthrough->isOpen());
    Tap("ButtonTutorialSkip");
    engine->StepSeconds(0.3);
    EXPECT_FALSE(walkthrough->isOpen());
    NewGame();
    EXPECT_FALSE(walkthrough->isOpen());

    // The game before this ran in the same session as the skip; a fresh start shows that the flag
    // was read back from storage.
    Start();
    NewGame();
    EXPECT_FALSE(walkthrough->isOpen());
    EXPECT_EQ(walkthrough->GetComponent<engine::CanvasGroup>()->alpha(), 0.0f);
}

TEST_F(FirstErrorTest, FourStepsByTapsStoreTheFlagAtGoodLuck) {
    // Marks the walkthrough as done so that it does not open over the board and take the taps
    // meant for the other tutorial.
    GameManager::SetTutorialDone(true);
    NewGame();
    EXPECT_FALSE(Pointer());
    EXPECT_FALSE(Shown("ButtonFirstErrorNext"));
    Wrong(40);

    // One row per step, reached by three taps. The stored flag turns true in the third row, as
    // soon as the good luck message shows, not when it is dismissed. In the last row the tap
    // background is gone too, so the board is free again.
    const struct {
        bool wrong, counter, luck, background, stored;
    } steps[] = {{true, false, false, true, false},
                 {false, true, false, true, false},  // one bubble at a time
                 {false, false, true, true, true},
                 {false, false, false, false, true}};
    for (int step = 0; step < 4; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        EXPECT_EQ(tutorial->currentStep, step);
        EXPECT_EQ(Pointer(), steps[step].wrong);
        EXPECT_EQ(Shown("MistakeIndicator"), steps[step].counter);
        EXPECT_EQ(Shown("GoodLuck"), steps[step].luck);
        EXPECT_EQ(Shown("ButtonFirstErrorNext"), steps[step].background);
        EXPECT_EQ(GameManager::FirstMistakeDone(), steps[step].stored);
        if (step < 3) {
            // A new capture for each tap, so a message from an earlier step cannot satisfy the
            // check.
            engine::log::Capture log;
            Tap("ButtonFirstErrorNext");
            EXPECT_TRUE(log.Contains("UpdateStep"));
        }
    }
    tutorial->GoToNextStep();  // past the end: nothing
    EXPECT_EQ(tutorial->currentStep, 3);

    Wrong(0);  // the second wrong entry of the run shows nothing
    EXPECT_FALSE(Pointer());
    Start();  // nor the first of the next run
    NewGame();
    Wrong(0);
    EXPECT_FALSE(Pointer());
}

TEST_F(FirstErrorTest, AnAppClosedBeforeGoodLuckShowsItAgainNextRun) {
    GameManager::SetTutorialDone(true);
    NewGame();
    Wrong(40);
    // Stops at the second step, one tap before the point where the flag is stored.
    Tap("ButtonFirstErrorNext");
    EXPECT_TRUE(Shown("MistakeIndicator"));
    EXPECT_FALSE(GameManager::FirstMistakeDone());

    Start();
    NewGame();
    EXPECT_FALSE(Pointer());
    // A different cell from the first run, which shows that the tutorial belongs to the first
    // mistake of a run and not to one cell.
    Wrong(8);
    EXPECT_TRUE(Pointer());
    EXPECT_EQ(tutorial->currentStep, 0);
}

bool Overlap(const engine::Rect& a, const engine::Rect& b) {
    // The comparisons are strict, so rectangles that only share an edge do not overlap: spans 0 to
    // 10 and 10 to 20 give 10 < 10, which is false. The veil may therefore end exactly at a cell's
    // edge.
    return a.x < b.xMax() && b.x < a.xMax() && a.y < b.yMax() && b.y < a.yMax();
}

// For every cell the pointer's tip sits just off the cell's edge, from above, or from below
// where a bubble above would reach the counter; its bubble and arrow stay on the screen and
// off the cell, and the veil leaves the cell free inside the ring. The counter pointer then
// points at the counter's text, which the veil leaves free in turn.
TEST_F(FirstErrorTest, PointsAtAnyCellWithoutCoveringItAndThenAtTheCounter) {
    GameManager::SetTutorialDone(true);
    NewGame();
    Wrong(40);  // the real path: the first wrong digit starts it
    ASSERT_TRUE(Pointer());
    GameObject& pointer = Find(*canvas, "WrongNumberIndicator");
    const engine::Rect counter = WorldRect(*mistakes);
    const char* veil[] = {"DimTop", "DimBottom", "DimLeft", "DimRight"};
    int fromBelow = 0;
    for (int cell = 0; cell < 81; ++cell) {
        SCOPED_TRACE("cell " + std::to_string(cell));
        GameObject& cellObject = Find(*boardObject, game::CellName(cell));
        const engine::Rect target = WorldRect(cellObject);
        // Called directly for each cell, so all 81 positions are checked in one game, without
        // making a mistake in each.
        tutorial->ShowAt(target, cellObject.GetComponent<engine::RectTransform>());
        const Vec2 tip = pointer.GetComponent<engine::RectTransform>()->worldPosition();
        const engine::Rect bubble = WorldRect(Find(pointer, "Bubble"));
        const engine::Rect arrow = WorldRect(Find(pointer, "Arrow"));
        EXPECT_NEAR(tip.x, target.center().x, 0.5f);
        EXPECT_GE(bubble.x, 0.0f);
        EXPECT_LE(bubble.xMax(), 1080.0f);
        EXPECT_LE(bubble.yMax(), counter.y) << "the bubble leaves the counter and header free";
        EXPECT_FALSE(Overlap(bubble, target));
        EXPECT_FALSE(Overlap(arrow, target));
        // y grows upwards, so a tip lower than the cell's bottom edge means that the pointer comes
        // from below.
        const bool below = tip.y < target.y;
        fromBelow += below;
        // Cell 36 is the first of the fifth row (36 / 9 = 4, counted from 0), so this covers the
        // middle row and everything under it.
        if (cell >= 36) {
            EXPECT_FALSE(below) << "the lower board has room above its cells";
        }
        // The gap is measured from whichever edge the pointer approaches and must lie between 0
        // and 12 units: near enough to belong to the cell, but not inside it.
        EXPECT_LE(below ? target.y - tip.y : tip.y - target.yMax(), 12.0f);
        EXPECT_GE(below ? target.y - tip.y : tip.y - target.yMax(), 0.0f);
        for (const char* piece : veil)
            EXPECT_FALSE(Overlap(WorldRect(Find(*canvas, piece)), target)) << piece;
        const engine::Rect ring = WorldRect(Find(*canvas, "Ring"));
        EXPECT_TRUE(ring.x < target.x && ring.xMax() > target.xMax() && ring.y < target.y &&
                    ring.yMax() > target.yMax());
    }
    // Nine cells make one full row, so at least that many pointers must have switched to the lower
    // side.
    EXPECT_GE(fromBelow, 9) << "the top row has no room above";

    Tap("ButtonFirstErrorNext");
    EXPECT_FALSE(Pointer());
    GameObject& counterPointer = Find(*canvas, "MistakeIndicator");
    const Vec2 tip = counterPointer.GetComponent<engine::RectTransform>()->worldPosition();
    EXPECT_NEAR(tip.y, counter.center().y, 0.5f);
    EXPECT_GT(tip.x, counter.x);
    EXPECT_LT(tip.x, counter.center().x);
    EXPECT_GT(WorldRect(Find(counterPointer, "Bubble")).x, tip.x);
    // The part of the label that holds its text, from the left edge to 16 units before the tip.
    // The rest of the label is not tested, since the pointer stands there.
    const engine::Rect text{counter.x, counter.y, tip.x - counter.x - 16.0f, counter.height};
    for (const char* piece : veil)
        EXPECT_FALSE(Overlap(WorldRect(Find(*canvas, piece)), text)) << piece;
    EXPECT_TRUE(Shown("Ring"));
}

TEST_F(FirstErrorTest, TheGoodLuckMessageGoesByItselfOrAtATap) {
    GameManager::SetTutorialDone(true);
    NewGame();
    Wrong(40);
    Tap("ButtonFirstErrorNext");
    // The second tap moves from the counter pointer to the good luck message; no further tap
    // follows, so only the passing of time can close it.
    Tap("ButtonFirstErrorNext");
    ASSERT_TRUE(Shown("GoodLuck"));
    EXPECT_FALSE(Shown("Ring")) << "nothing to pick out: the veil is whole";
    EXPECT_TRUE(GameManager::FirstMistakeDone());
    // The extra 0.2 seconds leave room for the message to go once its time is up.
    engine->StepSeconds(FirstErrorTutorial::kGoodLuckSeconds + 0.2);
    EXPECT_FALSE(Shown("GoodLuck"));
    EXPECT_FALSE(Shown("ButtonFirstErrorNext"));
    EXPECT_EQ(tutorial->currentStep, FirstErrorTutorial::kLastStep);
}

TEST_F(FirstErrorTest, ABadCellIndexIsLoggedAndShowsNothing) {
    engine::log::Capture log;
    // Cells are numbered 0 to 80, so 81 and -1 are the nearest values outside. The tutorial must
    // stay idle, so a bad index does not use up its one showing.
    FirstErrorTutorial::SetWrongNumberIndicator(81);
    FirstErrorTutorial::SetWrongNumberIndicator(-1);
    EXPECT_EQ(log.Count("FirstErrorTutorial: no cell"), 2u);
    EXPECT_FALSE(Pointer());
    EXPECT_EQ(tutorial->currentStep, FirstErrorTutorial::kIdle);
}

// The player aids in the real scene: the explain panel over the tools and pad, the rings on
// the proving cells, the long presses on Hint and Notes, and the redo control.
#include <gtest/gtest.h>

#include <string>

#include "ads/AdNetworksManager.h"
#include "engine/core/Engine.h"
#include "engine/platform/Application.h"
#include "engine/platform/Device.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Resources.h"
#include "engine/platform/Settings.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"
#include "game/board/GameFlow.h"
#include "game/board/GameManager.h"
#include "game/board/SudokuManager.h"
#include "game/screens/ExplainPanel.h"
#include "game/screens/ThemeManager.h"
#include "shell/Toast.h"
#include "tests/support/Endpoints.h"
#include "tests/support/GameSceneData.h"
#include "tests/support/ScriptedAds.h"
#include "tests/support/TempDir.h"

namespace {

using game::GameManager;

// Drives the hint, notes, undo and redo buttons of the real scene and checks the explain panel,
// the board's cells and what is drawn on them. Each test calls StartMedium itself, which leaves
// room to set the screen size first, and then acts through buttons or the SudokuManager. Ads are
// scripted, so a request for a video is just counted. The rectangle helpers allow one unit of
// slack for rounding: here, a rectangle ending at 100 does not overlap one starting at 99.
bool Overlap(const engine::Rect& a, const engine::Rect& b) {
    return a.x < b.xMax() - 1 && b.x < a.xMax() - 1 && a.y < b.yMax() - 1 && b.y < a.yMax() - 1;
}
// The slack goes outward here: within an outer span of 0 to 100, an inner span of -1 to 101 still
// counts as inside.
bool Inside(const engine::Rect& inner, const engine::Rect& outer) {
    return inner.x >= outer.x - 1 && inner.y >= outer.y - 1 && inner.xMax() <= outer.xMax() + 1 &&
           inner.yMax() <= outer.yMax() + 1;
}

// The game scene with a Medium game under way, both tutorials seen.
class AidsScene : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(testing_support::OpenGameSceneData(dir_.path(), "aids-device"));
        ads::AdNetworksManager::SetCurrentForTests(&ads_);
    }
    // The static pointer to ads_ is dropped before the fixture is destroyed, and the screen is put
    // back because the layout test changes it for the whole process.
    void TearDown() override {
        ads::AdNetworksManager::SetCurrentForTests(nullptr);
        world_.Clear();
        testing_support::CloseGameSceneData();
        engine::Screen::SetCurrent(engine::Screen{});
    }
    void StartMedium() { testing_support::StartMediumGame(engine_); }

    engine::GameObject& Object(const std::string& name) {
        engine::GameObject* object = world_.Find(name, true);
        EXPECT_NE(object, nullptr) << name;
        return *object;
    }
    engine::Button& ButtonOf(const std::string& name) {
        return *Object(name).GetComponent<engine::Button>();
    }
    // Serves both a label object and a button whose caption is a label beneath it.
    std::string Text(const std::string& name) {
        return Object(name).GetComponentInChildren<engine::Label>()->text();
    }
    game::SudokuManager& Board() { return *game::SudokuManager::intance; }
    game::ExplainPanel& Panel() { return *game::ExplainPanel::Current(); }
    // The rings the panel put on the cells.
    std::vector<int> RingedCells() {
        std::vector<int> cells;
        for (game::Block* block : Board().blocks()) {
            // A ring is a child object named ProofMark under the block. The indexes returned can
            // be passed to the board's cell().
            if (block->gameObject().FindChild("ProofMark") != nullptr)
                cells.push_back(block->index);
        }
        return cells;
    }
    void Back() { testing_support::PressBack(engine_); }

    testing_support::TempDir dir_;
    testing_support::ScriptedAds ads_;
    engine::Engine engine_;
    engine::World& world_ = engine_.world();
};

}  // namespace

TEST_F(AidsScene, ALongPressOnHintExplainsWhileTheBoardWaitsAndBackPlacesTheDigit) {
    StartMedium();
    GameManager::SetHints(3);
    ButtonOf("ButtonHint").LongPress();
    engine_.StepFrames(2);
    ASSERT_TRUE(Panel().isOpen());
    EXPECT_EQ(game::GameFlow::Current()->CoverName(), "explanation");
    EXPECT_EQ(Text("LabelExplainTitle"), "Naked single");
    EXPECT_FALSE(Text("LabelExplainText").empty());
    // The long press also selects the cell it explains, so the expected digit is read from the
    // board and the test does not depend on a particular puzzle.
    const int cell = *Board().board().Selected();
    const int digit = Board().board().cell(cell).andNum;
    EXPECT_EQ(Text("ButtonExplainPlace"), "Place " + std::to_string(digit));
    std::vector<int> proof = RingedCells();
    EXPECT_EQ(proof.size(), 8u) << "a naked single is proved by the eight other digits";
    for (int p : proof) EXPECT_NE(Board().board().cell(p).num, 0);

    const float clock = GameManager::GameTime();
    engine_.StepSeconds(3.0);
    EXPECT_EQ(GameManager::GameTime(), clock) << "the clock stands while it is read";
    // Yields a digit from 1 to 9 that differs from the solution: 4 gives 5, and 9 wraps to 1.
    Board().SetNumber(digit % 9 + 1);
    EXPECT_EQ(Board().board().cell(cell).num, 0) << "the covered board takes no entry";

    // Closing by the back key completes the hint: the digit is placed, one of the three hints is
    // spent and the rings go.
    Back();
    EXPECT_FALSE(Panel().isOpen());
    EXPECT_EQ(Board().board().cell(cell).num, digit);
    EXPECT_EQ(GameManager::Hints(), 2);
    EXPECT_TRUE(RingedCells().empty());
    ASSERT_NE(shell::Toast::instance(), nullptr);
    EXPECT_FALSE(shell::Toast::instance()->isShowing())
        << "the back press closed the panel and did nothing else (no quit toast)";
}

TEST_F(AidsScene, TheCardLiesOverTheToolsAndPadAndATapAnywhereCloses) {
    struct Shape {
        const char* name;
        int width, height;
    };
    for (const Shape shape : {Shape{"portrait", 540, 960}, Shape{"landscape", 1600, 900}}) {
        SCOPED_TRACE(shape.name);
        engine::Screen screen;
        screen.width = shape.width;
        screen.height = shape.height;
        // Set before the scene is built, so that its layout is made for this shape.
        engine::Screen::SetCurrent(screen);
        StartMedium();
        GameManager::SetHints(3);
        ButtonOf("ButtonHint").LongPress();
        engine_.StepFrames(2);
        ASSERT_TRUE(Panel().isOpen());
        // Takes each rectangle in screen coordinates, so objects under different parents can be
        // compared.
        auto rect = [&](const std::string& name) {
            return Object(name).GetComponent<engine::RectTransform>()->screenRect();
        };
        const engine::Rect card = rect("ExplainCard");
        EXPECT_FALSE(Overlap(card, rect("Board"))) << "the board stays in view";
        EXPECT_TRUE(Inside(rect("ButtonRow"), card));
        EXPECT_TRUE(Inside(rect("NumberPad"), card));
        EXPECT_TRUE(Inside(rect("LabelExplainText"), card));

        // Read with the panel already open: the hint is charged on closing, not on opening.
        const int hints = GameManager::Hints();
        // The panel object is itself a button, which is how a tap outside the card's own controls
        // closes it.
        ButtonOf("ExplainPanel").Press();
        EXPECT_FALSE(Panel().isOpen());
        EXPECT_EQ(GameManager::Hints(), hints - 1);
        // Removes this shape's scene before the next pass builds one at the other size.
        world_.Clear();
    }
}

TEST_F(AidsScene, WithNoHintLeftTheLongPressOffersTheVideoAndExplainsNothing) {
    StartMedium();
    GameManager::SetHints(0);
    ButtonOf("ButtonHint").LongPress();
    engine_.StepFrames(2);
    EXPECT_FALSE(Panel().isOpen());
    // The scripted ads count one show: the press led to the video offer instead of the panel.
    EXPECT_EQ(ads_.shows, 1);
}

TEST_F(AidsScene, ALongPressOnNotesFillsThemAndTheRedoControlFollowsTheHistory) {
    StartMedium();
    engine::Button& redo = ButtonOf("ButtonRedo");
    EXPECT_FALSE(redo.interactable()) << "nothing to redo in a new game";
    ButtonOf("ButtonPencil").LongPress();
    engine_.StepFrames(1);
    EXPECT_FALSE(Board().PencilOn) << "a long press is not a tap: notes mode stays off";
    int empty = -1;
    // Stops at the first empty cell; -1 remains if the board has none, which the assertion below
    // catches.
    for (int i = 0; i < 81 && empty < 0; ++i) {
        if (Board().board().cell(i).num == 0) empty = i;
    }
    ASSERT_GE(empty, 0);
    // A reference, not a copy, so the checks below see what undo and redo do to the cell.
    const game::Cell& cell = Board().board().cell(empty);
    // Notes are indexed from zero: digit 7 is at index 6.
    EXPECT_TRUE(cell.hintNum[cell.andNum - 1]) << "the solution is among the candidates";
    EXPECT_EQ(Board().blocks()[empty]->hintLbl[cell.andNum - 1].get()->text(),
              std::to_string(cell.andNum))
        << "and shows";

    ButtonOf("ButtonUndo").Press();
    EXPECT_EQ(cell.hintNum, game::Notes{});
    EXPECT_TRUE(redo.interactable());
    redo.Press();
    EXPECT_TRUE(cell.hintNum[cell.andNum - 1]);
    EXPECT_FALSE(redo.interactable());

    // Undoing again gives redo something to hold; otherwise the last check would pass without the
    // new move clearing anything.
    ButtonOf("ButtonUndo").Press();
    Board().OnBlockClick(*Board().blocks()[empty]);
    Board().SetNumber(cell.andNum);
    EXPECT_FALSE(redo.interactable()) << "a new move clears what there was to redo";
}

// Red and an underline: a wrong entry is told apart by more than its colour.
TEST_F(AidsScene, AWrongEntryIsUnderlinedWhileMistakesAreHighlighted) {
    StartMedium();
    int open = -1;
    for (int i = 0; i < 81 && open < 0; ++i) {
        if (Board().board().cell(i).canEdit) open = i;
    }
    ASSERT_GE(open, 0);
    game::Block& block = *Board().blocks()[open];
    const game::Cell& cell = Board().board().cell(open);
    // Reads the mark afresh at each call, since the steps below switch it on and off.
    auto marked = [&] { return block.wrongMark.get()->enabled(); };
    Board().OnBlockClick(block);
    // A wrong digit within 1 to 9: a solution of 9 gives 1.
    Board().SetNumber(cell.andNum % 9 + 1);
    EXPECT_TRUE(marked());
    EXPECT_EQ(block.wrongMark.get()->color(), game::ThemeManager::Current().wroungNumColor);
    const engine::Rect mark =
        block.wrongMark.get()->gameObject().GetComponent<engine::RectTransform>()->screenRect();
    const engine::Rect square =
        block.gameObject().GetComponent<engine::RectTransform>()->screenRect();
    EXPECT_TRUE(Inside(mark, square));
    // Screen y grows downward here, so the mark's top edge having the greater y puts the whole
    // mark in the lower half.
    EXPECT_GT(mark.y, square.center().y) << "below the digit's middle";

    GameManager::SetHighlightDuplicate(false);
    // Redraws the blocks so that the changed setting reaches the mark.
    Board().UpdateAllBlockUI();
    EXPECT_FALSE(marked()) << "mistakes are not shown: neither colour nor mark";
    // Highlighting is switched back on first, or the two checks below would pass merely because
    // marks are off.
    GameManager::SetHighlightDuplicate(true);
    Board().EraserClick();
    EXPECT_FALSE(marked());
    // The cell is still selected after the erase, so the entry needs no new click.
    Board().SetNumber(cell.andNum);
    EXPECT_FALSE(marked()) << "a right entry";
}

/*
 * These tests drive a board through direct cell writes and through its moves, then compare cells,
 * return values and history with what the rules demand. Puzzles come from one shifted pattern, so
 * an expected digit can be computed from a cell index instead of being stored. Apply loads a
 * puzzle first. Writes through cell() set up a position without recording anything, while the
 * moves add steps to the list that Undo and Redo walk. Other tests cover the text forms: saved
 * board, move identifiers and validation errors.
 */
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <vector>

#include "game/board/Board.h"
#include "game/board/BoardText.h"

using game::Board;
using game::PeerList;

namespace {

// A solved grid: the usual shifted pattern, valid in every row, column and box.
int Solution(int index) {
    // Rows within a band shift by 3, and each new band adds 1 more, which keeps boxes free of
    // repeats. Cell 0 gives 1, cell 9 gives (3 + 0 + 0) % 9 + 1 = 4, and cell 27 gives (9 + 1 + 0)
    // % 9 + 1 = 2.
    const int r = game::RowOf(index), c = game::ColumnOf(index);
    return (r * 3 + r / 3 + c) % 9 + 1;
}

// Every cell open with its solution; the cells listed are clues.
game::DataGame Puzzle(std::initializer_list<int> clues = {}) {
    // The fields are filled in order as current digit, editable flag, solution and notes. A clue
    // carries its solution as its digit and is not editable. An open cell starts at 0, which means
    // empty.
    game::DataGame g;
    for (int i = 0; i < game::kCellCount; ++i) g.blocks.push_back({0, true, Solution(i), {}});
    for (int i : clues) g.blocks[i] = {Solution(i), false, Solution(i), {}};
    return g;
}

}  // namespace

TEST(Board, PeersFollowTheBoardOrder) {
    // Cell 40 is row 4, column 4, so its box spans rows 3 to 5 and columns 3 to 5. Peers are in
    // ascending index order and leave out the cell itself, giving eight per list. Cells 39 and 41
    // appear in both the row and the box list, so code that walks all three lists meets them
    // twice.
    const game::Peers& centre = game::PeersOf(40);
    EXPECT_EQ(centre.row, (PeerList{36, 37, 38, 39, 41, 42, 43, 44}));
    EXPECT_EQ(centre.col, (PeerList{4, 13, 22, 31, 49, 58, 67, 76}));
    EXPECT_EQ(centre.box, (PeerList{30, 31, 32, 39, 41, 48, 49, 50}));
    EXPECT_EQ(game::PeersOf(0).box, (PeerList{1, 2, 9, 10, 11, 18, 19, 20}));
    EXPECT_EQ(game::BoxOf(80), 8);
    EXPECT_EQ(game::CellName(7), "07");
    // The identifier joins two-digit cell names without a separator, so the leading zero is what
    // keeps the names apart.
    EXPECT_EQ(game::UnitIdentifier(game::PeersOf(0).row), "0102030405060708");
}

TEST(Board, RightInputIgnoresTheSolutionAndACompleteBoardWinsEitherWay) {
    Board board;
    board.Apply(Puzzle());
    EXPECT_FALSE(board.IsRigthInput(0)) << "an empty cell is neither right nor wrong";
    EXPECT_FALSE(board.IsWoungInput(0));
    // The cells are written directly, so completion is judged from the board's contents alone and
    // not from moves made.
    for (int i = 0; i < game::kCellCount; ++i) board.cell(i).num = Solution(i);
    EXPECT_TRUE(board.IsGameCompleted());

    // Relabelling every 1 as 2 and every 2 as 1 keeps each unit free of repeats, although the
    // board now differs from the stored solution.
    for (int i = 0; i < game::kCellCount; ++i) {
        // Both replacements must happen in one expression. Changing 1 to 2 first and then 2 to 1
        // in a second pass would turn both digits into 1.
        int& n = board.cell(i).num;
        n = n == 1 ? 2 : (n == 2 ? 1 : n);
    }
    EXPECT_TRUE(board.IsGameCompleted());

    // After the swap cell 0 holds 2, so row 0 now has two of them. Column 0 itself has no repeat,
    // yet it counts as incomplete: one of its cells, cell 0, clashes with a peer outside the
    // column.
    board.cell(1).num = board.cell(0).num;  // a repeat in row 0
    EXPECT_TRUE(board.IsWoungInput(0));
    EXPECT_FALSE(board.IsUnitCompleted(game::PeersOf(9).col));
    EXPECT_FALSE(board.IsGameCompleted());
}

TEST(Board, NoteRemovalSnapshotsEachPeerOnceAndUndoRestoresAll) {
    Board board;
    board.Apply(Puzzle());
    // Cell 0 with note 4 in two row peers, one of them also in its box.
    board.cell(1).hintNum[3] = true;  // row and box
    board.cell(5).hintNum[3] = true;  // row
    board.cell(5).hintNum[6] = true;  // another note, untouched
    // The step must be opened before the digit is written, because it stores cell 0 as it was.
    // Note removal then appends the peers it changes to the same step, so one undo restores the
    // digit and the notes together.
    game::State& step = board.AddState(0);
    board.cell(0).num = 4;
    board.RemoveNoteFromPeers(0, 4, step);
    // Cell 1 is reached through both the row and the box but is stored once. Peers without note 4
    // are not stored, so the step holds cells 0, 1 and 5. Notes are indexed from zero, which puts
    // note 4 at hintNum[3].
    ASSERT_EQ(step.blockStates.size(), 3u);
    EXPECT_EQ(step.blockStates[0].index, 0);
    EXPECT_EQ(step.blockStates[1].index, 1);
    EXPECT_EQ(step.blockStates[2].index, 5);
    EXPECT_FALSE(board.cell(1).hintNum[3]);
    EXPECT_TRUE(board.cell(5).hintNum[6]);

    // Selecting another cell shows that Undo answers with the cell the step began at, not the
    // current selection.
    board.Select(40);
    EXPECT_EQ(board.Undo(), 0);
    EXPECT_EQ(board.cell(0).num, 0);
    EXPECT_TRUE(board.cell(1).hintNum[3]);
    EXPECT_TRUE(board.cell(5).hintNum[3]);
    EXPECT_EQ(board.Undo(), std::nullopt);
}

// Each move answers whether it changed the board, and records an undo step exactly then.
TEST(Board, MovesSayWhetherTheyChangedAnything) {
    // These are constants with constant initialisers, so the captureless lambdas below can use
    // them.
    const int clue = 0, open = 1;
    const struct {
        const char* name;
        std::function<bool(Board&)> move;
        bool changed;
        int num;  // the open cell afterwards
    } cases[] = {
        {"digit", [](Board& b) { return b.EnterDigit(open, 7, false); }, true, 7},
        {"the same digit again", [](Board& b) { return b.EnterDigit(open, 5, false); }, false, 5},
        {"digit on a clue", [](Board& b) { return b.EnterDigit(clue, 7, false); }, false, 5},
        {"digit 0", [](Board& b) { return b.EnterDigit(open, 0, false); }, false, 5},
        {"digit 10", [](Board& b) { return b.EnterDigit(open, 10, false); }, false, 5},
        {"off the board", [](Board& b) { return b.EnterDigit(81, 7, false); }, false, 5},
        {"note empties the cell", [](Board& b) { return b.ToggleNote(open, 3); }, true, 0},
        {"note on a clue", [](Board& b) { return b.ToggleNote(clue, 3); }, false, 5},
        {"note 0", [](Board& b) { return b.ToggleNote(open, 0); }, false, 5},
        {"erase", [](Board& b) { return b.Erase(open); }, true, 0},
        {"erase a clue", [](Board& b) { return b.Erase(clue); }, false, 5},
        {"solution over a wrong digit", [](Board& b) { return b.RevealSolution(open, false); },
         true, Solution(open)},
        {"solution on a clue", [](Board& b) { return b.RevealSolution(clue, false); }, false, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Board board;
        board.Apply(Puzzle({clue}));
        // Writing the cell directly records no step, so the step count taken next measures only
        // the move under test.
        board.cell(open).num = 5;  // a wrong digit: the solution there is 2
        const std::size_t steps = board.stateList().size();
        EXPECT_EQ(c.move(board), c.changed);
        // Return value and history must agree: a refused move that still added a step would make
        // the next undo appear to do nothing.
        EXPECT_EQ(board.stateList().size(), steps + (c.changed ? 1 : 0));
        EXPECT_EQ(board.cell(open).num, c.num);
        EXPECT_EQ(board.cell(clue).num, Solution(clue));
    }

    Board board;
    board.Apply(Puzzle());
    EXPECT_TRUE(board.Erase(open)) << "an empty cell is erased too";
    EXPECT_TRUE(board.RevealSolution(open, false));
    EXPECT_FALSE(board.RevealSolution(open, false)) << "already its solution";
    // Cell 9 shares the top left box with cell 1, whose solution is 2, so the note sits at
    // hintNum[1]. The erase that follows empties the cell, giving the reveal something to change.
    // The reveal's step then holds two cells, 1 and 9.
    board.cell(9).hintNum[Solution(open) - 1] = true;  // a box peer's note
    EXPECT_TRUE(board.Erase(open));
    EXPECT_TRUE(board.RevealSolution(open, true));
    EXPECT_FALSE(board.cell(9).hintNum[Solution(open) - 1]);
    EXPECT_EQ(board.stateList().back().blockStates.size(), 2u) << "the peer is in the step";
}

// A digit is done once its nine places hold it; a wrong copy elsewhere places nothing.
TEST(Board, DigitsLeftCountsThePlacesStillWithoutTheirDigit) {
    std::vector<int> ones;
    for (int i = 0; i < game::kCellCount; ++i)
        if (Solution(i) == 1) ones.push_back(i);
    ASSERT_EQ(ones.size(), 9u);
    Board board;
    // Seven of the nine places for 1 are clues, leaving two. No cell holds a 2 yet, so all nine
    // places for 2 remain.
    board.Apply(Puzzle({ones[0], ones[1], ones[2], ones[3], ones[4], ones[5], ones[6]}));
    EXPECT_EQ(board.DigitsLeft(1), 2);
    EXPECT_EQ(board.DigitsLeft(2), 9);
    // The places for 1 end with cells 67 and 73, so this is cell 68, whose solution is 2. A 1
    // there fills neither a place for 1 nor one for 2, so both counts stay put. The count for 1
    // later reaches 0 although this extra 1 is still on the board.
    const int notAOne = ones[7] + 1;
    ASSERT_NE(Solution(notAOne), 1);
    ASSERT_TRUE(board.EnterDigit(notAOne, 1, false));  // wrong
    EXPECT_EQ(board.DigitsLeft(1), 2);
    EXPECT_EQ(board.DigitsLeft(Solution(notAOne)), 9);
    ASSERT_TRUE(board.EnterDigit(ones[7], 1, false));
    ASSERT_TRUE(board.EnterDigit(ones[8], 1, false));
    EXPECT_EQ(board.DigitsLeft(1), 0);
    ASSERT_TRUE(board.Erase(ones[8]));
    EXPECT_EQ(board.DigitsLeft(1), 1);
    for (int outside : {0, 10, -1}) EXPECT_EQ(board.DigitsLeft(outside), 0) << outside;
}

TEST(Board, RecordsRoundTripAndSelectionIsNotStored) {
    Board board;
    board.Apply(Puzzle({0, 10, 80}));
    // A wrong digit (the solution there is 4) and notes 1 and 3 are used because neither could be
    // rebuilt from the solution; they survive only if the record carries them.
    board.cell(3).num = 7;
    board.cell(4).hintNum = {true, false, true};
    board.Select(3);
    EXPECT_EQ(board.Selected(), 3);
    const game::DataGame saved = board.ToDataGame();
    Board copy;
    copy.Apply(saved);
    EXPECT_EQ(copy.cell(3).num, 7);
    EXPECT_FALSE(copy.cell(0).canEdit);
    EXPECT_TRUE(copy.cell(4).hintNum[2]);
    EXPECT_EQ(copy.Selected(), std::nullopt);
    // With nothing selected, CurrentSelectedIndex answers 0, so only Selected can tell that apart
    // from a selected cell 0.
    EXPECT_EQ(copy.CurrentSelectedIndex(), 0);
}

TEST(Board, ValidationRefusesBoardsThatCannotBePlayed) {
    EXPECT_TRUE(game::ValidateBoard(Puzzle({1, 2})).ok());
    struct Case {
        const char* why;
        // Each case damages a fresh, otherwise valid puzzle in one way, so the error can only come
        // from that damage. The text in why is matched as a part of the message.
        void (*spoil)(game::DataGame&);
    };
    const Case cases[] = {
        {"expected 81 cells", [](game::DataGame& g) { g.blocks.pop_back(); }},
        {"digit out of range", [](game::DataGame& g) { g.blocks[4].num = 10; }},
        {"solution out of range", [](game::DataGame& g) { g.blocks[4].andNum = 0; }},
        {"a clue that differs",
         [](game::DataGame& g) {
             // A non-editable cell showing 3 with solution 4 has both digits in range, so only the
             // comparison between them can refuse it.
             g.blocks[4] = {3, false, 4, {}};
         }},
    };
    for (const Case& c : cases) {
        game::DataGame g = Puzzle();
        c.spoil(g);
        engine::Status status = game::ValidateBoard(g);
        ASSERT_FALSE(status.ok()) << c.why;
        EXPECT_NE(status.error().find(c.why), std::string::npos) << status.error();
    }
}

TEST(Board, MovesTextJoinsAndSplitsIdentifiers) {
    EXPECT_EQ(game::JoinMoves({"0102030405060708", "1011121314151617"}),
              "0102030405060708,1011121314151617");
    // Empty text splits into no parts rather than one empty part, whereas an empty part between
    // commas is kept, so joining gives back the original text.
    EXPECT_TRUE(game::SplitMoves("").empty());
    EXPECT_EQ(game::SplitMoves("a,,b"), (std::vector<std::string>{"a", "", "b"}));
    EXPECT_EQ(game::JoinMoves(game::SplitMoves("a,,b")), "a,,b");
}

// The saved board's fast writer and the JSON serializer write the same text for any board,
// so stored boards read the same whichever wrote them.
TEST(Board, SavedTextIsTheSerializersText) {
    // A fixed seed makes the fifty boards the same on every run, so a mismatch can be reproduced.
    std::mt19937 random(7);
    for (int round = 0; round < 50; ++round) {
        game::DataGame g = Puzzle({0, 10, 20});
        for (auto& block : g.blocks) {
            block.num = static_cast<int>(random() % 10);
            for (bool& note : block.hintNum) note = random() % 3 == 0;
        }
        if (round == 1) g.blocks[5].num = -12;  // out of range values too
        if (round == 2) g.blocks[7].andNum = 123456;
        if (round == 3) g.blocks.clear();
        EXPECT_EQ(game::BoardText(g), engine::json::ToText(g));
    }
}

namespace {

// The board as text of digits and notes, to compare whole boards.
std::string Snapshot(const Board& board) {
    // Editable flags, solutions and the selection are left out: two boards compare equal when
    // their digits and notes match.
    std::string text;
    for (int i = 0; i < game::kCellCount; ++i) {
        const game::Cell& c = board.cell(i);
        text += std::to_string(c.num);
        for (bool note : c.hintNum) text += note ? '1' : '0';
    }
    return text;
}

}  // namespace

// Undo and redo walk one history both ways, whatever the kind of move; a new move after an
// undo drops what was left to redo.
TEST(Board, RedoPutsBackWhatUndoTookAndANewMoveClearsIt) {
    Board board;
    board.Apply(Puzzle({0}));
    std::vector<std::string> seen{Snapshot(board)};
    board.cell(20).hintNum[Solution(2) - 1] = true;  // a box peer's note, removed with it
    // The note above was written outside the history, so the starting snapshot is taken again.
    // From here seen[k] is the board after k moves, with four moves making five entries.
    seen.back() = Snapshot(board);
    ASSERT_TRUE(board.ToggleNote(1, 4));
    seen.push_back(Snapshot(board));
    ASSERT_TRUE(board.EnterDigit(2, Solution(2), /*removeNotes=*/true));
    seen.push_back(Snapshot(board));
    ASSERT_TRUE(board.FillNotes());
    seen.push_back(Snapshot(board));
    ASSERT_TRUE(board.Erase(2));
    seen.push_back(Snapshot(board));

    EXPECT_EQ(board.Redo(), std::nullopt) << "nothing undone yet";
    // The index is signed because the loop runs down to 0 and must then become -1 to end. It
    // starts at 3, the board before the last move.
    for (int k = static_cast<int>(seen.size()) - 2; k >= 0; --k) {
        ASSERT_TRUE(board.Undo().has_value());
        EXPECT_EQ(Snapshot(board), seen[k]) << "undo to " << k;
    }
    EXPECT_EQ(board.Undo(), std::nullopt);
    for (std::size_t k = 1; k < seen.size(); ++k) {
        ASSERT_TRUE(board.Redo().has_value());
        EXPECT_EQ(Snapshot(board), seen[k]) << "redo to " << k;
    }
    EXPECT_EQ(board.Redo(), std::nullopt);
    EXPECT_EQ(board.stateList().size(), seen.size() - 1) << "redone steps can be undone again";

    // Two undos leave the toggled note and the entered digit in place, with the fill and the erase
    // waiting to be redone.
    ASSERT_TRUE(board.Undo().has_value());
    ASSERT_TRUE(board.Undo().has_value());
    EXPECT_EQ(board.redoList().size(), 2u);
    EXPECT_EQ(board.EnterDigit(1, Solution(1), false), true);
    EXPECT_TRUE(board.redoList().empty()) << "a new move clears the redo steps";
    EXPECT_EQ(board.Redo(), std::nullopt);
    EXPECT_FALSE(board.EnterDigit(1, Solution(1), false)) << "a move that changes nothing...";
    ASSERT_TRUE(board.Undo().has_value());
    EXPECT_EQ(board.redoList().size(), 1u);
    EXPECT_FALSE(board.Erase(0)) << "...or is refused...";
    EXPECT_EQ(board.redoList().size(), 1u) << "...keeps them";

    board.Apply(Puzzle());
    EXPECT_TRUE(board.redoList().empty()) << "a new board has no history";
}

TEST(Board, FillNotesWritesEveryCandidateAsOneStepOverTheBoardAsShown) {
    Board board;
    board.Apply(Puzzle({0, 1, 2, 3, 4, 5, 6, 7}));  // row 0 but its last cell
    const int wrong = 40;
    board.cell(wrong).num = Solution(0);    // a wrong digit still rules out its digit around it
    board.cell(80).hintNum = {true, true};  // replaced
    board.Select(50);

    // Nine cells are filled, the eight clues and cell 40, so the step must hold the other 72. Cell
    // 50 is empty and selected, so it leads the step, and undoing the fill therefore answers 50.
    ASSERT_TRUE(board.FillNotes());
    ASSERT_EQ(board.stateList().size(), 1u);
    const game::State& step = board.stateList().back();
    EXPECT_EQ(step.blockStates.front().index, 50) << "the selected cell first";
    EXPECT_EQ(step.blockStates.size(), 81u - 9u) << "every empty cell, once";

    game::Notes last{};
    last[Solution(8) - 1] = true;
    EXPECT_EQ(board.cell(8).hintNum, last) << "the only digit row 0 lacks";
    for (int i = 0; i < game::kCellCount; ++i) {
        const game::Cell& c = board.cell(i);
        if (c.num != 0) {
            EXPECT_EQ(c.hintNum, game::Notes{}) << "a filled cell gets no notes: " << i;
            continue;
        }
        // The expected notes are worked out again from the digits on display: a candidate is a
        // digit that no row, column or box peer holds. Stored solutions play no part.
        for (int d = 1; d <= 9; ++d) {
            bool seen = false;
            for (const PeerList* list :
                 {&game::PeersOf(i).row, &game::PeersOf(i).col, &game::PeersOf(i).box}) {
                for (int p : *list) seen = seen || board.cell(p).num == d;
            }
            EXPECT_EQ(c.hintNum[d - 1], !seen) << "cell " << i << " digit " << d;
        }
    }
    EXPECT_FALSE(board.cell(41).hintNum[Solution(0) - 1]) << "ruled out by the wrong digit";

    EXPECT_FALSE(board.FillNotes()) << "filled already: no second step";
    EXPECT_EQ(board.stateList().size(), 1u);

    // The automatic note removal works on them like on any note.
    ASSERT_TRUE(board.EnterDigit(8, Solution(8), /*removeNotes=*/true));
    for (int p : game::PeersOf(8).col) EXPECT_FALSE(board.cell(p).hintNum[Solution(8) - 1]);

    // The digit entry is undone first and brings back the filled notes; the second undo takes away
    // the whole fill and restores the notes it replaced in cell 80.
    EXPECT_EQ(board.Undo(), 8);
    EXPECT_EQ(board.Undo(), 50);
    EXPECT_EQ(board.cell(80).hintNum, (game::Notes{true, true})) << "the notes before";
    EXPECT_EQ(board.cell(8).hintNum, game::Notes{});

    Board none;
    none.Apply(Puzzle());
    for (int i = 0; i < game::kCellCount; ++i) none.cell(i).num = Solution(i);
    EXPECT_FALSE(none.FillNotes()) << "no empty cell";
}

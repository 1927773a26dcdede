#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/board/CellIndex.h"
#include "game/board/DataRecords.h"

// The board's rules, free of screens: 81 cells, their peers, the undo steps and the
// conflict and completion tests. The board controller calls these and draws the result.
namespace game {

inline constexpr int kCellCount = 81;
using Notes = std::array<bool, 9>;
using PeerList = std::array<int, 8>;

// The other eight cells of a cell's row, column and box, in the fixed order the flash
// animation and the unit identifiers rely on.
struct Peers {
    PeerList row;
    PeerList col;
    PeerList box;
};

const Peers& PeersOf(int index);

// "00" … "80": a cell's object name.
std::string CellName(int index);
// A unit's identifier in the completed-units cache: its cells' names, concatenated.
std::string UnitIdentifier(const PeerList& list);

// A cell's snapshot before a change, for undo.
struct BlockState {
    int index = 0;
    int value = 0;
    Notes hintValue{};
};

// One undo step: every cell it touched, the acted-on cell first.
struct State {
    std::vector<BlockState> blockStates;
    void AddBlockState(int index, int value, const Notes& hintValue) {
        blockStates.push_back({index, value, hintValue});
    }
};

struct Cell {
    int num = 0;
    bool selected = false;
    bool canEdit = true;
    int andNum = 1;
    Notes hintNum{};
};

class Board {
  public:
    const Cell& cell(int index) const { return cells_[index]; }
    Cell& cell(int index) { return cells_[index]; }

    // The record's cells, in order, for as many records as it holds; the undo stack empties.
    void Apply(const DataGame& game);
    DataGame ToDataGame() const;
    static DataBlock ToDataBlock(const Cell& cell);

    // The first selected cell in board order, if any.
    std::optional<int> Selected() const;
    // The selected index, 0 when none (the rules' reading for animations).
    int CurrentSelectedIndex() const { return Selected().value_or(0); }
    void Select(int index);
    void DeSelectAll();

    // A digit and no peer with the same digit; never compared with the solution.
    bool IsRigthInput(int index) const;
    bool IsWoungInput(int index) const;
    // Every cell of the list is a right input.
    bool IsUnitCompleted(const PeerList& list) const;
    bool IsGameCompleted() const;
    // How many of the places whose solution is `digit` do not hold it yet: 0 once all nine
    // are filled correctly (a wrong entry elsewhere does not count as placed). 0 for a digit
    // outside 1-9.
    int DigitsLeft(int digit) const;

    // Undo steps: push one holding the cell's current digit and notes. A new step clears
    // the redo steps.
    State& AddState(int index);
    const std::vector<State>& stateList() const { return stateList_; }
    const std::vector<State>& redoList() const { return redoList_; }
    void ClearUndo() {
        stateList_.clear();
        redoList_.clear();
    }
    // Clears note `digit` from the row, then column, then box peers of `index`, snapshotting
    // each changed peer into `step` before the change.
    void RemoveNoteFromPeers(int index, int digit, State& step);
    // Restores the top step's cells and returns the cell it began with; nothing when empty.
    // What the cells held before it becomes a redo step.
    std::optional<int> Undo();
    // Puts back what the last undo took away, as an undo step again; nothing when no undo
    // is left to redo.
    std::optional<int> Redo();

    // The moves a player makes on one cell. Each records one undo step holding every cell it
    // is about to touch, then changes them, and answers whether it did anything: a clue, an
    // index off the board or a digit outside 1-9 changes nothing and records nothing.
    //
    // Toggles note `digit`; a filled cell is emptied first.
    bool ToggleNote(int index, int digit);
    // Writes `digit` and clears the cell's notes, then with `removeNotes` the digit's notes
    // of the row, column and box peers, into the same step. The digit already there: nothing.
    bool EnterDigit(int index, int digit, bool removeNotes);
    // Empties the cell (an empty one too: the step then only selects it again on undo).
    bool Erase(int index);
    // Writes the cell's solution as EnterDigit does; nothing when it is already there.
    bool RevealSolution(int index, bool removeNotes);
    // Every empty cell's notes become exactly the digits none of its peers shows, in one
    // step (the selected cell first, so undo selects it again). Nothing when no note changes.
    bool FillNotes();
    // The digits none of the cell's peers shows: its candidates as the player sees them.
    Notes CandidatesOf(int index) const;
    // An editable cell on the board.
    bool IsEditable(int index) const;

  private:
    std::array<Cell, kCellCount> cells_{};
    std::vector<State> stateList_;
    std::vector<State> redoList_;
};

// Which units are counted once completed: identifiers kept as text "id,id,…".
std::vector<std::string> SplitMoves(const std::string& text);
std::string JoinMoves(const std::vector<std::string>& ids);

// A board document that can be put on the cells: exactly 81 records, digits 0–9,
// solutions 1–9, clues showing their solution. The reason otherwise.
engine::Status ValidateBoard(const DataGame& game);
// A board document as text (a level document or the saved board), read strictly and checked
// as a whole: the cells to put on the board, or why they cannot be ("does not parse: …",
// "is not a playable board: …").
engine::Result<DataGame> ReadBoardDocument(std::string_view text);

}  // namespace game

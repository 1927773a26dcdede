/*
 * Holds the grid and changes it through moves that first snapshot the cells they touch. A move
 * such as EnterDigit checks its arguments, has AddState push the old contents, and only then
 * writes; Undo and Redo exchange a step's snapshots with the live cells and pass the result to the
 * other stack. Conflict tests, candidates and note clearing look up neighbours in one shared table
 * built on first use. Apply replaces the cells from a stored record and drops both stacks.
 * ReadBoardDocument parses and validates text without touching a Board.
 */
#include "game/board/Board.h"

#include <cstdio>

namespace game {
namespace {

std::array<Peers, kCellCount> BuildPeers() {
    std::array<Peers, kCellCount> table{};
    for (int i = 0; i < kCellCount; ++i) {
        // `member(k)` must yield the nine cells of a unit that contains `i`: skipping `i` leaves
        // exactly the eight a PeerList holds. A formula that missed `i` would write a ninth entry
        // past the end.
        auto fill = [i](PeerList& out, auto member) {
            int n = 0;
            for (int k = 0; k < 9; ++k) {
                const int cell = member(k);
                if (cell != i) out[n++] = cell;
            }
        };
        const int rowStart = RowOf(i) * 9;
        fill(table[i].row, [&](int k) { return rowStart + k; });
        fill(table[i].col, [&](int k) { return ColumnOf(i) + 9 * k; });
        // Top left cell of the box; `i / 27` is the band of three rows. For cell 40 (column 4)
        // this is 3 + 27 = 30, and the box formula then gives 30, 31, 32, 39, 40, 41, 48, 49, 50.
        const int corner = (ColumnOf(i) / 3) * 3 + (i / 27) * 27;
        fill(table[i].box, [&](int k) { return corner + (k / 3) * 9 + k % 3; });
    }
    return table;
}

}  // namespace

const Peers& PeersOf(int index) {
    // Built once, on the first call, so later calls are plain lookups and the returned reference
    // stays valid while the program runs. `index` is not checked here and must be 0 to 80.
    static const std::array<Peers, kCellCount> table = BuildPeers();
    return table[index];
}

std::string CellName(int index) {
    char name[4];
    // Padding keeps each board name at two characters (cell 7 is "07"), so concatenated names
    // can't run into each other ambiguously.
    std::snprintf(name, sizeof name, "%02d", index);
    return name;
}

std::string UnitIdentifier(const PeerList& list) {
    std::string id;
    // Eight names of two characters. The list leaves out the cell it was built for, so one row
    // gives a different identifier from each of its nine cells: from cell 0 it is
    // "0102030405060708".
    id.reserve(16);
    for (int cell : list) id += CellName(cell);
    return id;
}

void Board::Apply(const DataGame& game) {
    // Cells beyond the last record keep their contents and surplus records are ignored. The
    // selection is not part of a record and stays as it was.
    for (std::size_t i = 0; i < game.blocks.size() && i < cells_.size(); ++i) {
        const DataBlock& record = game.blocks[i];
        Cell& cell = cells_[i];
        cell.num = record.num;
        cell.canEdit = record.canEdit;
        cell.andNum = record.andNum;
        cell.hintNum = record.hintNum;
    }
    // Old snapshots describe the previous contents; undoing one now would put digits of that board
    // on this one.
    ClearUndo();
}

DataBlock Board::ToDataBlock(const Cell& cell) {
    return {cell.num, cell.canEdit, cell.andNum, cell.hintNum};
}

DataGame Board::ToDataGame() const {
    DataGame game;
    game.blocks.reserve(kCellCount);
    for (const Cell& cell : cells_) game.blocks.push_back(ToDataBlock(cell));
    return game;
}

std::optional<int> Board::Selected() const {
    for (int i = 0; i < kCellCount; ++i) {
        if (cells_[i].selected) return i;
    }
    return std::nullopt;
}

void Board::Select(int index) {
    DeSelectAll();
    if (index >= 0 && index < kCellCount) cells_[index].selected = true;
}

void Board::DeSelectAll() {
    for (Cell& cell : cells_) cell.selected = false;
}

bool Board::IsRigthInput(int index) const {
    const int num = cells_[index].num;
    // An empty cell is neither right nor wrong: it fails here, and IsWoungInput excludes it
    // separately. This is also what makes the completion tests demand filled cells.
    if (num == 0) return false;
    const Peers& peers = PeersOf(index);
    for (const PeerList* list : {&peers.box, &peers.row, &peers.col}) {
        for (int peer : *list) {
            if (cells_[peer].num == num) return false;
        }
    }
    return true;
}

bool Board::IsWoungInput(int index) const {
    return cells_[index].num != 0 && !IsRigthInput(index);
}

bool Board::IsUnitCompleted(const PeerList& list) const {
    for (int cell : list) {
        if (!IsRigthInput(cell)) return false;
    }
    return true;
}

int Board::DigitsLeft(int digit) const {
    if (digit < 1 || digit > 9) return 0;
    int left = 0;
    for (const Cell& c : cells_) left += c.andNum == digit && c.num != digit;
    return left;
}

bool Board::IsGameCompleted() const {
    for (int i = 0; i < kCellCount; ++i) {
        if (!IsRigthInput(i)) return false;
    }
    return true;
}

// Call this before changing the cell, or the snapshot holds the new contents. The returned
// reference points into `stateList_`, so it is good only until that vector next changes.
State& Board::AddState(int index) {
    State step;
    step.AddBlockState(index, cells_[index].num, cells_[index].hintNum);
    stateList_.push_back(std::move(step));
    redoList_.clear();
    return stateList_.back();
}

// `digit` must be 1 to 9, since it indexes the notes directly. Each peer may enter the step only
// once from here: Swap applies snapshots in order, so a second one taken after the note was
// cleared would overwrite the first and undo would lose the note.
void Board::RemoveNoteFromPeers(int index, int digit, State& step) {
    const Peers& peers = PeersOf(index);
    for (const PeerList* list : {&peers.row, &peers.col, &peers.box}) {
        for (int peer : *list) {
            Cell& cell = cells_[peer];
            if (!cell.hintNum[digit - 1]) continue;  // met twice: already cleared
            step.AddBlockState(peer, cell.num, cell.hintNum);
            cell.hintNum[digit - 1] = false;
        }
    }
}

namespace {

// Puts a step's snapshots on the cells and returns what the cells held before, in the same
// order: the step that takes the change back again.
State Swap(std::array<Cell, kCellCount>& cells, const State& step) {
    State before;
    before.blockStates.reserve(step.blockStates.size());
    for (const BlockState& snapshot : step.blockStates) {
        Cell& cell = cells[snapshot.index];
        // The live contents are read before the next two lines replace them; that exchange is what
        // lets one function serve both directions.
        before.AddBlockState(snapshot.index, cell.num, cell.hintNum);
        cell.num = snapshot.value;
        cell.hintNum = snapshot.hintValue;
    }
    return before;
}

}  // namespace

// Example: a cell goes from 5 to 7, so the step holds 5. Undo writes 5 back and pushes a redo step
// holding 7, which Redo swaps again.
std::optional<int> Board::Undo() {
    if (stateList_.empty()) return std::nullopt;
    // Taken out before the pop destroys the stack's element.
    State step = std::move(stateList_.back());
    stateList_.pop_back();
    if (step.blockStates.empty()) return std::nullopt;
    redoList_.push_back(Swap(cells_, step));
    return step.blockStates.front().index;
}

std::optional<int> Board::Redo() {
    if (redoList_.empty()) return std::nullopt;
    State step = std::move(redoList_.back());
    redoList_.pop_back();
    if (step.blockStates.empty()) return std::nullopt;
    // Pushed directly and not through AddState, which would clear the redo steps still waiting.
    stateList_.push_back(Swap(cells_, step));
    return step.blockStates.front().index;
}

bool Board::IsEditable(int index) const {
    return index >= 0 && index < kCellCount && cells_[index].canEdit;
}

bool Board::ToggleNote(int index, int digit) {
    if (!IsEditable(index) || digit < 1 || digit > 9) return false;
    AddState(index);
    Cell& cell = cells_[index];
    cell.num = 0;
    cell.hintNum[digit - 1] = !cell.hintNum[digit - 1];
    return true;
}

bool Board::EnterDigit(int index, int digit, bool removeNotes) {
    // IsEditable comes first because it also proves the index is on the board before
    // `cells_[index]` is read. Refusing the same digit keeps undo steps that change nothing off
    // the stack.
    if (!IsEditable(index) || digit < 1 || digit > 9 || cells_[index].num == digit) return false;
    // The reference stays usable through RemoveNoteFromPeers because nothing is pushed to
    // `stateList_` in between.
    State& step = AddState(index);
    cells_[index].num = digit;
    cells_[index].hintNum = {};
    if (removeNotes) RemoveNoteFromPeers(index, digit, step);
    return true;
}

bool Board::Erase(int index) {
    if (!IsEditable(index)) return false;
    AddState(index);
    cells_[index].num = 0;
    cells_[index].hintNum = {};
    return true;
}

bool Board::RevealSolution(int index, bool removeNotes) {
    // EnterDigit checks the index too, but its argument `cells_[index].andNum` is read before the
    // call, so the check is needed here as well.
    if (!IsEditable(index)) return false;
    return EnterDigit(index, cells_[index].andNum, removeNotes);
}

Notes Board::CandidatesOf(int index) const {
    Notes candidates;
    candidates.fill(true);
    const Peers& peers = PeersOf(index);
    for (const PeerList* list : {&peers.row, &peers.col, &peers.box}) {
        for (int peer : *list) {
            const int num = cells_[peer].num;
            // An empty peer holds 0, which would index slot -1 without this test.
            if (num >= 1 && num <= 9) candidates[num - 1] = false;
        }
    }
    return candidates;
}

// Works in two passes: the first computes the new notes and collects snapshots, the second writes
// them. The step is built locally, not by AddState, so a run that changes nothing leaves both
// stacks alone.
bool Board::FillNotes() {
    State step;
    const std::optional<int> selected = Selected();
    // Recorded even if its notes will not change, because Undo returns the index of the first
    // snapshot. With no selection, the first changed cell takes that place.
    if (selected) step.AddBlockState(*selected, cells_[*selected].num, cells_[*selected].hintNum);
    std::array<Notes, kCellCount> filled{};
    bool changed = false;
    for (int i = 0; i < kCellCount; ++i) {
        const Cell& cell = cells_[i];
        filled[i] = cell.hintNum;
        if (!cell.canEdit || cell.num != 0) continue;
        filled[i] = CandidatesOf(i);
        if (filled[i] == cell.hintNum) continue;
        changed = true;
        // The selected cell is already in the step. An empty optional compares unequal to any
        // index, so without a selection every changed cell is recorded.
        if (i != selected) step.AddBlockState(i, cell.num, cell.hintNum);
    }
    if (!changed) return false;
    for (int i = 0; i < kCellCount; ++i) cells_[i].hintNum = filled[i];
    stateList_.push_back(std::move(step));
    redoList_.clear();
    return true;
}

std::vector<std::string> SplitMoves(const std::string& text) {
    std::vector<std::string> ids;
    if (text.empty()) return ids;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = text.find(',', start);
        // For the last id `comma` is npos, and the huge length makes substr take the rest. Empty
        // pieces are kept: "a,,b" gives three ids and "a," gives two.
        ids.push_back(text.substr(start, comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return ids;
}

std::string JoinMoves(const std::vector<std::string>& ids) {
    std::string text;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        if (i > 0) text += ',';
        text += ids[i];
    }
    return text;
}

engine::Status ValidateBoard(const DataGame& game) {
    // Checked first because the loop below indexes 81 records unconditionally.
    if (game.blocks.size() != kCellCount) {
        return engine::Error{"expected 81 cells, found " + std::to_string(game.blocks.size())};
    }
    for (int i = 0; i < kCellCount; ++i) {
        const DataBlock& b = game.blocks[i];
        const std::string where = "cell " + CellName(i) + ": ";
        if (b.num < 0 || b.num > 9) return engine::Error{where + "digit out of range"};
        if (b.andNum < 1 || b.andNum > 9) return engine::Error{where + "solution out of range"};
        // The solution is known to be 1 to 9 by now, so an empty clue fails here too. An editable
        // cell may differ from its solution, which lets a saved board hold the player's wrong
        // entries.
        if (!b.canEdit && b.num != b.andNum) {
            return engine::Error{where + "a clue that differs from its solution"};
        }
    }
    return {};
}

engine::Result<DataGame> ReadBoardDocument(std::string_view text) {
    engine::Result<DataGame> game = engine::json::FromText<DataGame>(text);
    if (!game) return engine::Error{"does not parse: " + game.error()};
    if (engine::Status valid = ValidateBoard(*game); !valid) {
        return engine::Error{"is not a playable board: " + valid.error()};
    }
    return game;
}

}  // namespace game

/*
 * Turns a board into one explanation: a wrong entry if there is one, otherwise a chain of solver
 * steps ending in a digit to place. Explain builds a candidate grid from the digits that match the
 * solution and searches on that, so the board itself is never changed. The final step supplies the
 * cell and digit; in a longer chain the step before it supplies the title and proof.
 */
#include "game/board/Explain.h"

#include "game/board/StepText.h"

namespace game {
namespace {

// Kept apart from the eliminations so the search can ask separately for a step that places a digit
// and for one that only prepares it.
constexpr solver::TechniqueSet kSingles =
    solver::Only(solver::Technique::NakedSingle) | solver::Only(solver::Technique::HiddenSingle);
constexpr solver::TechniqueSet kEliminations = solver::kAllTechniques & ~kSingles;

// Clues and empty cells are never mistakes; unlike Board::IsWoungInput, this compares with the
// stored solution, so a digit without any visible conflict can still be wrong.
bool IsWrongEntry(const Cell& cell) {
    return cell.canEdit && cell.num != 0 && cell.num != cell.andNum;
}

// Counts from 1 for the player: cell 40 is "row 5, column 5".
std::string Place(int cell) {
    return "row " + std::to_string(RowOf(cell) + 1) + ", column " +
           std::to_string(ColumnOf(cell) + 1);
}

Explanation MistakeAt(const Board& board, int index) {
    const Cell& cell = board.cell(index);
    Explanation e;
    e.kind = Explanation::Kind::Mistake;
    e.cell = index;
    e.digit = cell.andNum;
    e.title = "A mistake";
    e.sentence = "The " + std::to_string(cell.num) + " at " + Place(index) +
                 " does not belong there; this cell holds " + std::to_string(cell.andNum) + ".";
    return e;
}

}  // namespace

solver::Digits SoundDigits(const Board& board) {
    solver::Digits digits{};
    for (int i = 0; i < kCellCount; ++i) {
        const Cell& cell = board.cell(i);
        const bool sound = cell.num >= 1 && cell.num <= 9 && cell.num == cell.andNum;
        // A digit that differs from the solution is passed on as empty, so it can't strike
        // candidates from its peers and lead the solver astray.
        digits[i] = static_cast<std::uint8_t>(sound ? cell.num : 0);
    }
    return digits;
}

Explanation Explain(const Board& board) {
    // The selected cell is tested before the scan, so its mistake wins over one earlier in board
    // order.
    if (const std::optional<int> selected = board.Selected();
        selected && IsWrongEntry(board.cell(*selected))) {
        return MistakeAt(board, *selected);
    }
    for (int i = 0; i < kCellCount; ++i) {
        if (IsWrongEntry(board.cell(i))) return MistakeAt(board, i);
    }

    Explanation e;
    solver::CandidateGrid grid = solver::CandidateGrid::FromDigits(SoundDigits(board));
    // A single if there is one; else the easiest step that opens one at once, so the player
    // is told one thing they can see; else the easiest step, and look again from there.
    // Each round removes a candidate, so this ends.
    for (int round = 0; round < 81 * 9; ++round) {
        if (std::optional<solver::Step> single = solver::FindStep(grid, kSingles)) {
            e.steps.push_back(std::move(*single));
            break;
        }
        bool opened = false;
        for (solver::Step& step : solver::AllSteps(grid, kEliminations)) {
            // Tried on a copy, so an elimination that opens nothing leaves `grid` as it was for
            // the next one.
            solver::CandidateGrid after = grid;
            solver::ApplyStep(after, step);
            if (std::optional<solver::Step> single = solver::FindStep(after, kSingles)) {
                // Moving out of the list is fine because the loop ends right after, and `single`
                // was already found.
                e.steps.push_back(std::move(step));
                e.steps.push_back(std::move(*single));
                opened = true;
                break;
            }
        }
        if (opened) break;
        std::optional<solver::Step> first = solver::FindStep(grid, kEliminations);
        if (!first) break;
        // No elimination opens a single by itself, so the first is applied for real and kept in
        // the chain, and the next round searches from the reduced grid.
        solver::ApplyStep(grid, *first);
        e.steps.push_back(std::move(*first));
    }
    // A search that stalls may have gathered eliminations without reaching a digit; they are
    // dropped, since there is nothing to place.
    if (e.steps.empty() || !e.steps.back().places()) {
        e.steps.clear();
        e.title = "No step found";
        e.sentence =
            "None of the techniques I know finds the next digit from here; a tap on Hint "
            "fills the selected cell.";
        return e;
    }
    // Refers into `e.steps`, so the list must not change while `placed` is still read.
    const solver::Step& placed = e.steps.back();
    if (placed.digit != board.cell(placed.cell).andNum) {
        // Sound steps can only disagree with the stored solution when the puzzle has more
        // than one: nothing is explained from such a board.
        e.steps.clear();
        e.title = "No step found";
        e.sentence = "This board has more than one solution, so no step can be explained.";
        return e;
    }
    e.kind = Explanation::Kind::Step;
    e.cell = placed.cell;
    e.digit = placed.digit;
    e.sentence = solver::Sentence(e.steps);
    if (e.steps.size() == 1) {
        e.title = solver::TechniqueName(placed.technique);
        e.proof = placed.proof;
    } else {
        // The elimination that opened the single is the one worth naming. In a chain of four steps
        // it is the third, and the title ends ", after 2 earlier steps".
        const solver::Step& opened = e.steps[e.steps.size() - 2];
        e.title = solver::TechniqueName(opened.technique);
        if (const std::size_t earlier = e.steps.size() - 2; earlier > 0) {
            e.title +=
                ", after " + std::to_string(earlier) + " earlier step" + (earlier > 1 ? "s" : "");
        }
        e.proof = opened.proof;
    }
    return e;
}

}  // namespace game

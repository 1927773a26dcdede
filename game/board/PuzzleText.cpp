/*
 * Turns puzzle text into a checked grid and back, and converts between grids and board records.
 * ReadPuzzleText runs the cheap checks first and the solver last; the first failure ends the
 * reading through Refuse. An accepted reading carries the clues and the solution that
 * PuzzleDocument needs to build a board. CluesOf and FreshBoard start from a board instead, and
 * both tell clues from entries by canEdit.
 */
#include "game/board/PuzzleText.h"

#include <optional>

namespace game {
namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// Builds a new reading, so the grids of a refused one stay all zero, even when the solver had
// already found a first solution.
PuzzleReading Refuse(PuzzleProblem problem, std::string message) {
    PuzzleReading reading;
    reading.problem = problem;
    reading.message = std::move(message);
    return reading;
}

// "two 5s in row 3" for the first unit, rows before columns before boxes, that holds a digit
// twice; nothing when none does.
std::optional<std::string> RepeatedDigit(const Grid& clues) {
    const char* kinds[] = {"row", "column", "box"};
    for (int kind = 0; kind < 3; ++kind) {
        for (int unit = 0; unit < 9; ++unit) {
            bool seen[10] = {};
            for (int i = 0; i < 81; ++i) {
                // For a box, i / 27 is the band of three rows and (i % 9) / 3 the column's third.
                // Cell 50 lies in row 5, column 5, counted from 0: 1 * 3 + 1 gives 4, the centre
                // box.
                const int of = kind == 0 ? i / 9 : kind == 1 ? i % 9 : (i / 27) * 3 + (i % 9) / 3;
                const int d = clues[i];
                if (of != unit || d == 0) continue;
                if (seen[d]) {
                    return "two " + std::to_string(d) + "s in " + kinds[kind] + " " +
                           std::to_string(unit + 1);
                }
                seen[d] = true;
            }
        }
    }
    return std::nullopt;
}

}  // namespace

PuzzleReading ReadPuzzleText(std::string_view text) {
    Grid clues{};
    std::size_t cells = 0;
    for (const char c : text) {
        if (IsSpace(c)) continue;
        const bool empty = c == '.' || c == '0';
        if (!empty && (c < '1' || c > '9')) {
            // Bytes of a multi-byte character are negative or above 0x7f, depending on whether
            // char is signed. Both fail this test, which keeps half a character out of the
            // message.
            const bool printable = c > ' ' && c < 0x7f;
            return Refuse(PuzzleProblem::BadCharacter,
                          printable ? std::string("Not a puzzle: '") + c + "' is not 1-9, . or 0"
                                    : "Not a puzzle: only 1-9, . and 0 are cells");
        }
        // Cells past the 81st are counted but not stored, so the message can give the true number
        // without a write beyond the grid.
        if (cells < clues.size()) clues[cells] = static_cast<std::int8_t>(empty ? 0 : c - '0');
        ++cells;
    }
    if (cells != clues.size()) {
        return Refuse(PuzzleProblem::CellCount,
                      "Not a puzzle: " + std::to_string(cells) + " cells, not 81");
    }
    if (std::optional<std::string> repeated = RepeatedDigit(clues)) {
        return Refuse(PuzzleProblem::RepeatedDigit, "Not a puzzle: " + *repeated);
    }
    PuzzleReading reading;
    reading.clues = clues;
    // A limit of 2 is enough to tell one solution from several. No value means the guesses ran
    // out, so that is tested before the count is read.
    const std::optional<int> count =
        CountSolutionsWithin(clues, 2, kPuzzleGuessLimit, &reading.solution);
    if (!count) return Refuse(PuzzleProblem::TooHardToCheck, "This puzzle is too hard to check");
    if (*count == 0) return Refuse(PuzzleProblem::NoSolution, "This puzzle has no solution");
    if (*count > 1) {
        return Refuse(PuzzleProblem::SeveralSolutions, "This puzzle has more than one solution");
    }
    return reading;
}

std::string PuzzleText(const Grid& clues) {
    std::string text(clues.size(), '.');
    for (std::size_t i = 0; i < clues.size(); ++i) {
        // Values outside 1-9 keep the '.' the text was filled with.
        if (clues[i] >= 1 && clues[i] <= 9) text[i] = static_cast<char>('0' + clues[i]);
    }
    return text;
}

DataGame PuzzleDocument(const Grid& clues, const Grid& solution) {
    DataGame game;
    game.blocks.resize(clues.size());
    for (std::size_t i = 0; i < clues.size(); ++i) {
        DataBlock& block = game.blocks[i];
        block.num = clues[i];
        block.canEdit = clues[i] == 0;
        block.andNum = solution[i];
    }
    return game;
}

Grid CluesOf(const DataGame& game) {
    Grid clues{};
    // A board with fewer than 81 blocks leaves the remaining cells empty; blocks beyond 81 are
    // ignored.
    for (std::size_t i = 0; i < clues.size() && i < game.blocks.size(); ++i) {
        const DataBlock& block = game.blocks[i];
        if (!block.canEdit && block.num >= 1 && block.num <= 9) {
            clues[i] = static_cast<std::int8_t>(block.num);
        }
    }
    return clues;
}

DataGame FreshBoard(const DataGame& game) {
    DataGame fresh = game;
    for (DataBlock& block : fresh.blocks) {
        if (block.canEdit) block.num = 0;
        block.hintNum = {};
    }
    return fresh;
}

}  // namespace game

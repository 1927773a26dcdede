#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

// A solver that works the way a person does: it keeps the candidates of every empty cell and
// finds the next logical step, with the technique that makes it and the cells that prove it.
// It never guesses and never looks at a solution, so what it finds can be explained, and the
// same steps grade a puzzle by the hardest technique it needs.
namespace game::solver {

// 81 digits in board order (index = row * 9 + column); 0 is an empty cell.
using Digits = std::array<std::uint8_t, 81>;
// Candidate digits as bits: bit d - 1 stands for digit d.
using Mask = std::uint16_t;
inline constexpr Mask kAllDigits = 0x1FF;

// Easiest first: the order the solver tries them in, and the order of grades.
enum class Technique : std::uint8_t {
    NakedSingle,   // a cell with one candidate left
    HiddenSingle,  // a digit with one place left in a row, column or box
    Pointing,      // a box's places for a digit lie in one row or column
    Claiming,      // a row's or column's places for a digit lie in one box
    NakedPair,
    HiddenPair,
    NakedTriple,
    HiddenTriple,
    XWing,
    Swordfish,
    XYWing,
};
inline constexpr int kTechniqueCount = 11;

// A set of techniques, bit t for Technique t.
using TechniqueSet = std::uint16_t;
inline constexpr TechniqueSet kAllTechniques = (1u << kTechniqueCount) - 1;
constexpr TechniqueSet Only(Technique technique) {
    return static_cast<TechniqueSet>(1u << static_cast<int>(technique));
}

// "Naked single", "Hidden single", "Pointing", ... as a player reads it.
std::string_view TechniqueName(Technique technique);

enum class UnitKind : std::uint8_t { Row, Column, Box };
struct Unit {
    UnitKind kind = UnitKind::Row;
    int index = 0;  // 0-8: rows top to bottom, columns left to right, boxes row by row

    friend constexpr bool operator==(Unit, Unit) = default;
};
// The nine cells of a unit, in board order.
const std::array<int, 9>& CellsOf(Unit unit);
// Same row, column or box, and not the same cell.
bool Sees(int a, int b);

struct Candidate {
    int cell = 0;
    int digit = 0;

    friend constexpr bool operator==(Candidate, Candidate) = default;
};

// One logical step. A single places a digit; every other technique removes candidates.
struct Step {
    Technique technique = Technique::NakedSingle;
    // The digit placed and its cell (singles); -1 and 0 for a step that only eliminates.
    int cell = -1;
    int digit = 0;
    std::vector<Candidate> eliminations;
    // The cells that prove it. Singles: the filled cells that rule out the alternatives (for
    // a naked single, one holding each other digit; for a hidden single, ones holding the
    // digit that see the unit's other empty cells). Others: the cells of the pattern (the
    // box's or line's places, the pair or triple, the corners of the fish, pivot then pincers).
    std::vector<int> proof;
    // The pattern's digits: the single's or fish's digit, the subset's digits, for an XY-wing
    // the pivot's two digits and then the eliminated one (in `third`).
    Mask digits = 0;
    int third = 0;
    // The units it speaks of. Hidden single: its unit. Pointing: the box, then the line.
    // Claiming: the line, then the box. Subsets: their unit. Fish: the lines the digit is
    // confined in, then the lines it leaves. XY-wing: none.
    std::vector<Unit> units;

    bool places() const { return cell >= 0; }
};

// The board as the solver sees it: digits, and the candidates of each empty cell.
class CandidateGrid {
  public:
    // Each empty cell starts with the digits none of its peers holds.
    static CandidateGrid FromDigits(const Digits& digits);

    int digit(int cell) const { return digits_[cell]; }
    const Digits& digits() const { return digits_; }
    // Candidates of an empty cell; 0 for a filled one.
    Mask candidates(int cell) const { return masks_[cell]; }
    bool Has(int cell, int digit) const;

    // Fills the cell and takes the digit from its peers' candidates.
    void Place(int cell, int digit);
    // False when the candidate was not there.
    bool Eliminate(int cell, int digit);

    bool Solved() const;
    // Nothing sound can follow: a digit twice in a unit, an empty cell without a candidate,
    // or a digit with no place left in a unit that lacks it.
    bool Broken() const;

  private:
    Digits digits_{};
    std::array<Mask, 81> masks_{};
};

// The easiest step of the `allowed` techniques that changes something, in the order of
// Technique; nothing when none applies, the grid is solved or it is broken.
std::optional<Step> FindStep(const CandidateGrid& grid, TechniqueSet allowed = kAllTechniques);
// Every step of the `allowed` techniques the grid offers now, easiest technique first.
std::vector<Step> AllSteps(const CandidateGrid& grid, TechniqueSet allowed = kAllTechniques);
// Places the step's digit or removes its candidates.
void ApplyStep(CandidateGrid& grid, const Step& step);

struct Grade {
    bool solved = false;  // the steps reached a full grid
    Technique hardest = Technique::NakedSingle;
    int steps = 0;
    std::array<int, kTechniqueCount> uses{};  // steps per technique
};
// Solves from the clues with the easiest step each time.
Grade GradePuzzle(const Digits& clues);

}  // namespace game::solver

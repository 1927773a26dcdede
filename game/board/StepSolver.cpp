/*
 * Finds the next logical step on a Sudoku grid and grades a puzzle by how far such steps alone
 * carry it. Visit runs the finders in the order of Technique; each reads the candidate masks and
 * hands finished steps to a callback, whose answer lets FindStep stop at the first and AllSteps
 * gather them all. Finders leave the grid alone and only ApplyStep changes it, so steps found
 * earlier describe the old grid and the search has to run again. A broken grid yields no steps.
 * GradePuzzle repeats find and apply until nothing more is found.
 */
#include "game/board/StepSolver.h"

#include <bit>
#include <functional>

#include "game/board/CellIndex.h"

namespace game::solver {
namespace {

constexpr int kUnitCount = 27;  // rows 0-8, columns 9-17, boxes 18-26

// Each finder hands every step it finds to `take`, in its scan order, and stops as soon as
// `take` answers true; it answers whether it was stopped.
using Take = std::function<bool(Step&&)>;

// Board geometry that is the same for every grid. `units` is indexed by unit number, and `peers`
// lists the 20 cells sharing a unit with a cell: 8 in its row, 8 in its column and 4 more in its
// box.
struct Tables {
    std::array<std::array<int, 9>, kUnitCount> units{};
    // Row peers, then column peers, then the box peers not met already.
    std::array<std::array<int, 20>, 81> peers{};
};

const Tables& Table() {
    // Built on the first call and never changed afterwards, so references into it stay valid for
    // the rest of the program.
    static const Tables tables = [] {
        Tables t;
        for (int k = 0; k < 9; ++k) {
            for (int j = 0; j < 9; ++j) {
                t.units[k][j] = k * 9 + j;
                t.units[9 + k][j] = j * 9 + k;
                // The first two terms give the box's top left cell, the last two the offset inside
                // it. Box 4, place 5: 27 + 3 + 9 + 2 = 41, which is row 4, column 5.
                t.units[18 + k][j] = (k / 3) * 27 + (k % 3) * 3 + (j / 3) * 9 + j % 3;
            }
        }
        for (int cell = 0; cell < 81; ++cell) {
            int n = 0;
            const int row = cell / 9, column = cell % 9;
            for (int j = 0; j < 9; ++j) {
                if (j != column) t.peers[cell][n++] = row * 9 + j;
            }
            for (int j = 0; j < 9; ++j) {
                if (j != row) t.peers[cell][n++] = j * 9 + column;
            }
            const int corner = (row / 3) * 27 + (column / 3) * 3;
            for (int j = 0; j < 9; ++j) {
                const int other = corner + (j / 3) * 9 + j % 3;
                // Cells in the same row or column are already listed, and this test also leaves
                // out the cell itself. Four remain, which fills the 20 places exactly.
                if (other / 9 != row && other % 9 != column) t.peers[cell][n++] = other;
            }
        }
        return t;
    }();
    return tables;
}

// Digit d is bit d - 1. The digit must be 1-9: 0 would shift by a negative amount, so callers test
// for an empty cell first.
constexpr Mask Bit(int digit) {
    return static_cast<Mask>(1u << (digit - 1));
}
int Count(unsigned mask) {
    return std::popcount(mask);
}
// The index of the lowest set bit, so a digit is this plus 1. The mask must not be 0, which would
// give 32, an index outside every table here.
int Lowest(unsigned mask) {
    return std::countr_zero(mask);
}

// Relies on UnitKind numbering rows, columns and boxes 0, 1 and 2, in step with Tables. UnitFrom
// is the inverse: 22 becomes kind 2, index 4, the middle box.
int UnitNumber(Unit unit) {
    return static_cast<int>(unit.kind) * 9 + unit.index;
}
Unit UnitFrom(int number) {
    return {static_cast<UnitKind>(number / 9), number % 9};
}
const std::array<int, 9>& Cells(int unitNumber) {
    return Table().units[unitNumber];
}

// The digits already placed in a unit.
Mask Placed(const CandidateGrid& grid, int unitNumber) {
    Mask placed = 0;
    for (int cell : Cells(unitNumber)) {
        if (grid.digit(cell) != 0) placed |= Bit(grid.digit(cell));
    }
    return placed;
}

// Where a digit may still go in a unit: bit j for the unit's j-th cell.
unsigned Places(const CandidateGrid& grid, int unitNumber, int digit) {
    unsigned places = 0;
    const std::array<int, 9>& cells = Cells(unitNumber);
    for (int j = 0; j < 9; ++j) {
        if (grid.Has(cells[j], digit)) places |= 1u << j;
    }
    return places;
}

// Calls `visit` with every choice of `size` indices below `count`, in order, until it
// answers true; answers whether one did.
template <class Visit>
bool Choose(int count, int size, Visit&& visit) {
    std::array<int, 3> pick{};
    auto go = [&](auto&& self, int from, int depth) -> bool {
        if (depth == size) return visit(pick);
        // Stops where too few indices would be left for the remaining picks: with 5 indices and
        // size 3 the first pick goes no higher than 2. With fewer indices than `size` the loop
        // never runs and the answer is false.
        for (int k = from; k <= count - (size - depth); ++k) {
            pick[depth] = k;
            if (self(self, k + 1, depth + 1)) return true;
        }
        return false;
    };
    // `pick` has room for three indices, so other sizes are refused before the recursion starts.
    // For a pair only the first two entries mean anything.
    return size >= 1 && size <= 3 && go(go, 0, 0);
}

// A filled peer of `cell` holding `digit`, or -1.
int PeerHolding(const CandidateGrid& grid, int cell, int digit) {
    // The peer order decides which cell is named when several hold the digit: one in the row
    // before one in the column, and the rest of the box last.
    for (int peer : Table().peers[cell]) {
        if (grid.digit(peer) == digit) return peer;
    }
    return -1;
}

bool NakedSingle(const CandidateGrid& grid, const Take& take) {
    for (int cell = 0; cell < 81; ++cell) {
        const Mask m = grid.candidates(cell);
        // A filled cell is skipped by its digit, an empty one unless exactly one candidate is
        // left.
        if (grid.digit(cell) != 0 || Count(m) != 1) continue;
        Step step;
        step.technique = Technique::NakedSingle;
        step.cell = cell;
        step.digit = Lowest(m) + 1;
        step.digits = m;
        for (int other = 1; other <= 9; ++other) {
            if (other == step.digit) continue;
            // The proof gets one filled cell for each digit ruled out. A digit that went by an
            // earlier elimination may have no such peer, and then nothing is added for it.
            if (const int peer = PeerHolding(grid, cell, other); peer >= 0) {
                step.proof.push_back(peer);
            }
        }
        if (take(std::move(step))) return true;
    }
    return false;
}

// Boxes first: a box is where a person looks for the last place of a digit first.
constexpr std::array<int, 3> kSingleOrder{18, 0, 9};
// Lines come before boxes, so a subset lying in both a row and a box is reported for the row
// first.
constexpr std::array<int, 3> kLineOrder{0, 9, 18};

bool HiddenSingle(const CandidateGrid& grid, const Take& take) {
    for (int first : kSingleOrder) {
        for (int u = first; u < first + 9; ++u) {
            const Mask placed = Placed(grid, u);
            for (int digit = 1; digit <= 9; ++digit) {
                if (placed & Bit(digit)) continue;
                const unsigned places = Places(grid, u, digit);
                // A cell can be the last place in its box and also in its row. AllSteps then
                // receives a step for each unit, while FindStep stops at the box.
                if (Count(places) != 1) continue;
                Step step;
                step.technique = Technique::HiddenSingle;
                step.cell = Cells(u)[Lowest(places)];
                step.digit = digit;
                step.digits = Bit(digit);
                step.units = {UnitFrom(u)};
                // One filled cell holding the digit for every other empty cell of the unit,
                // reusing a cell that already rules out several.
                for (int other : Cells(u)) {
                    if (other == step.cell || grid.digit(other) != 0) continue;
                    bool covered = false;
                    // Cells in `proof` all hold the digit, so seeing one of them is enough to rule
                    // out `other`.
                    for (int p : step.proof) covered = covered || Sees(p, other);
                    if (covered) continue;
                    // No peer is found when the digit left this cell by an elimination rather than
                    // by a placed digit; the cell then stays without proof.
                    if (const int peer = PeerHolding(grid, other, digit); peer >= 0) {
                        step.proof.push_back(peer);
                    }
                }
                if (take(std::move(step))) return true;
            }
        }
    }
    return false;
}

// The digit's candidates in `unit` outside the cells of `keep`.
std::vector<Candidate> OutsideOf(const CandidateGrid& grid, int unitNumber, int digit,
                                 int keepUnitNumber) {
    std::vector<Candidate> out;
    const std::array<int, 9>& keep = Cells(keepUnitNumber);
    for (int cell : Cells(unitNumber)) {
        if (!grid.Has(cell, digit)) continue;
        bool kept = false;
        for (int k : keep) kept = kept || k == cell;
        if (!kept) out.push_back({cell, digit});
    }
    return out;
}

// A box's places for a digit in one line take the digit from the rest of that line
// (pointing); a line's places in one box take it from the rest of that box (claiming).
bool LockedCandidates(const CandidateGrid& grid, bool pointing, const Take& take) {
    // Pointing starts from the boxes, units 18-26, and claiming from the rows and columns, units
    // 0-17.
    const int fromFirst = pointing ? 18 : 0;
    const int fromLast = pointing ? 27 : 18;
    for (int u = fromFirst; u < fromLast; ++u) {
        for (int digit = 1; digit <= 9; ++digit) {
            const unsigned places = Places(grid, u, digit);
            // A single place is a hidden single, which has its own finder.
            if (Count(places) < 2) continue;
            std::vector<int> cells;
            // Clearing the lowest set bit each round walks the places in unit order; the other
            // loops over masks here work the same way.
            for (unsigned p = places; p != 0; p &= p - 1) cells.push_back(Cells(u)[Lowest(p)]);
            // The units every place shares, besides `u` itself.
            std::vector<int> shared;
            auto all = [&](auto unitOf) {
                for (int c : cells) {
                    if (unitOf(c) != unitOf(cells.front())) return false;
                }
                return true;
            };
            if (pointing) {
                // Two or more cells cannot share both a row and a column, so at most one target is
                // added. If box 0 has a digit only in cells 0 and 2, the target is row 0 and the
                // digit leaves cells 3 to 8.
                if (all(RowOf)) shared.push_back(RowOf(cells.front()));
                if (all(ColumnOf)) shared.push_back(9 + ColumnOf(cells.front()));
            } else if (all(BoxOf)) {
                shared.push_back(18 + BoxOf(cells.front()));
            }
            for (int target : shared) {
                std::vector<Candidate> gone = OutsideOf(grid, target, digit, u);
                // A pattern that removes nothing is no step. Reported, it would leave the grid
                // unchanged and FindStep would return it again and again.
                if (gone.empty()) continue;
                Step step;
                step.technique = pointing ? Technique::Pointing : Technique::Claiming;
                step.digits = Bit(digit);
                step.eliminations = std::move(gone);
                step.proof = cells;
                step.units = {UnitFrom(u), UnitFrom(target)};
                if (take(std::move(step))) return true;
            }
        }
    }
    return false;
}

// `size` cells of a unit whose candidates together are `size` digits: those digits leave
// the unit's other cells.
bool NakedSubset(const CandidateGrid& grid, int size, const Take& take) {
    for (int first : kLineOrder) {
        for (int u = first; u < first + 9; ++u) {
            std::array<int, 9> open{};
            int count = 0;
            for (int cell : Cells(u)) {
                const int n = Count(grid.candidates(cell));
                // A member needs at most `size` candidates but not the full set: 1 2, 2 3 and 1 3
                // form a triple. Cells with one candidate are left to the naked single.
                if (grid.digit(cell) == 0 && n >= 2 && n <= size) open[count++] = cell;
            }
            if (Choose(count, size, [&](const std::array<int, 3>& pick) {
                    Mask digits = 0;
                    for (int k = 0; k < size; ++k) digits |= grid.candidates(open[pick[k]]);
                    // The union must have exactly `size` digits: 1 2, 2 3 and 1 3 give three and
                    // pass, while 1 2, 2 3 and 3 4 give four and fail.
                    if (Count(digits) != size) return false;
                    Step step;
                    for (int k = 0; k < size; ++k) step.proof.push_back(open[pick[k]]);
                    for (int cell : Cells(u)) {
                        bool inSubset = false;
                        for (int c : step.proof) inSubset = inSubset || c == cell;
                        if (inSubset) continue;
                        // Filled cells need no test of their own, as Place empties their mask.
                        for (Mask m = grid.candidates(cell) & digits; m != 0; m &= m - 1) {
                            step.eliminations.push_back({cell, Lowest(m) + 1});
                        }
                    }
                    // Answering false here makes Choose go on to the next combination.
                    if (step.eliminations.empty()) return false;
                    step.technique = size == 2 ? Technique::NakedPair : Technique::NakedTriple;
                    step.digits = digits;
                    step.units = {UnitFrom(u)};
                    return take(std::move(step));
                }))
                return true;
        }
    }
    return false;
}

// `size` digits of a unit that fit only the same `size` cells: those cells hold nothing else.
bool HiddenSubset(const CandidateGrid& grid, int size, const Take& take) {
    for (int first : kLineOrder) {
        for (int u = first; u < first + 9; ++u) {
            const Mask placed = Placed(grid, u);
            std::array<int, 9> digitsOpen{};
            std::array<unsigned, 9> placesOf{};
            int count = 0;
            for (int digit = 1; digit <= 9; ++digit) {
                if (placed & Bit(digit)) continue;
                const unsigned places = Places(grid, u, digit);
                const int n = Count(places);
                // Digits with one place are hidden singles, and those with more than `size` places
                // cannot belong to the subset.
                if (n < 2 || n > size) continue;
                digitsOpen[count] = digit;
                placesOf[count++] = places;
            }
            if (Choose(count, size, [&](const std::array<int, 3>& pick) {
                    unsigned places = 0;
                    Mask digits = 0;
                    for (int k = 0; k < size; ++k) {
                        // Bits stand for positions in the unit, not digits. If 4 and 7 both fit
                        // only positions 2 and 5, the union has two bits and those two cells keep
                        // just 4 and 7.
                        places |= placesOf[pick[k]];
                        digits |= Bit(digitsOpen[pick[k]]);
                    }
                    if (Count(places) != size) return false;
                    Step step;
                    for (unsigned p = places; p != 0; p &= p - 1) {
                        const int cell = Cells(u)[Lowest(p)];
                        step.proof.push_back(cell);
                        // The reverse of the naked subset: here the subset's own cells lose their
                        // other candidates, and the rest of the unit is untouched.
                        for (Mask m = grid.candidates(cell) & ~digits; m != 0; m &= m - 1) {
                            step.eliminations.push_back({cell, Lowest(m) + 1});
                        }
                    }
                    if (step.eliminations.empty()) return false;
                    step.technique = size == 2 ? Technique::HiddenPair : Technique::HiddenTriple;
                    step.digits = digits;
                    step.units = {UnitFrom(u)};
                    return take(std::move(step));
                }))
                return true;
        }
    }
    return false;
}

// A digit confined to the same `size` columns in `size` rows (or the other way round)
// leaves those columns everywhere else.
bool Fish(const CandidateGrid& grid, int size, const Take& take) {
    for (int digit = 1; digit <= 9; ++digit) {
        for (int base : {0, 9}) {
            // Base lines are the ones searched and cover lines the ones cleared. Both directions
            // are tried, rows as base first.
            const int cover = base == 0 ? 9 : 0;
            std::array<int, 9> lines{};
            std::array<unsigned, 9> placesOf{};
            int count = 0;
            for (int line = 0; line < 9; ++line) {
                // Bit j of a row is column j and bit j of a column is row j, so a set bit names
                // the crossing line directly in either direction.
                const unsigned places = Places(grid, base + line, digit);
                const int n = Count(places);
                if (n < 2 || n > size) continue;
                lines[count] = line;
                placesOf[count++] = places;
            }
            if (Choose(count, size, [&](const std::array<int, 3>& pick) {
                    unsigned across = 0;
                    unsigned baseSet = 0;
                    for (int k = 0; k < size; ++k) {
                        across |= placesOf[pick[k]];
                        baseSet |= 1u << lines[pick[k]];
                    }
                    // With 5 only in columns 2 and 7 of rows 1 and 6 the union has two bits. Each
                    // row needs a 5 in one of those columns, so the two columns are used up and
                    // other rows lose their 5 there.
                    if (Count(across) != size) return false;
                    Step step;
                    for (unsigned a = across; a != 0; a &= a - 1) {
                        for (int cell : Cells(cover + Lowest(a))) {
                            const int line = base == 0 ? RowOf(cell) : ColumnOf(cell);
                            if (!grid.Has(cell, digit)) continue;
                            // A candidate on a base line is part of the pattern; one on the same
                            // cover line but off the base lines is what the pattern removes.
                            if (baseSet & (1u << line)) {
                                step.proof.push_back(cell);
                            } else {
                                step.eliminations.push_back({cell, digit});
                            }
                        }
                    }
                    if (step.eliminations.empty()) return false;
                    step.technique = size == 2 ? Technique::XWing : Technique::Swordfish;
                    step.digits = Bit(digit);
                    for (int k = 0; k < size; ++k)
                        step.units.push_back(UnitFrom(base + lines[pick[k]]));
                    // Base units are pushed before cover units, so a pair gives two and two, a
                    // triple three and three.
                    for (unsigned a = across; a != 0; a &= a - 1) {
                        step.units.push_back(UnitFrom(cover + Lowest(a)));
                    }
                    return take(std::move(step));
                }))
                return true;
        }
    }
    return false;
}

// A pivot of two candidates a, b seeing a pincer a, c and a pincer b, c: whichever the
// pivot holds, one pincer holds c, so no cell that sees both pincers can.
bool XYWing(const CandidateGrid& grid, const Take& take) {
    const Tables& t = Table();
    for (int pivot = 0; pivot < 81; ++pivot) {
        const Mask ab = grid.candidates(pivot);
        if (grid.digit(pivot) != 0 || Count(ab) != 2) continue;
        for (int x : t.peers[pivot]) {
            const Mask xm = grid.candidates(x);
            // A pincer has two candidates and shares exactly one with the pivot, so its other one
            // is the digit c that the second pincer must hold too.
            if (grid.digit(x) != 0 || Count(xm) != 2 || Count(xm & ab) != 1) continue;
            const Mask c = xm & ~ab;
            // The second pincer's exact mask: the pivot's digit that x lacks, plus c. A pivot 1 2
            // with x as 1 3 needs a y of 2 3.
            const Mask want = static_cast<Mask>((ab & ~xm) | c);
            for (int y : t.peers[pivot]) {
                // Each wing once: its pincers in index order.
                if (y < x || grid.digit(y) != 0 || grid.candidates(y) != want) continue;
                const int digit = Lowest(c) + 1;
                Step step;
                for (int z = 0; z < 81; ++z) {
                    if (z == x || z == y || z == pivot || !grid.Has(z, digit)) continue;
                    // The cell has to see both pincers, as it is not known which of them holds c.
                    if (Sees(z, x) && Sees(z, y)) step.eliminations.push_back({z, digit});
                }
                if (step.eliminations.empty()) continue;
                step.technique = Technique::XYWing;
                step.proof = {pivot, x, y};
                // The pivot comes first in the proof, and the digit removed goes in `third`, apart
                // from the pivot's two in `digits`.
                step.digits = ab;
                step.third = digit;
                if (take(std::move(step))) return true;
            }
        }
    }
    return false;
}

}  // namespace

std::string_view TechniqueName(Technique technique) {
    // Having no default case lets a compiler warn when a technique is added without a name; a
    // value outside the enumeration gets the plain word at the end.
    switch (technique) {
        case Technique::NakedSingle:
            return "Naked single";
        case Technique::HiddenSingle:
            return "Hidden single";
        case Technique::Pointing:
            return "Pointing";
        case Technique::Claiming:
            return "Claiming";
        case Technique::NakedPair:
            return "Naked pair";
        case Technique::HiddenPair:
            return "Hidden pair";
        case Technique::NakedTriple:
            return "Naked triple";
        case Technique::HiddenTriple:
            return "Hidden triple";
        case Technique::XWing:
            return "X-wing";
        case Technique::Swordfish:
            return "Swordfish";
        case Technique::XYWing:
            return "XY-wing";
    }
    return "Step";
}

const std::array<int, 9>& CellsOf(Unit unit) {
    return Cells(UnitNumber(unit));
}

// A cell does not see itself, which the searches for eliminations rely on.
bool Sees(int a, int b) {
    return a != b && (RowOf(a) == RowOf(b) || ColumnOf(a) == ColumnOf(b) || BoxOf(a) == BoxOf(b));
}

CandidateGrid CandidateGrid::FromDigits(const Digits& digits) {
    CandidateGrid grid;
    for (int cell = 0; cell < 81; ++cell) {
        // All digits are copied before any mask is made, because a cell's candidates also depend
        // on peers with higher indices.
        grid.digits_[cell] = digits[cell] <= 9 ? digits[cell] : 0;  // no digit is no clue
    }
    for (int cell = 0; cell < 81; ++cell) {
        if (grid.digits_[cell] != 0) continue;
        Mask seen = 0;
        for (int peer : Table().peers[cell]) {
            // Clues that clash are not refused here. The masks are still built, and Broken reports
            // the repeated digit.
            if (grid.digits_[peer] != 0) seen |= Bit(grid.digits_[peer]);
        }
        grid.masks_[cell] = static_cast<Mask>(kAllDigits & ~seen);
    }
    return grid;
}

bool CandidateGrid::Has(int cell, int digit) const {
    // The range test comes first because Bit may only be given 1-9.
    return digit >= 1 && digit <= 9 && (masks_[cell] & Bit(digit)) != 0;
}

void CandidateGrid::Place(int cell, int digit) {
    if (cell < 0 || cell >= 81 || digit < 1 || digit > 9) return;
    digits_[cell] = static_cast<std::uint8_t>(digit);
    masks_[cell] = 0;
    // Keeps the masks in step with the digits: no peer may offer the digit any longer. Candidates
    // are only taken away, so placing another digit over a filled cell does not bring back those
    // the first one removed.
    for (int peer : Table().peers[cell]) masks_[peer] &= static_cast<Mask>(~Bit(digit));
}

// Answers whether the grid changed; a candidate already gone gives false.
bool CandidateGrid::Eliminate(int cell, int digit) {
    if (cell < 0 || cell >= 81 || !Has(cell, digit)) return false;
    masks_[cell] &= static_cast<Mask>(~Bit(digit));
    return true;
}

bool CandidateGrid::Solved() const {
    for (std::uint8_t d : digits_) {
        if (d == 0) return false;
    }
    // With every cell filled, what is left for Broken to find is a digit repeated in a row, column
    // or box.
    return !Broken();
}

bool CandidateGrid::Broken() const {
    for (int cell = 0; cell < 81; ++cell) {
        // An empty cell without candidates can never be filled.
        if (digits_[cell] == 0 && masks_[cell] == 0) return true;
    }
    for (int u = 0; u < kUnitCount; ++u) {
        Mask placed = 0;
        Mask open = 0;
        for (int cell : Cells(u)) {
            if (const int d = digits_[cell]; d != 0) {
                if (placed & Bit(d)) return true;
                placed |= Bit(d);
            } else {
                open |= masks_[cell];
            }
        }
        // Each digit must be placed in the unit or still have an empty cell that can take it.
        // Passing all these tests does not prove that a solution exists, only that no
        // contradiction shows yet.
        if ((placed | open) != kAllDigits) return true;
    }
    return false;
}

namespace {

// Every finder in the order of Technique; stops at the first `take` that answers true.
void Visit(const CandidateGrid& grid, TechniqueSet allowed, const Take& take) {
    // On a contradictory grid the finders would draw conclusions from false premises, so none is
    // run.
    if (grid.Broken()) return;
    using Finder = bool (*)(const CandidateGrid&, const Take&);
    // Entry t must be the finder for the technique numbered t, since the loop tests `allowed` by
    // that index. The lambdas capture nothing, so they convert to plain function pointers and can
    // fix the extra arguments.
    static constexpr Finder kFinders[kTechniqueCount] = {
        NakedSingle,
        HiddenSingle,
        [](const CandidateGrid& g, const Take& t) { return LockedCandidates(g, true, t); },
        [](const CandidateGrid& g, const Take& t) { return LockedCandidates(g, false, t); },
        [](const CandidateGrid& g, const Take& t) { return NakedSubset(g, 2, t); },
        [](const CandidateGrid& g, const Take& t) { return HiddenSubset(g, 2, t); },
        [](const CandidateGrid& g, const Take& t) { return NakedSubset(g, 3, t); },
        [](const CandidateGrid& g, const Take& t) { return HiddenSubset(g, 3, t); },
        [](const CandidateGrid& g, const Take& t) { return Fish(g, 2, t); },
        [](const CandidateGrid& g, const Take& t) { return Fish(g, 3, t); },
        XYWing,
    };
    for (int t = 0; t < kTechniqueCount; ++t) {
        if (!(allowed & Only(static_cast<Technique>(t)))) continue;
        // A true answer means `take` wanted no more, so the later techniques are not searched at
        // all.
        if (kFinders[t](grid, take)) return;
    }
}

}  // namespace

// Gives the first step of the earliest allowed technique that has one, or nothing when none
// applies or the grid is broken.
std::optional<Step> FindStep(const CandidateGrid& grid, TechniqueSet allowed) {
    std::optional<Step> found;
    Visit(grid, allowed, [&](Step&& step) {
        found = std::move(step);
        return true;
    });
    return found;
}

// All steps are read from the same unchanged grid, so several may place the same digit or remove
// the same candidate.
std::vector<Step> AllSteps(const CandidateGrid& grid, TechniqueSet allowed) {
    std::vector<Step> all;
    Visit(grid, allowed, [&](Step&& step) {
        all.push_back(std::move(step));
        return false;
    });
    return all;
}

void ApplyStep(CandidateGrid& grid, const Step& step) {
    if (step.places()) grid.Place(step.cell, step.digit);
    // Steps that overlap can be applied one after the other: Eliminate ignores a candidate that is
    // already gone.
    for (const Candidate& c : step.eliminations) grid.Eliminate(c.cell, c.digit);
}

Grade GradePuzzle(const Digits& clues) {
    Grade grade;
    CandidateGrid grid = CandidateGrid::FromDigits(clues);
    // Every step fills a cell or removes a candidate, so 81 * 9 bounds the walk.
    for (int guard = 0; guard < 81 * 9; ++guard) {
        // The search starts again from the first technique after each step, so a harder one is
        // used only where no earlier one applies.
        std::optional<Step> step = FindStep(grid);
        // Reached when the grid is full, when it is broken, or when it needs more than these
        // techniques; Solved tells the first case from the others.
        if (!step) break;
        ApplyStep(grid, *step);
        ++grade.steps;
        ++grade.uses[static_cast<int>(step->technique)];
        // Compares the enumerators by value, so Technique has to stay ordered from easiest to
        // hardest, the same order Visit searches in.
        if (step->technique > grade.hardest) grade.hardest = step->technique;
    }
    grade.solved = grid.Solved();
    return grade;
}

}  // namespace game::solver

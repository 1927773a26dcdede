#include "game/board/Solver.h"

#include <bit>

#include "game/board/CellIndex.h"

namespace game {

namespace {

constexpr std::uint16_t kAllDigits = 0x1FF;  // bit d-1 stands for digit d

// The 27 units (rows 0-8, columns 9-17, boxes 18-26) as cell lists, and each cell's three.
struct Units {
    std::array<std::array<std::int8_t, 9>, 27> cells{};
    std::array<std::array<std::int8_t, 3>, 81> of{};
};

constexpr Units MakeUnits() {
    Units units;
    std::array<int, 27> filled{};
    for (int i = 0; i < 81; ++i) {
        const int mine[3] = {i / 9, 9 + i % 9, 18 + BoxOf(i)};
        for (int k = 0; k < 3; ++k) {
            units.cells[mine[k]][filled[mine[k]]++] = static_cast<std::int8_t>(i);
            units.of[i][k] = static_cast<std::int8_t>(mine[k]);
        }
    }
    return units;
}

constexpr Units kUnits = MakeUnits();

// The grid and, per unit, a bitmask of the digits it already holds.
struct State {
    Grid cells{};
    std::array<std::uint16_t, 27> used{};

    std::uint16_t Candidates(int i) const {
        const auto& u = kUnits.of[i];
        return static_cast<std::uint16_t>(~(used[u[0]] | used[u[1]] | used[u[2]]) & kAllDigits);
    }

    // False when one of the cell's units already holds the digit.
    bool Place(int i, std::uint16_t bit) {
        if ((~Candidates(i) & bit) != 0) return false;
        for (std::int8_t unit : kUnits.of[i]) used[unit] |= bit;
        cells[i] = static_cast<std::int8_t>(std::countr_zero(bit) + 1);
        return true;
    }
};

// Depth-first search that first places every forced digit (a cell with one candidate left, a
// digit with one place left in a unit) and then branches on the open cell with the fewest
// candidates. The forcing is what keeps contradictory sparse grids, which a plain search
// takes seconds to refute, down to a few guesses.
class Search {
  public:
    Search(int limit, long maxGuesses, Grid* solution)
        : limit_(limit), maxGuesses_(maxGuesses), solution_(solution) {}

    // Places the givens; false when two of them clash or a digit is out of range.
    bool Load(const Grid& grid) {
        for (int i = 0; i < 81; ++i) {
            const int d = grid[i];
            if (d < 0 || d > 9) return false;
            if (d != 0 && !start_.Place(i, static_cast<std::uint16_t>(1u << (d - 1)))) {
                return false;
            }
        }
        return true;
    }

    std::optional<int> Run() {
        Descend(start_);
        if (gaveUp_) return std::nullopt;
        return found_;
    }

  private:
    // False on a contradiction: a cell or a unit's digit with nowhere left to go.
    static bool Force(State& s) {
        for (bool placed = true; placed;) {
            placed = false;
            for (int i = 0; i < 81; ++i) {
                if (s.cells[i] != 0) continue;
                const std::uint16_t options = s.Candidates(i);
                if (options == 0) return false;
                if (std::has_single_bit(options)) {
                    (void)s.Place(i, options);  // a candidate always fits
                    placed = true;
                }
            }
            for (int u = 0; u < 27; ++u) {
                // Digits that can go in at least one, and in at least two, open cells.
                std::uint16_t once = 0, twice = 0;
                for (std::int8_t i : kUnits.cells[u]) {
                    if (s.cells[i] != 0) continue;
                    const std::uint16_t options = s.Candidates(i);
                    twice |= once & options;
                    once |= options;
                }
                const std::uint16_t missing = static_cast<std::uint16_t>(~s.used[u] & kAllDigits);
                if ((missing & ~once) != 0) return false;
                for (std::uint16_t only = static_cast<std::uint16_t>(missing & once & ~twice);
                     only != 0; only &= static_cast<std::uint16_t>(only - 1)) {
                    const std::uint16_t bit = static_cast<std::uint16_t>(only & -only);
                    for (std::int8_t i : kUnits.cells[u]) {
                        if (s.cells[i] != 0 || (s.Candidates(i) & bit) == 0) continue;
                        if (!s.Place(i, bit)) return false;
                        placed = true;
                        break;
                    }
                }
            }
        }
        return true;
    }

    void Descend(State s) {
        if (!Force(s)) return;
        int best = -1;
        int bestCount = 10;
        for (int i = 0; i < 81 && bestCount > 2; ++i) {
            if (s.cells[i] != 0) continue;
            const int count = std::popcount(s.Candidates(i));
            if (count < bestCount) {
                best = i;
                bestCount = count;
            }
        }
        if (best < 0) {
            if (found_ == 0 && solution_ != nullptr) *solution_ = s.cells;
            ++found_;
            return;
        }
        if (maxGuesses_ >= 0 && ++guesses_ > maxGuesses_) {
            gaveUp_ = true;
            return;
        }
        for (std::uint16_t options = s.Candidates(best); options != 0;
             options &= static_cast<std::uint16_t>(options - 1)) {
            State next = s;
            (void)next.Place(best, static_cast<std::uint16_t>(options & -options));
            Descend(next);
            if (found_ >= limit_ || gaveUp_) return;
        }
    }

    int limit_;
    long maxGuesses_;
    Grid* solution_;
    State start_;
    long guesses_ = 0;
    int found_ = 0;
    bool gaveUp_ = false;
};

}  // namespace

std::optional<int> CountSolutionsWithin(const Grid& grid, int limit, long maxGuesses,
                                        Grid* solution) {
    if (limit < 1) return 0;
    Search search(limit, maxGuesses, solution);
    if (!search.Load(grid)) return 0;
    return search.Run();
}

int CountSolutions(const Grid& grid, int limit, Grid* solution) {
    return CountSolutionsWithin(grid, limit, -1, solution).value_or(0);
}

bool IsSolvedGrid(const Grid& grid) {
    std::array<std::uint16_t, 9> rows{}, cols{}, boxes{};
    for (int i = 0; i < 81; ++i) {
        int d = grid[i];
        if (d < 1 || d > 9) return false;
        std::uint16_t bit = static_cast<std::uint16_t>(1u << (d - 1));
        rows[i / 9] |= bit;
        cols[i % 9] |= bit;
        boxes[BoxOf(i)] |= bit;
    }
    for (int u = 0; u < 9; ++u) {
        if (rows[u] != kAllDigits || cols[u] != kAllDigits || boxes[u] != kAllDigits) return false;
    }
    return true;
}

}  // namespace game

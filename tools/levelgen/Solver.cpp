/*
 * Counts a Sudoku grid's solutions by backtracking, and checks finished grids with the same
 * bitmask idea. Each count builds a fresh Search: Load must succeed first, as it fills the masks
 * and the list of open cells that Run then descends through. Every step down fills one open cell
 * and undoes it on return, so all depths share one set of masks. A valid grid with no empty cells
 * counts as 1 without branching.
 */
#include "tools/levelgen/Solver.h"

#include <bit>
#include <utility>

namespace levelgen {

namespace {

constexpr std::uint16_t kAllDigits = 0x1FF;  // bit d-1 stands for digit d

// Depth-first search over bitmasks of the digits each row, column and box already holds,
// always branching on the empty cell with the fewest candidates.
class Search {
  public:
    Search(int limit, Grid* solution) : limit_(limit), solution_(solution) {}

    // Places the givens; false when two of them clash or a digit is out of range.
    bool Load(const Grid& grid) {
        cells_ = grid;
        for (int i = 0; i < 81; ++i) {
            int d = grid[i];
            if (d < 0 || d > 9) return false;
            if (d == 0) {
                empty_[emptyCount_++] = static_cast<std::int8_t>(i);
                continue;
            }
            std::uint16_t bit = static_cast<std::uint16_t>(1u << (d - 1));
            // Must come before Mark, which toggles: a second 5 in a row would clear the bit
            // instead of setting it.
            if ((rows_[i / 9] | cols_[i % 9] | boxes_[BoxOf(i)]) & bit) return false;
            Mark(i, bit);
        }
        return true;
    }

    int Run() {
        Descend(0);
        return found_;
    }

  private:
    // XOR makes the same call place a digit and take it back, so calls have to be paired with the
    // same cell and bit.
    void Mark(int i, std::uint16_t bit) {
        rows_[i / 9] ^= bit;
        cols_[i % 9] ^= bit;
        boxes_[BoxOf(i)] ^= bit;
    }

    std::uint16_t Candidates(int i) const {
        return static_cast<std::uint16_t>(~(rows_[i / 9] | cols_[i % 9] | boxes_[BoxOf(i)]) &
                                          kAllDigits);
    }

    // empty_[0, depth) are filled; the rest are still open.
    void Descend(int depth) {
        if (depth == emptyCount_) {
            if (found_ == 0 && solution_ != nullptr) *solution_ = cells_;
            ++found_;
            return;
        }
        int best = depth;
        int bestCount = 10;
        for (int k = depth; k < emptyCount_; ++k) {
            int count = std::popcount(Candidates(empty_[k]));
            if (count < bestCount) {
                best = k;
                bestCount = count;
                // A cell with one candidate is forced and one with none is a dead end, so looking
                // further gains little.
                if (count <= 1) break;
            }
        }
        if (bestCount == 0) return;
        // Moves the chosen cell into the filled prefix. The swap is never undone: deeper calls
        // reorder only later entries, and the order of open cells doesn't affect the count.
        std::swap(empty_[depth], empty_[best]);
        int i = empty_[depth];
        // Takes candidates from the lowest bit up: 0b10100 tries digit 3, then 5. The set stays
        // valid throughout because each try is unmarked before the next.
        for (std::uint16_t options = Candidates(i); options != 0 && found_ < limit_;
             options &= static_cast<std::uint16_t>(options - 1)) {
            std::uint16_t bit = static_cast<std::uint16_t>(options & -options);
            cells_[i] = static_cast<std::int8_t>(std::countr_zero(bit) + 1);
            Mark(i, bit);
            Descend(depth + 1);
            Mark(i, bit);
        }
        cells_[i] = 0;
    }

    int limit_;
    Grid* solution_;
    Grid cells_{};
    std::array<std::uint16_t, 9> rows_{}, cols_{}, boxes_{};
    std::array<std::int8_t, 81> empty_{};
    int emptyCount_ = 0;
    int found_ = 0;
};

}  // namespace

int CountSolutions(const Grid& grid, int limit, Grid* solution) {
    if (limit < 1) return 0;
    Search search(limit, solution);
    if (!search.Load(grid)) return 0;
    return search.Run();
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
        // Nine cells fill a mask only if all differ: a row with two 4s and no 7 gives 0x1BF, not
        // 0x1FF.
        if (rows[u] != kAllDigits || cols[u] != kAllDigits || boxes[u] != kAllDigits) return false;
    }
    return true;
}

}  // namespace levelgen

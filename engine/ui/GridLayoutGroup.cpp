/*
 * Places children in equal cells. Arrange first works out how many columns and rows the constraint
 * allows, then reduces them to the block the children occupy, so that StartOffset aligns that
 * block rather than the whole grid. Each child's index then gives its cell, mirrored for right or
 * bottom start corners.
 */
#include "engine/ui/GridLayoutGroup.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/ui/RectTransform.h"

namespace engine {
namespace {

// Rounds up for positive values: 7 over 3 gives 3. The divisor can be INT_MAX, so adding to it
// before dividing would overflow.
int CeilDiv(int a, int b) {
    return a / b + (a % b != 0 ? 1 : 0);
}

// How many cells of `cell` with `gap` between them fit into `space` (at least one).
int CellsThatFit(float space, float cell, float gap) {
    // Cells that take no room fit without limit; Arrange clamps the result to the number of
    // children.
    if (cell + gap <= 0.0f) return INT_MAX;
    // The last cell needs no gap after it, so one gap is added to the space: 320 with cells of 100
    // and gaps of 10 gives 330 / 110 = 3. The small tolerance keeps an exact fit from losing a
    // cell to rounding.
    const double n = std::floor((double(space) + gap + 0.001) / (double(cell) + gap));
    return static_cast<int>(std::clamp(n, 1.0, double(INT_MAX)));
}

}  // namespace

void GridLayoutGroup::Arrange(const Rect& rect, const std::vector<RectTransform*>& children) {
    const int count = static_cast<int>(children.size());
    if (count == 0) return;

    int columns = 1, rows = 1;
    switch (constraint_) {
        case Constraint::FixedColumnCount:
            columns = constraintCount_;
            rows = CeilDiv(count, columns);
            break;
        case Constraint::FixedRowCount:
            rows = constraintCount_;
            columns = CeilDiv(count, rows);
            break;
        case Constraint::Flexible:
            columns = CellsThatFit(rect.width - padding().horizontal(), cellSize_.x, spacing_.x);
            rows = CellsThatFit(rect.height - padding().vertical(), cellSize_.y, spacing_.y);
            break;
    }

    // The cells actually used: a partly filled grid is aligned by its occupied block.
    int perLine, usedColumns, usedRows;
    if (startAxis_ == Axis::Horizontal) {
        perLine = columns;
        usedColumns = std::clamp(columns, 1, count);
        // Five children in 3 columns with room for 4 rows use only 2 rows.
        usedRows = std::clamp(rows, 1, CeilDiv(count, perLine));
    } else {
        perLine = rows;
        usedRows = std::clamp(rows, 1, count);
        usedColumns = std::clamp(columns, 1, CeilDiv(count, perLine));
    }
    const Vec2 required{usedColumns * cellSize_.x + (usedColumns - 1) * spacing_.x,
                        usedRows * cellSize_.y + (usedRows - 1) * spacing_.y};
    const Vec2 start{StartOffset(rect, 0, required.x), StartOffset(rect, 1, required.y)};
    const bool fromRight = startCorner_ == Corner::UpperRight || startCorner_ == Corner::LowerRight;
    const bool fromBottom = startCorner_ == Corner::LowerLeft || startCorner_ == Corner::LowerRight;

    for (int i = 0; i < count; ++i) {
        int column = startAxis_ == Axis::Horizontal ? i % perLine : i / perLine;
        int row = startAxis_ == Axis::Horizontal ? i / perLine : i % perLine;
        // Mirrors within the used block: of 3 columns, 0 becomes 2. A partly filled last row then
        // sits against the right side.
        if (fromRight) column = usedColumns - 1 - column;
        if (fromBottom) row = usedRows - 1 - row;
        Place(*children[i], 0, start.x + (cellSize_.x + spacing_.x) * column, cellSize_.x);
        Place(*children[i], 1, start.y + (cellSize_.y + spacing_.y) * row, cellSize_.y);
    }
}

}  // namespace engine

#pragma once

// Where a board index lies: index = row * 9 + column, boxes numbered row by row. Shared by the
// board and both solvers, which link nothing else of the game.
namespace game {

constexpr int RowOf(int index) {
    return index / 9;
}
constexpr int ColumnOf(int index) {
    return index % 9;
}
constexpr int BoxOf(int index) {
    return (index / 27) * 3 + (index % 9) / 3;
}

}  // namespace game

/*
 * Starts daily and custom puzzles by building a board document from clues and solution and handing
 * it to SudokuManager with its game kind. Separately, it keeps one puzzle in a static slot for
 * start-up to take.
 */
#include "game/board/SharedPuzzles.h"

#include <utility>

#include "engine/platform/Log.h"
#include "game/board/DailyPuzzle.h"
#include "game/board/SudokuManager.h"

namespace game {
namespace {

std::optional<DataGame>& StartingPuzzle() {
    static std::optional<DataGame> puzzle;
    return puzzle;
}

}  // namespace

void SetStartingPuzzle(DataGame game) {
    StartingPuzzle() = std::move(game);
}

std::optional<DataGame> TakeStartingPuzzle() {
    // The exchange empties the slot. A plain move would leave the optional holding a moved-from
    // game, which a second call would then return.
    return std::exchange(StartingPuzzle(), std::nullopt);
}

engine::Status StartDailyGame(SudokuManager& board, int day) {
    engine::Result<DailyPuzzle> puzzle = LoadDailyPuzzle(day);
    if (!puzzle) return engine::Error{puzzle.error()};
    engine::Log("daily puzzle of " + DayText(day) + " (" +
                GameManager::GameModeName(puzzle->difficulty) + ")");
    // Reached only once the puzzle has loaded, so a failed day leaves the mode and the daily day
    // unchanged.
    GameManager::SetGameMode(puzzle->difficulty);
    CurrentGame::SetDailyDay(day);
    board.LoadNewPuzzle(PuzzleDocument(puzzle->clues, puzzle->solution), GameKind::Daily);
    return {};
}

void StartCustomGame(SudokuManager& board, const PuzzleReading& reading) {
    if (!reading.ok()) {
        engine::LogError("not a puzzle to play: " + reading.message);
        return;
    }
    engine::Log("custom puzzle " + PuzzleText(reading.clues));
    board.LoadNewPuzzle(PuzzleDocument(reading.clues, reading.solution), GameKind::Custom);
}

std::string BoardPuzzleText(const Board& board) {
    return PuzzleText(CluesOf(board.ToDataGame()));
}

}  // namespace game

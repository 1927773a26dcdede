#pragma once

#include <optional>

// The phases of one game and which request moves it where, free of screens and time. The
// flow owner (GameFlow) holds one of these and turns its answers into effects.
namespace game {

enum class GamePhase {
    NoGame,   // nothing on the board yet: a difficulty must be chosen
    Sweep,    // a board was just put on the cells and the sweep runs over it
    Playing,  // the player may act on the board
    Paused,   // the pause dialog covers the board
    Lost,     // the third mistake: the lose screen
    Won,      // the board is complete: the win sequence and dialog
};

const char* PhaseName(GamePhase phase);

// A game is under way from its sweep until it is won or lost; a pause does not end it.
inline bool UnderWay(GamePhase phase) {
    return phase == GamePhase::Sweep || phase == GamePhase::Playing || phase == GamePhase::Paused;
}

class FlowRules {
  public:
    GamePhase phase() const { return phase_; }
    // The sweep of the current board has not ended (it may run while paused).
    bool sweeping() const { return sweeping_; }
    // Counts games put on the board: a routine of an earlier game compares it to end.
    int game() const { return game_; }
    // Counts phase changes and games: an input that began under another value (a slide along
    // the pad) belongs to a moment that has passed.
    int session() const { return session_; }

    // A board is put on the cells (new game, restart or continue). With `sweep` the sweep
    // runs first; `paused` continues a game that was left paused.
    void Begin(bool sweep, bool paused);
    // Each request answers whether it changed the phase; a request the phase does not allow
    // changes nothing.
    bool EndSweep();
    bool Pause();    // from the sweep or play
    bool Resume();   // back to the sweep if it still runs, else to play
    bool Lose();     // from play
    bool Forgive();  // the lose screen back to play
    bool Win();      // from play or the sweep (a board continued complete)

    // Entries and the clock both need the game played with nothing over the board.
    bool AcceptsEntry(bool covered) const { return phase_ == GamePhase::Playing && !covered; }
    bool ClockRuns(bool covered) const { return AcceptsEntry(covered); }
    // The cells hide their contents (the pause cover; the lost board behind its screen).
    bool CellsHidden() const { return phase_ == GamePhase::Paused || phase_ == GamePhase::Lost; }
    // What the stored pause flag says for this phase, so the next run starts the same way;
    // nothing before the first game. The sweep stores "not paused": a run killed during it
    // continues playing.
    std::optional<bool> StoredPause() const;

  private:
    bool MoveTo(GamePhase next);

    GamePhase phase_ = GamePhase::NoGame;
    bool sweeping_ = false;
    int game_ = 0;
    int session_ = 0;
};

}  // namespace game

#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/core/Routine.h"
#include "game/board/FlowRules.h"

namespace game {

// The one owner of the game's flow. Every path that starts, pauses, resumes, loses, wins or
// replaces a game goes through here, and everything else follows from the phase: whether the
// board takes an entry, whether the clock counts, the stored pause flag, and the life of the
// routines that belong to a game (they run on this behaviour and end with their game).
//
// Lives on the board controller's object, so the routines it hosts never outlive the board.
class GameFlow : public engine::Behaviour {
  public:
    // The flow of the scene; nullptr when there is none.
    static GameFlow* Current() { return current_; }

    GamePhase phase() const { return rules_.phase(); }
    int session() const { return rules_.session(); }

    // Something over the board that keeps the player from it (a menu, a dialog, a tutorial).
    // `up` is asked whenever the answer matters, so a cover needs no bookkeeping of its own.
    void AddCover(std::string name, std::function<bool()> up);
    bool Covered() const;
    // The name of the first cover that is up, empty when none.
    std::string CoverName() const;
    // Whether a cover other than the one named `allowed` is up (keys that work over a menu).
    bool CoveredOtherThan(std::string_view allowed) const;

    bool AcceptsEntry() const { return rules_.AcceptsEntry(Covered()); }
    bool ClockRuns() const { return rules_.ClockRuns(Covered()); }
    bool CellsHidden() const { return rules_.CellsHidden(); }

    // Puts a new board in charge: every routine of the previous game stops first.
    void BeginGame(bool sweep, bool paused);
    bool EndSweep();
    bool Pause();
    bool Resume();
    bool Lose();
    bool Forgive();
    bool Win();

    // Runs a routine that belongs to the current game: it stops when that game is replaced,
    // restarted or left.
    engine::RoutineHandle RunForGame(engine::Routine routine);

    // Raised after every phase change (from, to), and after every BeginGame (from, the new
    // game's phase).
    engine::Event<GamePhase, GamePhase> onPhaseChanged;

  protected:
    void Awake() override;
    void OnDestroy() override;

  private:
    bool Request(bool (FlowRules::*request)());
    bool Changed(bool changed, GamePhase from);
    void StorePause() const;

    struct Cover {
        std::string name;
        std::function<bool()> up;
    };
    const Cover* FirstCoverUp() const;
    FlowRules rules_;
    std::vector<Cover> covers_;
    static inline GameFlow* current_ = nullptr;
};

}  // namespace game

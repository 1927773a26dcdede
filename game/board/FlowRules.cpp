/*
 * Moves one game through its phases: a request checks the current phase, and a permitted one goes
 * through MoveTo, which counts the change in session_. Begin sets the phase directly, whatever
 * came before, and counts a new game as well. sweeping_ is kept beside the phase, so a pause can
 * cover a running sweep and Resume can still return to it.
 */
#include "game/board/FlowRules.h"

namespace game {

const char* PhaseName(GamePhase phase) {
    switch (phase) {
        case GamePhase::NoGame:
            return "no game";
        case GamePhase::Sweep:
            return "sweep";
        case GamePhase::Playing:
            return "playing";
        case GamePhase::Paused:
            return "paused";
        case GamePhase::Lost:
            return "lost";
        case GamePhase::Won:
            return "won";
    }
    return "?";
}

bool FlowRules::MoveTo(GamePhase next) {
    if (next == phase_) return false;
    phase_ = next;
    ++session_;
    return true;
}

// Does not use MoveTo: a restart from Playing to Playing must still advance session_, and MoveTo
// would refuse it as no change.
void FlowRules::Begin(bool sweep, bool paused) {
    ++game_;
    ++session_;
    sweeping_ = sweep;
    phase_ = paused ? GamePhase::Paused : (sweep ? GamePhase::Sweep : GamePhase::Playing);
}

bool FlowRules::EndSweep() {
    if (!sweeping_) return false;
    // Cleared even while paused. The phase then stays Paused and the answer is false, but a later
    // Resume goes to Playing instead of back to a finished sweep.
    sweeping_ = false;
    return phase_ == GamePhase::Sweep && MoveTo(GamePhase::Playing);
}

bool FlowRules::Pause() {
    if (phase_ != GamePhase::Playing && phase_ != GamePhase::Sweep) return false;
    return MoveTo(GamePhase::Paused);
}

bool FlowRules::Resume() {
    if (phase_ != GamePhase::Paused) return false;
    return MoveTo(sweeping_ ? GamePhase::Sweep : GamePhase::Playing);
}

bool FlowRules::Lose() {
    return phase_ == GamePhase::Playing && MoveTo(GamePhase::Lost);
}

bool FlowRules::Forgive() {
    return phase_ == GamePhase::Lost && MoveTo(GamePhase::Playing);
}

bool FlowRules::Win() {
    if (phase_ != GamePhase::Playing && phase_ != GamePhase::Sweep) return false;
    return MoveTo(GamePhase::Won);
}

std::optional<bool> FlowRules::StoredPause() const {
    switch (phase_) {
        case GamePhase::NoGame:
            return std::nullopt;
        case GamePhase::Sweep:
        case GamePhase::Playing:
            return false;
        case GamePhase::Paused:
        // A finished game is stored as paused too, which makes GameManager::TickClock leave its
        // time alone.
        case GamePhase::Lost:
        case GamePhase::Won:
            return true;
    }
    return std::nullopt;
}

}  // namespace game

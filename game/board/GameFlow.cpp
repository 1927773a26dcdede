/*
 * Passes each request to FlowRules and turns a change of phase into its effects. Request notes the
 * phase before the call; Changed then stores the pause flag, logs the move and raises
 * onPhaseChanged, or does nothing when the request was refused. BeginGame takes the same path
 * after stopping the old game's routines. Covers are polled apart from this and do not alter the
 * phase.
 */
#include "game/board/GameFlow.h"

#include "engine/platform/Log.h"
#include "game/board/GameManager.h"

namespace game {

void GameFlow::Awake() {
    if (current_ != nullptr && current_ != this) {
        engine::LogError("GameFlow: a second flow owner on '" + name() + "'; the first one stays");
        return;
    }
    current_ = this;
}

void GameFlow::OnDestroy() {
    // A second owner turned away in Awake must not clear the first one's registration when it is
    // destroyed.
    if (current_ == this) current_ = nullptr;
}

void GameFlow::AddCover(std::string name, std::function<bool()> up) {
    covers_.push_back({std::move(name), std::move(up)});
}

const GameFlow::Cover* GameFlow::FirstCoverUp() const {
    for (const Cover& cover : covers_) {
        // An empty function counts as a cover that is down; calling it would throw
        // std::bad_function_call.
        if (cover.up && cover.up()) return &cover;
    }
    return nullptr;
}

bool GameFlow::Covered() const {
    return FirstCoverUp() != nullptr;
}

std::string GameFlow::CoverName() const {
    const Cover* cover = FirstCoverUp();
    return cover != nullptr ? cover->name : std::string();
}

bool GameFlow::CoveredOtherThan(std::string_view allowed) const {
    // FirstCoverUp is not enough here: the allowed cover may be up and stand earlier in the list
    // than another one that is up too.
    for (const Cover& cover : covers_) {
        if (cover.name != allowed && cover.up && cover.up()) return true;
    }
    return false;
}

void GameFlow::StorePause() const {
    const std::optional<bool> paused = rules_.StoredPause();
    if (paused && GameManager::IsGamePause() != *paused) GameManager::SetIsGamePause(*paused);
}

bool GameFlow::Changed(bool changed, GamePhase from) {
    if (!changed) return false;
    // Stored before the event is raised, so a handler that reads GameManager::IsGamePause sees the
    // value of the new phase.
    StorePause();
    engine::Log(std::string("GameFlow: ") + PhaseName(from) + " -> " + PhaseName(phase()));
    onPhaseChanged.Raise(from, phase());
    return true;
}

void GameFlow::BeginGame(bool sweep, bool paused) {
    const GamePhase from = phase();
    StopAllRoutines();
    rules_.Begin(sweep, paused);
    // Reported as a change without comparing phases, so listeners also hear of a restart that goes
    // from Playing to Playing.
    Changed(true, from);
}

bool GameFlow::Request(bool (FlowRules::*request)()) {
    const GamePhase from = phase();
    return Changed((rules_.*request)(), from);
}

bool GameFlow::EndSweep() {
    return Request(&FlowRules::EndSweep);
}
bool GameFlow::Pause() {
    return Request(&FlowRules::Pause);
}
bool GameFlow::Resume() {
    return Request(&FlowRules::Resume);
}
bool GameFlow::Lose() {
    return Request(&FlowRules::Lose);
}
bool GameFlow::Forgive() {
    return Request(&FlowRules::Forgive);
}
bool GameFlow::Win() {
    return Request(&FlowRules::Win);
}

engine::RoutineHandle GameFlow::RunForGame(engine::Routine routine) {
    return StartRoutine(std::move(routine));
}

}  // namespace game

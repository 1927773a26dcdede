/*
 * Passes a behaviour's enable switch and routine calls to the World reached through its game
 * object, and stores message handlers by name. Starting a routine takes the full active state: own
 * flag set, not destroyed, object active in its hierarchy. Stopping needs only a game object, so
 * routines can still be stopped while disabled.
 */
#include "engine/core/Behaviour.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/platform/Log.h"

namespace engine {

const std::string& Behaviour::name() const {
    return gameObject_->name();
}

bool Behaviour::isActiveAndEnabled() const {
    return enabled_ && !destroyed_ && gameObject_ != nullptr && gameObject_->activeInHierarchy();
}

void Behaviour::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // In these states only the flag changes, and the world gets no enable or disable call.
    if (!awoken_ || destroyed_ || !gameObject_->activeInHierarchy()) return;
    World& world = gameObject_->world();
    if (enabled) {
        world.EnableComponent(*this);
    } else {
        world.DisableComponent(*this);
    }
}

RoutineHandle Behaviour::StartRoutine(Routine routine) {
    if (!isActiveAndEnabled()) {
        LogError("StartRoutine: '" + name() +
                 "' is inactive or disabled; a routine needs an active, enabled host");
        return {};
    }
    return gameObject_->world().routines().Start(this, std::move(routine));
}

void Behaviour::StopRoutine(RoutineHandle handle) {
    if (gameObject_ != nullptr) gameObject_->world().routines().Stop(handle);
}

void Behaviour::StopAllRoutines() {
    if (gameObject_ != nullptr) gameObject_->world().routines().StopAllOf(this);
}

void Behaviour::OnMessage(std::string method, std::function<void(const std::string&)> handler) {
    // A second handler for the same name replaces the first.
    messages_[std::move(method)] = std::move(handler);
}

}  // namespace engine

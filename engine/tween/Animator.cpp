/*
 * Turns a controller into index-based tables and runs it as a state machine. LateUpdate advances
 * the time, applies the tracks through the bound setters, lets at most one transition fire, and
 * asks for another frame while something can still change. Parameter calls only store values for
 * the next evaluation, whereas Play enters its state at once. Compilation may be deferred, so
 * methods that look up states or parameters call EnsureCompiled first. State indices are shared by
 * controller_.states, transitions_ and stateIndex_, which must therefore be rebuilt together.
 */
#include "engine/tween/Animator.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/platform/Log.h"

namespace engine {
namespace {
// Simulated frames add up 1/60 s steps: 18 of them must reach the end of a 0.3 s state.
constexpr double kTolerance = 1e-9;
// GetCurrentStateName returns a reference, so the empty answer needs an object that outlives the
// call.
const std::string kNoState;

// Pulls a ratio that rounding left just beside a whole number onto it: 0.9999999999 becomes 1,
// while 0.999 stays. Otherwise a loop could show its last pose where it should be back at its
// start.
double Snap(double normalized) {
    const double whole = std::round(normalized);
    return std::fabs(normalized - whole) < kTolerance ? whole : normalized;
}

const char* KindName(bool trigger) {
    return trigger ? "trigger" : "bool parameter";
}
}  // namespace

Animator::Animator(AnimatorController controller)
    : controller_(std::move(controller)), pendingCompile_(true) {}

void Animator::Complain(const std::string& what) const {
    LogError("Animator on '" + name() + "': " + what);
}

// ---- the state machine ------------------------------------------------------------------

void Animator::SetController(AnimatorController controller) {
    // Bindings are kept: they belong to property names, so setters bound earlier also serve the
    // new controller.
    controller_ = std::move(controller);
    pendingCompile_ = false;
    Compile();
    ResetToDefault();
}

// Const, so that queries can trigger the first compilation. The flag is cleared before the work
// starts, which makes the compilation happen once even if a call made during it comes back here.
void Animator::EnsureCompiled() const {
    if (!pendingCompile_) return;
    auto* self = const_cast<Animator*>(this);
    self->pendingCompile_ = false;
    self->Compile();
    self->ResetToDefault();
}

// Filters controller_ while building the tables, so an entry has the same index in both. Clearing
// warned_ lets the new controller report its own binding problems.
void Animator::Compile() {
    stateIndex_.clear();
    parameterIndex_.clear();
    transitions_.clear();
    anyState_.clear();
    parameters_.clear();
    warned_.clear();
    defaultState_ = -1;
    current_ = -1;

    // The list is moved out and refilled with the accepted entries only. The explicit clear is
    // needed because a moved-from vector has no guaranteed content.
    std::vector<AnimatorParameter> parameters = std::move(controller_.parameters);
    controller_.parameters.clear();
    for (AnimatorParameter& p : parameters) {
        if (p.name.empty()) {
            Complain("a parameter has no name; it is left out");
            continue;
        }
        if (parameterIndex_.contains(p.name)) {
            Complain("parameter '" + p.name + "' is declared twice; the first is kept");
            continue;
        }
        const bool trigger = p.type == AnimatorParameterType::Trigger;
        // A trigger starts unset; a default of true would set it again at every reset.
        if (trigger) p.defaultValue = false;
        // The size before the push is the index the new entry gets. The name is used here first,
        // since p is moved away below.
        parameterIndex_.emplace(p.name, static_cast<int>(parameters_.size()));
        parameters_.push_back({trigger, p.defaultValue, p.defaultValue});
        controller_.parameters.push_back(std::move(p));
    }

    std::vector<AnimatorState> states = std::move(controller_.states);
    controller_.states.clear();
    for (AnimatorState& s : states) {
        if (s.name.empty()) {
            Complain("a state has no name; it is left out");
            continue;
        }
        if (stateIndex_.contains(s.name)) {
            Complain("state '" + s.name + "' is declared twice; the first is kept");
            continue;
        }
        // Written as a negated comparison so that NaN fails it too; infinity is caught by the
        // second test.
        if (!(s.length >= 0.0) || !std::isfinite(s.length)) {
            Complain("state '" + s.name + "' has an invalid length; 0 is used");
            s.length = 0.0;
        }
        std::erase_if(s.tracks, [&](const AnimatorTrack& t) {
            if (!t.property.empty() && !t.empty()) return false;
            Complain("state '" + s.name +
                     "' has a track without a property or keys; it is left out");
            return true;
        });
        for (AnimatorTrack& t : s.tracks) {
            std::visit(
                [](auto& keys) {
                    // Stable, so keys with the same time keep the order they were written in.
                    std::stable_sort(keys.begin(), keys.end(),
                                     [](const auto& a, const auto& b) { return a.time < b.time; });
                },
                t.keys);
        }
        stateIndex_.emplace(s.name, static_cast<int>(controller_.states.size()));
        controller_.states.push_back(std::move(s));
    }

    // Transitions last: they name states declared anywhere.
    transitions_.resize(controller_.states.size());
    // Both lists of a state are filtered in step. A transition to a state dropped above is dropped
    // here, because its name is no longer in stateIndex_.
    for (std::size_t i = 0; i < controller_.states.size(); ++i) {
        AnimatorState& s = controller_.states[i];
        std::vector<AnimatorTransition> kept;
        for (AnimatorTransition& t : s.transitions) {
            Transition compiled;
            if (!CompileTransition(t, "'" + s.name + "'", compiled)) continue;
            transitions_[i].push_back(compiled);
            kept.push_back(std::move(t));
        }
        s.transitions = std::move(kept);
    }
    std::vector<AnimatorTransition> kept;
    for (AnimatorTransition& t : controller_.anyState) {
        Transition compiled;
        if (!CompileTransition(t, "any state", compiled)) continue;
        anyState_.push_back(compiled);
        kept.push_back(std::move(t));
    }
    controller_.anyState = std::move(kept);

    // Without states, defaultState_ and current_ stay at -1, which the rest of the class treats as
    // playing nothing.
    if (controller_.states.empty()) return;
    defaultState_ = 0;
    if (!controller_.defaultState.empty()) {
        auto it = stateIndex_.find(controller_.defaultState);
        if (it != stateIndex_.end()) {
            defaultState_ = it->second;
        } else {
            Complain("the default state '" + controller_.defaultState + "' does not exist; '" +
                     controller_.states[0].name + "' is used");
        }
    }
    // Written back so that controller() names the state really used, including when the first one
    // was chosen for want of a valid name.
    controller_.defaultState = controller_.states[defaultState_].name;
}

// Replaces names with indices, so the per-frame code needs no lookups for states and parameters.
// On false, out may be partly filled and the caller drops it.
bool Animator::CompileTransition(const AnimatorTransition& source, std::string_view from,
                                 Transition& out) {
    const std::string where = "a transition from " + std::string(from);
    auto to = stateIndex_.find(source.to);
    if (to == stateIndex_.end()) {
        Complain(where + " goes to unknown state '" + source.to + "'; it is left out");
        return false;
    }
    out.kind = source.kind;
    out.to = to->second;
    out.value = source.value;
    out.exitTime = source.exitTime;
    out.toSelf = source.toSelf;
    // Exit-time transitions return before the parameter lookup; their parameter stays -1 and Holds
    // does not read it.
    if (source.kind == AnimatorTransition::Kind::ExitTime) {
        if (!(source.exitTime >= 0.0f) || !std::isfinite(source.exitTime)) {
            Complain(where + " has an invalid exit time; it is left out");
            return false;
        }
        return true;
    }
    auto p = parameterIndex_.find(source.parameter);
    if (p == parameterIndex_.end()) {
        Complain(where + " uses unknown parameter '" + source.parameter + "'; it is left out");
        return false;
    }
    const bool wantsTrigger = source.kind == AnimatorTransition::Kind::Trigger;
    // A trigger used as a bool would be read but not cleared when it fires, so the kinds must
    // match.
    if (parameters_[p->second].trigger != wantsTrigger) {
        Complain(where + " uses '" + source.parameter + "' as a " + KindName(wantsTrigger) +
                 " but it is a " + KindName(!wantsTrigger) + "; it is left out");
        return false;
    }
    out.parameter = p->second;
    return true;
}

// Also drops triggers that are set but not yet used. Recording the frame keeps LateUpdate from
// adding this frame's delta to a state that has only just begun.
void Animator::ResetToDefault() {
    for (Parameter& p : parameters_) p.value = p.defaultValue;
    current_ = -1;
    if (defaultState_ >= 0) Enter(defaultState_, 0.0);
    enteredFrame_ = Time::frameId();
    Engine::RequestFrame();
}

// Tracks are applied by the frame step, not here: the owner may bind its setters after
// the state is entered, in the same frame.
void Animator::Enter(int state, double seconds) {
    current_ = state;
    // Negative and NaN times become 0. This also absorbs the tiny negative carry that the
    // tolerance in Holds can produce.
    time_ = seconds > 0.0 ? seconds : 0.0;
    // Samples are not negative, so -1 matches none and the next ApplyTracks writes the values even
    // at sample 0.
    appliedAt_ = -1.0;
}

// Needs a current state. A state of length 0 counts as finished from the start, so an exit time of
// 1 fires at its first evaluation and there is no division by zero.
double Animator::Normalized() const {
    const double length = controller_.states[current_].length;
    return length > 0.0 ? Snap(time_ / length) : 1.0;
}

void Animator::ApplyTracks() {
    const AnimatorState& state = controller_.states[current_];
    if (state.tracks.empty()) return;
    double sample = Normalized();
    // At a normalised time of 2.25, a looping state samples 0.25 and any other holds its end at 1.
    sample = state.loop && state.length > 0.0 ? sample - std::floor(sample) : std::min(sample, 1.0);
    // Nothing moved (a held end pose, a paused clock): leave the values alone.
    if (sample == appliedAt_) return;
    appliedAt_ = sample;
    for (const AnimatorTrack& track : state.tracks) {
        auto it = bindings_.find(track.property);
        if (it == bindings_.end()) {
            // The insert succeeds only the first time, so a property is reported once and not
            // every frame, until it is bound again or the controller is compiled again.
            if (warned_.insert(track.property).second) {
                Complain("state '" + state.name + "' animates '" + track.property +
                         "' but nothing is bound to it");
            }
            continue;
        }
        const Binding& binding = it->second;
        // An empty weak_ptr counts as expired as well, so watched is what tells a binding without
        // an owner from one whose owner is gone.
        if (binding.watched && binding.owner.expired()) continue;
        const AnimatorValue value = track.Sample(static_cast<float>(sample));
        // The value and setter variants must list their types in the same order, since the index
        // of one selects the function in the other.
        if (value.index() != binding.setter.index()) {
            if (warned_.insert(track.property).second) {
                Complain("state '" + state.name + "' animates '" + track.property +
                         "' with another kind of value than the one bound to it");
            }
            continue;
        }
        switch (value.index()) {
            case 0:
                std::get<0>(binding.setter)(std::get<0>(value));
                break;
            case 1:
                std::get<1>(binding.setter)(std::get<1>(value));
                break;
            case 2:
                std::get<2>(binding.setter)(std::get<2>(value));
                break;
        }
    }
}

// Only looks: a trigger stays set here and is cleared by EvaluateTransitions if its transition is
// the one that fires.
bool Animator::Holds(const Transition& t) const {
    switch (t.kind) {
        case AnimatorTransition::Kind::Trigger:
            return parameters_[t.parameter].value;
        case AnimatorTransition::Kind::Bool:
            return parameters_[t.parameter].value == t.value;
        case AnimatorTransition::Kind::ExitTime:
            // Snap helps only at whole numbers; the tolerance does the same for exit points such
            // as 0.5. Loops keep counting, so an exit time of 2 fires after the second loop.
            return Normalized() >= t.exitTime - kTolerance;
    }
    return false;
}

// Any-state transitions come before those of the current state, and within a list the first that
// holds wins. Triggers of transitions that lose remain set for a later frame.
bool Animator::EvaluateTransitions() {
    const Transition* fired = nullptr;
    for (const Transition& t : anyState_) {
        // Without the toSelf test, an any-state transition on a bool that stays true would
        // re-enter its own target every frame.
        if ((t.to != current_ || t.toSelf) && Holds(t)) {
            fired = &t;
            break;
        }
    }
    if (fired == nullptr) {
        for (const Transition& t : transitions_[current_]) {
            if (Holds(t)) {
                fired = &t;
                break;
            }
        }
    }
    if (fired == nullptr) return false;
    double carry = 0.0;
    if (fired->kind == AnimatorTransition::Kind::ExitTime) {
        // Time past the exit point belongs to the next state, so chains keep their timing.
        carry = (Normalized() - fired->exitTime) * controller_.states[current_].length;
    }
    if (fired->kind == AnimatorTransition::Kind::Trigger)
        parameters_[fired->parameter].value = false;
    Enter(fired->to, carry);
    // Applied again at once, so this frame already shows the new state at its carried time. A
    // further transition waits for the next frame.
    ApplyTracks();
    return true;
}

// Decides whether LateUpdate must request another frame. Bool and trigger transitions are not
// considered, because SetBool and SetTrigger request a frame themselves.
bool Animator::IsAnimating() const {
    if (current_ < 0) return false;
    if (!unscaled_ && Time::timeScale() == 0.0) return false;  // game time stands still
    const AnimatorState& state = controller_.states[current_];
    if (state.loop && state.length > 0.0 && !state.tracks.empty()) return true;
    if (time_ < state.length) return true;
    // A state that has run out may still be waiting for an exit time beyond 1, so its clock has to
    // keep running.
    return std::any_of(
        transitions_[current_].begin(), transitions_[current_].end(),
        [](const Transition& t) { return t.kind == AnimatorTransition::Kind::ExitTime; });
}

// ---- frame hooks ------------------------------------------------------------------------

void Animator::Awake() {
    EnsureCompiled();
}

void Animator::OnEnable() {
    EnsureCompiled();
    // The first enable skips this, as nothing was disabled before it and compilation has already
    // entered the default state.
    if (wasDisabled_ && !keepStateOnDisable_) ResetToDefault();
    wasDisabled_ = false;
}

void Animator::OnDisable() {
    wasDisabled_ = true;
}

void Animator::LateUpdate() {
    EnsureCompiled();
    if (current_ < 0) return;
    // The delta of this frame covers time before the state was entered from outside. Transitions
    // do not record the frame; they pass on their leftover time instead.
    if (enteredFrame_ != Time::frameId()) {
        time_ += unscaled_ ? Time::unscaledDeltaTime() : Time::deltaTime();
    }
    // Tracks come before transitions, so a state that ends in this frame still delivers its final
    // values, including for properties the next state does not animate.
    ApplyTracks();
    EvaluateTransitions();
    if (IsAnimating()) Engine::RequestFrame();
}

// ---- bindings and parameters ------------------------------------------------------------

void Animator::BindSetter(std::string property, Setter setter, std::weak_ptr<const void> owner,
                          bool watched) {
    // An empty function means unbind: the entry is erased, so no empty function is ever stored and
    // called.
    const bool empty = std::visit([](const auto& f) { return !f; }, setter);
    warned_.erase(property);
    appliedAt_ = -1.0;  // the next frame gives the new setter the current value
    if (empty) {
        bindings_.erase(property);
        return;
    }
    // Replaces the owner together with the setter. The name is moved only here, after its last
    // other use.
    bindings_.insert_or_assign(std::move(property),
                               Binding{std::move(setter), std::move(owner), watched});
}

Animator::Parameter* Animator::FindParameter(std::string_view name, bool trigger,
                                             const char* action) {
    // as_const selects the const overload; without it this function would call itself. Casting
    // back is sound because the object is not const here.
    return const_cast<Parameter*>(std::as_const(*this).FindParameter(name, trigger, action));
}

// Compiles first, so parameters can be used before Awake. Both an unknown name and a wrong kind
// are logged and give null, which callers treat as nothing to change or as false.
const Animator::Parameter* Animator::FindParameter(std::string_view name, bool trigger,
                                                   const char* action) const {
    EnsureCompiled();
    const std::string call = std::string(action) + "('" + std::string(name) + "')";
    auto it = parameterIndex_.find(name);
    if (it == parameterIndex_.end()) {
        Complain(call + ": no " + KindName(trigger) + " has that name; nothing changed");
        return nullptr;
    }
    const Parameter& p = parameters_[it->second];
    if (p.trigger != trigger) {
        Complain(call + ": it is a " + KindName(p.trigger) + ", not a " + KindName(trigger) +
                 "; nothing changed");
        return nullptr;
    }
    return &p;
}

// The trigger stays set until a transition uses it, ResetTrigger clears it or the animator resets.
// The frame request is needed because an idle animator does not ask for frames.
void Animator::SetTrigger(std::string_view name) {
    if (Parameter* p = FindParameter(name, true, "SetTrigger")) {
        p->value = true;
        Engine::RequestFrame();
    }
}

void Animator::ResetTrigger(std::string_view name) {
    // No frame is requested, since clearing a trigger cannot make a transition fire.
    if (Parameter* p = FindParameter(name, true, "ResetTrigger")) p->value = false;
}

bool Animator::IsTriggerSet(std::string_view name) const {
    const Parameter* p = FindParameter(name, true, "IsTriggerSet");
    return p != nullptr && p->value;
}

void Animator::SetBool(std::string_view name, bool value) {
    if (Parameter* p = FindParameter(name, false, "SetBool")) {
        p->value = value;
        Engine::RequestFrame();
    }
}

bool Animator::GetBool(std::string_view name) const {
    const Parameter* p = FindParameter(name, false, "GetBool");
    return p != nullptr && p->value;
}

// Parameters are left alone, so a trigger or bool that is already set can move the animator on in
// the next LateUpdate.
void Animator::Play(std::string_view stateName, float normalizedTime) {
    EnsureCompiled();
    auto it = stateIndex_.find(stateName);
    if (it == stateIndex_.end()) {
        Complain("Play('" + std::string(stateName) + "'): no state has that name; nothing changed");
        return;
    }
    const double start = normalizedTime > 0.0f ? normalizedTime : 0.0;  // also NaN
    // Turned into seconds: 0.5 in a state of 0.4 s starts at 0.2 s. A state of length 0 starts at
    // its end whatever was asked for.
    Enter(it->second, start * controller_.states[it->second].length);
    enteredFrame_ = Time::frameId();
    Engine::RequestFrame();
}

// ---- queries ----------------------------------------------------------------------------

AnimatorStateInfo Animator::GetCurrentStateInfo(int layer) const {
    EnsureCompiled();
    if (layer != 0) {
        Complain("GetCurrentStateInfo(" + std::to_string(layer) + "): only layer 0 exists");
        return {};
    }
    if (current_ < 0) return {};
    const AnimatorState& state = controller_.states[current_];
    return {state.name, state.length, state.loop, static_cast<float>(Normalized())};
}

// The reference points into controller_ and must not be kept across SetController, which replaces
// the states.
const std::string& Animator::GetCurrentStateName() const {
    EnsureCompiled();
    return current_ >= 0 ? controller_.states[current_].name : kNoState;
}

bool Animator::IsInState(std::string_view stateName) const {
    EnsureCompiled();
    return current_ >= 0 && controller_.states[current_].name == stateName;
}

float Animator::normalizedTime() const {
    EnsureCompiled();
    return current_ >= 0 ? static_cast<float>(Normalized()) : 0.0f;
}

// Null for an unknown name, without a log line. The pointer is valid only until the controller is
// replaced.
const AnimatorState* Animator::FindState(std::string_view stateName) const {
    EnsureCompiled();
    auto it = stateIndex_.find(stateName);
    return it != stateIndex_.end() ? &controller_.states[it->second] : nullptr;
}

}  // namespace engine

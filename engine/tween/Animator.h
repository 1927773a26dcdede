#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/tween/AnimatorController.h"

namespace engine {

// What layer 0 is playing.
struct AnimatorStateInfo {
    std::string name;  // empty when the animator has no state
    double length = 0.0;
    bool loop = false;
    // Time in the state over its length; past 1 once a state has run out (a looping state's
    // whole part counts its loops).
    float normalizedTime = 0.0f;

    bool IsName(std::string_view stateName) const { return !name.empty() && name == stateName; }
};

// A small state machine that plays named states. Each frame (in LateUpdate, after Update
// code and routines have set parameters) the current state's time advances, its tracks are
// applied through the setters bound by the owner, and then at most one transition fires.
// A state entered from outside (Play, a reset) starts counting on the next frame.
//
// It runs on game time unless set to unscaled time. Disabling it and enabling it again
// returns it to the default state with default parameters, unless told to keep its state.
class Animator : public Behaviour {
  public:
    Animator() = default;
    explicit Animator(AnimatorController controller);

    // Replaces the state machine: parameters take their defaults and the default state is
    // entered at once. Broken parts (unknown names, duplicates) are logged and left out.
    void SetController(AnimatorController controller);
    const AnimatorController& controller() const { return controller_; }

    // The setter that receives a property's value; T is float, Vec2 or Color. With an owner
    // the setter is skipped once that owner is destroyed.
    template <class T>
    void Bind(std::string property, std::function<void(T)> setter) {
        BindSetter(std::move(property), Setter(std::move(setter)), {}, false);
    }
    template <class T>
    void Bind(std::string property, const Behaviour& owner, std::function<void(T)> setter) {
        BindSetter(std::move(property), Setter(std::move(setter)), owner.lifetime(), true);
    }

    // Parameters. Unknown names, or a name of the other kind, log one line and change nothing.
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    bool IsTriggerSet(std::string_view name) const;
    void SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name) const;

    // Jumps to a state now, at a normalised time; an unknown name logs and changes nothing.
    void Play(std::string_view stateName, float normalizedTime = 0.0f);

    // The current state of layer 0, the only layer.
    AnimatorStateInfo GetCurrentStateInfo(int layer = 0) const;
    const std::string& GetCurrentStateName() const;
    bool IsInState(std::string_view stateName) const;
    float normalizedTime() const;
    // A state of the controller by name (its length is, say, a dialog's closing delay).
    const AnimatorState* FindState(std::string_view stateName) const;

    void SetUnscaledTime(bool unscaled) { unscaled_ = unscaled; }
    bool unscaledTime() const { return unscaled_; }
    void SetKeepStateOnDisable(bool keep) { keepStateOnDisable_ = keep; }

  protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

  private:
    using Setter = std::variant<std::function<void(float)>, std::function<void(Vec2)>,
                                std::function<void(Color)>>;
    struct Binding {
        Setter setter;
        std::weak_ptr<const void> owner;
        bool watched = false;
    };
    struct Transition {
        AnimatorTransition::Kind kind;
        int parameter = -1;
        bool value = true;
        float exitTime = 1.0f;
        int to = -1;
        bool toSelf = false;
    };
    struct Parameter {
        bool trigger = false;
        bool value = false;
        bool defaultValue = false;
    };

    void BindSetter(std::string property, Setter setter, std::weak_ptr<const void> owner,
                    bool watched);
    void EnsureCompiled() const;
    void Compile();
    bool CompileTransition(const AnimatorTransition& source, std::string_view from,
                           Transition& out);
    void ResetToDefault();
    void Enter(int state, double seconds);
    void ApplyTracks();
    bool EvaluateTransitions();
    bool Holds(const Transition& t) const;
    double Normalized() const;
    bool IsAnimating() const;
    Parameter* FindParameter(std::string_view name, bool trigger, const char* action);
    const Parameter* FindParameter(std::string_view name, bool trigger, const char* action) const;
    void Complain(const std::string& what) const;

    AnimatorController controller_;
    bool pendingCompile_ = false;  // set by the constructor, which runs before attaching
    std::map<std::string, int, std::less<>> stateIndex_;
    std::map<std::string, int, std::less<>> parameterIndex_;
    std::vector<std::vector<Transition>> transitions_;  // per state
    std::vector<Transition> anyState_;
    std::vector<Parameter> parameters_;
    int defaultState_ = -1;

    std::map<std::string, Binding, std::less<>> bindings_;
    std::set<std::string, std::less<>> warned_;  // properties already reported as unbound

    int current_ = -1;
    double time_ = 0.0;
    double appliedAt_ = -1.0;  // the normalised sample last applied; -1: none yet
    std::int64_t enteredFrame_ = -1;
    bool unscaled_ = false;
    bool keepStateOnDisable_ = false;
    bool wasDisabled_ = false;
};

}  // namespace engine

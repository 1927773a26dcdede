#pragma once

#include <string>
#include <variant>
#include <vector>

#include "engine/tween/Ease.h"
#include "engine/ui/Color.h"
#include "engine/ui/Geometry.h"

namespace engine {

// Property names of the usual tracks; the owner binds a setter to each name it uses.
namespace animator_property {
inline constexpr const char* kAlpha = "alpha";
inline constexpr const char* kScale = "scale";
inline constexpr const char* kPosition = "position";
inline constexpr const char* kColor = "color";
}  // namespace animator_property

using AnimatorValue = std::variant<float, Vec2, Color>;

// A value at a point of a state, in normalised time (0 = the state's start, 1 = its end).
template <class T>
struct Keyframe {
    float time = 0.0f;
    T value{};
};

// One animated property of a state: keyframes of one value kind, eased between neighbours.
// Before the first key it holds the first value; after the last, the last value exactly.
struct AnimatorTrack {
    using Keys = std::variant<std::vector<Keyframe<float>>, std::vector<Keyframe<Vec2>>,
                              std::vector<Keyframe<Color>>>;

    std::string property;
    Keys keys;
    Ease ease = Ease::Linear;

    static AnimatorTrack Float(std::string property, std::vector<Keyframe<float>> keys,
                               Ease ease = Ease::Linear);
    static AnimatorTrack Vector(std::string property, std::vector<Keyframe<Vec2>> keys,
                                Ease ease = Ease::Linear);
    static AnimatorTrack Colour(std::string property, std::vector<Keyframe<Color>> keys,
                                Ease ease = Ease::Linear);
    // From one value to another over the whole state, on the usual property names.
    static AnimatorTrack Fade(float from, float to, Ease ease = Ease::Linear);
    static AnimatorTrack Scale(Vec2 from, Vec2 to, Ease ease = Ease::Linear);
    static AnimatorTrack Move(Vec2 from, Vec2 to, Ease ease = Ease::Linear);

    bool empty() const;
    // The value at normalised time `t`; keys must be sorted by time and not empty.
    AnimatorValue Sample(float t) const;
};

enum class AnimatorParameterType { Bool, Trigger };

struct AnimatorParameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Bool;
    bool defaultValue = false;  // bools only
};

// A way out of a state. A trigger is consumed when it fires its transition; a bool
// transition fires while the parameter has the value; an exit-time transition fires once
// the state's normalised time reaches `exitTime`.
struct AnimatorTransition {
    enum class Kind { Trigger, Bool, ExitTime };

    Kind kind = Kind::ExitTime;
    std::string parameter;
    bool value = true;
    float exitTime = 1.0f;
    std::string to;
    // Any-state transitions only: whether one may re-enter the state already current
    // (restarting it). Off, a trigger for the current state waits until a state uses it.
    bool toSelf = false;

    static AnimatorTransition OnTrigger(std::string trigger, std::string to);
    static AnimatorTransition OnBool(std::string parameter, bool value, std::string to);
    static AnimatorTransition OnExit(std::string to, float exitTime = 1.0f);
};

// A named state: its length in seconds, what its tracks do over that length, whether it
// loops, and its transitions, tried in order.
struct AnimatorState {
    std::string name;
    double length = 0.0;
    bool loop = false;
    std::vector<AnimatorTrack> tracks;
    std::vector<AnimatorTransition> transitions;
};

// The state machine of an animator, as plain data that scene content builds and copies.
struct AnimatorController {
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorState> states;
    // Tried from every state before the state's own; never to the state already current.
    std::vector<AnimatorTransition> anyState;
    std::string defaultState;  // empty: the first state

    AnimatorController& AddBool(std::string name, bool defaultValue = false);
    AnimatorController& AddTrigger(std::string name);
    AnimatorController& AddState(AnimatorState state);
    AnimatorController& AddAnyStateTransition(AnimatorTransition transition);
};

}  // namespace engine

/*
 * Builds the data of an animator's state machine and samples its keyframe tracks. The factories
 * fill in tracks and transitions, which a caller puts into states and hands to the chained Add
 * calls; those only append, so order is kept and duplicate names are not checked. Sampling visits
 * the track's key list, finds the two keys around the time and blends their values by the eased
 * fraction between them.
 */
#include "engine/tween/AnimatorController.h"

#include <type_traits>

#include "engine/tween/Interpolate.h"

namespace engine {
namespace {
template <class T>
T SampleKeys(const std::vector<Keyframe<T>>& keys, Ease ease, float t) {
    // An empty list must not get here, as front() and back() on it are undefined. Outside the keys
    // the end values are returned untouched, without easing.
    if (t <= keys.front().time) return keys.front().value;
    if (t >= keys.back().time) return keys.back().value;
    // The search stops at the last pair at the latest, so i + 1 stays in range. With keys at 0,
    // 0.5 and 1, t = 0.6 moves i to 1.
    std::size_t i = 0;
    while (i + 2 < keys.size() && t >= keys[i + 1].time) ++i;
    const Keyframe<T>& a = keys[i];
    const Keyframe<T>& b = keys[i + 1];
    const float span = b.time - a.time;
    // For that t, u = (0.6 - 0.5) / 0.5 = 0.2. A span that is not positive skips the division and
    // takes the later key's value.
    const float u = span > 0.0f ? (t - a.time) / span : 1.0f;
    // The ease runs anew between each pair of keys, not once over the whole track.
    return Interpolate(a.value, b.value, EaseValue(ease, u));
}
}  // namespace

AnimatorTrack AnimatorTrack::Float(std::string property, std::vector<Keyframe<float>> keys,
                                   Ease ease) {
    return {std::move(property), std::move(keys), ease};
}

AnimatorTrack AnimatorTrack::Vector(std::string property, std::vector<Keyframe<Vec2>> keys,
                                    Ease ease) {
    return {std::move(property), std::move(keys), ease};
}

AnimatorTrack AnimatorTrack::Colour(std::string property, std::vector<Keyframe<Color>> keys,
                                    Ease ease) {
    return {std::move(property), std::move(keys), ease};
}

AnimatorTrack AnimatorTrack::Fade(float from, float to, Ease ease) {
    return Float(animator_property::kAlpha, {{0.0f, from}, {1.0f, to}}, ease);
}

AnimatorTrack AnimatorTrack::Scale(Vec2 from, Vec2 to, Ease ease) {
    return Vector(animator_property::kScale, {{0.0f, from}, {1.0f, to}}, ease);
}

AnimatorTrack AnimatorTrack::Move(Vec2 from, Vec2 to, Ease ease) {
    return Vector(animator_property::kPosition, {{0.0f, from}, {1.0f, to}}, ease);
}

bool AnimatorTrack::empty() const {
    return std::visit([](const auto& k) { return k.empty(); }, keys);
}

AnimatorValue AnimatorTrack::Sample(float t) const {
    // The return type is spelled out because the key lists give different value types and
    // std::visit needs one common result.
    return std::visit([&](const auto& k) -> AnimatorValue { return SampleKeys(k, ease, t); }, keys);
}

AnimatorTransition AnimatorTransition::OnTrigger(std::string trigger, std::string to) {
    // The list is positional: reordering the fields of AnimatorTransition means changing all three
    // factories.
    return {Kind::Trigger, std::move(trigger), true, 1.0f, std::move(to), false};
}

AnimatorTransition AnimatorTransition::OnBool(std::string parameter, bool value, std::string to) {
    return {Kind::Bool, std::move(parameter), value, 1.0f, std::move(to), false};
}

AnimatorTransition AnimatorTransition::OnExit(std::string to, float exitTime) {
    return {Kind::ExitTime, {}, true, exitTime, std::move(to), false};
}

AnimatorController& AnimatorController::AddBool(std::string name, bool defaultValue) {
    parameters.push_back({std::move(name), AnimatorParameterType::Bool, defaultValue});
    return *this;
}

AnimatorController& AnimatorController::AddTrigger(std::string name) {
    parameters.push_back({std::move(name), AnimatorParameterType::Trigger, false});
    return *this;
}

AnimatorController& AnimatorController::AddState(AnimatorState state) {
    states.push_back(std::move(state));
    return *this;
}

AnimatorController& AnimatorController::AddAnyStateTransition(AnimatorTransition transition) {
    anyState.push_back(std::move(transition));
    return *this;
}

}  // namespace engine

/*
 * Checks a new tween and hands it to the current world's runner, and passes queries and cancels by
 * target on to that runner. The typed helpers go through To, which builds the tween core, and then
 * Start, which rejects or queues it. Starting a tween creates the runner if need be; queries and
 * cancels only look for one, so without it they report nothing active and create nothing.
 */
#include "engine/tween/Tween.h"

#include <string>

#include "engine/core/World.h"
#include "engine/platform/Log.h"
#include "engine/tween/TweenRunner.h"

namespace engine {

// The handle returned is empty and its calls do nothing, so a caller can chain settings without
// checking for failure.
TweenHandle Tween::Reject(const char* why) {
    LogError(std::string("Tween: ") + why + "; nothing is tweened");
    return {};
}

TweenHandle Tween::Start(std::shared_ptr<detail::TweenCore> tween, double duration) {
    if (!tween->target().alive()) return Reject("the target is unset or already destroyed");
    if (!World::HasCurrent()) return Reject("no world exists");
    // Written as a negation so that NaN is caught too. The core has already taken such a duration
    // as 0, so the tween is still started.
    if (!(duration >= 0.0)) {
        LogError("Tween: the duration must be 0 or more, got " + std::to_string(duration) +
                 "; the tween ends at once");
    }
    // Made before the move below empties the pointer. The handle holds only a weak reference; the
    // runner's list keeps the tween alive.
    TweenHandle handle(tween);
    TweenRunner::Get().Add(std::move(tween));
    return handle;
}

TweenHandle Tween::Move(TweenTarget target, Property<Vec2> position, Vec2 end, double duration) {
    return To<Vec2>(std::move(target), std::move(position), end, duration);
}

TweenHandle Tween::Scale(TweenTarget target, Property<Vec2> scale, Vec2 end, double duration) {
    return To<Vec2>(std::move(target), std::move(scale), end, duration);
}

TweenHandle Tween::Fade(TweenTarget target, Property<float> alpha, float end, double duration) {
    return To<float>(std::move(target), std::move(alpha), end, duration);
}

TweenHandle Tween::Colour(TweenTarget target, Property<Color> colour, Color end, double duration) {
    return To<Color>(std::move(target), std::move(colour), end, duration);
}

bool Tween::IsTweening(const TweenTarget& target) {
    const TweenRunner* runner = TweenRunner::Find();
    return runner != nullptr && target.key() != nullptr && runner->IsTweening(target.key());
}

int Tween::Cancel(const TweenTarget& target, bool complete) {
    TweenRunner* runner = TweenRunner::Find();
    if (runner == nullptr || target.key() == nullptr) return 0;
    return runner->Cancel(target.key(), complete);
}

void Tween::CancelAll() {
    if (TweenRunner* runner = TweenRunner::Find()) runner->CancelAll();
}

std::size_t Tween::ActiveCount() {
    const TweenRunner* runner = TweenRunner::Find();
    return runner != nullptr ? runner->ActiveCount() : 0;
}

}  // namespace engine

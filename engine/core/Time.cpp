/*
 * Turns clock readings into the frame times that behaviours read, kept in static state that is one
 * set for the process. Reset sets the starting point, and BeginFrame then advances every value
 * once per frame.
 */
#include "engine/core/Time.h"

#include <string>

#include "engine/platform/Log.h"

namespace engine {

double RealClock::NowSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

void Time::SetTimeScale(double scale) {
    // Negated so that NaN is refused too; the old scale stays.
    if (!(scale >= 0.0)) {
        LogError("Time::SetTimeScale: the scale must be 0 or more, got " + std::to_string(scale));
        return;
    }
    state_.timeScale = scale;
}

void Time::BeginFrame(double clockSeconds) {
    double delta = clockSeconds - state_.clockAtLastFrame;
    if (delta < 0.0) delta = 0.0;
    state_.clockAtLastFrame = clockSeconds;
    state_.realtime = clockSeconds - state_.clockAtStart;
    state_.unscaledDeltaTime = delta;
    state_.unscaledTime += delta;
    // At scale 0.5, a 0.02 s frame adds 0.01 s of game time.
    state_.deltaTime = delta * state_.timeScale;
    state_.time += state_.deltaTime;
    ++state_.frameCount;
    ++frameId_;
}

void Time::Reset(double clockSeconds) {
    state_ = detail::TimeState{};
    ++frameId_;
    state_.clockAtStart = clockSeconds;
    state_.clockAtLastFrame = clockSeconds;
}

}  // namespace engine

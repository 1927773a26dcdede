#include "engine/tween/TweenCore.h"

#include <cmath>

#include "engine/core/Time.h"

namespace engine::detail {
namespace {
// Simulated frames add up 1/60 s steps; a 0.5 s tween must end on frame 30, not 31.
constexpr double kTolerance = 1e-9;
}  // namespace

TweenCore::TweenCore(TweenTarget target, double duration)
    : target_(std::move(target)),
      duration_(duration >= 0.0 ? duration : 0.0),
      createdFrame_(Time::frameId()) {}

void TweenCore::SetDelay(double seconds) {
    delayLeft_ = seconds > 0.0 ? seconds : 0.0;
}

void TweenCore::SetLoops(int cycles, LoopType type) {
    cycles_ = cycles < 0 ? -1 : (cycles == 0 ? 1 : cycles);
    loopType_ = type;
}

void TweenCore::Begin() {
    if (begun_) return;
    begun_ = true;
    Capture();
}

void TweenCore::Step(double dt) {
    if (finished()) {
        finished_ = true;
        return;
    }
    if (Time::frameId() == createdFrame_) return;
    if (delayLeft_ > 0.0) {
        delayLeft_ -= dt;
        if (delayLeft_ > kTolerance) return;
        dt = delayLeft_ < 0.0 ? -delayLeft_ : 0.0;  // the rest of this frame counts
        delayLeft_ = 0.0;
    }
    Begin();
    elapsed_ += dt;
    // A zero duration cannot loop: it ends at once, on the first frame it runs.
    if (duration_ <= 0.0 || (cycles_ > 0 && elapsed_ >= duration_ * cycles_ - kTolerance)) {
        Complete();
        return;
    }
    const double cycles = elapsed_ / duration_;
    const double index = std::floor(cycles);
    double local = cycles - index;
    if (loopType_ == LoopType::Yoyo && std::fmod(index, 2.0) == 1.0) local = 1.0 - local;
    Apply(EaseValue(ease_, static_cast<float>(local)));
}

void TweenCore::Complete() {
    finished_ = true;
    // An even number of yoyo cycles comes back to where it started.
    const bool atStart = loopType_ == LoopType::Yoyo && cycles_ > 0 && cycles_ % 2 == 0;
    ApplyFinal(atStart);
    if (onComplete_) {
        std::function<void()> done = std::move(onComplete_);
        onComplete_ = nullptr;
        done();
    }
}

void TweenCore::Finish(bool complete) {
    if (finished()) {
        finished_ = true;
        return;
    }
    if (!complete) {
        finished_ = true;
        return;
    }
    Begin();
    Complete();
}

}  // namespace engine::detail

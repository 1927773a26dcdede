#pragma once

#include <functional>
#include <memory>

#include "engine/tween/TweenCore.h"

namespace engine {

// Configures and controls one started tween. Settings made in the frame the tween was
// created apply from its first step; a handle outlives its tween safely (then it does nothing).
class TweenHandle {
  public:
    TweenHandle() = default;

    TweenHandle& SetEase(Ease ease);
    // Seconds to wait before starting; the start value is read when the wait ends.
    TweenHandle& SetDelay(double seconds);
    // `cycles` runs of the duration (-1: forever); completion comes after the last.
    TweenHandle& SetLoops(int cycles, LoopType type = LoopType::Restart);
    // Unscaled time: goes on while the time scale is 0 (pause menus, faders).
    TweenHandle& SetRealTime(bool realTime = true);
    // Called once, after the final value has been set; not called when cancelled or when
    // the target was destroyed.
    TweenHandle& OnComplete(std::function<void()> done);

    bool IsActive() const;
    // Stops this tween; with `complete` it jumps to its final value and completes first.
    void Kill(bool complete = false);

  private:
    friend class Tween;
    explicit TweenHandle(std::weak_ptr<detail::TweenCore> core) : core_(std::move(core)) {}
    std::weak_ptr<detail::TweenCore> core_;
};

}  // namespace engine

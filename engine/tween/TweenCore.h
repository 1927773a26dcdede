#pragma once

#include <cstdint>
#include <functional>
#include <utility>

#include "engine/tween/Ease.h"
#include "engine/tween/Interpolate.h"
#include "engine/tween/TweenTarget.h"

namespace engine {

enum class LoopType {
    Restart,  // each cycle runs start -> end
    Yoyo,     // cycles alternate start -> end and end -> start
};

namespace detail {

// The timing of one tween, independent of the kind of value it drives.
class TweenCore {
  public:
    TweenCore(TweenTarget target, double duration);
    virtual ~TweenCore() = default;
    TweenCore(const TweenCore&) = delete;
    TweenCore& operator=(const TweenCore&) = delete;

    void SetEase(Ease ease) { ease_ = ease; }
    void SetDelay(double seconds);
    void SetLoops(int cycles, LoopType type);
    void SetRealTime(bool realTime) { realTime_ = realTime; }
    void SetOnComplete(std::function<void()> done) { onComplete_ = std::move(done); }

    const TweenTarget& target() const { return target_; }
    bool realTime() const { return realTime_; }
    // Finished, cancelled, or its target is gone.
    bool finished() const { return finished_ || !target_.alive(); }

    // One frame of `dt` seconds. A tween made during a frame starts counting on the next.
    void Step(double dt);
    // Stops the tween; with `complete` it first jumps to its final value and completes.
    void Finish(bool complete);

  protected:
    virtual void Capture() = 0;                 // reads the start value as the tween begins
    virtual void Apply(float fraction) = 0;     // eased fraction, may overshoot 0..1
    virtual void ApplyFinal(bool atStart) = 0;  // exactly the end (or start) value

  private:
    void Begin();
    void Complete();

    TweenTarget target_;
    double duration_;
    double delayLeft_ = 0.0;
    double elapsed_ = 0.0;
    int cycles_ = 1;  // -1: forever
    LoopType loopType_ = LoopType::Restart;
    Ease ease_ = Ease::Linear;
    bool realTime_ = false;
    bool begun_ = false;
    bool finished_ = false;
    std::int64_t createdFrame_;
    std::function<void()> onComplete_;
};

// A tween of one value kind: start is read from `get` when the tween begins (after its
// delay), unless it was given up front.
template <class T>
class TweenOf final : public TweenCore {
  public:
    TweenOf(TweenTarget target, std::function<T()> get, std::function<void(T)> set, T end,
            double duration)
        : TweenCore(std::move(target), duration),
          get_(std::move(get)),
          set_(std::move(set)),
          end_(end) {}
    TweenOf(TweenTarget target, std::function<void(T)> set, T from, T to, double duration)
        : TweenCore(std::move(target), duration), set_(std::move(set)), start_(from), end_(to) {}

  protected:
    void Capture() override {
        if (get_) start_ = get_();
    }
    void Apply(float fraction) override { set_(Interpolate(start_, end_, fraction)); }
    void ApplyFinal(bool atStart) override { set_(atStart ? start_ : end_); }

  private:
    std::function<T()> get_;
    std::function<void(T)> set_;
    T start_{};
    T end_;
};

}  // namespace detail
}  // namespace engine

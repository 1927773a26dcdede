#pragma once

#include <chrono>
#include <cstdint>

namespace engine {

// Where seconds come from. The window uses the real clock; headless runs and tests step
// a simulated one, so nothing in the game reads the wall clock directly.
class Clock {
  public:
    virtual ~Clock() = default;
    virtual double NowSeconds() = 0;
};

class RealClock final : public Clock {
  public:
    double NowSeconds() override;

  private:
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

class SimulatedClock final : public Clock {
  public:
    double NowSeconds() override { return now_; }
    void Advance(double seconds) { now_ += seconds; }

  private:
    double now_ = 0.0;
};

namespace detail {
struct TimeState {
    double time = 0.0;
    double deltaTime = 0.0;
    double unscaledTime = 0.0;
    double unscaledDeltaTime = 0.0;
    double realtime = 0.0;
    double timeScale = 1.0;
    double clockAtStart = 0.0;
    double clockAtLastFrame = 0.0;
    std::int64_t frameCount = 0;
};
}  // namespace detail

// Frame time, read by behaviours and routines. `time` is game time: it advances by
// deltaTime = unscaledDeltaTime * timeScale, so a time scale of 0 stops it while the
// unscaled and real-time values go on.
class Time {
  public:
    static constexpr double kSimulatedStep = 1.0 / 60.0;

    static double time() { return state_.time; }
    static double deltaTime() { return state_.deltaTime; }
    static double unscaledTime() { return state_.unscaledTime; }
    static double unscaledDeltaTime() { return state_.unscaledDeltaTime; }
    static double realtimeSinceStartup() { return state_.realtime; }
    static double timeScale() { return state_.timeScale; }
    static void SetTimeScale(double scale);
    static std::int64_t frameCount() { return state_.frameCount; }
    // Identifies the current frame across engine restarts: never repeats in a process.
    static std::int64_t frameId() { return frameId_; }

    // Engine side: start a new frame at `clockSeconds` read from the engine's clock.
    static void BeginFrame(double clockSeconds);
    static void Reset(double clockSeconds = 0.0);

  private:
    static inline detail::TimeState state_{};
    static inline std::int64_t frameId_ = 0;
};

}  // namespace engine

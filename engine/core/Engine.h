#pragma once

#include <functional>
#include <memory>

#include "engine/core/Time.h"
#include "engine/core/World.h"

namespace engine {

// What the run loop needs from the side that owns the screen (the window, or nothing).
class FrameDriver {
  public:
    virtual ~FrameDriver() = default;
    // Turns the platform's pending events into engine input; false when it asks to quit.
    virtual bool PumpEvents() { return true; }
    // Sleeps up to `seconds`, returning early when input or network data arrives.
    virtual void WaitEvents(double seconds);
};

// The engine: one world, one clock, and the frame step. Creating an Engine makes it the
// current one (World::Current()); tests create one per case.
class Engine {
  public:
    explicit Engine(std::unique_ptr<Clock> clock = std::make_unique<SimulatedClock>());
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine& Current();

    World& world() { return world_; }
    Routines& routines() { return world_.routines(); }
    Clock& clock() { return *clock_; }
    // The simulated clock, or nullptr when the engine runs on the real one.
    SimulatedClock* simulatedClock() { return simulated_; }

    // Hooks from the window side: input at the start of a frame, drawing at its end.
    void SetInputPump(std::function<void()> pump) { inputPump_ = std::move(pump); }
    void SetRenderer(std::function<void()> render) { renderer_ = std::move(render); }

    // One frame, in this order: input and messages, Start, Update, routines due, LateUpdate,
    // end-of-frame routines, deferred destroys and scene loads, the HTTP pump, render.
    void Step();

    // Headless: advance the simulated clock by one fixed step and run a frame, N times. While
    // an HTTP transfer is under way each frame also waits up to a frame's real time for it.
    void StepFrames(int frames);
    // Headless: run fixed steps until `seconds` of simulated time have passed. A wait longer
    // than kLongestSteppedWait runs the first and the last half of that at the fixed step and
    // passes the time between in one long frame, as a device whose frames stalled would (a
    // routine due in it resumes once, at its end), so even a wait of years costs a few
    // thousand frames. A negative or non-finite wait is logged and runs nothing.
    void StepSeconds(double seconds);
    static constexpr double kLongestSteppedWait = 60.0;

    // Asks for another frame soon even though nothing is due (animations call this).
    static void RequestFrame();
    // Real seconds until the next frame is needed: 0 when one is wanted now.
    double SecondsUntilNextFrame() const;

    // Runs frames on the real clock until Application::Quit or the driver asks to stop,
    // pacing them at `targetFps` and sleeping while idle.
    void Run(FrameDriver& driver, int targetFps);

    void SetApplicationPaused(bool paused) { world_.BroadcastApplicationPause(paused); }
    void SetApplicationFocused(bool focused) { world_.BroadcastApplicationFocus(focused); }

  private:
    std::unique_ptr<Clock> clock_;
    SimulatedClock* simulated_ = nullptr;
    World world_;
    std::function<void()> inputPump_;
    std::function<void()> renderer_;
    bool frameRequested_ = false;
    Engine* previous_ = nullptr;
};

}  // namespace engine

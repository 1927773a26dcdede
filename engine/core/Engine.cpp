#include "engine/core/Engine.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>

#include "engine/input/Input.h"
#include "engine/platform/Application.h"
#include "engine/platform/Http.h"
#include "engine/platform/Log.h"

namespace engine {
namespace {
Engine* g_engine = nullptr;
}

void FrameDriver::WaitEvents(double seconds) {
    if (seconds <= 0.0) return;
    if (Http::ActiveCount() > 0) {
        Http::Wait(static_cast<int>(std::ceil(seconds * 1000.0)));
    } else {
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    }
}

Engine::Engine(std::unique_ptr<Clock> clock) : clock_(std::move(clock)), previous_(g_engine) {
    simulated_ = dynamic_cast<SimulatedClock*>(clock_.get());
    Time::Reset(clock_->NowSeconds());
    Input::Reset();
    g_engine = this;
}

Engine::~Engine() {
    world_.Clear();
    if (g_engine == this) g_engine = previous_;
}

Engine& Engine::Current() {
    if (g_engine == nullptr) {
        LogError("Engine::Current: no engine exists");
        std::abort();
    }
    return *g_engine;
}

void Engine::Step() {
    Time::BeginFrame(clock_->NowSeconds());
    frameRequested_ = false;
    world_.DeliverMessages();
    Input::BeginFrame();
    if (inputPump_) inputPump_();
    world_.RunStarts();
    world_.RunUpdates();
    world_.routines().ResumeDue();
    world_.RunLateUpdates();
    world_.routines().ResumeEndOfFrame();
    world_.FlushDestroys();
    world_.ApplyPendingSceneLoad();
    Http::Pump();
    if (renderer_) renderer_();
}

void Engine::StepFrames(int frames) {
    for (int i = 0; i < frames; ++i) {
        if (simulated_ != nullptr) {
            simulated_->Advance(Time::kSimulatedStep);
            // A simulated frame takes no real time, so without this a server's reply, however
            // quick, would arrive only after the game had given up on it: while a transfer is
            // under way a frame lasts up to its real length, ending early once a socket stirs.
            if (Http::ActiveCount() > 0) {
                Http::Wait(static_cast<int>(std::ceil(Time::kSimulatedStep * 1000.0)));
            }
        }
        Step();
    }
}

void Engine::StepSeconds(double seconds) {
    if (!std::isfinite(seconds) || seconds < 0.0) {
        LogError("Engine::StepSeconds: a wait must be 0 or more seconds, got " +
                 std::to_string(seconds));
        return;
    }
    // Rounded so that a wait of 1 s is exactly 60 frames despite floating-point steps.
    auto frames = [](double s) { return static_cast<int>(std::llround(s / Time::kSimulatedStep)); };
    if (seconds <= kLongestSteppedWait) {
        StepFrames(frames(seconds));
        return;
    }
    // Frame by frame at both ends, so what was under way settles and what the long frame
    // started plays out; the frame between carries the rest of the time.
    const int edge = frames(kLongestSteppedWait / 2.0);
    StepFrames(edge);
    if (simulated_ != nullptr) simulated_->Advance(seconds - 2.0 * edge * Time::kSimulatedStep);
    Step();
    StepFrames(edge);
}

void Engine::RequestFrame() {
    if (g_engine != nullptr) g_engine->frameRequested_ = true;
}

double Engine::SecondsUntilNextFrame() const {
    if (frameRequested_ || world_.HasPendingWork()) return 0.0;
    return world_.routines().SecondsUntilNextWake();
}

void Engine::Run(FrameDriver& driver, int targetFps) {
    const double interval = 1.0 / std::max(1, targetFps);
    // Bounds one idle sleep so that an outside change (a signal, a settings reload) is
    // noticed within a second even when nothing is scheduled.
    constexpr double kLongestIdle = 1.0;
    while (!Application::IsQuitRequested()) {
        const double frameStart = clock_->NowSeconds();
        if (!driver.PumpEvents()) break;
        Step();
        if (Application::IsQuitRequested()) break;
        const double nextSlot = frameStart + interval - clock_->NowSeconds();
        const double wake = std::min(SecondsUntilNextFrame(), kLongestIdle);
        driver.WaitEvents(std::max(nextSlot, wake));
    }
}

}  // namespace engine

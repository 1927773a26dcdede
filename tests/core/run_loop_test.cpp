/*
 * Runs the engine's main loop against a driver that never really sleeps, to check how long the
 * loop chooses to wait between frames. RecordingDriver notes each requested sleep and moves the
 * simulated clock by it, so deadlines arrive without real time passing. Run takes the driver and a
 * target rate, and SecondsUntilNextFrame gives the wait that comes from scheduled work alone. The
 * last test covers StepSeconds, which passes simulated time without a driver.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/Engine.h"
#include "engine/platform/Application.h"
#include "engine/platform/Log.h"

using engine::Engine;

namespace {

// Stands in for the window: sleeping advances the simulated clock, and each sleep is noted.
class RecordingDriver : public engine::FrameDriver {
  public:
    RecordingDriver(engine::SimulatedClock& clock, int frames) : clock_(clock), frames_(frames) {}
    std::vector<double> sleeps;

    // Returns true as many times as frames_ says, then false, which ends Run; a budget of 4 lets
    // the idle run sleep four times.
    bool PumpEvents() override { return frames_-- > 0; }
    void WaitEvents(double seconds) override {
        sleeps.push_back(seconds);
        clock_.Advance(seconds);
    }

  private:
    engine::SimulatedClock& clock_;
    int frames_;
};

class Host : public engine::Behaviour {
  public:
    bool animate = false;

  protected:
    void Update() override {
        // Repeating the request in each Update keeps the loop at the target rate in place of
        // sleeping until the next deadline.
        if (animate) Engine::RequestFrame();
    }
};

}  // namespace

TEST(RunLoop, IdleSleepsUntilTheNextDeadlineAndAnimationPacesAtTheTargetRate) {
    Engine engine;
    Host& host = engine.world().Create("host").AddComponent<Host>();
    host.StartRoutine([]() -> engine::Routine {
        for (;;) co_await engine::WaitSeconds{0.25};
    }());
    RecordingDriver idle(*engine.simulatedClock(), 4);
    engine.Run(idle, 60);
    ASSERT_EQ(idle.sleeps.size(), 4u);
    for (double s : idle.sleeps) EXPECT_NEAR(s, 0.25, 1e-9) << "sleeps to the routine's deadline";

    host.animate = true;
    RecordingDriver busy(*engine.simulatedClock(), 3);
    engine.Run(busy, 60);
    for (double s : busy.sleeps) EXPECT_NEAR(s, 1.0 / 60.0, 1e-9) << "one frame slot";
}

TEST(RunLoop, NothingScheduledSleepsAtMostASecondAndQuitEndsTheLoop) {
    Engine engine;
    RecordingDriver driver(*engine.simulatedClock(), 2);
    engine.Run(driver, 60);
    EXPECT_EQ(driver.sleeps, (std::vector<double>{1.0, 1.0}));

    struct Quitter : engine::Behaviour {
        void Update() override { engine::Application::Quit(); }
    };
    engine.world().Create("q").AddComponent<Quitter>();
    // The 1000 keeps the run finite even if Quit had no effect; the sleeps would then show it.
    RecordingDriver forever(*engine.simulatedClock(), 1000);
    engine.Run(forever, 60);
    EXPECT_TRUE(forever.sleeps.empty()) << "quit after the first frame, without sleeping";
    // Quit is a static call that names no engine, so the request is withdrawn here before another
    // test runs its loop.
    engine::Application::ResetQuit();
}

TEST(RunLoop, AStoppedRoutineWakesNobody) {
    // A routine stopped while it waits leaves its wait queued until its time; the loop must
    // sleep past it, to the next live deadline.
    Engine engine;
    Host& host = engine.world().Create("host").AddComponent<Host>();
    engine.StepFrames(1);  // the host has started
    const engine::RoutineHandle soon =
        host.StartRoutine([]() -> engine::Routine { co_await engine::WaitSeconds{0.1}; }());
    const engine::RoutineHandle nextFrame = host.StartRoutine([]() -> engine::Routine {
        for (;;) co_await engine::NextFrame{};
    }());
    host.StartRoutine([]() -> engine::Routine { co_await engine::WaitRealSeconds{0.5}; }());
    host.StopRoutine(soon);
    host.StopRoutine(nextFrame);
    // Of the three waits, 0.1 s and the next frame belong to stopped routines, so the answer is
    // the 0.5 s of the live one.
    EXPECT_NEAR(engine.SecondsUntilNextFrame(), 0.5, 1e-9);

    RecordingDriver driver(*engine.simulatedClock(), 1);
    engine.Run(driver, 60);
    ASSERT_EQ(driver.sleeps.size(), 1u);
    EXPECT_NEAR(driver.sleeps[0], 0.5, 1e-9);
}

TEST(RunLoop, AnIdleWaitRunsNoFramesUntilItsConditionHolds) {
    Engine engine;
    Host& host = engine.world().Create("host").AddComponent<Host>();
    engine.StepFrames(1);
    bool ready = false;
    bool resumed = false;
    host.StartRoutine([](bool& ready, bool& resumed) -> engine::Routine {
        co_await engine::WaitIdleUntil{[&ready] { return ready; }};
        resumed = true;
    }(ready, resumed));
    // Nothing else is scheduled: the loop may sleep as long as it likes.
    EXPECT_TRUE(std::isinf(engine.SecondsUntilNextFrame()));
    RecordingDriver idle(*engine.simulatedClock(), 2);
    engine.Run(idle, 60);
    // Run cuts the infinite wait to one second per sleep, and the condition is still false after
    // both.
    EXPECT_EQ(idle.sleeps, (std::vector<double>{1.0, 1.0}));
    EXPECT_FALSE(resumed);

    ready = true;  // as a transfer finishing in a frame's pump would make it
    // The condition is checked when the time is asked for, so the change shows up at once, before
    // a frame runs.
    EXPECT_EQ(engine.SecondsUntilNextFrame(), 0.0);
    engine.StepFrames(1);
    EXPECT_TRUE(resumed);
    EXPECT_TRUE(std::isinf(engine.SecondsUntilNextFrame()));
}

// Waits step the simulated clock: short ones frame by frame, long ones with one long frame
// in the middle, so the whole time passes however long the wait is.
TEST(StepSeconds, AnyFiniteWaitPassesAllItsTimeInBoundedFrames) {
    Engine engine;
    Host& host = engine.world().Create("host").AddComponent<Host>();
    bool longWaitEnded = false;
    int ticks = 0;
    host.StartRoutine([](bool& ended) -> engine::Routine {
        co_await engine::WaitSeconds{3e7};
        ended = true;
    }(longWaitEnded));
    host.StartRoutine([](int& count) -> engine::Routine {
        for (;;) {
            co_await engine::WaitRealSeconds{1.0};
            ++count;
        }
    }(ticks));
    engine.StepFrames(1);

    struct Case {
        double seconds;
        std::int64_t frames;
    };
    // Frames in half the stepped limit at 60 per second. The limit itself takes 3600 frames, so
    // edge is 1800. A wait of 61 s runs 1800 short frames (30 s), one frame of 1 s and 1800 more,
    // 3601 in all; 4e7 s takes the same number, with the middle frame covering all but 60 s.
    const int edge = static_cast<int>(Engine::kLongestSteppedWait / 2 * 60);
    const Case cases[] = {
        {0.0, 0},
        {1.5, 90},
        {Engine::kLongestSteppedWait, 3600},
        {61.0, 2 * edge + 1},
        {4e7, 2 * edge + 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        const double before = engine::Time::time();
        const std::int64_t frames = engine::Time::frameCount();
        engine.StepSeconds(c.seconds);
        const double tolerance = 1e-6 + 1e-12 * c.seconds;  // doubles add up the steps
        EXPECT_NEAR(engine::Time::time() - before, c.seconds, tolerance);
        // Uses the game-time start for unscaled time too, which holds while both clocks agree at a
        // time scale of 1.
        EXPECT_NEAR(engine::Time::unscaledTime() - before, c.seconds, tolerance);
        EXPECT_EQ(engine::Time::frameCount() - frames, c.frames);
    }
    EXPECT_TRUE(longWaitEnded) << "a routine due inside the long frame resumes";
    EXPECT_GT(ticks, 2 * 60) << "the periodic routine runs on at the edges of each long wait";

    engine::log::Capture log;
    const std::int64_t frames = engine::Time::frameCount();
    // Negative, NaN and infinite waits are refused with a log line and no frame.
    for (double bad : {-1.0, std::nan(""), std::numeric_limits<double>::infinity()}) {
        engine.StepSeconds(bad);
    }
    EXPECT_EQ(engine::Time::frameCount(), frames);
    EXPECT_EQ(log.Count("a wait must be 0 or more seconds"), 3u);
}

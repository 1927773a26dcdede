#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/platform/Application.h"

using engine::Engine;

namespace {

// Stands in for the window: sleeping advances the simulated clock, and each sleep is noted.
class RecordingDriver : public engine::FrameDriver {
  public:
    RecordingDriver(engine::SimulatedClock& clock, int frames) : clock_(clock), frames_(frames) {}
    std::vector<double> sleeps;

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
    RecordingDriver forever(*engine.simulatedClock(), 1000);
    engine.Run(forever, 60);
    EXPECT_TRUE(forever.sleeps.empty()) << "quit after the first frame, without sleeping";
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
    EXPECT_EQ(idle.sleeps, (std::vector<double>{1.0, 1.0}));
    EXPECT_FALSE(resumed);

    ready = true;  // as a transfer finishing in a frame's pump would make it
    EXPECT_EQ(engine.SecondsUntilNextFrame(), 0.0);
    engine.StepFrames(1);
    EXPECT_TRUE(resumed);
    EXPECT_TRUE(std::isinf(engine.SecondsUntilNextFrame()));
}

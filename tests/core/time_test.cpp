/*
 * Steps an Engine by hand and checks what the static Time clock then reads: frame count, game and
 * unscaled time, the time scale and the wait an idle engine reports. Time is read through static
 * calls, so each test builds its own Engine first, which sets the clock back to zero.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Engine.h"

using engine::Engine;
using engine::Time;

TEST(Time, SimulatedStepsAdvanceGameAndUnscaledTime) {
    Engine engine;
    engine.StepFrames(60);
    EXPECT_EQ(Time::frameCount(), 60);
    EXPECT_NEAR(Time::time(), 1.0, 1e-9);
    EXPECT_NEAR(Time::deltaTime(), 1.0 / 60.0, 1e-12);

    Time::SetTimeScale(0.5);
    // Sixty steps at half scale add 0.5 s to game time but a full second to the other two clocks.
    engine.StepFrames(60);
    EXPECT_NEAR(Time::time(), 1.5, 1e-9);
    EXPECT_NEAR(Time::unscaledTime(), 2.0, 1e-9);
    EXPECT_NEAR(Time::realtimeSinceStartup(), 2.0, 1e-9);

    Time::SetTimeScale(-1.0);  // refused
    EXPECT_EQ(Time::timeScale(), 0.5);
}

TEST(Time, ANewEngineStartsAtZero) {
    {
        Engine first;
        first.StepFrames(10);
    }
    Engine second;
    EXPECT_EQ(Time::frameCount(), 0);
    EXPECT_EQ(Time::time(), 0.0);
    EXPECT_EQ(Time::timeScale(), 1.0);
}

TEST(Time, IdleEngineSleepsUntilTheNextDeadline) {
    Engine engine;
    struct Host : engine::Behaviour {};
    Host& host = engine.world().Create("h").AddComponent<Host>();
    engine.StepFrames(1);
    EXPECT_TRUE(std::isinf(engine.SecondsUntilNextFrame())) << "nothing scheduled";
    host.StartRoutine([]() -> engine::Routine { co_await engine::WaitSeconds{2.0}; }());
    EXPECT_NEAR(engine.SecondsUntilNextFrame(), 2.0, 1e-9);
    Engine::RequestFrame();
    EXPECT_EQ(engine.SecondsUntilNextFrame(), 0.0);
}

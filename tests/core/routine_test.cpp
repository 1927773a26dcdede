/*
 * Follows coroutines started on a host behaviour and checks on which frame each wait lets them go
 * on. StartRoutine runs the body up to its first wait; StepFrames and StepSeconds then resume it
 * as frames pass, and the routines log frame numbers in a Trace or count ticks. Later tests end
 * routines early: by handle, by disabling or destroying the host, or by an exception.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/platform/Log.h"

using engine::Engine;
using engine::Routine;
using engine::Time;

namespace {

class Host : public engine::Behaviour {};

// Records the frame on which each step of a routine ran.
struct Trace {
    std::vector<std::pair<std::string, std::int64_t>> steps;
    void Mark(std::string what) { steps.emplace_back(std::move(what), Time::frameCount()); }
};

Routine Waits(Trace& t) {
    t.Mark("begin");
    co_await engine::NextFrame{};
    t.Mark("next");
    co_await engine::WaitSeconds{0.5};
    t.Mark("half-second");
    co_await engine::EndOfFrame{};
    t.Mark("end-of-frame");
}

Routine GameTimeWait(Trace& t, double seconds) {
    co_await engine::WaitSeconds{seconds};
    t.Mark("game");
}

Routine RealTimeWait(Trace& t, double seconds) {
    co_await engine::WaitRealSeconds{seconds};
    t.Mark("real");
}

// Counts before it waits, so starting it gives one tick and each further frame one more.
Routine Forever(int& ticks) {
    for (;;) {
        ++ticks;
        co_await engine::NextFrame{};
    }
}

Routine Inner(Trace& t) {
    t.Mark("inner-begin");
    co_await engine::NextFrame{};
    t.Mark("inner-end");
}

Routine Outer(Trace& t) {
    t.Mark("outer-begin");
    co_await Inner(t);
    t.Mark("outer-end");
}

}  // namespace

class Routines : public ::testing::Test {
  protected:
    Engine engine;
    Host& host = engine.world().Create("host").AddComponent<Host>();
    Trace trace;
    using Steps = std::vector<std::pair<std::string, std::int64_t>>;
};

TEST_F(Routines, RunToFirstWaitAtOnceThenResumeOnTheDueFrames) {
    engine.StepFrames(1);  // frame 1
    host.StartRoutine(Waits(trace));
    EXPECT_EQ(trace.steps, (Steps{{"begin", 1}}));
    engine.StepFrames(40);
    // Half a second is 30 frames of 1/60 s after the wait began on frame 2.
    EXPECT_EQ(trace.steps,
              (Steps{{"begin", 1}, {"next", 2}, {"half-second", 32}, {"end-of-frame", 32}}));
    EXPECT_EQ(engine.routines().Count(), 0u);
}

TEST_F(Routines, GameTimeStopsAtTimeScaleZeroWhileRealTimeGoesOn) {
    host.StartRoutine(GameTimeWait(trace, 1.0));
    host.StartRoutine(RealTimeWait(trace, 1.0));
    engine.StepFrames(30);
    Time::SetTimeScale(0.0);
    engine.StepSeconds(5.0);
    EXPECT_EQ(trace.steps, (Steps{{"real", 60}})) << "real time went on while paused";
    Time::SetTimeScale(1.0);
    engine.StepSeconds(0.5);
    ASSERT_EQ(trace.steps.size(), 2u);
    EXPECT_EQ(trace.steps[1].first, "game");
    // Half the second passes in the first 30 frames, none in the 300 frames of 5 paused seconds,
    // and the rest in the last 30, so the wait ends on frame 360.
    EXPECT_EQ(trace.steps[1].second, 30 + 300 + 30);
}

TEST_F(Routines, ZeroWaitsNeverEndInTheFrameTheyBegan) {
    engine.StepFrames(1);
    host.StartRoutine(GameTimeWait(trace, 0.0));
    host.StartRoutine(RealTimeWait(trace, -1.0));
    EXPECT_TRUE(trace.steps.empty());
    engine.StepFrames(1);
    EXPECT_EQ(trace.steps, (Steps{{"game", 2}, {"real", 2}}));
}

TEST_F(Routines, WaitUntilPollsOncePerFrame) {
    bool open = false;
    int polls = 0;
    // State comes in as reference parameters, which the coroutine keeps in its own frame. Captures
    // would live in the temporary lambda, which is gone once this statement ends while the routine
    // is still waiting.
    host.StartRoutine([](bool& open, int& polls, Trace& t) -> Routine {
        co_await engine::WaitUntil{[&] {
            ++polls;
            return open;
        }};
        t.Mark("opened");
    }(open, polls, trace));
    engine.StepFrames(3);
    EXPECT_EQ(polls, 3);
    open = true;
    engine.StepFrames(2);
    // Frame 4 makes the fourth poll, which succeeds; frame 5 does not poll again.
    EXPECT_EQ(polls, 4);
    EXPECT_EQ(trace.steps, (Steps{{"opened", 4}}));
}

TEST_F(Routines, NestedRoutineRunsInsideItsCaller) {
    host.StartRoutine(Outer(trace));
    engine.StepFrames(2);
    // Awaiting a routine costs no frame of its own: Inner starts in frame 0 with its caller, and
    // Outer goes on in frame 1, where Inner ends.
    EXPECT_EQ(trace.steps,
              (Steps{{"outer-begin", 0}, {"inner-begin", 0}, {"inner-end", 1}, {"outer-end", 1}}));
}

TEST_F(Routines, EndWithTheirHostAndOnStop) {
    int a = 0, b = 0, c = 0;
    engine::RoutineHandle ha = host.StartRoutine(Forever(a));
    host.StartRoutine(Forever(b));
    Host& other = engine.world().Create("other").AddComponent<Host>();
    other.StartRoutine(Forever(c));
    engine.StepFrames(2);
    EXPECT_EQ(a, 3);

    host.StopRoutine(ha);
    engine.StepFrames(1);
    EXPECT_EQ(a, 3);
    EXPECT_EQ(b, 4);

    host.SetEnabled(false);  // disabling the host ends its routines
    engine.StepFrames(1);
    EXPECT_EQ(b, 4);
    EXPECT_FALSE(host.StartRoutine(Forever(b)).valid()) << "a disabled host starts nothing";

    engine.world().Destroy(other.gameObject());
    engine.StepFrames(1);
    // Read after the destroying frame, since c may still tick during it before the teardown.
    const int cAtDestroy = c;
    engine.StepFrames(2);
    EXPECT_EQ(c, cAtDestroy);
    EXPECT_EQ(engine.routines().Count(), 0u);
}

TEST_F(Routines, HostDeactivatedFromInsideItsOwnRoutineIsSafe) {
    int after = 0;
    host.StartRoutine([](Host& h, int& after) -> Routine {
        co_await engine::NextFrame{};
        h.gameObject().SetActive(false);
        ++after;  // still runs: the routine ends at its next wait
        co_await engine::NextFrame{};
        ++after;
    }(host, after));
    engine.StepFrames(3);
    EXPECT_EQ(after, 1);
    EXPECT_EQ(engine.routines().Count(), 0u);
}

TEST_F(Routines, AnExceptionEndsOnlyThatRoutine) {
    engine::log::Capture log;
    int ticks = 0;
    host.StartRoutine(Forever(ticks));
    host.StartRoutine([]() -> Routine {
        // Waits first, so the throw happens when the engine resumes the routine in a frame, not
        // inside StartRoutine.
        co_await engine::NextFrame{};
        throw std::runtime_error("bad reply");
    }());
    engine.StepFrames(2);
    EXPECT_TRUE(log.Contains("bad reply"));
    EXPECT_EQ(ticks, 3);
    // The one left is Forever, which ticked at its start and in both frames.
    EXPECT_EQ(engine.routines().Count(), 1u);
}

/*
 * Checks delayed actions and restartable flows by stepping an Engine by hand and looking at what
 * ran and when. Time moves only through StepFrames and StepSeconds, so exact frame numbers can be
 * expected. The delayed actions live on one helper object, and its survival or destruction decides
 * their fate.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/platform/Log.h"
#include "kit/Flows.h"

using engine::Engine;
using kit::Flows;

class FlowsTest : public ::testing::Test {
  protected:
    Engine engine;
};

TEST_F(FlowsTest, DelayedActionsRunOnceOnTheirFrame) {
    std::vector<std::pair<std::string, std::int64_t>> ran;
    auto mark = [&](std::string what) {
        // `what` is copied because the returned lambda outlives this call, while `ran` is a local
        // of the test and can be held by reference.
        return [&ran, what] { ran.emplace_back(what, engine::Time::frameCount()); };
    };
    engine.StepFrames(1);
    Flows::ActionDelayed(mark("next"));
    Flows::ActionDelayed(mark("zero"), 0.0);
    Flows::ActionDelayed(mark("one-second"), 1.0);
    EXPECT_TRUE(ran.empty()) << "nothing runs in the current frame";
    engine.StepSeconds(2.0);
    using Ran = std::vector<std::pair<std::string, std::int64_t>>;
    // Scheduled in frame 1, the one-second action lands on frame 61, so a second is 60 stepped
    // frames. A zero delay still waits for frame 2.
    EXPECT_EQ(ran, (Ran{{"next", 2}, {"zero", 2}, {"one-second", 61}}));
}

TEST_F(FlowsTest, TheHostIsAPersistentHelperMonoThatSurvivesSceneLoads) {
    kit::HelperMono* helper = Flows::Helper();
    ASSERT_NE(helper, nullptr);
    EXPECT_EQ(helper->gameObject().name(), "HelperMono");
    EXPECT_TRUE(helper->gameObject().isPersistent());

    int fired = 0;
    Flows::ActionDelayed([&] { ++fired; }, 0.5);
    engine.world().LoadSceneNow({"Other", {}});
    engine.StepSeconds(1.0);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(Flows::Helper(), helper);
}

TEST_F(FlowsTest, ActionsAreDroppedWithTheirHostAndANewHostServesLaterOnes) {
    int fired = 0;
    Flows::ActionDelayed([&] { ++fired; }, 1.0);
    kit::HelperMono* helper = Flows::Helper();
    engine.world().Destroy(helper->gameObject());
    engine.StepFrames(2);
    Flows::ActionDelayed([&] { fired += 10; });
    engine.StepSeconds(2.0);
    // The total tells the two actions apart: 11 would mean the first outlived its host, 0 that no
    // new host was made.
    EXPECT_EQ(fired, 10);
}

TEST_F(FlowsTest, FlowExtendedStartsStopsAndReportsMisuse) {
    engine::log::Capture log;
    int ticks = 0;
    // The captures live in the lambda, not in the coroutine frame, so the lambda must outlive a
    // suspended routine.
    Flows::FlowExtended flow(
        [&ticks]() -> engine::Routine {
            for (int i = 0; i < 3; ++i) {
                ++ticks;
                co_await engine::NextFrame{};
            }
        },
        /*isRun=*/false);
    EXPECT_FALSE(flow.isRunning());
    flow.Stop();
    EXPECT_TRUE(log.Contains("Flow is not running! Can't stop!"));

    flow.Start();
    EXPECT_TRUE(flow.isRunning());
    flow.Start();
    EXPECT_TRUE(log.Contains("Flow is running now! Can't start!"));
    // Start runs the body up to its first co_await at once, and the refused second Start adds no
    // tick.
    EXPECT_EQ(ticks, 1);

    flow.Stop();
    EXPECT_FALSE(flow.isRunning());
    EXPECT_TRUE(log.Contains("Flow stopped!"));
    engine.StepFrames(3);
    EXPECT_EQ(ticks, 1);

    flow.Start();  // runs to its end this time
    engine.StepFrames(5);
    // A restart begins the loop afresh: 1 tick from before plus 3 new ones.
    EXPECT_EQ(ticks, 4);
    EXPECT_FALSE(flow.isRunning());
}

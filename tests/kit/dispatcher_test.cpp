/*
 * Checks that actions queued from other threads or from the main one wait until the engine steps a
 * frame and then run on the stepping thread. Each test has its own engine with one registered
 * dispatcher; Enqueue stores the work and StepFrames drains it. The later tests cover failing
 * actions, routines, and which component Instance returns as dispatchers come and go.
 */
#include <gtest/gtest.h>

#include <thread>

#include "engine/core/Engine.h"
#include "engine/platform/Log.h"
#include "kit/AllInOneMainThreadDispatcher.h"

using engine::Engine;
using kit::AllInOneMainThreadDispatcher;

class Dispatcher : public ::testing::Test {
  protected:
    Engine engine;
    // Members are initialised in declaration order, so engine must stay above this reference,
    // which is built from it.
    AllInOneMainThreadDispatcher& dispatcher =
        engine.world().Create("AdsManager").AddComponent<AllInOneMainThreadDispatcher>();
};

TEST_F(Dispatcher, BackgroundActionsRunOnTheMainThreadInOrderInOneDrain) {
    const std::thread::id mainThread = std::this_thread::get_id();
    std::vector<int> order;
    bool allOnMain = true;
    std::vector<std::thread> producers;
    for (int t = 0; t < 4; ++t) {
        // t is copied because the loop changes it while the thread runs, and i because the action
        // runs long after its iteration has ended.
        producers.emplace_back([&, t] {
            for (int i = 0; i < 50; ++i) {
                AllInOneMainThreadDispatcher::Instance()->Enqueue([&, t, i] {
                    allOnMain = allOnMain && std::this_thread::get_id() == mainThread;
                    // Needs no lock, since the actions run one after another on the main thread.
                    // The number encodes producer and position: 2007 is item 7 of producer 2,
                    // recovered by dividing by 1000.
                    order.push_back(t * 1000 + i);
                });
            }
        });
    }
    for (auto& p : producers) p.join();
    EXPECT_TRUE(order.empty());
    engine.StepFrames(1);
    ASSERT_EQ(order.size(), 200u) << "everything queued runs in the next drain";
    EXPECT_TRUE(allOnMain);
    for (int t = 0; t < 4; ++t) {  // each producer's actions keep their order
        int last = -1;
        for (int v : order) {
            if (v / 1000 != t) continue;
            EXPECT_GT(v, last);
            last = v;
        }
    }
}

TEST_F(Dispatcher, ActionEnqueuedFromADispatchedActionRunsInTheSameDrain) {
    std::vector<std::string> ran;
    dispatcher.Enqueue([&] {
        ran.push_back("outer");
        // Enqueue is called here during a drain, so it must not wait for that drain to finish, and
        // the drain must notice the late addition.
        dispatcher.Enqueue([&] { ran.push_back("inner"); });
    });
    engine.StepFrames(1);
    EXPECT_EQ(ran, (std::vector<std::string>{"outer", "inner"}));
}

TEST_F(Dispatcher, AFailingActionIsLoggedAndTheOthersStillRun) {
    engine::log::Capture log;
    std::vector<int> ran;
    dispatcher.Enqueue([&] { ran.push_back(1); });
    dispatcher.Enqueue([] { throw std::runtime_error("callback blew up"); });
    dispatcher.Enqueue([&] { ran.push_back(3); });
    engine.StepFrames(1);
    EXPECT_EQ(ran, (std::vector<int>{1, 3}));
    EXPECT_TRUE(log.Contains("callback blew up"));
    // The action that threw is removed like the others and is not tried again.
    EXPECT_EQ(AllInOneMainThreadDispatcher::PendingCount(), 0u);
}

TEST_F(Dispatcher, RoutinesRunOnTheDispatcherAndEndWithIt) {
    int ticks = 0;
    // The counter is a parameter, not a capture: the lambda object dies before the routine.
    dispatcher.Enqueue([](int& ticks) -> engine::Routine {
        for (;;) {
            ++ticks;
            co_await engine::NextFrame{};
        }
    }(ticks));
    engine.StepFrames(3);
    EXPECT_EQ(ticks, 3);
    engine.world().Destroy(dispatcher.gameObject());
    engine.StepFrames(3);
    // Three more frames add a single tick: after Destroy the routine runs once more and then ends
    // with its dispatcher.
    EXPECT_EQ(ticks, 4);
    EXPECT_FALSE(AllInOneMainThreadDispatcher::Exists());
}

TEST_F(Dispatcher, RegistrationFollowsTheFirstAndSurvivesASecondGoingAway) {
    EXPECT_TRUE(AllInOneMainThreadDispatcher::Exists());
    EXPECT_TRUE(dispatcher.gameObject().isPersistent());
    auto& second = engine.world().Create("Second").AddComponent<AllInOneMainThreadDispatcher>();
    EXPECT_EQ(AllInOneMainThreadDispatcher::Instance(), &dispatcher);
    // Destroying a dispatcher that was never registered must not clear the registration of the
    // first.
    engine.world().Destroy(second.gameObject());
    engine.StepFrames(1);
    EXPECT_EQ(AllInOneMainThreadDispatcher::Instance(), &dispatcher);

    engine.world().Destroy(dispatcher.gameObject());
    engine.StepFrames(1);
    engine::log::Capture log;
    // With no dispatcher left, the result is null and a message is logged, so callers have to
    // check the pointer.
    EXPECT_EQ(AllInOneMainThreadDispatcher::Instance(), nullptr);
    EXPECT_TRUE(log.Contains("must") || log.Contains("add an AllInOneMainThreadDispatcher"));
}

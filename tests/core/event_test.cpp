/*
 * Checks how Event adds, removes and raises handlers, first on one thread, then while a raise is
 * running, then from four threads at once. Add returns a token that Remove takes back, and calling
 * the event runs its handlers. The last test reads a process-wide count of live handlers as they
 * leave by removal, clearing and scope exit.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "engine/core/Event.h"

using engine::Event;

TEST(Event, RaisesEveryHandlerInOrderAndRemovesByToken) {
    Event<int> changed;
    std::vector<int> seen;
    auto first = changed.Add([&](int v) { seen.push_back(v); });
    changed.Add([&](int v) { seen.push_back(v * 10); });
    changed(2);
    EXPECT_TRUE(changed.Remove(first));
    EXPECT_FALSE(changed.Remove(first));
    changed(3);
    EXPECT_EQ(seen, (std::vector<int>{2, 20, 30}));
}

TEST(Event, HandlerRemovingItselfOrANeighbourDuringARaise) {
    Event<> fired;
    int a = 0, b = 0, added = 0;
    Event<>::Token ta = 0, tb = 0;
    // The handler captures ta and tb by reference, so it sees the tokens assigned after the lambda
    // was created; both must be set before the first raise.
    ta = fired.Add([&] {
        ++a;
        fired.Remove(ta);
        fired.Remove(tb);  // removed before its turn: skipped in this raise
        fired.Add([&] { ++added; });
    });
    tb = fired.Add([&] { ++b; });
    fired();
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 0);
    EXPECT_EQ(added, 0) << "a handler added during a raise waits for the next one";
    fired();
    EXPECT_EQ(a, 1);
    EXPECT_EQ(added, 1);
}

TEST(Event, AddRemoveAndRaiseFromManyThreads) {
    Event<int> event;
    std::atomic<long> sum{0};
    event.Add([&](int v) { sum += v; });
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 2000; ++i) {
                auto token = event.Add([](int) {});
                event(1);
                event.Remove(token);
            }
        });
    }
    for (auto& t : threads) t.join();
    // Four threads raise 2000 times each with 1, so the lasting handler adds 8000; the threads'
    // own handlers add nothing, whichever raise reaches them.
    EXPECT_EQ(sum.load(), 8000);
    EXPECT_EQ(event.Count(), 1u);
}

// The process-wide count a leak check reads: every way a handler leaves gives its slot back.
TEST(Event, LiveHandlerCountFollowsAddRemoveClearAndDestruction) {
    // Counts are compared with this starting value, since handlers elsewhere in the process may be
    // live.
    const std::int64_t base = engine::LiveEventHandlers();
    {
        Event<int> a;
        Event<> b;
        auto token = a.Add([](int) {});
        a.Add([](int) {});
        b.Add([] {});
        b.Add([] {});
        EXPECT_EQ(engine::LiveEventHandlers(), base + 4);
        a.Remove(token);
        a.Remove(token);  // a second removal of the same token gives nothing back
        EXPECT_EQ(engine::LiveEventHandlers(), base + 3);
        b.Clear();
        EXPECT_EQ(engine::LiveEventHandlers(), base + 1);
    }
    EXPECT_EQ(engine::LiveEventHandlers(), base) << "a destroyed event's handlers are gone";
}

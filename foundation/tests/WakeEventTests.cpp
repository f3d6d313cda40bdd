#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "foundation/WakeEvent.h"

// A set before the wait is kept (and only once, however many sets there were); a wait without a
// set ends on its time and says so.
TEST(WakeEvent, KeepsOneSetAndReportsTimeouts)
{
    WakeEvent event;
    EXPECT_FALSE(event.WaitFor(0.0));
    EXPECT_FALSE(event.WaitFor(0.001));

    event.Set();
    event.Set();
    event.Set();
    EXPECT_TRUE(event.WaitFor(0.0));
    EXPECT_FALSE(event.WaitFor(0.0));

    event.Set();
    EXPECT_TRUE(event.WaitFor(-1.0));
    EXPECT_FALSE(event.WaitFor(-1.0));
}

// A set from another thread ends a wait whose bound is far away: the wait says it was woken, and
// the flag it took is down again afterwards.
TEST(WakeEvent, SetFromAnotherThreadEndsTheWait)
{
    WakeEvent event;
    for (int round = 0; round < 20; ++round)
    {
        std::atomic<bool> waiting{false};
        std::thread setter([&] {
            while (!waiting.load())
                std::this_thread::yield();
            event.Set();
        });
        waiting = true;
        EXPECT_TRUE(event.WaitFor(60.0)) << "round " << round;
        setter.join();
        EXPECT_FALSE(event.WaitFor(0.0)) << "round " << round;
    }
}

// Sets keep coming until both waiters are woken: one waiter taking the flag leaves the other
// waiting for the next set, not for its bound.
TEST(WakeEvent, EachSetWakesOneWaiter)
{
    WakeEvent event;
    std::atomic<int> woken{0};
    auto wait = [&] {
        if (event.WaitFor(60.0))
            woken.fetch_add(1);
    };
    std::thread first(wait), second(wait);
    while (woken.load() < 2)
    {
        event.Set();
        std::this_thread::yield();
    }
    first.join();
    second.join();
    EXPECT_EQ(2, woken.load());
}

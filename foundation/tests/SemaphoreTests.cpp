#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>

#include "foundation/Semaphore.h"
#include "foundation/tests/ConsoleCapture.h"

namespace
{
// True once the thread is asleep in the kernel (state S), which for these threads means blocked
// in the semaphore wait.
bool IsThreadSleeping(pid_t tid)
{
    std::ifstream stat("/proc/self/task/" + std::to_string(tid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    size_t paren = text.rfind(')');
    return paren != std::string::npos && paren + 2 < text.size() && text[paren + 2] == 'S';
}

struct Waiter
{
    std::atomic<pid_t> tid{0};
    std::atomic<bool> woken{false};
    std::thread thread;

    void Start(Semaphore& semaphore, std::atomic<int>& wakeOrder, std::atomic<int>& position)
    {
        thread = std::thread([this, &semaphore, &wakeOrder, &position] {
            tid = gettid();
            semaphore.WaitForSignal();
            // Waiters are released one at a time, so the order counter is not contended.
            position = wakeOrder.load();
            woken = true;
            wakeOrder.fetch_add(1);
        });
        while (tid == 0 || !IsThreadSleeping(tid))
            std::this_thread::yield();
    }
};
}

TEST(Semaphore, UnitsPostedBeforeWaitingAreKeptAndCounted)
{
    ConsoleCapture console;
    Semaphore semaphore;
    for (int i = 0; i < 3; ++i)
        semaphore.Signal();
    for (int i = 0; i < 3; ++i)
        semaphore.WaitForSignal();  // none of these may block
    EXPECT_TRUE(console.Texts().empty());
}

TEST(Semaphore, SignalReleasesABlockedWaiter)
{
    Semaphore semaphore;
    std::atomic<int> order{0};
    std::atomic<int> position{-1};
    Waiter waiter;
    waiter.Start(semaphore, order, position);
    EXPECT_FALSE(waiter.woken);
    semaphore.Signal();
    waiter.thread.join();
    EXPECT_TRUE(waiter.woken);
}

TEST(Semaphore, WaitersWakeInTheOrderTheyStartedWaiting)
{
    Semaphore semaphore;
    std::atomic<int> order{0};
    const int kWaiters = 4;
    std::atomic<int> positions[kWaiters];
    Waiter waiters[kWaiters];
    for (int i = 0; i < kWaiters; ++i)
    {
        positions[i] = -1;
        waiters[i].Start(semaphore, order, positions[i]);
    }

    for (int i = 0; i < kWaiters; ++i)
    {
        semaphore.Signal();
        // One unit wakes one waiter: the longest one. Wait for it before posting the next.
        while (order.load() != i + 1)
            std::this_thread::yield();
        EXPECT_TRUE(waiters[i].woken.load()) << "waiter " << i << " was overtaken";
    }
    for (int i = 0; i < kWaiters; ++i)
    {
        waiters[i].thread.join();
        EXPECT_EQ(i, positions[i].load());
    }
}

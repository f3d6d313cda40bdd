#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>
#include <vector>

#include "foundation/Mutex.h"

namespace
{
// Runs `probe` on another thread and returns its answer.
template <typename F>
bool FromAnotherThread(F probe)
{
    bool answer = false;
    std::thread([&] { answer = probe(); }).join();
    return answer;
}
}

TEST(Mutex, TheHolderMayLockAgainAndEveryLockNeedsItsUnlock)
{
    Mutex mutex;
    mutex.Lock();
    mutex.Lock();
    EXPECT_TRUE(mutex.TryLock());
    EXPECT_FALSE(mutex.IsLocked()) << "the holder itself does not see the lock as taken";
    EXPECT_TRUE(FromAnotherThread([&] { return mutex.IsLocked(); }));

    mutex.Unlock();
    mutex.Unlock();
    EXPECT_FALSE(FromAnotherThread([&] { return mutex.TryLock(); })) << "one lock is still held";
    mutex.Unlock();
    EXPECT_FALSE(FromAnotherThread([&] { return mutex.IsLocked(); }));
}

TEST(Mutex, IsLockedUndoesItsSuccessfulTry)
{
    Mutex mutex;
    EXPECT_FALSE(mutex.IsLocked());
    // Had the probe kept the lock, another thread could not take it now.
    EXPECT_TRUE(FromAnotherThread([&] {
        bool taken = mutex.TryLock();
        if (taken)
            mutex.Unlock();
        return taken;
    }));
}

TEST(Mutex, AutoLockHoldsForItsScope)
{
    Mutex mutex;
    {
        Mutex::AutoLock lock(mutex);
        EXPECT_TRUE(FromAnotherThread([&] { return mutex.IsLocked(); }));
    }
    EXPECT_FALSE(FromAnotherThread([&] { return mutex.IsLocked(); }));
}

// Threads that each take the lock many times, nested once, while the others wait for it: every
// increment of the plain counter lands (none lost to two holders at once) and no waiter is left
// asleep after the last unlock (the test would hang).
TEST(Mutex, ContendedLocksExcludeEachOtherAndWakeTheirWaiters)
{
    Mutex mutex;
    long counter = 0;
    constexpr int kThreads = 4;
    constexpr int kRounds = 20000;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < kRounds; ++i)
            {
                Mutex::AutoLock outer(mutex);
                Mutex::AutoLock inner(mutex);
                const long seen = counter;
                std::this_thread::yield();
                counter = seen + 1;
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(counter, (long)kThreads * kRounds);
    EXPECT_FALSE(FromAnotherThread([&] { return mutex.IsLocked(); }));
}

#if defined(QUARN_MUTEX_ANNOTATED)
namespace
{
// Two threads, one after the other (so nothing hangs), take two locks in opposite orders.
void TakeTwoLocksInOppositeOrders()
{
    Mutex first;
    Mutex second;
    std::thread([&] {
        Mutex::AutoLock a(first);
        Mutex::AutoLock b(second);
    }).join();
    std::thread([&] {
        Mutex::AutoLock b(second);
        Mutex::AutoLock a(first);
    }).join();
}
}

// Under the thread sanitizer the lock is one it knows: the opposite orders get its lock-order
// report, as the system's mutex did, and the run ends with its failure status.
TEST(MutexDeathTest, TheThreadSanitizerSeesTwoLocksTakenInOppositeOrders)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            TakeTwoLocksInOppositeOrders();
            std::exit(0);
        },
        testing::ExitedWithCode(66), "lock-order-inversion");
}
#endif

#include <gtest/gtest.h>

#include <thread>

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

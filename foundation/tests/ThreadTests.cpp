/*
 * Runs real threads through start, quit signal, join, priority and sleep, and checks the small
 * calculations behind the last two. A body gets a pointer to shared data and records what it sees
 * there; the owner usually checks it after joining. Where the two must meet while both run, they
 * poll atomic flags. The console capture shows which steps log an error and which stay silent.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>

#include "foundation/MemoryManager.h"
#include "foundation/TLSAllocator.h"
#include "foundation/Thread.h"
#include "foundation/Time.h"
#include "foundation/detail/ThreadTiming.h"
#include "foundation/tests/ConsoleCapture.h"

namespace
{
// Shared by owner and thread. The atomics may be read while both run; userData and name are plain,
// so the owner reads them only after a join. The thread pointer must be set before Run, since the
// bodies use it without a check.
struct Probe
{
    Thread* thread = nullptr;
    std::atomic<bool> go{false};
    std::atomic<bool> sawRunning{false};
    std::atomic<bool> done{false};
    void* userData = nullptr;
    char name[16] = {};
};

int RecordAndReturn(void* data)
{
    Probe* probe = (Probe*)data;
    probe->userData = data;
    pthread_getname_np(pthread_self(), probe->name, sizeof(probe->name));
    probe->sawRunning = probe->thread->IsRunning();
    return 42;
}

// Raises go to tell the owner it has started, then loops until the quit flag is set. A wait that
// does not signal quit would never return, so the tests stop it with WaitForExit(true).
int RunUntilQuit(void* data)
{
    Probe* probe = (Probe*)data;
    probe->go = true;
    while (!probe->thread->IsQuitSignaled())
        Thread::Sleep(0.001);
    return 0;
}

// Here go runs the other way: the owner sets it. The wait on itself comes back with an error
// instead of blocking, so done can be raised.
int JoinSelf(void* data)
{
    Probe* probe = (Probe*)data;
    // The owner publishes the handle before letting the thread use it.
    while (!probe->go)
        Thread::Sleep(0.001);
    probe->thread->WaitForExit(false);
    probe->done = true;
    return 0;
}
}

TEST(Thread, RunsEntryWithUserDataUnderItsNameAndJoins)
{
    Thread thread;
    Probe probe;
    probe.thread = &thread;
    thread.SetName("QuarnTest");
    thread.Run(RecordAndReturn, &probe);
    thread.WaitForExit(false);

    EXPECT_EQ(&probe, probe.userData);
    EXPECT_STREQ("QuarnTest", probe.name);
    EXPECT_TRUE(probe.sawRunning);
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_FALSE(thread.IsQuitSignaled());
}

TEST(Thread, TheBodyHasATemporaryAllocatorForItsWholeLifeAndReleasesIt)
{
    MemoryManager::ThreadInitialize(0);
    TLSAllocator<StackAllocator>* temp = GetMemoryManager().GetTempAllocator();
    ASSERT_NE(nullptr, temp);
    // Taken before Run, so the later difference is what the thread adds: 64 * 1024 = 65536 bytes.
    size_t reservedBefore = temp->GetReservedBytes();

    struct Seen
    {
        TLSAllocator<StackAllocator>* temp;
        bool hadStack = false;
        bool servedByStack = false;
        size_t reservedWhileRunning = 0;
    } seen{temp};
    Thread thread;
    thread.Run(
        [](void* data) {
            Seen* seen = (Seen*)data;
            seen->hadStack = TLSAllocator<StackAllocator>::GetCurrentThreadAllocator() != nullptr;
            void* block = AllocateWithLabel(256, 16, kMemTempAlloc, 0, "", __LINE__);
            seen->servedByStack = seen->temp->Contains(block);
            seen->reservedWhileRunning = seen->temp->GetReservedBytes();
            // Freed on the thread that allocated it, while its stack allocator still exists.
            FreeWithLabel(block, kMemTempAlloc);
            return 0;
        },
        &seen);
    thread.WaitForExit(false);

    EXPECT_TRUE(seen.hadStack);
    EXPECT_TRUE(seen.servedByStack);
    EXPECT_EQ(reservedBefore + 64 * 1024, seen.reservedWhileRunning);
    EXPECT_EQ(reservedBefore, temp->GetReservedBytes()) << "the thread's stack allocator was not released";
}

TEST(Thread, WaitForExitWithQuitStopsACooperatingThread)
{
    Thread thread;
    Probe probe;
    probe.thread = &thread;
    thread.Run(RunUntilQuit, &probe, 256 * 1024);
    // Once go is set the body stays in its loop, since nobody has signalled quit yet; the running
    // check below cannot race with its end.
    while (!probe.go)
        Thread::Sleep(0.001);
    EXPECT_TRUE(thread.IsRunning());
    thread.WaitForExit(true);
    EXPECT_TRUE(thread.IsQuitSignaled());
    EXPECT_FALSE(thread.IsRunning());

    // A second run starts with the quit flag cleared.
    Probe again;
    again.thread = &thread;
    thread.Run(RecordAndReturn, &again);
    EXPECT_FALSE(thread.IsQuitSignaled());
    thread.WaitForExit(false);
    EXPECT_EQ(&again, again.userData);
}

TEST(Thread, WaitForExitOnAThreadThatNeverRanDoesNothing)
{
    ConsoleCapture console;
    Thread thread;
    thread.WaitForExit(true);
    EXPECT_FALSE(thread.IsQuitSignaled());
    EXPECT_TRUE(console.Texts().empty());
}

TEST(Thread, JoiningItselfLogsTheSelfJoinThenTheJoinError)
{
    ConsoleCapture console;
    // Static: after the failed self-join the thread can no longer be joined, so the object must
    // outlive it.
    static Thread thread;
    static Probe probe;
    probe.thread = &thread;
    // Statics keep their values, so a repeated run in one process must reset both flags, or the
    // loops would not wait.
    probe.go = false;
    probe.done = false;
    thread.SetName("Selfish");
    thread.Run(JoinSelf, &probe);
    probe.go = true;
    while (!probe.done)
        Thread::Sleep(0.001);

    // The self-join text must come first. The number of EDEADLK differs between platforms, so the
    // second text is built from the constant.
    std::vector<std::string> expected = {
        ConsoleCapture::LogLine("***Thread 'Selfish' tried to join itself!***", 107),
        ConsoleCapture::LogLine("Error joining threads: " + std::to_string(EDEADLK), 114),
    };
    EXPECT_EQ(expected, console.Texts());
    // The handle is gone: the owner's wait has nothing left to join.
    EXPECT_FALSE(thread.IsRunning());
    thread.WaitForExit(false);
    EXPECT_EQ(2u, console.Texts().size());
}

TEST(Thread, PriorityChangesOnNormalThreadsLogNothing)
{
    ConsoleCapture console;
    Thread thread;
    Probe probe;
    probe.thread = &thread;
    thread.SetPriority(kHighPriority);  // remembered, applied at start
    thread.Run(RunUntilQuit, &probe);
    while (!probe.go)
        Thread::Sleep(0.001);
    thread.SetPriority(kLowPriority);
    thread.SetPriority(kBelowNormalPriority);
    thread.SetPriority(kNormalPriority);
    EXPECT_EQ(kNormalPriority, thread.GetPriority());
    thread.WaitForExit(true);
    EXPECT_TRUE(console.Texts().empty());
}

// A thread may finish before its start returns; reading its scheduling parameters then fails,
// and that is no error of the start.
TEST(Thread, AThreadThatEndsAtOnceStartsWithoutAnError)
{
    ConsoleCapture console;
    // The race depends on timing, so the start is tried up to 2000 times, stopping at the first
    // logged text. The message after the loop indexes Texts() only if the check fails, and then
    // there is an entry.
    for (int i = 0; i < 2000 && console.Texts().empty(); ++i)
    {
        Thread thread;
        thread.Run([](void*) { return 0; }, nullptr);
        thread.WaitForExit(false);
    }
    EXPECT_TRUE(console.Texts().empty()) << console.Texts()[0];
}

TEST(Thread, PriorityLevelsMapOntoThePolicyRange)
{
    // Level 4 gives the maximum, 2 the default and 1 a value between minimum and default; 0, 3 and
    // -1 fall to the minimum.
    struct Case
    {
        int level, expected;
    };
    // Range 1 … 99 with default 50.
    const Case cases[] = {{4, 99}, {2, 50}, {1, 25}, {0, 1}, {3, 1}, {-1, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, SchedulerPriorityForLevel(c.level, 1, 99, 50)) << "level " << c.level;
}

TEST(Thread, SleepSplitsIntoWholeSecondsAndWholeMicroseconds)
{
    struct Case
    {
        double seconds;
        long wholeSeconds, nanoseconds;
    };
    // These values are exact in binary, so no rounding blurs the split: 0.0078125 s is 7812.5
    // microseconds, cut to 7812, and times 1000 gives 7812000 nanoseconds.
    const Case cases[] = {
        {1.5, 1, 500000000},
        {0.0, 0, 0},
        {3.0, 3, 0},
        {0.25, 0, 250000000},
        {0.0078125, 0, 7812000},  // 7812.5 microseconds: the half is dropped
    };
    for (const Case& c : cases)
    {
        timespec duration = ThreadSleepDuration(c.seconds);
        EXPECT_EQ(c.wholeSeconds, (long)duration.tv_sec) << c.seconds;
        EXPECT_EQ(c.nanoseconds, duration.tv_nsec) << c.seconds;
    }
}

TEST(Thread, SleepWaitsAtLeastTheGivenTimeOnTheMonotonicClock)
{
    double before = GetMonotonicSeconds();
    Thread::Sleep(0.02);
    double after = GetMonotonicSeconds();
    // Only a lower bound is checked: the scheduler may wake the thread later.
    EXPECT_GE(after - before, 0.02);
    EXPECT_GE(before, 0.0);
}

TEST(Thread, MainThreadIsTheOneRecorded)
{
    EXPECT_TRUE(Thread::CurrentThreadIsMainThread());
    // Starts true, so the test fails if the body never stores its answer.
    std::atomic<bool> onMain{true};
    Thread thread;
    thread.Run(
        [](void* data) {
            *(std::atomic<bool>*)data = Thread::CurrentThreadIsMainThread();
            return 0;
        },
        &onMain);
    thread.WaitForExit(false);
    EXPECT_FALSE(onMain);
}

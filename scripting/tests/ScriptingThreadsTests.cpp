/*
 * Checks how threads attach to and detach from the managed runtime, and that garbage collection
 * finishes whatever the attached threads are doing. Where a test starts workers, they leave their
 * results in locals that the main thread checks after joining them. The number of attached threads
 * is shared by the whole process, and every test expects it to be 0 at its end, since the exact
 * counts in the others depend on that. A gate holds threads in the attached state while the main
 * thread looks, and a watchdog ends the process if a collection hangs.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include "foundation/Semaphore.h"
#include "foundation/Thread.h"
#include "foundation/tests/ConsoleCapture.h"
#include "scripting/ScriptingBridge.h"
#include "scripting/ScriptingInvocation.h"
#include "scripting/ScriptingThreads.h"
#include "scripting/detail/Mono.h"
#include "scripting/tests/ScriptingTestEnvironment.h"

namespace
{
// Lets a group of threads reach a point together and wait there until released.
class Gate
{
public:
    explicit Gate(int expected) : m_Expected(expected) {}

    void ArriveAndWait()
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        ++m_Arrived;
        m_Changed.notify_all();
        // The gate works once: m_Open is never reset, so a thread that arrives after Open() passes
        // straight through.
        m_Changed.wait(lock, [this] { return m_Open; });
    }
    void WaitForAll()
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        // Waits for equality, so the number of threads that call ArriveAndWait must match
        // m_Expected; with fewer this never returns.
        m_Changed.wait(lock, [this] { return m_Arrived == m_Expected; });
    }
    void Open()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Open = true;
        m_Changed.notify_all();
    }

private:
    std::mutex m_Mutex;
    // Serves both waits, for arrivals and for the opening. That is why notify_all is used: waking
    // a single thread could pick one that waits for the other condition.
    std::condition_variable m_Changed;
    int m_Expected;
    int m_Arrived = 0;
    bool m_Open = false;
};

// The count only grows during the process, by one for a Describe call, so tests compare it with a
// value read before.
int InvocationCallCount()
{
    return ReadStaticInt(ScriptClass("Invocations"), "CallCount");
}
}

TEST(ScriptingThreads, FifthConcurrentThreadGetsNoAttachmentAndItsDetachFails)
{
    ScriptingDomainPtr domain = GetScriptingDomain();
    Gate attached(4);
    std::vector<std::thread> holders;
    std::vector<bool> holderAttached(4, false);
    std::vector<bool> holderDetached(4, false);
    for (int i = 0; i < 4; ++i)
        holders.emplace_back([&, i] {
            holderAttached[i] = AttachCurrentThreadToScripting(domain) != nullptr;
            // Keeps the thread attached until the main thread opens the gate, so all four
            // attachments exist at the same time.
            attached.ArriveAndWait();
            holderDetached[i] = DetachCurrentThreadFromScripting();
        });
    attached.WaitForAll();
    EXPECT_EQ(GetAttachedScriptingThreadCount(), 4);

    const int calls = InvocationCallCount();
    // Looked up here: the fifth thread makes no runtime call but the refused invoke.
    ScriptingMethod* describe = FindMethod(ScriptClass("Invocations"), "Describe");
    // This and the three results below start with values the test does not expect, so the checks
    // prove that the calls really gave null and false.
    ScriptingThreadPtr fifthThread = reinterpret_cast<ScriptingThreadPtr>(1);
    bool fifthDetached = true;
    bool fifthWasAttached = true;
    ScriptingObjectPtr fifthResult = reinterpret_cast<ScriptingObjectPtr>(1);
    ConsoleCapture capture;
    std::thread fifth([&] {
        fifthThread = AttachCurrentThreadToScripting(domain);
        fifthWasAttached = IsCurrentThreadAttachedToScripting();
        // A thread that could not attach never runs managed code: the call is refused.
        void* arguments[] = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
        bool flag = true;
        int number = 1;
        float real = 1;
        // Value-type arguments are passed as the address of the value. The last three stay null,
        // for the string, the object and the array.
        arguments[0] = &flag;
        arguments[1] = &number;
        arguments[2] = &real;
        fifthResult = InvokeScriptingMethod(describe, nullptr, arguments, nullptr);
        fifthDetached = DetachCurrentThreadFromScripting();
    });
    fifth.join();

    EXPECT_EQ(fifthThread, nullptr);
    EXPECT_FALSE(fifthWasAttached);
    EXPECT_FALSE(fifthDetached);
    EXPECT_EQ(fifthResult, nullptr);
    // An unchanged count shows that the refused invoke did not reach the managed method.
    EXPECT_EQ(InvocationCallCount(), calls);
    EXPECT_EQ(capture.Count(ConsoleCapture::LogLine("Thread is not attached to scripting runtime", 0)), 1u);
    EXPECT_EQ(capture.size(), 1u);
    EXPECT_EQ(GetAttachedScriptingThreadCount(), 4);

    // Must come before the joins, as the holders wait in the gate, and after the count check
    // above, which needs them still attached.
    attached.Open();
    for (std::thread& holder : holders)
        holder.join();
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_TRUE(holderAttached[i]) << i;
        EXPECT_TRUE(holderDetached[i]) << i;
    }
    EXPECT_EQ(GetAttachedScriptingThreadCount(), 0);
}

TEST(ScriptingThreads, AttachedThreadRunsManagedCodeAndNestedAttachmentsNeedAsManyDetaches)
{
    ScriptingDomainPtr domain = GetScriptingDomain();
    const int calls = InvocationCallCount();
    std::vector<bool> steps;
    std::string described;
    ScriptingMethod* describe = FindMethod(ScriptClass("Invocations"), "Describe");
    std::thread worker([&] {
        ScriptingThreadPtr first = AttachCurrentThreadToScripting(domain);
        ScriptingThreadPtr second = AttachCurrentThreadToScripting(domain);
        // A second attachment on the same thread returns the same pointer, and the next step shows
        // that the thread is still counted once.
        steps.push_back(first != nullptr && first == second);
        steps.push_back(GetAttachedScriptingThreadCount() == 1);

        ScriptingInvocation invocation(describe);
        invocation.AddBoolean(false);
        invocation.AddInt(2);
        invocation.AddFloat(0.5f);
        invocation.AddString("worker");
        invocation.AddObject(nullptr);
        invocation.AddArray(nullptr);
        described = ToText(invocation.InvokeChecked());

        // Two attachments need two detaches: after the first the thread is still attached, after
        // the second it is not, and a third returns false. With the two steps above that makes
        // seven entries, all true.
        steps.push_back(DetachCurrentThreadFromScripting());
        steps.push_back(IsCurrentThreadAttachedToScripting());  // still attached once
        steps.push_back(DetachCurrentThreadFromScripting());
        steps.push_back(!IsCurrentThreadAttachedToScripting());
        steps.push_back(!DetachCurrentThreadFromScripting());
    });
    worker.join();
    EXPECT_EQ(steps, std::vector<bool>(7, true));
    // The values in the order they were added: a null object reads as "null" and a null array as
    // -1.
    EXPECT_EQ(described, "False|2|0.5|worker|null|-1");
    EXPECT_EQ(InvocationCallCount(), calls + 1);
    EXPECT_EQ(GetAttachedScriptingThreadCount(), 0);
}

TEST(ScriptingThreads, MainThreadIsNeverInTheTable)
{
    EXPECT_FALSE(DetachCurrentThreadFromScripting());
    // The main thread gets a usable pointer without an entry in the table, so the count stays 0
    // and there is nothing to detach.
    EXPECT_NE(AttachToScriptingIfNotMainThread(GetScriptingDomain()), nullptr);
    EXPECT_EQ(GetAttachedScriptingThreadCount(), 0);
    EXPECT_FALSE(DetachCurrentThreadFromScripting());
    EXPECT_TRUE(IsCurrentThreadAttachedToScripting());
}

namespace
{
// Ends the test process when the guarded work has not finished in time: a collection that waits
// for a thread it cannot stop never returns, and the test must fail by itself, not by the runner's
// time-out.
class HangWatchdog
{
public:
    HangWatchdog(const char* what, double seconds)
        : m_Thread([this, what, seconds] {
              std::unique_lock<std::mutex> lock(m_Mutex);
              // False only if the time ran out with m_Finished still unset. The predicate also
              // covers a destructor that sets the flag before this wait begins.
              if (!m_Done.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return m_Finished; }))
              {
                  std::fprintf(stderr, "%s did not finish within %.0f s: a hang\n", what, seconds);
                  std::fflush(stderr);
                  // Ends the process at once, without destructors or exit handlers, which could
                  // themselves block on the stuck threads.
                  std::_Exit(1);
              }
          })
    {
    }
    ~HangWatchdog()
    {
        {
            // The lock is released before the join: the watchdog thread needs the mutex to leave
            // its wait, so joining while holding it would deadlock.
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Finished = true;
        }
        m_Done.notify_all();
        m_Thread.join();
    }

private:
    std::mutex m_Mutex;
    std::condition_variable m_Done;
    bool m_Finished = false;
    // Declared last, so the mutex, the condition and the flag are constructed before the thread
    // starts to use them.
    std::thread m_Thread;
};
}

// The preload thread's shape of life: attached for good and then asleep or blocked natively
// between operations, while other threads allocate and collect. Every collection must stop those
// threads wherever they are and finish.
TEST(ScriptingThreads, CollectionsFinishWhileAttachedThreadsSleepWaitAndAllocate)
{
    // Declared first and so destroyed last: the 60 seconds cover the collections and all three
    // joins.
    HangWatchdog watchdog("collections with attached threads asleep, blocked and allocating", 60.0);
    ScriptingDomainPtr domain = GetScriptingDomain();
    std::atomic<bool> stop{false};
    std::atomic<int> ready{0};
    std::atomic<long> allocated{0};
    Semaphore blocked;

    std::thread sleeper([&] {
        AttachCurrentThreadToScripting(domain);
        ++ready;
        while (!stop)
            Thread::Sleep(0.1);
        DetachCurrentThreadFromScripting();
    });
    std::thread waiter([&] {
        AttachCurrentThreadToScripting(domain);
        ++ready;
        blocked.WaitForSignal();
        DetachCurrentThreadFromScripting();
    });
    // Ready once it has allocated: however late it was scheduled, it is under way in its loop
    // when the collections begin. The watchdog is the hang guard of the wait for it.
    std::thread allocator([&] {
        AttachCurrentThreadToScripting(domain);
        bool first = true;
        while (!stop)
        {
            // The array keeps its strings reachable while it is being filled, so collections meet
            // live objects as well as garbage.
            ScriptingArrayPtr keep = CreateScriptingArray((ScriptingClassPtr)mono_get_string_class(), 64);
            for (size_t i = 0; i < 64; ++i)
                SetScriptingArrayElement(keep, i, (ScriptingObjectPtr)CreateScriptingString("allocated on a worker"));
            // 64 strings and the array that holds them.
            allocated += 65;
            if (first)
                ++ready;
            first = false;
        }
        DetachCurrentThreadFromScripting();
    });
    while (ready < 3)
        Thread::Sleep(0.001);

    for (int i = 0; i < 300; ++i)
    {
        CreateScriptingString("allocated on the main thread");
        // Passes false at i = 49, 99 and so on up to 299, six of the 300 rounds, and true in the
        // others, so both forms run against the same threads.
        CollectScriptingGarbage(i % 50 != 49);
    }
    stop = true;
    // The waiter does not look at stop, so it needs this signal to leave its native wait; without
    // it the join would block.
    blocked.Signal();
    sleeper.join();
    waiter.join();
    allocator.join();

    EXPECT_GT(allocated.load(), 0);
    EXPECT_EQ(GetAttachedScriptingThreadCount(), 0);
}

#pragma once

#include <pthread.h>

#include <atomic>

enum ThreadPriority
{
    kLowPriority = 0,
    kBelowNormalPriority = 1,
    kNormalPriority = 2,
    kHighPriority = 4,
};

// An engine thread: gives the thread its temporary allocator for its whole life, names it and
// sets its priority. Destroying a running Thread does not stop it; owners call WaitForExit.
class Thread
{
public:
    typedef int (*EntryFunction)(void* userData);
    typedef pthread_t ThreadID;

    Thread();
    ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // Starts the thread on `entry(userData)`. stackSize 0 is the system default; the processor
    // is accepted and not used on this platform.
    void Run(EntryFunction entry, void* userData, unsigned stackSize = 0, int processor = -1);
    // Sets the quit flag first when asked and the thread is running, then joins.
    void WaitForExit(bool signalQuit = true);

    bool IsRunning() const { return m_Running; }
    bool IsQuitSignaled() const { return m_QuitRequested; }
    void SignalQuit() { m_QuitRequested = true; }

    // Applies a new level to a running thread whose level changes; remembered otherwise.
    void SetPriority(ThreadPriority priority);
    ThreadPriority GetPriority() const { return m_Priority; }
    void SetName(const char* name) { m_Name = name; }
    const char* GetName() const { return m_Name; }

    // Sleeps with microsecond resolution.
    static void Sleep(double seconds);
    static ThreadID GetCurrentThreadID();

    // The main thread: recorded by a static initialiser and again by engine start-up.
    static void SetMainThread();
    static ThreadID GetMainThreadID();
    static bool CurrentThreadIsMainThread();

private:
    static void* RunThreadWrapper(void* self);
    void ApplyPriority();

    ThreadID m_Thread;          // valid while m_HasThread
    bool m_HasThread;
    int m_DefaultPriority;      // the scheduler priority the thread had when created
    int m_Processor;
    void* m_UserData;
    EntryFunction m_EntryPoint;
    // Written by one thread and read by others (the owner asks whether the thread still runs, the
    // thread whether it is asked to quit): atomics, so each read sees a whole, ordered store.
    std::atomic<bool> m_Running;
    std::atomic<bool> m_QuitRequested;
    ThreadPriority m_Priority;
    const char* m_Name;
    int m_Result;
};

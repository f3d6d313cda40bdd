#include "foundation/Thread.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <sched.h>
#include <time.h>

#include "foundation/Log.h"
#include "foundation/MemoryManager.h"
#include "foundation/detail/ThreadTiming.h"

namespace
{
void ReportError(const char* message, int line)
{
    LogMessage(message, 0, "", line, kLogModeError, 0, 0);
}
}

Thread::Thread()
    : m_Thread()
    , m_HasThread(false)
    , m_DefaultPriority(0)
    , m_Processor(-1)
    , m_UserData(nullptr)
    , m_EntryPoint(nullptr)
    , m_Running(false)
    , m_QuitRequested(false)
    , m_Priority(kNormalPriority)
    , m_Name(nullptr)
    , m_Result(0)
{
}

Thread::~Thread()
{
    // An owner that never joined: let the platform release the thread when it ends.
    if (m_HasThread)
        pthread_detach(m_Thread);
}

void Thread::Run(EntryFunction entry, void* userData, unsigned stackSize, int processor)
{
    m_QuitRequested = false;
    m_EntryPoint = entry;
    m_UserData = userData;
    m_Processor = processor;
    m_Running = true;

    pthread_attr_t attr;
    pthread_attr_init(&attr);
    if (stackSize != 0)
        pthread_attr_setstacksize(&attr, stackSize);
    // Set before the thread starts so that the thread itself sees its handle as valid.
    m_HasThread = true;
    int error = pthread_create(&m_Thread, &attr, RunThreadWrapper, this);
    pthread_attr_destroy(&attr);
    if (error != 0)
    {
        // No thread: leave the object as if it had never run, so WaitForExit has nothing to do.
        m_Running = false;
        m_HasThread = false;
        return;
    }

    int policy;
    sched_param param;
    if (pthread_getschedparam(m_Thread, &policy, &param) != 0)
    {
        // A thread that has already finished its body has no scheduling parameters left to read
        // or set: that is no failure of the start.
        if (m_Running)
            ReportError("pthread_getschedparam(m_Thread, &policy, &param)", 137);
        return;
    }
    m_DefaultPriority = param.sched_priority;

    if (m_Priority != kNormalPriority)
        ApplyPriority();
}

void* Thread::RunThreadWrapper(void* self)
{
    Thread* thread = (Thread*)self;
    if (thread->m_Name)
        pthread_setname_np(pthread_self(), thread->m_Name);

    MemoryManager::ThreadInitialize(0);
    int result = thread->m_EntryPoint(thread->m_UserData);
    thread->m_Result = result;
    // After this store the owner may join and destroy the object: nothing below touches it.
    thread->m_Running = false;
    MemoryManager::ThreadCleanup();
    return (void*)(intptr_t)result;
}

void Thread::WaitForExit(bool signalQuit)
{
    if (signalQuit && m_Running)
        m_QuitRequested = true;
    if (!m_HasThread)
        return;

    if (pthread_equal(m_Thread, pthread_self()))
    {
        char message[256];
        snprintf(message, sizeof(message), "***Thread '%s' tried to join itself!***", m_Name ? m_Name : "");
        ReportError(message, 107);
    }

    int error = pthread_join(m_Thread, nullptr);
    if (error != 0)
    {
        char message[64];
        snprintf(message, sizeof(message), "Error joining threads: %d", error);
        ReportError(message, 114);
        // The handle is forgotten below; the platform releases the thread when it ends.
        pthread_detach(m_Thread);
    }
    m_HasThread = false;
    m_Running = false;
}

void Thread::SetPriority(ThreadPriority priority)
{
    if (m_Priority == priority)
        return;
    m_Priority = priority;
    if (m_Running && m_HasThread)
        ApplyPriority();
}

void Thread::ApplyPriority()
{
    int policy;
    sched_param param;
    if (pthread_getschedparam(m_Thread, &policy, &param) != 0)
    {
        ReportError("pthread_getschedparam(m_Thread, &policy, &param)", 137);
        return;
    }

    int priority = SchedulerPriorityForLevel(m_Priority, sched_get_priority_min(policy),
                                             sched_get_priority_max(policy), m_DefaultPriority);
    if (priority == param.sched_priority)
        return;
    param.sched_priority = priority;
    if (pthread_setschedparam(m_Thread, policy, &param) != 0)
        ReportError("pthread_setschedparam(m_Thread, policy, &param)", 174);
}

void Thread::Sleep(double seconds)
{
    timespec remaining = ThreadSleepDuration(seconds);
    while (nanosleep(&remaining, &remaining) != 0 && errno == EINTR)
    {
    }
}

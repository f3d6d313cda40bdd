/*
 * Keeps one thread's handle, at first that of the thread running static initialisation, and
 * compares callers with it through pthread_equal.
 */
#include "foundation/Thread.h"

namespace
{
pthread_t g_MainThread = pthread_self();
}

void Thread::SetMainThread()
{
    g_MainThread = pthread_self();
}

Thread::ThreadID Thread::GetMainThreadID()
{
    return g_MainThread;
}

bool Thread::CurrentThreadIsMainThread()
{
    return pthread_equal(pthread_self(), g_MainThread) != 0;
}

Thread::ThreadID Thread::GetCurrentThreadID()
{
    return pthread_self();
}

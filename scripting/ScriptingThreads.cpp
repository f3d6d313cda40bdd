/*
 * Attaches native threads to the managed runtime and counts nested attaches per thread in a fixed
 * table guarded by one lock. Each successful attach needs a matching detach on the same thread;
 * only the last one really detaches.
 */
#include "scripting/ScriptingThreads.h"

#include <pthread.h>

#include "foundation/Mutex.h"
#include "foundation/Thread.h"
#include "scripting/detail/Mono.h"

namespace
{
struct AttachedThread
{
    // A separate flag marks free slots because pthread_t has no portable invalid value.
    bool used;
    pthread_t thread;
    MonoThread* runtimeThread;
    int count;
};

AttachedThread g_AttachedThreads[kMaxAttachedScriptingThreads];
Mutex g_AttachedThreadsLock;

// The caller must hold g_AttachedThreadsLock.
AttachedThread* FindEntry(pthread_t self)
{
    for (AttachedThread& entry : g_AttachedThreads)
        if (entry.used && pthread_equal(entry.thread, self))
            return &entry;
    return nullptr;
}
}

ScriptingThreadPtr AttachCurrentThreadToScripting(ScriptingDomainPtr domain)
{
    Mutex::AutoLock lock(g_AttachedThreadsLock);
    const pthread_t self = pthread_self();
    if (AttachedThread* entry = FindEntry(self))
    {
        // Two attaches raise the count to 2; the first detach lowers it to 1 and the second to 0,
        // which releases the thread.
        ++entry->count;
        return entry->runtimeThread;
    }
    for (AttachedThread& entry : g_AttachedThreads)
    {
        if (entry.used)
            continue;
        MonoThread* runtimeThread = mono_thread_attach(domain);
        // The slot is filled only after a successful attach, so a failure leaves it free.
        if (runtimeThread == nullptr)
            return nullptr;
        entry = AttachedThread{true, self, runtimeThread, 1};
        return runtimeThread;
    }
    // A full table gives null without attaching the thread.
    return nullptr;
}

bool DetachCurrentThreadFromScripting()
{
    Mutex::AutoLock lock(g_AttachedThreadsLock);
    AttachedThread* entry = FindEntry(pthread_self());
    if (entry == nullptr)
        return false;
    if (--entry->count == 0)
    {
        mono_thread_detach(entry->runtimeThread);
        *entry = AttachedThread{};
    }
    return true;
}

ScriptingThreadPtr AttachToScriptingIfNotMainThread(ScriptingDomainPtr domain)
{
    // The main thread bypasses the table, so this path adds no count and needs no detach.
    if (Thread::CurrentThreadIsMainThread())
        return mono_thread_current();
    return AttachCurrentThreadToScripting(domain);
}

int GetAttachedScriptingThreadCount()
{
    Mutex::AutoLock lock(g_AttachedThreadsLock);
    int count = 0;
    for (const AttachedThread& entry : g_AttachedThreads)
        count += entry.used ? 1 : 0;
    return count;
}

#include "foundation/Mutex.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>


__thread char mutex_detail::t_ThreadToken;

namespace
{
void FutexWait(std::atomic<int>* word, int value)
{
    syscall(SYS_futex, reinterpret_cast<int*>(word), FUTEX_WAIT_PRIVATE, value, nullptr, nullptr, 0);
}

void FutexWake(std::atomic<int>* word, int count)
{
    syscall(SYS_futex, reinterpret_cast<int*>(word), FUTEX_WAKE_PRIVATE, count, nullptr, nullptr, 0);
}
}

static_assert(sizeof(std::atomic<int>) == sizeof(int), "the futex word is a plain int");

void Mutex::LockContended(int state)
{
    // From here on the word says 2 while anyone may be waiting, so the holder's unlock wakes one;
    // a thread that takes the lock this way leaves the 2 standing (at worst one wake for nobody).
    if (state != 2)
        state = m_State.exchange(2, std::memory_order_acquire);
    while (state != 0)
    {
        FutexWait(&m_State, 2);
        state = m_State.exchange(2, std::memory_order_acquire);
    }
    TakeOwnership(ThreadToken());
}

void Mutex::WakeOne()
{
    FutexWake(&m_State, 1);
}

bool Mutex::TryLock()
{
#if defined(QUARN_MUTEX_ANNOTATED)
    __tsan_mutex_pre_lock(this, __tsan_mutex_write_reentrant | __tsan_mutex_try_lock);
#endif
    int seen;
    const bool taken = TakeAtOnce(seen);
#if defined(QUARN_MUTEX_ANNOTATED)
    __tsan_mutex_post_lock(this,
                           __tsan_mutex_write_reentrant | __tsan_mutex_try_lock |
                               (taken ? 0u : __tsan_mutex_try_lock_failed),
                           0);
#endif
    return taken;
}

bool Mutex::IsLocked()
{
    // A recursive lock held by this thread can be taken again, so only another holder counts.
    if (TryLock())
    {
        Unlock();
        return false;
    }
    return true;
}

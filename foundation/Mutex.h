#pragma once

#include <atomic>
#include <cstdint>

// Under the thread sanitizer the lock tells it what it does (its lock and unlock, its recursion),
// so that its reports name the locks held and its lock-order check covers this lock as it did the
// system's mutex; the lock's own atomic steps are then not checked one by one.
#if defined(__SANITIZE_THREAD__)
#define QUARN_MUTEX_ANNOTATED 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define QUARN_MUTEX_ANNOTATED 1
#endif
#endif
#if defined(QUARN_MUTEX_ANNOTATED)
#include <sanitizer/tsan_interface.h>
#endif

namespace mutex_detail
{
// Its address tells the running threads apart.
extern __thread char t_ThreadToken;
}

// A recursive lock: the thread that holds it may lock it again; every Lock needs its Unlock.
//
// One atomic instruction to take it and one to give it back when nobody waits (a futex word:
// 0 free, 1 held, 2 held with waiters), and none at all for a holder's nested lock: the system
// mutex's recursive kind spends twice as long on a lock pair, which the engine's short critical
// sections (an object's entry in the ID map, a load's look-ups) pay once or more an object.
class Mutex
{
public:
    // Nothing to set up or tear down: a Mutex of static storage is ready before any static
    // initialiser runs and stays usable through every static destructor.
    constexpr Mutex() : m_State(0), m_Owner(nullptr), m_Depth(0) {}
    ~Mutex() = default;
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    void Lock()
    {
        AnnounceLock();
        int seen;
        if (!TakeAtOnce(seen))
            LockContended(seen);
        AnnounceLocked();
    }
    void Unlock()
    {
        AnnounceUnlock();
        if (--m_Depth == 0)
        {
            m_Owner.store(nullptr, std::memory_order_relaxed);
            if (m_State.exchange(0, std::memory_order_release) == 2)
                WakeOne();
        }
        AnnounceUnlocked();
    }
    // True when the lock was acquired.
    bool TryLock();
    // True when another thread holds the lock (a successful try-lock is undone at once).
    bool IsLocked();

    class AutoLock
    {
    public:
        explicit AutoLock(Mutex& mutex) : m_Mutex(mutex) { m_Mutex.Lock(); }
        ~AutoLock() { m_Mutex.Unlock(); }
        AutoLock(const AutoLock&) = delete;
        AutoLock& operator=(const AutoLock&) = delete;

    private:
        Mutex& m_Mutex;
    };

private:
    static const void* ThreadToken() { return &mutex_detail::t_ThreadToken; }
#if defined(QUARN_MUTEX_ANNOTATED)
    void AnnounceLock() { __tsan_mutex_pre_lock(this, __tsan_mutex_write_reentrant); }
    void AnnounceLocked() { __tsan_mutex_post_lock(this, __tsan_mutex_write_reentrant, 0); }
    void AnnounceUnlock() { __tsan_mutex_pre_unlock(this, 0); }
    void AnnounceUnlocked() { __tsan_mutex_post_unlock(this, 0); }
#else
    void AnnounceLock() {}
    void AnnounceLocked() {}
    void AnnounceUnlock() {}
    void AnnounceUnlocked() {}
#endif
    // Takes the lock without waiting: a holder's nested lock, or a free lock's first try. When it
    // fails, `seen` holds the state that try found.
    bool TakeAtOnce(int& seen)
    {
        const void* self = ThreadToken();
        if (m_Owner.load(std::memory_order_relaxed) == self)
        {
            ++m_Depth;
            return true;
        }
        seen = 0;
        if (!m_State.compare_exchange_strong(seen, 1, std::memory_order_acquire, std::memory_order_relaxed))
            return false;
        TakeOwnership(self);
        return true;
    }
    void TakeOwnership(const void* self)
    {
        m_Owner.store(self, std::memory_order_relaxed);
        m_Depth = 1;
    }
    // Waits for the lock after a failed first try that saw `state`, and takes it.
    void LockContended(int state);
    void WakeOne();

    std::atomic<int> m_State;
    // The holder's token, or null; only the holder writes its own token here and clears it.
    std::atomic<const void*> m_Owner;
    // The holder's count of locks not yet unlocked; touched only by the holder.
    int m_Depth;
};

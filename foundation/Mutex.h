#pragma once

#include <atomic>
#include <cstdint>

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
        const void* self = ThreadToken();
        if (m_Owner.load(std::memory_order_relaxed) == self)
        {
            ++m_Depth;
            return;
        }
        int expected = 0;
        if (!m_State.compare_exchange_strong(expected, 1, std::memory_order_acquire, std::memory_order_relaxed))
            LockContended(expected);
        m_Owner.store(self, std::memory_order_relaxed);
        m_Depth = 1;
    }
    void Unlock()
    {
        if (--m_Depth != 0)
            return;
        m_Owner.store(nullptr, std::memory_order_relaxed);
        if (m_State.exchange(0, std::memory_order_release) == 2)
            WakeOne();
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
    // Waits for the lock after a failed first try that saw `state`.
    void LockContended(int state);
    void WakeOne();

    std::atomic<int> m_State;
    // The holder's token, or null; only the holder writes its own token here and clears it.
    std::atomic<const void*> m_Owner;
    // The holder's count of locks not yet unlocked; touched only by the holder.
    int m_Depth;
};

#pragma once

#include <condition_variable>
#include <mutex>

// An auto-reset event for a thread that waits for another's progress with a bound on the wait:
// Set() raises the flag and wakes a waiter, which takes it; WaitFor() returns as soon as the flag
// is up (and lowers it), or after the given time without it. Sets while nobody waits are kept as
// one, so a Set() just before the wait is never lost and many Set()s cost one wake. Waiters check
// what they wait for themselves: a wake says that something changed, not what.
class WakeEvent
{
public:
    WakeEvent() = default;
    WakeEvent(const WakeEvent&) = delete;
    WakeEvent& operator=(const WakeEvent&) = delete;

    void Set();
    // True when woken by Set(), false after the full time; a time of 0 or less only takes a flag
    // that is up.
    bool WaitFor(double seconds);

private:
    std::mutex m_Mutex;
    std::condition_variable m_Condition;
    bool m_Set = false;
};

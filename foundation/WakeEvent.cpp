/*
 * Set and WaitFor share one flag, read and written under the mutex.
 */
#include "foundation/WakeEvent.h"

#include <chrono>

void WakeEvent::Set()
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Set = true;
    }
    m_Condition.notify_all();
}

bool WakeEvent::WaitFor(double seconds)
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    // The predicate rides out spurious wakes without shortening the wait.
    if (!m_Set && seconds > 0.0)
        m_Condition.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return m_Set; });
    const bool woken = m_Set;
    m_Set = false;
    return woken;
}

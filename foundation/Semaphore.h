#pragma once

#include <semaphore.h>

// A counting semaphore that starts at 0. Waiters are woken in the order they started waiting (the
// kernel queues equal-priority waiters first in, first out); a thread that arrives while a unit
// is free takes it without queueing.
//
// Every failing operation logs "Failed to <verb> a semaphore (errno:<code>)" as an error and
// returns; the semaphore stays usable where the platform allows it. A wait interrupted by a
// signal handler is resumed, not reported.
class Semaphore
{
public:
    Semaphore();
    ~Semaphore();
    Semaphore(const Semaphore&) = delete;
    Semaphore& operator=(const Semaphore&) = delete;

    // Posts one unit, waking the longest waiter when there is one.
    void Signal();
    // Blocks until a unit is available and takes it.
    void WaitForSignal();

private:
    sem_t m_Semaphore;
};

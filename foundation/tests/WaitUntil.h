#pragma once

#include <chrono>
#include <thread>

// Waiting in a test for work that another thread, or a later step of the test's own loop, ends in
// its own time: `step` runs, then the thread sleeps a millisecond, until `done()` holds. The wait gives
// up after 60 s: that is a hang guard only (a wait that never ended would run into CTest's
// timeout and report nothing), and the checks after the wait then fail on their own. Returns
// whether `done()` held.
template <class Done, class Step>
bool WaitUntil(Done&& done, Step&& step)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done())
    {
        if (std::chrono::steady_clock::now() >= until)
            return false;
        step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// The same with nothing to do between the looks.
template <class Done>
bool WaitUntil(Done&& done)
{
    return WaitUntil(done, [] {});
}

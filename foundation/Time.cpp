#include "foundation/Time.h"

#include <time.h>

namespace
{
timespec ReadMonotonicClock()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now;
}
}

double GetMonotonicSeconds()
{
    // Initialised once, thread-safely, by the first caller.
    static const timespec s_Origin = ReadMonotonicClock();
    timespec now = ReadMonotonicClock();
    // Whole seconds are subtracted as integers so that precision does not depend on uptime.
    return (double)(now.tv_sec - s_Origin.tv_sec) + (double)(now.tv_nsec - s_Origin.tv_nsec) * 1e-9;
}

#pragma once

#include <cmath>
#include <time.h>

// Pure helpers behind Thread::Sleep and Thread::SetPriority, kept apart so they can be checked
// without sleeping or changing real scheduling parameters.

// The duration Thread::Sleep waits: whole seconds rounded towards minus infinity, the remainder
// truncated to whole microseconds and expressed in nanoseconds.
inline timespec ThreadSleepDuration(double seconds)
{
    double whole = std::floor(seconds);
    long microseconds = (long)((seconds - whole) * 1000000.0);
    timespec duration;
    duration.tv_sec = (time_t)whole;
    duration.tv_nsec = microseconds * 1000;
    return duration;
}

// The scheduler priority for a priority level within the thread's policy range: 4 is the
// maximum, 2 the thread's default, 1 halfway between minimum and default, anything else the
// minimum.
inline int SchedulerPriorityForLevel(int level, int minimum, int maximum, int defaultPriority)
{
    switch (level)
    {
    case 4:
        return maximum;
    case 2:
        return defaultPriority;
    case 1:
        return minimum + (defaultPriority - minimum) / 2;
    default:
        return minimum;
    }
}

/*
 * Checks that host ticks are nanoseconds of the monotonic clock, by reading that clock before and
 * after, and that the timebase can be replaced and restored.
 */
#include <gtest/gtest.h>

#include <time.h>

#include "platform/host/HostTime.h"

TEST(HostTime, TicksAreMonotonicNanoseconds)
{
    timespec before;
    clock_gettime(CLOCK_MONOTONIC, &before);
    uint64_t ticks = GetHostAbsoluteTime();
    timespec after;
    clock_gettime(CLOCK_MONOTONIC, &after);
    uint64_t lo = (uint64_t)before.tv_sec * 1000000000ull + before.tv_nsec;
    uint64_t hi = (uint64_t)after.tv_sec * 1000000000ull + after.tv_nsec;
    EXPECT_LE(lo, ticks);
    EXPECT_LE(ticks, hi);
    EXPECT_LE(ticks, GetHostAbsoluteTime());
}

TEST(HostTime, TimebaseIsNativeUntilInjected)
{
    HostTimebase native = GetHostTimebase();
    EXPECT_EQ(1u, native.numer);
    EXPECT_EQ(1u, native.denom);

    SetHostTimebase(125, 3);
    EXPECT_EQ(125u, GetHostTimebase().numer);
    EXPECT_EQ(3u, GetHostTimebase().denom);

    // Zeros bring back the native 1/1; the timebase outlives this test, so it must end restored.
    SetHostTimebase(0, 0);
    EXPECT_EQ(1u, GetHostTimebase().numer);
    EXPECT_EQ(1u, GetHostTimebase().denom);
}

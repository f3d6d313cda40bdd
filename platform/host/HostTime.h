#pragma once

#include <cstdint>

// Stand-in for the device's absolute tick clock and its timebase.
//
// Ticks are CLOCK_MONOTONIC nanoseconds, so the native timebase is 1/1. Tests may inject another
// timebase to exercise tick conversion with other ratios; the tick count itself is not affected.
// Dependencies: POSIX clock_gettime only. Safe to call from any thread.

struct HostTimebase
{
    uint32_t numer;
    uint32_t denom;
};

// Monotonic ticks since an arbitrary origin; never fails.
uint64_t GetHostAbsoluteTime();

// The tick timebase: nanoseconds = ticks × numer ÷ denom.
HostTimebase GetHostTimebase();

// Replaces the timebase answered by GetHostTimebase; a denominator of 0 restores the native one.
void SetHostTimebase(uint32_t numer, uint32_t denom);

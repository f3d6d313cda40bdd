/*
 * Reads the monotonic clock and shares an injected timebase as one atomic word, so readers never
 * see numer and denom from different calls.
 */
#include "platform/host/HostTime.h"

#include <time.h>

#include <atomic>

namespace
{
// numer in the high word, denom in the low word; 0 means native.
std::atomic<uint64_t> g_Injected{0};
}

uint64_t GetHostAbsoluteTime()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (uint64_t)now.tv_sec * 1000000000ull + (uint64_t)now.tv_nsec;
}

HostTimebase GetHostTimebase()
{
    uint64_t packed = g_Injected.load(std::memory_order_acquire);
    if (packed == 0)
        return HostTimebase{1, 1};
    return HostTimebase{(uint32_t)(packed >> 32), (uint32_t)packed};
}

void SetHostTimebase(uint32_t numer, uint32_t denom)
{
    // For 125/3 the word is 0x7D00000003; a nonzero denom keeps it distinct from 0.
    uint64_t packed = denom == 0 ? 0 : ((uint64_t)numer << 32) | denom;
    g_Injected.store(packed, std::memory_order_release);
}

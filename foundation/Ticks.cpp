#include "foundation/Ticks.h"

#include <atomic>

#include "foundation/detail/TicksTimebase.h"
#include "platform/host/HostTime.h"

namespace
{
// numer in the high word, denom in the low word; 0 until read. Concurrent first uses read the
// same values, so no lock is needed.
std::atomic<uint64_t> g_Timebase{0};

uint64_t Timebase()
{
    uint64_t packed = g_Timebase.load(std::memory_order_relaxed);
    if (packed == 0)
    {
        HostTimebase timebase = GetHostTimebase();
        packed = ((uint64_t)timebase.numer << 32) | timebase.denom;
        g_Timebase.store(packed, std::memory_order_relaxed);
    }
    return packed;
}
}

uint64_t TicksToNanoseconds(uint64_t ticks)
{
    uint64_t packed = Timebase();
    uint64_t numer = packed >> 32;
    uint64_t denom = (uint32_t)packed;
    return ticks * numer / denom;
}

void ResetTicksTimebase()
{
    g_Timebase.store(0, std::memory_order_relaxed);
}

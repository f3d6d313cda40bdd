#pragma once

#include <cstdint>

// Converts the platform's monotonic tick count to nanoseconds: ticks × numerator ÷ denominator,
// in 64-bit unsigned arithmetic (the product wraps modulo 2^64 before the division). The
// timebase is queried from the platform once, on first use, and kept for the process's life.
uint64_t TicksToNanoseconds(uint64_t ticks);

/*
 * Checks the conversion from ticks to nanoseconds, ticks * numerator / denominator, under a host
 * timebase the tests replace. The ratio is kept from its first use, so a new timebase counts only
 * after a reset. TearDown therefore does both, so no ratio leaks into the next test.
 */
#include <gtest/gtest.h>

#include "foundation/Ticks.h"
#include "foundation/detail/TicksTimebase.h"
#include "platform/host/HostTime.h"

class Ticks : public ::testing::Test
{
protected:
    void TearDown() override
    {
        SetHostTimebase(0, 0);
        ResetTicksTimebase();
    }
};

TEST_F(Ticks, ConvertsWithTheTimebaseRatio)
{
    SetHostTimebase(125, 3);
    ResetTicksTimebase();
    EXPECT_EQ(125u, TicksToNanoseconds(3));
    EXPECT_EQ(0u, TicksToNanoseconds(0));
    // 125 / 3 is 41.67; the fraction is dropped.
    EXPECT_EQ(41u, TicksToNanoseconds(1));
    EXPECT_EQ(125000000000ull, TicksToNanoseconds(3000000000ull));
}

TEST_F(Ticks, ProductWrapsBeforeTheDivision)
{
    SetHostTimebase(4, 2);
    ResetTicksTimebase();
    // Times 4 this is 2^64 + 4, which wraps to 4; 4 / 2 = 2.
    const uint64_t ticks = 0x4000000000000001ull;
    EXPECT_EQ((uint64_t)(ticks * 4) / 2, TicksToNanoseconds(ticks));
    EXPECT_EQ(2u, TicksToNanoseconds(ticks));
}

TEST_F(Ticks, TimebaseIsReadOnceAndKept)
{
    SetHostTimebase(0, 0);
    ResetTicksTimebase();
    EXPECT_EQ(1000u, TicksToNanoseconds(1000));
    SetHostTimebase(2, 1);
    EXPECT_EQ(1000u, TicksToNanoseconds(1000));
}

TEST_F(Ticks, NativeTicksAreNanoseconds)
{
    uint64_t a = GetHostAbsoluteTime();
    uint64_t b = GetHostAbsoluteTime();
    EXPECT_LE(TicksToNanoseconds(a), TicksToNanoseconds(b));
    EXPECT_EQ(b - a, TicksToNanoseconds(b) - TicksToNanoseconds(a));
}

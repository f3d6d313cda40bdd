#pragma once

#include <gtest/gtest.h>

#include "animation/kinerva/Math.h"

namespace kinerva_test
{
// Normalisation goes through the processor's reciprocal-square-root estimate, so a normalised
// value can differ from the exact one in its last bits from one processor model to the next. These
// checks allow that much and no more (a few units in the last place of values near 1).
constexpr float kLastBits = 4e-7f;

inline void ExpectNear4(const float4& expected, const float4& actual, float tolerance = kLastBits)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
    EXPECT_NEAR(expected.w, actual.w, tolerance);
}

inline void ExpectNearXform(const xform& expected, const xform& actual, float tolerance = kLastBits)
{
    ExpectNear4(expected.t, actual.t, tolerance);
    ExpectNear4(expected.q, actual.q, tolerance);
    ExpectNear4(expected.s, actual.s, tolerance);
}
}  // namespace kinerva_test

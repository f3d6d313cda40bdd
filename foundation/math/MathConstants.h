#pragma once

// Float constants shared by the maths routines. Values are the single-precision roundings the
// routines are defined with (π is 3.1415927f, 2π 6.2831855f).

constexpr float kPI = 3.14159265358979323846f;
constexpr float kTwoPI = 6.28318530717958647692f;
constexpr float kHalfPI = 1.57079632679489661923f;
constexpr float kThreeHalvesPI = 4.71238898038468985769f;

// Below this length a vector counts as zero (look directions, rotations between vectors,
// orthonormal pairs, stable normalisation).
constexpr float kVectorEpsilon = 0.00001f;

#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
#define QUARN_KINERVA_SSE 1
#endif

#include "animation/MuscleClip.h"

// The animator runtime's vector and transform operations on float4 (x, y, z, w) and xform
// (translation, rotation quaternion x y z w, per-axis scale). A point p maps to
// t + QuatRotate(q, s * p); a child's global transform is XformMul(parent global, child local).
// Normalization uses a reciprocal square root estimate with two Newton steps, so results agree
// with an exact normalization to float precision, not bit for bit.

namespace kinerva
{
inline float4 operator+(const float4& a, const float4& b) { return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; }
inline float4 operator-(const float4& a, const float4& b) { return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w}; }
inline float4 operator*(const float4& a, const float4& b) { return {a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w}; }
inline float4 operator*(const float4& a, float s) { return {a.x * s, a.y * s, a.z * s, a.w * s}; }
inline float4 operator*(float s, const float4& a) { return a * s; }
inline float4 operator-(const float4& a) { return {-a.x, -a.y, -a.z, -a.w}; }

inline float Dot4(const float4& a, const float4& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }

// +1 or -1 from the sign bit (so -0 gives -1).
inline float SignOf(float v) { return std::signbit(v) ? -1.0f : 1.0f; }

inline float Rsqrt(float d)
{
#if QUARN_KINERVA_SSE
    float r = _mm_cvtss_f32(_mm_rsqrt_ss(_mm_set_ss(d)));
#else
    float r = 1.0f / std::sqrt(d);
#endif
    r = r * (3.0f - d * r * r) * 0.5f;
    r = r * (3.0f - d * r * r) * 0.5f;
    return r;
}

// Lane-wise 1/v; a lane of 0 gives infinity (the clamped estimate doubles to overflow), never NaN.
inline float SafeReciprocal(float v)
{
    const float kMax = 3.4028234663852886e38f;
#if QUARN_KINERVA_SSE
    float r = _mm_cvtss_f32(_mm_rcp_ss(_mm_set_ss(v)));
#else
    float r = 1.0f / v;
#endif
    r = r < -kMax ? -kMax : (r > kMax ? kMax : r);
    r = r * (2.0f - v * r);
    r = r < -kMax ? -kMax : (r > kMax ? kMax : r);
    return r * (2.0f - v * r);
}
inline float4 SafeReciprocal(const float4& v)
{
    return {SafeReciprocal(v.x), SafeReciprocal(v.y), SafeReciprocal(v.z), SafeReciprocal(v.w)};
}

inline float4 QuatIdentity() { return {0, 0, 0, 1}; }
inline xform XformIdentity() { return xform(); }

inline float4 QuatMul(const float4& a, const float4& b)
{
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}
inline float4 QuatConj(const float4& q) { return q * float4(-1, -1, -1, 1); }
inline float4 QuatNormalize(const float4& q) { return q * Rsqrt(Dot4(q, q)); }

inline float4 QuatRotate(const float4& q, const float4& v)
{
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    const float m00 = 2 * (w * w + x * x) - 1, m01 = 2 * (x * y - w * z), m02 = 2 * (x * z + w * y);
    const float m10 = 2 * (x * y + w * z), m11 = 2 * (w * w + y * y) - 1, m12 = 2 * (y * z - w * x);
    const float m20 = 2 * (x * z - w * y), m21 = 2 * (y * z + w * x), m22 = 2 * (w * w + z * z) - 1;
    return {m00 * v.x + m01 * v.y + m02 * v.z, m10 * v.x + m11 * v.y + m12 * v.z, m20 * v.x + m21 * v.y + m22 * v.z,
            v.w};
}

// The rotation q scaled to the fraction w (0 gives the identity, 1 gives q normalized).
inline float4 QuatWeight(const float4& q, float w) { return QuatNormalize({w * q.x, w * q.y, w * q.z, q.w}); }

// Sign-corrected normalized lerp; for 0 < w < 1 (callers copy b for w >= 1).
inline float4 QuatBlend(const float4& a, const float4& b, float w)
{
    const float sign = SignOf(Dot4(a, b));
    return QuatNormalize(a + w * (sign * b - a));
}

// Adds w * q to a running sum of rotations, flipped when it points away from the sum so far.
inline void AccumulateQuat(float4& acc, const float4& q, float w)
{
    acc = acc + (Dot4(acc, q) < 0 ? -w : w) * q;
}

inline float ScaleWeight(float s, float w) { return SignOf(s) * std::pow(std::fabs(s), w); }
inline float4 ScaleWeight(const float4& s, float w)
{
    return {ScaleWeight(s.x, w), ScaleWeight(s.y, w), ScaleWeight(s.z, w), ScaleWeight(s.w, w)};
}
inline float ScaleBlend(float a, float b, float w)
{
    return SignOf(w > 0.5f ? b : a) * std::pow(std::fabs(a), 1 - w) * std::pow(std::fabs(b), w);
}
inline float4 ScaleBlend(const float4& a, const float4& b, float w)
{
    return {ScaleBlend(a.x, b.x, w), ScaleBlend(a.y, b.y, w), ScaleBlend(a.z, b.z, w), ScaleBlend(a.w, b.w, w)};
}

inline xform MakeXform(const float4& t, const float4& q, const float4& s)
{
    xform x;
    x.t = t;
    x.q = q;
    x.s = s;
    return x;
}

inline xform XformMul(const xform& a, const xform& b)
{
    return MakeXform(a.t + QuatRotate(a.q, a.s * b.t), QuatNormalize(QuatMul(a.q, b.q)), a.s * b.s);
}
// a in b's frame, ignoring b's scale.
inline xform XformRelativeTo(const xform& a, const xform& b)
{
    const float4 inverse = QuatConj(b.q);
    return MakeXform(QuatRotate(inverse, a.t - b.t), QuatNormalize(QuatMul(inverse, a.q)), float4(1, 1, 1, 1));
}
inline xform XformWeight(const xform& x, float w) { return MakeXform(x.t * w, QuatWeight(x.q, w), ScaleWeight(x.s, w)); }
inline xform XformBlend(const xform& a, const xform& b, float w)
{
    return MakeXform(a.t + w * (b.t - a.t), QuatBlend(a.q, b.q, w), ScaleBlend(a.s, b.s, w));
}
}  // namespace kinerva

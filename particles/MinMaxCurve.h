#pragma once

#include <cstdint>
#include <utility>

#include "core/serialize/SerializeTraits.h"
#include "core/serialize/TypeTree.h"
#include "foundation/math/AnimationCurve.h"
#include "foundation/math/Gradient.h"
#include "core/serialize/CurveTransfer.h"
#include "scripting/CurveGradientTransfer.h"

// The particle system's animatable values: a constant, a curve over normalised time, or a random
// choice (fixed per particle) between two constants or two curves, with the fast polynomial forms
// small curves are turned into so that evaluation, integration and range queries never search keys.

// Up to three real roots of a x^3 + b x^2 + c x + d; returns how many were written to roots.
int SolveCubic(float a, float b, float c, float d, float roots[3]);

// (scale, offset) mapping a to 0 and b to 1: v * scale + offset.
std::pair<float, float> RangeToUnitScaleOffset(float a, float b);

// Two cubics: segment 0 in x = t for t <= splitTime, segment 1 in x = t - splitTime after it.
struct TwoSegmentPolynomial
{
    float segment[2][4];  // a, b, c, d
    float splitTime;
    float integralAtSplit;

    TwoSegmentPolynomial();

    // Builds from a curve of at most three keys spanning [0, 1] (within 1e-4), all coefficients
    // times scale; false (form unchanged) for any other curve.
    bool Build(const AnimationCurve& curve, float scale);

    float Evaluate(float t) const
    {
        if (t <= splitTime)
            return Horner(segment[0], t);
        return Horner(segment[1], t - splitTime);
    }

    // Turn the coefficients into those of the integral (divided by 4, 3, 2, 1) or the double
    // integral (20, 12, 6, 2); integralAtSplit keeps segment 0's integral up to splitTime.
    void Integrate();
    void DoubleIntegrate();
    // Values of an integrated or double-integrated form at t.
    float EvaluateIntegral(float t) const;
    float EvaluateDoubleIntegral(float t) const;

    static float Horner(const float s[4], float x) { return s[3] + x * (s[2] + x * (s[1] + x * s[0])); }
};

// Up to eight cubics, segment i covering [end of i - 1, end of i) in x = t - its start.
struct SegmentedPolynomial
{
    static constexpr int kMaxSegments = 8;

    float coeff[kMaxSegments][4];
    float firstPrefix[kMaxSegments];
    float secondPrefix[kMaxSegments];
    float segmentEnd[kMaxSegments];
    int segmentCount;

    SegmentedPolynomial();

    // Leading and trailing constant segments where the keys do not start at 0 or end at 1; the
    // last segment ends at 1.01. False (form left with one zero segment) above eight segments.
    bool Build(const AnimationCurve& curve, float scale);

    int FindSegment(float t) const;
    float SegmentStart(int i) const { return i == 0 ? 0.0f : segmentEnd[i - 1]; }
    float Evaluate(float t) const;

    void Integrate();
    void DoubleIntegrate();
    float EvaluateIntegral(float t) const;
    float EvaluateDoubleIntegral(float t) const;

private:
    // First and second prefix integrals from the current (not yet integrated) coefficients.
    void ComputePrefixes();
};

// The number of segments the segmented form needs for a curve (an empty curve counts one).
int CountCurveSegments(const AnimationCurve& curve);

enum MinMaxCurveState
{
    kMMCScalar = 0,
    kMMCCurve = 1,
    kMMCTwoCurves = 2,
    kMMCTwoConstants = 3,
};

class MinMaxCurve
{
public:
    TwoSegmentPolynomial maxForm;
    TwoSegmentPolynomial minForm;
    float scalar;
    int16_t minMaxState;
    bool isOptimized;
    AnimationCurve maxCurve;
    AnimationCurve minCurve;

    MinMaxCurve();

    // The value at normalised time t with the particle's random fraction r. A single optimised
    // curve is one cubic (both forms hold the same curve, so r has no effect).
    float Evaluate(float t, float r)
    {
        if (minMaxState == kMMCScalar)
            return scalar;
        if (minMaxState == kMMCCurve && isOptimized)
            return maxForm.Evaluate(t);
        return EvaluateSlow(t, r);
    }

    // Rebuilds both fast forms with scale scalar; true only when both curves fit.
    bool BuildOptimizedForm();
    // A new scalar, the forms rebuilt; isOptimized is kept (a scale never changes whether a curve
    // fits).
    void SetScalar(float value);

    bool UsesMinCurve() const { return minMaxState == kMMCTwoCurves || minMaxState == kMMCTwoConstants; }
    bool FitsSegmentedForm() const;

    // Value range over the curves' keys and the extrema inside their spans, times scalar.
    std::pair<float, float> GetRange() const;
    // Ranges over t in [0, 1] of the integral and of the double integral of the value.
    std::pair<float, float> GetIntegralRange() const;
    std::pair<float, float> GetDoubleIntegralRange() const;

    static const char* GetTypeString() { return "MinMaxCurve"; }
    static constexpr bool kMightContainPPtr = false;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    float EvaluateSlow(float t, float r) noexcept;
    template <class RangeOf>
    std::pair<float, float> JoinFormRanges(RangeOf rangeOf) const;
};

// The integral (or, with twice, the double integral) from 0 to t of a curve's value, for the
// closed-form replay: both bounds prepared once per call, then evaluated per particle and mixed by
// the particle's fraction r as the curve itself is. Constants integrate to c t (c t^2 / 2), an
// optimised curve through its two cubics, any other curve through segmented forms built from it.
class MinMaxCurveIntegral
{
public:
    MinMaxCurveIntegral(const MinMaxCurve& curve, bool twice);

    float Evaluate(float t, float r) const
    {
        float lo, hi;
        switch (m_Form)
        {
            case kConstants:
                lo = m_MinConstant * (m_Twice ? t * t * 0.5f : t);
                hi = m_MaxConstant * (m_Twice ? t * t * 0.5f : t);
                break;
            case kTwoSegments:
                lo = m_Twice ? m_MinTwo.EvaluateDoubleIntegral(t) : m_MinTwo.EvaluateIntegral(t);
                hi = m_Twice ? m_MaxTwo.EvaluateDoubleIntegral(t) : m_MaxTwo.EvaluateIntegral(t);
                break;
            default:
                lo = m_Twice ? m_MinSegments.EvaluateDoubleIntegral(t) : m_MinSegments.EvaluateIntegral(t);
                hi = m_Twice ? m_MaxSegments.EvaluateDoubleIntegral(t) : m_MaxSegments.EvaluateIntegral(t);
                break;
        }
        return (1.0f - r) * lo + r * hi;
    }
    // Whether the particle's fraction changes the value (two curves or two constants).
    bool UsesFraction() const { return m_UsesFraction; }

private:
    enum Form
    {
        kConstants,
        kTwoSegments,
        kSegmented,
    };
    Form m_Form;
    bool m_Twice;
    bool m_UsesFraction;
    float m_MinConstant = 0.0f, m_MaxConstant = 0.0f;
    TwoSegmentPolynomial m_MinTwo, m_MaxTwo;
    SegmentedPolynomial m_MinSegments, m_MaxSegments;
};

enum MinMaxGradientState
{
    kMMGColor = 0,
    kMMGGradient = 1,
    kMMGRandomBetweenTwoColors = 2,
    kMMGRandomBetweenTwoGradients = 3,
};

class MinMaxGradient
{
public:
    Gradient maxGradient;
    Gradient minGradient;
    PackedColorRGBA minColor;
    PackedColorRGBA maxColor;
    int16_t minMaxState;

    MinMaxGradient();

    // The colour at normalised time t with the particle's 8-bit random weight r8 (0..255).
    PackedColorRGBA Evaluate(float t, uint32_t r8) const
    {
        if (minMaxState == kMMGColor)
            return maxColor;
        return EvaluateSlow(t, r8);
    }
    // Evaluate for the states other than one colour.
    PackedColorRGBA EvaluateSlow(float t, uint32_t r8) const;
    // The segment tables of maxGradient and, in mode 3, of minGradient.
    void PrepareTables(GradientSegmentTable& maxTable, GradientSegmentTable& minTable) const;

    static const char* GetTypeString() { return "MinMaxGradient"; }
    static constexpr bool kMightContainPPtr = false;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// min + ((max - min) * w) >> 8 per channel; w = 0 gives min exactly.
PackedColorRGBA BlendPackedColor(PackedColorRGBA min, PackedColorRGBA max, uint32_t w);

namespace particle_transfer
{
template <class TransferFunction>
void TransferGradient(Gradient& gradient, const char* name, TransferFunction& transfer)
{
    if constexpr (TransferFunction::kIsTypeTree)
    {
        transfer.BeginNode(name, "GradientNEW", &gradient, kNoTransferFlags);
        managed_transfer::TransferGradient(gradient, transfer);
        transfer.EndNode();
    }
    else
        managed_transfer::TransferGradient(gradient, transfer);
}
}  // namespace particle_transfer

template <class TransferFunction>
void MinMaxCurve::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(scalar, "scalar");
    TransferAnimationCurveNode(maxCurve, "maxCurve", transfer);
    TransferAnimationCurveNode(minCurve, "minCurve", transfer);
    transfer.Transfer(minMaxState, "minMaxState");
    transfer.Align();
    if constexpr (TransferFunction::kIsReading)
        isOptimized = BuildOptimizedForm();
}

template <class TransferFunction>
void MinMaxGradient::Transfer(TransferFunction& transfer)
{
    particle_transfer::TransferGradient(maxGradient, "maxGradient", transfer);
    particle_transfer::TransferGradient(minGradient, "minGradient", transfer);
    transfer.Transfer(minColor, "minColor");
    transfer.Transfer(maxColor, "maxColor");
    transfer.Transfer(minMaxState, "minMaxState");
    transfer.Align();
}

/*
 * Evaluates, bounds and integrates curves and colour gradients, many of them blended between a
 * minimum and a maximum side by a random fraction. Curve keys become cubics in time local to each
 * span: two cubics for short curves covering 0 to 1, or a longer list of segments for others. The
 * curve's scalar is multiplied into these forms, so a change of keys, scalar or state calls for a
 * rebuild. Integrating overwrites a form's coefficients, which is why ranges and
 * MinMaxCurveIntegral work on copies and integrate each copy once.
 */
#include "particles/MinMaxCurve.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>

namespace
{
constexpr float kInfinity = std::numeric_limits<float>::infinity();
// Lies past 1 so that t = 1 is still inside the last segment's half-open span.
constexpr float kSegmentedLastEnd = 1.01f;

// Roots of a x^2 + b x + c, a below 1e-5 in magnitude counting as linear (when b is not).
int SolveQuadratic(float a, float b, float c, float* roots)
{
    // Returns the number of roots written, in no fixed order. When a and b are both tiny the
    // function is treated as constant and has no roots, even if c is 0.
    if (std::fabs(a) < 1e-5f)
    {
        if (std::fabs(b) > 1e-5f)
        {
            roots[0] = -c / b;
            return 1;
        }
        return 0;
    }
    // A discriminant of 0 gives the same root twice, which does no harm to a range. For x^2 - 3x +
    // 2 it is 1 and the roots are 2 and 1.
    const float disc = b * b - 4.0f * a * c;
    if (disc < 0.0f)
        return 0;
    const float s = std::sqrt(disc);
    roots[0] = (-b + s) / (2.0f * a);
    roots[1] = (-b - s) / (2.0f * a);
    return 2;
}

void Include(std::pair<float, float>& range, float v)
{
    // The two tests are independent because the first value put into an empty range (infinity,
    // -infinity) must set both ends. Not a number changes neither.
    if (v < range.first)
        range.first = v;
    if (v > range.second)
        range.second = v;
}

void Join(std::pair<float, float>& range, const std::pair<float, float>& other)
{
    Include(range, other.first);
    Include(range, other.second);
}

// Range of one curve's values: the first key, the turning points inside each span and each span's
// end.
void IncludeCurveRange(const AnimationCurve& curve, std::pair<float, float>& range)
{
    const int n = curve.GetKeyCount();
    // A curve without keys leaves the range as it was.
    if (n == 0)
        return;
    const float first = curve.GetKey(0).value;
    Include(range, first);
    // A flat curve (every key at the first one's finite value, no slope into or out of a span:
    // the usual curve of a constant) has spans whose cubic is that value and whose derivative
    // has no root; the walk below would include nothing else.
    bool flat = std::isfinite(first);
    // With a single key the loop does not run, so a finite value counts as flat.
    for (int i = 0; flat && i + 1 < n; ++i)
    {
        const auto& lhs = curve.GetKey(i);
        const auto& rhs = curve.GetKey(i + 1);
        flat = rhs.value == first && lhs.outSlope == 0.0f && rhs.inSlope == 0.0f;
    }
    if (flat)
        return;
    for (int i = 0; i + 1 < n; ++i)
    {
        float s[4];
        curve.GetSpanPolynomial(s, i, i + 1, 0.0f);
        const float length = curve.GetKey(i + 1).time - curve.GetKey(i).time;
        float roots[2];
        // The derivative of a x^3 + b x^2 + c x + d has the coefficients 3a, 2b and c. Its roots
        // are in time since the span's left key, hence the test against 0 and the span's length: a
        // root outside belongs to the cubic but not to the curve.
        const int count = SolveQuadratic(3.0f * s[0], 2.0f * s[1], s[2], roots);
        for (int k = 0; k < count; ++k)
            if (roots[k] >= 0.0f && roots[k] < length)
                Include(range, TwoSegmentPolynomial::Horner(s, roots[k]));
        Include(range, TwoSegmentPolynomial::Horner(s, length));
    }
}

// Extrema of an integrated cubic (coefficients already divided) on [start, end): where its
// derivative, the original cubic, vanishes.
void IncludeIntegralExtrema(const float s[4], float start, float end, float valueAtStart,
                            std::pair<float, float>& range)
{
    float roots[3];
    // Multiplying by 4, 3 and 2 undoes the division made by Integrate and gives back the original
    // cubic.
    const int count = SolveCubic(4.0f * s[0], 3.0f * s[1], 2.0f * s[2], s[3], roots);
    for (int k = 0; k < count; ++k)
    {
        // Roots are local to the segment; start moves them to curve time for the test. The value
        // at a root is the integral up to the segment's start plus the part inside it.
        const float t = roots[k] + start;
        if (t >= start && t < end)
            Include(range, valueAtStart + roots[k] * TwoSegmentPolynomial::Horner(s, roots[k]));
    }
}

// The form is taken by value, so integrating it leaves the caller's copy usable. The range starts
// at (0, 0) because the integral at t = 0 is 0.
template <class Form>
std::pair<float, float> IntegralRange(Form form)
{
    form.Integrate();
    std::pair<float, float> range(0.0f, 0.0f);
    form.IncludeIntegralRange(range);
    return range;
}

// Samples the double integral at 0.05, 0.10 and so on up to 1 instead of solving for its extrema,
// so the range is that of the samples and a peak between two of them is not seen.
template <class Form>
std::pair<float, float> DoubleIntegralRange(Form form)
{
    form.DoubleIntegrate();
    std::pair<float, float> range(0.0f, 0.0f);
    for (int i = 1; i <= 20; ++i)
        Include(range, form.EvaluateDoubleIntegral((float)i * 0.05f));
    return range;
}

// The integral of a cubic with integrated coefficients at x.
inline float IntegratedAt(const float s[4], float x)
{
    // The divided coefficients leave one factor x out: x * (a/4 x^3 + b/3 x^2 + c/2 x + d) is the
    // integral.
    return x * TwoSegmentPolynomial::Horner(s, x);
}
inline float DoubleIntegratedAt(const float s[4], float x)
{
    return x * x * TwoSegmentPolynomial::Horner(s, x);
}

// The integral and the double integral from 0 to x of the cubic a x^3 + b x^2 + c x + d.
inline float CubicIntegral(const float s[4], float x)
{
    // Takes the original coefficients, so it must run before DivideCoefficients. For 2x + 1 up to
    // x = 2 it gives 2 * (1 + 2 * 1) = 6.
    return x * (s[3] + x * (s[2] / 2.0f + x * (s[1] / 3.0f + x * s[0] / 4.0f)));
}
inline float CubicDoubleIntegral(const float s[4], float x)
{
    // Also for undivided coefficients; the divisors 2, 6, 12 and 20 come from integrating each
    // power twice. For 2x + 1 up to x = 2 it gives 4 * (1/2 + 2 * 2/6), about 4.67.
    return x * x * (s[3] / 2.0f + x * (s[2] / 6.0f + x * (s[1] / 12.0f + x * s[0] / 20.0f)));
}

// Works in place and keeps no mark of it, so a second call on the same coefficients would divide
// them again.
void DivideCoefficients(float s[4], float da, float db, float dc, float dd)
{
    s[0] /= da;
    s[1] /= db;
    s[2] /= dc;
    s[3] /= dd;
}

// The two forms' copies with their integral extrema (a form type needs this to use IntegralRange).
struct TwoSegmentRange : TwoSegmentPolynomial
{
    explicit TwoSegmentRange(const TwoSegmentPolynomial& p) : TwoSegmentPolynomial(p) {}
    void IncludeIntegralRange(std::pair<float, float>& range) const
    {
        // Needs Integrate to have run, since both the coefficients and integralAtSplit are read in
        // their integrated form.
        const float split = splitTime;
        IncludeIntegralExtrema(segment[0], 0.0f, split, 0.0f, range);
        // The extrema search leaves out a segment's end, so the end is included separately.
        Include(range, EvaluateIntegral(split));
        if (split < 1.0f)
        {
            IncludeIntegralExtrema(segment[1], split, 1.0f, integralAtSplit, range);
            Include(range, EvaluateIntegral(1.0f));
        }
    }
};

struct SegmentedRange : SegmentedPolynomial
{
    explicit SegmentedRange(const SegmentedPolynomial& p) : SegmentedPolynomial(p) {}
    void IncludeIntegralRange(std::pair<float, float>& range) const
    {
        // The range is over [0, 1]: the last segment's end (1.01) is cut back to 1.
        for (int i = 0; i < segmentCount; ++i)
        {
            const float start = SegmentStart(i);
            const float end = std::min(segmentEnd[i], 1.0f);
            // Skips a segment that starts after 1, and one whose end is not a number, as that
            // fails the comparison too.
            if (!(end >= start))
                continue;
            IncludeIntegralExtrema(coeff[i], start, end, firstPrefix[i], range);
            Include(range, firstPrefix[i] + IntegratedAt(coeff[i], end - start));
        }
    }
};

inline float SegmentLength(float start, float end)
{
    const float length = end - start;
    return (length >= 0.0f) ? length : 0.0f;  // NaN fails the test and counts as 0 too
}
}  // namespace

int SolveCubic(float a, float b, float c, float d, float roots[3])
{
    // Below this size a is dropped, which also avoids dividing by it; at most two roots come back
    // then.
    if (std::fabs(a) < 1e-4f)
        return SolveQuadratic(b, c, d, roots);

    // Substituting x = y - s removes the square term and leaves y^3 + 3p y + 2q = 0. Doubles limit
    // the loss from subtracting nearly equal terms.
    const double A = (double)b / a, B = (double)c / a, C = (double)d / a;
    const double s = A / 3.0;
    const double p = B / 3.0 - s * s;
    const double q = s * s * s - B * s / 2.0 + C / 2.0;
    const double disc = p * p * p + q * q;
    double root;
    // A discriminant of 0 or more lets Cardano's formula give a real root directly. Below 0 there
    // are three real roots and the formula would need complex numbers, so the cosine form is used.
    if (disc >= 0.0)
    {
        const double sq = std::sqrt(disc);
        root = std::cbrt(-q + sq) + std::cbrt(-q - sq) - s;
    }
    else
    {
        // A negative discriminant means p^3 < -q^2, so p is negative and r is a real number above
        // 0.
        const double r = std::sqrt(-p);
        double cosAngle = -q / (r * r * r);
        // Rounding can push the quotient just outside [-1, 1], where acos returns not a number.
        cosAngle = cosAngle < -1.0 ? -1.0 : (cosAngle > 1.0 ? 1.0 : cosAngle);
        root = 2.0 * r * std::cos(std::acos(cosAngle) / 3.0) - s;
    }
    roots[0] = (float)root;

    // The quadratic left after dividing out (x - root).
    const float r0 = roots[0];
    // Synthetic division by the root found. For x^3 - 6x^2 + 11x - 6 the first root is 3, leaving
    // x^2 - 3x + 2 with the roots 2 and 1.
    const float qb = b + a * r0;
    const float qc = c + qb * r0;
    return 1 + SolveQuadratic(a, qb, qc, roots + 1);
}

std::pair<float, float> RangeToUnitScaleOffset(float a, float b)
{
    // Gives the pair that maps a to 0 and b to 1 as x * scale + offset. For 2 and 4 it is 0.5 and
    // -1. The two ends must differ.
    const float scale = 1.0f / (b - a);
    return std::pair<float, float>(scale, -a * scale);
}

// ---- TwoSegmentPolynomial ----

TwoSegmentPolynomial::TwoSegmentPolynomial() : splitTime(1.0f), integralAtSplit(0.0f)
{
    std::memset(segment, 0, sizeof(segment));
}

// Accepts up to three keys; with two or three, they must start at 0 and end at 1 to within 1e-4.
// Both refusals come before the first write, so a form that returns false still holds its earlier
// cubics.
bool TwoSegmentPolynomial::Build(const AnimationCurve& curve, float scale)
{
    const int n = curve.GetKeyCount();
    if (n > 3)
        return false;
    if (n >= 2 && (std::fabs(curve.GetKey(0).time) > 1e-4f || std::fabs(curve.GetKey(n - 1).time - 1.0f) > 1e-4f))
        return false;

    splitTime = 1.0f;
    integralAtSplit = 0.0f;
    std::memset(segment, 0, sizeof(segment));
    if (n == 0)
        return true;
    if (n == 1)
    {
        // A single key is a constant wherever it lies in time, so its time is not checked.
        segment[0][3] = segment[1][3] = scale * curve.GetKey(0).value;
        return true;
    }
    curve.GetSpanPolynomial(segment[0], 0, 1, 0.0f);
    if (n == 3)
    {
        // Built from offset 0 like the first span, so segment 1 is evaluated at t - splitTime.
        curve.GetSpanPolynomial(segment[1], 1, 2, 0.0f);
        splitTime = curve.GetKey(1).time;
    }
    else
        std::memcpy(segment[1], segment[0], sizeof(segment[0]));
    for (float* s : segment)
        for (int i = 0; i < 4; ++i)
            s[i] *= scale;
    return true;
}

void TwoSegmentPolynomial::Integrate()
{
    for (float* s : segment)
        DivideCoefficients(s, 4.0f, 3.0f, 2.0f, 1.0f);
    // IntegratedAt expects divided coefficients, so this has to follow the loop.
    integralAtSplit = IntegratedAt(segment[0], splitTime);
}

void TwoSegmentPolynomial::DoubleIntegrate()
{
    // Segment 0's plain integral up to the split, before the coefficients change.
    integralAtSplit = CubicIntegral(segment[0], splitTime);
    for (float* s : segment)
        DivideCoefficients(s, 20.0f, 12.0f, 6.0f, 2.0f);
}

float TwoSegmentPolynomial::EvaluateIntegral(float t) const
{
    if (t <= splitTime)
        return IntegratedAt(segment[0], t);
    return integralAtSplit + IntegratedAt(segment[1], t - splitTime);
}

float TwoSegmentPolynomial::EvaluateDoubleIntegral(float t) const
{
    if (t <= splitTime)
        return DoubleIntegratedAt(segment[0], t);
    const float x = t - splitTime;
    // Past the split the double integral is its value there, plus the area gathered so far times
    // x, plus the second segment's own part. For a constant 2 split at 0.5, t = 1 gives 0.25 + 1 *
    // 0.5 + 0.25 = 1.
    return DoubleIntegratedAt(segment[0], splitTime) + integralAtSplit * x + DoubleIntegratedAt(segment[1], x);
}

// ---- SegmentedPolynomial ----

SegmentedPolynomial::SegmentedPolynomial() : segmentCount(1)
{
    std::memset(coeff, 0, sizeof(coeff));
    std::memset(firstPrefix, 0, sizeof(firstPrefix));
    std::memset(secondPrefix, 0, sizeof(secondPrefix));
    std::memset(segmentEnd, 0, sizeof(segmentEnd));
    segmentEnd[0] = kSegmentedLastEnd;
}

// One segment per span, plus a constant one before a first key not at 0 and after a last key not
// at 1. Keys at 0.2, 0.5 and 0.8 give 4. For two or more keys Build writes exactly this many, so
// the two must change together.
int CountCurveSegments(const AnimationCurve& curve)
{
    const int n = curve.GetKeyCount();
    if (n == 0)
        return 1;
    int count = n - 1;
    if (curve.GetKey(n - 1).time != 1.0f)
        ++count;
    if (curve.GetKey(0).time != 0.0f)
        ++count;
    return count;
}

// Starts from an empty form, so a curve with too many segments returns false and leaves a form
// that is 0 everywhere.
bool SegmentedPolynomial::Build(const AnimationCurve& curve, float scale)
{
    *this = SegmentedPolynomial();
    const int n = curve.GetKeyCount();
    if (n == 0)
        return true;
    if (n == 1)
    {
        coeff[0][3] = scale * curve.GetKey(0).value;
        return true;
    }
    if (CountCurveSegments(curve) > kMaxSegments)
        return false;

    int count = 0;
    if (curve.GetKey(0).time != 0.0f)
    {
        // Only the constant term is set; the reset above left the others at 0. Keys at 0.2, 0.5
        // and 0.8 end up with the segment ends 0.2, 0.5, 0.8 and 1.01.
        coeff[count][3] = curve.GetKey(0).value;
        segmentEnd[count++] = curve.GetKey(0).time;
    }
    for (int i = 0; i + 1 < n; ++i)
    {
        curve.GetSpanPolynomial(coeff[count], i, i + 1, 0.0f);
        segmentEnd[count++] = curve.GetKey(i + 1).time;
    }
    if (curve.GetKey(n - 1).time != 1.0f)
    {
        coeff[count][3] = curve.GetKey(n - 1).value;
        segmentEnd[count++] = 1.0f;
    }
    segmentEnd[count - 1] = kSegmentedLastEnd;
    segmentCount = count;
    // Scaling comes last and covers the constant end segments too, which were stored with the
    // plain key values.
    for (int i = 0; i < count; ++i)
        for (int k = 0; k < 4; ++k)
            coeff[i][k] *= scale;
    return true;
}

int SegmentedPolynomial::FindSegment(float t) const
{
    // A time equal to a segment's end belongs to the next one. Times before the first segment use
    // segment 0, and times past the last end use the last segment, so the index is valid for any
    // t.
    for (int i = 0; i < segmentCount - 1; ++i)
        if (t < segmentEnd[i])
            return i;
    return segmentCount - 1;
}

float SegmentedPolynomial::Evaluate(float t) const
{
    const int i = FindSegment(t);
    return TwoSegmentPolynomial::Horner(coeff[i], t - SegmentStart(i));
}

void SegmentedPolynomial::ComputePrefixes()
{
    firstPrefix[0] = 0.0f;
    secondPrefix[0] = 0.0f;
    for (int i = 1; i < segmentCount; ++i)
    {
        // The prefixes hold the integrals from 0 to each segment's start and are computed from the
        // original coefficients.
        const float* s = coeff[i - 1];
        const float length = SegmentLength(SegmentStart(i - 1), segmentEnd[i - 1]);
        firstPrefix[i] = firstPrefix[i - 1] + CubicIntegral(s, length);
        // The last term is there because the area gathered before the segment keeps adding to the
        // double integral along its whole length.
        secondPrefix[i] = secondPrefix[i - 1] + CubicDoubleIntegral(s, length) + firstPrefix[i - 1] * length;
    }
}

void SegmentedPolynomial::Integrate()
{
    // Must come before the division, which destroys the coefficients the prefixes are made from.
    ComputePrefixes();
    for (int i = 0; i < segmentCount; ++i)
        DivideCoefficients(coeff[i], 4.0f, 3.0f, 2.0f, 1.0f);
}

void SegmentedPolynomial::DoubleIntegrate()
{
    // Fills both prefix arrays, and EvaluateDoubleIntegral needs both.
    ComputePrefixes();
    for (int i = 0; i < segmentCount; ++i)
        DivideCoefficients(coeff[i], 20.0f, 12.0f, 6.0f, 2.0f);
}

float SegmentedPolynomial::EvaluateIntegral(float t) const
{
    const int i = FindSegment(t);
    return firstPrefix[i] + IntegratedAt(coeff[i], t - SegmentStart(i));
}

float SegmentedPolynomial::EvaluateDoubleIntegral(float t) const
{
    const int i = FindSegment(t);
    const float x = t - SegmentStart(i);
    return secondPrefix[i] + firstPrefix[i] * x + DoubleIntegratedAt(coeff[i], x);
}

// ---- MinMaxCurve ----

namespace
{
void SetTwoKeys(AnimationCurve& curve, float value)
{
    curve.AddKey(Keyframe(0.0f, value));
    curve.AddKey(Keyframe(1.0f, value));
}
}

MinMaxCurve::MinMaxCurve() : scalar(1.0f), minMaxState(kMMCScalar), isOptimized(false)
{
    SetTwoKeys(maxCurve, 1.0f);
    SetTwoKeys(minCurve, 0.0f);
    maxForm.Build(maxCurve, 1.0f);
    minForm.Build(minCurve, 1.0f);
}

float MinMaxCurve::EvaluateSlow(float t, float r) noexcept
{
    // Only the first key of each curve counts here and t is ignored. With scalar 2, keys 1 and 3
    // and r = 0.25 the result is 0.75 * 2 + 0.25 * 6 = 3. A curve without keys counts as 0.
    if (minMaxState == kMMCTwoConstants)
    {
        const float vmin = minCurve.GetKeyCount() ? minCurve.GetKey(0).value : 0.0f;
        const float vmax = maxCurve.GetKeyCount() ? maxCurve.GetKey(0).value : 0.0f;
        return (1.0f - r) * (scalar * vmin) + r * (scalar * vmax);
    }
    // The forms already contain the scalar. With no minimum curve in use both were built from the
    // maximum curve, so the blend gives that curve's value for any r and no state test is needed.
    if (isOptimized)
        return r * maxForm.Evaluate(t) + (1.0f - r) * minForm.Evaluate(t);
    const float v = maxCurve.Evaluate(t) * scalar;
    if (minMaxState == kMMCTwoCurves)
        return r * v + (1.0f - r) * (minCurve.Evaluate(t) * scalar);
    return v;
}

bool MinMaxCurve::BuildOptimizedForm()
{
    // Both builds run before the results are combined; joining the calls with && would leave
    // minForm stale whenever maxForm does not fit. isOptimized is not set here, that is up to the
    // caller.
    const bool maxFits = maxForm.Build(maxCurve, scalar);
    const bool minFits = minForm.Build(UsesMinCurve() ? minCurve : maxCurve, scalar);
    return maxFits && minFits;
}

void MinMaxCurve::SetScalar(float value)
{
    scalar = value;
    // Whether a curve fits depends on its keys and not on the scalar, so isOptimized stays as it
    // was and the result is not needed.
    BuildOptimizedForm();
}

bool MinMaxCurve::FitsSegmentedForm() const
{
    // The segmented builds in JoinFormRanges and MinMaxCurveIntegral do not look at Build's
    // result, so this is the way to learn beforehand whether a curve fits.
    if (CountCurveSegments(maxCurve) > SegmentedPolynomial::kMaxSegments)
        return false;
    return !UsesMinCurve() || CountCurveSegments(minCurve) <= SegmentedPolynomial::kMaxSegments;
}

std::pair<float, float> MinMaxCurve::GetRange() const
{
    std::pair<float, float> range(kInfinity, -kInfinity);
    IncludeCurveRange(maxCurve, range);
    if (UsesMinCurve())
        IncludeCurveRange(minCurve, range);
    // The keys are read unscaled, so the scalar is applied once, after both curves are in.
    range.first *= scalar;
    range.second *= scalar;
    return range;
}

// rangeOf over both forms of the curve, joined: the two-cubic copies when optimised, else
// segmented forms built from the curves.
template <class RangeOf>
std::pair<float, float> MinMaxCurve::JoinFormRanges(RangeOf rangeOf) const
{
    std::pair<float, float> range;
    if (isOptimized)
    {
        range = rangeOf(maxForm);
        Join(range, rangeOf(minForm));
        return range;
    }
    // Built as locals on each call, so the curve itself stays unchanged.
    SegmentedPolynomial maxSegments, minSegments;
    maxSegments.Build(maxCurve, scalar);
    minSegments.Build(UsesMinCurve() ? minCurve : maxCurve, scalar);
    range = rangeOf(maxSegments);
    Join(range, rangeOf(minSegments));
    return range;
}

std::pair<float, float> MinMaxCurve::GetIntegralRange() const
{
    // Only the wrapper types have IncludeIntegralRange, so the form's type selects the wrapper at
    // compile time.
    return JoinFormRanges([](const auto& form) {
        if constexpr (std::is_same_v<std::decay_t<decltype(form)>, TwoSegmentPolynomial>)
            return IntegralRange(TwoSegmentRange(form));
        else
            return IntegralRange(SegmentedRange(form));
    });
}

std::pair<float, float> MinMaxCurve::GetDoubleIntegralRange() const
{
    // Sampling needs just DoubleIntegrate and EvaluateDoubleIntegral, which both forms have, so no
    // wrapper is used.
    return JoinFormRanges([](const auto& form) { return DoubleIntegralRange(form); });
}

// ---- MinMaxCurveIntegral ----

MinMaxCurveIntegral::MinMaxCurveIntegral(const MinMaxCurve& curve, bool twice)
    : m_Twice(twice), m_UsesFraction(curve.UsesMinCurve())
{
    const int state = curve.minMaxState;
    // Constants are stored as plain values with the scalar multiplied in, and no polynomial is
    // built. A single scalar fills both sides, so blending them gives it back.
    if (state == kMMCScalar || state == kMMCTwoConstants)
    {
        m_Form = kConstants;
        if (state == kMMCScalar)
            m_MinConstant = m_MaxConstant = curve.scalar;
        else
        {
            m_MinConstant = curve.scalar * (curve.minCurve.GetKeyCount() ? curve.minCurve.GetKey(0).value : 0.0f);
            m_MaxConstant = curve.scalar * (curve.maxCurve.GetKeyCount() ? curve.maxCurve.GetKey(0).value : 0.0f);
        }
        return;
    }
    if (curve.isOptimized)
    {
        m_Form = kTwoSegments;
        // Copies, because integrating the curve's own forms would spoil them for evaluation.
        m_MaxTwo = curve.maxForm;
        m_MinTwo = curve.minForm;
        if (twice)
        {
            m_MaxTwo.DoubleIntegrate();
            m_MinTwo.DoubleIntegrate();
        }
        else
        {
            m_MaxTwo.Integrate();
            m_MinTwo.Integrate();
        }
        return;
    }
    m_Form = kSegmented;
    m_MaxSegments.Build(curve.maxCurve, curve.scalar);
    // As in BuildOptimizedForm, the maximum curve stands in when no minimum is used, so both sides
    // hold the same integral.
    m_MinSegments.Build(curve.UsesMinCurve() ? curve.minCurve : curve.maxCurve, curve.scalar);
    if (twice)
    {
        m_MaxSegments.DoubleIntegrate();
        m_MinSegments.DoubleIntegrate();
    }
    else
    {
        m_MaxSegments.Integrate();
        m_MinSegments.Integrate();
    }
}

// ---- MinMaxGradient ----

MinMaxGradient::MinMaxGradient()
    : minColor(255, 255, 255, 255), maxColor(255, 255, 255, 255), minMaxState(kMMGColor)
{
}

PackedColorRGBA BlendPackedColor(PackedColorRGBA min, PackedColorRGBA max, uint32_t w)
{
    PackedColorRGBA out;
    // The difference is signed because max may be below min: 200 to 100 at weight 128 gives 200 -
    // 50 = 150. A weight of 255 stops just short of max, as 0 to 255 gives 254.
    for (int k = 0; k < 4; ++k)
        out[k] = (uint8_t)(min[k] + (((int32_t)max[k] - (int32_t)min[k]) * (int32_t)w >> 8));
    return out;
}

PackedColorRGBA MinMaxGradient::EvaluateSlow(float t, uint32_t r8) const
{
    switch (minMaxState)
    {
        case kMMGColor:
            return maxColor;
        case kMMGGradient:
            return GradientNEW::Evaluate(maxGradient, t);
        case kMMGRandomBetweenTwoColors:
            return BlendPackedColor(minColor, maxColor, r8);
        // Takes the two-gradient state and any value not listed above.
        default:
            return BlendPackedColor(GradientNEW::Evaluate(minGradient, t), GradientNEW::Evaluate(maxGradient, t), r8);
    }
}

void MinMaxGradient::PrepareTables(GradientSegmentTable& maxTable, GradientSegmentTable& minTable) const
{
    maxGradient.BuildSegmentTable(maxTable);
    // In the other states minTable is left untouched, so its contents must not be relied on then.
    if (minMaxState == kMMGRandomBetweenTwoGradients)
        minGradient.BuildSegmentTable(minTable);
}

/*
 * Evaluates keyframed curves as one cubic per pair of neighbouring keys, with keys sorted by time
 * so that they can be binary searched. Evaluate and EvaluateClamp each keep a cache holding the
 * cubic and the time span it covers; a time inside that span is answered without touching the
 * keys, and otherwise FindSegment and UpdateSegmentCache refill it. Anything that changes keys or
 * wrap modes must therefore call InvalidateCache. An infinite slope marks a stepped segment, which
 * the ApplyStepped functions turn into a hold of the left key's value.
 */
#include "foundation/math/AnimationCurve.h"

#include <cmath>
#include <limits>

namespace
{
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// Positive infinity alone marks a step; negative infinity does not.
inline bool IsStep(float slope)
{
    return slope == kInfinity;
}

// One infinite slope on either side of the segment is enough to hold it.
inline bool IsStepped(float lhsOut, float rhsIn)
{
    return IsStep(lhsOut) || IsStep(rhsIn);
}

// One stepped component holds the whole quaternion, since mixing held and interpolated components
// would not give a meaningful rotation. Vectors are stepped per axis instead.
inline bool AnyStepped(const QuaternionKeyframe& lhs, const QuaternionKeyframe& rhs)
{
    for (int i = 0; i < 4; ++i)
        if (IsStepped(lhs.outSlope[i], rhs.inSlope[i]))
            return true;
    return false;
}
}  // namespace

// Meant to run after interpolation: infinite slopes leave infinities or NaN in the result, and
// this replaces it. A segment that is not stepped keeps the value passed in.
void ApplySteppedValue(const Keyframe& lhs, const Keyframe& rhs, float& value)
{
    if (IsStepped(lhs.outSlope, rhs.inSlope))
        value = lhs.value;
}

void ApplySteppedValue(const Vector3Keyframe& lhs, const Vector3Keyframe& rhs, Vector3f& value)
{
    for (int i = 0; i < 3; ++i)
        if (IsStepped(lhs.outSlope[i], rhs.inSlope[i]))
            value[i] = lhs.value[i];
}

void ApplySteppedValue(const QuaternionKeyframe& lhs, const QuaternionKeyframe& rhs, Quaternionf& value)
{
    if (AnyStepped(lhs, rhs))
        value = lhs.value;
}

void ApplySteppedSlope(const Keyframe& lhs, const Keyframe& rhs, float& slope)
{
    if (IsStepped(lhs.outSlope, rhs.inSlope))
        slope = kInfinity;
}

void ApplySteppedSlope(const Vector3Keyframe& lhs, const Vector3Keyframe& rhs, Vector3f& slope)
{
    for (int i = 0; i < 3; ++i)
        if (IsStepped(lhs.outSlope[i], rhs.inSlope[i]))
            slope[i] = kInfinity;
}

void ApplySteppedSlope(const QuaternionKeyframe& lhs, const QuaternionKeyframe& rhs, Quaternionf& slope)
{
    for (int i = 0; i < 4; ++i)
        if (IsStepped(lhs.outSlope[i], rhs.inSlope[i]))
            slope[i] = kInfinity;
}

// Overwrites all four coefficients, because any computed from an infinite slope is unusable. The
// cached time span is left as it was, so the hold covers the same segment.
void ApplySteppedSegment(CurveSegmentCache<float>& cache, const Keyframe& lhs, const Keyframe& rhs)
{
    if (IsStepped(lhs.outSlope, rhs.inSlope))
    {
        cache.coeff[0] = cache.coeff[1] = cache.coeff[2] = 0.0f;
        cache.coeff[3] = lhs.value;
    }
}

void ApplySteppedSegment(CurveSegmentCache<Vector3f>& cache, const Vector3Keyframe& lhs, const Vector3Keyframe& rhs)
{
    for (int i = 0; i < 3; ++i)
    {
        if (IsStepped(lhs.outSlope[i], rhs.inSlope[i]))
        {
            cache.coeff[0][i] = cache.coeff[1][i] = cache.coeff[2][i] = 0.0f;
            cache.coeff[3][i] = lhs.value[i];
        }
    }
}

void ApplySteppedSegment(CurveSegmentCache<Quaternionf>& cache, const QuaternionKeyframe& lhs,
                         const QuaternionKeyframe& rhs)
{
    if (AnyStepped(lhs, rhs))
    {
        cache.coeff[0] = cache.coeff[1] = cache.coeff[2] = CurveZero<Quaternionf>();
        cache.coeff[3] = lhs.value;
    }
}

// Index of the first key later than t, or the key count if there is none. With keys at 0, 1 and 2,
// t = 1 gives 2, where LowerBound gives 1.
template <class T>
int AnimationCurveTpl<T>::UpperBound(float t) const
{
    int lo = 0, hi = GetKeyCount();
    while (lo < hi)
    {
        const int mid = lo + (hi - lo) / 2;
        if (m_Curve[mid].time > t)
            hi = mid;
        else
            lo = mid + 1;
    }
    return lo;
}

// Index of the first key at or after t, or the key count if there is none. AddKey relies on it
// both for the insert position and for spotting an equal time.
template <class T>
int AnimationCurveTpl<T>::LowerBound(float t) const
{
    int lo = 0, hi = GetKeyCount();
    while (lo < hi)
    {
        const int mid = lo + (hi - lo) / 2;
        if (m_Curve[mid].time < t)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

// Finds the keys around t, trying those near the cached segment first because successive times
// tend to be close. The hint is checked against the current key count, and a miss falls through to
// the binary search. Needs at least one key.
template <class T>
void AnimationCurveTpl<T>::FindSegment(const Cache& cache, float t, int& lhs, int& rhs) const
{
    const int n = GetKeyCount();
    const int h = cache.segmentIndex;
    if (h >= 0 && h < n)
    {
        if (m_Curve[h].time < t)
        {
            // Looks for the first key after t among the next three. From h = 2 with t between keys
            // 4 and 5, the third probe finds key 5 and returns 4 and 5.
            for (int j = 0; j < 3; ++j)
            {
                const int a = h + j + 1;
                if (a < n && m_Curve[a].time > t)
                {
                    lhs = a - 1;
                    rhs = a < n - 1 ? a : n - 1;
                    return;
                }
            }
        }
        else
        {
            // Walks back from h itself to the first key at or before t, so t exactly on key h
            // gives h at once.
            for (int j = 0; j < 3; ++j)
            {
                const int i = h - j;
                if (i >= 0 && m_Curve[i].time <= t)
                {
                    lhs = i;
                    rhs = i + 1 < n - 1 ? i + 1 : n - 1;
                    return;
                }
            }
        }
    }

    int a = UpperBound(t);
    // Wrapped times can land a rounding step before the first key; they belong to the first
    // segment rather than to a key before the array.
    if (a == 0)
        a = 1;
    // At or past the last key a equals n, so both indices become n - 1 and the segment has no
    // length. Callers have to cope with that.
    lhs = a - 1;
    rhs = a < n - 1 ? a : n - 1;
}

// Stores the cubic for the segment from lhs to rhs. timeOffset moves the span from key time to the
// caller's time, so a repeated cycle can be cached where it is played.
template <class T>
void AnimationCurveTpl<T>::UpdateSegmentCache(Cache& cache, int lhs, int rhs, float timeOffset) const
{
    const Key& l = m_Curve[lhs];
    const Key& r = m_Curve[rhs];
    cache.segmentIndex = lhs;
    cache.time = timeOffset + l.time;
    cache.timeEnd = timeOffset + r.time;

    // Keys at the same or nearly the same time would otherwise divide by zero or blow up the
    // coefficients.
    float dx = r.time - l.time;
    if (dx < 0.0001f)
        dx = 0.0001f;
    const T dy = r.value - l.value;
    const T m1 = l.outSlope;
    const T m2 = r.inSlope;
    const float invDx2 = 1.0f / (dx * dx);

    // Hermite form rewritten as powers of the time since the left key, highest first. Keys (0, 0)
    // and (2, 4) with flat slopes give -1, 3, 0, 0: one unit in, -1 + 3 = 2, and at the end, -8 +
    // 12 = 4.
    cache.coeff[0] = ((dx * m2 + dx * m1 - dy - dy) * invDx2) / dx;
    cache.coeff[1] = invDx2 * (3.0f * dy - dx * m1 - dx * m1 - dx * m2);
    cache.coeff[2] = m1;
    cache.coeff[3] = l.value;
    // Has to come last, as it replaces what the lines above computed.
    ApplySteppedSegment(cache, l, r);
}

template <>
float AnimationCurveTpl<float>::Evaluate(float t)
{
    // The span is half-open, so a time on the next key moves on to the next segment.
    if (m_Cache.time <= t && t < m_Cache.timeEnd)
        return m_Cache.Evaluate(t);

    const int n = GetKeyCount();
    if (n < 2)
        return n == 1 ? m_Curve[0].value : 0.0f;

    const float first = m_Curve[0].time;
    const float last = m_Curve[n - 1].time;
    int mode;
    // A time equal to the last key already counts as past the end: a repeating curve over 0..2
    // returns its start value at t = 2.
    if (t >= last)
        mode = m_PostInfinity;
    else if (t < first)
        mode = m_PreInfinity;
    else
    {
        int lhs, rhs;
        FindSegment(m_Cache, t, lhs, rhs);
        UpdateSegmentCache(m_Cache, lhs, rhs, 0.0f);
        return m_Cache.Evaluate(t);
    }

    if (mode == kCurveClamp)
    {
        // A constant span: after the end up to +infinity, before the start from t - 1000.
        if (t >= last)
        {
            m_Cache.time = last;
            m_Cache.timeEnd = kInfinity;
            m_Cache.coeff[3] = m_Curve[n - 1].value;
        }
        else
        {
            // The finite start means a time more than 1000 before this one misses the cache and
            // builds a new span.
            m_Cache.time = t - 1000.0f;
            m_Cache.timeEnd = first;
            m_Cache.coeff[3] = m_Curve[0].value;
        }
        m_Cache.coeff[0] = m_Cache.coeff[1] = m_Cache.coeff[2] = 0.0f;
        return m_Cache.coeff[3];
    }

    if (mode == kCurveRepeat)
    {
        const float range = last - first;
        // floor rounds down, so times before the start wrap too: with keys from 1 to 3, t = 0
        // gives 0 + 2 = 2.
        const float wrapped = first + (t - first) - range * std::floor((t - first) / range);
        int lhs, rhs;
        FindSegment(m_Cache, wrapped, lhs, rhs);
        // With keys at 0 and 2, t = 5 wraps to 1 and the offset is 4, so the cached span is 4..6
        // and later times in that cycle hit it.
        UpdateSegmentCache(m_Cache, lhs, rhs, t - wrapped);
        return m_Cache.Evaluate(t);
    }

    // Ping-pong ends up here uncached: its mirrored cycles run backwards through a segment, which
    // a time offset cannot express.
    return EvaluateUncached(t);
}

// Maps t into the key range and needs at least one key. Both ends count as inside, so t equal to
// the last key comes back unchanged, unlike in Evaluate.
template <>
float AnimationCurveTpl<float>::WrapTime(float t) const
{
    const float first = m_Curve[0].time;
    const float last = m_Curve[GetKeyCount() - 1].time;
    int mode;
    if (t < first)
        mode = m_PreInfinity;
    else if (t > last)
        mode = m_PostInfinity;
    else
        return t;

    if (mode == kCurveClamp)
        return t < first ? first : last;

    const float range = last - first;
    const float x = t - first;
    if (mode == kCurvePingPong)
    {
        // r is the distance from the turning point within a cycle of twice the range. With keys
        // from 0 to 2, t = 3 gives r = 1 and returns 1, on the way back.
        const float r = std::fabs(x - 2.0f * range * std::floor(x / (2.0f * range)) - range);
        return first + (range - r);
    }
    return first + x - range * std::floor(x / range);
}

// Leaves the cache unchanged, reading it just as a search hint, and evaluates the Hermite basis
// directly.
template <>
float AnimationCurveTpl<float>::EvaluateUncached(float t) const
{
    const int n = GetKeyCount();
    if (n < 2)
        return n == 1 ? m_Curve[0].value : 0.0f;

    const float wrapped = WrapTime(t);
    int lhs, rhs;
    FindSegment(m_Cache, wrapped, lhs, rhs);
    const Keyframe& l = m_Curve[lhs];
    const Keyframe& r = m_Curve[rhs];
    // Must precede the slope arithmetic, which an infinite slope would spoil.
    if (IsStepped(l.outSlope, r.inSlope))
        return l.value;

    const float dx = r.time - l.time;
    float s, m1, m2;
    if (dx == 0.0f)
    {
        // Reached when the wrapped time is on the last key and both indices are the same; s = 0
        // then yields that key's value.
        s = 0.0f;
        m1 = 0.0f;
        m2 = 0.0f;
    }
    else
    {
        s = (wrapped - l.time) / dx;
        // Slopes are per unit of time, while s runs from 0 to 1 across the segment, so they are
        // scaled by its length.
        m1 = l.outSlope * dx;
        m2 = r.inSlope * dx;
    }
    const float s2 = s * s, s3 = s2 * s;
    const float h00 = 2.0f * s3 - 3.0f * s2 + 1.0f;
    const float h10 = s3 - 2.0f * s2 + s;
    const float h01 = -2.0f * s3 + 3.0f * s2;
    const float h11 = s3 - s2;
    return h00 * l.value + h10 * m1 + h01 * r.value + h11 * m2;
}

// Ignores the wrap modes and holds the end values outside the keys. It has its own cache, so
// mixing calls with Evaluate does not evict either one's segment.
template <class T>
T AnimationCurveTpl<T>::EvaluateClamp(float t)
{
    const int n = GetKeyCount();
    if (n == 0)
        return CurveZero<T>();

    if (m_ClampCache.time <= t && t < m_ClampCache.timeEnd)
        return m_ClampCache.Evaluate(t);

    const float first = m_Curve[0].time;
    const float last = m_Curve[n - 1].time;
    if (t > last || t < first)
    {
        if (t > last)
        {
            m_ClampCache.time = last;
            m_ClampCache.timeEnd = kInfinity;
            m_ClampCache.coeff[3] = m_Curve[n - 1].value;
        }
        else
        {
            m_ClampCache.time = t - 1000.0f;
            m_ClampCache.timeEnd = first;
            m_ClampCache.coeff[3] = m_Curve[0].value;
        }
        m_ClampCache.coeff[0] = m_ClampCache.coeff[1] = m_ClampCache.coeff[2] = CurveZero<T>();
        return m_ClampCache.coeff[3];
    }

    // A time equal to the last key comes through here, giving that key's value with an empty span,
    // so the next call looks up again.
    int lhs, rhs;
    FindSegment(m_ClampCache, t, lhs, rhs);
    UpdateSegmentCache(m_ClampCache, lhs, rhs, 0.0f);
    return m_ClampCache.Evaluate(t);
}

template <class T>
std::pair<float, float> AnimationCurveTpl<T>::GetRange() const
{
    // The inverted range leaves other ranges unchanged when merged by minimum and maximum.
    if (m_Curve.empty())
        return std::pair<float, float>(kInfinity, -kInfinity);
    return std::pair<float, float>(m_Curve[0].time, m_Curve.back().time);
}

// Keeps the keys sorted and their times distinct: adding 2 to keys at 0, 1 and 3 returns 2, while
// adding another 1 returns -1 and inserts nothing.
template <class T>
int AnimationCurveTpl<T>::AddKey(const Key& key)
{
    InvalidateCache();
    const int at = LowerBound(key.time);
    if (at < GetKeyCount() && m_Curve[at].time == key.time)
        return -1;
    m_Curve.insert(m_Curve.begin() + at, key);
    return at;
}

// Removes first up to but not including last. The bounds are not checked, so callers must keep 0
// <= first <= last <= key count.
template <class T>
void AnimationCurveTpl<T>::RemoveKeys(int first, int last)
{
    InvalidateCache();
    m_Curve.erase(m_Curve.begin() + first, m_Curve.begin() + last);
}

// Slopes are value per time, so they shrink as time stretches: with f = 2, a key at 3 with slope 4
// moves to 6 with slope 2. f must be positive, since zero divides by zero and a negative factor
// reverses the key order. Infinite step slopes stay infinite.
template <class T>
void AnimationCurveTpl<T>::ScaleTime(float f)
{
    for (Key& key : m_Curve)
    {
        key.time *= f;
        key.inSlope = key.inSlope / f;
        key.outSlope = key.outSlope / f;
    }
    InvalidateCache();
}

template <class T>
void AnimationCurveTpl<T>::SetPreWrapMode(int scriptMode)
{
    m_PreInfinity = FromScriptWrapMode(scriptMode);
    // A cached span outside the keys was built for the old mode.
    InvalidateCache();
}

template <class T>
void AnimationCurveTpl<T>::SetPostWrapMode(int scriptMode)
{
    m_PostInfinity = FromScriptWrapMode(scriptMode);
    InvalidateCache();
}

// Left key of the segment holding t, or -1 at or beyond either end. On an inner key it gives the
// segment ending there: with keys at 0, 1 and 2, t = 1 returns 0.
template <class T>
int AnimationCurveTpl<T>::FindIndex(float t) const
{
    const int n = GetKeyCount();
    if (n < 2 || t <= m_Curve[0].time || t >= m_Curve[n - 1].time)
        return -1;
    int i = LowerBound(t) - 1;
    if (i < 0)
        i = 0;
    if (i > n - 2)
        i = n - 2;
    return i;
}

// Unlike the overload without a hint, times outside the keys give the first or last segment, and
// -1 means fewer than two keys.
template <class T>
int AnimationCurveTpl<T>::FindIndex(int hint, float t) const
{
    const int n = GetKeyCount();
    if (n < 2)
        return -1;
    const int h = hint;
    if (h >= 0 && h < n)
    {
        // The h + 3 < n test keeps all three probes inside the array; near the end the binary
        // search takes over.
        if (t > m_Curve[h].time && h + 3 < n)
        {
            for (int k = 1; k <= 3; ++k)
                if (m_Curve[h + k].time > t)
                    return h + k - 1;
        }
        else if (t <= m_Curve[h].time && h - 3 >= 0)
        {
            for (int k = 1; k <= 3; ++k)
                if (m_Curve[h - k].time < t)
                    return h - k;
        }
    }
    int i = LowerBound(t) - 1;
    if (i < 0)
        i = 0;
    if (i > n - 2)
        i = n - 2;
    return i;
}

// The member templates are defined in this source file, so another value type needs its own
// instantiation here.
template class AnimationCurveTpl<float>;
template class AnimationCurveTpl<Vector3f>;
template class AnimationCurveTpl<Quaternionf>;

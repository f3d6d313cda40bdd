/*
 * Cuts, samples and reshapes keyframe curves one component at a time, so the same templates serve
 * float, Vector3f and Quaternionf keys. CopyClipRange walks a clip's curve lists; CopyCurveRange
 * picks the end keys with FindNearestKey or makes them with KeyAtTime, and AddLoopFrame can then
 * close the loop. Code that writes m_Curve directly has to be followed by InvalidateCache. Slopes
 * are derived from neighbouring keys, so they are recalculated only after values, times and signs
 * are settled.
 */
#include "animation/CurveUtilities.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "animation/AnimationClip.h"

namespace
{
// Components of the three value kinds.
inline int Count(float) { return 1; }
inline int Count(const Vector3f&) { return 3; }
inline int Count(const Quaternionf&) { return 4; }
// A float ignores the index, which lets loops over Count run unchanged for scalar keys.
inline float& Comp(float& v, int) { return v; }
inline float Comp(const float& v, int) { return v; }
inline float& Comp(Vector3f& v, int i) { return v[i]; }
inline float Comp(const Vector3f& v, int i) { return v[i]; }
inline float& Comp(Quaternionf& v, int i) { return v[i]; }
inline float Comp(const Quaternionf& v, int i) { return v[i]; }

constexpr float kInfiniteSlope = std::numeric_limits<float>::infinity();

// A segment is stepped in component c when either tangent facing into it is infinite. The left
// key's in slope and the right key's out slope belong to the neighbouring segments and do not
// count.
template <class T>
bool AnyStepped(const KeyframeTpl<T>& k0, const KeyframeTpl<T>& k1, int c)
{
    return Comp(k0.outSlope, c) == kInfiniteSlope || Comp(k1.inSlope, c) == kInfiniteSlope;
}

// One stepped component makes the whole quaternion hold, since mixing held and interpolated
// components would give a rotation belonging to neither key. Other types get false here, so a
// Vector3f can step in x while y still interpolates.
template <class T>
bool QuaternionStepped(const KeyframeTpl<T>& k0, const KeyframeTpl<T>& k1)
{
    if constexpr (std::is_same<T, Quaternionf>::value)
    {
        for (int c = 0; c < 4; ++c)
            if (AnyStepped(k0, k1, c))
                return true;
    }
    return false;
}
}  // namespace

// Binary search, so the keys must be sorted by time. An empty curve yields -1. With keys at 0, 1
// and 2, t = 1.25 ends with lo = 2; the distance 0.75 is not below 0.25, so key 1 is returned.
template <class T>
int FindNearestKey(const AnimationCurveTpl<T>& curve, float t)
{
    const int count = curve.GetKeyCount();
    int lo = 0, hi = count;
    while (lo < hi)
    {
        const int mid = (lo + hi) / 2;
        if (curve.GetKey(mid).time < t)
            lo = mid + 1;
        else
            hi = mid;
    }
    if (lo >= count)
        return count - 1;
    if (lo == 0)
        return 0;
    const float after = curve.GetKey(lo).time - t;
    const float before = t - curve.GetKey(lo - 1).time;
    return after < before ? lo : lo - 1;
}

template <class T>
KeyframeTpl<T> KeyAtTime(const KeyframeTpl<T>& k0, const KeyframeTpl<T>& k1, float t)
{
    KeyframeTpl<T> key;
    key.time = t;
    const float dt = k1.time - k0.time;
    const float u = (t - k0.time) / dt;
    // The small overshoot absorbs rounding when t sits on a key. Beyond it nothing is
    // extrapolated.
    if (u < -0.00001f || u > 1.00001f)
    {
        key.value = u < 0 ? k0.value : k1.value;
        return key;
    }
    const float u2 = u * u, u3 = u2 * u;
    const bool quatStepped = QuaternionStepped(k0, k1);
    for (int c = 0; c < Count(key.value); ++c)
    {
        const float y0 = Comp(k0.value, c), y1 = Comp(k1.value, c);
        const float m0 = Comp(k0.outSlope, c), m1 = Comp(k1.inSlope, c);
        float value, slope;
        if (quatStepped || AnyStepped(k0, k1, c))
        {
            // Infinite slopes on both sides keep both halves stepped when the new key splits the
            // segment.
            value = y0;
            slope = kInfiniteSlope;
        }
        else
        {
            // Cubic Hermite blend; slopes are value per time, so they are scaled by dt. From (0,
            // 0) to (2, 4) with both slopes 2, t = 0.5 gives u = 0.25 and 0.5625 + 0.625 - 0.1875
            // = 1, as on a straight line.
            value = (2 * u3 - 3 * u2 + 1) * y0 + (u3 - 2 * u2 + u) * dt * m0 + (-2 * u3 + 3 * u2) * y1 +
                    (u3 - u2) * dt * m1;
            // Dividing by dt turns the derivative back into value per time. A segment too short
            // for that gets a fixed steep slope instead.
            if (dt > 1.7453293e-7f)
                slope = ((6 * u2 - 6 * u) * y0 + (3 * u2 - 4 * u + 1) * dt * m0 + (3 * u2 - 2 * u) * dt * m1 +
                         (6 * u - 6 * u2) * y1) /
                        dt;
            else
                slope = 5729578.0f;
        }
        Comp(key.value, c) = value;
        Comp(key.inSlope, c) = slope;
        Comp(key.outSlope, c) = slope;
    }
    return key;
}

template <class T>
bool CopyCurveRange(const AnimationCurveTpl<T>& src, AnimationCurveTpl<T>& out, float a, float b)
{
    const int count = src.GetKeyCount();
    if (count < 2)
        return false;
    const float first = src.GetKey(0).time, last = src.GetKey(count - 1).time;
    // A range wholly before or after the keys collapses to one point here, which the length test
    // then rejects.
    const float s = std::clamp(a, first, last);
    const float e = std::clamp(b, first, last);
    if (std::fabs(s - e) < 0.001f)
        return false;
    const int i = FindNearestKey(src, s);
    const int j = FindNearestKey(src, e);
    // Keys gather in a separate container, so out keeps its contents until the final swap. The
    // reserve covers keys i to j plus two sampled ends.
    typename AnimationCurveTpl<T>::KeyframeContainer keys(kMemDynamicArray);
    keys.reserve((size_t)std::max(j - i + 3, 3));

    int innerBegin, innerEnd;
    // Within 0.001 the existing key is taken whole, keeping separate in and out slopes; a sampled
    // key has one slope for both.
    if (std::fabs(s - src.GetKey(i).time) < 0.001f)
    {
        keys.push_back(src.GetKey(i));
        innerBegin = i + 1;
    }
    else
    {
        int segment = src.FindIndex(s);
        if (segment < 0)
            segment = s <= first ? 0 : count - 2;
        keys.push_back(KeyAtTime(src.GetKey(segment), src.GetKey(segment + 1), s));
        // The nearest key may lie on either side of s. One before s is outside the range and is
        // skipped; one after it is the first inner key.
        innerBegin = s > src.GetKey(i).time ? i + 1 : i;
    }
    KeyframeTpl<T> endKey;
    if (std::fabs(e - src.GetKey(j).time) < 0.001f)
    {
        endKey = src.GetKey(j);
        innerEnd = j;
    }
    else
    {
        int segment = src.FindIndex(e);
        if (segment < 0)
            segment = e <= first ? 0 : count - 2;
        endKey = KeyAtTime(src.GetKey(segment), src.GetKey(segment + 1), e);
        innerEnd = e > src.GetKey(j).time ? j + 1 : j;
    }
    // With keys at 0, 1, 2 and 3 and a range of 0.5 to 2.5, ties give i = 0 and j = 2, so the
    // inner keys are 1 and 2. After the shift the times are 0, 0.5, 1.5 and 2.
    for (int k = innerBegin; k < innerEnd; ++k)
        keys.push_back(src.GetKey(k));
    keys.push_back(endKey);
    // The shift uses the unclamped a: a curve whose first key is at 1, copied from a = 0, still
    // starts at 1 and stays aligned with other curves cut from the same range.
    for (auto& key : keys)
        key.time -= a;
    out.m_Curve.swap(keys);
    out.InvalidateCache();
    return true;
}

namespace
{
// The later key comes first in the arguments. Keys no more than 0.00001 apart give 0 instead of a
// huge or undefined quotient.
template <class T>
float Quotient(const KeyframeTpl<T>& k1, const KeyframeTpl<T>& k0, int c)
{
    const float dt = k1.time - k0.time;
    return std::fabs(dt) > 0.00001f ? (Comp(k1.value, c) - Comp(k0.value, c)) / dt : 0.0f;
}
}  // namespace

// Gives the key one shared tangent. End keys take the slope of their only segment and ignore bias.
// Inside, bias 1 uses only the incoming slope, -1 only the outgoing one, and 0 the mean: for (0,
// 0), (1, 2) and (3, 2) the middle key gets 2, 0 or 1.
template <class T>
void RecalculateSplineSlope(AnimationCurveTpl<T>& curve, int i, float bias)
{
    const int count = curve.GetKeyCount();
    if (count < 2 || i < 0 || i >= count)
        return;
    auto& keys = curve.m_Curve;
    KeyframeTpl<T>& key = keys[(size_t)i];
    for (int c = 0; c < Count(key.value); ++c)
    {
        float slope;
        if (i == 0)
            slope = (Comp(keys[1].value, c) - Comp(keys[0].value, c)) / (keys[1].time - keys[0].time);
        else if (i == count - 1)
            slope = (Comp(keys[(size_t)i].value, c) - Comp(keys[(size_t)i - 1].value, c)) /
                    (keys[(size_t)i].time - keys[(size_t)i - 1].time);
        else
            slope = (1 + bias) / 2 * Quotient(keys[(size_t)i], keys[(size_t)i - 1], c) +
                    (1 - bias) / 2 * Quotient(keys[(size_t)i + 1], keys[(size_t)i], c);
        Comp(key.inSlope, c) = slope;
        Comp(key.outSlope, c) = slope;
    }
    curve.InvalidateCache();
}

template <class T>
void RecalculateSplineSlopeLoop(AnimationCurveTpl<T>& curve, int i, float bias)
{
    const int count = curve.GetKeyCount();
    if (count < 2 || i < 0 || i >= count)
        return;
    auto& keys = curve.m_Curve;
    // The last key stands for the same moment as key 0, so wrapping steps over it: key 0 is
    // preceded by count - 2, and the last key is followed by key 1.
    const int prev = i == 0 ? count - 2 : i - 1;
    const int next = i == count - 1 ? 1 : i + 1;
    KeyframeTpl<T>& key = keys[(size_t)i];
    for (int c = 0; c < Count(key.value); ++c)
    {
        // The wrapped neighbours are one loop away: their times are taken across the loop.
        const KeyframeTpl<T>& p = keys[(size_t)prev];
        const KeyframeTpl<T>& n = keys[(size_t)next];
        float dtPrev = key.time - p.time, dtNext = n.time - key.time;
        // For (0, 0), (1, 2) and (3, 0), key 0 sees dtPrev = 3 - 1 = 2 and slopes -1 and 2,
        // averaging 0.5. The last key gets the same, so the tangents meet at the seam.
        if (i == 0)
            dtPrev = keys[(size_t)count - 1].time - p.time;
        if (i == count - 1)
            dtNext = n.time - keys[0].time;
        const float mPrev = std::fabs(dtPrev) > 0.00001f ? (Comp(key.value, c) - Comp(p.value, c)) / dtPrev : 0.0f;
        const float mNext = std::fabs(dtNext) > 0.00001f ? (Comp(n.value, c) - Comp(key.value, c)) / dtNext : 0.0f;
        const float slope = (1 + bias) / 2 * mPrev + (1 - bias) / 2 * mNext;
        Comp(key.inSlope, c) = slope;
        Comp(key.outSlope, c) = slope;
    }
    curve.InvalidateCache();
}

// The time has to lie after the existing keys, because the second recalculation takes the final
// index to be the new key.
template <class T>
void AddLoopFrame(AnimationCurveTpl<T>& curve, float time)
{
    if (curve.GetKeyCount() < 2)
        return;
    const KeyframeTpl<T> first = curve.GetKey(0);
    curve.AddKey(KeyframeTpl<T>(time, first.value, first.outSlope, first.outSlope));
    RecalculateSplineSlopeLoop(curve, 0, 0.0f);
    RecalculateSplineSlopeLoop(curve, curve.GetKeyCount() - 1, 0.0f);
}

// Merges in two passes: first the target gains a key at each source time it lacks, then component
// c of its keys is sampled from src. Inserting first lets the other components be interpolated
// from the target's old shape.
template <class T>
void SetCurveComponent(const AnimationCurve& src, int c, AnimationCurveTpl<T>& target)
{
    constexpr float kNear = 0.000002f;
    // Component 0 alone decides the wrap modes, so calls for later components leave them as they
    // are.
    if (c == 0)
    {
        target.SetPreWrapMode(src.GetPreWrapMode());
        target.SetPostWrapMode(src.GetPostWrapMode());
    }
    const int srcCount = src.GetKeyCount();
    if (target.GetKeyCount() == 0)
    {
        for (int k = 0; k < srcCount; ++k)
        {
            const Keyframe& s = src.GetKey(k);
            KeyframeTpl<T> key;
            key.time = s.time;
            Comp(key.value, c) = s.value;
            Comp(key.inSlope, c) = s.inSlope;
            Comp(key.outSlope, c) = s.outSlope;
            target.m_Curve.push_back(key);
        }
        target.InvalidateCache();
        return;
    }
    for (int k = 0; k < srcCount; ++k)
    {
        const float t = src.GetKey(k).time;
        // One key defines no segment, so the new key repeats its value and slopes at time t.
        if (target.GetKeyCount() < 2)
        {
            KeyframeTpl<T> key = target.GetKey(0);
            key.time = t;
            target.AddKey(key);
            continue;
        }
        int segment = target.FindIndex(0, t);
        const KeyframeTpl<T>& k0 = target.GetKey(segment);
        const KeyframeTpl<T>& k1 = target.GetKey(segment + 1);
        if (std::fabs(t - k0.time) <= kNear || std::fabs(t - k1.time) <= kNear)
            continue;
        target.AddKey(KeyAtTime(k0, k1, t));
    }
    for (auto& key : target.m_Curve)
    {
        float value = 0, inSlope = 0, outSlope = 0;
        // A single source key is a constant with zero slopes; an empty source writes zeros.
        if (srcCount == 1)
            value = src.GetKey(0).value;
        else if (srcCount >= 2)
        {
            const int segment = src.FindIndex(0, key.time);
            const Keyframe& s0 = src.GetKey(segment);
            const Keyframe& s1 = src.GetKey(segment + 1);
            Keyframe at;
            // A matching source key is copied as it is, since sampling would merge its in and out
            // slopes into one.
            if (std::fabs(key.time - s0.time) <= kNear)
                at = s0;
            else if (std::fabs(key.time - s1.time) <= kNear)
                at = s1;
            else
                at = KeyAtTime(s0, s1, key.time);
            value = at.value;
            inSlope = at.inSlope;
            outSlope = at.outSlope;
        }
        Comp(key.value, c) = value;
        Comp(key.inSlope, c) = inSlope;
        Comp(key.outSlope, c) = outSlope;
    }
    target.InvalidateCache();
}

void EnsureQuaternionContinuity(AnimationCurveQuat& curve)
{
    const int count = curve.GetKeyCount();
    if (count < 2)
        return;
    // q and -q are the same rotation, but blending between opposite signs takes the long way
    // round. Starting from the last key's value aligns the first key with the end of the curve
    // too.
    Quaternionf reference = curve.GetKey(count - 1).value;
    for (auto& key : curve.m_Curve)
    {
        Quaternionf& q = key.value;
        if (q.x * reference.x + q.y * reference.y + q.z * reference.z + q.w * reference.w < 0)
            q = Quaternionf(-q.x, -q.y, -q.z, -q.w);
        reference = q;
    }
    // Negated values no longer fit their old slopes, so both slopes of each key are replaced.
    for (int i = 0; i < count; ++i)
        RecalculateSplineSlope(curve, i, 0.0f);
}

// Flips only the last key. A loop frame copies key 0's value, whose sign may oppose that of the
// key before it.
void EnsureLastKeyContinuity(AnimationCurveQuat& curve)
{
    const int count = curve.GetKeyCount();
    if (count < 2)
        return;
    Quaternionf& last = curve.m_Curve[(size_t)count - 1].value;
    const Quaternionf& before = curve.GetKey(count - 2).value;
    if (last.x * before.x + last.y * before.y + last.z * before.z + last.w * before.w < 0)
        last = Quaternionf(-last.x, -last.y, -last.z, -last.w);
    RecalculateSplineSlopeLoop(curve, count - 1, 0.0f);
}

// The weight is the bias of RecalculateSplineSlope, so it has no effect on the first or last key.
void SmoothTangents(AnimationCurve& curve, int index, float weight)
{
    RecalculateSplineSlope(curve, index, weight);
}

int AddKeySmoothTangents(AnimationCurve& curve, float t, float v)
{
    const int index = curve.AddKey(Keyframe(t, v));
    if (index < 0)
        return -1;
    // The neighbours' tangents depend on the inserted value, so they are refreshed as well.
    if (index > 0)
        RecalculateSplineSlope(curve, index - 1, 0.0f);
    RecalculateSplineSlope(curve, index, 0.0f);
    if (index + 1 < curve.GetKeyCount())
        RecalculateSplineSlope(curve, index + 1, 0.0f);
    return index;
}

int MoveKey(AnimationCurve& curve, int index, const Keyframe& key)
{
    const float oldTime = curve.GetKey(index).time;
    // Removing the key first keeps it from being compared with itself and frees its old time as a
    // fallback. The index must be valid, as it is read before any check.
    curve.RemoveKeys(index, index + 1);
    Keyframe moved = key;
    const int count = curve.GetKeyCount();
    if (count > 0)
    {
        const float first = curve.GetKey(0).time, last = curve.GetKey(count - 1).time;
        constexpr float kNear = 0.00001f;
        if (moved.time > first && moved.time < last)
        {
            const int segment = curve.FindIndex(moved.time);
            // With remaining keys at 0 and 2, moving the key from 1 to 1.999995 finds the key at 2
            // within 0.00001, so the time goes back to 1.
            const int candidates[4] = {segment - 1, segment, segment + 1, count - 1};
            for (int candidate : candidates)
                if (candidate >= 0 && candidate < count && std::fabs(curve.GetKey(candidate).time - moved.time) < kNear)
                {
                    moved.time = oldTime;
                    break;
                }
        }
        // Onto the remaining first or last key exactly: the key stays where it was rather than
        // being lost to the refused insertion.
        else if (moved.time == first || moved.time == last)
            moved.time = oldTime;
    }
    return curve.AddKey(moved);
}

namespace
{
// Appends to the target list, which must not be the source list: push_back may move the elements
// being iterated.
template <class Curve>
void CopyCurveList(const std::vector<Curve>& from, std::vector<Curve>& to, float a, float b, bool loop, float rate)
{
    const float lo = std::min(a, b), hi = std::max(a, b);
    for (const Curve& source : from)
    {
        Curve copy;
        // A curve with too few keys or too little overlap is left out of the destination
        // altogether.
        if (!CopyCurveRange(source.curve, copy.curve, lo, hi))
            continue;
        copy.path = source.path;
        // Only curve types that have an attribute member also carry these three fields.
        if constexpr (requires { copy.attribute; })
        {
            copy.attribute = source.attribute;
            copy.classID = source.classID;
            copy.script = source.script;
        }
        copy.curve.SetPreWrapMode(kScriptWrapClamp);
        copy.curve.SetPostWrapMode(kScriptWrapClamp);
        if (loop)
        {
            // The copied keys end no later than hi - lo, so the loop frame lands one sample
            // further: a one-second range at rate 30 gets it at about 1.033.
            AddLoopFrame(copy.curve, (hi - lo) + 1.0f / rate);
            if constexpr (std::is_same<Curve, QuaternionCurve>::value)
                EnsureLastKeyContinuity(copy.curve);
        }
        to.push_back(std::move(copy));
    }
}
}  // namespace

// The source's sample rate sets the loop frame spacing; the destination's own rate is not
// consulted.
void CopyClipRange(AnimationClip& source, AnimationClip& destination, float a, float b, bool addLoopFrame)
{
    const float rate = source.GetSampleRate();
    CopyCurveList(source.GetRotationCurves(), destination.GetRotationCurves(), a, b, addLoopFrame, rate);
    CopyCurveList(source.GetPositionCurves(), destination.GetPositionCurves(), a, b, addLoopFrame, rate);
    CopyCurveList(source.GetScaleCurves(), destination.GetScaleCurves(), a, b, addLoopFrame, rate);
    CopyCurveList(source.GetFloatCurves(), destination.GetFloatCurves(), a, b, addLoopFrame, rate);
}

// The template bodies live in this .cpp, so other translation units can link only the types
// instantiated here. SetCurveComponent is listed separately, for the two multi-component types.
#define QUARN_CURVE_UTILITIES(T)                                                                      \
    template int FindNearestKey<T>(const AnimationCurveTpl<T>&, float);                                  \
    template KeyframeTpl<T> KeyAtTime<T>(const KeyframeTpl<T>&, const KeyframeTpl<T>&, float);           \
    template bool CopyCurveRange<T>(const AnimationCurveTpl<T>&, AnimationCurveTpl<T>&, float, float);   \
    template void AddLoopFrame<T>(AnimationCurveTpl<T>&, float);                                         \
    template void RecalculateSplineSlope<T>(AnimationCurveTpl<T>&, int, float);                          \
    template void RecalculateSplineSlopeLoop<T>(AnimationCurveTpl<T>&, int, float);
QUARN_CURVE_UTILITIES(float)
QUARN_CURVE_UTILITIES(Vector3f)
QUARN_CURVE_UTILITIES(Quaternionf)
#undef QUARN_CURVE_UTILITIES
template void SetCurveComponent<Vector3f>(const AnimationCurve&, int, AnimationCurveVec3&);
template void SetCurveComponent<Quaternionf>(const AnimationCurve&, int, AnimationCurveQuat&);

#pragma once

#include <cstdint>
#include <limits>
#include <type_traits>
#include <utility>

#include "foundation/DynamicArray.h"
#include "foundation/math/Quaternion.h"
#include "foundation/math/Vector3.h"

// Keyed curves over float, Vector3f and Quaternionf values: sorted keys joined by cubic Hermite
// segments, a behaviour before the first and after the last key, and per curve two one-segment
// caches (one for the wrap-mode evaluation, one for the clamped evaluation) that make evaluation
// at slowly advancing times a single cubic.
//
// Evaluation writes the caches: a curve must not be evaluated from two threads at once. Every
// change of keys or modes through these operations invalidates both caches; owners that replace
// the key array directly (scripts assigning keys, reading from a file) call InvalidateCache().
// Nothing here logs or locks; only adding keys allocates (the key array, label "DynamicArray").

// The value 0 of a curve type (every component 0).
template <class T>
constexpr T CurveZero();
template <>
constexpr float CurveZero<float>() { return 0.0f; }
template <>
constexpr Vector3f CurveZero<Vector3f>() { return Vector3f(0.0f, 0.0f, 0.0f); }
template <>
constexpr Quaternionf CurveZero<Quaternionf>() { return Quaternionf(0.0f, 0.0f, 0.0f, 0.0f); }

// A key: time, value and the slopes into and out of it (value units per unit of curve time).
// A slope of +infinity marks a step: the segment holds the left key's value until the next key.
template <class T>
struct KeyframeTpl
{
    float time;
    T value;
    T inSlope;
    T outSlope;

    KeyframeTpl() : time(0.0f), value(CurveZero<T>()), inSlope(CurveZero<T>()), outSlope(CurveZero<T>()) {}
    // Both slopes 0.
    KeyframeTpl(float inTime, const T& inValue)
        : time(inTime), value(inValue), inSlope(CurveZero<T>()), outSlope(CurveZero<T>()) {}
    KeyframeTpl(float inTime, const T& inValue, const T& inInSlope, const T& inOutSlope)
        : time(inTime), value(inValue), inSlope(inInSlope), outSlope(inOutSlope) {}
};

typedef KeyframeTpl<float> Keyframe;
typedef KeyframeTpl<Vector3f> Vector3Keyframe;
typedef KeyframeTpl<Quaternionf> QuaternionKeyframe;

static_assert(sizeof(Keyframe) == 16, "Keyframe is four packed floats");

// One cached segment: the value at t in [time, timeEnd) is d + u·(c + u·(b + u·a)), u = t - time.
// An invalid cache has segment index 0 and time +infinity.
template <class T>
struct CurveSegmentCache
{
    int32_t segmentIndex;
    float time;
    float timeEnd;
    T coeff[4];  // a, b, c, d

    CurveSegmentCache() { Invalidate(); }
    void Invalidate()
    {
        segmentIndex = 0;
        time = std::numeric_limits<float>::infinity();
        timeEnd = 0.0f;
        for (T& c : coeff)
            c = CurveZero<T>();
    }
    T Evaluate(float t) const
    {
        const float u = t - time;
        return coeff[3] + u * (coeff[2] + u * (coeff[1] + u * coeff[0]));
    }
};

// Step handling between a left key L and a right key R: a component is stepped when L.outSlope or
// R.inSlope is exactly +infinity in it. For quaternions any stepped component steps the whole
// value.
// The value becomes L's value where stepped.
void ApplySteppedValue(const Keyframe& lhs, const Keyframe& rhs, float& value);
void ApplySteppedValue(const Vector3Keyframe& lhs, const Vector3Keyframe& rhs, Vector3f& value);
void ApplySteppedValue(const QuaternionKeyframe& lhs, const QuaternionKeyframe& rhs, Quaternionf& value);
// The slope becomes +infinity where stepped (per component for every type).
void ApplySteppedSlope(const Keyframe& lhs, const Keyframe& rhs, float& slope);
void ApplySteppedSlope(const Vector3Keyframe& lhs, const Vector3Keyframe& rhs, Vector3f& slope);
void ApplySteppedSlope(const QuaternionKeyframe& lhs, const QuaternionKeyframe& rhs, Quaternionf& slope);
// The cubic becomes the constant L's value where stepped (a, b, c = 0, d = L's value).
void ApplySteppedSegment(CurveSegmentCache<float>& cache, const Keyframe& lhs, const Keyframe& rhs);
void ApplySteppedSegment(CurveSegmentCache<Vector3f>& cache, const Vector3Keyframe& lhs, const Vector3Keyframe& rhs);
void ApplySteppedSegment(CurveSegmentCache<Quaternionf>& cache, const QuaternionKeyframe& lhs,
                         const QuaternionKeyframe& rhs);

// Infinity modes as stored.
enum CurveInfinityMode
{
    kCurvePingPong = 0,
    kCurveRepeat = 1,
    kCurveClamp = 2,
};

// Script-facing wrap modes.
enum CurveScriptWrapMode
{
    kScriptWrapRepeat = 2,
    kScriptWrapPingPong = 4,
    kScriptWrapClamp = 8,
};

template <class T>
class AnimationCurveTpl
{
public:
    typedef KeyframeTpl<T> Key;
    typedef CurveSegmentCache<T> Cache;
    typedef dynamic_array<Key> KeyframeContainer;

    Cache m_Cache;           // used by Evaluate
    Cache m_ClampCache;      // used by EvaluateClamp
    KeyframeContainer m_Curve;  // sorted by strictly increasing time
    int32_t m_PreInfinity;
    int32_t m_PostInfinity;

    // No keys; clamp before and after.
    AnimationCurveTpl() : m_Curve(kMemDynamicArray), m_PreInfinity(kCurveClamp), m_PostInfinity(kCurveClamp) {}

    int GetKeyCount() const { return (int)m_Curve.size(); }
    const Key& GetKey(int index) const { return m_Curve[index]; }

    // The value at t with the infinity modes: 0 without keys, the key's value with one key.
    // Float curves only (defined for AnimationCurveTpl<float> alone: other curves do not link).
    float Evaluate(float t);
    // The value at t without touching the caches (the evaluation cache's index is the search hint).
    // Float curves only.
    float EvaluateUncached(float t) const;
    // t brought into [first, last] by the infinity mode of its side (the curve has two keys at least).
    // Float curves only.
    float WrapTime(float t) const;

    // The value at t, clamped to the first and last key outside the key range; 0 for a curve
    // without keys.
    T EvaluateClamp(float t);

    // Both caches: segment index 0, time +infinity.
    void InvalidateCache()
    {
        m_Cache.Invalidate();
        m_ClampCache.Invalidate();
    }

    // Times of the first and last key; (+infinity, -infinity) without keys.
    std::pair<float, float> GetRange() const;

    // Inserts in time order and returns the new index; -1 (nothing inserted) when a key with
    // exactly that time exists. Invalidates both caches first, in either case.
    int AddKey(const Key& key);
    // Erases the keys in [first, last); invalidates both caches.
    void RemoveKeys(int first, int last);
    // time ×= f, slopes /= f for every key; invalidates both caches.
    void ScaleTime(float f);

    // Script wrap mode 2 stores repeat, 4 ping-pong, anything else clamp; invalidates both caches.
    void SetPreWrapMode(int scriptMode);
    void SetPostWrapMode(int scriptMode);
    // Repeat reads as 2, ping-pong as 4, clamp (or any other stored value) as 8.
    int GetPreWrapMode() const { return ToScriptWrapMode(m_PreInfinity); }
    int GetPostWrapMode() const { return ToScriptWrapMode(m_PostInfinity); }

    // -1 without two keys or when t ≤ first or t ≥ last; otherwise the index of the segment's left
    // key: the first key with time ≥ t, minus 1, limited to 0..count - 2.
    int FindIndex(float t) const;
    // As above, first trying the three keys next to hint; times outside the range give the first
    // or last segment rather than -1 (-1 only without two keys).
    int FindIndex(int hint, float t) const;

    // The keys lhs, rhs around t (rhs = lhs for t at or after the last key), starting from the
    // cache's segment and its three neighbours on either side before bisecting.
    void FindSegment(const Cache& cache, float t, int& lhs, int& rhs) const;
    // Fills cache with the Hermite cubic between keys lhs and rhs, its span shifted by timeOffset.
    void UpdateSegmentCache(Cache& cache, int lhs, int rhs, float timeOffset) const;
    // The Hermite cubic (a, b, c, d) between keys lhs and rhs in x = t - (lhs key's time +
    // timeOffset), the span taken as at least 1e-4 long; stepped spans give the constant lhs value.
    // Leaves both caches alone.
    void GetSpanPolynomial(T out[4], int lhs, int rhs, float timeOffset) const
    {
        Cache span;
        UpdateSegmentCache(span, lhs, rhs, timeOffset);
        for (int i = 0; i < 4; ++i)
            out[i] = span.coeff[i];
    }

private:
    static int ToScriptWrapMode(int stored)
    {
        return stored == kCurveRepeat ? kScriptWrapRepeat : stored == kCurvePingPong ? kScriptWrapPingPong : kScriptWrapClamp;
    }
    static int FromScriptWrapMode(int script)
    {
        return script == kScriptWrapRepeat ? kCurveRepeat : script == kScriptWrapPingPong ? kCurvePingPong : kCurveClamp;
    }
    // Index of the first key with time > t (the key count when none).
    int UpperBound(float t) const;
    // Index of the first key with time ≥ t (the key count when none).
    int LowerBound(float t) const;
};

typedef AnimationCurveTpl<float> AnimationCurve;
typedef AnimationCurveTpl<Vector3f> AnimationCurveVec3;
typedef AnimationCurveTpl<Quaternionf> AnimationCurveQuat;

// The float-only members are defined for float curves alone (explicit specialisations), so the
// explicit instantiations of the vector and quaternion curves below never see their bodies.
template <>
float AnimationCurveTpl<float>::Evaluate(float t);
template <>
float AnimationCurveTpl<float>::EvaluateUncached(float t) const;
template <>
float AnimationCurveTpl<float>::WrapTime(float t) const;

extern template class AnimationCurveTpl<float>;
extern template class AnimationCurveTpl<Vector3f>;
extern template class AnimationCurveTpl<Quaternionf>;

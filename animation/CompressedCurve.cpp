/*
 * Packs quaternion curves into bit vectors and restores them. Times travel as differences of
 * hundredths of a second, values as packed quaternions, and slopes as floats whose number tells
 * the reader whether out-slopes were stored. The two directions must agree on this layout.
 */
#include <cmath>

#include "animation/ClipCurves.h"

void PackCurveTimes(const AnimationCurveQuat& curve, PackedBitVector& times)
{
    const int count = curve.GetKeyCount();
    float base = 0.0f;
    // The base drops below 0 only for a negative first key, which keeps the conversion to unsigned
    // from starting on a negative number.
    if (count > 0 && curve.GetKey(0).time < base)
        base = curve.GetKey(0).time;
    std::vector<uint32_t> deltas((size_t)count);
    uint32_t previous = 0;
    for (int i = 0; i < count; ++i)
    {
        // Times 0, 0.5 and 1.25 become 0, 50 and 125, stored as 0, 50 and 75.
        const uint32_t u = (uint32_t)((curve.GetKey(i).time - base) * 100.0f);
        deltas[(size_t)i] = u - previous;
        previous = u;
    }
    times = PackedBitVector();
    times.PackInts(deltas.data(), count);
}

bool UnpackCurveTimes(const PackedBitVector& times, std::vector<float>& out)
{
    if (!times.IsConsistent())
        return false;
    std::vector<uint32_t> items(times.m_NumItems);
    if (!items.empty())
        times.UnpackInts(items.data());
    out.resize(items.size());
    uint32_t sum = 0;
    for (size_t i = 0; i < items.size(); ++i)
    {
        // Summing whole hundredths keeps rounding errors from building up along the curve.
        sum += items[i];
        out[i] = (float)(0.01 * (double)sum);
    }
    return true;
}

void CompressQuaternionCurve(CompressedAnimationCurve& out, const QuaternionCurve& curve)
{
    const AnimationCurveQuat& c = curve.curve;
    const int count = c.GetKeyCount();
    PackCurveTimes(c, out.m_Times);

    std::vector<float> values((size_t)count * 4);
    std::vector<float> slopes((size_t)count * 4);
    for (int i = 0; i < count; ++i)
        for (int k = 0; k < 4; ++k)
        {
            values[(size_t)i * 4 + k] = c.GetKey(i).value[k];
            slopes[(size_t)i * 4 + k] = c.GetKey(i).inSlope[k];
        }
    // Only the in-slopes travel unless a key's in-slope is not a number (then both sets).
    bool both = false;
    for (float s : slopes)
        if (std::isnan(s))
            both = true;
    if (both)
    {
        // The in-slopes keep the first half and the out-slopes fill the second: 3 keys give 24
        // floats instead of 12.
        slopes.resize((size_t)count * 8);
        for (int i = 0; i < count; ++i)
            for (int k = 0; k < 4; ++k)
                slopes[(size_t)count * 4 + (size_t)i * 4 + k] = c.GetKey(i).outSlope[k];
    }
    out.m_Values = PackedBitVector();
    out.m_Values.PackQuats(values.data(), count);
    out.m_Slopes = PackedBitVector();
    out.m_Slopes.PackFloats(slopes.data(), 1, 4, (int)slopes.size(), 6, false);
    out.m_PreInfinity = c.m_PreInfinity;
    out.m_PostInfinity = c.m_PostInfinity;
    out.m_Path = curve.path;
}

bool DecompressQuaternionCurve(const CompressedAnimationCurve& in, QuaternionCurve& curve)
{
    // Every count is bounded by bytes before anything is unpacked: the quaternions take 32 bits
    // each, and the times (whose bit size may be 0) and the slopes (4 or 8 values a key) must
    // agree with them.
    const uint64_t count = in.m_Times.m_NumItems;
    // Ten keys need at least 40 bytes of values here, and 40 to 80 slopes below.
    if (in.m_Values.m_NumItems != count || count * 4 > in.m_Values.m_Data.size())
        return false;
    if (!in.m_Slopes.IsConsistent() || in.m_Slopes.m_NumItems < count * 4 || in.m_Slopes.m_NumItems > count * 8)
        return false;
    std::vector<float> times;
    if (!UnpackCurveTimes(in.m_Times, times))
        return false;
    std::vector<float> values(count * 4);
    if (count > 0)
        in.m_Values.UnpackQuats(values.data());
    std::vector<float> slopes(in.m_Slopes.m_NumItems);
    if (!slopes.empty())
        in.m_Slopes.UnpackFloats(slopes.data(), 1, 4, 0, -1);
    // Exactly eight floats a key means the second half holds out-slopes. Otherwise the in-slope
    // serves for both sides of the key, so differing out-slopes are not restored.
    const bool both = in.m_Slopes.m_NumItems == count * 8;

    AnimationCurveQuat& c = curve.curve;
    // The target curve is first written here, after the last check, so a false return leaves it as
    // it was.
    c.m_Curve.resize_initialized(count);
    for (size_t i = 0; i < count; ++i)
    {
        QuaternionKeyframe& key = c.m_Curve[i];
        key.time = times[i];
        for (int k = 0; k < 4; ++k)
        {
            key.value[k] = values[i * 4 + k];
            key.inSlope[k] = slopes[i * 4 + k];
            key.outSlope[k] = both ? slopes[count * 4 + i * 4 + k] : slopes[i * 4 + k];
        }
    }
    c.m_PreInfinity = in.m_PreInfinity;
    c.InvalidateCache();
    c.m_PostInfinity = in.m_PostInfinity;
    c.InvalidateCache();
    curve.path = in.m_Path;
    return true;
}

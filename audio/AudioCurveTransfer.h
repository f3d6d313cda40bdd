#pragma once

// The stored form of an AnimationCurve as audio components keep it: "m_Curve" (a vector of
// "Keyframe": time, value, inSlope, outSlope as floats), "m_PreInfinity", "m_PostInfinity"; a read
// invalidates the curve's caches.
#include <utility>

#include "core/serialize/SerializeTraits.h"
#include "core/serialize/TypeTree.h"
#include "foundation/DynamicArray.h"
#include "foundation/math/AnimationCurve.h"

// One stored key (the curve's own keys are copied through it).
struct AudioCurveKey
{
    float time, value, inSlope, outSlope;
};

template <>
struct SerializeTraits<AudioCurveKey>
{
    static const char* GetTypeString() { return "Keyframe"; }
    template <class TransferFunction>
    static void Transfer(AudioCurveKey& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.time, "time");
        transfer.Transfer(data.value, "value");
        transfer.Transfer(data.inSlope, "inSlope");
        transfer.Transfer(data.outSlope, "outSlope");
    }
    static constexpr bool kIsBasicType = false;
    static constexpr size_t kMinByteSize = 16;
    static constexpr bool kMightContainPPtr = false;
};

template <class TransferFunction>
void TransferAudioCurveFields(AnimationCurve& curve, TransferFunction& transfer)
{
    dynamic_array<AudioCurveKey> keys;
    if constexpr (!TransferFunction::kIsReading)
        for (int i = 0; i < curve.GetKeyCount(); ++i)
        {
            const Keyframe& key = curve.GetKey(i);
            keys.push_back(AudioCurveKey{key.time, key.value, key.inSlope, key.outSlope});
        }
    transfer.Transfer(keys, "m_Curve", kMetaFlagHideInEditor);
    transfer.Transfer(curve.m_PreInfinity, "m_PreInfinity", kMetaFlagHideInEditor);
    transfer.Transfer(curve.m_PostInfinity, "m_PostInfinity", kMetaFlagHideInEditor);
    if constexpr (TransferFunction::kIsReading)
    {
        curve.m_Curve.clear();
        for (const AudioCurveKey& key : keys)
            curve.m_Curve.push_back(Keyframe(key.time, key.value, key.inSlope, key.outSlope));
        curve.InvalidateCache();
    }
}

template <class TransferFunction>
void TransferAudioCurve(AnimationCurve& curve, const char* name, TransferFunction& transfer)
{
    if constexpr (TransferFunction::kIsTypeTree)
    {
        transfer.BeginNode(name, "AnimationCurve", &curve, kNoTransferFlags);
        transfer.SetVersion(2);
        TransferAudioCurveFields(curve, transfer);
        transfer.EndNode();
    }
    else
        TransferAudioCurveFields(curve, transfer);
}

// A curve's value at t clamped into the keys' time range; one key gives its value.
inline float EvaluateAudioCurve(AnimationCurve& curve, float t)
{
    const int count = curve.GetKeyCount();
    if (count == 0)
        return 0.0f;
    if (count == 1)
        return curve.GetKey(0).value;
    const std::pair<float, float> range = curve.GetRange();
    if (t < range.first)
        t = range.first;
    if (t > range.second)
        t = range.second;
    return curve.Evaluate(t);
}

#pragma once

// The stored form of an AnimationCurve as audio components keep it: "m_Curve" (vector of
// "Keyframe"), "m_PreInfinity", "m_PostInfinity"; a read invalidates the curve's caches. The
// keyframe's stored form is the one the script fields use.
#include "foundation/math/AnimationCurve.h"
#include "scripting/detail/CurveGradientTransfer.h"

template <class TransferFunction>
void TransferAudioCurve(AnimationCurve& curve, const char* name, TransferFunction& transfer)
{
    if constexpr (TransferFunction::kIsTypeTree)
    {
        transfer.BeginNode(name, "AnimationCurve", &curve, kNoTransferFlags);
        transfer.SetVersion(2);
        managed_transfer::TransferAnimationCurve(curve, transfer);
        transfer.EndNode();
    }
    else
        managed_transfer::TransferAnimationCurve(curve, transfer);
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

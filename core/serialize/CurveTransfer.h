#pragma once

// The stored form of a curve (foundation/math/AnimationCurve.h), the one walk of the components and
// script fields that keep an AnimationCurve:
//   "m_Curve" (a vector of "Keyframe": time, then the value, in slope and out slope of the curve's
//   key kind), "m_PreInfinity", "m_PostInfinity" (int). A read invalidates the curve's caches.
// The animation clips' curves of every key kind describe their keys with the same "Keyframe" and
// carry them as raw blocks (animation/ClipCurves.h).
#include <cstddef>
#include <cstdint>

#include "core/serialize/SerializeTraits.h"
#include "core/serialize/TypeTree.h"
#include "core/serialize/ValueTypeTransfers.h"
#include "foundation/math/AnimationCurve.h"

template <class T>
struct SerializeTraits<KeyframeTpl<T>>
{
    static const char* GetTypeString() { return "Keyframe"; }
    template <class TransferFunction>
    static void Transfer(KeyframeTpl<T>& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.time, "time");
        transfer.Transfer(data.value, "value");
        transfer.Transfer(data.inSlope, "inSlope");
        transfer.Transfer(data.outSlope, "outSlope");
    }
    static constexpr bool kIsBasicType = false;
    static constexpr size_t kMinByteSize = sizeof(KeyframeTpl<T>);
    static constexpr bool kMightContainPPtr = false;
};

// The curve's three fields; metaFlags go on each field's node (in type trees on everything below it
// too): the audio components hide theirs from the editor, script fields and particle values do not.
template <class TransferFunction>
void TransferAnimationCurveFields(AnimationCurve& curve, TransferFunction& transfer, uint32_t metaFlags = kNoTransferFlags)
{
    transfer.Transfer(curve.m_Curve, "m_Curve", metaFlags);
    transfer.Transfer(curve.m_PreInfinity, "m_PreInfinity", metaFlags);
    transfer.Transfer(curve.m_PostInfinity, "m_PostInfinity", metaFlags);
    if constexpr (TransferFunction::kIsReading)
        curve.InvalidateCache();
}

// A component's curve field: its own "AnimationCurve" node (version 2) in type trees, the fields
// inline in the other walks.
template <class TransferFunction>
void TransferAnimationCurveNode(AnimationCurve& curve, const char* name, TransferFunction& transfer,
                                uint32_t metaFlags = kNoTransferFlags)
{
    if constexpr (TransferFunction::kIsTypeTree)
    {
        transfer.BeginNode(name, "AnimationCurve", &curve, kNoTransferFlags);
        transfer.SetVersion(2);
        TransferAnimationCurveFields(curve, transfer, metaFlags);
        transfer.EndNode();
    }
    else
        TransferAnimationCurveFields(curve, transfer, metaFlags);
}

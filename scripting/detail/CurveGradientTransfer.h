#pragma once

// The serialized forms of the native curve and gradient behind the managed AnimationCurve and
// Gradient, as script fields hold them:
//   AnimationCurve: the curve's fields without meta flags (TransferAnimationCurveFields,
//                   core/serialize/CurveTransfer.h).
//   Gradient ("GradientNEW"): key0..key7 ("ColorRGBA", packed), ctime0..ctime7 and atime0..atime7
//                   ("UInt16"), m_NumColorKeys and m_NumAlphaKeys ("UInt8"), then aligned; every
//                   node has meta flag 1. A read repairs the key counts.

#include <cstdint>

#include "core/serialize/CurveTransfer.h"
#include "core/serialize/SerializeTraits.h"
#include "core/serialize/TypeTree.h"
#include "core/serialize/ValueTypeTransfers.h"
#include "foundation/math/AnimationCurve.h"
#include "foundation/math/Gradient.h"

namespace managed_transfer
{
template <class TransferFunction>
void TransferGradient(Gradient& gradient, TransferFunction& transfer)
{
    static const char* const kKeys[Gradient::kMaxKeys] = {"key0", "key1", "key2", "key3",
                                                          "key4", "key5", "key6", "key7"};
    static const char* const kColorTimes[Gradient::kMaxKeys] = {"ctime0", "ctime1", "ctime2", "ctime3",
                                                                "ctime4", "ctime5", "ctime6", "ctime7"};
    static const char* const kAlphaTimes[Gradient::kMaxKeys] = {"atime0", "atime1", "atime2", "atime3",
                                                                "atime4", "atime5", "atime6", "atime7"};
    for (int i = 0; i < Gradient::kMaxKeys; ++i)
        transfer.Transfer(gradient.m_Keys[i], kKeys[i], kMetaFlagHideInEditor);
    for (int i = 0; i < Gradient::kMaxKeys; ++i)
        transfer.Transfer(gradient.m_ColorTimes[i], kColorTimes[i], kMetaFlagHideInEditor);
    for (int i = 0; i < Gradient::kMaxKeys; ++i)
        transfer.Transfer(gradient.m_AlphaTimes[i], kAlphaTimes[i], kMetaFlagHideInEditor);
    transfer.Transfer(gradient.m_NumColorKeys, "m_NumColorKeys", kMetaFlagHideInEditor);
    transfer.Transfer(gradient.m_NumAlphaKeys, "m_NumAlphaKeys", kMetaFlagHideInEditor);
    transfer.Align();
    if constexpr (TransferFunction::kIsReading)
        gradient.RepairKeyCounts();
}
}  // namespace managed_transfer

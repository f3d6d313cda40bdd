#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "animation/BlobTransfer.h"
#include "core/PPtr.h"
#include "core/serialize/CurveTransfer.h"
#include "core/serialize/SerializeTraits.h"
#include "core/serialize/TypeTree.h"
#include "core/serialize/ValueTypeTransfers.h"
#include "foundation/math/AnimationCurve.h"
#include "render/mesh/PackedBitVector.h"

// The curve records of an animation clip and their field walks. Key arrays travel as one raw
// block per curve (52 bytes a quaternion key, 40 a Vector3f key, 16 a float key).

static_assert(sizeof(QuaternionKeyframe) == 52, "quaternion keys are 13 packed floats");
static_assert(sizeof(Vector3Keyframe) == 40, "Vector3f keys are 10 packed floats");

// A reference to a script asset ("PPtr<MonoScript>"), kept as its instance ID.
struct ScriptReference
{
    int32_t m_InstanceID = 0;

    bool operator==(const ScriptReference& o) const { return m_InstanceID == o.m_InstanceID; }
    static const char* GetTypeString() { return "PPtr<MonoScript>"; }
    static constexpr size_t kMinByteSize = 8;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.TransferPPtr(m_InstanceID);
    }
};

// The "m_Curve", "m_PreInfinity", "m_PostInfinity" fields of a curve of any key kind: the keys
// described as core/serialize/CurveTransfer.h's "Keyframe", only the "m_Curve" node itself hidden
// from the editor, and carried as one raw block (the components' curves walk theirs key by key).
template <class T, class TransferFunction>
void TransferCurveFields(AnimationCurveTpl<T>& curve, TransferFunction& transfer)
{
    typedef KeyframeTpl<T> Key;
    if constexpr (TransferFunction::kIsTypeTree)
    {
        Key key;
        DescribeArrayNode(transfer, "m_Curve", "vector", &curve.m_Curve, [&] { transfer.Transfer(key, "data"); });
        transfer.GetCurrentNode()->m_Children.back().m_MetaFlag |= kMetaFlagHideInEditor;
    }
    else if constexpr (TransferFunction::kIsReading)
    {
        const int32_t count = blob_detail::ReadCheckedCount(transfer, sizeof(Key));
        curve.m_Curve.resize_uninitialized((size_t)count);
        if (count > 0)
            transfer.ReadBytes(curve.m_Curve.data(), (size_t)count * sizeof(Key));
    }
    else if constexpr (TransferFunction::kIsWriting)
    {
        int32_t count = (int32_t)curve.m_Curve.size();
        transfer.Transfer(count, "size");
        if (count > 0)
            transfer.GetCursor().Write(curve.m_Curve.data(), (size_t)count * sizeof(Key));
    }
    transfer.Transfer(curve.m_PreInfinity, "m_PreInfinity", kMetaFlagHideInEditor);
    transfer.Transfer(curve.m_PostInfinity, "m_PostInfinity", kMetaFlagHideInEditor);
    if constexpr (TransferFunction::kIsReading)
        curve.InvalidateCache();
}

// The curve node "curve" of type "AnimationCurve" (version 2 for the vector and quaternion kinds).
template <class T, class TransferFunction>
void TransferCurve(AnimationCurveTpl<T>& curve, TransferFunction& transfer, const char* name = "curve")
{
    if constexpr (TransferFunction::kIsTypeTree)
    {
        transfer.BeginNode(name, "AnimationCurve", &curve, kNoTransferFlags);
        if constexpr (!std::is_same<T, float>::value)
            transfer.SetVersion(2);
    }
    TransferCurveFields(curve, transfer);
    if constexpr (TransferFunction::kIsTypeTree)
        transfer.EndNode();
}

// A rotation (Quaternionf) or position and scale (Vector3f) curve of one transform path.
template <class T>
struct TransformCurve
{
    std::string path;
    AnimationCurveTpl<T> curve;
    uint32_t hash = 0;  // the binding's cache; not serialized

    static const char* GetTypeString() { return std::is_same<T, Quaternionf>::value ? "QuaternionCurve" : "Vector3Curve"; }
    static constexpr size_t kMinByteSize = 16;
    static constexpr bool kMightContainPPtr = false;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferCurve(curve, transfer);
        transfer.Transfer(path, "path");
    }
};
typedef TransformCurve<Quaternionf> QuaternionCurve;
typedef TransformCurve<Vector3f> Vector3Curve;

struct FloatCurve
{
    std::string path;
    std::string attribute;
    int32_t classID = 0;
    ScriptReference script;
    AnimationCurve curve;
    uint32_t hash = 0;

    static const char* GetTypeString() { return "FloatCurve"; }
    static constexpr size_t kMinByteSize = 32;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferCurve(curve, transfer);
        transfer.Transfer(attribute, "attribute");
        transfer.Transfer(path, "path");
        transfer.Transfer(classID, "classID");
        transfer.Transfer(script, "script");
    }
};

struct PPtrKeyframe
{
    float time = 0;
    PPtr<Object> value;

    static const char* GetTypeString() { return "PPtrKeyframe"; }
    static constexpr size_t kMinByteSize = 12;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(time, "time");
        transfer.Transfer(value, "value");
    }
};

struct PPtrCurve
{
    std::string path;
    std::string attribute;
    int32_t classID = 0;
    ScriptReference script;
    std::vector<PPtrKeyframe> curve;

    static const char* GetTypeString() { return "PPtrCurve"; }
    static constexpr size_t kMinByteSize = 28;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(curve, "curve");
        transfer.Transfer(attribute, "attribute");
        transfer.Transfer(path, "path");
        transfer.Transfer(classID, "classID");
        transfer.Transfer(script, "script");
    }
};

// The quaternion form of a packed bit vector: 32 bits an item and no bit size of its own.
template <class TransferFunction>
void TransferPackedQuaternions(PackedBitVector& v, TransferFunction& transfer, const char* name)
{
    if constexpr (TransferFunction::kIsTypeTree)
        transfer.BeginNode(name, "PackedBitVector", &v, kNoTransferFlags);
    transfer.Transfer(v.m_NumItems, "m_NumItems");
    transfer.Transfer(v.m_Data, "m_Data");
    transfer.Align();
    transfer.Align();
    if constexpr (TransferFunction::kIsTypeTree)
        transfer.EndNode();
}

// A rotation curve in packed form: key times in hundredths of a second as differences, the key
// quaternions in 32 bits each, the slopes quantised to 6 bits.
struct CompressedAnimationCurve
{
    std::string m_Path;
    PackedBitVector m_Times;
    PackedBitVector m_Values;
    PackedBitVector m_Slopes;
    int32_t m_PreInfinity = 0;
    int32_t m_PostInfinity = 0;

    static const char* GetTypeString() { return "CompressedAnimationCurve"; }
    static constexpr size_t kMinByteSize = 52;
    static constexpr bool kMightContainPPtr = false;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Path, "m_Path");
        TransferPackedBitVector(m_Times, transfer, "m_Times", false);
        TransferPackedQuaternions(m_Values, transfer, "m_Values");
        TransferPackedBitVector(m_Slopes, transfer, "m_Slopes", true);
        transfer.Transfer(m_PreInfinity, "m_PreInfinity");
        transfer.Transfer(m_PostInfinity, "m_PostInfinity");
    }
};

// Key times to and from m_Times: hundredths of a second above min(0, first time), as differences.
void PackCurveTimes(const AnimationCurveQuat& curve, PackedBitVector& times);
// False when the packed data cannot hold its items. With a bit size of 0 the item count is not
// bounded by the data: callers bound it first (DecompressQuaternionCurve does).
bool UnpackCurveTimes(const PackedBitVector& times, std::vector<float>& out);
void CompressQuaternionCurve(CompressedAnimationCurve& out, const QuaternionCurve& curve);
// False (the curve untouched) when the packed vectors do not agree with each other or with their
// data.
bool DecompressQuaternionCurve(const CompressedAnimationCurve& in, QuaternionCurve& curve);

struct GenericBinding
{
    uint32_t path = 0;
    uint32_t attribute = 0;
    PPtr<Object> script;
    uint16_t classID = 0;
    uint8_t customType = 0;
    uint8_t isPPtrCurve = 0;

    static const char* GetTypeString() { return "GenericBinding"; }
    static constexpr size_t kMinByteSize = 16;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(path, "path");
        transfer.Transfer(attribute, "attribute");
        transfer.Transfer(script, "script");
        transfer.Transfer(classID, "classID");
        transfer.Transfer(customType, "customType");
        transfer.Transfer(isPPtrCurve, "isPPtrCurve");
    }
};

struct AnimationClipBindingConstant
{
    std::vector<GenericBinding> genericBindings;
    std::vector<PPtr<Object>> pptrCurveMapping;

    static const char* GetTypeString() { return "AnimationClipBindingConstant"; }
    static constexpr size_t kMinByteSize = 8;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(genericBindings, "genericBindings");
        transfer.Transfer(pptrCurveMapping, "pptrCurveMapping");
    }
};

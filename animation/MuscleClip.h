/*
 * Holds the layouts of a muscle clip and the code that moves them through a transfer visitor.
 * Constant is the entry point: it walks the fields in stream order and descends into poses, the
 * clip and its arrays. The helpers at the end pick their behaviour at compile time from the
 * visitor's kIsTypeTree, kIsReading and kIsWriting flags. Reading takes storage for arrays and
 * pointed-to records from the given allocator, which must outlive the records, since nothing here
 * frees them.
 */
#pragma once

#include <cstdint>

#include "animation/BlobTransfer.h"
#include "animation/KinervaMemory.h"

// The animator runtime's view of a clip: one relocatable constant block (ClipMuscleConstant) in
// the clip's own block allocator, with its sampled curves (Clip), reference poses and looping
// options. These are the records' in-memory layouts and their four field walks (type tree, read,
// write, remap) in one field order; ClipMuscleWalk runs them with the allocator the blob lives in.

struct alignas(16) float4
{
    float x = 0, y = 0, z = 0, w = 0;
    float4() = default;
    float4(float inX, float inY, float inZ, float inW) : x(inX), y(inY), z(inZ), w(inW) {}
    // Exact comparison without tolerance: 0 equals -0, and a NaN makes a value unequal even to
    // itself.
    bool operator==(const float4& o) const { return x == o.x && y == o.y && z == o.z && w == o.w; }
};

// Translation, rotation (x, y, z, w) and scale; identity by default.
struct xform
{
    float4 t{0, 0, 0, 0};
    // The identity rotation has w = 1, so an xform filled with zero bytes is not an identity.
    float4 q{0, 0, 0, 1};
    float4 s{1, 1, 1, 1};
    bool operator==(const xform& o) const { return t == o.t && q == o.q && s == o.s; }
};

// Holds 56 bytes of values, padded to 64 in memory by the alignment. The stream carries only the
// 14 floats, so the record is walked field by field and not copied raw.
struct alignas(16) HumanGoal
{
    xform m_X;
    float m_WeightT = 0;
    float m_WeightR = 0;
};

// The stream puts an element count in front of m_DoFArray, which the memory layout does not have.
struct HandPose
{
    static constexpr int kDoFCount = 20;
    xform m_GrabX;
    float m_DoFArray[kDoFCount] = {};
    float m_Override = 0, m_CloseOpen = 0, m_InOut = 0, m_Grab = 0;
};

// Every part is stored inline with no offsets, so a plain copy is complete and independent.
struct HumanPose
{
    static constexpr int kGoalCount = 4;
    // Sizes the array in memory and the count that is written; a read accepts other counts, see
    // StaticArray.
    static constexpr int kDoFCount = 52;
    xform m_RootX;
    float4 m_LookAtPosition;
    float4 m_LookAtWeight;
    HumanGoal m_GoalArray[kGoalCount];
    HandPose m_LeftHandPose;
    HandPose m_RightHandPose;
    float m_DoFArray[kDoFCount] = {};
};

// Two floats, 8 bytes in the stream; DeltaArray passes that size as its minimum per element.
struct ValueDelta
{
    float m_Start = 0;
    float m_Stop = 0;
};

// Four 4-byte fields, 16 bytes in the stream; ValueArrayPtr passes that size, so a new field has
// to change both.
struct ValueConstant
{
    uint32_t m_ID = 0;
    uint32_t m_TypeID = 0;
    uint32_t m_Type = 10;
    uint32_t m_Index = 0;
};

// Lives behind Clip::m_Binding as a record of its own, with its elements in a further allocation.
struct ValueArrayConstant
{
    OffsetArray<ValueConstant> m_ValueArray;
};

// The words are carried as they are and not interpreted here; curveCount is a separate stored
// value and not the length of data.
struct StreamedClip
{
    OffsetArray<uint32_t> data;
    uint32_t curveCount = 0;
};

// m_SampleArray has its own stored count. The walk does not derive it from m_FrameCount and
// m_CurveCount, so code that indexes by frame and curve should rely on m_Count for the bounds.
struct DenseClip
{
    int32_t m_FrameCount = 0;
    uint32_t m_CurveCount = 0;
    float m_SampleRate = 0;
    float m_BeginTime = 0;
    OffsetArray<float> m_SampleArray;
};

// No separate curve count is kept; the array's m_Count is the only length.
struct ConstantClip
{
    OffsetArray<float> data;
};

// Copying a Clip aims the new offsets at the same arrays and binding record, so both copies share
// them and neither owns them. A copy too far away for a 32-bit offset gets null pointers instead.
struct Clip
{
    StreamedClip m_StreamedClip;
    DenseClip m_DenseClip;
    ConstantClip m_ConstantClip;
    OffsetPtr<ValueArrayConstant> m_Binding;
};

// The root record of the block. The poses and indices are inline, while m_Clip and
// m_ValueArrayDelta lead to further allocations that must stay within reach of a 32-bit offset.
struct alignas(16) ClipMuscleConstant
{
    // Sizes the array and the written count; changing it changes the data that is produced.
    static constexpr int kIndexCount = 134;

    HumanPose m_DeltaPose;
    xform m_StartX, m_LeftFootStartX, m_RightFootStartX, m_MotionStartX, m_MotionStopX;
    float4 m_AverageSpeed;
    OffsetPtr<Clip> m_Clip;
    // By default the clip runs from 0 to 1.
    float m_StartTime = 0, m_StopTime = 1, m_OrientationOffsetY = 0, m_Level = 0, m_CycleOffset = 0,
          m_AverageAngularSpeed = 0;
    int32_t m_IndexArray[kIndexCount];
    OffsetArray<ValueDelta> m_ValueArrayDelta;
    // m_KeepOriginalPositionY is the only flag that starts out true.
    bool m_Mirror = false, m_LoopTime = false, m_LoopBlend = false, m_LoopBlendOrientation = false,
         m_LoopBlendPositionY = false, m_LoopBlendPositionXZ = false, m_KeepOriginalOrientation = false,
         m_KeepOriginalPositionY = true, m_KeepOriginalPositionXZ = false, m_HeightFromFeet = false;

    ClipMuscleConstant()
    {
        // Starts every entry at -1, so a shorter stored array leaves a recognisable tail: with 130
        // stored values, the last four stay -1.
        for (int32_t& index : m_IndexArray)
            index = -1;
    }
};

// The walks of the muscle records with one visitor and the allocator that receives created
// records and blob arrays.
template <class TransferFunction>
class ClipMuscleWalk
{
public:
    // Keeps references only, so the visitor and the allocator must both outlive the walk.
    ClipMuscleWalk(TransferFunction& transfer, kinerva::memory::Allocator& allocator)
        : m_Transfer(transfer), m_Allocator(allocator)
    {
    }

    // "ClipMuscleConstant" (version 2) under the field name.
    void Constant(ClipMuscleConstant& c, const char* name)
    {
        Begin(name, "ClipMuscleConstant", &c);
        // The version goes into the type tree alone; the data walks neither store nor test it
        // here.
        if constexpr (TransferFunction::kIsTypeTree)
            m_Transfer.SetVersion(2);
        // The order of these calls is the stream format. Swapping two of them, or adding one in
        // the middle, shifts every value that follows in existing data.
        Pose(c.m_DeltaPose, "m_DeltaPose");
        Xform(c.m_StartX, "m_StartX");
        Xform(c.m_LeftFootStartX, "m_LeftFootStartX");
        Xform(c.m_RightFootStartX, "m_RightFootStartX");
        Xform(c.m_MotionStartX, "m_MotionStartX");
        Xform(c.m_MotionStopX, "m_MotionStopX");
        Float4(c.m_AverageSpeed, "m_AverageSpeed");
        // The whole clip is stored at this point, between the speed and the start time, and not
        // after the constant.
        ClipPtr(c.m_Clip, "m_Clip");
        m_Transfer.Transfer(c.m_StartTime, "m_StartTime");
        m_Transfer.Transfer(c.m_StopTime, "m_StopTime");
        m_Transfer.Transfer(c.m_OrientationOffsetY, "m_OrientationOffsetY");
        m_Transfer.Transfer(c.m_Level, "m_Level");
        m_Transfer.Transfer(c.m_CycleOffset, "m_CycleOffset");
        m_Transfer.Transfer(c.m_AverageAngularSpeed, "m_AverageAngularSpeed");
        // Stored with a count in front, so data with another number of indices can still be read.
        StaticArray(c.m_IndexArray, ClipMuscleConstant::kIndexCount, "m_IndexArray");
        DeltaArray(c.m_ValueArrayDelta, "m_ValueArrayDelta");
        m_Transfer.Transfer(c.m_Mirror, "m_Mirror");
        // The stored byte of m_LoopTime is kept to its lowest bit once m_LoopBlend is through.
        uint8_t loopTime = c.m_LoopTime ? 1 : 0;
        // Moved as a byte but described as a bool, so the type tree shows the same type as for the
        // other flags.
        m_Transfer.TransferWithTypeString(loopTime, "m_LoopTime", "bool");
        m_Transfer.Transfer(c.m_LoopBlend, "m_LoopBlend");
        // Only bit 0 decides: a stored 3 gives true and a stored 2 gives false. When writing, the
        // byte was made from the flag as 0 or 1, so the flag does not change.
        c.m_LoopTime = (loopTime & 1) != 0;
        m_Transfer.Transfer(c.m_LoopBlendOrientation, "m_LoopBlendOrientation");
        m_Transfer.Transfer(c.m_LoopBlendPositionY, "m_LoopBlendPositionY");
        m_Transfer.Transfer(c.m_LoopBlendPositionXZ, "m_LoopBlendPositionXZ");
        m_Transfer.Transfer(c.m_KeepOriginalOrientation, "m_KeepOriginalOrientation");
        m_Transfer.Transfer(c.m_KeepOriginalPositionY, "m_KeepOriginalPositionY");
        m_Transfer.Transfer(c.m_KeepOriginalPositionXZ, "m_KeepOriginalPositionXZ");
        m_Transfer.Transfer(c.m_HeightFromFeet, "m_HeightFromFeet");
        // Ten flags come before this, so padding is needed for whatever follows to start aligned.
        // Reading and writing must both do it.
        m_Transfer.Align();
        End();
    }

    void Float4(float4& v, const char* name)
    {
        // The node exists only in the type tree; in the data a float4 is just its four components.
        Begin(name, "float4", &v);
        m_Transfer.Transfer(v.x, "x");
        m_Transfer.Transfer(v.y, "y");
        m_Transfer.Transfer(v.z, "z");
        m_Transfer.Transfer(v.w, "w");
        End();
    }

    void Xform(xform& v, const char* name)
    {
        // Adds no bytes of its own: twelve floats in the order translation, rotation, scale.
        Begin(name, "xform", &v);
        Float4(v.t, "t");
        Float4(v.q, "q");
        Float4(v.s, "s");
        End();
    }

    void Pose(HumanPose& p, const char* name)
    {
        Begin(name, "HumanPose", &p);
        Xform(p.m_RootX, "m_RootX");
        Float4(p.m_LookAtPosition, "m_LookAtPosition");
        Float4(p.m_LookAtWeight, "m_LookAtWeight");
        // Goals go through FixedRecords because their padding in memory must not reach the stream,
        // unlike the plain floats of m_DoFArray.
        FixedRecords(p.m_GoalArray, HumanPose::kGoalCount, "m_GoalArray", [this](HumanGoal& g) { Goal(g, "data"); });
        Hand(p.m_LeftHandPose, "m_LeftHandPose");
        Hand(p.m_RightHandPose, "m_RightHandPose");
        StaticArray(p.m_DoFArray, HumanPose::kDoFCount, "m_DoFArray");
        End();
    }

    void Goal(HumanGoal& g, const char* name)
    {
        Begin(name, "HumanGoal", &g);
        // Twelve floats here and two weights below make the 14 floats that FixedRecords takes as
        // the smallest element; keep the two in step.
        Xform(g.m_X, "m_X");
        m_Transfer.Transfer(g.m_WeightT, "m_WeightT");
        m_Transfer.Transfer(g.m_WeightR, "m_WeightR");
        End();
    }

    void Hand(HandPose& h, const char* name)
    {
        Begin(name, "HandPose", &h);
        Xform(h.m_GrabX, "m_GrabX");
        // Writes a count of 20 and then the values; the four single floats follow directly.
        StaticArray(h.m_DoFArray, HandPose::kDoFCount, "m_DoFArray");
        m_Transfer.Transfer(h.m_Override, "m_Override");
        m_Transfer.Transfer(h.m_CloseOpen, "m_CloseOpen");
        m_Transfer.Transfer(h.m_InOut, "m_InOut");
        m_Transfer.Transfer(h.m_Grab, "m_Grab");
        End();
    }

    void ClipPtr(OffsetPtr<Clip>& pointer, const char* name)
    {
        // The target is walked in place of the pointer, so no offset is ever stored in the stream.
        PointerTo(pointer, name, [this](Clip& clip) { ClipRecord(clip, "data"); });
    }

    void ClipRecord(Clip& c, const char* name)
    {
        Begin(name, "Clip", &c);
        // The three sub-records are opened and closed here rather than in methods of their own;
        // each Begin needs its End, or the nodes after it end up nested in the wrong parent.
        Begin("m_StreamedClip", "StreamedClip", &c.m_StreamedClip);
        // The word array comes before curveCount, so its length must be consumed correctly for the
        // count to be found.
        BasicArray(c.m_StreamedClip.data, "data");
        m_Transfer.Transfer(c.m_StreamedClip.curveCount, "curveCount");
        End();
        Begin("m_DenseClip", "DenseClip", &c.m_DenseClip);
        m_Transfer.Transfer(c.m_DenseClip.m_FrameCount, "m_FrameCount");
        m_Transfer.Transfer(c.m_DenseClip.m_CurveCount, "m_CurveCount");
        m_Transfer.Transfer(c.m_DenseClip.m_SampleRate, "m_SampleRate");
        m_Transfer.Transfer(c.m_DenseClip.m_BeginTime, "m_BeginTime");
        BasicArray(c.m_DenseClip.m_SampleArray, "m_SampleArray");
        End();
        Begin("m_ConstantClip", "ConstantClip", &c.m_ConstantClip);
        BasicArray(c.m_ConstantClip.data, "data");
        End();
        // Comes last in the clip and, like m_Clip, is created when missing.
        ValueArrayPtr(c.m_Binding, "m_Binding");
        End();
    }

    void ValueArrayPtr(OffsetPtr<ValueArrayConstant>& pointer, const char* name)
    {
        PointerTo(pointer, name, [this](ValueArrayConstant& v) {
            Begin("data", "ValueArrayConstant", &v);
            // 16 is the least an element takes in the stream: the four 4-byte fields walked below.
            RecordArray(v.m_ValueArray, "m_ValueArray", 16, [this](ValueConstant& e) {
                Begin("data", "ValueConstant", &e);
                m_Transfer.Transfer(e.m_ID, "m_ID");
                m_Transfer.Transfer(e.m_TypeID, "m_TypeID");
                m_Transfer.Transfer(e.m_Type, "m_Type");
                m_Transfer.Transfer(e.m_Index, "m_Index");
                End();
            });
            End();
        });
    }

    void DeltaArray(OffsetArray<ValueDelta>& array, const char* name)
    {
        // 8 is the size of the two floats of one element. Two deltas are written as the count 2
        // followed by 16 bytes.
        RecordArray(array, name, 8, [this](ValueDelta& e) {
            Begin("data", "ValueDelta", &e);
            m_Transfer.Transfer(e.m_Start, "m_Start");
            m_Transfer.Transfer(e.m_Stop, "m_Stop");
            End();
        });
    }

protected:
    // An OffsetPtr written as its target in place; a null one gets a new zero-filled target first
    // (4-aligned). Only when that allocation fails is a scratch target walked, so the stream stays
    // in step (records that point at each other must share an arena, never the stack).
    template <class T, class Walk>
    void PointerTo(OffsetPtr<T>& pointer, const char* name, Walk&& walk)
    {
        // Happens in every mode, writing included: the stream has no mark for null, so a missing
        // target is created and its values are written. The record being walked can therefore
        // change, and the allocator must be usable for writing too.
        if (pointer.IsNull())
            pointer.Set(blob_detail::NewRecord<T>(m_Allocator, 4));
        Begin(name, "OffsetPtr", &pointer);
        // Takes no memory until it is first asked for some, so the normal path pays nothing. It is
        // freed on return, and scratch values go with it.
        kinerva::memory::ChainedAllocator scratchArena;
        // Fetched again because Set stores null when the new record is too far away for a 32-bit
        // offset, even though the allocation itself worked.
        T* target = pointer.Get();
        if (target == nullptr)
            target = blob_detail::NewRecord<T>(scratchArena, 4);
        if (target != nullptr)
            walk(*target);
        End();
    }

    void Begin(const char* name, const char* type, const void* address)
    {
        // The condition is settled at compile time, so visitors that only move data need no
        // BeginNode.
        if constexpr (TransferFunction::kIsTypeTree)
            m_Transfer.BeginNode(name, type, address, kNoTransferFlags);
    }
    void End()
    {
        // Must mirror the condition in Begin, so that nodes stay balanced.
        if constexpr (TransferFunction::kIsTypeTree)
            m_Transfer.EndNode();
    }

    // A blob vector of 4-byte values (unsigned ints or floats), read as one raw block.
    template <class T>
    void BasicArray(OffsetArray<T>& array, const char* name)
    {
        // The values are moved as raw bytes and skipped by size, which holds only for plain 4-byte
        // elements. A visitor that neither describes, reads nor writes leaves the array alone, as
        // it holds no references.
        static_assert(sizeof(T) == 4, "4-byte values");
        if constexpr (TransferFunction::kIsTypeTree)
        {
            // One dummy element is enough to describe the type; the real contents and count play
            // no part.
            T element{};
            DescribeArrayNode(m_Transfer, name, "vector", &array, [&] { m_Transfer.Transfer(element, "data"); });
        }
        else if constexpr (TransferFunction::kIsReading)
        {
            const int32_t count = blob_detail::ReadCheckedCount(m_Transfer, sizeof(T));
            T* elements = blob_detail::NewArray<T>(m_Allocator, (uint32_t)count, 4);
            // Set fails if the array lies out of offset range. Dropping the pointer sends this
            // case down the same path as a failed allocation.
            if (!array.m_Data.Set(elements))
                elements = nullptr;
            // The count follows the pointer, so no loop over m_Count can run on missing data.
            array.m_Count = elements != nullptr ? (uint32_t)count : 0;
            // Either way the stream moves on by the same amount: with a count of 3 and no memory,
            // 12 bytes are skipped, the array is empty and the next field is still read from the
            // right place.
            if (elements != nullptr)
                m_Transfer.ReadBytes(elements, (size_t)count * sizeof(T));
            else if (count > 0)
                m_Transfer.GetCursor().Skip((size_t)count * sizeof(T));
        }
        else if constexpr (TransferFunction::kIsWriting)
        {
            // A null pointer is written as an empty array even if m_Count holds something else.
            int32_t count = array.m_Data.IsNull() ? 0 : (int32_t)array.m_Count;
            m_Transfer.Transfer(count, "size");
            if (count > 0)
                m_Transfer.GetCursor().Write(array.m_Data.Get(), (size_t)count * sizeof(T));
        }
    }

    // A blob vector of records walked one by one.
    template <class T, class Walk>
    void RecordArray(OffsetArray<T>& array, const char* name, size_t minBytes, Walk&& walk)
    {
        if constexpr (TransferFunction::kIsTypeTree)
        {
            T element{};
            DescribeArrayNode(m_Transfer, name, "vector", &array, [&] { walk(element); });
            return;
        }
        else
        {
            // Used as it stands when writing and by visitors that only pass over existing records;
            // a read replaces it.
            int32_t count = array.m_Data.IsNull() ? 0 : (int32_t)array.m_Count;
            if constexpr (TransferFunction::kIsReading)
            {
                count = blob_detail::ReadCheckedCount(m_Transfer, minBytes);
                T* elements = blob_detail::NewArray<T>(m_Allocator, (uint32_t)count, 4);
                // A target out of range is handled like failed memory, as in BasicArray.
                if (!array.m_Data.Set(elements))
                    elements = nullptr;
                array.m_Count = elements != nullptr ? (uint32_t)count : 0;
                if (elements == nullptr)
                {
                    // Records cannot be skipped by a byte count, because the walk alone knows
                    // their size. Each is read into the same scratch record and thrown away, which
                    // keeps the stream in step.
                    T scratch;
                    for (int32_t i = 0; i < count; ++i)
                        walk(scratch);
                    return;
                }
            }
            else if constexpr (TransferFunction::kIsWriting)
            {
                // The visitor that passes over existing records moves no count and goes straight
                // to the elements.
                m_Transfer.Transfer(count, "size");
            }
            // Reached with storage for every element; a count of 0 walks nothing.
            for (int32_t i = 0; i < count; ++i)
                walk(array.m_Data.Get()[i]);
        }
    }

    // A fixed array of 4-byte values: the capacity as the count when writing; a read keeps at most
    // the capacity and reads past the rest.
    template <class T>
    void StaticArray(T* elements, int capacity, const char* name)
    {
        if constexpr (TransferFunction::kIsTypeTree)
        {
            T element{};
            DescribeArrayNode(m_Transfer, name, "staticvector", elements, [&] { m_Transfer.Transfer(element, "data"); });
        }
        else if constexpr (TransferFunction::kIsReading)
        {
            const int32_t count = blob_detail::ReadCheckedCount(m_Transfer, sizeof(T));
            // With capacity 52, a stored count of 55 keeps 52 values and skips 12 bytes. A stored
            // count of 50 reads 50 and leaves the last two as they were, so their defaults matter.
            const int32_t kept = count < capacity ? count : capacity;
            if (kept > 0)
                m_Transfer.ReadBytes(elements, (size_t)kept * sizeof(T));
            if (count > kept)
                m_Transfer.GetCursor().Skip((size_t)(count - kept) * sizeof(T));
        }
        else if constexpr (TransferFunction::kIsWriting)
        {
            // Always writes the full capacity, since a fixed array does not record how many
            // entries are in use.
            int32_t count = capacity;
            m_Transfer.Transfer(count, "size");
            m_Transfer.GetCursor().Write(elements, (size_t)capacity * sizeof(T));
        }
    }

    // A fixed array of records (the goals).
    template <class T, class Walk>
    void FixedRecords(T* elements, int capacity, const char* name, Walk&& walk)
    {
        if constexpr (TransferFunction::kIsTypeTree)
        {
            T element{};
            DescribeArrayNode(m_Transfer, name, "staticvector", elements, [&] { walk(element); });
        }
        else
        {
            // Visitors that do not read walk exactly the elements present.
            int32_t count = capacity;
            // 14 floats is the stream size of one HumanGoal; another record type used here would
            // need its own minimum.
            if constexpr (TransferFunction::kIsReading)
                count = blob_detail::ReadCheckedCount(m_Transfer, sizeof(float) * 14);
            else if constexpr (TransferFunction::kIsWriting)
                m_Transfer.Transfer(count, "size");
            for (int32_t i = 0; i < count; ++i)
            {
                // Takes surplus stored records: with capacity 4 and 6 stored, elements 4 and 5 are
                // read into it and dropped. With fewer stored than the capacity, the remaining
                // elements keep their values.
                T scratch;
                walk(i < capacity ? elements[i] : scratch);
            }
        }
    }

    // The visitor carries the stream position, so all helpers have to share this one object.
    TransferFunction& m_Transfer;
    // Receives each created record and array, and should be the arena that already holds the
    // parent record, to keep the offsets within reach.
    kinerva::memory::Allocator& m_Allocator;
};

/*
 * Visits a controller constant from the top down, so that one description of the fields serves
 * whichever mode the transfer object selects. Controller is the entry point; it hands layers and
 * state machines to private methods, which descend through states and transitions to blend tree
 * nodes. Begin and End bracket a record, and the order of the calls between them is the stream
 * layout, so moving a line changes the format. ByteArray, MotionSetLists and Node are the methods
 * that branch at compile time on the transfer's mode flags. m_Fault carries a problem found while
 * reading out to the caller.
 */
#pragma once

#include <cstring>

#include "animation/MuscleClip.h"
#include "animation/kinerva/ControllerConstant.h"

// The four field walks (type tree, read, write, remap) of the controller constant's records, in
// their serialized field order. Readers create every record a null OffsetPtr should point to in
// the walk's allocator. A state's blend tree index list and leaf info list share one in-memory
// count; a stream whose two lists differ in length is noted in Fault().

namespace kinerva
{
// The base depends on the template parameter, so its members are not found by plain name. Those
// used often are pulled in by using declarations; the others need this-> at the call.
template <class TransferFunction>
class ControllerWalk : public ClipMuscleWalk<TransferFunction>
{
    using Base = ClipMuscleWalk<TransferFunction>;
    using Base::Begin;
    using Base::BasicArray;
    using Base::End;
    using Base::m_Allocator;
    using Base::m_Transfer;
    using Base::PointerTo;
    using Base::RecordArray;

public:
    ControllerWalk(TransferFunction& transfer, memory::Allocator& allocator) : Base(transfer, allocator) {}

    // Null unless a read met a state with unequal list lengths. Nothing here resets it, so use a
    // fresh walk for a fresh answer, and ask after Controller returns, because the walk does not
    // stop at the fault.
    const char* Fault() const { return m_Fault; }

    void Controller(ControllerConstant& c, const char* name)
    {
        Begin(name, "ControllerConstant", &c);
        // The number handed to PointerArray is passed on as minBytes for one element. Recheck it
        // when a record gains or loses a serialized field.
        PointerArray(c.m_LayerArray, "m_LayerArray", 32, [this](LayerConstant& l) { Layer(l); });
        PointerArray(c.m_StateMachineArray, "m_StateMachineArray", 24,
                     [this](StateMachineConstant& s) { StateMachine(s); });
        this->ValueArrayPtr(c.m_Values, "m_Values");
        PointerTo(c.m_DefaultValues, "m_DefaultValues", [this](ValueArray& v) { Values(v); });
        End();
    }

private:
    // An array whose elements are pointers to records. RecordArray walks the pointer slots and
    // PointerTo goes through each slot to the record, where walk handles the fields. The inner
    // lambda captures walk by reference, so it must not outlive this call.
    template <class T, class Walk>
    void PointerArray(OffsetArray<OffsetPtr<T>>& array, const char* name, size_t minBytes, Walk&& walk)
    {
        RecordArray(array, name, minBytes, [&](OffsetPtr<T>& pointer) { PointerTo(pointer, "data", walk); });
    }

    void UInt(uint32_t& v, const char* name) { m_Transfer.Transfer(v, name); }
    void Float(float& v, const char* name) { m_Transfer.Transfer(v, name); }

    void Values(ValueArray& v)
    {
        Begin("data", "ValueArray", &v);
        // The serialized names differ from the member names (m_Bool travels as m_BoolValues), so
        // renaming a member must leave the string alone.
        ByteArray(v.m_Bool, "m_BoolValues");
        // The bools are packed one byte apiece, so a count that is not a multiple of four would
        // leave the int array's count misaligned. With 5 bools the data ends one byte past a
        // 4-byte boundary.
        m_Transfer.Align();
        BasicArray(v.m_Int, "m_IntValues");
        BasicArray(v.m_Float, "m_FloatValues");
        Float4Array(v.m_Position, "m_PositionValues");
        Float4Array(v.m_Quaternion, "m_QuaternionValues");
        Float4Array(v.m_Scale, "m_ScaleValues");
        End();
    }

    void Float4Array(OffsetArray<float4>& array, const char* name)
    {
        // Four floats of 4 bytes make the minimum of 16.
        RecordArray(array, name, 16, [this](float4& f) { this->Float4(f, "data"); });
    }

    void Vector2Array(OffsetArray<Vector2f>& array, const char* name)
    {
        RecordArray(array, name, 8, [this](Vector2f& v) {
            Begin("data", "Vector2f", &v);
            m_Transfer.Transfer(v.x, "x");
            m_Transfer.Transfer(v.y, "y");
            End();
        });
    }

    // A vector of bools, read and written as raw bytes.
    void ByteArray(OffsetArray<uint8_t>& array, const char* name)
    {
        // A transfer with none of the three flags set passes through this method without touching
        // the array.
        if constexpr (TransferFunction::kIsTypeTree)
        {
            // The storage is uint8_t, but the tree has to describe the element as a bool, hence a
            // bool local instead of an array element.
            bool element = false;
            DescribeArrayNode(m_Transfer, name, "vector", &array, [&] { m_Transfer.Transfer(element, "data"); });
        }
        else if constexpr (TransferFunction::kIsReading)
        {
            // The element size of 1 goes with the count so that it can be checked before anything
            // is allocated from it.
            const int32_t count = blob_detail::ReadCheckedCount(m_Transfer, 1);
            uint8_t* bytes = blob_detail::NewArray<uint8_t>(m_Allocator, (uint32_t)count, 1);
            // Set can refuse the address. Clearing bytes then sends the code down the same path as
            // a failed allocation.
            if (!array.m_Data.Set(bytes))
                bytes = nullptr;
            // The count is stored as zero whenever the data could not be, so a loop over the array
            // never runs on a missing block.
            array.m_Count = bytes != nullptr ? (uint32_t)count : 0;
            if (bytes != nullptr)
                m_Transfer.ReadBytes(bytes, (size_t)count);
            else if (count > 0)
                m_Transfer.GetCursor().Skip((size_t)count);
        }
        else if constexpr (TransferFunction::kIsWriting)
        {
            // A null data pointer is written as an empty array whatever m_Count says, which keeps
            // the size in step with the bytes that follow.
            int32_t count = array.m_Data.IsNull() ? 0 : (int32_t)array.m_Count;
            m_Transfer.Transfer(count, "size");
            if (count > 0)
                m_Transfer.GetCursor().Write(array.m_Data.Get(), (size_t)count);
        }
    }

    void Layer(LayerConstant& l)
    {
        Begin("data", "LayerConstant", &l);
        UInt(l.m_StateMachineIndex, "m_StateMachineIndex");
        UInt(l.m_StateMachineMotionSetIndex, "m_StateMachineMotionSetIndex");
        // The mask is held by value, so its node is opened here directly and not through
        // PointerTo.
        Begin("m_BodyMask", "HumanPoseMask", &l.m_BodyMask);
        UInt(l.m_BodyMask.word0, "word0");
        UInt(l.m_BodyMask.word1, "word1");
        End();
        // Runs in whichever mode the walk is in, before PointerTo looks at the pointer. Writing a
        // layer that has no mask therefore allocates one and changes the layer, so the allocator
        // must be usable for writes too.
        if (l.m_SkeletonMask.IsNull())
            l.m_SkeletonMask.Set(NewSkeletonMask(m_Allocator, 4));
        PointerTo(l.m_SkeletonMask, "m_SkeletonMask", [this](SkeletonMask& mask) {
            Begin("data", "SkeletonMask", &mask);
            RecordArray(mask.m_Data, "m_Data", 8, [this](SkeletonMaskElement& e) {
                Begin("data", "SkeletonMaskElement", &e);
                UInt(e.m_PathHash, "m_PathHash");
                Float(e.m_Weight, "m_Weight");
                End();
            });
            End();
        });
        UInt(l.m_Binding, "m_Binding");
        // The cast text is part of the serialized name, not code. Tidying the string would change
        // the name handed to the transfer.
        m_Transfer.TransferWithTypeString(l.m_LayerBlendingMode, "(int&)m_LayerBlendingMode", "int");
        Float(l.m_DefaultWeight, "m_DefaultWeight");
        m_Transfer.Transfer(l.m_IKPass, "m_IKPass");
        m_Transfer.Transfer(l.m_SyncedLayerAffectsTiming, "m_SyncedLayerAffectsTiming");
        // One Align covers both bools, which sit next to each other as single bytes. Aligning
        // between them would change the layout.
        m_Transfer.Align();
        End();
    }

    void StateMachine(StateMachineConstant& s)
    {
        Begin("data", "StateMachineConstant", &s);
        PointerArray(s.m_StateConstantArray, "m_StateConstantArray", 64, [this](StateConstant& state) { State(state); });
        PointerArray(s.m_AnyStateTransitionConstantArray, "m_AnyStateTransitionConstantArray", 28,
                     [this](TransitionConstant& t) { Transition(t); });
        UInt(s.m_DefaultState, "m_DefaultState");
        // Serialized as a field of its own, unlike the count of the same name in a state, which
        // MotionSetLists derives from list lengths.
        UInt(s.m_MotionSetCount, "m_MotionSetCount");
        End();
    }

    void State(StateConstant& s)
    {
        Begin("data", "StateConstant", &s);
        // A transition without conditions takes 28 bytes: 4 for the condition count, 20 for five
        // 4-byte fields and 4 for the bool with its padding.
        PointerArray(s.m_TransitionConstantArray, "m_TransitionConstantArray", 28,
                     [this](TransitionConstant& t) { Transition(t); });
        // The two lists sit between the transitions and the blend trees in the stream, so this
        // call cannot move.
        MotionSetLists(s);
        PointerArray(s.m_BlendTreeConstantArray, "m_BlendTreeConstantArray", 20,
                     [this](BlendTreeConstant& tree) { BlendTree(tree); });
        UInt(s.m_NameID, "m_NameID");
        UInt(s.m_PathID, "m_PathID");
        UInt(s.m_TagID, "m_TagID");
        Float(s.m_Speed, "m_Speed");
        Float(s.m_CycleOffset, "m_CycleOffset");
        m_Transfer.Transfer(s.m_IKOnFeet, "m_IKOnFeet");
        m_Transfer.Transfer(s.m_Loop, "m_Loop");
        m_Transfer.Transfer(s.m_Mirror, "m_Mirror");
        m_Transfer.Align();
        End();
    }

    void LeafInfo(LeafInfoConstant& info)
    {
        Begin("data", "LeafInfoConstant", &info);
        BasicArray(info.m_IDArray, "m_IDArray");
        UInt(info.m_IndexOffset, "m_IndexOffset");
        End();
    }

    // A state's blend tree index list and leaf info list, over the one motion set count.
    void MotionSetLists(StateConstant& s)
    {
        if constexpr (TransferFunction::kIsTypeTree)
        {
            // Locals stand in for elements, since describing the tree needs types and names but no
            // stored data.
            int32_t index = 0;
            LeafInfoConstant info;
            DescribeArrayNode(m_Transfer, "m_BlendTreeConstantIndexArray", "vector", &s,
                              [&] { m_Transfer.Transfer(index, "data"); });
            DescribeArrayNode(m_Transfer, "m_LeafInfoArray", "vector", &s, [&] { LeafInfo(info); });
        }
        else if constexpr (TransferFunction::kIsReading)
        {
            // The lists are stored one after the other, each with its own count, so both counts
            // must be read although a single one is kept.
            const int32_t indexCount = blob_detail::ReadCheckedCount(m_Transfer, 4);
            int32_t* indices = blob_detail::NewArray<int32_t>(m_Allocator, (uint32_t)indexCount, 4);
            if (indices != nullptr)
                m_Transfer.ReadBytes(indices, (size_t)indexCount * 4);
            else if (indexCount > 0)
                m_Transfer.GetCursor().Skip((size_t)indexCount * 4);
            // A leaf info takes at least 8 bytes: the count of an empty ID array and the index
            // offset.
            const int32_t leafCount = blob_detail::ReadCheckedCount(m_Transfer, 8);
            LeafInfoConstant* leaves = blob_detail::NewArray<LeafInfoConstant>(m_Allocator, (uint32_t)leafCount, 4);
            for (int32_t i = 0; i < leafCount; ++i)
            {
                // Takes the fields when the leaves could not be allocated. Leaf infos vary in
                // length, so they have to be walked, not skipped by a byte count.
                LeafInfoConstant scratch;
                LeafInfo(leaves != nullptr ? leaves[i] : scratch);
            }
            // The first mismatch is kept and later ones do not replace it.
            if (indexCount != leafCount && m_Fault == nullptr)
                m_Fault = "a state's blend tree and leaf lists differ in length";
            const bool stored = indices != nullptr && leaves != nullptr &&
                                s.m_BlendTreeConstantIndexArray.Set(indices) && s.m_LeafInfoArray.Set(leaves);
            // The shorter length wins, so an index below the count is valid in both lists. Lengths
            // 3 and 2 give a count of 2 and set the fault; the third index stays in memory unused.
            s.m_MotionSetCount = stored ? (uint32_t)(indexCount < leafCount ? indexCount : leafCount) : 0;
            if (!stored)
            {
                // The first Set may have succeeded before the second failed, so both pointers are
                // cleared together.
                s.m_BlendTreeConstantIndexArray.Set(nullptr);
                s.m_LeafInfoArray.Set(nullptr);
            }
        }
        else if constexpr (TransferFunction::kIsWriting)
        {
            int32_t* indices = s.m_BlendTreeConstantIndexArray.Get();
            LeafInfoConstant* leaves = s.m_LeafInfoArray.Get();
            // Both lists must exist for either to be written. The same count is then sent twice,
            // so written lists have equal lengths; a state read with 3 and 2 goes out as 2 and 2.
            int32_t count = indices != nullptr && leaves != nullptr ? (int32_t)s.m_MotionSetCount : 0;
            m_Transfer.Transfer(count, "size");
            if (count > 0)
                m_Transfer.GetCursor().Write(indices, (size_t)count * 4);
            m_Transfer.Transfer(count, "size");
            for (int32_t i = 0; i < count; ++i)
                LeafInfo(leaves[i]);
        }
    }

    void Transition(TransitionConstant& t)
    {
        Begin("data", "TransitionConstant", &t);
        // Four 4-byte fields make the 16 passed for a condition.
        PointerArray(t.m_ConditionConstantArray, "m_ConditionConstantArray", 16, [this](ConditionConstant& c) {
            Begin("data", "ConditionConstant", &c);
            UInt(c.m_ConditionMode, "m_ConditionMode");
            UInt(c.m_EventID, "m_EventID");
            Float(c.m_EventThreshold, "m_EventThreshold");
            Float(c.m_ExitTime, "m_ExitTime");
            End();
        });
        UInt(t.m_DestinationState, "m_DestinationState");
        UInt(t.m_ID, "m_ID");
        UInt(t.m_UserID, "m_UserID");
        Float(t.m_TransitionDuration, "m_TransitionDuration");
        Float(t.m_TransitionOffset, "m_TransitionOffset");
        m_Transfer.Transfer(t.m_Atomic, "m_Atomic");
        m_Transfer.Align();
        End();
    }

    void BlendTree(BlendTreeConstant& tree)
    {
        Begin("data", "BlendTreeConstant", &tree);
        PointerArray(tree.m_NodeArray, "m_NodeArray", 44, [this](BlendTreeNodeConstant& n) { Node(n); });
        this->ValueArrayPtr(tree.m_BlendEventArrayConstant, "m_BlendEventArrayConstant");
        End();
    }

    void Node(BlendTreeNodeConstant& n)
    {
        Begin("data", "BlendTreeNodeConstant", &n);
        // The version is recorded while the tree is described; reading and writing do not branch
        // on it here.
        if constexpr (TransferFunction::kIsTypeTree)
            m_Transfer.SetVersion(2);
        UInt(n.m_BlendType, "m_BlendType");
        UInt(n.m_BlendEventID, "m_BlendEventID");
        UInt(n.m_BlendEventYID, "m_BlendEventYID");
        BasicArray(n.m_ChildIndices, "m_ChildIndices");
        // The 1D data travels under the 2D data's type name.
        PointerTo(n.m_Blend1dData, "m_Blend1dData", [this](Blend1dDataConstant& d) {
            Begin("data", "Blend2dDataConstant", &d);
            BasicArray(d.m_ChildThresholdArray, "m_ChildThresholdArray");
            End();
        });
        // Walked whatever m_BlendType holds, as is the 1D data above, so the stream layout does
        // not depend on the kind of node.
        PointerTo(n.m_Blend2dData, "m_Blend2dData", [this](Blend2dDataConstant& d) {
            Begin("data", "Blend2dDataConstant", &d);
            Vector2Array(d.m_ChildPositionArray, "m_ChildPositionArray");
            BasicArray(d.m_ChildMagnitudeArray, "m_ChildMagnitudeArray");
            Vector2Array(d.m_ChildPairVectorArray, "m_ChildPairVectorArray");
            BasicArray(d.m_ChildPairAvgMagInvArray, "m_ChildPairAvgMagInvArray");
            // Lists within a list: the 4 is the size of an empty neighbour list, which is just its
            // count.
            RecordArray(d.m_ChildNeighborListArray, "m_ChildNeighborListArray", 4, [this](MotionNeighborList& list) {
                Begin("data", "MotionNeighborList", &list);
                BasicArray(list.m_NeighborArray, "m_NeighborArray");
                End();
            });
            End();
        });
        UInt(n.m_ClipID, "m_ClipID");
        Float(n.m_Duration, "m_Duration");
        Float(n.m_CycleOffset, "m_CycleOffset");
        m_Transfer.Transfer(n.m_Mirror, "m_Mirror");
        m_Transfer.Align();
        End();
    }

    const char* m_Fault = nullptr;
};
}  // namespace kinerva

/*
 * Describes the streamed layout of an avatar constant once and lets the transfer type decide
 * whether that description reads, writes or reports types. Constant is the entry: it goes through
 * the fields in stream order, and the pointer helpers descend into skeletons, poses and the human,
 * whose record uses the same skeleton and pose helpers again. Branches on the transfer's constants
 * are settled at compile time. The one piece of state the class itself adds is the fault text,
 * which is meant to be read after the walk.
 */
#pragma once

#include "animation/MuscleClip.h"
#include "animation/kinerva/Human.h"

// The four field walks of the avatar constant's records (skeletons, poses, the human with its
// hands, handles and colliders), in their serialized field order. Readers create every record a
// null OffsetPtr should point to in the walk's allocator. A skeleton's node and ID lists share one
// in-memory count; a stream whose two lists differ in length is noted in Fault().

namespace kinerva
{
// The call order is the format: moving, adding or dropping one transfer shifts the fields after it
// for streams already written. The using-declarations are needed because the base depends on the
// template parameter, so unqualified names would not be looked up in it.
template <class TransferFunction>
class AvatarWalk : public ClipMuscleWalk<TransferFunction>
{
    using Base = ClipMuscleWalk<TransferFunction>;
    using Base::Begin;
    using Base::BasicArray;
    using Base::End;
    using Base::m_Allocator;
    using Base::m_Transfer;
    using Base::RecordArray;
    using Base::StaticArray;
    using Base::Xform;
    using Base::Float4;

public:
    AvatarWalk(TransferFunction& transfer, memory::Allocator& allocator) : Base(transfer, allocator) {}

    // Null as long as no mismatch was met. A mismatch does not stop the walk, so the answer is
    // final only once Constant has returned.
    const char* Fault() const { return m_Fault; }

    void Constant(AvatarConstant& c, const char* name)
    {
        Begin(name, "AvatarConstant", &c);
        // The call is discarded at compile time for other transfers, so they need no SetVersion.
        if constexpr (TransferFunction::kIsTypeTree)
            m_Transfer.SetVersion(3);
        SkeletonPtr(c.m_AvatarSkeleton, "m_AvatarSkeleton");
        PosePtr(c.m_AvatarSkeletonPose, "m_AvatarSkeletonPose");
        PosePtr(c.m_DefaultPose, "m_DefaultPose");
        BasicArray(c.m_SkeletonNameIDArray, "m_SkeletonNameIDArray");
        PointerTo(c.m_Human, "m_Human", [this](Human& h) { HumanRecord(h); });
        BasicArray(c.m_HumanSkeletonIndexArray, "m_HumanSkeletonIndexArray");
        BasicArray(c.m_HumanSkeletonReverseIndexArray, "m_HumanSkeletonReverseIndexArray");
        m_Transfer.Transfer(c.m_RootMotionBoneIndex, "m_RootMotionBoneIndex");
        Xform(c.m_RootMotionBoneX, "m_RootMotionBoneX");
        SkeletonPtr(c.m_RootMotionSkeleton, "m_RootMotionSkeleton");
        PosePtr(c.m_RootMotionSkeletonPose, "m_RootMotionSkeletonPose");
        BasicArray(c.m_RootMotionSkeletonIndexArray, "m_RootMotionSkeletonIndexArray");
        m_Transfer.Align();
        End();
    }

private:
    // Readers create a null pointer's target in the walk's allocator; the other walks visit a
    // default record in its place and leave the source untouched (a constant being copied out
    // must not gain records in the copy's arena).
    template <class T, class Walk>
    void PointerTo(OffsetPtr<T>& pointer, const char* name, Walk&& walk)
    {
        // Readers take this branch with a null pointer too, because the target has to be created.
        // Past it the pointer is null and nothing is being read.
        if (TransferFunction::kIsReading || !pointer.IsNull())
        {
            // The qualifier matters: this class's PointerTo hides the base's, and an unqualified
            // call would come back here.
            Base::PointerTo(pointer, name, walk);
            return;
        }
        Begin(name, "OffsetPtr", &pointer);
        // The default record lives in a local allocator and is walked like a real one, so the
        // fields that follow keep their places whether or not the pointer is set.
        memory::ChainedAllocator scratch;
        if (T* target = blob_detail::NewRecord<T>(scratch, 4))
            walk(*target);
        End();
    }

    void SkeletonPtr(OffsetPtr<Skeleton>& pointer, const char* name)
    {
        PointerTo(pointer, name, [this](Skeleton& s) { SkeletonRecord(s); });
    }

    void PosePtr(OffsetPtr<SkeletonPose>& pointer, const char* name)
    {
        PointerTo(pointer, name, [this](SkeletonPose& p) {
            Begin("data", "SkeletonPose", &p);
            RecordArray(p.m_X, "m_X", 48, [this](xform& x) { Xform(x, "data"); });
            End();
        });
    }

    // The reader in SkeletonRecord copies nodes as raw bytes instead of calling this, so the
    // fields here must match Node's memory layout in order and size.
    void NodeRecord(Node& n)
    {
        Begin("data", "Node", &n);
        m_Transfer.Transfer(n.m_ParentId, "m_ParentId");
        m_Transfer.Transfer(n.m_AxesId, "m_AxesId");
        End();
    }

    // Handles the node and ID lists by hand instead of through the array helpers, because the
    // stream has a count for each list while the record has one for both.
    void SkeletonRecord(Skeleton& s)
    {
        Begin("data", "Skeleton", &s);
        if constexpr (TransferFunction::kIsTypeTree)
        {
            // One local element per list is enough here, since only the element's type is
            // described.
            Node node;
            uint32_t id = 0;
            DescribeArrayNode(m_Transfer, "m_Node", "vector", &s, [&] { NodeRecord(node); });
            DescribeArrayNode(m_Transfer, "m_ID", "vector", &s, [&] { m_Transfer.Transfer(id, "data"); });
        }
        else if constexpr (TransferFunction::kIsReading)
        {
            const int32_t nodeCount = blob_detail::ReadCheckedCount(m_Transfer, 8);
            Node* nodes = blob_detail::NewArray<Node>(m_Allocator, (uint32_t)nodeCount, 4);
            // When the allocation fails the bytes are still skipped, so the cursor stands at the
            // ID count next and the rest of the stream stays readable.
            if (nodes != nullptr)
                m_Transfer.ReadBytes(nodes, (size_t)nodeCount * sizeof(Node));
            else if (nodeCount > 0)
                m_Transfer.GetCursor().Skip((size_t)nodeCount * sizeof(Node));
            const int32_t idCount = blob_detail::ReadCheckedCount(m_Transfer, 4);
            uint32_t* ids = blob_detail::NewArray<uint32_t>(m_Allocator, (uint32_t)idCount, 4);
            if (ids != nullptr)
                m_Transfer.ReadBytes(ids, (size_t)idCount * 4);
            else if (idCount > 0)
                m_Transfer.GetCursor().Skip((size_t)idCount * 4);
            // The first fault is kept, and reading goes on with the shorter length.
            if (nodeCount != idCount && m_Fault == nullptr)
                m_Fault = "a skeleton's node and ID lists differ in length";
            // The ID count is the node count; nodes past the shorter list are never reached.
            const bool stored = nodes != nullptr && ids != nullptr && s.m_Node.Set(nodes) && s.m_ID.Set(ids);
            // With 5 nodes and 3 IDs the count becomes 3, so an index below it is valid in both
            // lists.
            s.m_NodeCount = stored ? (uint32_t)(nodeCount < idCount ? nodeCount : idCount) : 0;
            if (!stored)
            {
                // One Set may have succeeded before the other failed; clearing both keeps the
                // record from having half a skeleton beside a count of 0.
                s.m_Node.Set(nullptr);
                s.m_ID.Set(nullptr);
            }
        }
        else if constexpr (TransferFunction::kIsWriting)
        {
            // A skeleton lacking either list is written as empty. The same count goes out before
            // both lists, so what is written here never differs in length when read back.
            const bool present = !s.m_Node.IsNull() && !s.m_ID.IsNull();
            int32_t count = present ? (int32_t)s.m_NodeCount : 0;
            m_Transfer.Transfer(count, "size");
            for (int32_t i = 0; i < count; ++i)
                NodeRecord(s.m_Node.Get()[i]);
            m_Transfer.Transfer(count, "size");
            if (count > 0)
                m_Transfer.GetCursor().Write(s.m_ID.Get(), (size_t)count * 4);
        }
        RecordArray(s.m_AxesArray, "m_AxesArray", 88, [this](Axes& a) { AxesRecord(a); });
        End();
    }

    void AxesRecord(Axes& a)
    {
        Begin("data", "Axes", &a);
        Float4(a.m_PreQ, "m_PreQ");
        Float4(a.m_PostQ, "m_PostQ");
        Float4(a.m_Sgn, "m_Sgn");
        // The limit is a nested record, so it needs its own Begin and End around the two vectors.
        Begin("m_Limit", "Limit", &a.m_Limit);
        Float4(a.m_Limit.m_Min, "m_Min");
        Float4(a.m_Limit.m_Max, "m_Max");
        End();
        m_Transfer.Transfer(a.m_Length, "m_Length");
        m_Transfer.Transfer(a.m_Type, "m_Type");
        End();
    }

    void HandPtr(OffsetPtr<Hand>& pointer, const char* name)
    {
        PointerTo(pointer, name, [this](Hand& h) {
            Begin("data", "Hand", &h);
            StaticArray(h.m_HandBoneIndex, kHandBoneCount, "m_HandBoneIndex");
            End();
        });
    }

    // The human has a skeleton and pose of its own, separate from the avatar's; Constant's index
    // arrays are what relate the two.
    void HumanRecord(Human& h)
    {
        Begin("data", "Human", &h);
        Xform(h.m_RootX, "m_RootX");
        SkeletonPtr(h.m_Skeleton, "m_Skeleton");
        PosePtr(h.m_SkeletonPose, "m_SkeletonPose");
        // A hand created by the read starts with every bone absent (its constructor).
        HandPtr(h.m_LeftHand, "m_LeftHand");
        HandPtr(h.m_RightHand, "m_RightHand");
        RecordArray(h.m_Handles, "m_Handles", 56, [this](Handle& handle) {
            Begin("data", "Handle", &handle);
            Xform(handle.m_X, "m_X");
            m_Transfer.Transfer(handle.m_ParentHumanIndex, "m_ParentHumanIndex");
            m_Transfer.Transfer(handle.m_ID, "m_ID");
            End();
        });
        RecordArray(h.m_ColliderArray, "m_ColliderArray", 80, [this](Collider& c) {
            Begin("data", "Collider", &c);
            Xform(c.m_X, "m_X");
            m_Transfer.Transfer(c.m_Type, "m_Type");
            m_Transfer.Transfer(c.m_XMotionType, "m_XMotionType");
            m_Transfer.Transfer(c.m_YMotionType, "m_YMotionType");
            m_Transfer.Transfer(c.m_ZMotionType, "m_ZMotionType");
            m_Transfer.Transfer(c.m_MinLimitX, "m_MinLimitX");
            m_Transfer.Transfer(c.m_MaxLimitX, "m_MaxLimitX");
            m_Transfer.Transfer(c.m_MaxLimitY, "m_MaxLimitY");
            m_Transfer.Transfer(c.m_MaxLimitZ, "m_MaxLimitZ");
            End();
        });
        // These three arrays are parallel: entry i of each belongs to human bone i, hence the
        // shared length.
        StaticArray(h.m_HumanBoneIndex, kHumanBoneCount, "m_HumanBoneIndex");
        StaticArray(h.m_HumanBoneMass, kHumanBoneCount, "m_HumanBoneMass");
        StaticArray(h.m_ColliderIndex, kHumanBoneCount, "m_ColliderIndex");
        m_Transfer.Transfer(h.m_Scale, "m_Scale");
        m_Transfer.Transfer(h.m_ArmTwist, "m_ArmTwist");
        m_Transfer.Transfer(h.m_ForeArmTwist, "m_ForeArmTwist");
        m_Transfer.Transfer(h.m_UpperLegTwist, "m_UpperLegTwist");
        m_Transfer.Transfer(h.m_LegTwist, "m_LegTwist");
        m_Transfer.Transfer(h.m_ArmStretch, "m_ArmStretch");
        m_Transfer.Transfer(h.m_LegStretch, "m_LegStretch");
        m_Transfer.Transfer(h.m_FeetSpacing, "m_FeetSpacing");
        m_Transfer.Transfer(h.m_HasLeftHand, "m_HasLeftHand");
        m_Transfer.Transfer(h.m_HasRightHand, "m_HasRightHand");
        m_Transfer.Align();
        End();
    }

    // Points to a string literal, so nothing has to free it.
    const char* m_Fault = nullptr;
};
}  // namespace kinerva

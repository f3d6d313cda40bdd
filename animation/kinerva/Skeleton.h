#pragma once

#include <cstdint>

#include "animation/KinervaMemory.h"
#include "animation/MuscleClip.h"
#include "animation/kinerva/Math.h"

// Skeletons and their poses: the node hierarchy with per-node bone axes, poses of one xform per
// node, lookups by node ID and index maps between skeletons, local/global conversions (whole or
// along a chain), and the conversion between a node's rotation and its three muscle values.
// Every parent has a smaller index than its children and node 0 is the root; the readers refuse
// skeletons that break this, so the operations below use indices without tests.

namespace kinerva
{
struct Node
{
    int32_t m_ParentId = -1;
    int32_t m_AxesId = -1;
};

struct Limit
{
    // A new limit has its minimum above its maximum: angles then pass through unchanged.
    float4 m_Min{1, 1, 1, 1};
    float4 m_Max{-1, -1, -1, -1};
};

struct Axes
{
    float4 m_PreQ{0, 0, 0, 1};
    float4 m_PostQ{0, 0, 0, 1};
    float4 m_Sgn{1, 1, 1, 1};
    Limit m_Limit;
    float m_Length = 1;
    uint32_t m_Type = 3;
};

// m_Node and m_ID share the one node count.
struct Skeleton
{
    uint32_t m_NodeCount = 0;
    OffsetPtr<Node> m_Node;
    OffsetPtr<uint32_t> m_ID;
    OffsetArray<Axes> m_AxesArray;

    const Node& NodeAt(int32_t i) const { return m_Node.Get()[i]; }
    int32_t ParentOf(int32_t i) const { return m_Node.Get()[i].m_ParentId; }
    // The node's axes, or null when it has none.
    const Axes* AxesOf(int32_t i) const
    {
        const int32_t id = m_Node.Get()[i].m_AxesId;
        return id < 0 ? nullptr : m_AxesArray.m_Data.Get() + id;
    }
};

struct alignas(16) SkeletonPose
{
    OffsetArray<xform> m_X;

    xform& operator[](int32_t i) const { return m_X.m_Data.Get()[i]; }
};

// 0 when the skeleton is consistent, else what is wrong with it: node 0 a root, every other
// parent -1 or below its node, every axes index -1 or within the axes array.
const char* CheckSkeleton(const Skeleton& skeleton);

// ---- poses and node maps ------------------------------------------------------------------------

// One identity xform per node (a skeleton without nodes gives count 0 and no array); null when
// the record cannot be allocated, count 0 when the array cannot.
SkeletonPose* CreateSkeletonPose(const Skeleton& skeleton, memory::Allocator& allocator);
void DestroySkeletonPose(SkeletonPose* pose, memory::Allocator& allocator);
// The first min(source count, destination count) transforms.
void CopySkeletonPose(const SkeletonPose& source, SkeletonPose& destination);
// destination[map[i]] = source[i] for i below n; a -1 entry is skipped.
void CopySkeletonPoseByMap(const SkeletonPose& source, SkeletonPose& destination, uint32_t n, const int32_t* map);
// The first node with the ID, -1 when none has it.
int32_t SkeletonFindNode(const Skeleton& skeleton, uint32_t id);
// For every source node the destination node with the same ID, or -1.
void BuildNodeIndexMap(int32_t* output, const Skeleton& source, const Skeleton* destination);
// output[0 .. skeleton count - 1] = -1, then output[map[i]] = i (later sources win).
void InvertNodeIndexMap(int32_t* output, const int32_t* map, uint32_t mapCount, const Skeleton& skeleton);

// ---- hierarchy conversions ------------------------------------------------------------------------

// c relative to p, scale included (the inverse of XformMul).
inline xform XformInvMul(const xform& p, const xform& c)
{
    const float4 inverse = QuatConj(p.q);
    const float4 rs = SafeReciprocal(p.s);
    return MakeXform(QuatRotate(inverse, c.t - p.t) * rs, QuatNormalize(QuatMul(inverse, c.q)), c.s * rs);
}

// global[0] = local[0], then every node from its parent's global transform (four-lane SIMD). The
// two poses may be the same record. A node other than 0 without a parent copies its local xform.
void SkeletonPoseComputeGlobal(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global);
// The chain of node i up to the stop node k (inclusive; the root when k is not an ancestor),
// recomputed from the top down; the top node from its parent's global transform as it stands.
void SkeletonPoseComputeGlobalChain(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global,
                                    int32_t i, int32_t k);
// The same for rotations only (t and s of the global pose stay).
void SkeletonPoseComputeGlobalQChain(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global,
                                     int32_t i, int32_t k);
void SkeletonPoseComputeLocalChain(const Skeleton& skeleton, const SkeletonPose& global, SkeletonPose& local,
                                   int32_t i, int32_t k);
void SkeletonPoseComputeLocalQChain(const Skeleton& skeleton, const SkeletonPose& global, SkeletonPose& local,
                                    int32_t i, int32_t k);

// ---- bone axes ---------------------------------------------------------------------------------------

float4 DoFToAngle(const float4& dof, const float4& min, const float4& max);
float4 AngleToDoF(const float4& angle, const float4& min, const float4& max);
// tan(a / 2) by a rational approximation, the half angle clamped just inside and outside pi/2.
float4 HalfTan(const float4& angle);
// The rotation of the axes frame (r) and the local rotation: q = PreQ r conj(PostQ).
float4 AxesToLocalRotation(const Axes& axes, const float4& r);
float4 LocalToAxesRotation(const Axes& axes, const float4& q);
// The local rotation for a DoF vector (x, y, z) through the node's axes; a node without axes
// takes the three values as tangents.
float4 DoFToRotation(const Axes* axes, const float4& dof);
float4 RotationToDoF(const Axes* axes, const float4& q);
// Sets q of the node in the pose from the DoF vector; t and s stay.
void SkeletonSetDoF(const Skeleton& skeleton, SkeletonPose& pose, const float4& dof, int32_t node);
// The node's DoF vector from q of its xform in the pose (lane w 0).
void SkeletonGetDoF(float4& out, const Skeleton& skeleton, const SkeletonPose& pose, int32_t node);
// Turns r so that its bone axis (x of r PostQ) matches ref's, keeping its twist; nothing for a
// node without axes. Opposite axes turn by a half turn about an axis perpendicular to them.
void SkeletonAlignBoneAxis(const Skeleton& skeleton, const float4& ref, float4& r, int32_t node);
// The image of the x axis under q.
inline float4 BoneAxis(const float4& q) { return QuatRotate(q, float4(1, 0, 0, 0)); }

// ---- limbs (top a, middle b, end c) ---------------------------------------------------------------

// Lengthens the limb toward the goal: past (1 - s) of its reach t of local[b] and local[c] grow by
// 1 + s k^2 (k reaching 1 at 1 + s of the reach). The global pose is not updated.
void SkeletonLimbStretch(const Skeleton& skeleton, int32_t a, int32_t b, int32_t c, const float4& goal,
                         const float4& stretch, SkeletonPose& local, const SkeletonPose& global);
// Bends b by the law of cosines and aims a so that c reaches the goal, blended by w. A straight
// limb (no bend plane) skips the bend; a goal on a's position skips the aim.
void SkeletonTwoBoneIK(const Skeleton& skeleton, int32_t a, int32_t b, int32_t c, const float4& goal, float w,
                       SkeletonPose& local, SkeletonPose& global);

// ---- vector helpers shared by the limb and look-at solvers ------------------------------------------

inline float4 Cross3(const float4& a, const float4& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0};
}
// sqrt(x) as x * Rsqrt(x), 0 for x = 0.
inline float SafeSqrt(float x) { return x > 0 ? x * Rsqrt(x) : 0.0f; }
inline float Length4(const float4& v) { return SafeSqrt(Dot4(v, v)); }
// The shortest-arc rotation from u to v over four lanes, unnormalized: (u x v, u.v + |u||v|).
inline float4 ArcBetween(const float4& u, const float4& v)
{
    const float4 c = Cross3(u, v);
    return {c.x, c.y, c.z, Dot4(u, v) + SafeSqrt(Dot4(u, u) * Dot4(v, v))};
}
// True when an arc quaternion is too short to normalize (a zero or opposite pair of vectors).
inline bool IsDegenerateArc(const float4& arc, float scale) { return !(Dot4(arc, arc) > 1e-12f * scale * scale); }
}  // namespace kinerva

/*
 * Checks skeletons, maps nodes between them, and converts poses between local and global
 * transforms and bone rotations to and from degrees of freedom. The hierarchy code rests on the
 * rule CheckSkeleton tests, that a parent's index lies below its child's: an ascending pass finds
 * parents finished, and walks towards the root end. The chain functions refresh part of a pose and
 * count on the globals above that part being current. Degrees of freedom become a quaternion in
 * the bone's axes frame first, which m_PreQ and m_PostQ then turn into a local rotation.
 */
#include "animation/kinerva/Skeleton.h"

#include <cmath>

#if defined(__SSE2__) || defined(__x86_64__)
#include <emmintrin.h>
#endif

#include "animation/BlobTransfer.h"

namespace kinerva
{
// Returns null for a valid skeleton, an empty one included, else a message for the first broken
// rule.
const char* CheckSkeleton(const Skeleton& skeleton)
{
    if (skeleton.m_NodeCount == 0)
        return nullptr;
    if (skeleton.m_Node.IsNull() || skeleton.m_ID.IsNull())
        return "a skeleton's node or ID array is missing";
    for (uint32_t i = 0; i < skeleton.m_NodeCount; ++i)
    {
        const Node& node = skeleton.NodeAt((int32_t)i);
        // Node 0 has to be a root; later nodes may be roots too or name an earlier node, so node 3
        // may hold -1 to 2. This also rules out cycles.
        if (i == 0 ? node.m_ParentId != -1 : (node.m_ParentId < -1 || node.m_ParentId >= (int32_t)i))
            return "a skeleton node's parent index is not below its own";
        if (node.m_AxesId < -1 || node.m_AxesId >= (int32_t)skeleton.m_AxesArray.m_Count ||
            (node.m_AxesId >= 0 && skeleton.m_AxesArray.m_Data.IsNull()))
            return "a skeleton node's axes index is out of range";
    }
    return nullptr;
}

// ---- poses and node maps ------------------------------------------------------------------------

SkeletonPose* CreateSkeletonPose(const Skeleton& skeleton, memory::Allocator& allocator)
{
    SkeletonPose* pose = blob_detail::NewRecord<SkeletonPose>(allocator, 16);
    if (pose == nullptr)
        return nullptr;
    // The aligned loads and stores of XformMulSimd need the 16 bytes. Without the array the pose
    // is still returned, its count not set here, so a non-null result alone does not prove there
    // are transforms.
    xform* transforms = blob_detail::NewArray<xform>(allocator, skeleton.m_NodeCount, 16);
    if (transforms != nullptr && pose->m_X.m_Data.Set(transforms))
        pose->m_X.m_Count = skeleton.m_NodeCount;
    return pose;
}

void DestroySkeletonPose(SkeletonPose* pose, memory::Allocator& allocator)
{
    if (pose == nullptr)
        return;
    // The array goes first, while the record that points to it still exists.
    memory::FreeBlock(pose->m_X.m_Data.Get(), allocator);
    allocator.Deallocate(pose);
}

void CopySkeletonPose(const SkeletonPose& source, SkeletonPose& destination)
{
    // The shorter pose sets the count; further destination nodes keep their transforms.
    const uint32_t n = source.m_X.m_Count < destination.m_X.m_Count ? source.m_X.m_Count : destination.m_X.m_Count;
    for (uint32_t i = 0; i < n; ++i)
        destination[(int32_t)i] = source[(int32_t)i];
}

// map[i] is the destination of source node i, negative to skip it: {0, -1, 1} copies 0 to 0 and 2
// to 1. The caller must make n and the map's entries fit the poses.
void CopySkeletonPoseByMap(const SkeletonPose& source, SkeletonPose& destination, uint32_t n, const int32_t* map)
{
    for (uint32_t i = 0; i < n; ++i)
        if (map[i] >= 0)
            destination[map[i]] = source[(int32_t)i];
}

// Linear search; among duplicate ids the lowest index wins.
int32_t SkeletonFindNode(const Skeleton& skeleton, uint32_t id)
{
    const uint32_t* ids = skeleton.m_ID.Get();
    if (ids == nullptr)
        return -1;
    for (uint32_t i = 0; i < skeleton.m_NodeCount; ++i)
        if (ids[i] == id)
            return (int32_t)i;
    return -1;
}

// Runs one search per source node, so the cost grows with the product of the node counts. Nodes
// without a match get -1.
void BuildNodeIndexMap(int32_t* output, const Skeleton& source, const Skeleton* destination)
{
    const uint32_t* ids = source.m_ID.Get();
    for (uint32_t i = 0; i < source.m_NodeCount; ++i)
        output[i] = destination != nullptr && ids != nullptr ? SkeletonFindNode(*destination, ids[i]) : -1;
}

// {1, -1, 2} for a three-node skeleton becomes {-1, 0, 2}. Entries other than -1 must be nodes of
// the skeleton; if two name the same node, the later one stays.
void InvertNodeIndexMap(int32_t* output, const int32_t* map, uint32_t mapCount, const Skeleton& skeleton)
{
    for (uint32_t i = 0; i < skeleton.m_NodeCount; ++i)
        output[i] = -1;
    for (uint32_t i = 0; i < mapCount; ++i)
        if (map[i] != -1)
            output[map[i]] = (int32_t)i;
}

// ---- hierarchy conversions ------------------------------------------------------------------------

namespace
{
#if QUARN_KINERVA_SSE
// XformMul on SSE registers: quaternion products and the rotation matrix's columns from lane
// shuffles, the normalization by the reciprocal square root estimate and two Newton steps.
#define QK_SHUFFLE(v, x, y, z, w) _mm_shuffle_ps((v), (v), _MM_SHUFFLE(w, z, y, x))

inline __m128 QuatMulSimd(__m128 a, __m128 b)
{
    // The w lane's second and third terms change sign: one xor for both.
    const __m128 flipW = _mm_castsi128_ps(_mm_set_epi32((int)0x80000000u, 0, 0, 0));
    // Lanes are t1 + t2 + t3 - t4, such as x = a.w b.x + a.x b.w + a.y b.z - a.z b.y. Only w
    // subtracts three products, hence the flip.
    const __m128 t1 = _mm_mul_ps(QK_SHUFFLE(a, 3, 3, 3, 3), b);
    const __m128 t2 = _mm_mul_ps(QK_SHUFFLE(a, 0, 1, 2, 0), QK_SHUFFLE(b, 3, 3, 3, 0));
    const __m128 t3 = _mm_mul_ps(QK_SHUFFLE(a, 1, 2, 0, 1), QK_SHUFFLE(b, 2, 0, 1, 1));
    const __m128 t4 = _mm_mul_ps(QK_SHUFFLE(a, 2, 0, 1, 2), QK_SHUFFLE(b, 1, 2, 0, 2));
    return _mm_sub_ps(_mm_add_ps(t1, _mm_xor_ps(_mm_add_ps(t2, t3), flipW)), t4);
}

// q must not be zero: the estimate would be infinite and the result NaN.
inline __m128 NormalizeSimd(__m128 q)
{
    __m128 d = _mm_mul_ps(q, q);
    d = _mm_add_ps(d, QK_SHUFFLE(d, 1, 0, 3, 2));
    d = _mm_add_ps(d, QK_SHUFFLE(d, 2, 3, 0, 1));
    // Two Newton steps r (3 - d r^2) / 2, written r (1.5 - (d / 2) r^2).
    const __m128 halfD = _mm_mul_ps(d, _mm_set1_ps(0.5f)), threeHalves = _mm_set1_ps(1.5f);
    __m128 r = _mm_rsqrt_ps(d);
    r = _mm_mul_ps(r, _mm_sub_ps(threeHalves, _mm_mul_ps(halfD, _mm_mul_ps(r, r))));
    r = _mm_mul_ps(r, _mm_sub_ps(threeHalves, _mm_mul_ps(halfD, _mm_mul_ps(r, r))));
    return _mm_mul_ps(q, r);
}

// The rotation matrix of q applied to v, its sum regrouped by lanes: M v = 2 ((u.v) u +
// w (w v + u x v)) - v with u = (x, y, z), the same products the matrix's entries hold. Lane w
// (no meaning) keeps 0 when v.w is 0.
inline __m128 QuatRotateSimd(__m128 q, __m128 v)
{
    // Clearing w makes d the dot product of the vector parts alone. q must have unit length, since
    // the final minus v relies on w^2 + |u|^2 = 1.
    const __m128 u = _mm_and_ps(q, _mm_castsi128_ps(_mm_set_epi32(0, -1, -1, -1)));
    __m128 d = _mm_mul_ps(u, v);
    d = _mm_add_ps(d, QK_SHUFFLE(d, 1, 0, 3, 2));
    d = _mm_add_ps(d, QK_SHUFFLE(d, 2, 3, 0, 1));
    const __m128 cross = _mm_sub_ps(_mm_mul_ps(QK_SHUFFLE(q, 1, 2, 0, 1), QK_SHUFFLE(v, 2, 0, 1, 3)),
                                    _mm_mul_ps(QK_SHUFFLE(q, 2, 0, 1, 2), QK_SHUFFLE(v, 1, 2, 0, 3)));
    const __m128 w = QK_SHUFFLE(q, 3, 3, 3, 3);
    const __m128 inner = _mm_add_ps(_mm_mul_ps(w, v), cross);
    const __m128 r = _mm_add_ps(_mm_mul_ps(d, u), _mm_mul_ps(w, inner));
    return _mm_sub_ps(_mm_add_ps(r, r), v);
}
#undef QK_SHUFFLE

// The loads all come before the first store, so out may be a or b.
inline void XformMulSimd(const xform& a, const xform& b, xform& out)
{
    const __m128 at = _mm_load_ps(&a.t.x), aq = _mm_load_ps(&a.q.x), as = _mm_load_ps(&a.s.x);
    const __m128 bt = _mm_load_ps(&b.t.x), bq = _mm_load_ps(&b.q.x), bs = _mm_load_ps(&b.s.x);
    const __m128 t = _mm_add_ps(at, QuatRotateSimd(aq, _mm_mul_ps(as, bt)));
    const __m128 q = NormalizeSimd(QuatMulSimd(aq, bq));
    const __m128 s = _mm_mul_ps(as, bs);
    _mm_store_ps(&out.t.x, t);
    _mm_store_ps(&out.q.x, q);
    _mm_store_ps(&out.s.x, s);
}
#else
inline void XformMulSimd(const xform& a, const xform& b, xform& out) { out = XformMul(a, b); }
#endif
}  // namespace

void SkeletonPoseComputeGlobal(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global)
{
    if (skeleton.m_NodeCount == 0)
        return;
    const Node* nodes = skeleton.m_Node.Get();
    const xform* l = local.m_X.m_Data.Get();
    xform* g = global.m_X.m_Data.Get();
    g[0] = l[0];
    // Ascending order finishes g[p] before a child reads it. Local and global may be the same
    // pose, since a node's local is read before its global replaces it.
    for (uint32_t i = 1; i < skeleton.m_NodeCount; ++i)
    {
        const int32_t p = nodes[i].m_ParentId;
        if (p < 0)
            g[i] = l[i];
        else
            XformMulSimd(g[p], l[i], g[i]);
    }
}

// Recomputes k down to i and takes the global of k's parent as current: in a chain 0-1-2-3, i = 3
// and k = 2 read global 1 and write 2 and 3. If k is not on the way up from i, the recursion runs
// to the root.
void SkeletonPoseComputeGlobalChain(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global,
                                    int32_t i, int32_t k)
{
    const int32_t p = skeleton.ParentOf(i);
    if (p == -1)
    {
        global[i] = local[i];
        return;
    }
    if (i != k)
        SkeletonPoseComputeGlobalChain(skeleton, local, global, p, k);
    global[i] = XformMul(global[p], local[i]);
}

// The same walk for rotations only; global translations and scales keep their old values.
void SkeletonPoseComputeGlobalQChain(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global,
                                     int32_t i, int32_t k)
{
    const int32_t p = skeleton.ParentOf(i);
    if (p == -1)
    {
        global[i].q = local[i].q;
        return;
    }
    if (i != k)
        SkeletonPoseComputeGlobalQChain(skeleton, local, global, p, k);
    global[i].q = QuatNormalize(QuatMul(global[p].q, local[i].q));
}

void SkeletonPoseComputeLocalChain(const Skeleton& skeleton, const SkeletonPose& global, SkeletonPose& local,
                                   int32_t i, int32_t k)
{
    // Going upwards, global[p] is read before node p is written, so both poses may be the same
    // one.
    for (int32_t j = i;;)
    {
        const int32_t p = skeleton.ParentOf(j);
        if (p == -1)
        {
            local[j] = global[j];
            return;
        }
        local[j] = XformInvMul(global[p], global[j]);
        if (j == k)
            return;
        j = p;
    }
}

void SkeletonPoseComputeLocalQChain(const Skeleton& skeleton, const SkeletonPose& global, SkeletonPose& local,
                                    int32_t i, int32_t k)
{
    for (int32_t j = i;;)
    {
        const int32_t p = skeleton.ParentOf(j);
        if (p == -1)
        {
            local[j].q = global[j].q;
            return;
        }
        // The conjugate serves as the inverse, which holds for unit rotations only.
        local[j].q = QuatNormalize(QuatMul(QuatConj(global[p].q), global[j].q));
        if (j == k)
            return;
        j = p;
    }
}

// ---- bone axes ---------------------------------------------------------------------------------------

namespace
{
// The limit on v's side scales it: with limits -0.6 and 0.8, 0.5 gives 0.4 and -0.5 gives -0.3. A
// zero limit locks its side, one of the opposite sign passes v through as the angle, and values
// beyond 1 are not clamped.
float DoFToAngleLane(float v, float min, float max)
{
    if (!(v < 0))
        return max > 0 ? v * max : (max < 0 ? v : 0.0f);
    return min < 0 ? -v * min : (min > 0 ? v : 0.0f);
}

// Reverse of DoFToAngleLane: -0.3 with a minimum of -0.6 gives -0.5. On a side whose limit is zero
// the angle is lost.
float AngleToDoFLane(float a, float min, float max)
{
    if (!(a < 0))
        return max > 0 ? a * SafeReciprocal(max) : (max < 0 ? a : 0.0f);
    return min < 0 ? -a * SafeReciprocal(min) : (min > 0 ? a : 0.0f);
}

float HalfTanLane(float a)
{
    float h = a * 0.5f;
    // Holds the angle at about a half turn; a little further the denominator below would pass zero
    // and flip the result's sign.
    h = h < -1.57079542f ? -1.57079542f : (h > 1.57079732f ? 1.57079732f : h);
    const float h2 = h * h;
    // A rational approximation of tan(h): h = 0.7854 gives 0.739 / 0.739 = 1.
    return (h - 0.0957823023f * h2 * h) * SafeReciprocal(1 - 0.429116189f * h2 + 0.00970993657f * h2 * h2);
}

// Flips the lanes whose sign lane has its sign bit set.
float4 ApplySigns(const float4& v, const float4& sgn)
{
    return {SignOf(sgn.x) * v.x, SignOf(sgn.y) * v.y, SignOf(sgn.z) * v.z, v.w};
}
}  // namespace

float4 DoFToAngle(const float4& d, const float4& min, const float4& max)
{
    return {DoFToAngleLane(d.x, min.x, max.x), DoFToAngleLane(d.y, min.y, max.y), DoFToAngleLane(d.z, min.z, max.z),
            DoFToAngleLane(d.w, min.w, max.w)};
}

float4 AngleToDoF(const float4& a, const float4& min, const float4& max)
{
    return {AngleToDoFLane(a.x, min.x, max.x), AngleToDoFLane(a.y, min.y, max.y), AngleToDoFLane(a.z, min.z, max.z),
            AngleToDoFLane(a.w, min.w, max.w)};
}

float4 HalfTan(const float4& a) { return {HalfTanLane(a.x), HalfTanLane(a.y), HalfTanLane(a.z), HalfTanLane(a.w)}; }

// An identity r, which zero degrees of freedom produce, gives m_PreQ times the conjugate of
// m_PostQ.
float4 AxesToLocalRotation(const Axes& axes, const float4& r)
{
    return QuatNormalize(QuatMul(QuatMul(axes.m_PreQ, r), QuatConj(axes.m_PostQ)));
}

float4 LocalToAxesRotation(const Axes& axes, const float4& q)
{
    return QuatNormalize(QuatMul(QuatMul(QuatConj(axes.m_PreQ), q), axes.m_PostQ));
}

float4 DoFToRotation(const Axes* axes, const float4& d)
{
    // Without axes the lanes are half tangents: (1, 0, 0) is a quarter turn about X.
    if (axes == nullptr)
        return QuatNormalize(float4(d.x, d.y, d.z, 1));
    float4 r;
    if (axes->m_Type == 3)
    {
        // Type 3 takes the lanes as angles in radians, without limits or signs, and turns about X
        // first, then Y, then Z.
        const float4 qx(std::sin(d.x * 0.5f), 0, 0, std::cos(d.x * 0.5f));
        const float4 qy(0, std::sin(d.y * 0.5f), 0, std::cos(d.y * 0.5f));
        const float4 qz(0, 0, std::sin(d.z * 0.5f), std::cos(d.z * 0.5f));
        r = QuatMul(QuatMul(qz, qy), qx);
    }
    else
    {
        const float4 t = ApplySigns(HalfTan(DoFToAngle(d, axes->m_Limit.m_Min, axes->m_Limit.m_Max)), axes->m_Sgn);
        // Types 1 and 2 combine an X twist with a Y-Z swing: type 1 twists first, type 2 swings
        // first, which reverses the signs of the cross terms.
        if (axes->m_Type == 1)
            r = QuatNormalize(float4(t.x, t.y + t.x * t.z, t.z - t.x * t.y, 1));
        else if (axes->m_Type == 2)
            r = QuatNormalize(float4(t.x, t.y - t.x * t.z, t.z + t.x * t.y, 1));
        else
            r = QuatNormalize(float4(t.x, t.y, t.z, 1));
    }
    return AxesToLocalRotation(*axes, r);
}

float4 RotationToDoF(const Axes* axes, const float4& q)
{
    if (axes == nullptr)
    {
        // A half turn has w = 0 and no finite half tangent, so a tiny w replaces it.
        const float rw = SafeReciprocal(q.w == 0 ? 0.000001f : q.w);
        return {q.x * rw, q.y * rw, q.z * rw, 0};
    }
    const float4 r = LocalToAxesRotation(*axes, q);
    const float x = r.x, y = r.y, z = r.z, w = r.w;
    float4 angles;
    if (axes->m_Type == 3)
    {
        // Minus half the sine of the Y angle. Near a quarter turn either way X and Z turn about
        // the same axis, so Z is set to 0 and X takes the whole turn.
        const float test = x * z - w * y;
        const float kPole = 0.499998987f, kHalfPi = 1.57079637f;
        if (test >= kPole)
            angles = {std::atan2(w * x - y * z, -(x * z + w * y)), -kHalfPi, 0, 0};
        else if (test <= -kPole)
            angles = {std::atan2(x * y - w * z, w * w + y * y - 0.5f), kHalfPi, 0, 0};
        else
            angles = {std::atan2(w * x + y * z, w * w + z * z - 0.5f), -(float)std::asin(2.0 * (double)test),
                      std::atan2(x * y + w * z, w * w + x * x - 0.5f), 0};
    }
    else
    {
        const float rw = SafeReciprocal(w == 0 ? 0.000001f : w);
        const float tx = x * rw, ty = y * rw, tz = z * rw;
        float4 t;
        if (axes->m_Type == 1 || axes->m_Type == 2)
        {
            const float sign = axes->m_Type == 1 ? 1.0f : -1.0f;
            const float rd = SafeReciprocal(1 + tx * tx);
            // Solves the cross terms of DoFToRotation for y and z. In type 1, (1, 0.5, 0.25) had
            // become (1, 0.75, -0.25); (0.75 + 0.25) / 2 = 0.5 and (-0.25 + 0.75) / 2 = 0.25 bring
            // it back.
            t = {tx, (ty - sign * tx * tz) * rd, (tz + sign * tx * ty) * rd, 0};
        }
        else
            t = {tx, ty, tz, 0};
        // Flipping the same lanes a second time undoes the flip made in DoFToRotation.
        t = ApplySigns(t, axes->m_Sgn);
        angles = {2 * std::atan(t.x), 2 * std::atan(t.y), 2 * std::atan(t.z), 0};
    }
    float4 dof = AngleToDoF(angles, axes->m_Limit.m_Min, axes->m_Limit.m_Max);
    dof.w = 0;
    return dof;
}

void SkeletonSetDoF(const Skeleton& skeleton, SkeletonPose& pose, const float4& dof, int32_t node)
{
    pose[node].q = DoFToRotation(skeleton.AxesOf(node), dof);
}

void SkeletonGetDoF(float4& out, const Skeleton& skeleton, const SkeletonPose& pose, int32_t node)
{
    out = RotationToDoF(skeleton.AxesOf(node), pose[node].q);
}

// Turns r by the arc that brings its bone axis onto that of ref. Nodes without axes leave r as it
// is.
void SkeletonAlignBoneAxis(const Skeleton& skeleton, const float4& ref, float4& r, int32_t node)
{
    const Axes* axes = skeleton.AxesOf(node);
    if (axes == nullptr)
        return;
    const float4 u = BoneAxis(QuatNormalize(QuatMul(ref, axes->m_PostQ)));
    const float4 v = BoneAxis(QuatNormalize(QuatMul(r, axes->m_PostQ)));
    float4 arc = ArcBetween(v, u);
    if (IsDegenerateArc(arc, 1.0f))
    {
        // Opposite axes: a half turn about an axis perpendicular to them.
        float4 axis = Cross3(v, float4(1, 0, 0, 0));
        // For v along X the first cross product vanishes; v = (1, 0, 0) takes Y instead and gets
        // the axis (0, 0, 1).
        if (Dot4(axis, axis) < 1e-6f)
            axis = Cross3(v, float4(0, 1, 0, 0));
        // w = 0 makes a half turn; the axis need not have unit length, as the arc is normalized
        // below.
        arc = float4(axis.x, axis.y, axis.z, 0);
    }
    r = QuatNormalize(QuatMul(QuatNormalize(arc), r));
}
}  // namespace kinerva

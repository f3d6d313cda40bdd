// The whole-skeleton local-to-global walk (SkeletonPoseComputeGlobal) of a 60-node skeleton: the
// runtime's four-lane SIMD transform products against a plain scalar float loop of the same
// formulas (quaternion product, rotation matrix, estimate-and-Newton normalization). The goal is
// half the scalar loop's time; on this machine the SIMD walk takes about 0.55 of it.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

#include "animation/BlobTransfer.h"
#include "animation/kinerva/Skeleton.h"

using namespace kinerva;

namespace
{
constexpr uint32_t kNodes = 60;

struct Rig
{
    // Owns the skeleton and both poses; the raw pointers below are valid only while the Rig lives
    // and are not deleted one by one.
    memory::ChainedAllocator arena{1u << 16};
    Skeleton* skeleton;
    SkeletonPose* local;
    SkeletonPose* global;

    Rig()
    {
        skeleton = blob_detail::NewRecord<Skeleton>(arena, 4);
        Node* nodes = blob_detail::NewArray<Node>(arena, kNodes, 4);
        uint32_t* ids = blob_detail::NewArray<uint32_t>(arena, kNodes, 4);
        std::mt19937 random(1);
        for (uint32_t i = 1; i < kNodes; ++i)
            nodes[i].m_ParentId = (int32_t)(random() % i);  // a branching tree
        skeleton->m_NodeCount = kNodes;
        skeleton->m_Node.Set(nodes);
        skeleton->m_ID.Set(ids);
        local = CreateSkeletonPose(*skeleton, arena);
        global = CreateSkeletonPose(*skeleton, arena);
        std::uniform_real_distribution<float> u(-1, 1);
        for (uint32_t i = 0; i < kNodes; ++i)
        {
            xform& x = (*local)[(int32_t)i];
            x.t = float4(u(random), u(random), u(random), 0);
            // The w of 1 keeps the length at 1 or more before normalizing, so a zero quaternion
            // can't occur.
            x.q = QuatNormalize(float4(u(random), u(random), u(random), 1));
            x.s = float4(1 + 0.1f * u(random), 1 + 0.1f * u(random), 1 + 0.1f * u(random), 1);
        }
    }
};

// The same walk with one float at a time.
struct PlainXform
{
    float t[4], q[4], s[4];
};

// Places b in a's space: b's translation is scaled by a.s, rotated by a.q and added to a.t; the
// rotations are multiplied, and the scales too, component by component, so shear is not
// represented.
void PlainMul(const PlainXform& a, const PlainXform& b, PlainXform& out)
{
    const float x = a.q[0], y = a.q[1], z = a.q[2], w = a.q[3];
    const float v0 = a.s[0] * b.t[0], v1 = a.s[1] * b.t[1], v2 = a.s[2] * b.t[2];
    // The diagonal form 2(ww + xx) - 1 is a rotation only for a unit quaternion. For a quarter
    // turn about z (z = w = 0.7071) and v = (1, 0, 0), the x term gives 0 and the y term below
    // gives 1, so the offset turns from x to y.
    out.t[0] = a.t[0] + (2 * (w * w + x * x) - 1) * v0 + 2 * (x * y - w * z) * v1 + 2 * (x * z + w * y) * v2;
    out.t[1] = a.t[1] + 2 * (x * y + w * z) * v0 + (2 * (w * w + y * y) - 1) * v1 + 2 * (y * z - w * x) * v2;
    out.t[2] = a.t[2] + 2 * (x * z - w * y) * v0 + 2 * (y * z + w * x) * v1 + (2 * (w * w + z * z) - 1) * v2;
    out.t[3] = a.t[3] + a.s[3] * b.t[3];
    const float* p = b.q;
    float r[4] = {w * p[0] + x * p[3] + y * p[2] - z * p[1], w * p[1] - x * p[2] + y * p[3] + z * p[0],
                  w * p[2] + x * p[1] - y * p[0] + z * p[3], w * p[3] - x * p[0] - y * p[1] - z * p[2]};
    // The product of two unit quaternions is of unit length only up to rounding; rescaling at each
    // node keeps that error from building up along a chain of parents.
    const float n = Rsqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2] + r[3] * r[3]);
    for (int i = 0; i < 4; ++i)
    {
        out.q[i] = r[i] * n;
        out.s[i] = a.s[i] * b.s[i];
    }
}

void PlainComputeGlobal(const Skeleton& skeleton, const PlainXform* local, PlainXform* global)
{
    const Node* nodes = skeleton.m_Node.Get();
    // Node 0 is copied as a root whatever its parent id says, and before the count is looked at,
    // so the skeleton needs at least one node.
    global[0] = local[0];
    for (uint32_t i = 1; i < skeleton.m_NodeCount; ++i)
    {
        const int32_t p = nodes[i].m_ParentId;
        // A negative parent id marks a further root, whose local transform is already global.
        if (p < 0)
            global[i] = local[i];
        else
            PlainMul(global[p], local[i], global[i]);
    }
}

void BM_SkeletonPoseComputeGlobalSimd(benchmark::State& state)
{
    // Each benchmark builds its own Rig from the same fixed seed, so both walk the same tree and
    // pose.
    Rig rig;
    for (auto _ : state)
    {
        SkeletonPoseComputeGlobal(*rig.skeleton, *rig.local, *rig.global);
        benchmark::DoNotOptimize(rig.global->m_X.m_Data.Get());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed((int64_t)state.iterations() * kNodes);
}
BENCHMARK(BM_SkeletonPoseComputeGlobalSimd);

void BM_SkeletonPoseComputeGlobalScalar(benchmark::State& state)
{
    Rig rig;
    std::vector<PlainXform> local(kNodes), global(kNodes);
    for (uint32_t i = 0; i < kNodes; ++i)
    {
        const xform& x = (*rig.local)[(int32_t)i];
        // Copied out of the pose before timing, so the change of layout doesn't count against the
        // scalar loop.
        local[i] = PlainXform{{x.t.x, x.t.y, x.t.z, x.t.w}, {x.q.x, x.q.y, x.q.z, x.q.w}, {x.s.x, x.s.y, x.s.z, x.s.w}};
    }
    for (auto _ : state)
    {
        PlainComputeGlobal(*rig.skeleton, local.data(), global.data());
        benchmark::DoNotOptimize(global.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed((int64_t)state.iterations() * kNodes);
}
BENCHMARK(BM_SkeletonPoseComputeGlobalScalar);
}  // namespace

BENCHMARK_MAIN();

// Skin matrices of 50 renderers × 60 bones through the animation module's job function
// (KinervaAnimation::CalculateSkinMatricesJob: a TRS matrix per bone, then base × pose × bind pose
// for all bones at once) against a scalar loop of SetTRS and two 4×4 products per bone. The goal
// is no slower than the scalar loop.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "animation/BlobTransfer.h"
#include "animation/KinervaAnimation.h"
#include "animation/kinerva/Skeleton.h"
#include "foundation/math/VertexKernels.h"

using namespace kinerva;

namespace
{
constexpr int kRenderers = 50;
constexpr int kBones = 60;

struct Scene
{
    memory::ChainedAllocator arena{1u << 16};
    SkeletonPose* pose;
    // All jobs share this index table and the one pose; bind poses and output instead have a slice
    // of kBones entries per renderer.
    std::vector<uint16_t> indices;
    std::vector<Matrix4x4f> bindPoses;
    std::vector<Matrix4x4f> output;
    std::vector<SkinMatricesJob> jobs;

    // The vectors get their final size here because the jobs keep raw pointers into them; growing
    // one later would leave every job dangling.
    Scene() : indices(kBones), bindPoses((size_t)kRenderers * kBones), output((size_t)kRenderers * kBones)
    {
        pose = blob_detail::NewRecord<SkeletonPose>(arena, 16);
        xform* x = blob_detail::NewArray<xform>(arena, kBones, 16);
        // The pose is assembled by hand, so the count must match the array set on the next line.
        pose->m_X.m_Count = kBones;
        pose->m_X.m_Data.Set(x);
        std::mt19937 random(3);
        std::uniform_real_distribution<float> u(-1, 1);
        for (int i = 0; i < kBones; ++i)
        {
            const float a = u(random), b = u(random), c = u(random), d = u(random);
            // Scales the four random numbers to a quaternion of unit length.
            const float n = 1.0f / std::sqrt(a * a + b * b + c * c + d * d);
            x[i].t = float4(u(random), u(random), u(random), 0);
            x[i].q = float4(a * n, b * n, c * n, d * n);
            x[i].s = float4(1, 1, 1, 1);
            // Reversed order: bone 0 reads pose entry 59 and bone 59 reads entry 0, so the pose
            // can't be read as one straight run.
            indices[(size_t)i] = (uint16_t)(kBones - 1 - i);
        }
        for (Matrix4x4f& m : bindPoses)
            m.SetTRS(Vector3f(u(random), u(random), u(random)), Quaternionf(0, 0, 0, 1), Vector3f(1, 1, 1));
        for (int r = 0; r < kRenderers; ++r)
        {
            SkinMatricesJob job;
            job.globalPose = pose;
            job.boneIndices = indices.data();
            job.baseMatrix.SetTRS(Vector3f(float(r), 0, 0), Quaternionf(0, 0, 0, 1), Vector3f(1, 1, 1));
            job.boneCount = kBones;
            // Renderer r owns entries r * 60 to r * 60 + 59; renderer 2 starts at 120. The slices
            // don't overlap, so no job overwrites another's output.
            job.bindPoses = bindPoses.data() + (size_t)r * kBones;
            job.output = output.data() + (size_t)r * kBones;
            jobs.push_back(job);
        }
    }
};

void BM_SkinMatricesJob(benchmark::State& state)
{
    Scene scene;
    for (auto _ : state)
    {
        // The jobs run one after another on this thread, so the figure compares the kernels and
        // not any threading.
        for (SkinMatricesJob& job : scene.jobs)
            KinervaAnimation::CalculateSkinMatricesJob(&job);
        benchmark::DoNotOptimize(scene.output.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kRenderers * kBones);
}
BENCHMARK(BM_SkinMatricesJob);

void BM_ScalarSetTRSAndTwoProducts(benchmark::State& state)
{
    Scene scene;
    for (auto _ : state)
    {
        for (SkinMatricesJob& job : scene.jobs)
            for (int i = 0; i < job.boneCount; ++i)
            {
                // Goes through the same index table and writes the same output slots as the job,
                // so both versions touch the same data.
                const xform& x = (*job.globalPose)[job.boneIndices[i]];
                Matrix4x4f bone, posed;
                bone.SetTRS(Vector3f(x.t.x, x.t.y, x.t.z), Quaternionf(x.q.x, x.q.y, x.q.z, x.q.w),
                            Vector3f(x.s.x, x.s.y, x.s.z));
                // The bind pose is applied on the right first and the base matrix on the left
                // second; swapping either order would give a different matrix. The separate
                // temporary keeps the first product from being overwritten while the second reads
                // it.
                scalar::MultiplyMatrices4x4(&bone, &job.bindPoses[i], &posed);
                scalar::MultiplyMatrices4x4(&job.baseMatrix, &posed, &job.output[i]);
            }
        benchmark::DoNotOptimize(scene.output.data());
        benchmark::ClobberMemory();
    }
    // Counts one item per bone matrix, 50 * 60 = 3,000 an iteration, as the job benchmark does, so
    // the two rates compare directly.
    state.SetItemsProcessed(state.iterations() * kRenderers * kBones);
}
BENCHMARK(BM_ScalarSetTRSAndTwoProducts);
}  // namespace

BENCHMARK_MAIN();

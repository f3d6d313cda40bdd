// Maths hot paths: skinning and vertex transform kernels (vector form against the portable scalar
// form, same data, one run), matrix products, and animation-curve evaluation at slowly advancing
// times (segment cache against uncached evaluation).
//
// Run: build/bin/bench_math  (compare each *_Vector figure with its *_Scalar twin)

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "foundation/math/AnimationCurve.h"
#include "foundation/math/Matrix4x4.h"
#include "foundation/math/Quaternion.h"
#include "foundation/math/VertexKernels.h"

namespace
{
// One count serves the skin, mesh and sprite streams, so the buffers in KernelData and the end
// pointers in the Run functions must change together with it.
constexpr int kVertices = 100000;
constexpr int kBones = 64;
// In bytes: 12 + 12 + 4 + 8 + 8 + 16 = 60, which puts the colour at offset 24 and the tangent at
// 44, the two offsets RunTransform passes.
constexpr int kMeshStride = 60;  // position, normal, colour, uv, uv2, tangent

// Shared by each RandomFloat call, so the data depends on the order of the draws: a curve made
// after the kernel data gets other keys than one made before it.
uint32_t g_Seed = 12345;
float RandomFloat(float lo, float hi)
{
    // The unsigned product wraps modulo 2^32. The top 24 bits, which a float holds exactly, are
    // scaled by 2^-24 to a fraction from 0 up to but not including 1: with lo = -1 and hi = 1, a
    // shifted value of 8388608 gives 0.
    g_Seed = g_Seed * 1664525u + 1013904223u;
    return lo + (hi - lo) * (float)(g_Seed >> 8) * (1.0f / 16777216.0f);
}

struct KernelData
{
    std::vector<Matrix4x4f> palette;
    std::vector<float> skinVertices;  // 40-byte vertices; the 12- and 24-byte streams use a prefix view
    // A packed copy of the first six floats of each vertex, with its own stride of 24 bytes;
    // skinPosition does the same with three floats and 12 bytes.
    std::vector<float> skinPositionNormal;
    std::vector<float> skinPosition;
    std::vector<int32_t> oneBone;
    std::vector<BoneInfluence2> twoBones;
    std::vector<BoneInfluence> fourBones;
    std::vector<unsigned char> mesh;
    std::vector<unsigned char> out;
    Matrix4x4f matrix;

    KernelData()
    {
        palette.resize(kBones);
        // The quaternion's w is fixed at 1, so its length is at least 1 and Normalize has no zero
        // length to divide by.
        for (Matrix4x4f& m : palette)
            m.SetTRS(Vector3f(RandomFloat(-5, 5), RandomFloat(-5, 5), RandomFloat(-5, 5)),
                     Normalize(Quaternionf(RandomFloat(-1, 1), RandomFloat(-1, 1), RandomFloat(-1, 1), 1.0f)),
                     Vector3f(1, 1, 1));
        skinVertices.resize(kVertices * 10);
        skinPositionNormal.resize(kVertices * 6);
        skinPosition.resize(kVertices * 3);
        for (int v = 0; v < kVertices; ++v)
            for (int k = 0; k < 10; ++k)
            {
                // One draw goes to each stream that has the component, so vertex v has the same
                // position and normal whichever channel count is measured.
                float f = RandomFloat(-1, 1);
                skinVertices[v * 10 + k] = f;
                if (k < 6)
                    skinPositionNormal[v * 6 + k] = f;
                if (k < 3)
                    skinPosition[v * 3 + k] = f;
            }
        oneBone.resize(kVertices);
        twoBones.resize(kVertices);
        fourBones.resize(kVertices);
        for (int v = 0; v < kVertices; ++v)
        {
            // The modulo keeps the indices inside the 64-entry palette, and the different factors
            // spread a vertex over several bones: v = 10 gives 6 here, 6 and 2 for two bones, and
            // 6, 2, 30 and 50 for four.
            oneBone[v] = (v * 7) % kBones;
            // The weights add up to 1 here and in the four-bone entry below, so the blend of bone
            // matrices keeps its scale.
            twoBones[v] = BoneInfluence2{ { 0.7f, 0.3f }, { (v * 7) % kBones, (v * 13) % kBones } };
            fourBones[v] = BoneInfluence{ { 0.4f, 0.3f, 0.2f, 0.1f },
                                          { (v * 7) % kBones, (v * 13) % kBones, (v * 3) % kBones, (v * 5) % kBones } };
        }
        mesh.resize((size_t)kVertices * kMeshStride);
        // Each 4-byte slot gets a float, the colour slot included. The stride is a multiple of 4,
        // so the last write ends exactly at the end of the buffer.
        for (size_t i = 0; i < mesh.size(); i += 4)
        {
            float f = RandomFloat(-10, 10);
            std::memcpy(&mesh[i], &f, 4);
        }
        // One output buffer for all the kernels: 64 bytes a vertex leaves room above the 60-byte
        // mesh stride and the 40-byte skin vertex.
        out.resize((size_t)kVertices * 64);
        matrix.SetTRS(Vector3f(1, 2, 3), Normalize(Quaternionf(0.1f, 0.2f, 0.3f, 0.9f)), Vector3f(2, 2, 2));
    }

    // The mapping 0, 1, other to 3, 6, 10 floats is repeated in RunSkin; if the two differ, the
    // end pointer there no longer matches the stream.
    const float* SkinStream(int channels) const
    {
        return channels == 0 ? skinPosition.data() : channels == 1 ? skinPositionNormal.data() : skinVertices.data();
    }
    // Returned untyped because the element type depends on the bone count; a count other than 1 or
    // 2 gets the four-bone array.
    const void* Influences(int bones) const
    {
        return bones == 1 ? (const void*)oneBone.data() : bones == 2 ? (const void*)twoBones.data() : (const void*)fourBones.data();
    }
};

KernelData& Data()
{
    // Built on the first call and shared from then on, so vector and scalar runs read the same
    // bytes. The callers fetch it before their timed loop, which keeps the set-up out of the
    // figures.
    static KernelData data;
    return data;
}

typedef void (*SkinFunc)(const Matrix4x4f*, const void*, const void*, const void*, void*);

void RunSkin(benchmark::State& state, SkinFunc skin, int bones, int channels)
{
    KernelData& d = Data();
    const int floats = channels == 0 ? 3 : channels == 1 ? 6 : 10;
    const float* in = d.SkinStream(channels);
    for (auto _ : state)
    {
        // The second pointer is one past the last vertex: with 10 floats that is 1,000,000 floats,
        // or 4,000,000 bytes, after the start.
        skin(d.palette.data(), in, in + (size_t)kVertices * floats, d.Influences(bones), d.out.data());
        // Makes the compiler treat the output as read, so the stores can't be dropped as dead.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kVertices);
}

void RunTransform(benchmark::State& state, const TransformVertexKernelFunc* table)
{
    KernelData& d = Data();
    const int index = (int)state.range(0);
    const unsigned char* in = d.mesh.data();
    for (auto _ : state)
    {
        // The inputs are the vertex range, the colour at 24 and the tangent at 44; the table entry
        // decides which of them the kernel uses.
        table[index](in, in + d.mesh.size(), in + 24, d.matrix, d.out.data(), kMeshStride, in + 44);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kVertices);
    // The index packs two choices, six copy sizes for each channel setting: 13 gives channels 2
    // and copy 4, as 13 / 6 = 2 and 13 % 6 = 1.
    state.SetLabel("channels " + std::to_string(index / 6) + ", copy " + std::to_string((index % 6) * 4));
}

template <typename SpriteFunc>
void RunSprite(benchmark::State& state, SpriteFunc sprite)
{
    KernelData& d = Data();
    const unsigned char* in = d.mesh.data();
    // The mesh bytes are reread as packed 20-byte vertices, so the run covers the first 2,000,000
    // of the 6,000,000 bytes and ignores the 60-byte layout.
    const size_t bytes = (size_t)kVertices * 20;
    for (auto _ : state)
    {
        sprite(in, in + bytes, in + 12, d.matrix, d.out.data(), 20, 0xFFFFFFFFu);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kVertices);
}

// B and C are pasted into the names and also used as template and run-time arguments, so they must
// be plain literals. SKIN_BENCH(4, 2) defines and registers BM_Skin4Bones_Channels2_Vector and its
// _Scalar twin.
#define SKIN_BENCH(B, C)                                                                                         \
    void BM_Skin##B##Bones_Channels##C##_Vector(benchmark::State& s) { RunSkin(s, SkinKernel<B, C>, B, C); }      \
    void BM_Skin##B##Bones_Channels##C##_Scalar(benchmark::State& s) { RunSkin(s, scalar::SkinKernel<B, C>, B, C); } \
    BENCHMARK(BM_Skin##B##Bones_Channels##C##_Vector);                                                             \
    BENCHMARK(BM_Skin##B##Bones_Channels##C##_Scalar);

SKIN_BENCH(4, 0)
SKIN_BENCH(4, 1)
SKIN_BENCH(4, 2)
SKIN_BENCH(2, 2)
SKIN_BENCH(1, 2)

void BM_TransformVertexKernel_Vector(benchmark::State& s) { RunTransform(s, TransformVertexKernelTable); }
void BM_TransformVertexKernel_Scalar(benchmark::State& s) { RunTransform(s, scalar::TransformVertexKernelTable); }
// DenseRange includes both ends, so this runs 18 indices: three channel settings times six copy
// sizes.
BENCHMARK(BM_TransformVertexKernel_Vector)->DenseRange(0, 17);
BENCHMARK(BM_TransformVertexKernel_Scalar)->DenseRange(0, 17);

void BM_TransformSpriteVertices_Vector(benchmark::State& s) { RunSprite(s, TransformSpriteVertices); }
void BM_TransformSpriteVertices_Scalar(benchmark::State& s) { RunSprite(s, scalar::TransformSpriteVertices); }
BENCHMARK(BM_TransformSpriteVertices_Vector);
BENCHMARK(BM_TransformSpriteVertices_Scalar);

template <typename Func>
void RunBonePalette(benchmark::State& state, Func multiply)
{
    KernelData& d = Data();
    std::vector<Matrix4x4f> out(kBones);
    for (auto _ : state)
    {
        // The palette serves as both input arrays, and the products go to a separate array, so
        // each iteration multiplies the same matrices.
        multiply(&d.matrix, d.palette.data(), d.palette.data(), out.data(), kBones);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBones);
}
void BM_MultiplyMatrixArrayWithBase_Vector(benchmark::State& s) { RunBonePalette(s, MultiplyMatrixArrayWithBase); }
void BM_MultiplyMatrixArrayWithBase_Scalar(benchmark::State& s) { RunBonePalette(s, scalar::MultiplyMatrixArrayWithBase); }
BENCHMARK(BM_MultiplyMatrixArrayWithBase_Vector);
BENCHMARK(BM_MultiplyMatrixArrayWithBase_Scalar);
// Curves: 1M evaluations per iteration at times that advance by 1/65536 of the 16-key range each
// step, so consecutive evaluations mostly fall in the cached segment.
constexpr int kCurveEvaluations = 1000000;

AnimationCurve MakeCurve()
{
    AnimationCurve curve;
    for (int i = 0; i < 16; ++i)
        curve.AddKey(Keyframe((float)i, RandomFloat(-1, 1), RandomFloat(-2, 2), RandomFloat(-2, 2)));
    // The times run far past the last key at 15: a million steps reach about 228.9, some 15 passes
    // over the keys, and repeating brings them back into the range.
    curve.SetPreWrapMode(kScriptWrapRepeat);
    curve.SetPostWrapMode(kScriptWrapRepeat);
    return curve;
}

template <typename Evaluate>
void RunCurve(benchmark::State& state, Evaluate evaluate)
{
    AnimationCurve curve = MakeCurve();
    // A one-second segment lasts about 4369 steps. The step is a multiple of 2^-16 and t stays
    // below 256, so each sum fits a float's 24 bits and t gathers no rounding error.
    const float step = 15.0f / 65536.0f;
    for (auto _ : state)
    {
        float t = 0.0f, sum = 0.0f;
        for (int i = 0; i < kCurveEvaluations; ++i, t += step)
            sum += evaluate(curve, t);
        // Uses the sum, without which the compiler could drop the evaluations.
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kCurveEvaluations);
}

void BM_CurveEvaluate_Cached(benchmark::State& s)
{
    RunCurve(s, [](AnimationCurve& c, float t) { return c.Evaluate(t); });
}
void BM_CurveEvaluate_Uncached(benchmark::State& s)
{
    RunCurve(s, [](AnimationCurve& c, float t) { return c.EvaluateUncached(t); });
}
void BM_CurveEvaluateClamp_Cached(benchmark::State& s)
{
    RunCurve(s, [](AnimationCurve& c, float t) { return c.EvaluateClamp(t); });
}
BENCHMARK(BM_CurveEvaluate_Cached);
BENCHMARK(BM_CurveEvaluate_Uncached);
BENCHMARK(BM_CurveEvaluateClamp_Cached);
}  // namespace

BENCHMARK_MAIN();

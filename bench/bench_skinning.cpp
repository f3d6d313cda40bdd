// The skinning pass over 50 visible skinned renderers of 10,000 vertices each (positions, normals
// and tangents, four bones per vertex), with 0 and with 3 workers, against a scalar loop that does
// the same blend and transform for the same meshes on one thread. Each pass also reports the heap
// allocations it made ("mallocs"; after the first frame only the temporary allocator is used), and
// of those the ones the GL driver makes itself when a vertex buffer is mapped ("driver_mallocs",
// one a map on the software rasteriser) and the rest ("engine_mallocs", the goal being 0).
// Goals: 0 workers within 1.2x of the loop; 3 workers at least 2.5x faster than it.
#include <benchmark/benchmark.h>

#include "bench/BenchEngineSupport.h"
#include "bench/BenchMallocCount.h"

#include <memory>
#include <vector>

#include "core/GameObject.h"
#include "core/Transform.h"
#include "foundation/JobScheduler.h"
#include "foundation/math/VertexKernels.h"
#include "player/GameObjectUtility.h"
#include "render/mesh/Mesh.h"
#include "render/mesh/SkinnedMeshRenderer.h"

namespace
{
constexpr int kRenderers = 50;
constexpr int kVertices = 10000;
constexpr int kBones = 4;

struct Scene
{
    HeadlessGLContext context;
    Mesh* mesh = nullptr;
    std::vector<SkinnedMeshRenderer*> renderers;
    std::vector<Transform*> bones;
    bool ok = false;

    Scene()
    {
        if (!context.Create(64, 64))
            return;
        SetConsolePrintHook([](int, const char*, va_list) { return 0; });
        StartEngineWithGLES20Device();
        mesh = static_cast<Mesh*>(CreateObjectOfClass(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        std::vector<Vector3f> p(kVertices), n(kVertices);
        std::vector<Vector4f> t(kVertices);
        std::vector<BoneInfluence> w(kVertices);
        std::vector<UInt32> indices;
        for (int i = 0; i < kVertices; ++i)
        {
            p[i] = Vector3f((float)(i % 100), (float)(i / 100), 0);
            n[i] = Vector3f(0, 0, -1);
            t[i] = Vector4f(1, 0, 0, 1);
            for (int k = 0; k < 4; ++k)
            {
                w[i].weight[k] = 0.25f;
                w[i].boneIndex[k] = (i + k) % kBones;
            }
        }
        for (int i = 0; i + 2 < kVertices; i += 3)
            indices.insert(indices.end(), {(UInt32)i, (UInt32)i + 1, (UInt32)i + 2});
        mesh->SetVertices(p.data(), p.size());
        mesh->SetNormals(n.data(), n.size());
        mesh->SetTangents(t.data(), t.size());
        mesh->SetIndices(indices.data(), indices.size(), 0, kPrimitiveTriangles);
        std::vector<Matrix4x4f> bind(kBones);
        for (Matrix4x4f& m : bind)
            m.SetIdentity();
        mesh->SetBindposes(bind.data(), bind.size());
        mesh->SetBoneWeights(w.data(), w.size());
        mesh->RecalculateBounds();
        for (int r = 0; r < kRenderers; ++r)
        {
            GameObject* go = CreateGameObjectWithComponents("skinned", {"Transform"});
            dynamic_array<PPtr<Transform>> list(kMemDynamicArray);
            for (int b = 0; b < kBones; ++b)
            {
                GameObject* bone = CreateGameObjectWithComponents("bone", {"Transform"});
                bone->QueryTransform()->SetParent(go->QueryTransform());
                bone->QueryTransform()->SetLocalPosition(Vector3f((float)b, 0, 0));
                bones.push_back(bone->QueryTransform());
                list.push_back(PPtr<Transform>(bone->QueryTransform()));
            }
            auto* renderer = static_cast<SkinnedMeshRenderer*>(
                Quarn::AddComponentByClassID(*go, SkinnedMeshRenderer::kClassID, nullptr, nullptr, 0));
            renderer->SetMesh(mesh);
            renderer->SetBones(list);
            renderer->SetQuality(4);
            renderer->BecameVisible();
            renderers.push_back(renderer);
        }
        ok = SkinnedMeshRenderer::GetVisibleRenderers().size() == (size_t)kRenderers;
    }
};

Scene& GetScene()
{
    static Scene scene;
    return scene;
}

void BM_SkinningPass(benchmark::State& state)
{
    Scene& scene = GetScene();
    if (!scene.ok)
    {
        state.SkipWithError("no scene");
        return;
    }
    std::unique_ptr<JobScheduler> scheduler(new JobScheduler((int)state.range(0)));
    SkinnedMeshRenderer::SetJobSchedulerOverride(scheduler.get());
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes(true, nullptr);  // frame 1: the buffers are made
    long mallocs = 0, driverMallocs = 0;
    float angle = 0;
    g_SplitDriverMallocs = true;
    for (auto _ : state)
    {
        angle += 0.01f;
        scene.bones[1]->SetLocalRotation(Quaternionf(0, 0, std::sin(angle), std::cos(angle)));
        g_Mallocs = 0;
        g_DriverMallocs = 0;
        g_Counting = true;
        SkinnedMeshRenderer::UpdateAllSkinnedMeshes(true, nullptr);
        g_Counting = false;
        mallocs = g_Mallocs.load();
        driverMallocs = g_DriverMallocs.load();
    }
    g_SplitDriverMallocs = false;
    SkinnedMeshRenderer::SetJobSchedulerOverride(nullptr);
    state.counters["mallocs"] = (double)mallocs;
    state.counters["driver_mallocs"] = (double)driverMallocs;
    state.counters["engine_mallocs"] = (double)(mallocs - driverMallocs);
    state.counters["vertices"] = benchmark::Counter((double)kRenderers * kVertices * state.iterations(),
                                                    benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SkinningPass)->Arg(0)->Arg(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// The baseline: the same four-bone blend and transform of positions, normals and tangents, one
// mesh after another on one thread, into one buffer each (the portable kernel, no engine).
void BM_ScalarLoop(benchmark::State& state)
{
    std::vector<float> in((size_t)kVertices * 10, 0.0f);
    for (int i = 0; i < kVertices; ++i)
    {
        float* v = &in[(size_t)i * 10];
        v[0] = (float)(i % 100), v[1] = (float)(i / 100), v[5] = -1, v[6] = 1, v[9] = 1;
    }
    std::vector<BoneInfluence> w(kVertices);
    for (int i = 0; i < kVertices; ++i)
        for (int k = 0; k < 4; ++k)
        {
            w[i].weight[k] = 0.25f;
            w[i].boneIndex[k] = (i + k) % kBones;
        }
    std::vector<std::vector<float>> out(kRenderers, std::vector<float>(in.size()));
    alignas(64) Matrix4x4f palette[kBones];
    for (int b = 0; b < kBones; ++b)
        palette[b].SetTranslate(Vector3f((float)b, 0, 0));
    for (auto _ : state)
    {
        for (int r = 0; r < kRenderers; ++r)
            scalar::SkinKernel<4, kKernelPositionNormalTangent>(palette, in.data(), in.data() + in.size(), w.data(),
                                                                 out[r].data());
        benchmark::ClobberMemory();
    }
    state.counters["vertices"] = benchmark::Counter((double)kRenderers * kVertices * state.iterations(),
                                                    benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ScalarLoop)->Unit(benchmark::kMillisecond)->UseRealTime();
}  // namespace

BENCHMARK_MAIN();

// Shadow caster culling and the caster sort, against a plain plane test and std::sort of the same
// records: 2,000 casters under one directional light. BM_ShadowCasterFrame runs a frame's caster
// work on a GLES 2 device (the light's caster lists, the parts of their materials' caster passes,
// and the sorted, batched caster draw of renderers that draw nothing); BM_PlainCullAndSort is its
// baseline in the same run: the plain plane loop over the same boxes and std::sort of as many
// 16-byte records by their 64-bit key. The goal is at most 2x, with no allocation after the first
// frame but the temporary allocator's.
#include <benchmark/benchmark.h>

#include "bench/BenchEngineSupport.h"
#include "bench/BenchStubRenderer.h"

#include <algorithm>
#include <cstdarg>
#include <random>
#include <vector>

#include "core/ClassRegistry.h"
#include "core/EngineRuntime.h"
#include "core/GameObject.h"
#include "core/Transform.h"
#include "foundation/Log.h"
#include "foundation/math/Frustum.h"
#include "foundation/math/Intersection.h"
#include "gfx/gles20/GfxDeviceGLES20.h"
#include "gfx/gles20/GraphicsCaps.h"
#include "gfx/gles20/HeadlessGLContext.h"
#include "gfx/material/Material.h"
#include "gfx/shader/Shader.h"
#include "render/camera/CullResults.h"
#include "render/camera/SceneNode.h"
#include "render/lights/Light.h"
#include "render/renderers/BaseRenderer.h"
#include "render/shadows/ShadowCasterCulling.h"
#include "render/shadows/ShadowMaps.h"

namespace
{
// Sizes the boxes, sort records, scene nodes and renderers alike. CullNodes takes this one count
// for two separate arrays, so box i and node i must belong to the same caster.
constexpr int kCasters = 2000;

struct Scene
{
    Plane frustum[6];
    Matrix4x4f clipToWorld;
    std::vector<AABB> boxes;
    std::vector<ShadowCasterSortData> records;

    Scene()
    {
        Matrix4x4f projection;
        // No view matrix is applied, so this projection alone serves as world-to-clip: the eye
        // sits at the origin and looks down negative z, from 0.3 to 50. CasterWorld repeats the
        // same four numbers and must keep in step with them, since it reuses these planes and this
        // inverse.
        projection.SetPerspective(60.0f, 1.5f, 0.3f, 50.0f);
        ExtractProjectionPlanes(projection, frustum);
        InvertMatrix4x4Full(projection, clipToWorld);
        std::mt19937 random(7);
        // The z range runs from behind the eye (10) to past the far plane (-80), so the boxes
        // include ones inside the view, beside it and behind it.
        std::uniform_real_distribution<float> xy(-60.0f, 60.0f), z(-80.0f, 10.0f), size(0.2f, 2.0f);
        for (int i = 0; i < kCasters; ++i)
        {
            boxes.push_back(AABB(Vector3f(xy(random), xy(random), z(random)), Vector3f(size(random), size(random), size(random))));
            // The caster's index fills both last fields; the second field takes only the values 0
            // to 15, so many records share it.
            records.push_back(ShadowCasterSortData{(uint32_t)random(), (uint32_t)(random() % 16), i, i});
        }
    }
};

const Scene& GetScene()
{
    static const Scene s_Scene;
    return s_Scene;
}

void BM_ShadowCasterPlanesAndCull(benchmark::State& state)
{
    const Scene& scene = GetScene();
    // Sized for every caster up front, so kept[n++] can't run past the end even when no box is
    // rejected.
    std::vector<int> kept(kCasters);
    for (auto _ : state)
    {
        // Declared inside the timed loop, so deriving the planes is measured together with the box
        // tests.
        ShadowCasterPlanes planes;
        CalculateShadowCasterCullingPlanes(scene.frustum, scene.clipToWorld, Vector3f(0, 0, 0), 1.0f, 1.0f,
                                           kLightDirectionalType, Normalize(Vector3f(1, -1, -0.3f)), planes);
        int n = 0;
        for (int i = 0; i < kCasters; ++i)
            if (IntersectAABBPlanes(scene.boxes[i], planes.planes, planes.count))
                kept[n++] = i;
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_ShadowCasterPlanesAndCull);

void BM_PlainPlaneLoop(benchmark::State& state)
{
    const Scene& scene = GetScene();
    // Derived once, before timing starts. The gap between this benchmark and the one above is
    // therefore the cost of deriving the planes.
    ShadowCasterPlanes planes;
    CalculateShadowCasterCullingPlanes(scene.frustum, scene.clipToWorld, Vector3f(0, 0, 0), 1.0f, 1.0f,
                                       kLightDirectionalType, Normalize(Vector3f(1, -1, -0.3f)), planes);
    std::vector<int> kept(kCasters);
    for (auto _ : state)
    {
        int n = 0;
        for (int i = 0; i < kCasters; ++i)
            if (IntersectAABBPlanes(scene.boxes[i], planes.planes, planes.count))
                kept[n++] = i;
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_PlainPlaneLoop);

void BM_CasterRecordSort(benchmark::State& state)
{
    const Scene& scene = GetScene();
    std::vector<ShadowCasterSortData> work(scene.records.size());
    for (auto _ : state)
    {
        // Restores the unsorted order; without it every iteration after the first would sort data
        // already in order. The sizes match, so the copy reuses the storage, but its time is part
        // of the result.
        work = scene.records;
        std::sort(work.begin(), work.end(),
                  [](const ShadowCasterSortData& a, const ShadowCasterSortData& b) { return a.Key() < b.Key(); });
        benchmark::DoNotOptimize(work.data());
    }
}
BENCHMARK(BM_CasterRecordSort);

const char kCasterShader[] =
    "Shader \"Bench/Caster\" { SubShader { Pass { Color (1,1,1,1) } "
    "Pass { Tags { \"LightMode\" = \"ShadowCaster\" } Color (1,1,1,1) } } }";

// The frame's world: the scene of boxes above as scene nodes of stub casters with four materials
// of one caster shader, a directional light, and the camera's cull record (no camera object: the
// record is filled from the projection directly).
struct CasterWorld
{
    HeadlessGLContext context;
    // Sized once in the constructor and never grown, because each scene node keeps a raw pointer
    // to its element.
    std::vector<BenchStubRenderer> renderers;
    std::vector<SceneNode> nodes;
    SceneCullParameters parameters;
    ShadowCullData data;
    Light* light = nullptr;
    // Backing store for the index lists, which hold raw pointers into it; resizing one of these
    // vectors later would leave its list dangling.
    std::vector<int> listMemory[5];
    IndexList lists[5];
    // Set only as the constructor's last step, so an early return for a missing context or a
    // rejected shader leaves it false.
    bool ok = false;

    CasterWorld() : renderers(kCasters), nodes(kCasters)
    {
        if (!context.Create(16, 16))
            return;
        SetConsolePrintHook([](int, const char*, va_list) { return 0; });
        StartEngineWithGLES20Device();
        Shader* shader = static_cast<Shader*>(CreateObjectOfClass(Shader::kClassID, 0, kMemShader, kCreateObjectDefault));
        if (!shader->SetScriptText(kCasterShader))
            return;
        Material* materials[4];
        for (Material*& material : materials)
            material = Material::CreateMaterial(shader, 0);

        const Scene& scene = GetScene();
        for (int i = 0; i < kCasters; ++i)
        {
            // Materials go round in turn: casters 0, 4 and 8 share one, caster 1 has the next.
            // Neighbours in index order never share a material, so runs of one material have to
            // come from the sort.
            renderers[i].material = materials[i % 4];
            renderers[i].SetCastShadows(true);
            nodes[i].renderer = &renderers[i];
        }
        parameters.nodes[0] = CullNodes{scene.boxes.data(), nodes.data(), kCasters};
        parameters.cullingMask = ~0u;
        for (int a = 0; a < 5; ++a)
        {
            // Only node list 0 is filled above, so only its index list needs room for every
            // caster; the other four get a single entry.
            listMemory[a].resize(a == 0 ? kCasters : 1);
            lists[a] = IndexList{listMemory[a].data(), 0, (int)listMemory[a].size()};
        }

        Matrix4x4f projection;
        projection.SetPerspective(60.0f, 1.5f, 0.3f, 50.0f);
        data.cameraWorldToClip = projection;
        data.shadowCullWorldToClip = projection;
        data.cameraClipToWorld = scene.clipToWorld;
        // The camera and shadow culls get identical planes, matching the two identical
        // world-to-clip matrices above.
        for (int i = 0; i < 6; ++i)
            data.cameraCullPlanes[i] = data.shadowCullPlanes[i] = scene.frustum[i];
        data.eyePos = Vector3f(0, 0, 0);
        data.viewDir = Vector3f(0, 0, -1);
        // The distances here restate the projection's near and far values, so shadows reach
        // exactly to the far plane. Change them together with SetPerspective.
        data.shadowDistance = 50.0f;
        data.projectionNear = 0.3f;
        data.projectionFar = 50.0f;
        data.farPlaneScale = 1.0f;
        data.baseFarDistance = 50.0f;
        // Points at a member of this same object, so a CasterWorld must not be copied or moved:
        // the copy's data would still refer to the original's parameters.
        data.sceneCullParameters = &parameters;

        GameObject* go = Quarn::NewGameObject(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
        Transform* transform =
            static_cast<Transform*>(Quarn::AddComponentByClassID(*go, Transform::kClassID, nullptr, nullptr, 0));
        // With no rotation the light doesn't shine along the slanted direction used by the two
        // plane benchmarks, so their kept counts aren't comparable with the "listed" counters
        // below.
        transform->SetRotation(Quaternionf::identity());
        light = static_cast<Light*>(Quarn::AddComponentByClassID(*go, Light::kClassID, nullptr, nullptr, 0));
        light->SetType(kLightDirectionalType);
        go->Activate();
        light->OnAfterLoad(kDidLoadFromDisk);
        ok = true;
    }
};

CasterWorld& GetCasterWorld()
{
    // Built on first use and never deleted, so no destructor of the context, renderers or nodes
    // runs at exit.
    static CasterWorld* world = new CasterWorld();
    return *world;
}

void BM_ShadowCasterFrame(benchmark::State& state)
{
    CasterWorld& world = GetCasterWorld();
    if (!world.ok)
    {
        state.SkipWithError("no GLES 2 context or caster shader");
        return;
    }
    // Both lists live outside the timed loop and are reserved before it, so that growing them
    // isn't part of a measured frame.
    ShadowCasterList casters(kMemTempAlloc);
    ShadowCasterPartList parts(kMemTempAlloc);
    casters.reserve(kCasters);
    parts.reserve(kCasters);
    int drawn = 0;
    for (auto _ : state)
    {
        // The three calls form a chain: culling writes the index lists, part generation reads them
        // to fill casters and parts, and the draw consumes those two. The lists are emptied in
        // between so that a frame starts without the previous frame's entries.
        CullShadowCastersForLight(*world.light, world.data, false, world.lists);
        casters.clear();
        parts.clear();
        MinMaxAABB inView;
        GenerateShadowCasterParts(*world.light, world.data, world.lists, inView, casters, parts);
        RenderShadowCasters(0, casters, parts);
        drawn = (int)parts.size();
    }
    state.counters["parts"] = drawn;
    // Still holds the last iteration's cull result; compare it with the counter of the same name
    // in BM_PlainCullAndSort to see that both did a like amount of work.
    state.counters["listed"] = world.lists[0].size;
}
BENCHMARK(BM_ShadowCasterFrame);

void BM_PlainCullAndSort(benchmark::State& state)
{
    // The planes the frame's caster cull uses for the same light.
    CasterWorld& world = GetCasterWorld();
    const Scene& scene = GetScene();
    ShadowCasterPlanes planes;
    // Taken from the world's own data and light and left outside the timing, so the baseline pays
    // only for the box tests, the copy and the sort.
    CalculateLightCasterCullingPlanes(world.data.shadowCullPlanes, world.data.cameraClipToWorld, world.data.eyePos, 1.0f,
                                      world.data.farPlaneScale, *world.light, planes);
    std::vector<int> kept(kCasters);
    std::vector<ShadowCasterSortData> work(scene.records.size());
    int n = 0;
    for (auto _ : state)
    {
        n = 0;
        for (int i = 0; i < kCasters; ++i)
            if (IntersectAABBPlanes(scene.boxes[i], planes.planes, planes.count))
                kept[n++] = i;
        // Takes the first n records, not those of the kept boxes: if boxes 3, 7 and 9 pass,
        // records 0, 1 and 2 are sorted. The keys are random, so only the count matters for the
        // cost. The vector already has room for all records, so this doesn't allocate.
        work.assign(scene.records.begin(), scene.records.begin() + n);
        std::sort(work.begin(), work.end(),
                  [](const ShadowCasterSortData& a, const ShadowCasterSortData& b) { return a.Key() < b.Key(); });
        benchmark::DoNotOptimize(work.data());
    }
    state.counters["listed"] = n;
}
BENCHMARK(BM_PlainCullAndSort);
}  // namespace

BENCHMARK_MAIN();

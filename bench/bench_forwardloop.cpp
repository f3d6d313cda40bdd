// The forward loop's preparation and sort of 2,000 render objects (pass selection, per-object
// light blocks, 8-byte pass entries sorted by the opaque ordering) against std::sort alone of the
// same entries, shuffled, by the same keys. The preparation should stay within 3x the bare sort.
#include <benchmark/benchmark.h>

#include "bench/BenchEngineSupport.h"
#include "bench/BenchStubRenderer.h"

#include <algorithm>
#include <random>
#include <vector>

#include "core/ClassRegistry.h"
#include "core/EngineRuntime.h"
#include "gfx/gles20/GfxDeviceGLES20.h"
#include "gfx/gles20/GraphicsCaps.h"
#include "gfx/gles20/HeadlessGLContext.h"
#include "gfx/material/Material.h"
#include "gfx/shader/Shader.h"
#include "render/camera/Camera.h"
#include "render/camera/CullResults.h"
#include "render/loops/ForwardRenderLoop.h"

namespace
{
// The first shader has a single pass without a LightMode tag, the second adds one tagged
// ForwardAdd. Materials alternate between them, so pass selection meets both kinds.
const char* const kShaderText[2] = {
    "Shader \"Bench/A\" { Properties { _Color (\"C\", Color) = (1,1,1,1) } SubShader { Pass { Color [_Color] } } }",
    "Shader \"Bench/B\" { SubShader { Pass { Color (1,0,0,1) } Pass { Tags { \"LightMode\" = \"ForwardAdd\" } Color (0,1,0,1) } } }",
};

// Holds everything the loop works on. The members point at each other: nodes at renderers, objects
// at nodes and materials, the loop at results. The containers must therefore not be resized, nor
// the scene copied, once it is built.
struct Scene
{
    HeadlessGLContext context;
    Camera* camera = nullptr;
    std::vector<Shader*> shaders;
    std::vector<Material*> materials;
    std::vector<BenchStubRenderer> renderers;
    CullResults results;
    CameraRenderLoop* loop = nullptr;
    RenderObjectList objects{kMemDynamicArray};
    bool ok = false;

    Scene() : renderers(2000)
    {
        if (!context.Create(16, 16))
            return;
        StartEngineWithGLES20Device();
        for (const char* text : kShaderText)
        {
            Shader* shader = static_cast<Shader*>(CreateObjectOfClass(Shader::kClassID, 0, kMemShader, kCreateObjectDefault));
            shader->SetScriptText(text);
            shaders.push_back(shader);
        }
        for (int i = 0; i < 16; ++i)
            materials.push_back(Material::CreateMaterial(shaders[i % 2], 0));
        camera = static_cast<Camera*>(CreateObjectOfClass(Camera::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        loop = new CameraRenderLoop(*camera);
        // A fixed seed, with the raw generator values used directly, gives the same objects in
        // each run, so times can be compared between runs.
        std::mt19937 random(7);
        // Sized in one step before the loop takes addresses of the nodes. Growing it inside the
        // loop could move the nodes and leave earlier visibleNode pointers dangling.
        results.nodes.resize_initialized(renderers.size(), VisibleNode());
        for (size_t i = 0; i < renderers.size(); ++i)
        {
            VisibleNode& node = results.nodes[i];
            node.renderer = &renderers[i];
            node.invScale = 1.0f;
            node.lodFade = kNoLODFade;
            RenderObject& object = objects.emplace_back();
            object.material = materials[random() % materials.size()];
            object.shader = object.material->GetShader();
            // Gives 2000, 2050 or 2100, so the list mixes three queues and the sort has to
            // separate them.
            object.queue = (int16_t)(2000 + (random() % 3) * 50);
            object.lightmapIndex = 255;
            // Whole numbers from 0 down to -9999. Equal distances can occur, so the ordering also
            // has to cope with ties.
            object.sortDistance = -(float)(random() % 10000);
            object.visibleNode = &node;
        }
        // The loop keeps a pointer to results, which is why both live in the same scene.
        loop->cullResults = &results;
        ok = true;
    }
};

Scene& GetScene()
{
    static Scene s_Scene;
    return s_Scene;
}

void BM_ForwardPrepareAndSort(benchmark::State& state)
{
    Scene& scene = GetScene();
    if (!scene.ok)
    {
        state.SkipWithError("no GL context");
        return;
    }
    // Kept outside the loop, so the same preparation object is filled again in each iteration
    // instead of being constructed anew.
    ForwardPreparation prep;
    for (auto _ : state)
    {
        PrepareForwardLoop(*scene.loop, scene.objects, true, nullptr, prep);
        benchmark::DoNotOptimize(prep.passes.data());
    }
    // Counts passes, not objects: an object can contribute more than one entry or none. Compare it
    // with the counter of the other benchmark, since the times are only comparable for equal
    // counts.
    state.counters["entries"] = (double)prep.passes.size();
}
BENCHMARK(BM_ForwardPrepareAndSort)->Unit(benchmark::kMicrosecond);

void BM_StdSortOfTheEntries(benchmark::State& state)
{
    Scene& scene = GetScene();
    if (!scene.ok)
    {
        state.SkipWithError("no GL context");
        return;
    }
    ForwardPreparation prep;
    // Runs once, untimed, to get the real entries, so the bare sort handles the same data as the
    // full preparation.
    PrepareForwardLoop(*scene.loop, scene.objects, true, nullptr, prep);
    std::vector<ForwardPassEntry> shuffled(prep.passes.begin(), prep.passes.end());
    // The preparation leaves its entries sorted, and sorting them again would not be a fair
    // measure. The fixed seed keeps the order the same between runs.
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(3));
    std::vector<ForwardPassEntry> work;
    for (auto _ : state)
    {
        // Restores the shuffled order, because the previous iteration left work sorted. The copy
        // is inside the timing; after the first iteration the assignment can reuse the storage of
        // work.
        work = shuffled;
        // The comparison gets the object array because the small entries refer to their objects
        // for the sort keys. It has to be the same list the entries were prepared from.
        std::sort(work.begin(), work.end(), ForwardOpaqueLess{scene.objects.data()});
        benchmark::DoNotOptimize(work.data());
    }
    state.counters["entries"] = (double)work.size();
}
BENCHMARK(BM_StdSortOfTheEntries)->Unit(benchmark::kMicrosecond);
}  // namespace

BENCHMARK_MAIN();

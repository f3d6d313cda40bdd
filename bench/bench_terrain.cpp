// Terrain patches and the base map.
//   BM_TerrainSelectEnforceSubmit  a 1025 x 1025 map (levels 6, 5461 patches) under a camera flying
//                                  over it: level selection, neighbour enforcement and submission
//                                  of the drawn patches into the camera's list, per frame (the
//                                  `renderers` counter: the list's entries, one a drawn patch and
//                                  material, each naming a part of its material's node renderer)
//   BM_TerrainDistanceWalk         the baseline: a walk of the same quadtree doing only the
//                                  distance test per visited node (goal: the first within 2x)
//   BM_GenerateBaseMapFixedPoint   the 1024 x 1024 base map from 8 layers of 256 x 256 textures
//   BM_GenerateBaseMapFloatBlend   the same blend in floats per texel and layer (the baseline;
//                                  goal: the fixed-point one faster)
// Both patch benchmarks report the allocations after the first frame (goal: none).
//   BM_HeightFieldVerticalRays     10,000 vertical rays onto the physics layer's height field of
//                                  the same 1025 x 1025 map, each tested exactly cell by cell
//   BM_HeightFieldShapeRays        the same rays against the height-field shape alone (no scene
//                                  query: broadphase, clipping and the closest-hit bookkeeping)
//   BM_InterpolatedHeights         the baseline: GetInterpolatedHeight at the same points (goal: the
//                                  rays within 5x)
#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "bench/BenchEngineSupport.h"
#include "core/ClassRegistry.h"
#include "gfx/image/TextureFormat.h"
#include "textures/Texture2D.h"
#include "render/camera/Camera.h"
#include "physics/PhysicsManager.h"
#include "platform/physics/PhysicsLibrary.h"
#include "terrain/TerrainData.h"
#include "terrain/TerrainPatchRenderer.h"

#include "bench/BenchMallocCount.h"

namespace
{
TerrainData* MakeRollingTerrain(int levels)
{
    StartHeadlessEngineOnce();
    TerrainData* data =
        static_cast<TerrainData*>(CreateObjectOfClass(TerrainData::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    Heightmap& map = data->GetHeightmap();
    const int side = (16 << levels) + 1;
    map.m_Width = map.m_Height = side;
    map.m_Levels = levels;
    map.m_Scale = Vector3f(1.0f, 200.0f, 1.0f);
    map.m_Heights.resize((size_t)side * side);
    for (int x = 0; x < side; ++x)
        for (int z = 0; z < side; ++z)
            map.m_Heights[(size_t)z + (size_t)x * side] =
                (int16_t)(8000 + 6000 * std::sin(x * 0.013) * std::cos(z * 0.017) + 400 * std::sin(x * 0.21 + z * 0.17));
    map.RecomputePatchTables();
    // The terrain manager builds the base map before a terrain's first draw.
    data->GetSplatDatabase().m_BaseMapResolution = 64;
    data->GetSplatDatabase().GenerateBaseMap(true);
    return data;
}

Vector3f FlyingCamera(int frame)
{
    const float t = (float)frame * 0.01f;
    return Vector3f(512.0f + 400.0f * std::cos(t), 60.0f, 512.0f + 400.0f * std::sin(t));
}

void BM_TerrainSelectEnforceSubmit(benchmark::State& state)
{
    static TerrainData* data = MakeRollingTerrain(6);
    TerrainPatchRenderer renderer(PPtr<TerrainData>(data), Vector3f(0, 0, 0), -1);
    Camera* camera = static_cast<Camera*>(CreateObjectOfClass(Camera::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    IntermediateRendererList& list = camera->GetIntermediateRenderers();
    int frame = 0;
    long allocationsAfterFirst = 0;
    long renderers = 0;
    for (auto _ : state)
    {
        g_Counting = frame > 0;
        const long before = g_Mallocs.load();
        renderer.SelectLevels(FlyingCamera(frame), 60.0f, 0.3f, 640.0f, -1, 5.0f, 1e9f);
        renderer.EnforceNeighborLevels();
        renderer.Submit(camera, 0, false, nullptr);
        benchmark::DoNotOptimize(list.Size());
        renderers += list.Size();
        list.Clear(0);
        g_Counting = false;
        allocationsAfterFirst += g_Mallocs.load() - before;
        ++frame;
    }
    state.counters["allocsAfterFrame1"] = (double)allocationsAfterFirst;
    state.counters["renderers"] = frame > 0 ? (double)renderers / frame : 0.0;
    renderer.ReleaseAllBuffers();
    DeleteObject(camera);
}
BENCHMARK(BM_TerrainSelectEnforceSubmit);

// Visits the nodes selection visits (split while the error test says so) with only the distance.
int DistanceWalk(std::vector<PatchNode>& nodes, TerrainPatchRenderer& renderer, PatchNode& node, const Vector3f& eye,
                 double factor)
{
    float d2 = 0.0f;
    for (int axis = 0; axis < 3; ++axis)
    {
        const float offset = std::fabs(eye[axis] - node.worldBounds.m_Center[axis]) - node.worldBounds.m_Extent[axis];
        if (offset > 0.0f)
            d2 += offset * offset;
    }
    const double e = node.maxHeightError * factor;
    if (d2 > e * e || node.level == 0)
        return 1;
    int visited = 1;
    for (int c = 0; c < 4; ++c)
        if (PatchNode* child = renderer.FindNode(2 * node.x + (c & 1), 2 * node.y + (c >> 1), node.level - 1))
            visited += DistanceWalk(nodes, renderer, *child, eye, factor);
    return visited;
}

void BM_TerrainDistanceWalk(benchmark::State& state)
{
    static TerrainData* data = MakeRollingTerrain(6);
    TerrainPatchRenderer renderer(PPtr<TerrainData>(data), Vector3f(0, 0, 0), -1);
    const double factor = 640.0 / (2.0 * 5.0 * std::tan(30.0 / 360.0 * 2.0 * M_PI));
    int frame = 0;
    long visited = 0;
    for (auto _ : state)
    {
        const int count = DistanceWalk(renderer.GetNodes(), renderer, *renderer.GetRoot(), FlyingCamera(frame), factor);
        benchmark::DoNotOptimize(count);
        visited += count;
        ++frame;
    }
    state.counters["visited"] = frame > 0 ? (double)visited / frame : 0.0;
}
BENCHMARK(BM_TerrainDistanceWalk);

struct BaseMapScene
{
    TerrainData* data = nullptr;
    std::vector<Texture2D*> layers;
    std::vector<Texture2D*> alphas;
};

BaseMapScene& Scene()
{
    static BaseMapScene scene = [] {
        BaseMapScene s;
        s.data = MakeRollingTerrain(0);
        s.data->GetHeightmap().m_Scale = Vector3f(64.0f, 200.0f, 64.0f);
        SplatDatabase& splats = s.data->GetSplatDatabase();
        splats.m_BaseMapResolution = 1024;
        splats.m_AlphamapResolution = 512;
        for (int i = 0; i < 8; ++i)
        {
            Texture2D* layer = CreateTexture2D();
            layer->Resize(256, 256, kTexFormatRGBA32, true);
            uint8_t* px = layer->GetRawImageData();
            for (int t = 0; t < 256 * 256; ++t)
                for (int c = 0; c < 4; ++c)
                    px[4 * t + c] = (uint8_t)(t * (c + 3) + i * 31);
            layer->RebuildMipMap();
            s.layers.push_back(layer);
            SplatPrototype splat;
            splat.texture = PPtr<Texture2D>(layer);
            splat.tileSize = Vector2f(64.0f + 16.0f * i, 64.0f);
            splats.m_Splats.push_back(splat);
        }
        for (int g = 0; g < 2; ++g)
        {
            Texture2D* alpha = CreateTexture2D();
            alpha->Resize(512, 512, kTexFormatRGBA32, false);
            uint8_t* px = alpha->GetRawImageData();
            for (int t = 0; t < 512 * 512; ++t)
                for (int c = 0; c < 4; ++c)
                    px[4 * t + c] = (uint8_t)((t + 64 * c + 128 * g) % 64);
            s.alphas.push_back(alpha);
            splats.m_AlphaTextures.push_back(PPtr<Texture2D>(alpha));
        }
        return s;
    }();
    return scene;
}

void BM_GenerateBaseMapFixedPoint(benchmark::State& state)
{
    BaseMapScene& scene = Scene();
    for (auto _ : state)
        scene.data->GetSplatDatabase().GenerateBaseMap(false);
}
BENCHMARK(BM_GenerateBaseMapFixedPoint)->Unit(benchmark::kMillisecond);

// The same nearest-texel blend with float coordinates and weights.
void BM_GenerateBaseMapFloatBlend(benchmark::State& state)
{
    BaseMapScene& scene = Scene();
    const int b = 1024, a = 512, n = 8;
    std::vector<std::vector<uint8_t>> texels(n);
    for (int s = 0; s < n; ++s)
    {
        texels[s].resize(256 * 256 * 4);
        scene.layers[s]->ReadLevelAsRGBA32(0, texels[s].data());
    }
    std::vector<uint8_t> weights;
    scene.data->GetSplatDatabase().ReadAlphamaps(weights);
    std::vector<float> out((size_t)b * b * 3);
    for (auto _ : state)
    {
        for (int y = 0; y < b; ++y)
            for (int x = 0; x < b; ++x)
            {
                float sum[3] = {0, 0, 0};
                const size_t w = ((size_t)(y * a / b) * a + (size_t)(x * a / b)) * n;
                for (int s = 0; s < n; ++s)
                {
                    const float tiles = 1024.0f / (64.0f + 16.0f * s);
                    const float u = std::fmod(((float)x + 0.5f) / b * tiles, 1.0f);
                    const float v = std::fmod(((float)y + 0.5f) / b * 16.0f, 1.0f);
                    const uint8_t* c = &texels[s][((size_t)(v * 256) * 256 + (size_t)(u * 256)) * 4];
                    const float weight = weights[w + s] / 255.0f;
                    for (int k = 0; k < 3; ++k)
                        sum[k] += weight * c[k];
                }
                float* o = &out[((size_t)y * b + x) * 3];
                for (int k = 0; k < 3; ++k)
                    o[k] = std::fmin(sum[k], 255.0f);
            }
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_GenerateBaseMapFloatBlend)->Unit(benchmark::kMillisecond);
}  // namespace

namespace
{
// 10,000 points over the map (normalized), the same for both benchmarks.
const std::vector<Vector3f>& RayPoints()
{
    static std::vector<Vector3f> points = [] {
        std::vector<Vector3f> made;
        uint32_t seed = 12345;
        for (int i = 0; i < 10000; ++i)
        {
            seed = seed * 1664525u + 1013904223u;
            const float u = (float)(seed >> 8) / 16777216.0f;
            seed = seed * 1664525u + 1013904223u;
            const float v = (float)(seed >> 8) / 16777216.0f;
            made.push_back(Vector3f(u, 0, v));
        }
        return made;
    }();
    return points;
}

// The physics layer is driven directly, in a scene of its own beside the engine's, holding one
// height field over a 1025 x 1025 map; null when the SDK could not be made.
struct HeightFieldScene
{
    NxScene* scene = nullptr;
    NxShape* shape = nullptr;
    Vector3f size;
};
const HeightFieldScene& RayScene()
{
    static HeightFieldScene made = [] {
        HeightFieldScene result;
        TerrainData* data = MakeRollingTerrain(6);
        NxPhysicsSDK* sdk = PhysicsManager::GetSDK();
        if (sdk == nullptr)
            return result;
        result.scene = sdk->createScene(NxSceneDesc());
        Heightmap& map = data->GetHeightmap();
        PhysicsHeightFieldDesc desc;
        map.BuildHeightFieldDesc(desc);
        NxHeightFieldDesc fieldDesc;
        fieldDesc.nbRows = (NxU32)desc.rows;
        fieldDesc.nbColumns = (NxU32)desc.columns;
        fieldDesc.samples = desc.samples;
        NxHeightField* field = sdk->createHeightField(fieldDesc);
        std::free(const_cast<void*>(desc.samples));
        NxHeightFieldShapeDesc shape;
        shape.heightField = field;
        shape.heightScale = map.GetScale().y / kHeightmapSampleRange;
        shape.rowScale = map.GetScale().x;
        shape.columnScale = map.GetScale().z;
        shape.holeMaterial = 1;  // as the terrain collider gives it
        NxActorDesc actor;
        actor.shape = &shape;
        result.shape = result.scene->createActor(actor)->getShapes()[0];
        result.size = map.GetSize();
        return result;
    }();
    return made;
}

void BM_HeightFieldVerticalRays(benchmark::State& state)
{
    const HeightFieldScene& rays = RayScene();
    if (rays.scene == nullptr)
    {
        state.SkipWithError("the physics SDK could not be made");
        return;
    }
    const std::vector<Vector3f>& points = RayPoints();
    float sum = 0;
    for (auto _ : state)
        for (const Vector3f& p : points)
        {
            NxRaycastHit hit;
            if (rays.scene->raycastClosestShape(NxRay{{p.x * rays.size.x, 1000, p.z * rays.size.z}, {0, -1, 0}},
                                                NX_ALL_SHAPES, hit))
                sum += hit.worldImpact.y;
        }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * (int64_t)points.size());
}
BENCHMARK(BM_HeightFieldVerticalRays)->Unit(benchmark::kMillisecond);

// The same rays against the shape alone (no scene query around it): the cell test's share.
void BM_HeightFieldShapeRays(benchmark::State& state)
{
    const HeightFieldScene& rays = RayScene();
    if (rays.shape == nullptr)
    {
        state.SkipWithError("the physics SDK could not be made");
        return;
    }
    const std::vector<Vector3f>& points = RayPoints();
    float sum = 0;
    for (auto _ : state)
        for (const Vector3f& p : points)
        {
            NxRaycastHit hit;
            if (rays.shape->raycast(NxRay{{p.x * rays.size.x, 1000, p.z * rays.size.z}, {0, -1, 0}}, 2000, 0, hit, false))
                sum += hit.worldImpact.y;
        }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * (int64_t)points.size());
}
BENCHMARK(BM_HeightFieldShapeRays)->Unit(benchmark::kMillisecond);

void BM_InterpolatedHeights(benchmark::State& state)
{
    static TerrainData* data = MakeRollingTerrain(6);
    const std::vector<Vector3f>& points = RayPoints();
    float sum = 0;
    for (auto _ : state)
        for (const Vector3f& p : points)
            sum += data->GetHeightmap().GetInterpolatedHeight(p.x, p.z);
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * (int64_t)points.size());
}
BENCHMARK(BM_InterpolatedHeights)->Unit(benchmark::kMillisecond);
}  // namespace

BENCHMARK_MAIN();

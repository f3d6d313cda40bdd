// One camera's lights for a frame: 64 lights (4 directional, 30 point, 30 spot) and 1,000 objects
// through CullLightsForCamera, CollectLightsForBounds and SelectForwardLights, against a brute-force
// loop doing a sphere-box test per pair and a sort of each object's lights by the same importance.
// The counter NonTempBytes is the change of the non-temporary allocators' bytes over the timed
// frames (after a first frame untimed): 0 when only the temporary allocator is used.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "core/EngineRuntime.h"
#include "core/GameObject.h"
#include "core/Transform.h"
#include "foundation/MemoryManager.h"
#include "foundation/math/Intersection.h"
#include "foundation/math/Quaternion.h"
#include "render/lights/Light.h"
#include "render/lights/LightCulling.h"
#include "render/lights/LightSelection.h"
#include "render/shadows/ShadowCullData.h"

namespace
{
// Inputs shared by both benchmarks. inputs.planes points at this object's own planes array, so a
// copied Scene would still refer to the original's planes; GetScene therefore hands out a
// reference.
struct Scene
{
    std::vector<Light*> lights;
    std::vector<AABB> objects;
    Matrix4x4f identity;
    Plane planes[6];
    LightCullInputs inputs;
    ShadowCullData shadow;

    Scene()
    {
        EngineRuntimeOptions options;
        options.initMessageTable = true;
        options.buildMessageTable = true;
        StartEngineRuntime(options);
        identity.SetIdentity();
        // No view matrix is multiplied in, so the camera sits at the origin and looks down -Z,
        // which agrees with shadow.viewDir and with the negative z range of the objects.
        Matrix4x4f worldToClip;
        worldToClip.SetPerspective(60.0f, 1.0f, 0.3f, 200.0f);
        ExtractProjectionPlanes(worldToClip, planes);
        inputs.planes = planes;
        inputs.planeCount = 6;
        // Must equal the far distance given to SetPerspective, as the planes are extracted from
        // that matrix.
        inputs.farClip = 200.0f;
        shadow.viewDir = Vector3f(0, 0, -1);
        shadow.shadowCullWorldToClip = worldToClip;
        shadow.shadowDistance = 50.0f;
        for (int i = 0; i < 6; ++i)
            shadow.shadowCullPlanes[i] = planes[i];

        // A fixed seed makes the sequence of numbers repeat from run to run, so timings of the
        // same build compare like with like.
        uint32_t seed = 12345;
        auto next = [&seed](float lo, float hi) {
            seed = seed * 1664525u + 1013904223u;
            // The top 24 bits fit a float exactly and give a fraction from 0 to just under 1. A
            // shifted value of 8388608 is 0.5, so next(5, 20) returns 12.5.
            return lo + (hi - lo) * (float)(seed >> 8) / (float)(1u << 24);
        };
        for (int i = 0; i < 64; ++i)
        {
            // Indices 0 to 3 are directional; of the 60 left, the even ones become point lights
            // and the odd ones spot lights, 30 of each.
            const int type = i < 4 ? kLightDirectionalType : (i % 2 == 0 ? kLightPoint : kLightSpot);
            GameObject* go = Quarn::NewGameObject(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
            Transform* t = static_cast<Transform*>(Quarn::AddComponentByClassID(*go, Transform::kClassID, nullptr, nullptr, 0));
            t->SetPosition(Vector3f(next(-60, 60), next(-20, 20), next(-150, 10)));
            // With w fixed at 1 the quaternion can't have zero length, so Normalize has no
            // division by zero to meet.
            t->SetRotation(Normalize(Quaternionf(next(-1, 1), next(-1, 1), next(-1, 1), 1.0f)));
            Light* light = static_cast<Light*>(Quarn::AddComponentByClassID(*go, Light::kClassID, nullptr, nullptr, 0));
            light->SetType(type);
            light->SetRange(next(5, 20));
            light->SetSpotAngle(next(20, 90));
            light->SetColor(ColorRGBAf(next(0, 1), next(0, 1), next(0, 1), 1));
            // Type, range, angle and colour are set before activation and the load call, so both
            // run on the final values.
            go->Activate();
            light->OnAfterLoad(kDidLoadFromDisk);
            lights.push_back(light);
        }
        for (int i = 0; i < 1000; ++i)
            objects.push_back(AABB(Vector3f(next(-60, 60), next(-20, 20), next(-150, 0)),
                                   Vector3f(next(0.5f, 2), next(0.5f, 2), next(0.5f, 2))));
    }
};

// Built on the first call and never deleted, so both benchmarks measure the same lights and boxes
// and no Scene destructor runs at exit.
Scene& GetScene()
{
    static Scene* scene = new Scene();
    return *scene;
}

// Adds up the bytes of the allocators the manager lists by index, skipping empty slots. The total
// is a snapshot, so the caller takes the difference of two.
size_t NonTempBytes()
{
    MemoryManager& manager = GetMemoryManager();
    size_t total = 0;
    for (int i = 0; i < manager.GetAllocatorCount(); ++i)
        if (BaseAllocator* a = manager.GetAllocatorAt(i))
            total += a->GetAllocatedBytes();
    return total;
}

// Culls once for the camera, then collects and selects lights per object from that one list. The
// indices belong to a single object and are emptied for each box, while the buffer is emptied once
// per frame and handed on from object to object.
void RunEngineFrame(Scene& scene, CulledLightList& list, dynamic_array<int>& indices, dynamic_array<uint8_t>& buffer)
{
    CullLightsForCamera(scene.inputs, scene.shadow, list);
    buffer.clear();
    ForwardLightOptions options;
    options.pixelLightCount = 2;
    LightSelectionObject object;
    for (const AABB& box : scene.objects)
    {
        indices.clear();
        // The identity matrix and scale 1 make world and local space the same, which is why one
        // box serves as both bounds.
        CollectLightsForBounds(list, box, box, scene.identity, 1.0f, 1u, false, false, indices);
        object.worldBounds = box;
        object.localBounds = box;
        SelectForwardLights(buffer, indices.data(), (int)indices.size(), list, object, options);
    }
    benchmark::DoNotOptimize(buffer.data());
}

void BM_EngineLightsPerFrame(benchmark::State& state)
{
    Scene& scene = GetScene();
    dynamic_array<int> indices(kMemRenderer);
    dynamic_array<uint8_t> buffer(kMemRenderer);
    {
        // The inner block destroys the warm-up list before the bytes are first read, so its memory
        // isn't part of the starting figure.
        CulledLightList list;
        RunEngineFrame(scene, list, indices, buffer);  // frame 1: the caller's arrays reach their size
    }
    const size_t before = NonTempBytes();
    for (auto _ : state)
    {
        CulledLightList list;
        RunEngineFrame(scene, list, indices, buffer);
    }
    // Both totals become double before the subtraction, because unsigned values would wrap if
    // memory shrank: 100 - 164 has to give -64.
    state.counters["NonTempBytes"] = (double)NonTempBytes() - (double)before;
}
BENCHMARK(BM_EngineLightsPerFrame)->Unit(benchmark::kMicrosecond);

// Tests all 64 lights against all 1,000 boxes, 64,000 pairs a frame, with no camera culling first.
void BM_BruteForceLightsPerFrame(benchmark::State& state)
{
    Scene& scene = GetScene();
    std::vector<std::pair<float, int>> lit;
    // An object can be lit by at most the 64 lights of the scene, so the vector doesn't grow
    // inside the timed loop.
    lit.reserve(64);
    for (auto _ : state)
    {
        size_t total = 0;
        for (const AABB& box : scene.objects)
        {
            lit.clear();
            const Vector3f center = box.GetCenter();
            for (int i = 0; i < (int)scene.lights.size(); ++i)
            {
                const Light& light = *scene.lights[i];
                float importance = light.GetBrightness();
                // Directional lights have no position or range to test, so they go in for each
                // object at full brightness.
                if (light.GetType() != kLightDirectionalType)
                {
                    // A spot's sphere must reach the rim of its cone, which lies farther away than
                    // the range along the axis. Range 10 with a 90 degree angle gives 10 * 1.414,
                    // about 14.1.
                    const float radius = light.GetType() == kLightSpot
                                             ? light.GetRange() * light.GetInvCosHalfSpotAngle()
                                             : light.GetRange();
                    if (!IntersectAABBSphere(box, Sphere(light.GetWorldPosition(), radius)))
                        continue;
                    // Distance runs to the box centre, not its nearest point, so a light that just
                    // touches a large box ranks low.
                    importance *= Light::AttenuationAtSquaredDistance(light, SqrMagnitude(center - light.GetWorldPosition()));
                }
                lit.emplace_back(importance, i);
            }
            std::sort(lit.begin(), lit.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
            total += lit.size();
        }
        // Using the total keeps the compiler from dropping the loop's work as unused.
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_BruteForceLightsPerFrame)->Unit(benchmark::kMicrosecond);
}  // namespace

BENCHMARK_MAIN();

// The skinned cloths' scenes and the cloth step of each rendered frame.
#include <algorithm>
#include <climits>
#include <vector>

#include "foundation/JobScheduler.h"
#include "foundation/SystemInfo.h"
#include "physics/PhysicsManager.h"
#include "physics/cloth/SkinnedCloth.h"
#include "player/TimeManager.h"
#include "render/mesh/SkinnedMeshRenderer.h"

namespace
{
constexpr int kMaxClothScenes = 32;

std::vector<NxScene*> g_ClothScenes;
float g_SmoothedDeltaTime = 0;
int g_ClothJobGroup = -1;
std::vector<SkinnedMeshRenderer*> g_ClothSkinningOutput;
JobScheduler* g_SchedulerOverride = nullptr;
JobScheduler* ClothScheduler()
{
    return g_SchedulerOverride != nullptr ? g_SchedulerOverride : GetJobScheduler();
}

// What one scene's job needs, filled on the main thread before it is submitted.
struct ClothSceneJobData
{
    NxScene* scene;
    float k;         // the fixed step over the smoothed frame time
    float step;      // the smoothed frame time
    NxVec3 gravity;  // the manager's gravity
};
ClothSceneJobData g_JobData[kMaxClothScenes];

// One cloth scene's step. Touches only that scene and its cloths, and allocates nothing once the
// scene has stepped before (a scene's first step with new cloths runs on the main thread before any
// job starts): the allocator and its counts are shared by every thread.
int ClothSceneJob(void* userData)
{
    const ClothSceneJobData& data = *static_cast<const ClothSceneJobData*>(userData);
    NxScene& scene = *data.scene;
    scene.setGravity(NxVec3{data.gravity.x * data.k, data.gravity.y * data.k, data.gravity.z * data.k});
    const NxU32 count = scene.getNbCloths();
    for (NxU32 i = 0; i < count; ++i)
    {
        NxCloth* cloth = scene.getCloth(i);
        const NxVec3 a = cloth->getExternalAcceleration();
        cloth->setExternalAcceleration(NxVec3{a.x * data.k, a.y * data.k, a.z * data.k});
    }
    scene.simulate(data.step);
    scene.flushStream();
    scene.fetchResults(1, true);  // the rigid bodies, blocking
    for (NxU32 i = 0; i < count; ++i)
    {
        Quarn::Cloth* component = static_cast<Quarn::Cloth*>(scene.getCloth(i)->userData);
        if (component != nullptr && component->GetClassID() == Quarn::SkinnedCloth::kClassID)
            static_cast<Quarn::SkinnedCloth*>(component)->WriteBackResults();
    }
    return 0;
}

// Cloths still in a scene about to go lose their library cloth first.
void ReleaseClothScene(NxScene* scene)
{
    while (scene->getNbCloths() > 0)
    {
        NxCloth* cloth = scene->getCloth(0);
        if (Quarn::Cloth* component = static_cast<Quarn::Cloth*>(cloth->userData))
            component->Cleanup();
        else
            scene->releaseCloth(*cloth);
    }
    if (NxPhysicsSDK* sdk = PhysicsManager::GetSDK())
        sdk->releaseScene(*scene);
}

// Per slot: the scene was handed to a new cloth since its last step.
std::vector<uint8_t> g_ClothSceneFresh;
}  // namespace

void PhysicsManager::SizeClothScenes(int processorCount)
{
    ReleaseClothScenes();
    const int slots = processorCount < 2 ? 1 : std::min(4 * processorCount, kMaxClothScenes);
    g_ClothScenes.assign((size_t)slots, nullptr);
    g_ClothSceneFresh.assign((size_t)slots, 0);
}

void PhysicsManager::ReleaseClothScenes()
{
    for (NxScene*& scene : g_ClothScenes)
        if (scene != nullptr)
        {
            ReleaseClothScene(scene);
            scene = nullptr;
        }
    std::fill(g_ClothSceneFresh.begin(), g_ClothSceneFresh.end(), 0);
}

const std::vector<NxScene*>& PhysicsManager::GetClothScenes()
{
    return g_ClothScenes;
}

float PhysicsManager::GetSmoothedDeltaTime()
{
    return g_SmoothedDeltaTime;
}

void PhysicsManager::SetSmoothedDeltaTime(float value)
{
    g_SmoothedDeltaTime = value;
}

NxScene* PhysicsManager::FindClothScene()
{
    NxPhysicsSDK* sdk = GetSDK();
    if (sdk == nullptr || g_ClothScenes.empty())
        return nullptr;
    size_t best = g_ClothScenes.size();
    long long bestTotal = INT_MAX;
    size_t answer = g_ClothScenes.size();
    for (size_t i = 0; i < g_ClothScenes.size(); ++i)
    {
        NxScene*& slot = g_ClothScenes[i];
        if (slot == nullptr)
        {
            NxSceneDesc desc;
            desc.maxTimestep = 1.0f / 60.0f;
            desc.maxIter = 8;
            desc.flags = 0x40;
            slot = sdk->createScene(desc);
            if (slot == nullptr)
                continue;
            slot->setGravity(NxVec3{0, -9.81f, 0});
            slot->setTiming(1.0f, 8, 1);
        }
        if (best == g_ClothScenes.size())
            best = i;
        const NxU32 cloths = slot->getNbCloths();
        if (cloths == 0)
        {
            answer = i;
            break;
        }
        long long total = 0;
        for (NxU32 c = 0; c < cloths; ++c)
            total += slot->getCloth(c)->getNumberOfParticles();
        if (total < bestTotal)
        {
            best = i;
            bestTotal = total;
        }
        if (total == 0)
            break;
    }
    if (answer == g_ClothScenes.size())
        answer = best;
    if (answer == g_ClothScenes.size())
        return nullptr;
    g_ClothSceneFresh[answer] = 1;
    return g_ClothScenes[answer];
}

void PhysicsManager::BeginClothStep()
{
    TimeManager* time = GetTimeManagerPtr();
    const float delta = time != nullptr ? time->GetDeltaTime() : 0.0f;
    g_SmoothedDeltaTime = g_SmoothedDeltaTime == 0 ? delta : 0.99f * g_SmoothedDeltaTime + 0.01f * delta;
    if (g_ClothScenes.empty())
        return;
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes(false, &g_ClothSkinningOutput);
    // Cloths whose renderer's mesh changed under them are rebuilt here, on the main thread.
    Quarn::SkinnedCloth::RebuildMarked();

    const float fixed = time != nullptr ? time->GetFixedDeltaTime() : 0.02f;
    const float k = g_SmoothedDeltaTime > 0 ? fixed / g_SmoothedDeltaTime : 0.0f;
    PhysicsManager* manager = GetPhysicsManagerPtr();
    const Vector3f g = manager != nullptr ? manager->GetGravity() : Vector3f(0, -9.81f, 0);
    // First, on the main thread alone: empty scenes go, and each scene's first step with a new set
    // of cloths (which grows the library's own arrays) runs here. Only then do the jobs start, so
    // nothing allocates or frees while they run.
    bool submit[kMaxClothScenes] = {};
    for (size_t i = 0; i < g_ClothScenes.size(); ++i)
    {
        NxScene* scene = g_ClothScenes[i];
        if (scene == nullptr)
            continue;
        if (scene->getNbCloths() == 0)
        {
            ReleaseClothScene(scene);
            g_ClothScenes[i] = nullptr;
            g_ClothSceneFresh[i] = 0;
            continue;
        }
        ClothSceneJobData& data = g_JobData[i];
        data = ClothSceneJobData{scene, k, g_SmoothedDeltaTime, NxVec3{g.x, g.y, g.z}};
        if (g_ClothSceneFresh[i] != 0)
            ClothSceneJob(&data);
        else
            submit[i] = true;
        g_ClothSceneFresh[i] = 0;
    }
    JobScheduler* scheduler = ClothScheduler();
    g_ClothJobGroup = scheduler != nullptr ? scheduler->BeginGroup((int)g_ClothScenes.size()) : -1;
    for (size_t i = 0; i < g_ClothScenes.size(); ++i)
    {
        if (!submit[i])
            continue;
        if (g_ClothJobGroup < 0 || !scheduler->SubmitJob(g_ClothJobGroup, &ClothSceneJob, &g_JobData[i], nullptr))
            ClothSceneJob(&g_JobData[i]);
    }
}

void PhysicsManager::EndClothStep()
{
    if (g_ClothJobGroup >= 0)
    {
        if (JobScheduler* scheduler = ClothScheduler())
            scheduler->WaitForGroup(g_ClothJobGroup);
        g_ClothJobGroup = -1;
    }
    SkinnedMeshRenderer::UploadClothSkinnedVertices(g_ClothSkinningOutput);
    std::vector<SkinnedMeshRenderer*>().swap(g_ClothSkinningOutput);
}

void PhysicsManager::SetClothJobSchedulerOverride(JobScheduler* scheduler)
{
    g_SchedulerOverride = scheduler;
}

void PhysicsManager::ClothStep()
{
    BeginClothStep();
    EndClothStep();
}

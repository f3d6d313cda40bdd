#pragma once

#include <cstdint>
#include <vector>

#include "core/ClassIDs.h"
#include "core/GameManager.h"
#include "core/PPtr.h"
#include "core/serialize/SerializeMacros.h"
#include "core/serialize/ValueTypeTransfers.h"
#include "foundation/math/Vector2.h"
#include "foundation/math/Vector3.h"
#include "physics/PhysicsReports.h"
#include "platform/physics/PhysicsLibrary.h"

class JobScheduler;
class Object;
class PhysicMaterial;
class Collider;
class Rigidbody;
struct Ray;

// One hit of a 3D ray query: world point and normal, the triangle index (mesh colliders), the
// distance from the ray's origin, the barycentric coordinates of the hit in its triangle and the
// collider hit. The managed record has the same fields in this order, with the managed collider in
// place of the native one (bindings/PhysicsRaycastHit.h).
struct RaycastHit
{
    Vector3f point;
    Vector3f normal;
    uint32_t faceID = 0;
    float distance = 0;
    Vector2f barycentric;
    Object* collider = nullptr;
};

// The 3D physics world's manager (class 55, global manager slot 9): its settings (gravity, the
// default material, the thresholds the physics library keeps as SDK parameters, the solver
// iteration count, whether ray casts hit triggers, the layer collision matrix), the player-loop
// steps and the scene ray casts.
//
// The SDK, the main scene and the dormant scene are process-wide: created when the class is
// initialised (InitializeClass) and released at clean-up, whether or not a manager object exists;
// queries without a manager use the default settings. Without an SDK (start-up failed) every
// operation does nothing. Main thread only.
class PhysicsManager : public GlobalGameManager
{
public:
    QUARN_CLASS_PREAMBLE(PhysicsManager, GlobalGameManager)

    PhysicsManager(MemoryLabel label, ObjectCreationMode mode);
    ~PhysicsManager() override;

    void OnAfterLoad(AwakeFromLoadMode mode) override;
    void ResetDefaults() override;
    QUARN_DECLARE_SERIALIZE(PhysicsManager)

    static void InitializeClass();
    static void CleanupClass();

    // Player-loop steps.
    static void FixedUpdate();
    static void ZeroTimeStep();
    static void InterpolateTransforms();
    static void ResetInterpolatedTransforms();
    // After a level's objects were destroyed: with nothing left in the main scene, it is made anew
    // and the live materials are recreated in it.
    static void RecreateSceneIfEmpty();

    const Vector3f& GetGravity() const { return m_Gravity; }
    void SetGravity(const Vector3f& gravity);
    bool GetRaycastsHitTriggers() const { return m_RaycastsHitTriggers; }
    void SetRaycastsHitTriggers(bool value) { m_RaycastsHitTriggers = value; }
    int GetSolverIterationCount() const { return m_SolverIterationCount; }
    const std::vector<uint32_t>& GetLayerCollisionMatrix() const { return m_LayerCollisionMatrix; }
    void ApplyLayerCollisionMatrix();
    void ApplyDefaultMaterial();
    PhysicMaterial* GetDefaultMaterialCache() const { return m_DefaultMaterialCache; }

    // Scene ray casts (direction of unit length; maxDistance +infinity reaches everything).
    static bool Raycast(const Ray& ray, float maxDistance, RaycastHit& hit, int layerMask);
    static bool RaycastTest(const Ray& ray, float maxDistance, int layerMask);
    // Every hit in the library's order, in one process-wide array valid until the next call.
    static const std::vector<RaycastHit>& RaycastAll(const Ray& ray, float maxDistance, int layerMask);

    // The bodies of the main scene by hierarchy depth (poses are written back parents first), and
    // the bodies that interpolate or extrapolate.
    static void AddRigidbodyAtDepth(int depth, Rigidbody* body);
    static void RemoveRigidbodyFromDepthLists(Rigidbody* body);
    static void AddInterpolated(Rigidbody* body);
    static void RemoveInterpolated(Rigidbody* body);
    // False only while the manager writes body poses into transforms.
    static bool IsTransformSyncEnabled();
    // The interpolation factor of a frame: (frame time - last fixed time) / fixed step, in [0, 1].
    static float InterpolationFactor(float frameTime, float fixedTime, float fixedDeltaTime);

    // Sends the step's trigger and collision messages (triggers first, each queue in arrival
    // order) with immediate destruction forbidden, then empties the queues.
    static void ProcessReports();

    static NxPhysicsSDK* GetSDK();
    static NxScene* GetScene();
    static NxScene* GetDormantScene();

    // The skinned cloths' scenes (PhysicsClothScenes.cpp): 1 slot on one processor, else
    // min(4 x processors, 32); a slot gets its scene when a cloth first needs it and loses it at the
    // first cloth step that finds it empty. The scene for a new skinned cloth: an empty one while
    // there is a free slot, else the one with the fewest particles.
    static NxScene* FindClothScene();
    // Once per rendered frame: the smoothed frame time, the skinning pass that hands the skinned
    // cloths their vertices, then one job per scene that holds cloths (empty scenes are released).
    static void BeginClothStep();
    // Waits for the scene jobs, then puts the written-back vertices into the renderers' buffers.
    static void EndClothStep();
    // The player loop's rendering-frame step: BeginClothStep, then EndClothStep.
    static void ClothStep();
    // Sizes the slot list for that many processors (all slots empty); scenes held are released.
    static void SizeClothScenes(int processorCount);
    static void ReleaseClothScenes();
    static const std::vector<NxScene*>& GetClothScenes();
    static float GetSmoothedDeltaTime();
    static void SetSmoothedDeltaTime(float value);
    // The scheduler the cloth step's jobs run on (test tooling); null: the engine's scheduler.
    static void SetClothJobSchedulerOverride(JobScheduler* scheduler);

private:
    static void CreateScene();
    static void ReleaseLibraryMaterials(std::vector<std::pair<PhysicMaterial*, NxMaterialDesc>>* saved);
    static void InstallReportCallbacks();
    static void RemoveReportCallbacks();

    Vector3f m_Gravity;
    PPtr<PhysicMaterial> m_DefaultMaterial;
    PhysicMaterial* m_DefaultMaterialCache = nullptr;
    int m_SolverIterationCount;
    bool m_RaycastsHitTriggers;
    std::vector<uint32_t> m_LayerCollisionMatrix;
};

// The manager in slot 9, or null.
PhysicsManager* GetPhysicsManagerPtr();
// Whether scene ray casts hit triggers: the manager's setting, true without a manager.
bool RaycastsHitTriggers();

// Converts a scene hit into the engine's record.
void ConvertRaycastHit(const NxRaycastHit& in, RaycastHit& out);

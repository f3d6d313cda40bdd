// Natives of QuarnEngine.Physics: gravity and the three scene ray queries (outside the module's
// installation: no gravity, no hits). RegisterPhysicsBindings registers these and the natives of
// the colliders, rigid bodies and character controllers beside them.
#include <cmath>
#include <limits>

#include "foundation/math/Ray.h"
#include "physics/PhysicsManager.h"
#include "physics/PhysicsModule.h"
#include "physics/bindings/PhysicsBindings.h"
#include "physics/bindings/PhysicsRaycastHit.h"
#include "scripting/CommonScriptingClasses.h"
#include "scripting/InternalCalls.h"
#include "scripting/ScriptingManager.h"

// These functions are defined in the neighbouring binding files and declared only here, so a
// changed name or signature must be repeated in this list or the link fails.
void RegisterColliderBindings();
void RegisterBoxColliderBindings();
void RegisterCharacterControllerBindings();
void RegisterMeshColliderBindings();
void RegisterRigidbodyBindings();
void RegisterPhysicMaterialBindings();

namespace
{
// The unit direction of the ray; false when the direction is 1e-5 long or shorter.
bool NormalizedRay(const Vector3f& origin, const Vector3f& direction, Ray& out)
{
    // For direction (0, 3, 4) the length is 5, and the ray gets (0, 0.6, 0.8).
    const float length = std::sqrt(direction.x * direction.x + direction.y * direction.y + direction.z * direction.z);
    // Written as a negated comparison so that a NaN length is refused too. A zero direction also
    // stops here, before the division.
    if (!(length > 0.00001f))
        return false;
    // The output is written only on success, so callers must not use their ray after a false
    // result.
    out = Ray(origin, Vector3f(direction.x / length, direction.y / length, direction.z / length));
    return true;
}

// Replaces positive infinity with the largest finite float; all other distances pass unchanged.
float BindingLibraryDistance(float distance)
{
    return std::isinf(distance) && distance > 0 ? std::numeric_limits<float>::max() : distance;
}

void Physics_Get_Custom_PropGravity(Vector3f* value)
{
    // Two fallbacks differ: without the module gravity reads zero, but with the module and no
    // manager it reads -9.81 along y.
    if (!IsPhysicsModuleInstalled())
    {
        *value = Vector3f(0, 0, 0);
        return;
    }
    PhysicsManager* manager = GetPhysicsManagerPtr();
    *value = manager != nullptr ? manager->GetGravity() : Vector3f(0, -9.81f, 0);
}

bool Physics_CUSTOM_INTERNAL_CALL_Internal_Raycast(Vector3f* origin, Vector3f* direction, ManagedRaycastHit* hit,
                                                   float distance, int layerMask)
{
    // Cleared first, so every false return below leaves no stale collider in the caller's struct.
    StoreScriptingReference(&hit->collider, nullptr);
    Ray ray;
    if (!NormalizedRay(*origin, *direction, ray) || !IsPhysicsModuleInstalled())
        return false;
    RaycastHit found;
    if (!PhysicsManager::Raycast(ray, BindingLibraryDistance(distance), found, layerMask))
        return false;
    // The managed collider is created only once there is a hit, so a miss costs no wrapper.
    ConvertRaycastHitToManaged(found, *hit, GetOrCreateScriptingWrapper(found.collider));
    return true;
}

bool Physics_CUSTOM_INTERNAL_CALL_Internal_RaycastTest(Vector3f* origin, Vector3f* direction, float distance, int layerMask)
{
    Ray ray;
    // The same refusals as in the full raycast, with no hit struct to clear or fill.
    if (!NormalizedRay(*origin, *direction, ray) || !IsPhysicsModuleInstalled())
        return false;
    return PhysicsManager::RaycastTest(ray, BindingLibraryDistance(distance), layerMask);
}

ScriptingArrayPtr Physics_CUSTOM_INTERNAL_CALL_RaycastAll(Vector3f* origin, Vector3f* direction, float distance, int layerMask)
{
    ScriptingClassPtr hitClass = GetScriptingManager().GetCommonClasses().raycastHit;
    Ray ray;
    // These defaults stand when the direction is too short or the module is not installed, and the
    // caller then gets an empty array, not null.
    int count = 0;
    const RaycastHit* hits = nullptr;
    if (NormalizedRay(*origin, *direction, ray) && IsPhysicsModuleInstalled())
    {
        // The array stays valid until the next query.
        const std::vector<RaycastHit>& all = PhysicsManager::RaycastAll(ray, BindingLibraryDistance(distance), layerMask);
        count = (int)all.size();
        // This points into the query's own storage and copies nothing, so no other scene query may
        // run until the loop below has finished.
        hits = all.data();
    }
    ScriptingArrayPtr array = CreateScriptingArray(hitClass, (size_t)count);
    // Elements are filled in place, which requires ManagedRaycastHit to match the layout of the
    // managed struct exactly.
    for (int i = 0; i < count; ++i)
        ConvertRaycastHitToManaged(hits[i], *GetScriptingArrayElementPtr<ManagedRaycastHit>(array, (size_t)i),
                                   GetOrCreateScriptingWrapper(hits[i].collider));
    return array;
}

// This one sits in the unnamed namespace because only RegisterPhysicsBindings below calls it, so
// it needs no declaration above.
void RegisterPhysicsQueryBindings()
{
    RegisterInternalCall("QuarnEngine.Physics::INTERNAL_get_gravity", &Physics_Get_Custom_PropGravity);
    RegisterInternalCall("QuarnEngine.Physics::INTERNAL_CALL_Internal_Raycast", &Physics_CUSTOM_INTERNAL_CALL_Internal_Raycast);
    RegisterInternalCall("QuarnEngine.Physics::INTERNAL_CALL_Internal_RaycastTest",
                         &Physics_CUSTOM_INTERNAL_CALL_Internal_RaycastTest);
    RegisterInternalCall("QuarnEngine.Physics::INTERNAL_CALL_RaycastAll", &Physics_CUSTOM_INTERNAL_CALL_RaycastAll);
}
}  // namespace

void RegisterPhysicsBindings()
{
    // Each call only registers its own names and reads nothing the others set up, so their order
    // does not matter.
    RegisterColliderBindings();
    RegisterBoxColliderBindings();
    RegisterCharacterControllerBindings();
    RegisterMeshColliderBindings();
    RegisterPhysicsQueryBindings();
    RegisterRigidbodyBindings();
    RegisterPhysicMaterialBindings();
}

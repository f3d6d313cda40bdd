// Natives of QuarnEngine.Physics: gravity and the three scene ray queries, asked of the physics
// components through PhysicsComponentAccess (without them: no gravity, no hits).
#include <cmath>
#include <limits>

#include "scripting/CommonScriptingClasses.h"
#include "scripting/InternalCalls.h"
#include "scripting/ScriptingManager.h"
#include "scripting/bindings/PhysicsRaycastHit.h"

namespace
{
// The unit direction of the ray; false when the direction is 1e-5 long or shorter.
bool NormalizedRay(const Vector3f& origin, const Vector3f& direction, Ray& out)
{
    const float length = std::sqrt(direction.x * direction.x + direction.y * direction.y + direction.z * direction.z);
    if (!(length > 0.00001f))
        return false;
    out = Ray(origin, Vector3f(direction.x / length, direction.y / length, direction.z / length));
    return true;
}

float LibraryDistance(float distance)
{
    return std::isinf(distance) && distance > 0 ? std::numeric_limits<float>::max() : distance;
}

void Physics_Get_Custom_PropGravity(Vector3f* value)
{
    const PhysicsComponentAccess* access = GetPhysicsComponentAccess();
    *value = access != nullptr && access->gravity != nullptr ? access->gravity() : Vector3f(0, 0, 0);
}

bool Physics_CUSTOM_INTERNAL_CALL_Internal_Raycast(Vector3f* origin, Vector3f* direction, ManagedRaycastHit* hit,
                                                   float distance, int layerMask)
{
    StoreScriptingReference(&hit->collider, nullptr);
    Ray ray;
    const PhysicsComponentAccess* access = GetPhysicsComponentAccess();
    if (!NormalizedRay(*origin, *direction, ray) || access == nullptr || access->raycast == nullptr)
        return false;
    PhysicsRaycastHit found;
    if (!access->raycast(ray, LibraryDistance(distance), layerMask, found))
        return false;
    ConvertRaycastHitToManaged(found, *hit, GetOrCreateScriptingWrapper(found.collider));
    return true;
}

bool Physics_CUSTOM_INTERNAL_CALL_Internal_RaycastTest(Vector3f* origin, Vector3f* direction, float distance, int layerMask)
{
    Ray ray;
    const PhysicsComponentAccess* access = GetPhysicsComponentAccess();
    if (!NormalizedRay(*origin, *direction, ray) || access == nullptr || access->raycastTest == nullptr)
        return false;
    return access->raycastTest(ray, LibraryDistance(distance), layerMask);
}

ScriptingArrayPtr Physics_CUSTOM_INTERNAL_CALL_RaycastAll(Vector3f* origin, Vector3f* direction, float distance, int layerMask)
{
    ScriptingClassPtr hitClass = GetScriptingManager().GetCommonClasses().raycastHit;
    Ray ray;
    const PhysicsComponentAccess* access = GetPhysicsComponentAccess();
    int count = 0;
    const PhysicsRaycastHit* hits = nullptr;
    if (NormalizedRay(*origin, *direction, ray) && access != nullptr && access->raycastAll != nullptr)
        hits = access->raycastAll(ray, LibraryDistance(distance), layerMask, count);
    ScriptingArrayPtr array = CreateScriptingArray(hitClass, (size_t)count);
    for (int i = 0; i < count; ++i)
        ConvertRaycastHitToManaged(hits[i], *GetScriptingArrayElementPtr<ManagedRaycastHit>(array, (size_t)i),
                                   GetOrCreateScriptingWrapper(hits[i].collider));
    return array;
}
}  // namespace

void RegisterPhysicsBindings()
{
    RegisterInternalCall("QuarnEngine.Physics::INTERNAL_get_gravity", &Physics_Get_Custom_PropGravity);
    RegisterInternalCall("QuarnEngine.Physics::INTERNAL_CALL_Internal_Raycast", &Physics_CUSTOM_INTERNAL_CALL_Internal_Raycast);
    RegisterInternalCall("QuarnEngine.Physics::INTERNAL_CALL_Internal_RaycastTest",
                         &Physics_CUSTOM_INTERNAL_CALL_Internal_RaycastTest);
    RegisterInternalCall("QuarnEngine.Physics::INTERNAL_CALL_RaycastAll", &Physics_CUSTOM_INTERNAL_CALL_RaycastAll);
}

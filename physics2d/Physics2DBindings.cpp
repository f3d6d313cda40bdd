// Natives of QuarnEngine.Physics2D: the ray query of the 2D world (without the world a ray finds
// nothing). The module's binding step (RegisterPhysics2DBindings) registers these and the natives
// of the 2D colliders and rigid bodies, and the maker of the managed Collision2D is here too.
#include <vector>

#include "foundation/math/Ray.h"
#include "physics2d/CollisionListener2D.h"
#include "physics2d/Physics2DBindings.h"
#include "physics2d/Physics2DQueries.h"
#include "physics2d/Physics2DSettings.h"
#include "scripting/InternalCalls.h"
#include "scripting/ScriptingBridge.h"
#include "scripting/ScriptingWrapper.h"

void RegisterCollider2DBindings();
void RegisterPolygonCollider2DBindings();
void RegisterRigidbody2DBindings();
void RegisterPhysicsMaterial2DBindings();

namespace
{
// The managed QuarnEngine.RaycastHit2D as it lies in memory.
struct ManagedRaycastHit2D
{
    Vector2f point;
    Vector2f normal;
    float fraction;
    ScriptingObjectPtr collider;
};

int Physics2D_CUSTOM_INTERNAL_CALL_GetRayIntersectionNonAlloc(Ray* ray, ScriptingArrayPtr results, float distance,
                                                             int layerMask)
{
    const size_t length = results != nullptr ? GetScriptingArraySize(results) : 0;
    if (length == 0 || ray == nullptr || GetPhysics2DWorld() == nullptr)
        return 0;
    std::vector<Physics2DRaycastHit> hits(length);
    const int count = Physics2DQueries::GetRayIntersectionNonAlloc(*ray, distance, layerMask, hits.data(), (int)length);
    for (int i = 0; i < count; ++i)
    {
        ManagedRaycastHit2D& out = *GetScriptingArrayElementPtr<ManagedRaycastHit2D>(results, (size_t)i);
        out.point = hits[i].point;
        out.normal = hits[i].normal;
        out.fraction = hits[i].fraction;
        StoreScriptingReference(&out.collider, GetOrCreateScriptingWrapper(hits[i].collider));
    }
    return count;
}

void RegisterPhysics2DQueryBindings()
{
    RegisterInternalCall("QuarnEngine.Physics2D::INTERNAL_CALL_GetRayIntersectionNonAlloc",
                         &Physics2D_CUSTOM_INTERNAL_CALL_GetRayIntersectionNonAlloc);
}
}  // namespace

ScriptingObjectPtr MakeManagedCollision2D(void* record)
{
    return record != nullptr ? static_cast<ScriptingObjectPtr>(CreateCollision2D(*static_cast<ContactRecord2D*>(record)))
                             : nullptr;
}

void RegisterPhysics2DBindings()
{
    RegisterPhysics2DQueryBindings();
    RegisterCollider2DBindings();
    RegisterPolygonCollider2DBindings();
    RegisterRigidbody2DBindings();
    RegisterPhysicsMaterial2DBindings();
}

// Natives of QuarnEngine.Physics2D: the ray query of the 2D world, asked of the 2D physics
// components through Physics2DComponentAccess (without them a ray finds nothing).
#include <vector>

#include "foundation/math/Ray.h"
#include "scripting/InternalCalls.h"
#include "scripting/ScriptingBridge.h"
#include "scripting/ScriptingWrapper.h"
#include "scripting/bindings/Physics2DComponentAccess.h"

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
    const Physics2DComponentAccess* access = GetPhysics2DComponentAccess();
    if (length == 0 || ray == nullptr || access == nullptr || access->rayIntersection == nullptr)
        return 0;
    std::vector<Physics2DRaycastHit> hits(length);
    const int count = access->rayIntersection(*ray, distance, layerMask, hits.data(), (int)length);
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
}  // namespace

void RegisterPhysics2DBindings()
{
    RegisterInternalCall("QuarnEngine.Physics2D::INTERNAL_CALL_GetRayIntersectionNonAlloc",
                         &Physics2D_CUSTOM_INTERNAL_CALL_GetRayIntersectionNonAlloc);
}

// Natives of QuarnEngine.Physics2D. The 2D world comes with its own components; until then a ray
// finds no 2D collider and nothing is written.
#include "scripting/InternalCalls.h"
#include "scripting/ScriptingBridge.h"
#include "foundation/math/Ray.h"

namespace
{
int Physics2D_CUSTOM_INTERNAL_CALL_GetRayIntersectionNonAlloc(Ray* ray, ScriptingArrayPtr results, float distance,
                                                             int layerMask)
{
    // A null or empty array answers 0 without a query; without a 2D world every query finds
    // nothing.
    return 0;
}
}  // namespace

void RegisterPhysics2DBindings()
{
    RegisterInternalCall("QuarnEngine.Physics2D::INTERNAL_CALL_GetRayIntersectionNonAlloc",
                         &Physics2D_CUSTOM_INTERNAL_CALL_GetRayIntersectionNonAlloc);
}

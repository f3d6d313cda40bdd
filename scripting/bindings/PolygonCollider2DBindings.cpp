// Natives of QuarnEngine.PolygonCollider2D. Polygon colliders come with the 2D world; until then
// the strict lookup finds no such collider and raises NullReferenceException.
#include "core/ClassIDs.h"
#include "core/ClassRegistry.h"
#include "scripting/InternalCalls.h"
#include "scripting/ScriptingExceptions.h"

namespace
{
void PolygonCollider2D_Set_Custom_PropPoints(ScriptingObjectPtr self, ScriptingArrayPtr points)
{
    Object* object = ScriptingObjectToObjectLenient<Object>(self);
    if (object == nullptr || !IsDerivedFrom(object->GetClassID(), kPolygonCollider2DClassID))
        RaiseNullExceptionObject(self);
}
}  // namespace

void RegisterPolygonCollider2DBindings()
{
    RegisterInternalCall("QuarnEngine.PolygonCollider2D::set_points", &PolygonCollider2D_Set_Custom_PropPoints);
}

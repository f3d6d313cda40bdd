// Natives of QuarnEngine.PolygonCollider2D, asked of the 2D physics components through
// Physics2DComponentAccess.
#include "core/ClassIDs.h"
#include "core/ClassRegistry.h"
#include "scripting/InternalCalls.h"
#include "scripting/ScriptingBridge.h"
#include "scripting/ScriptingExceptions.h"
#include "scripting/bindings/Physics2DComponentAccess.h"

namespace
{
void PolygonCollider2D_Set_Custom_PropPoints(ScriptingObjectPtr self, ScriptingArrayPtr points)
{
    Object* object = ScriptingObjectToObjectLenient<Object>(self);
    if (object == nullptr || !IsDerivedFrom(object->GetClassID(), kPolygonCollider2DClassID))
    {
        RaiseNullExceptionObject(self);
        return;
    }
    const Physics2DComponentAccess* access = GetPhysics2DComponentAccess();
    if (access == nullptr || access->setPolygonPoints == nullptr)
        return;
    const size_t count = points != nullptr ? GetScriptingArraySize(points) : 0;
    access->setPolygonPoints(*object, count > 0 ? GetScriptingArrayElementPtr<Vector2f>(points, 0) : nullptr, count);
}
}  // namespace

void RegisterPolygonCollider2DBindings()
{
    RegisterInternalCall("QuarnEngine.PolygonCollider2D::set_points", &PolygonCollider2D_Set_Custom_PropPoints);
}

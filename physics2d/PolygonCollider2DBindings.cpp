// Natives of QuarnEngine.PolygonCollider2D over the 2D polygon colliders (without the 2D world
// setting the points changes nothing; reading gives the first path's).
#include <cstring>

#include "core/ClassIDs.h"
#include "core/ClassRegistry.h"
#include "physics2d/Collider2D.h"
#include "physics2d/Physics2DSettings.h"
#include "scripting/CommonScriptingClasses.h"
#include "scripting/InternalCalls.h"
#include "scripting/ScriptingBridge.h"
#include "scripting/ScriptingExceptions.h"
#include "scripting/ScriptingManager.h"

namespace
{
// Replaces the whole outline with one path made of the script's points, so any further paths are
// lost, then builds the fixtures anew.
void PolygonCollider2D_Set_Custom_PropPoints(ScriptingObjectPtr self, ScriptingArrayPtr points)
{
    Object* object = ScriptingObjectToObjectLenient<Object>(self);
    // The lookup is made as a plain Object, so the class has to be tested before the cast below;
    // another kind of object raises the same exception as a missing one.
    if (object == nullptr || !IsDerivedFrom(object->GetClassID(), kPolygonCollider2DClassID))
    {
        RaiseNullExceptionObject(self);
        return;
    }
    if (GetPhysics2DWorld() == nullptr)
        return;
    const size_t count = points != nullptr ? GetScriptingArraySize(points) : 0;
    const Vector2f* data = count > 0 ? GetScriptingArrayElementPtr<Vector2f>(points, 0) : nullptr;
    PolygonCollider2D& collider = static_cast<PolygonCollider2D&>(*object);
    // A null or empty array gives one path without points. The null data pointer is harmless then,
    // as the range has length zero.
    collider.GetPolygonForEdit().paths.assign(1, std::vector<Vector2f>(data, data + count));
    // Needed for the new outline to reach the body; with fewer than three points Create stops
    // before making any shape.
    collider.Create();
}
// A copy of the first path of the outline (empty without one).
ScriptingArrayPtr PolygonCollider2D_Get_Custom_PropPoints(ScriptingObjectPtr self)
{
    Object* object = ScriptingObjectToObjectLenient<Object>(self);
    if (object == nullptr || !IsDerivedFrom(object->GetClassID(), kPolygonCollider2DClassID))
    {
        RaiseNullExceptionObject(self);
        return nullptr;
    }
    const PolygonPaths2D& polygon = static_cast<PolygonCollider2D&>(*object).GetPolygon();
    // Without a path the script gets an array of length zero, not null.
    const size_t count = polygon.paths.empty() ? 0 : polygon.paths[0].size();
    ScriptingArrayPtr array = CreateScriptingArray(GetScriptingManager().GetCommonClasses().vector2, count);
    // The raw copy relies on the script's vector elements having the layout of Vector2f. An empty
    // array is left out because it has no element 0 to address.
    if (array != nullptr && count != 0)
        std::memcpy(GetScriptingArrayElementAddress(array, 0, sizeof(Vector2f)), polygon.paths[0].data(),
                    count * sizeof(Vector2f));
    return array;
}
}  // namespace

void RegisterPolygonCollider2DBindings()
{
    RegisterInternalCall("QuarnEngine.PolygonCollider2D::set_points", &PolygonCollider2D_Set_Custom_PropPoints);
    RegisterInternalCall("QuarnEngine.PolygonCollider2D::get_points", &PolygonCollider2D_Get_Custom_PropPoints);
}

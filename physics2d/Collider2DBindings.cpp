// Natives of QuarnEngine.Collider2D, BoxCollider2D, CircleCollider2D and EdgeCollider2D over the
// 2D colliders (without the 2D world a collider has no rigid body and the shape setters change
// nothing; the getters read the collider's fields).
#include <cstring>
#include <vector>

#include "core/ClassIDs.h"
#include "core/ClassRegistry.h"
#include "core/PPtr.h"
#include "foundation/Log.h"
#include "physics2d/Collider2D.h"
#include "physics2d/Physics2DSettings.h"
#include "physics2d/PhysicsMaterial2D.h"
#include "physics2d/Rigidbody2D.h"
#include "scripting/CommonScriptingClasses.h"
#include "scripting/InternalCalls.h"
#include "scripting/ScriptingBridge.h"
#include "scripting/ScriptingExceptions.h"
#include "scripting/ScriptingManager.h"
#include "scripting/ScriptingWrapper.h"

namespace
{
// The engine object of `this` when it is of the class; null (with NullReferenceException
// pending) for a null or dead handle or another class.
Object* ObjectOfClass(ScriptingObjectPtr self, int classID)
{
    Object* object = ScriptingObjectToObjectLenient<Object>(self);
    // Derived classes pass as well: a box collider (class 61) satisfies a request for Collider2D
    // (class 53), so the natives of the base serve every collider shape. The test is also what
    // makes the static_cast in the callers valid, as they cast to the class they asked for.
    if (object == nullptr || !IsDerivedFrom(object->GetClassID(), classID))
    {
        // The exception is only left pending and the C++ code runs on, so a caller must test for
        // null and return a neutral value without touching the collider.
        RaiseNullExceptionObject(self);
        return nullptr;
    }
    return object;
}

// Whether the 2D world exists (the components' calls mean nothing without it).
bool WorldReady()
{
    return GetPhysics2DWorld() != nullptr;
}

// The handle is tested before the world: a bad handle raises its exception even when there is no
// 2D world, while a good one without a world just gives null.
ScriptingObjectPtr Collider2D_Get_Custom_PropAttachedRigidbody(ScriptingObjectPtr self)
{
    Object* collider = ObjectOfClass(self, kCollider2DClassID);
    if (collider == nullptr || !WorldReady())
        return nullptr;
    return GetOrCreateScriptingWrapper(static_cast<Collider2D*>(collider)->GetAttachedRigidbody());
}

void Collider2D_Set_Custom_PropSharedMaterial(ScriptingObjectPtr self, ScriptingObjectPtr material)
{
    Object* collider = ObjectOfClass(self, kCollider2DClassID);
    if (collider == nullptr || !WorldReady())
        return;
    Object* resolved = ScriptingObjectToObjectLenient<Object>(material);
    // A null, dead or wrongly typed material becomes instance ID 0 and raises nothing; only a bad
    // collider handle does. The class is tested here because the handle is resolved as a plain
    // Object.
    const int materialID =
        resolved != nullptr && IsDerivedFrom(resolved->GetClassID(), kPhysicsMaterial2DClassID) ? resolved->GetInstanceID() : 0;
    static_cast<Collider2D*>(collider)->SetSharedMaterial(
        static_cast<PhysicsMaterial2D*>(DereferenceInstanceID(materialID, kPhysicsMaterial2DClassID)));
}

// The vector comes by pointer and is read only after the handle and the world have passed. No
// range is checked here: SetSize gets the value just as the script gave it.
void BoxCollider2D_CUSTOM_INTERNAL_set_size(ScriptingObjectPtr self, Vector2f* size)
{
    Object* box = ObjectOfClass(self, kBoxCollider2DClassID);
    if (box != nullptr && WorldReady())
        static_cast<BoxCollider2D*>(box)->SetSize(*size);
}

void BoxCollider2D_CUSTOM_INTERNAL_set_center(ScriptingObjectPtr self, Vector2f* center)
{
    Object* box = ObjectOfClass(self, kBoxCollider2DClassID);
    if (box != nullptr && WorldReady())
        static_cast<BoxCollider2D*>(box)->SetCenter(*center);
}

// The out value is written on every path, so with an exception pending the caller finds (0, 0) and
// not whatever its memory held before.
void BoxCollider2D_CUSTOM_INTERNAL_get_size(ScriptingObjectPtr self, Vector2f* size)
{
    Object* box = ObjectOfClass(self, kBoxCollider2DClassID);
    *size = box != nullptr ? static_cast<BoxCollider2D*>(box)->GetSize() : Vector2f(0, 0);
}

void BoxCollider2D_CUSTOM_INTERNAL_get_center(ScriptingObjectPtr self, Vector2f* center)
{
    Object* box = ObjectOfClass(self, kBoxCollider2DClassID);
    *center = box != nullptr ? static_cast<BoxCollider2D*>(box)->GetCenter() : Vector2f(0, 0);
}

bool Collider2D_Get_Custom_PropIsTrigger(ScriptingObjectPtr self)
{
    Object* collider = ObjectOfClass(self, kCollider2DClassID);
    // False is also the answer for a bad handle; the pending exception tells the two cases apart.
    return collider != nullptr && static_cast<Collider2D*>(collider)->GetIsTrigger();
}

// A sensor or solid from the next fixtures on: the collider's fixtures are made again at once.
void Collider2D_Set_Custom_PropIsTrigger(ScriptingObjectPtr self, bool trigger)
{
    Object* collider = ObjectOfClass(self, kCollider2DClassID);
    if (collider == nullptr)
        return;
    Collider2D& found = *static_cast<Collider2D*>(collider);
    // Assigning the current value ends here, since Recreate would otherwise destroy and rebuild
    // all the fixtures for no change.
    if (found.GetIsTrigger() == trigger)
        return;
    // The flag has to be stored before Recreate, so that the new fixtures are built with it in
    // place. It is stored even without a world, whereas the material, size, centre, radius and
    // point setters then leave the collider as it was.
    found.SetIsTrigger(trigger);
    // For a disabled or inactive collider Recreate only destroys fixtures, and the flag waits in
    // its field for the next build.
    if (WorldReady())
        found.Recreate();
}

ScriptingObjectPtr Collider2D_Get_Custom_PropSharedMaterial(ScriptingObjectPtr self)
{
    Object* collider = ObjectOfClass(self, kCollider2DClassID);
    return collider != nullptr ? GetOrCreateScriptingWrapper(static_cast<Collider2D*>(collider)->GetSharedMaterial())
                               : nullptr;
}

float CircleCollider2D_Get_Custom_PropRadius(ScriptingObjectPtr self)
{
    // The circle brings its own class number, so its natives use CircleCollider2D::kClassID where
    // the box and the edge use the shared constants.
    Object* circle = ObjectOfClass(self, CircleCollider2D::kClassID);
    return circle != nullptr ? static_cast<CircleCollider2D*>(circle)->GetRadius() : 0;
}

void CircleCollider2D_Set_Custom_PropRadius(ScriptingObjectPtr self, float radius)
{
    Object* circle = ObjectOfClass(self, CircleCollider2D::kClassID);
    // The radius is passed on untested, zero and NaN included: limits belong in SetRadius, so that
    // C++ callers get the same ones.
    if (circle != nullptr && WorldReady())
        static_cast<CircleCollider2D*>(circle)->SetRadius(radius);
}

void CircleCollider2D_CUSTOM_INTERNAL_get_center(ScriptingObjectPtr self, Vector2f* center)
{
    Object* circle = ObjectOfClass(self, CircleCollider2D::kClassID);
    *center = circle != nullptr ? static_cast<CircleCollider2D*>(circle)->GetCenter() : Vector2f(0, 0);
}

void CircleCollider2D_CUSTOM_INTERNAL_set_center(ScriptingObjectPtr self, Vector2f* center)
{
    Object* circle = ObjectOfClass(self, CircleCollider2D::kClassID);
    if (circle != nullptr && WorldReady())
        static_cast<CircleCollider2D*>(circle)->SetCenter(*center);
}

// Copies the points as one block, which relies on the managed Vector2 having the same layout as
// Vector2f. At 8 bytes a point, 3 points copy 24 bytes.
ScriptingArrayPtr NewVector2Array(const std::vector<Vector2f>& points)
{
    ScriptingArrayPtr array = CreateScriptingArray(GetScriptingManager().GetCommonClasses().vector2, points.size());
    // An empty array has no element 0 whose address could be taken, so it is returned without a
    // copy.
    if (array != nullptr && !points.empty())
        std::memcpy(GetScriptingArrayElementAddress(array, 0, sizeof(Vector2f)), points.data(),
                    points.size() * sizeof(Vector2f));
    return array;
}

// A copy of the edge's points (changing it changes nothing until it is assigned back).
ScriptingArrayPtr EdgeCollider2D_Get_Custom_PropPoints(ScriptingObjectPtr self)
{
    Object* edge = ObjectOfClass(self, kEdgeCollider2DClassID);
    return edge != nullptr ? NewVector2Array(static_cast<EdgeCollider2D*>(edge)->GetPoints()) : nullptr;
}

void EdgeCollider2D_Set_Custom_PropPoints(ScriptingObjectPtr self, ScriptingArrayPtr points)
{
    Object* edge = ObjectOfClass(self, kEdgeCollider2DClassID);
    if (edge == nullptr)
        return;
    // A null array counts as 0 points and so ends in the same error message as an empty one, not
    // in an exception.
    const size_t count = points != nullptr ? GetScriptingArraySize(points) : 0;
    const Vector2f* data = count > 0 ? GetScriptingArrayElementPtr<Vector2f>(points, 0) : nullptr;
    // The count is tested first, so SetPoints never sees the null data pointer of an empty array.
    // The pointer leads into the managed array and is used only during this call.
    const bool accepted =
        count >= 2 && WorldReady() && static_cast<EdgeCollider2D*>(edge)->SetPoints(data, count);
    // Only a short array is reported: 1 point logs the error against this collider, while 2 points
    // without a world are dropped silently. Either way the old points stay.
    if (!accepted && count < 2)
        ErrorStringObject("Invalid points assigned to 2D edge collider.", edge->GetInstanceID());
}
}  // namespace

// Each string ties a managed method to its native, so a rename or a changed parameter list on the
// script side must be matched here. The INTERNAL_ entries are those that pass their vector by
// pointer.
void RegisterCollider2DBindings()
{
    RegisterInternalCall("QuarnEngine.Collider2D::get_attachedRigidbody", &Collider2D_Get_Custom_PropAttachedRigidbody);
    RegisterInternalCall("QuarnEngine.Collider2D::set_sharedMaterial", &Collider2D_Set_Custom_PropSharedMaterial);
    RegisterInternalCall("QuarnEngine.BoxCollider2D::INTERNAL_set_size", &BoxCollider2D_CUSTOM_INTERNAL_set_size);
    RegisterInternalCall("QuarnEngine.BoxCollider2D::INTERNAL_set_center", &BoxCollider2D_CUSTOM_INTERNAL_set_center);
    RegisterInternalCall("QuarnEngine.EdgeCollider2D::set_points", &EdgeCollider2D_Set_Custom_PropPoints);
    RegisterInternalCall("QuarnEngine.EdgeCollider2D::get_points", &EdgeCollider2D_Get_Custom_PropPoints);
    RegisterInternalCall("QuarnEngine.Collider2D::get_isTrigger", &Collider2D_Get_Custom_PropIsTrigger);
    RegisterInternalCall("QuarnEngine.Collider2D::set_isTrigger", &Collider2D_Set_Custom_PropIsTrigger);
    RegisterInternalCall("QuarnEngine.Collider2D::get_sharedMaterial", &Collider2D_Get_Custom_PropSharedMaterial);
    RegisterInternalCall("QuarnEngine.BoxCollider2D::INTERNAL_get_size", &BoxCollider2D_CUSTOM_INTERNAL_get_size);
    RegisterInternalCall("QuarnEngine.BoxCollider2D::INTERNAL_get_center", &BoxCollider2D_CUSTOM_INTERNAL_get_center);
    RegisterInternalCall("QuarnEngine.CircleCollider2D::get_radius", &CircleCollider2D_Get_Custom_PropRadius);
    RegisterInternalCall("QuarnEngine.CircleCollider2D::set_radius", &CircleCollider2D_Set_Custom_PropRadius);
    RegisterInternalCall("QuarnEngine.CircleCollider2D::INTERNAL_get_center", &CircleCollider2D_CUSTOM_INTERNAL_get_center);
    RegisterInternalCall("QuarnEngine.CircleCollider2D::INTERNAL_set_center", &CircleCollider2D_CUSTOM_INTERNAL_set_center);
}

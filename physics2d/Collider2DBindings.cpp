// Natives of QuarnEngine.Collider2D, BoxCollider2D and EdgeCollider2D over the 2D colliders
// (without the 2D world a collider has no rigid body and the setters change nothing).
#include "core/ClassIDs.h"
#include "core/ClassRegistry.h"
#include "core/PPtr.h"
#include "foundation/Log.h"
#include "physics2d/Collider2D.h"
#include "physics2d/Physics2DSettings.h"
#include "physics2d/PhysicsMaterial2D.h"
#include "physics2d/Rigidbody2D.h"
#include "scripting/InternalCalls.h"
#include "scripting/ScriptingBridge.h"
#include "scripting/ScriptingExceptions.h"
#include "scripting/ScriptingWrapper.h"

namespace
{
// The engine object of `this` when it is of the class; null (with NullReferenceException
// pending) for a null or dead handle or another class.
Object* ObjectOfClass(ScriptingObjectPtr self, int classID)
{
    Object* object = ScriptingObjectToObjectLenient<Object>(self);
    if (object == nullptr || !IsDerivedFrom(object->GetClassID(), classID))
    {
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
    const int materialID =
        resolved != nullptr && IsDerivedFrom(resolved->GetClassID(), kPhysicsMaterial2DClassID) ? resolved->GetInstanceID() : 0;
    static_cast<Collider2D*>(collider)->SetSharedMaterial(
        static_cast<PhysicsMaterial2D*>(DereferenceInstanceID(materialID, kPhysicsMaterial2DClassID)));
}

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

void EdgeCollider2D_Set_Custom_PropPoints(ScriptingObjectPtr self, ScriptingArrayPtr points)
{
    Object* edge = ObjectOfClass(self, kEdgeCollider2DClassID);
    if (edge == nullptr)
        return;
    const size_t count = points != nullptr ? GetScriptingArraySize(points) : 0;
    const Vector2f* data = count > 0 ? GetScriptingArrayElementPtr<Vector2f>(points, 0) : nullptr;
    const bool accepted =
        count >= 2 && WorldReady() && static_cast<EdgeCollider2D*>(edge)->SetPoints(data, count);
    if (!accepted && count < 2)
        ErrorStringObject("Invalid points assigned to 2D edge collider.", edge->GetInstanceID());
}
}  // namespace

void RegisterCollider2DBindings()
{
    RegisterInternalCall("QuarnEngine.Collider2D::get_attachedRigidbody", &Collider2D_Get_Custom_PropAttachedRigidbody);
    RegisterInternalCall("QuarnEngine.Collider2D::set_sharedMaterial", &Collider2D_Set_Custom_PropSharedMaterial);
    RegisterInternalCall("QuarnEngine.BoxCollider2D::INTERNAL_set_size", &BoxCollider2D_CUSTOM_INTERNAL_set_size);
    RegisterInternalCall("QuarnEngine.BoxCollider2D::INTERNAL_set_center", &BoxCollider2D_CUSTOM_INTERNAL_set_center);
    RegisterInternalCall("QuarnEngine.EdgeCollider2D::set_points", &EdgeCollider2D_Set_Custom_PropPoints);
}

// Natives of QuarnEngine.Collider2D, BoxCollider2D and EdgeCollider2D, asked of the 2D physics
// components through Physics2DComponentAccess.
#include "core/ClassIDs.h"
#include "core/ClassRegistry.h"
#include "foundation/Log.h"
#include "scripting/InternalCalls.h"
#include "scripting/ScriptingBridge.h"
#include "scripting/ScriptingExceptions.h"
#include "scripting/ScriptingWrapper.h"
#include "scripting/bindings/Physics2DComponentAccess.h"

namespace
{
// The engine object of `this` when it is of the class; null (with NullReferenceException
// pending) for a null or dead handle or another class.
Object* ObjectOfClass(ScriptingObjectPtr self, int classID)
{
    // The test accepts classes derived from classID as well, so the natives of the base collider
    // class can serve its subclasses.
    Object* object = ScriptingObjectToObjectLenient<Object>(self);
    if (object == nullptr || !IsDerivedFrom(object->GetClassID(), classID))
    {
        RaiseNullExceptionObject(self);
        return nullptr;
    }
    return object;
}

// Fetched anew on each use rather than kept, so the natives follow whatever record is installed at
// that moment. Null is a normal answer, which the callers test.
const Physics2DComponentAccess* Access()
{
    return GetPhysics2DComponentAccess();
}

ScriptingObjectPtr Collider2D_Get_Custom_PropAttachedRigidbody(ScriptingObjectPtr self)
{
    // The handle is checked before the module, so a bad handle raises its exception even when no
    // 2D physics is installed.
    Object* collider = ObjectOfClass(self, kCollider2DClassID);
    if (collider == nullptr || Access() == nullptr || Access()->colliderAttachedRigidbody == nullptr)
        return nullptr;
    return GetOrCreateScriptingWrapper(Access()->colliderAttachedRigidbody(*collider));
}

void Collider2D_Set_Custom_PropSharedMaterial(ScriptingObjectPtr self, ScriptingObjectPtr material)
{
    Object* collider = ObjectOfClass(self, kCollider2DClassID);
    if (collider == nullptr || Access() == nullptr || Access()->setColliderMaterial == nullptr)
        return;
    Object* resolved = ScriptingObjectToObjectLenient<Object>(material);
    // The module receives an instance ID, not a pointer. A handle that resolves to nothing, or to
    // an object that is not a 2D physics material, becomes 0 instead of raising.
    Access()->setColliderMaterial(*collider, resolved != nullptr && IsDerivedFrom(resolved->GetClassID(), kPhysicsMaterial2DClassID)
                                                 ? resolved->GetInstanceID()
                                                 : 0);
}

void BoxCollider2D_CUSTOM_INTERNAL_set_size(ScriptingObjectPtr self, Vector2f* size)
{
    Object* box = ObjectOfClass(self, kBoxCollider2DClassID);
    if (box != nullptr && Access() != nullptr && Access()->setBoxSize != nullptr)
        Access()->setBoxSize(*box, *size);
}

void BoxCollider2D_CUSTOM_INTERNAL_set_center(ScriptingObjectPtr self, Vector2f* center)
{
    Object* box = ObjectOfClass(self, kBoxCollider2DClassID);
    if (box != nullptr && Access() != nullptr && Access()->setBoxCenter != nullptr)
        Access()->setBoxCenter(*box, *center);
}

void EdgeCollider2D_Set_Custom_PropPoints(ScriptingObjectPtr self, ScriptingArrayPtr points)
{
    Object* edge = ObjectOfClass(self, kEdgeCollider2DClassID);
    if (edge == nullptr)
        return;
    // A null array counts as one of length 0, and the element pointer is taken only when there is
    // an element 0 to point at.
    const size_t count = points != nullptr ? GetScriptingArraySize(points) : 0;
    const Vector2f* data = count > 0 ? GetScriptingArrayElementPtr<Vector2f>(points, 0) : nullptr;
    // The order of the tests matters: setEdgePoints is reached only with at least two points, and
    // only when the function is installed.
    const bool accepted =
        count >= 2 && Access() != nullptr && Access()->setEdgePoints != nullptr && Access()->setEdgePoints(*edge, data, count);
    // Only a short array is reported. One point gives accepted = false and count = 1, so the error
    // is logged against the edge's instance ID; three points that the module refuses, or that find
    // no module, end without a message here.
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

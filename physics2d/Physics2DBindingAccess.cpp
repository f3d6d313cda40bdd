// The record the 2D physics internal calls reach the 2D components through
// (scripting/bindings/Physics2DComponentAccess.h), installed with the world.
#include "core/Object.h"
#include "physics2d/Collider2D.h"
#include "physics2d/CollisionListener2D.h"
#include "physics2d/Physics2DQueries.h"
#include "physics2d/Rigidbody2D.h"
#include "scripting/bindings/Physics2DComponentAccess.h"

namespace
{
// Filled by position, so the order and signatures of the lambdas must match the fields of
// Physics2DComponentAccess. They capture nothing and cast without checking: the caller must pass
// an object of the class each entry expects.
const Physics2DComponentAccess kAccess = {
    [](Object& collider) -> Object* { return static_cast<Collider2D&>(collider).GetAttachedRigidbody(); },
    [](Object& collider, int materialInstanceID) {
        static_cast<Collider2D&>(collider).SetSharedMaterial(
            static_cast<PhysicsMaterial2D*>(DereferenceInstanceID(materialInstanceID, kPhysicsMaterial2DClassID)));
    },
    [](Object& body, const Vector2f& force) { static_cast<Rigidbody2D&>(body).AddForce(force); },
    [](Object& body, float torque) { static_cast<Rigidbody2D&>(body).AddTorque(torque); },
    [](Object& box, const Vector2f& size) { static_cast<BoxCollider2D&>(box).SetSize(size); },
    [](Object& box, const Vector2f& center) { static_cast<BoxCollider2D&>(box).SetCenter(center); },
    [](Object& edge, const Vector2f* points, size_t count) {
        return static_cast<EdgeCollider2D&>(edge).SetPoints(points, count);
    },
    [](Object& polygon, const Vector2f* points, size_t count) {
        PolygonCollider2D& collider = static_cast<PolygonCollider2D&>(polygon);
        // Replaces all existing paths with a single one copied from the caller's array, so the
        // array need not outlive the call. Create comes after, so that the collider is built from
        // the new path.
        collider.GetPolygonForEdit().paths.assign(1, std::vector<Vector2f>(points, points + count));
        collider.Create();
    },
    [](const Ray& ray, float distance, int layerMask, Physics2DRaycastHit* hits, int capacity) {
        return Physics2DQueries::GetRayIntersectionNonAlloc(ray, distance, layerMask, hits, capacity);
    },
    [](void* record) -> ScriptingObjectPtr {
        // The untyped pointer must really be a ContactRecord2D; null yields a null object.
        return record != nullptr ? static_cast<ScriptingObjectPtr>(CreateCollision2D(*static_cast<ContactRecord2D*>(record)))
                                 : nullptr;
    },
};
}  // namespace

void InstallPhysics2DBindingAccess()
{
    // Passing the address is enough, as the table has static storage.
    SetPhysics2DComponentAccess(&kAccess);
}

void RemovePhysics2DBindingAccess()
{
    // Clears the slot only while it still holds this table, so a different one installed since
    // stays in place and a repeated call does nothing.
    if (GetPhysics2DComponentAccess() == &kAccess)
        SetPhysics2DComponentAccess(nullptr);
}

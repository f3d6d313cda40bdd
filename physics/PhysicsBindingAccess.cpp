// The physics module's answers to the physics bindings (scripting/bindings/PhysicsComponentAccess.h).
#include "core/ClassRegistry.h"
#include "physics/Collider.h"
#include "physics/PhysicsManager.h"
#include "physics/Rigidbody.h"
#include "physics/character/CharacterController.h"
#include "physics/colliders/MeshCollider.h"
#include "physics/colliders/PrimitiveColliders.h"
#include "render/mesh/Mesh.h"
#include "scripting/bindings/PhysicsComponentAccess.h"

namespace
{
// The casts in these helpers are unchecked: the binding must already know that the object is of
// the class it asks for.
Collider& AsCollider(Object& object)
{
    return static_cast<Collider&>(object);
}

BoxCollider& AsBox(Object& object)
{
    return static_cast<BoxCollider&>(object);
}

Rigidbody& AsBody(Object& object)
{
    return static_cast<Rigidbody&>(object);
}

MeshCollider& AsMeshCollider(Object& object)
{
    return static_cast<MeshCollider&>(object);
}

// The hits stay in the manager's shared list, so the returned pointer is good only until the next
// RaycastAll. With no hits the count is 0 and the pointer must not be read.
const PhysicsRaycastHit* RaycastAllHits(const Ray& ray, float maxDistance, int layerMask, int& count)
{
    const std::vector<RaycastHit>& hits = PhysicsManager::RaycastAll(ray, maxDistance, layerMask);
    count = (int)hits.size();
    return hits.data();
}

// The entries are matched to the members of PhysicsComponentAccess by position alone, so their
// order must follow that struct. The lambdas capture nothing, which lets them convert to plain
// function pointers. Materials and meshes cross this boundary as instance IDs and are wrapped in a
// PPtr here.
const PhysicsComponentAccess kAccess = {
    [](Object& collider) { return AsCollider(collider).GetRigidbodyObject(); },
    nullptr,  // 2D colliders come with the 2D world
    [](Object& collider) { return AsCollider(collider).GetEnabled(); },
    [](Object& collider, bool enabled) { AsCollider(collider).SetEnabled(enabled); },
    [](Object& collider, bool isTrigger) { AsCollider(collider).SetIsTrigger(isTrigger); },
    [](Object& collider, int material) { AsCollider(collider).SetMaterial(PPtr<PhysicMaterial>(material)); },
    [](Object& collider) { return AsCollider(collider).GetBounds(); },
    [](Object& collider, const Ray& ray, float maxDistance, PhysicsRaycastHit& hit) {
        // Tests this one collider, so unlike the scene raycasts below it takes no layer mask.
        return AsCollider(collider).Raycast(ray, maxDistance, hit);
    },
    [](Object& box) { return AsBox(box).GetCenter(); },
    [](Object& box, const Vector3f& center) { AsBox(box).SetCenter(center); },
    [](Object& box) { return AsBox(box).GetSize(); },
    [](Object& box, const Vector3f& size) { AsBox(box).SetSize(size); },
    [](Object& meshCollider) { return AsMeshCollider(meshCollider).GetSharedMesh().GetInstanceID(); },
    [](Object& meshCollider, int mesh) { AsMeshCollider(meshCollider).SetSharedMesh(PPtr<Mesh>(mesh)); },
    [](Object& meshCollider, bool convex) { AsMeshCollider(meshCollider).SetConvex(convex); },
    [](Object& meshCollider, bool smooth) { AsMeshCollider(meshCollider).SetSmoothSphereCollisions(smooth); },
    []() {
        PhysicsManager* manager = GetPhysicsManagerPtr();
        // Without a manager the bindings see the same gravity that a new PhysicsManager starts
        // with.
        return manager != nullptr ? manager->GetGravity() : Vector3f(0, -9.81f, 0);
    },
    [](const Ray& ray, float maxDistance, int layerMask, PhysicsRaycastHit& hit) {
        // The binding passes the mask before the hit, while PhysicsManager::Raycast takes the hit
        // before the mask.
        return PhysicsManager::Raycast(ray, maxDistance, hit, layerMask);
    },
    [](const Ray& ray, float maxDistance, int layerMask) { return PhysicsManager::RaycastTest(ray, maxDistance, layerMask); },
    &RaycastAllHits,
    [](Object& body) { return AsBody(body).GetVelocity(); },
    [](Object& body, const Vector3f& force, int mode) { AsBody(body).AddForce(force, mode); },
    [](Object& body, const Vector3f& torque, int mode) { AsBody(body).AddTorque(torque, mode); },
    [](Object& body, const Vector3f& center) { AsBody(body).SetCenterOfMass(center); },
    [](Object& body, const Vector3f& position) { AsBody(body).MovePosition(position); },
    [](Object& body, const Quaternionf& rotation) { AsBody(body).MoveRotation(rotation); },
    [](Object& controller, const Vector3f& motion) { return static_cast<CharacterController&>(controller).Move(motion); },
};
}  // namespace

// Only the address is handed over; the table has static storage, so it stays valid after this
// call.
void InstallPhysicsBindingAccess()
{
    SetPhysicsComponentAccess(&kAccess);
}

void RemovePhysicsBindingAccess()
{
    // Clears the access only when it is still this table, so one installed by someone else in the
    // meantime is left in place.
    if (GetPhysicsComponentAccess() == &kAccess)
        SetPhysicsComponentAccess(nullptr);
}

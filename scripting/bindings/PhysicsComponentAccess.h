#pragma once

#include <cstdint>

#include "foundation/math/AABB.h"
#include "foundation/math/Quaternion.h"
#include "foundation/math/Ray.h"
#include "foundation/math/Vector2.h"
#include "foundation/math/Vector3.h"

class Object;

// One hit of a 3D ray query as the physics components fill it: world point and normal, the
// triangle index (mesh colliders), the distance from the ray's origin, the barycentric
// coordinates of the hit in its triangle and the collider hit. The managed record has the same
// fields in this order, with the managed collider in place of the native one.
struct PhysicsRaycastHit
{
    Vector3f point;
    Vector3f normal;
    uint32_t faceID = 0;
    float distance = 0;
    Vector2f barycentric;
    Object* collider = nullptr;
};

// What the physics bindings need of the physics components, and only that. The physics module
// installs the answers when it registers its classes; until it does (or in a host without it) no
// collider takes part in a simulation: no collider has a rigid body, the collider calls change
// nothing and the queries find nothing.
//
// Collider arguments are live colliders (class 56 or derived), checked by the bindings; box and
// mesh arguments are of those classes. Rays have a unit direction; a maximum distance of
// +infinity reaches everything. Main thread only, like every internal call.
struct PhysicsComponentAccess
{
    // The rigid body (class 54) recorded on the physics actor that holds the 3D collider's shape;
    // null when the collider has no shape or the actor has no rigid body.
    Object* (*colliderRigidbody)(Object& collider);
    // The 2D rigid body (class 50) whose physics body holds the 2D collider's fixtures; null
    // without fixtures, when they sit on the world's shared static body, or when the body belongs
    // to no rigid body.
    Object* (*collider2DAttachedRigidbody)(Object& collider);

    // Collider settings.
    bool (*colliderEnabled)(Object& collider);
    void (*setColliderEnabled)(Object& collider, bool enabled);
    void (*setColliderIsTrigger)(Object& collider, bool isTrigger);
    // The material by instance ID (0: none).
    void (*setColliderMaterial)(Object& collider, int materialInstanceID);
    AABB (*colliderBounds)(Object& collider);
    // This collider's shape alone; false without a shape or on a miss.
    bool (*colliderRaycast)(Object& collider, const Ray& ray, float maxDistance, PhysicsRaycastHit& hit);

    Vector3f (*boxCenter)(Object& box);
    void (*setBoxCenter)(Object& box, const Vector3f& center);
    Vector3f (*boxSize)(Object& box);
    void (*setBoxSize)(Object& box, const Vector3f& size);

    // The mesh by instance ID (0: none).
    int (*meshColliderMesh)(Object& meshCollider);
    void (*setMeshColliderMesh)(Object& meshCollider, int meshInstanceID);
    void (*setMeshColliderConvex)(Object& meshCollider, bool convex);
    void (*setMeshColliderSmoothSphereCollisions)(Object& meshCollider, bool smooth);

    // Scene queries.
    Vector3f (*gravity)();
    bool (*raycast)(const Ray& ray, float maxDistance, int layerMask, PhysicsRaycastHit& hit);
    bool (*raycastTest)(const Ray& ray, float maxDistance, int layerMask);
    // Every hit in the physics library's order; the array stays valid until the next call.
    const PhysicsRaycastHit* (*raycastAll)(const Ray& ray, float maxDistance, int layerMask, int& count);

    // Rigid bodies (class 54, checked by the bindings). Force modes are the script API's values.
    Vector3f (*rigidbodyVelocity)(Object& body);
    void (*rigidbodyAddForce)(Object& body, const Vector3f& force, int mode);
    void (*rigidbodyAddTorque)(Object& body, const Vector3f& torque, int mode);
    void (*setRigidbodyCenterOfMass)(Object& body, const Vector3f& center);
    void (*rigidbodyMovePosition)(Object& body, const Vector3f& position);
    void (*rigidbodyMoveRotation)(Object& body, const Quaternionf& rotation);

    // Character controllers (class 143, checked by the bindings): the move's collision flags
    // (1 sides, 2 above, 4 below).
    uint32_t (*characterControllerMove)(Object& controller, const Vector3f& motion);
};

// Installs the answers (null removes them). The record stays the caller's and must outlive its
// installation. Any function may be null: that answer is then the no-physics one.
void SetPhysicsComponentAccess(const PhysicsComponentAccess* access);
const PhysicsComponentAccess* GetPhysicsComponentAccess();

#pragma once

#include <cstddef>

#include "foundation/math/Vector3.h"
#include "scripting/ScriptingTypes.h"

class Object;

// A collision as its receiver sees it, for the managed Collision: the other party's velocity
// minus the receiver's, the other party's body (null for a static actor) and collider, and the
// points (this collider, the other's, world point, normal as the receiver sees it).
struct ManagedContactPointData
{
    Vector3f point;
    Vector3f normal;
    Object* thisCollider;
    Object* otherCollider;
};

struct ManagedCollisionData
{
    Vector3f relativeVelocity;
    Object* rigidbody;
    Object* collider;
    const ManagedContactPointData* points;
    size_t pointCount;
};

// A new managed QuarnEngine.Collision with its ContactPoint array; engine objects become their
// managed objects. Null when the engine assembly has no such classes. Main thread only.
ScriptingObjectPtr CreateManagedCollision(const ManagedCollisionData& data);

// A move's touch of a shape, for the managed ControllerColliderHit: the controller, the collider
// touched, the world point and normal, the move's direction and length.
struct ManagedControllerColliderHitData
{
    Object* controller;
    Object* collider;
    Vector3f point;
    Vector3f normal;
    Vector3f moveDirection;
    float moveLength;
};

// A new managed QuarnEngine.ControllerColliderHit (push 0); null without the class. Main thread only.
ScriptingObjectPtr CreateManagedControllerColliderHit(const ManagedControllerColliderHitData& data);

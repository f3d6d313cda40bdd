#pragma once

#include <cstddef>

#include "foundation/math/Vector2.h"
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

// A 2D collision as its receiver sees it, for the managed Collision2D: the other party's rigid
// body (null on the static body) and collider, the points (world point, normal toward the
// receiver, the other collider, the receiver's collider) and the relative velocity.
struct ManagedContactPoint2DData
{
    Vector2f point;
    Vector2f normal;
    Object* collider;
    Object* otherCollider;
};

struct ManagedCollision2DData
{
    Object* rigidbody = nullptr;
    Object* collider = nullptr;
    const ManagedContactPoint2DData* points = nullptr;
    size_t pointCount = 0;
    Vector2f relativeVelocity;
};

// A new managed QuarnEngine.Collision2D with its ContactPoint2D array; null when the engine
// assembly has no such classes. Main thread only.
ScriptingObjectPtr CreateManagedCollision2D(const ManagedCollision2DData& data);

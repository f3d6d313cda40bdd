#pragma once

#include <cstddef>

#include "foundation/math/Ray.h"
#include "foundation/math/Vector2.h"
#include "scripting/ScriptingTypes.h"

class Object;

// One hit of a ray against the 2D colliders: the crossing point, the normal, the fraction of the
// query distance and the collider (the managed record has the same layout with the managed
// collider in its place).
struct Physics2DRaycastHit
{
    Vector2f point;
    Vector2f normal;
    float fraction = 0;
    Object* collider = nullptr;
};

// What the 2D physics bindings need of the 2D physics components. The 2D module installs it when
// its settings class is initialised; until then (or in a host without it) 2D colliders have no
// rigid body, the setters change nothing, queries find nothing and collision messages carry null.
// Object arguments are live objects of the named class, checked by the bindings. Main thread only.
struct Physics2DComponentAccess
{
    // The 2D rigid body whose body holds the collider's fixtures; null without fixtures or on the
    // world's static body.
    Object* (*colliderAttachedRigidbody)(Object& collider);
    // The material by instance ID (0: none); existing fixtures keep their values.
    void (*setColliderMaterial)(Object& collider, int materialInstanceID);
    void (*rigidbodyAddForce)(Object& body, const Vector2f& force);
    void (*rigidbodyAddTorque)(Object& body, float torque);
    void (*setBoxSize)(Object& box, const Vector2f& size);
    void (*setBoxCenter)(Object& box, const Vector2f& center);
    // False (nothing changed) for fewer than 2 points.
    bool (*setEdgePoints)(Object& edge, const Vector2f* points, size_t count);
    void (*setPolygonPoints)(Object& polygon, const Vector2f* points, size_t count);
    // The first hits of the 2D colliders a 3D ray passes through, front to back; the count
    // written (at most capacity).
    int (*rayIntersection)(const Ray& ray, float distance, int layerMask, Physics2DRaycastHit* hits, int capacity);
    // The managed Collision2D of a collision message's record, as its current receiver sees it.
    ScriptingObjectPtr (*createCollision2D)(void* record);
};

// Installs the answers (null removes them). The record stays the caller's and must outlive its
// installation. Any function may be null: that answer is then the no-physics one.
void SetPhysics2DComponentAccess(const Physics2DComponentAccess* access);
const Physics2DComponentAccess* GetPhysics2DComponentAccess();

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

#pragma once

class Object;

// What the collider bindings need to know of the physics components, and only that: which rigid
// body holds a collider in the simulation. The physics module answers it from its actors (3D) and
// bodies (2D) and installs the answers when it registers its classes; until it does, no collider
// takes part in a simulation, so none has an attached rigid body.
//
// Main thread only, like every internal call.
struct PhysicsComponentAccess
{
    // The rigid body (class 54) recorded on the physics actor that holds the 3D collider's shape;
    // null when the collider has no shape or the actor has no rigid body.
    Object* (*colliderRigidbody)(Object& collider);
    // The 2D rigid body (class 50) whose physics body holds the 2D collider's fixtures; null
    // without fixtures, when they sit on the world's shared static body, or when the body belongs
    // to no rigid body.
    Object* (*collider2DAttachedRigidbody)(Object& collider);
};

// Installs the answers (null removes them). The record stays the caller's and must outlive its
// installation. Either function may be null: that kind of collider then has no rigid body.
void SetPhysicsComponentAccess(const PhysicsComponentAccess* access);
const PhysicsComponentAccess* GetPhysicsComponentAccess();

#pragma once

// Our stand-in for the 3D physics library the physics components expect: the SDK with its
// parameters, scenes of static actors carrying one shape each and dynamic actors (bodies) carrying
// any number (box, sphere, capsule, convex mesh, triangle mesh; height fields on static actors), contact and trigger reports, shape
// groups with a 32 x 32 collision table, a material table, ray casts
// (closest, any, all, and per shape), box overlap queries, and the cooking of triangle and convex
// meshes into our own stream format.
//
// Built over Bullet (single precision). The scene is a soft-rigid dynamics world
// (btDbvtBroadphase, btCollisionDispatcher, btSequentialImpulseConstraintSolver); simulate +
// fetchResults is one stepSimulation(dt, 0), and simulate(0) runs the collision detection alone.
// Bullet's own convex ray casts iterate and miss with very long rays, so ray queries clip the ray
// to the scene's bounds, take candidates from the broadphase and intersect boxes, spheres,
// capsules and convex hulls analytically and triangle meshes through Bullet's triangle callback
// with an exact per-triangle test.
//
// Joints: PhysicsJoints.h; wheels: PhysicsWheels.h; character controllers: PhysicsController.h.
// Cloth: PhysicsCloth.h (Bullet soft bodies in the same world). Dynamic actors are Bullet rigid bodies over
// a compound of their solid shapes. The checks Bullet lacks (finite poses
// and dimensions, valid groups and materials, indices inside the vertex range, stream bounds) are
// made here: a bad descriptor is refused (null), a bad mesh is refused with a message through the
// output stream.
//
// Allocation: every Bullet allocation and every object of this layer goes through the allocator
// given to NxCreatePhysicsSDK (btAlignedAllocSetCustom) while the SDK lives. The blocks a scene's
// step frees are kept for that scene's later steps (up to 64), so a scene that has stepped before
// steps without reaching the allocator as long as its contents stay the same. Main thread only,
// except Nx shapes' raycast and the scene's queries, which only read, and the stepping of
// different scenes of cloths without collisions (NX_CLF_DISABLE_COLLISION) on different threads at
// once (each scene by one thread; nothing else of the SDK meanwhile).
//
// Depends on Bullet (libbullet-dev) and the C++ library; includes nothing of the engine.

#include "platform/physics/PhysicsCore.h"
#include "platform/physics/PhysicsJoints.h"
#include "platform/physics/PhysicsWheels.h"
#include "platform/physics/PhysicsCloth.h"

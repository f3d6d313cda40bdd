#pragma once

// The physics module's interface as the rest of the engine sees it. The physics module installs
// its implementation at start; without the module GetIPhysics returns null and callers do without
// collision meshes.

#include "foundation/math/Quaternion.h"
#include "foundation/math/Vector3.h"

class Mesh;
class Object;
class PhysicsCollisionMesh;  // the physics library's triangle or convex mesh, opaque here
class PhysicsCookedMesh;     // cooked collision data of a mesh, opaque here
class PhysicsHeightField;    // the physics library's height field, opaque here

// A height field as handed to the library: rows × columns samples of sampleStride bytes each
// (format 1: a signed 16-bit height, then two material bytes whose bit 7 is the tessellation
// flag). The samples stay the caller's; the library copies them.
struct PhysicsHeightFieldDesc
{
    int rows = 0;
    int columns = 0;
    int sampleFormat = 1;
    int sampleStride = 4;
    float verticalExtent = 0.0f;
    float thickness = 0.0f;
    float convexEdgeThreshold = 4.0f;
    unsigned flags = 0;
    const void* samples = nullptr;
};

// A rigid body's pose and motion, in world space (angular velocity in radians per second).
struct RigidbodyState
{
    Vector3f position;
    Quaternionf rotation;
    Vector3f velocity;
    Vector3f angularVelocity;
};

enum CollisionMeshKind
{
    kCollisionMeshTriangle = 0,
    kCollisionMeshConvex = 1,
};

class IPhysics
{
public:
    virtual ~IPhysics() {}

    // Rigid bodies are the physics module's class 54 and its derived classes; another kind of
    // object is left alone and answers the zero state (identity rotation).
    // Places the body and sets its velocities, as the body's own setters do.
    virtual void SetRigidbodyState(Object& body, const RigidbodyState& state) {}
    virtual RigidbodyState GetRigidbodyState(Object& body) { return RigidbodyState(); }
    // The body's world velocity (what audio gives a sound source on a body).
    virtual Vector3f GetRigidbodyVelocity(Object& body) { return Vector3f(0.0f, 0.0f, 0.0f); }
    // The instance ID of a collider's physic material; 0 when it names none or the object is no
    // collider.
    virtual int GetColliderMaterial(Object& collider) { return 0; }
    // The instance ID of a mesh collider's shared mesh; 0 when it has none or the object is no
    // mesh collider.
    virtual int GetMeshColliderSharedMesh(Object& meshCollider) { return 0; }

    // Null when the mesh has no usable data.
    virtual PhysicsCollisionMesh* CreateCollisionMesh(Mesh* mesh, CollisionMeshKind kind) = 0;
    // Null when the mesh has no usable data.
    virtual PhysicsCookedMesh* CookCollisionMesh(Mesh* mesh, CollisionMeshKind kind) = 0;
    // Kind convex makes a convex mesh, anything else a triangle mesh. The cooked data stays the
    // caller's. Null on failure.
    virtual PhysicsCollisionMesh* CreateCollisionMeshFromCooked(CollisionMeshKind kind, PhysicsCookedMesh* cooked) = 0;
    virtual void ReleaseTriangleMesh(PhysicsCollisionMesh* mesh) = 0;
    virtual void ReleaseConvexMesh(PhysicsCollisionMesh* mesh) = 0;
    // Destroys cooked data; null is ignored.
    virtual void ReleaseCookedData(PhysicsCookedMesh* cooked) = 0;
    // Sets a capsule collider's height (the capsule primitives' collider gets 2); nothing for
    // another kind of object.
    virtual void SetCapsuleColliderHeight(Object& collider, float height) {}
    // The scene's gravity (world space); (0, -9.81, 0) until the module's manager says otherwise.
    virtual Vector3f GetGravity() { return Vector3f(0.0f, -9.81f, 0.0f); }
    // A height field from the descriptor; null when the module makes none.
    virtual PhysicsHeightField* CreateHeightField(const PhysicsHeightFieldDesc& desc) { return nullptr; }
    // Refills an existing height field in place; false when it could not.
    virtual bool ReloadHeightField(PhysicsHeightField* field, const PhysicsHeightFieldDesc& desc) { return false; }
    // Null is ignored.
    virtual void ReleaseHeightField(PhysicsHeightField* field) {}
    // Hands a skinned cloth (the physics module's component driving a skinned mesh renderer) the
    // vertices the renderer's cloth pass just skinned: positions at `positions`, normals and
    // tangents at theirs (null when absent), `stride` bytes apart. Valid during the call only.
    virtual void UpdateSkinnedCloth(void* cloth, const void* positions, const void* normals, const void* tangents,
                                    int stride) {}
};

// Null when the physics module is not installed. The installed object stays the module's.
IPhysics* GetIPhysics();
void SetIPhysics(IPhysics* physics);

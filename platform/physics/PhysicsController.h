#pragma once

// Character controllers of the physics library stand-in: an upright capsule on a kinematic actor
// of its own, moved by collide-and-slide. Ours, over Bullet's convex sweeps:
// - every sweep is against the scene's shapes in the move's active groups, never the controller's
//   own actor nor triggers, with the capsule grown by the skin width;
// - a move goes up by the step offset (when it has a sideways part), then sideways, sliding along
//   what it touches (up to four times), then down by the step offset plus its own downward part;
//   a surface below steeper than the slope limit (its normal's up component below the limit, the
//   cosine of the steepest slope) touched higher than the step offset above the capsule's bottom
//   undoes the sideways part of the move (lower, it is a step's edge);
// - the capsule keeps the skin width as its distance from what a sweep touches;
// - the collision flags tell the sides, the top and the bottom touched; the hit report hears once
//   of each shape touched in the move, in order.
// The interaction flag, climbing mode, sharpness and the groups mask are kept but play no part.
#include <cstdint>

#include "platform/physics/PhysicsLibrary.h"

class NxActor;
class NxScene;
class NxShape;
class NxController;
class NxUserAllocator;

struct NxExtendedVec3
{
    double x, y, z;
};

enum NxControllerFlag
{
    NXCC_COLLISION_SIDES = 1 << 0,
    NXCC_COLLISION_UP = 1 << 1,
    NXCC_COLLISION_DOWN = 1 << 2,
};

enum NxControllerAction
{
    NX_ACTION_NONE = 0,
    NX_ACTION_PUSH = 1,
};

struct NxControllerShapeHit
{
    NxController* controller;
    NxShape* shape;
    NxExtendedVec3 worldPos;
    NxVec3 worldNormal;
    NxU32 id;
    NxVec3 dir;
    NxReal length;
};

struct NxControllersHit
{
    NxController* controller;
    NxController* other;
};

class NxUserControllerHitReport
{
public:
    virtual ~NxUserControllerHitReport() {}
    virtual NxControllerAction onShapeHit(const NxControllerShapeHit& hit) = 0;
    virtual NxControllerAction onControllerHit(const NxControllersHit& hit) = 0;
};

struct NxCapsuleControllerDesc
{
    NxU32 type = 1;  // capsule
    NxExtendedVec3 position = {0, 0, 0};
    NxU32 upDirection = 1;  // Y
    NxReal slopeLimit = 0.707f;
    NxReal skinWidth = 0.1f;
    NxReal stepOffset = 0.5f;
    NxUserControllerHitReport* callback = nullptr;
    NxU32 interactionFlag = 0;
    void* userData = nullptr;
    NxReal radius = 0;
    NxReal height = 0;  // of the cylindrical part
    NxU32 climbingMode = 0;

    // Slope limit, skin width and step offset not negative, radius and height above zero.
    bool isValid() const;
};

struct NxControllerImpl;

class NxController
{
public:
    void* userData = nullptr;
    // Moves by the displacement; collisionFlags receives NxControllerFlag bits.
    void move(const NxVec3& displacement, NxU32 activeGroups, NxReal minDistance, NxU32& collisionFlags,
              NxReal sharpness = 1.0f, const void* groupsMask = nullptr);
    bool setPosition(const NxExtendedVec3& position);
    const NxExtendedVec3& getPosition() const;
    const NxExtendedVec3& getFilteredPosition() const;
    NxActor* getActor() const;
    bool setRadius(NxReal radius);
    NxReal getRadius() const;
    bool setHeight(NxReal height);
    NxReal getHeight() const;
    void setCollision(bool enabled);
    void reportSceneChanged();

    NxControllerImpl* impl() const { return m_Impl; }
    explicit NxController(NxControllerImpl* impl) : m_Impl(impl) {}

private:
    NxControllerImpl* m_Impl;
};

struct NxControllerManagerImpl;

class NxControllerManager
{
public:
    // Null for an invalid descriptor.
    NxController* createController(NxScene* scene, const NxCapsuleControllerDesc& desc);
    void releaseController(NxController& controller);
    NxU32 getNbControllers() const;

    NxControllerManagerImpl* impl() const { return m_Impl; }
    explicit NxControllerManager(NxControllerManagerImpl* impl) : m_Impl(impl) {}

private:
    NxControllerManagerImpl* m_Impl;
};

NxControllerManager* NxCreateControllerManager(NxUserAllocator* allocator);
void NxReleaseControllerManager(NxControllerManager* manager);

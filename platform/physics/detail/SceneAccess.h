#pragma once

// What the joints (PhysicsJoints.cpp) need of the scene and the bodies (PhysicsScenes.cpp), and
// the scene's calls into the joints.
#include <new>
#include <vector>

#include <LinearMath/btAlignedAllocator.h>

#include "platform/physics/PhysicsLibrary.h"

class btRigidBody;
class btDiscreteDynamicsWorld;

namespace nxdetail
{
// The blocks a scene's step frees, kept for that scene's next allocations: Bullet's soft-body step
// allocates and frees scratch arrays every time, and scenes stepped side by side on several threads
// must not reach the shared allocator once they have stepped before. Only the thread stepping the
// scene uses its cache; a full cache lets blocks go back to the allocator.
struct StepBlockCache
{
    static constexpr int kBlocks = 64;
    void* blocks[kBlocks];
    size_t sizes[kBlocks];
    int count = 0;

    // The smallest kept block of at least `size` usable bytes (its usable pointer), or null.
    void* Take(size_t size);
    // Keeps the block (its allocator pointer and usable size); false when full.
    bool Keep(void* raw, size_t size);
    ~StepBlockCache();
};

// While it lives, Bullet's allocations on this thread go through the cache first.
class StepScope
{
public:
    explicit StepScope(StepBlockCache& cache);
    ~StepScope();
    StepScope(const StepScope&) = delete;
    StepScope& operator=(const StepScope&) = delete;

private:
    StepBlockCache* m_Previous;
};
StepBlockCache* CurrentStepCache();

// The layer's own objects: Bullet's aligned allocation, which is the SDK's allocator while it lives.
template <class T, class... Args>
T* New(Args&&... args)
{
    void* memory = btAlignedAlloc(sizeof(T), 16);
    return new (memory) T(static_cast<Args&&>(args)...);
}

template <class T>
void Delete(T* object)
{
    if (object == nullptr)
        return;
    object->~T();
    btAlignedFree(object);
}

// A dynamic actor's Bullet body (null for a static actor) and its centre-of-mass frame.
btRigidBody* RigidOf(NxActor* actor);
NxMat34 MassPoseOf(NxActor* actor);
btDiscreteDynamicsWorld& WorldOf(NxScene& scene);
std::vector<NxJointImpl*>& JointsOf(NxScene& scene);

// The closest shape an upright capsule (radius, cylinder height, along Y) touches swept from one
// centre to another: among the shapes whose group bit is in groups, not triggers, not the ignored
// actor's. False when it touches nothing on the way.
struct SweepHit
{
    NxReal fraction;
    NxVec3 normal;
    NxVec3 point;
    NxShape* shape;
};
bool SweepCapsule(NxScene& scene, const NxActor* ignore, NxU32 groups, NxReal radius, NxReal height, const NxVec3& from,
                  const NxVec3& to, SweepHit& hit);

// Wheels (PhysicsWheels.cpp): a wheel's state, made with its shape and deleted with it; the
// scene's wheels in creation order; a wheel shape's state.
struct NxWheelImpl;
NxWheelImpl* MakeWheel(const NxWheelShapeDesc& desc, NxWheelShape* shape);
void DeleteWheel(NxWheelImpl* wheel);
std::vector<NxWheelImpl*>& WheelsOf(NxScene& scene);
NxWheelImpl* WheelOf(const NxShape& shape);
// The closest shape on the ray within maxDist among those whose group bit is in groups that are
// neither triggers, wheels nor the ignored actor's; null for none.
NxShape* RaycastSolid(NxScene& scene, const NxActor* ignore, NxU32 groups, const NxRay& ray, NxReal maxDist,
                      NxRaycastHit& hit);
void WheelsBeforeStep(NxScene& scene, NxReal dt);
// A shape going away: no wheel names it as its contact any more.
void WheelsShapeReleased(NxScene& scene, NxShape* shape);

// The scene's calls: before and after a step of dt, when an actor goes away, when the scene does.
void JointsBeforeStep(NxScene& scene, NxReal dt);
void JointsAfterStep(NxScene& scene, NxReal dt);
void JointsActorReleased(NxScene& scene, NxActor* actor);
void JointsSceneReleased(NxScene& scene);
}  // namespace nxdetail

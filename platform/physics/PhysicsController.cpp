// Character controllers: collide-and-slide of an upright capsule (see PhysicsController.h).
#include "platform/physics/PhysicsController.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/physics/PhysicsLibrary.h"
#include "platform/physics/detail/SceneAccess.h"

using nxdetail::Delete;
using nxdetail::New;

namespace
{
NxVec3 Add(const NxVec3& a, const NxVec3& b)
{
    return NxVec3{a.x + b.x, a.y + b.y, a.z + b.z};
}

NxVec3 Scale(const NxVec3& a, NxReal s)
{
    return NxVec3{a.x * s, a.y * s, a.z * s};
}

NxReal Dot(const NxVec3& a, const NxVec3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

NxReal Length(const NxVec3& a)
{
    return std::sqrt(Dot(a, a));
}
}  // namespace

// The public handle is a member of this struct and points back to it, so both share one allocation
// and deleting the struct ends the handle too. NxControllerImpl is built the same way.
struct NxControllerManagerImpl
{
    NxControllerManager manager{this};
    std::vector<NxControllerImpl*> controllers;
};

struct NxControllerImpl
{
    NxController controller{this};
    NxControllerManagerImpl* manager = nullptr;
    NxScene* scene = nullptr;
    NxActor* actor = nullptr;
    NxCapsuleControllerDesc desc;
    NxExtendedVec3 position = {0, 0, 0};
    // Read by the sweeps of a move alone; clearing it leaves the kinematic actor in the scene.
    bool collision = true;

    NxVec3 Position() const { return NxVec3{(NxReal)position.x, (NxReal)position.y, (NxReal)position.z}; }
    // Keeps the stored position and the actor's pose in step. The pose is set at once, not as a
    // kinematic target for the next step, and the stored doubles then hold float precision.
    void Place(const NxVec3& at)
    {
        position = NxExtendedVec3{at.x, at.y, at.z};
        actor->setGlobalPosition(at);
    }
};

// Each test is written so that a NaN fails it and the descriptor is refused.
bool NxCapsuleControllerDesc::isValid() const
{
    return slopeLimit >= 0 && skinWidth >= 0 && stepOffset >= 0 && radius > 0 && height > 0;
}

namespace
{
// One move: the passes of PhysicsController.h, with the shapes touched in order.
class Mover
{
public:
    Mover(NxControllerImpl& c, NxU32 groups) : m_C(c), m_Groups(groups) {}

    // Sweeps from at by delta; moves at to the contact backed off by the skin width (or the
    // whole way). The hit when one was made.
    bool Sweep(NxVec3& at, const NxVec3& delta, const NxVec3& moveDirection, NxReal moveLength, nxdetail::SweepHit& hit)
    {
        const NxReal length = Length(delta);
        // Also keeps the division by length below away from zero; at stays where it was.
        if (length <= 1e-7f)
            return false;
        if (!m_C.collision ||
            !nxdetail::SweepCapsule(*m_C.scene, m_C.actor, m_Groups, m_C.desc.radius, m_C.desc.height, at, Add(at, delta), hit))
        {
            at = Add(at, delta);
            return false;
        }
        // The skin width is taken off along the sweep, not along the normal. With a length of 1, a
        // hit at fraction 0.5 and a skin of 0.1 the capsule travels 0.4; at fraction 0.05 the
        // result would be -0.05, so it stays put rather than backing up.
        const NxReal travel = std::max(0.0f, hit.fraction * length - m_C.desc.skinWidth);
        at = Add(at, Scale(delta, travel / length));
        Record(hit, moveDirection, moveLength);
        return true;
    }

    void Record(const nxdetail::SweepHit& hit, const NxVec3& direction, NxReal length)
    {
        // The list lasts for the whole move, so a shape met in the up pass is not reported again
        // by the sideways or down pass.
        if (hit.shape == nullptr || std::find(m_Touched.begin(), m_Touched.end(), hit.shape) != m_Touched.end())
            return;
        m_Touched.push_back(hit.shape);
        if (m_C.desc.callback == nullptr)
            return;
        NxControllerShapeHit report;
        report.controller = &m_C.controller;
        report.shape = hit.shape;
        report.worldPos = NxExtendedVec3{hit.point.x, hit.point.y, hit.point.z};
        report.worldNormal = hit.normal;
        report.id = 0;
        // Direction and length are those of the whole requested move, not of the pass that made
        // the hit.
        report.dir = direction;
        report.length = length;
        // Called in the middle of the move, before Place: the controller's getPosition still gives
        // the starting point here. The returned action is not used.
        m_C.desc.callback->onShapeHit(report);
    }

private:
    NxControllerImpl& m_C;
    NxU32 m_Groups;
    std::vector<NxShape*> m_Touched;
};
}  // namespace

void NxController::move(const NxVec3& displacement, NxU32 activeGroups, NxReal minDistance, NxU32& collisionFlags, NxReal,
                        const void*)
{
    NxControllerImpl& c = *m_Impl;
    collisionFlags = 0;
    const NxReal moveLength = Length(displacement);
    // Too short a move leaves the position untouched and the flags at 0. A zero displacement gets
    // past this when minDistance is 0, hence the guard on the division below.
    if (moveLength < minDistance)
        return;
    const NxVec3 direction = moveLength > 0 ? Scale(displacement, 1 / moveLength) : NxVec3{0, 0, 0};
    Mover mover(c, activeGroups);
    const NxVec3 start = c.Position();
    const NxVec3 side = {displacement.x, 0, displacement.z};
    const bool sideways = Length(side) > 1e-7f;
    // A purely vertical move gets no step lift, so a standing or falling capsule is not raised
    // first.
    const NxReal stepUp = sideways ? c.desc.stepOffset : 0;
    NxVec3 at = start;
    nxdetail::SweepHit hit;

    // Up: the move's upward part and the step offset.
    const NxReal up = std::max(displacement.y, 0.0f) + stepUp;
    NxReal climbed = 0;
    if (up > 0)
    {
        const NxReal before = at.y;
        // A ceiling met only because of the step lift is not reported as a touch above.
        if (mover.Sweep(at, NxVec3{0, up, 0}, direction, moveLength, hit) && displacement.y > 0)
            collisionFlags |= NXCC_COLLISION_UP;
        // Only the lift is given back by the down pass, not the requested rise. With
        // displacement.y 0.2 and a step of 0.5, a free rise of 0.7 gives climbed 0.5 and a net
        // 0.2; a ceiling that stops the rise at 0.3 gives climbed 0.3 and a net 0.
        climbed = std::min(at.y - before, stepUp);
    }

    // Sideways, sliding along what is touched; a surface too steep to walk counts as upright.
    NxVec3 remaining = side;
    for (int i = 0; i < 4 && Length(remaining) > 1e-7f; ++i)
    {
        const NxVec3 from = at;
        if (!mover.Sweep(at, remaining, direction, moveLength, hit))
            break;
        NxVec3 normal = hit.normal;
        if (normal.y < c.desc.slopeLimit)
        {
            collisionFlags |= NXCC_COLLISION_SIDES;
            // Flattening the normal keeps the slide from carrying the capsule up a steep face.
            // Walkable surfaces keep their full normal, so the slide follows the slope upwards.
            normal.y = 0;
            const NxReal n = Length(normal);
            // A normal that was almost vertical, as under an overhang, leaves no horizontal
            // direction to slide along.
            if (n <= 1e-6f)
                break;
            normal = Scale(normal, 1 / n);
        }
        const NxVec3 moved = {at.x - from.x, at.y - from.y, at.z - from.z};
        NxVec3 left = {remaining.x - moved.x, remaining.y - moved.y, remaining.z - moved.z};
        // Removes the part of the unused motion that runs along the normal. With (0.6, 0, 0) left
        // and a wall normal of (-0.6, 0, 0.8) the dot product is -0.36 and (0.384, 0, 0.288)
        // remains, parallel to the wall.
        left = Add(left, Scale(normal, -Dot(left, normal)));
        remaining = left;
    }

    // Down: the move's downward part and the climbed step.
    const NxReal down = std::max(-displacement.y, 0.0f) + climbed;
    if (down > 0 && mover.Sweep(at, NxVec3{0, -down, 0}, direction, moveLength, hit))
    {
        if (hit.normal.y > 0)
            collisionFlags |= NXCC_COLLISION_DOWN;
        // Edges of steps lower than the step offset are stood on whatever their normal.
        const NxReal bottom = start.y - c.desc.height * 0.5f - c.desc.radius;
        // The height limit is measured from the capsule's bottom at the start, not after the
        // climb. A centre at y 1 with height 1 and radius 0.3 puts the bottom at 0.2, so with a
        // step of 0.5 only steep contacts above 0.7 undo the move.
        if (sideways && hit.normal.y < c.desc.slopeLimit && hit.point.y > bottom + c.desc.stepOffset)
        {
            // Too steep to stand on: the sideways part is undone, the vertical one kept.
            at = start;
            collisionFlags &= ~NXCC_COLLISION_DOWN;
            // Repeats the vertical part alone, without the step lift. Side flags and shape reports
            // from the undone passes stand.
            if (displacement.y != 0 && mover.Sweep(at, NxVec3{0, displacement.y, 0}, direction, moveLength, hit))
                collisionFlags |= displacement.y < 0 ? NXCC_COLLISION_DOWN : NXCC_COLLISION_UP;
        }
    }
    c.Place(at);
}

// Places the capsule directly, without a sweep, so nothing stops it and no hits are reported.
bool NxController::setPosition(const NxExtendedVec3& position)
{
    m_Impl->Place(NxVec3{(NxReal)position.x, (NxReal)position.y, (NxReal)position.z});
    return true;
}

const NxExtendedVec3& NxController::getPosition() const
{
    return m_Impl->position;
}

const NxExtendedVec3& NxController::getFilteredPosition() const
{
    return m_Impl->position;
}

NxActor* NxController::getActor() const
{
    return m_Impl->actor;
}

bool NxController::setRadius(NxReal radius)
{
    // Written as a negation so that NaN is refused as well.
    if (!(radius > 0))
        return false;
    m_Impl->desc.radius = radius;
    // Sweeps read the descriptor while the scene sees the actor's shape, so both must change
    // together. Shape 0 is the capsule given to createActor.
    m_Impl->actor->getShapes()[0]->setRadius(radius);
    return true;
}

NxReal NxController::getRadius() const
{
    return m_Impl->desc.radius;
}

// The centre stays in place, so the capsule grows both ways: going from height 1 to 2 lowers its
// bottom by 0.5.
bool NxController::setHeight(NxReal height)
{
    if (!(height > 0))
        return false;
    m_Impl->desc.height = height;
    m_Impl->actor->getShapes()[0]->setHeight(height);
    return true;
}

NxReal NxController::getHeight() const
{
    return m_Impl->desc.height;
}

void NxController::setCollision(bool enabled)
{
    m_Impl->collision = enabled;
}

// Nothing to refresh: each move sweeps the scene anew and keeps no contacts for the next one.
void NxController::reportSceneChanged() {}

NxController* NxControllerManager::createController(NxScene* scene, const NxCapsuleControllerDesc& desc)
{
    if (scene == nullptr || !desc.isValid())
        return nullptr;
    NxBodyDesc body;
    body.mass = 1;
    body.flags |= NX_BF_KINEMATIC;
    NxCapsuleShapeDesc capsule;
    capsule.radius = desc.radius;
    capsule.height = desc.height;
    NxActorDesc actorDesc;
    actorDesc.body = &body;
    actorDesc.shape = &capsule;
    actorDesc.globalPose.t = NxVec3{(NxReal)desc.position.x, (NxReal)desc.position.y, (NxReal)desc.position.z};
    // The actor is made before the controller's own record, so a refusal leaves nothing to undo.
    // The body and capsule descriptors are locals that must live through this call.
    NxActor* actor = scene->createActor(actorDesc);
    if (actor == nullptr)
        return nullptr;
    NxControllerImpl* impl = New<NxControllerImpl>();
    impl->manager = m_Impl;
    impl->scene = scene;
    impl->actor = actor;
    // The hit report is kept as a plain pointer and must outlive the controller.
    impl->desc = desc;
    impl->position = desc.position;
    impl->controller.userData = desc.userData;
    m_Impl->controllers.push_back(impl);
    return &impl->controller;
}

void NxControllerManager::releaseController(NxController& controller)
{
    auto& all = m_Impl->controllers;
    auto at = std::find(all.begin(), all.end(), controller.impl());
    // A controller that is not in this manager's list is left alone.
    if (at == all.end())
        return;
    all.erase(at);
    // Needs the scene still alive, and must come before the Delete, which frees the record holding
    // both pointers and the controller itself.
    controller.impl()->scene->releaseActor(*controller.impl()->actor);
    Delete(controller.impl());
}

NxU32 NxControllerManager::getNbControllers() const
{
    return (NxU32)m_Impl->controllers.size();
}

NxControllerManager* NxCreateControllerManager(NxUserAllocator*)
{
    return &New<NxControllerManagerImpl>()->manager;
}

void NxReleaseControllerManager(NxControllerManager* manager)
{
    if (manager == nullptr)
        return;
    // Each release takes its entry off the list, which ends the loop; working from the back means
    // no entries have to shift.
    while (!manager->impl()->controllers.empty())
        manager->releaseController(manager->impl()->controllers.back()->controller);
    Delete(manager->impl());
}

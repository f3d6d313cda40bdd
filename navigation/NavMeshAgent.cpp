/*
 * Ties a game object to a member of the navigation crowd. Settings and destinations go from the
 * component to the crowd, while the member's position and velocity come back and are written to
 * the transform. BeforeTransformSync settles stopping, resuming and repathing, and SyncTransform
 * does the writing. Transform changes made elsewhere arrive through OnTransformChanged and are
 * passed to the crowd. A member slot of -1 means the agent is not in the crowd, and the methods
 * that need a member check for it first.
 */
#include "navigation/NavMeshAgent.h"

#include <cmath>

#include "core/EngineClasses.h"
#include "core/GameManager.h"
#include "core/GameObject.h"
#include "core/MessageHandler.h"
#include "core/Transform.h"
#include "foundation/Log.h"
#include "navigation/NavMeshLayers.h"
#include "navigation/NavMeshManager.h"
#include "render/renderers/BoundsQueries.h"

namespace
{
// Null while there is no navigation manager, so callers test the result before use.
dtCrowdSystem* Crowd()
{
    NavMeshManager* manager = GetNavMeshManager();
    return manager ? manager->GetCrowd() : nullptr;
}

void OnTransformChangedMessage(void* receiver, int, MessageData& data)
{
    static_cast<NavMeshAgent*>(receiver)->OnTransformChanged(data.GetInt());
}

// The agent's "OnTransformChanged" support bit, switched off while its own write notifies.
struct TransformChangedMute
{
    size_t bit = 0;
    bool was = false;
    MessageHandlerTable* table = GetMessageHandlerTable();
    TransformChangedMute()
    {
        // Without a table, a registered message index or a column for this class there is no bit
        // to switch; clearing the pointer makes the destructor do nothing.
        if (!table || kTransformChanged.GetIndex() < 0 || NavMeshAgent::kClassID >= table->classCount)
        {
            table = nullptr;
            return;
        }
        // The bits form one row of classCount entries per message: message index 2, 300 classes
        // and class ID 100 give bit 700. The bit belongs to the class and not to one agent, so the
        // mute should span no more than the notification itself.
        bit = (size_t)kTransformChanged.GetIndex() * table->classCount + NavMeshAgent::kClassID;
        was = table->supportBits.Test(bit);
        table->supportBits.Reset(bit);
    }
    ~TransformChangedMute()
    {
        // Puts back the earlier value instead of setting the bit, so a class that was already
        // muted stays muted.
        if (table)
            table->supportBits.Set(bit, was);
    }
};

const float kInfinity = INFINITY;
}  // namespace

// The starting values are markers: -1 for no crowd slot and no manager index, all bits set for no
// target polygon, and an infinite heading for one still to be read from the transform.
NavMeshAgent::NavMeshAgent(MemoryLabel label, ObjectCreationMode mode)
    : Super(label, mode), m_MemberSlot(-1), m_ManagerIndex(-1), m_TargetPoly((dtPolyReference)-1),
      m_RequestedDestination(kInfinity, kInfinity, kInfinity), m_SteeringTarget(kInfinity, kInfinity, kInfinity),
      m_Heading(kInfinity), m_Flags(kUpdatePosition | kUpdateRotation)
{
    ResetDefaults();
}

NavMeshAgent::~NavMeshAgent()
{
    RemoveFromCrowd();
    if (NavMeshManager* manager = GetNavMeshManager())
        manager->UnregisterAgent(*this);
}

void NavMeshAgent::ResetDefaults()
{
    m_Radius = 0.5f;
    m_Speed = 3.5f;
    m_Acceleration = 8.0f;
    avoidancePriority = 50;
    m_AngularSpeed = 120.0f;
    m_StoppingDistance = 0.0f;
    m_AutoTraverseOffMeshLink = true;
    m_AutoBraking = true;
    m_AutoRepath = true;
    m_Height = 2.0f;
    m_BaseOffset = 0.0f;
    m_WalkableMask = 0xFFFFFFFFu;
    m_ObstacleAvoidanceType = 4;
}

void NavMeshAgent::Reset()
{
    Super::Reset();
    AABB box;
    Quarn::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject && CalculateLocalAABB(*gameObject, box))
    {
        const Vector3f c = box.GetCenter(), e = box.GetExtent();
        m_Radius = std::fmax(std::fmax(c.x + e.x, c.z + e.z), 1e-5f);
        m_Height = std::fmax(2.0f * (c.y + e.y), 1e-5f);
        m_BaseOffset = c.y + e.y;
    }
    else
    {
        m_Radius = 0.5f;
        m_Height = 2.0f;
        m_BaseOffset = 0.0f;
    }
    UpdateParams();
    // Called for its side effect: an agent already in the crowd has its object moved to suit the
    // new offset.
    SetBaseOffset(m_BaseOffset);
}

// Brings loaded or scripted values into range: priority 0 to 99, speed 0 to 1e15, and a radius and
// height that stay above zero. The avoidance type is clamped later, in MakeMemberParams.
void NavMeshAgent::CheckConsistency()
{
    Super::CheckConsistency();
    avoidancePriority = avoidancePriority < 0 ? 0 : (avoidancePriority > 99 ? 99 : avoidancePriority);
    m_Speed = m_Speed < 0.0f ? 0.0f : (m_Speed > 1e15f ? 1e15f : m_Speed);
    m_StoppingDistance = std::fmax(m_StoppingDistance, 0.0f);
    m_Acceleration = std::fmax(m_Acceleration, 0.0f);
    m_AngularSpeed = std::fmax(m_AngularSpeed, 0.0f);
    m_Height = std::fmax(m_Height, 1e-5f);
    m_Radius = std::fmax(m_Radius, 1e-5f);
}

void NavMeshAgent::OnAfterLoad(AwakeFromLoadMode mode)
{
    Super::OnAfterLoad(mode);
    UpdateParams();
}

Transform* NavMeshAgent::GetTransformPtr() const
{
    Quarn::GameObject* gameObject = GetGameObjectPtr();
    return gameObject ? static_cast<Transform*>(Quarn::FindComponentOfClass(*gameObject, kTransformClassID)) : nullptr;
}

// World position of the point m_BaseOffset below the origin in local space. The transform's scale
// and rotation apply, so an upright object with offset 1 and a y scale of 2 has its foot 2 units
// down. Without a transform the result is the world origin.
Vector3f NavMeshAgent::FootPoint()
{
    Transform* transform = GetTransformPtr();
    return transform ? transform->TransformPoint(Vector3f(0.0f, -m_BaseOffset, 0.0f)) : Vector3f(0, 0, 0);
}

dtMemberParams NavMeshAgent::MakeMemberParams()
{
    Vector3f scale(1, 1, 1);
    if (Transform* transform = GetTransformPtr())
        scale = transform->GetLossyScale();
    // The crowd takes a single radius, so the wider horizontal axis decides: scale (2, 1, -3) with
    // radius 0.5 gives 1.5. Absolute values keep mirrored objects at a positive size.
    const float sh = std::fmax(std::fabs(scale.x), std::fabs(scale.z));
    const float sv = std::fabs(scale.y);
    dtMemberParams p = {};
    p.radius = std::fmax(sh * m_Radius, 1e-5f);
    p.height = std::fmax(sv * m_Height, 1e-5f);
    p.maxAcceleration = m_Acceleration;
    p.maxSpeed = m_Speed;
    // The crowd's scale runs the other way: 0 here becomes 99 there, and 50 becomes 49.
    p.priority = 99 - avoidancePriority;
    // The crowd keeps five sampler sets; a quality past them names the last.
    p.samplerQuality = (uint8_t)(m_ObstacleAvoidanceType < 0 ? 0 : (m_ObstacleAvoidanceType > 4 ? 4 : m_ObstacleAvoidanceType));
    p.includeMask = m_WalkableMask;
    p.updateFlags = (uint8_t)((m_ObstacleAvoidanceType != 0 ? kDtMemberAvoidance : 0) |
                              (m_AutoTraverseOffMeshLink ? kDtMemberAutoTraverse : 0) |
                              (m_AutoBraking ? kDtMemberBraking : 0));
    return p;
}

// Clamps the fields even when the agent is not in the crowd; a member then gets the whole
// parameter set again.
void NavMeshAgent::UpdateParams()
{
    CheckConsistency();
    dtCrowdSystem* crowd = Crowd();
    if (crowd && m_MemberSlot >= 0)
        crowd->UpdateMemberParams(m_MemberSlot, MakeMemberParams());
}

void NavMeshAgent::SetBaseOffset(float value)
{
    m_BaseOffset = value;
    dtCrowdSystem* crowd = Crowd();
    Transform* transform = GetTransformPtr();
    // The member's position stays and the object moves, so that the foot at the new offset lands
    // on the member again. When position updates are off, only the stored offset changes.
    if (crowd && m_MemberSlot >= 0 && (m_Flags & kUpdatePosition) && transform)
    {
        const float* p = crowd->GetMember(m_MemberSlot)->pos;
        transform->MoveLocalPointTo(Vector3f(0.0f, -m_BaseOffset, 0.0f), Vector3f(p[0], p[1], p[2]));
    }
}

void NavMeshAgent::SetUpdatePosition(bool on)
{
    const bool was = (m_Flags & kUpdatePosition) != 0;
    if (was == on)
        return;
    m_Flags = on ? (m_Flags | kUpdatePosition) : (m_Flags & ~kUpdatePosition);
    dtCrowdSystem* crowd = Crowd();
    // While updates were off the object and its member may have drifted apart. The crowd is given
    // the object's foot point, so that the next sync does not pull the object back to the old
    // member position.
    if (on && crowd && m_MemberSlot >= 0)
    {
        const Vector3f foot = FootPoint();
        crowd->MoveIdleMember(m_MemberSlot, &foot.x);
    }
}

void NavMeshAgent::SetUpdateRotation(bool on)
{
    m_Flags = on ? (m_Flags | kUpdateRotation) : (m_Flags & ~kUpdateRotation);
}

// Only records the request; BeforeTransformSync passes it to the crowd and drops a rotation hold
// that has no stop request with it.
void NavMeshAgent::Stop(bool holdRotation)
{
    m_Flags |= kStopRequest;
    if (holdRotation)
        m_Flags |= kRotationHold;
}

void NavMeshAgent::Resume() { m_Flags &= ~(kStopRequest | kRotationHold); }

// Does nothing outside play or when the agent already has a slot, so repeated calls do not add a
// second member.
void NavMeshAgent::AddToCrowd()
{
    if (!IsApplicationPlaying() || m_MemberSlot >= 0)
        return;
    NavMeshManager* manager = GetNavMeshManager();
    dtCrowdSystem* crowd = manager ? manager->GetCrowd() : nullptr;
    if (!crowd || !manager->GetQuery())
    {
        LogMessage("Failed to create agent because there is no valid NavMesh", 0, "", __LINE__, kLogModeWarning,
                   GetInstanceID(), 0);
        return;
    }
    const Vector3f foot = FootPoint();
    if (!crowd->AddMember(&m_MemberSlot, &foot.x, MakeMemberParams()))
    {
        LogMessage("Failed to create agent because it is not close enough to the NavMesh", 0, "", __LINE__,
                   kLogModeWarning, GetInstanceID(), 0);
        return;
    }
    const dtCrowdMember* member = crowd->GetMember(m_MemberSlot);
    m_TargetPoly = member->corridor.GetFirstPoly();
    // The crowd may have placed the member away from the foot point, so both targets start at the
    // member's own position.
    m_SteeringTarget = m_RequestedDestination = Vector3f(member->pos[0], member->pos[1], member->pos[2]);
    m_Heading = kInfinity;
    float costs[NavMeshLayers::kLayerCount];
    NavMeshLayers* layers = GetNavMeshLayers();
    for (int i = 0; i < NavMeshLayers::kLayerCount; ++i)
        costs[i] = layers ? layers->GetLayerCost(i) : 1.0f;
    crowd->SetMemberAreaCosts(m_MemberSlot, costs, NavMeshLayers::kLayerCount);
}

void NavMeshAgent::RemoveFromCrowd()
{
    if (m_MemberSlot < 0)
        return;
    if (dtCrowdSystem* crowd = Crowd())
        crowd->RemoveMember(&m_MemberSlot);
    // Cleared here as well because the crowd may already be gone, in which case nothing else
    // resets the slot.
    m_MemberSlot = -1;
    m_TargetPoly = (dtPolyReference)-1;
}

void NavMeshAgent::AddToManager()
{
    NavMeshManager* manager = GetNavMeshManager();
    // Registration comes first and does not depend on joining the crowd: an agent that finds no
    // mesh now stays registered, and OnMeshChanged tries again.
    if (manager && m_ManagerIndex < 0)
        manager->RegisterAgent(*this);
    AddToCrowd();
}

void NavMeshAgent::RemoveFromManager()
{
    RemoveFromCrowd();
    if (NavMeshManager* manager = GetNavMeshManager())
        manager->UnregisterAgent(*this);
}

bool NavMeshAgent::SetDestination(const Vector3f& point)
{
    dtCrowdSystem* crowd = Crowd();
    if (!crowd || m_MemberSlot < 0)
    {
        LogMessage("\"SetDestination\" can only be called on an active agent that has been placed on a NavMesh.", 0,
                   "", __LINE__, kLogModeError, GetInstanceID(), 0);
        return false;
    }
    // Stored before the search, so a point that fails now can be tried again by the automatic
    // repath. The pending flag also stays set after success, which lets a later repath reuse the
    // point.
    m_RequestedDestination = point;
    m_Flags |= kDestinationPending;
    float snapped[3];
    const dtPolyReference ref =
        crowd->GetQuery()->FindClosestPoly(&point.x, crowd->GetExtents(), crowd->GetMemberFilter(m_MemberSlot), snapped);
    if (!ref)
        return false;
    int accepted;
    // A new or unset target polygon needs a full move request, and so does the same polygon when
    // the corridor is stale. Otherwise the target has just moved within its polygon, and adjusting
    // the existing route is enough.
    if (m_TargetPoly == (dtPolyReference)-1 || m_TargetPoly == 0 || ref != m_TargetPoly)
    {
        accepted = crowd->RequestMoveTarget(m_MemberSlot, ref, snapped);
        m_TargetPoly = ref;
    }
    else if (crowd->GetMember(m_MemberSlot)->corridor.IsStale())
        accepted = crowd->RequestMoveTarget(m_MemberSlot, ref, snapped);
    else
        accepted = crowd->RequestTargetAdjust(m_MemberSlot, m_TargetPoly, snapped);
    if (!accepted)
        return false;
    m_SteeringTarget = Vector3f(snapped[0], snapped[1], snapped[2]);
    // An accepted destination ends a stop and turns position updates back on. OnMeshChanged saves
    // and restores both around its own call.
    if (m_Flags & kStopRequest)
    {
        m_Flags &= ~kStopRequest;
        SetUpdatePosition(true);
    }
    return true;
}

float NavMeshAgent::GetRemainingDistance()
{
    dtCrowdSystem* crowd = Crowd();
    if (!crowd || m_MemberSlot < 0)
    {
        LogMessage("\"GetRemainingDistance\" can only be called on an active agent that has been placed on a NavMesh.",
                   0, "", __LINE__, kLogModeError, GetInstanceID(), 0);
        return kInfinity;
    }
    return crowd->GetRemainingDistance(m_MemberSlot);
}

void NavMeshAgent::BeforeTransformSync()
{
    dtCrowdSystem* crowd = Crowd();
    if (!crowd || m_MemberSlot < 0)
        return;
    const float d = crowd->GetRemainingDistance(m_MemberSlot);
    const dtCrowdMember* m = crowd->GetMember(m_MemberSlot);
    const bool targetSet = m_TargetPoly != (dtPolyReference)-1 && m_TargetPoly != 0;
    // On a link or waiting counts as being on the way; a walking member must also have a corner to
    // steer to, so a short distance without a route is not taken as arrival.
    const bool reachable = targetSet && (m->state == kDtMemberOnLink || m->state == kDtMemberWaiting ||
                                         (m->state == kDtMemberWalking && m->cornerCount > 0));
    // The comparison is strict: with a stopping distance of 2, a remaining 1.5 counts as arrived
    // and exactly 2 does not.
    if (d < m_StoppingDistance && reachable)
        m_Flags |= kArrived;
    else
        m_Flags &= ~kArrived;
    if (!(m_Flags & kStopRequest))
        m_Flags &= ~kRotationHold;
    if (m_Flags & (kArrived | kStopRequest))
        crowd->StopMember(m_MemberSlot);
    else
        crowd->ResumeMember(m_MemberSlot);
    if (m_AutoRepath && (m_Flags & kDestinationPending))
    {
        const dtRouteCorridor& c = m->corridor;
        // Plan again when the corridor is invalid, or when a partial, stale route has been walked
        // to within one radius of its end. A member on a link is left to finish it.
        if (!c.IsValid() ||
            (m->state != kDtMemberOnLink && c.IsPartial() && c.IsStale() && d <= m->params.radius))
        {
            // Forgetting the polygon forces a full move request; finding the same one again could
            // otherwise end in a mere adjustment.
            m_TargetPoly = (dtPolyReference)-1;
            SetDestination(m_RequestedDestination);
        }
    }
}

void NavMeshAgent::SyncTransform(float dt)
{
    dtCrowdSystem* crowd = Crowd();
    Transform* transform = GetTransformPtr();
    if (!crowd || m_MemberSlot < 0 || !transform)
        return;
    const dtCrowdMember* m = crowd->GetMember(m_MemberSlot);
    int changed = 0;
    if (m_Flags & kUpdatePosition)
    {
        // The object's origin sits m_BaseOffset above the foot point, in the object's own frame.
        const Vector3f foot = FootPoint();
        const Vector3f target(m->pos[0], m->pos[1], m->pos[2]);
        // Moves the origin by the foot's error, which keeps the offset between them: origin y 1,
        // foot y 0 and member y 0.2 put the origin at 1.2. The write is silent because one
        // notification at the end covers position and rotation.
        transform->SetPositionSilent(transform->GetPosition() + (target - foot));
        changed |= kPositionChanged;
    }
    if ((m_Flags & kUpdateRotation) && !(m_Flags & kRotationHold))
    {
        if (!std::isfinite(m_Heading))
        {
            const Quaternionf q = transform->GetRotation();
            // The x and z parts of the rotated forward axis. The heading is measured from +z
            // towards +x, so a quarter turn about y gives (1, 0) and pi/2.
            const float fx = 2.0f * (q.x * q.z + q.w * q.y);
            const float fz = 1.0f - 2.0f * (q.x * q.x + q.y * q.y);
            m_Heading = std::atan2(fx, fz);
        }
        const float* v = m->velocity;
        const float speedSq = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
        // Below about 0.03 units per second the direction of the velocity means little, so the
        // heading is kept.
        if (speedSq > 0.001f)
        {
            float delta = std::atan2(v[0], v[2]) - m_Heading;
            // Wraps into (-pi, pi] to turn the short way round: from 170 to -170 degrees the raw
            // -340 becomes +20.
            while (delta > (float)M_PI)
                delta -= 2.0f * (float)M_PI;
            while (delta <= -(float)M_PI)
                delta += 2.0f * (float)M_PI;
            const float turn = m_AngularSpeed / 360.0f * 2.0f * (float)M_PI;
            const float magnitude = std::fabs(delta);
            // The turn rate eases off near the goal. At 120 degrees (2.09 radians) per second and
            // speed 3, an error of 0.1 turns at 0.1 * 4 = 0.4 radians per second, while an error
            // of 1 is held to 2.09.
            float step = dt * std::fmin(turn, magnitude * (std::sqrt(speedSq) + 1.0f));
            // With a long frame the step could pass the goal, so it is cut to the remaining angle.
            step = std::fmin(step, magnitude);
            m_Heading += delta < 0.0f ? -step : step;
        }
        // Built from the heading alone, so pitch and roll are removed.
        transform->SetRotationSilent(Quaternionf(0.0f, std::sin(m_Heading * 0.5f), 0.0f, std::cos(m_Heading * 0.5f)));
        changed |= kRotationChanged;
    }
    if (changed)
    {
        // Otherwise this agent's own handler would treat the write as an outside move, shifting
        // the member and discarding the heading.
        TransformChangedMute mute;
        transform->SendTransformChanged(changed);
    }
}

void NavMeshAgent::OnTransformChanged(int changes)
{
    dtCrowdSystem* crowd = Crowd();
    if (!crowd || m_MemberSlot < 0)
        return;
    if (changes & kPositionChanged)
    {
        const Vector3f foot = FootPoint();
        crowd->MoveIdleMember(m_MemberSlot, &foot.x);
    }
    if (changes & kRotationChanged)
        m_Heading = kInfinity;
    if (changes & kScaleChanged)
        UpdateParams();
}

void NavMeshAgent::OnMeshChanged()
{
    dtCrowdSystem* crowd = Crowd();
    if (m_MemberSlot < 0)
    {
        // An agent that could not join earlier gets another chance now that the mesh has changed.
        if (IsAddedToManager())
            AddToCrowd();
        return;
    }
    // The polygon reference belongs to the old mesh, so it is dropped before anything compares
    // against it.
    m_TargetPoly = (dtPolyReference)-1;
    if (!crowd || !crowd->ReplaceMember(m_MemberSlot))
    {
        RemoveFromCrowd();
        return;
    }
    // SetDestination clears a stop request and enables position updates; both are saved here so
    // that a change of mesh does not set a stopped agent moving.
    const uint8_t stop = m_Flags & kStopRequest;
    const bool updatePosition = (m_Flags & kUpdatePosition) != 0;
    if (m_AutoRepath && (m_Flags & kDestinationPending))
        SetDestination(m_RequestedDestination);
    m_Flags = (uint8_t)((m_Flags & ~kStopRequest) | stop);
    SetUpdatePosition(updatePosition);
}

void NavMeshAgent::InitializeClass()
{
    // The parameter kind has to match the handler, which reads the change flags with GetInt.
    RegisterMessageHandler(kClassID, kTransformChanged, &OnTransformChangedMessage, kIntMessageParameter);
}

QUARN_IMPLEMENT_SERIALIZE(NavMeshAgent)
QUARN_IMPLEMENT_MODULE_ENGINE_CLASS(NavMeshAgent, "NavMeshAgent", kBehaviourClassID, &NavMeshAgent::InitializeClass,
                                    nullptr, nullptr);

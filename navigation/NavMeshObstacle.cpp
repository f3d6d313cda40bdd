/*
 * Keeps an obstacle represented in the navigation system, either as a moving crowd obstacle or as
 * a carver that cuts the mesh. Transform and velocity messages update the crowd entry directly,
 * while for carving they only set change flags. The carving side can then ask NeedsCarve and fetch
 * the shape with GetCarveShape, which clears those flags. m_CrowdSlot and m_CarverSlot are -1 when
 * the obstacle has no such entry, and most methods test them before acting.
 */
#include "navigation/NavMeshObstacle.h"

#include <cmath>

#include "core/EngineClasses.h"
#include "core/GameManager.h"
#include "core/GameObject.h"
#include "core/MessageHandler.h"
#include "core/Transform.h"
#include "foundation/math/Matrix4x4.h"
#include "navigation/NavMeshManager.h"
#include "render/renderers/BoundsQueries.h"

namespace
{
dtCrowdSystem* ObstacleCrowd()
{
    NavMeshManager* manager = GetNavMeshManager();
    return manager ? manager->GetCrowd() : nullptr;
}

void OnObstacleTransformChanged(void* receiver, int, MessageData& data)
{
    static_cast<NavMeshObstacle*>(receiver)->OnTransformChanged(data.GetInt());
}

void OnVelocityChangedMessage(void* receiver, int, MessageData& data)
{
    // A message without a velocity is ignored and the stored one stays.
    if (const Vector3f* velocity = (const Vector3f*)data.data)
        static_cast<NavMeshObstacle*>(receiver)->OnVelocityChanged(*velocity);
}
}  // namespace

// Starting with kForceCarve makes the first NeedsCarve true, since no carve position has been
// recorded yet.
NavMeshObstacle::NavMeshObstacle(MemoryLabel label, ObjectCreationMode mode)
    : Super(label, mode), m_ManagerIndex(-1), m_CrowdSlot(-1), m_Velocity(0, 0, 0), m_LastCarvePosition(0, 0, 0),
      m_ChangeFlags(kForceCarve), m_CarverSlot(-1)
{
    ResetDefaults();
}

NavMeshObstacle::~NavMeshObstacle()
{
    RemoveFromCrowd();
    if (NavMeshManager* manager = GetNavMeshManager())
    {
        manager->UnregisterObstacle(*this);
        if (m_CarverSlot >= 0 && manager->GetCarving())
            manager->GetCarving()->RemoveCarver(m_CarverSlot);
    }
}

void NavMeshObstacle::ResetDefaults()
{
    m_Radius = 0.5f;
    m_Height = 2.0f;
    m_MoveThreshold = 0.0f;
    m_Carve = false;
}

void NavMeshObstacle::Reset()
{
    Super::Reset();
    AABB box;
    Quarn::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject && CalculateLocalAABB(*gameObject, box))
    {
        // Measures from the local origin to the positive sides of the box. Centre (0, 0, 0) with
        // extents (0.5, 1, 0.25) gives radius 0.5 and height 2.
        const Vector3f c = box.GetCenter(), e = box.GetExtent();
        SetRadius(std::fmax(c.x + e.x, c.z + e.z));
        SetHeight(2.0f * (c.y + e.y));
    }
    else
    {
        SetRadius(0.5f);
        SetHeight(2.0f);
    }
}

void NavMeshObstacle::CheckConsistency()
{
    Super::CheckConsistency();
    // fmax returns the other argument when one is NaN, so a NaN from loaded data also ends up at
    // the lower bound.
    m_Radius = std::fmax(m_Radius, 1e-5f);
    m_Height = std::fmax(m_Height, 1e-5f);
    m_MoveThreshold = std::fmax(m_MoveThreshold, 0.0f);
}

void NavMeshObstacle::OnAfterLoad(AwakeFromLoadMode mode)
{
    Super::OnAfterLoad(mode);
    // The carve mode comes first because it can take the obstacle out of the crowd or put it in;
    // the slot test below must see the result.
    if (m_ManagerIndex >= 0)
        UpdateCarveMode();
    if (m_CrowdSlot >= 0)
    {
        WriteCrowdPosition();
        WriteCrowdShape();
    }
}

Transform* NavMeshObstacle::GetTransformPtr() const
{
    Quarn::GameObject* gameObject = GetGameObjectPtr();
    return gameObject ? static_cast<Transform*>(Quarn::FindComponentOfClass(*gameObject, kTransformClassID)) : nullptr;
}

void NavMeshObstacle::GetCrowdShape(float& radius, float& height)
{
    Vector3f scale(1, 1, 1);
    if (Transform* transform = GetTransformPtr())
        scale = transform->GetLossyScale();
    // The crowd shape is upright and round, so the larger horizontal scale wins and signs are
    // dropped. Scale (2, 3, -4) with radius 0.5 and height 2 gives radius 2 and height 6.
    radius = std::fmax(std::fabs(scale.x), std::fabs(scale.z)) * m_Radius;
    height = std::fabs(scale.y) * m_Height;
}

void NavMeshObstacle::WriteCrowdPosition()
{
    dtCrowdSystem* crowd = ObstacleCrowd();
    Transform* transform = GetTransformPtr();
    if (!crowd || m_CrowdSlot < 0 || !transform)
        return;
    const Vector3f p = transform->GetPosition();
    // Passes the address of x as an array of three floats, which relies on x, y and z lying next
    // to each other in Vector3f.
    crowd->SetObstaclePosition(m_CrowdSlot, &p.x);
}

void NavMeshObstacle::WriteCrowdShape()
{
    dtCrowdSystem* crowd = ObstacleCrowd();
    if (!crowd || m_CrowdSlot < 0)
        return;
    float radius, height;
    GetCrowdShape(radius, height);
    crowd->SetObstacleShape(m_CrowdSlot, radius, height);
}

void NavMeshObstacle::SetRadius(float value)
{
    m_Radius = std::fmax(value, 1e-5f);
    WriteCrowdShape();
}

void NavMeshObstacle::SetHeight(float value)
{
    m_Height = std::fmax(value, 1e-5f);
    WriteCrowdShape();
}

void NavMeshObstacle::SetCarve(bool carve)
{
    m_Carve = carve;
    UpdateCarveMode();
}

// Does nothing outside play mode or when a slot is already held, so it can be called repeatedly.
void NavMeshObstacle::AddToCrowd()
{
    if (!IsApplicationPlaying() || m_CrowdSlot >= 0)
        return;
    NavMeshManager* manager = GetNavMeshManager();
    dtCrowdSystem* crowd = manager ? manager->GetCrowd() : nullptr;
    if (!crowd || !manager->GetQuery() || !crowd->AddObstacle(&m_CrowdSlot))
        return;
    WriteCrowdPosition();
    WriteCrowdShape();
    // The velocity may have arrived while the obstacle was out of the crowd; a new entry has to be
    // given the stored value.
    crowd->SetObstacleVelocity(m_CrowdSlot, &m_Velocity.x);
}

void NavMeshObstacle::RemoveFromCrowd()
{
    if (m_CrowdSlot < 0)
        return;
    if (dtCrowdSystem* crowd = ObstacleCrowd())
        crowd->RemoveObstacle(&m_CrowdSlot);
    // Cleared even when the crowd is already gone, so that a stale slot is not used with a later
    // crowd.
    m_CrowdSlot = -1;
}

// Brings the obstacle in line with m_Carve. Turning carving on registers a carver and leaves the
// crowd; turning it off does the reverse. The slot tests make a call without a change of mode
// harmless, though it still asks for a new carve.
void NavMeshObstacle::UpdateCarveMode()
{
    NavMeshManager* manager = GetNavMeshManager();
    NavMeshCarving* carving = manager ? manager->GetCarving() : nullptr;
    if (!carving)
        return;
    if (m_Carve)
    {
        if (m_CarverSlot < 0)
        {
            carving->AddCarver(*this);
            RemoveFromCrowd();
        }
    }
    else if (m_CarverSlot >= 0)
    {
        carving->RemoveCarver(m_CarverSlot);
        AddToCrowd();
    }
    m_ChangeFlags |= kForceCarve;
}

void NavMeshObstacle::AddToManager()
{
    NavMeshManager* manager = GetNavMeshManager();
    if (manager && m_ManagerIndex < 0)
        manager->RegisterObstacle(*this);
    // Joins the crowd first; for a carving obstacle UpdateCarveMode then takes it out again.
    AddToCrowd();
    UpdateCarveMode();
}

void NavMeshObstacle::RemoveFromManager()
{
    // Comes before the manager test so that the slot is cleared even when no manager is left.
    RemoveFromCrowd();
    NavMeshManager* manager = GetNavMeshManager();
    if (!manager)
        return;
    manager->UnregisterObstacle(*this);
    if (m_CarverSlot >= 0 && manager->GetCarving())
        manager->GetCarving()->RemoveCarver(m_CarverSlot);
}

// A forced carve skips the distance test. Otherwise the obstacle must have moved farther than the
// threshold since the last carve, not since the last frame, so slow movement adds up.
bool NavMeshObstacle::NeedsCarve() const
{
    if (m_ChangeFlags & kForceCarve)
        return true;
    if (!(m_ChangeFlags & kMoved))
        return false;
    Transform* transform = GetTransformPtr();
    if (!transform)
        return false;
    const Vector3f d = transform->GetPosition() - m_LastCarvePosition;
    // Compares squares to avoid a root. With a threshold of 0.5, a move of 0.6 counts (0.36 >
    // 0.25) and one of 0.4 does not (0.16). The test is strict, so a threshold of 0 still needs a
    // real move.
    return d.x * d.x + d.y * d.y + d.z * d.z > m_MoveThreshold * m_MoveThreshold;
}

// More than a getter: it records the position and clears the flags, so a caller that drops the
// shape loses the pending carve.
void NavMeshObstacle::GetCarveShape(CarveShape& shape)
{
    Transform* transform = GetTransformPtr();
    Quarn::GameObject* gameObject = GetGameObjectPtr();
    Matrix4x4f m;
    if (transform)
        m = transform->GetLocalToWorldMatrix();
    else
        m.SetIdentity();
    for (int i = 0; i < 16; ++i)
        shape.matrix[i] = m.m_Data[i];
    AABB box;
    if (gameObject && CalculateLocalAABB(*gameObject, box))
    {
        // The extents are in local space; the matrix copied above carries position, rotation and
        // scale.
        const Vector3f e = box.GetExtent();
        shape.extents[0] = e.x, shape.extents[1] = e.y, shape.extents[2] = e.z;
    }
    else
    {
        shape.extents[0] = m_Radius, shape.extents[1] = m_Height, shape.extents[2] = m_Radius;
    }
    m_LastCarvePosition = transform ? transform->GetPosition() : Vector3f(0, 0, 0);
    m_ChangeFlags = 0;
}

void NavMeshObstacle::OnTransformChanged(int changes)
{
    // A rotation forces a carve whatever the distance, as NeedsCarve measures position only.
    // Overwriting kMoved loses nothing because the force flag is tested first; the other branch
    // uses |= to keep a force still pending.
    if (changes & kRotationChanged)
        m_ChangeFlags = kForceCarve;
    else
        m_ChangeFlags |= kMoved;
    if (m_CrowdSlot < 0)
        return;
    if (changes & kPositionChanged)
        WriteCrowdPosition();
    if (changes & kScaleChanged)
        WriteCrowdShape();
}

void NavMeshObstacle::OnVelocityChanged(const Vector3f& velocity)
{
    // Stored before the slot test so that AddToCrowd can hand it over later.
    m_Velocity = velocity;
    if (dtCrowdSystem* crowd = ObstacleCrowd())
        if (m_CrowdSlot >= 0)
            crowd->SetObstacleVelocity(m_CrowdSlot, &m_Velocity.x);
}

void NavMeshObstacle::InitializeClass()
{
    // Handlers are registered for this class ID, which is what lets them cast the receiver to
    // NavMeshObstacle without a check.
    RegisterMessageHandler(kClassID, kTransformChanged, &OnObstacleTransformChanged, kIntMessageParameter);
    RegisterMessageHandler(kClassID, kDidVelocityChange, &OnVelocityChangedMessage, kVelocityMessageParameter);
}

QUARN_IMPLEMENT_SERIALIZE(NavMeshObstacle)
QUARN_IMPLEMENT_MODULE_ENGINE_CLASS(NavMeshObstacle, "NavMeshObstacle", kBehaviourClassID,
                                    &NavMeshObstacle::InitializeClass, nullptr, nullptr);

/*
 * Keeps an off-mesh connection in the level's runtime mesh in step with its component. Loading
 * either hands the settings to a baked connection or marks the link for a dynamic one, which
 * UpdateEachFrame later makes through RebuildDynamic, DropDynamic and CreateDynamic. m_DynamicRef
 * is zero while no dynamic connection is held, m_NeedsUpdate asks for a new one, and a negative
 * m_ManagerIndex means the link is not in the manager's list.
 */
#include "navigation/OffMeshLink.h"

#include "core/EngineClasses.h"
#include "core/GameObject.h"
#include "navigation/NavMeshManager.h"
#include "navigation/NavMeshSettings.h"
#include "navigation/runtime/RuntimeMesh.h"

namespace
{
dtRuntimeMesh* LevelMesh()
{
    NavMeshSettings* settings = GetNavMeshSettings();
    return settings ? settings->GetRuntimeMesh() : nullptr;
}

float DistanceSq(const Vector3f& a, const float* b)
{
    const float dx = a.x - b[0], dy = a.y - b[1], dz = a.z - b[2];
    return dx * dx + dy * dy + dz * dz;
}
}  // namespace

OffMeshLink::OffMeshLink(MemoryLabel label, ObjectCreationMode mode)
    : Super(label, mode), m_NavMeshLayer(0), m_DtPolyRef(0), m_CostOverride(-1.0f), m_BiDirectional(true),
      m_Activated(true), m_AutoUpdatePositions(false), m_ManagerIndex(-1), m_DynamicRef(0), m_NeedsUpdate(0)
{
}

OffMeshLink::~OffMeshLink() { DropDynamic(true); }

void OffMeshLink::OnAfterLoad(AwakeFromLoadMode mode)
{
    Super::OnAfterLoad(mode);
    NavMeshManager* manager = GetNavMeshManager();
    if (m_DtPolyRef == 0 || m_AutoUpdatePositions)
    {
        // Only a request is stored here; the connection waits for RebuildDynamic, which also
        // checks that the object is active.
        m_NeedsUpdate = 1;
        if (manager && m_ManagerIndex < 0)
            manager->RegisterOffMeshLink(*this);
        return;
    }
    // A baked connection controlled in place: a stale reference takes no user value, and then
    // neither cost nor activation.
    DropDynamic(true);
    NavMeshSettings* settings = GetNavMeshSettings();
    if (settings && settings->SetOffMeshUserValue(m_DtPolyRef, (uint32_t)GetInstanceID()))
    {
        settings->SetOffMeshCost(m_DtPolyRef, m_CostOverride);
        settings->SetOffMeshActive(m_DtPolyRef, m_Activated ? 1 : 0);
    }
}

void OffMeshLink::AddToManager()
{
    if (m_DtPolyRef != 0)
    {
        if (NavMeshSettings* settings = GetNavMeshSettings())
            settings->SetOffMeshActive(m_DtPolyRef, m_Activated ? 1 : 0);
    }
    else
        RebuildDynamic();
}

void OffMeshLink::RemoveFromManager()
{
    if (m_DtPolyRef != 0)
        if (NavMeshSettings* settings = GetNavMeshSettings())
            settings->SetOffMeshActive(m_DtPolyRef, m_Activated ? 1 : 0);
    DropDynamic(true);
}

void OffMeshLink::DropDynamic(bool unregister)
{
    if (unregister && m_ManagerIndex >= 0)
        if (NavMeshManager* manager = GetNavMeshManager())
            manager->UnregisterOffMeshLink(*this);
    if (m_DynamicRef != 0)
        if (dtRuntimeMesh* mesh = LevelMesh())
            mesh->RemoveDynamicOffMesh(m_DynamicRef);
    // Zeroed even when the level's mesh is already gone, so the old reference is not used on a
    // later mesh.
    m_DynamicRef = 0;
}

void OffMeshLink::RebuildDynamic()
{
    Quarn::GameObject* gameObject = GetGameObjectPtr();
    // Leaving here keeps m_NeedsUpdate as it was, so a request made while the object is inactive
    // stays pending.
    if (!gameObject || !gameObject->IsActiveInHierarchy())
        return;
    if (NavMeshSettings* settings = GetNavMeshSettings())
        settings->SetOffMeshActive(m_DtPolyRef, 0);
    DropDynamic(false);
    CreateDynamic();
    // Cleared even if CreateDynamic made nothing: UpdateEachFrame also tests for a zero reference
    // and so tries again.
    m_NeedsUpdate = 0;
}

void OffMeshLink::CreateDynamic()
{
    NavMeshManager* manager = GetNavMeshManager();
    // Registration comes before the checks below, so a link that cannot be made yet, say with an
    // unset end, is still in the manager's list.
    if (manager && m_ManagerIndex < 0)
        manager->RegisterOffMeshLink(*this);
    if (m_DynamicRef != 0 || !m_Activated || m_NavMeshLayer == 1)
        return;
    Transform* start = m_Start;
    Transform* end = m_End;
    dtRuntimeMesh* mesh = LevelMesh();
    if (!start || !end || !mesh)
        return;
    const Vector3f a = start->GetPosition(), b = end->GetPosition();
    m_DynamicRef = mesh->AddDynamicOffMesh(&a.x, &b.x, (uint32_t)GetInstanceID(), m_BiDirectional ? 1 : 0,
                                           (int)(m_NavMeshLayer & 0xFF));
    if (m_DynamicRef != 0)
        if (NavMeshSettings* settings = GetNavMeshSettings())
            settings->SetOffMeshCost(m_DynamicRef, m_CostOverride);
}

void OffMeshLink::CheckMoved()
{
    if (m_DynamicRef == 0 || m_NeedsUpdate)
        return;
    Transform* start = m_Start;
    Transform* end = m_End;
    dtRuntimeMesh* mesh = LevelMesh();
    const dtDynamicOffMeshLink* record = mesh ? mesh->FindDynamicOffMesh(m_DynamicRef) : nullptr;
    if (!start || !end || !record)
        return;
    // Distances are taken from the ends stored in the mesh's record, not from last frame's, so
    // slow drift adds up. With a radius of 0.5 the limit is 0.25: an end 0.4 away (0.16) stays,
    // one exactly 0.5 away counts as moved.
    const float r2 = record->rad * record->rad;
    const bool startStays = DistanceSq(start->GetPosition(), &record->pos[0]) < r2;
    const bool endStays = DistanceSq(end->GetPosition(), &record->pos[3]) < r2;
    if (!(startStays && endStays))
        m_NeedsUpdate = 1;
}

void OffMeshLink::UpdateEachFrame()
{
    // Runs first so that a move found now is rebuilt in this same call.
    if (m_AutoUpdatePositions)
        CheckMoved();
    if (m_NeedsUpdate || m_DynamicRef == 0)
        RebuildDynamic();
}

QUARN_IMPLEMENT_SERIALIZE(OffMeshLink)
QUARN_IMPLEMENT_MODULE_ENGINE_CLASS(OffMeshLink, "OffMeshLink", kBehaviourClassID, nullptr, nullptr, nullptr);

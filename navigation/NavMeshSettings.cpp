/*
 * Links the level to its NavMesh and passes off-mesh edits on to that mesh's runtime data. Loading
 * builds the runtime mesh first, then clears the navigation manager if none came of it. The
 * setters look the runtime mesh up on each call and keep no pointer to it, so they follow a
 * replaced mesh.
 */
#include "navigation/NavMeshSettings.h"

#include "core/EngineClasses.h"
#include "navigation/NavMeshManager.h"
#include "navigation/runtime/RuntimeMesh.h"

// The class's set-up makes the navigation manager and its clean-up destroys it.
QUARN_IMPLEMENT_ENGINE_CLASS(NavMeshSettings, &CreateNavMeshManager, nullptr, &DestroyNavMeshManager);

NavMeshSettings::~NavMeshSettings()
{
    if (NavMeshManager* manager = GetNavMeshManager())
        manager->Teardown();
}

NavMeshSettings* GetNavMeshSettings() { return static_cast<NavMeshSettings*>(GetManagerPtrAt(kNavMeshSettingsManager)); }

void NavMeshSettings::OnAfterLoad(AwakeFromLoadMode mode)
{
    Super::OnAfterLoad(mode);
    NavMeshManager* manager = GetNavMeshManager();
    // Building the mesh hands it to the manager; without runtime data the crowd is torn down.
    NavMesh* mesh = m_NavMesh;
    if (mesh)
        mesh->Create();
    // This test has to follow Create, which makes the runtime data it looks for.
    if (manager && (!mesh || !mesh->GetRuntimeMesh()))
        manager->SetNavMesh(nullptr, nullptr);
}

template <class TransferFunction>
void NavMeshSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_NavMesh, "m_NavMesh");
}

QUARN_IMPLEMENT_SERIALIZE(NavMeshSettings)

dtRuntimeMesh* NavMeshSettings::GetRuntimeMesh() const
{
    NavMesh* mesh = m_NavMesh;
    return mesh ? mesh->GetRuntimeMesh() : nullptr;
}

// False covers both a level without a mesh and a reference the mesh rejects; OffMeshLink then
// skips cost and activation.
bool NavMeshSettings::SetOffMeshUserValue(dtPolyReference ref, uint32_t value)
{
    dtRuntimeMesh* mesh = GetRuntimeMesh();
    return mesh && mesh->SetOffMeshUserValue(ref, value) == kDtSuccess;
}

dtResult NavMeshSettings::SetOffMeshCost(dtPolyReference ref, float cost)
{
    dtRuntimeMesh* mesh = GetRuntimeMesh();
    return mesh ? mesh->SetOffMeshCost(ref, cost) : 0;
}

dtResult NavMeshSettings::SetOffMeshActive(dtPolyReference ref, int active)
{
    dtRuntimeMesh* mesh = GetRuntimeMesh();
    return mesh ? mesh->SetOffMeshActive(ref, active) : 0;
}

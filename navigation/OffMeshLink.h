#pragma once

#include "core/Behaviour.h"
#include "core/PPtr.h"
#include "core/Transform.h"
#include "core/serialize/SerializeMacros.h"
#include "navigation/runtime/NavTypes.h"

// Connects two places of the navigation mesh agents cannot walk between (class 191). It either
// controls a connection baked into the tile data (m_DtPolyRef), or, without one or with
// m_AutoUpdatePositions, keeps a dynamic off-mesh connection between its two end transforms,
// re-made after mesh changes, when an end moved past the connection's radius and while making it
// failed. Every runtime call goes through the level's NavMeshSettings; the connection's user value
// is the component's instance ID.
class OffMeshLink : public Quarn::Behaviour
{
public:
    static constexpr int kClassID = 191;
    typedef Quarn::Behaviour Super;

    OffMeshLink(MemoryLabel label, ObjectCreationMode mode);
    ~OffMeshLink() override;

    int GetClassID() const override { return kClassID; }
    void OnAfterLoad(AwakeFromLoadMode mode) override;
    void ResetDefaults() override {}
    void Reset() override {}
    void AddToManager() override;
    void RemoveFromManager() override;
    QUARN_DECLARE_SERIALIZE(OffMeshLink)

    // Removes the dynamic connection from the level's mesh (and, with unregister, leaves the
    // manager's list).
    void DropDynamic(bool unregister);
    void CreateDynamic();
    // Only for an object active in the hierarchy: the baked connection off, the dynamic one made
    // again.
    void RebuildDynamic();
    // Marks the link for an update when an end left the connection's radius.
    void CheckMoved();
    void UpdateEachFrame();
    // The mesh is going away: the reference is forgotten, not removed.
    void ForgetDynamic() { m_DynamicRef = 0; }
    // The mesh's dynamic data was reset.
    void ResetDynamic()
    {
        m_DynamicRef = 0;
        m_NeedsUpdate = 1;
    }

    int GetManagerIndex() const { return m_ManagerIndex; }
    void SetManagerIndex(int index) { m_ManagerIndex = index; }
    dtPolyReference GetDynamicRef() const { return m_DynamicRef; }
    bool GetNeedsUpdate() const { return m_NeedsUpdate != 0; }

    uint32_t m_NavMeshLayer;
    PPtr<Transform> m_Start;
    PPtr<Transform> m_End;
    uint32_t m_DtPolyRef;
    float m_CostOverride;
    bool m_BiDirectional;
    bool m_Activated;
    bool m_AutoUpdatePositions;

private:
    int m_ManagerIndex;
    dtPolyReference m_DynamicRef;
    uint8_t m_NeedsUpdate;
};

template <class TransferFunction>
void OffMeshLink::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (TransferFunction::kIsTypeTree)
        transfer.SetVersion(2);
    transfer.Transfer(m_NavMeshLayer, "m_NavMeshLayer");
    transfer.Transfer(m_Start, "m_Start");
    transfer.Transfer(m_End, "m_End");
    transfer.Transfer(m_DtPolyRef, "m_DtPolyRef", kMetaFlagHideInEditor);
    transfer.Transfer(m_CostOverride, "m_CostOverride");
    transfer.Align();
    transfer.Transfer(m_BiDirectional, "m_BiDirectional");
    transfer.Transfer(m_Activated, "m_Activated");
    transfer.Transfer(m_AutoUpdatePositions, "m_AutoUpdatePositions");
}

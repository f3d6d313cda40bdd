#pragma once

#include "core/ClassIDs.h"
#include "core/GameManager.h"
#include "core/serialize/SerializeMacros.h"
#include "foundation/EngineString.h"

// The project's 32 navigation layers (class 126, global manager slot 15): a polygon's area
// indexes them; each has a name, a traversal cost and which of the two may be edited.
class NavMeshLayers : public GlobalGameManager
{
public:
    static constexpr int kClassID = kNavMeshLayersClassID;
    static constexpr int kLayerCount = 32;
    typedef GlobalGameManager Super;

    struct LayerData
    {
        EngineString name;
        float cost = 1.0f;
        int editType = 0;  // bit 0 the name may be edited, bit 1 the cost

        static const char* GetTypeString() { return "NavMeshLayerData"; }
        template <class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(name, "name", (editType & 1) ? kNoTransferFlags : kMetaFlagNotEditable);
            transfer.Transfer(cost, "cost", (editType & 2) ? kNoTransferFlags : kMetaFlagNotEditable);
            transfer.Transfer(editType, "editType", kMetaFlagNotEditable | kMetaFlagHideInEditor);
        }
    };

    NavMeshLayers(MemoryLabel label, ObjectCreationMode mode) : GlobalGameManager(label, mode) {}

    int GetClassID() const override { return kClassID; }
    void ResetDefaults() override;
    QUARN_DECLARE_SERIALIZE(NavMeshLayers)

    // The cost of a layer; "Index out of bounds" and 0 past the last.
    float GetLayerCost(unsigned index) const;
    const LayerData& GetLayer(int index) const { return m_Layers[index]; }
    LayerData& GetLayer(int index) { return m_Layers[index]; }

private:
    LayerData m_Layers[kLayerCount];
};

// The project's layers (slot 15), or null.
NavMeshLayers* GetNavMeshLayers();

/*
 * Fills, serializes and looks up the table of navigation layers. The first three entries are built
 * in and the rest belong to the user, a split at index 3 that the defaults and the field names
 * both follow.
 */
#include "navigation/NavMeshLayers.h"

#include <cstdio>

#include "core/EngineClasses.h"
#include "foundation/Log.h"

QUARN_IMPLEMENT_ENGINE_CLASS(NavMeshLayers, nullptr, nullptr, nullptr);

NavMeshLayers* GetNavMeshLayers() { return static_cast<NavMeshLayers*>(GetManagerPtrAt(kNavMeshLayersManager)); }

void NavMeshLayers::ResetDefaults()
{
    static const char* const kNames[3] = {"Default", "Not Walkable", "Jump"};
    static const float kCosts[3] = {1.0f, 1.0f, 2.0f};
    static const int kEdit[3] = {2, 0, 2};
    for (int i = 0; i < kLayerCount; ++i)
    {
        LayerData& layer = m_Layers[i];
        if (i < 3)
        {
            layer.name = kNames[i];
            layer.cost = kCosts[i];
            layer.editType = kEdit[i];
        }
        else
        {
            // User layers keep their names.
            layer.cost = 1.0f;
            // 3 sets both edit bits, so name and cost are open; the built-in entries allow the
            // cost (2) or nothing (0).
            layer.editType = 3;
        }
    }
}

// The index is unsigned, so a negative int passed in becomes huge and takes the error path.
float NavMeshLayers::GetLayerCost(unsigned index) const
{
    if (index < (unsigned)kLayerCount)
        return m_Layers[index].cost;
    ErrorString("Index out of bounds");
    return 0.0f;
}

template <class TransferFunction>
void NavMeshLayers::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    for (int i = 0; i < kLayerCount; ++i)
    {
        // Entry 2 becomes "Built-in Layer 2", entry 3 "User Layer 0" and entry 31 "User Layer 28".
        // These names identify the fields, so changing the format changes the serialized layout.
        char field[32];
        if (i < 3)
            std::snprintf(field, sizeof(field), "Built-in Layer %d", i);
        else
            std::snprintf(field, sizeof(field), "User Layer %d", i - 3);
        transfer.Transfer(m_Layers[i], field);
    }
}

QUARN_IMPLEMENT_SERIALIZE(NavMeshLayers)

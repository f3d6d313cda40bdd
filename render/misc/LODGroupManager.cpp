/*
 * Keeps a dense table of LOD groups and turns it, for one set of cull parameters, into a level
 * mask and a fade value per row. Adding and removing groups keeps the index stored in each group
 * equal to its row. Parameter updates turn screen heights into switch distances ahead of time, so
 * selection just compares them with the scaled camera distance. Row 0 is a permanent placeholder,
 * and real rows start at 1.
 */
#include "render/misc/LODGroupManager.h"

#include <cmath>

#include "render/camera/CullResults.h"
#include "render/misc/LODGroup.h"

LODGroupManager::LODGroupManager() : m_Entries(kMemDynamicArray), m_LODBias(1.0f), m_MaximumLODLevel(0)
{
    m_Entries.reserve(1);
    m_Entries.push_back(LODGroupEntry());
}

void LODGroupManager::AddLODGroup(LODGroup& group, const Vector3f& worldReferencePoint, float worldSize)
{
    // Doubling relies on the constructor's reserve(1), since a capacity of 0 would stay 0.
    if (m_Entries.size() == m_Entries.capacity())
        m_Entries.reserve(m_Entries.capacity() * 2);
    const int row = (int)m_Entries.size();
    m_Entries.push_back(LODGroupEntry());
    group.SetLODGroupIndex(row);
    UpdateLODGroupParameters(row, group, worldReferencePoint, worldSize);
}

void LODGroupManager::RemoveLODGroup(LODGroup& group)
{
    const int row = group.GetLODGroupIndex();
    if (row <= 0 || row >= (int)m_Entries.size())
        return;
    const int last = (int)m_Entries.size() - 1;
    // The last row fills the gap and its group is told the new index: removing row 2 of rows 0 to
    // 4 moves row 4 to 2. Row numbers can therefore change on any removal.
    if (row != last)
    {
        m_Entries[row] = m_Entries[last];
        if (m_Entries[row].group != nullptr)
            m_Entries[row].group->SetLODGroupIndex(row);
    }
    m_Entries.pop_back();
    group.SetLODGroupIndex(-1);
}

void LODGroupManager::UpdateLODGroupParameters(int row, LODGroup& group, const Vector3f& worldReferencePoint,
                                               float worldSize)
{
    LODGroupEntry& entry = m_Entries[row];
    entry.worldReferencePoint = worldReferencePoint;
    entry.group = &group;
    entry.lodCount = std::min(group.GetLODCount(), kMaximumLODLevels);
    float maxDistance = 0.0f;
    for (int i = 0; i < entry.lodCount; ++i)
    {
        // The largest view height at which the level still shows: size 10 with heights 0.5 and 0.1
        // gives 20 and 100, so the squared maximum is 10000.
        entry.distances[i] = worldSize / group.GetLOD(i).screenRelativeHeight;
        maxDistance = std::max(maxDistance, entry.distances[i]);
    }
    entry.maxDistanceSqr = maxDistance * maxDistance;
    const float t = group.GetScreenRelativeTransitionHeight();
    if (t > 0.00001f && entry.lodCount >= 1)
    {
        const float h0 = group.GetLOD(0).screenRelativeHeight;
        // The fade band is measured at level 0 and shared by all levels: size 10, h0 0.5 and t 0.1
        // give 25 - 20 = 5.
        entry.fadeDistance = worldSize / (h0 - t) - worldSize / h0;
    }
    else
        entry.fadeDistance = 0.0f;
}

void LODGroupManager::UpdateLODGroupPosition(int row, const Vector3f& worldReferencePoint)
{
    if (row > 0 && row < (int)m_Entries.size())
        m_Entries[row].worldReferencePoint = worldReferencePoint;
}

void LODGroupManager::CalculateLODMasks(const SceneCullParameters& params, uint8_t* masks, float* fades) const
{
    // View height at unit distance, or the full view height when orthographic: a 90 degree field
    // gives 2 * tan(45 degrees) = 2. A bias of 2 halves it, doubling each level's reach.
    float factor = params.isOrthographic ? 2.0f * params.lodOrthoSize
                                         : 2.0f * std::tan(params.lodFieldOfView * 3.14159265358979f / 360.0f);
    factor /= m_LODBias;
    masks[0] = 0;
    fades[0] = 0.0f;
    const int rows = (int)m_Entries.size();
    for (int r = 1; r < rows; ++r)
    {
        const LODGroupEntry& entry = m_Entries[r];
        uint32_t mask = 0;
        float fade = 0.0f;
        float relative;
        bool inRange = true;
        if (params.isOrthographic)
            relative = factor;
        else
        {
            const Vector3f d = entry.worldReferencePoint - params.lodPosition;
            const float d2 = factor * factor * Dot(d, d);
            inRange = d2 <= entry.maxDistanceSqr;
            relative = std::sqrt(d2);
        }
        if (inRange)
        {
            uint32_t bit = 1u << (m_MaximumLODLevel & 31);
            // The first match wins, so finer levels must come first. A group with no level at or
            // above the maximum keeps mask 0.
            for (int i = m_MaximumLODLevel; i < entry.lodCount; ++i, bit <<= 1)
            {
                const bool chosen = params.isOrthographic ? relative < entry.distances[i]
                                                          : relative * relative < entry.distances[i] * entry.distances[i];
                if (!chosen)
                    continue;
                if (entry.fadeDistance == 0.0f)
                {
                    mask = bit;
                    fade = 1.0f;
                }
                else
                {
                    // With distance 20, band 5 and relative 17, 3 remain: levels 0 and 1 are both
                    // set and the fade is 0.6. For level 7 the second bit falls outside the 8-bit
                    // mask and is dropped.
                    const float remaining = entry.distances[i] - relative;
                    if (remaining < entry.fadeDistance)
                    {
                        mask = bit | (bit << 1);
                        fade = remaining / entry.fadeDistance;
                    }
                    else
                    {
                        mask = bit;
                        fade = 1.0f;
                    }
                }
                break;
            }
        }
        masks[r] = (uint8_t)mask;
        fades[r] = fade;
    }
}

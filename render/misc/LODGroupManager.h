#pragma once

#include <cstdint>

#include "foundation/DynamicArray.h"
#include "foundation/math/Vector3.h"

class LODGroup;
struct SceneCullParameters;

constexpr int kMaximumLODLevels = 8;

// One registered, enabled LOD group.
struct LODGroupEntry
{
    Vector3f worldReferencePoint;
    float maxDistanceSqr = 0.0f;
    float distances[kMaximumLODLevels] = {};
    int lodCount = 0;
    float fadeDistance = 0.0f;
    LODGroup* group = nullptr;
};

// The rows of every enabled LOD group (row 0 belongs to none and always gives mask 0) and the
// per-camera selection of an 8-bit LOD mask and a fade value per row. Main thread.
class LODGroupManager
{
public:
    LODGroupManager();

    void AddLODGroup(LODGroup& group, const Vector3f& worldReferencePoint, float worldSize);
    void RemoveLODGroup(LODGroup& group);
    void UpdateLODGroupParameters(int row, LODGroup& group, const Vector3f& worldReferencePoint, float worldSize);
    void UpdateLODGroupPosition(int row, const Vector3f& worldReferencePoint);
    // masks and fades hold one entry per row (GetLODGroupCount).
    void CalculateLODMasks(const SceneCullParameters& params, uint8_t* masks, float* fades) const;

    int GetLODGroupCount() const { return (int)m_Entries.size(); }
    const LODGroupEntry& GetEntry(int row) const { return m_Entries[row]; }
    float GetLODBias() const { return m_LODBias; }
    void SetLODBias(float bias) { m_LODBias = bias; }
    int GetMaximumLODLevel() const { return m_MaximumLODLevel; }
    void SetMaximumLODLevel(int level) { m_MaximumLODLevel = level; }

private:
    dynamic_array<LODGroupEntry> m_Entries;
    float m_LODBias;
    int m_MaximumLODLevel;
};

// Null before LODGroup's class initialisation and after its clean-up.
LODGroupManager* GetLODGroupManagerPtr();

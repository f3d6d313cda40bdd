#pragma once

#include "navigation/runtime/MeshQuery.h"

class dtRuntimeMesh;

// The polygons a crowd member walks through, from the one it stands on (first) to the one holding
// its target (last), with its position and target. Kept short and valid while the member moves:
// the start follows the member, the end follows target adjustments, ray casts and short searches
// cut it. The stamp is the mesh's change counter when the path was found (0: stale).
class dtRouteCorridor
{
public:
    enum
    {
        kValid = 1,
        kPartial = 2,
    };

    void Init();
    int Allocate(const dtRuntimeMesh* mesh, int capacity);
    void Release();
    void Reset(dtPolyReference ref, const float* pos);
    void SetCorridor(const float* target, const dtPolyReference* path, int count, bool partial);
    void CollapseToTarget();
    void SetValid(bool on) { m_Flags = on ? (m_Flags | kValid) : (m_Flags & ~kValid); }
    void SetPartial(bool on) { m_Flags = on ? (m_Flags | kPartial) : (m_Flags & ~kPartial); }
    void SetStamp(bool stale);
    bool IsStale() const;
    bool IsValid() const { return (m_Flags & kValid) != 0; }
    bool IsPartial() const { return (m_Flags & kPartial) != 0; }

    dtResult FindCorners(const dtMeshQuery* query, float* points, uint8_t* flags, dtPolyReference* refs, int* count,
                         int maxCorners) const;
    void MovePosition(const float* pos, dtMeshQuery* query, const dtAreaFilter* filter);
    void MoveTarget(const float* pos, dtMeshQuery* query, const dtAreaFilter* filter);
    void OptimizeVisibility(const float* next, const dtMeshQuery* query, const dtAreaFilter* filter);
    int OptimizeTopology(dtMeshQuery* query, const dtAreaFilter* filter);
    int MoveOverLink(dtPolyReference link, float* start, float* end, const dtMeshQuery* query);

    const float* GetPos() const { return m_Pos; }
    float* GetPos() { return m_Pos; }
    const float* GetTarget() const { return m_Target; }
    const dtPolyReference* GetPath() const { return m_Path; }
    int GetPathCount() const { return m_Count; }
    int GetCapacity() const { return m_Capacity; }
    dtPolyReference GetFirstPoly() const { return m_Count ? m_Path[0] : 0; }
    dtPolyReference GetLastPoly() const { return m_Count ? m_Path[m_Count - 1] : 0; }
    int GetStamp() const { return m_Stamp; }
    void SetStampValue(int stamp) { m_Stamp = stamp; }
    const dtRuntimeMesh* GetMesh() const { return m_Mesh; }
    void SetMesh(const dtRuntimeMesh* mesh) { m_Mesh = mesh; }

private:
    float m_Pos[3];
    float m_Target[3];
    const dtRuntimeMesh* m_Mesh;
    dtPolyReference* m_Path;
    int m_Count;
    int m_Capacity;
    uint8_t m_Flags;
    int m_Stamp;
};

// The three ways visited polygons are merged into a path; each returns the new count.
int dtMergeCorridorStart(dtPolyReference* path, int count, int capacity, const dtPolyReference* visited, int n);
int dtMergeCorridorEnd(dtPolyReference* path, int count, int capacity, const dtPolyReference* visited, int n);
int dtMergeCorridorShortcut(dtPolyReference* path, int count, int capacity, const dtPolyReference* visited, int n);

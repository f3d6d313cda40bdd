#pragma once

#include "core/ClassIDs.h"
#include "core/NamedObject.h"
#include "core/PPtr.h"
#include "core/serialize/ValueTypeTransfers.h"
#include "foundation/DynamicArray.h"
#include "foundation/math/Vector3.h"
#include "navigation/runtime/MeshQuery.h"

class dtRuntimeMesh;

// A terrain placed at `position` whose height map refines heights on the navigation mesh.
struct HeightmapData
{
    Vector3f position = Vector3f(0, 0, 0);
    PPtr<Object> terrainData;

    static const char* GetTypeString() { return "HeightmapData"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(position, "position");
        transfer.Transfer(terrainData, "terrainData");
    }
};

// Heights on polygons: the nearest of the detail triangles' heights and the highest terrain
// height below the probe point (the point lifted by the probe lift).
class HeightMeshQuery : public dtHeightQuery
{
public:
    HeightMeshQuery(const dynamic_array<HeightmapData>* heightmaps, float probeLift)
        : m_Heightmaps(heightmaps), m_ProbeLift(probeLift)
    {
    }
    dtResult GetHeight(const dtTileSlot* tile, const dtMeshPoly* poly, const float* pos, float* height) const override;
    float GetProbeLift() const { return m_ProbeLift; }

private:
    const dynamic_array<HeightmapData>* m_Heightmaps;
    float m_ProbeLift;
};

// A level's navigation data: the baked tile set (m_MeshData) and the terrains of m_Heightmaps.
// Loading builds the runtime mesh, the query object and, when needed, the height query.
class NavMesh : public NamedObject
{
public:
    // The navigation module registers the class itself (its ID is fixed: data files store it).
    static constexpr int kClassID = 194;
    static constexpr int kQueryNodes = 2048;
    typedef NamedObject Super;

    NavMesh(MemoryLabel label, ObjectCreationMode mode);
    ~NavMesh() override;

    int GetClassID() const override { return kClassID; }
    void OnAfterLoad(AwakeFromLoadMode mode) override;
    QUARN_DECLARE_SERIALIZE(NavMesh)

    void Create();
    void Release();

    dtRuntimeMesh* GetRuntimeMesh() const { return m_Mesh; }
    dtMeshQuery* GetQuery() const { return m_Query; }
    const HeightMeshQuery* GetHeightQuery() const { return m_HeightQuery; }

    dynamic_array<uint8_t>& GetMeshData() { return m_MeshData; }
    dynamic_array<HeightmapData>& GetHeightmaps() { return m_Heightmaps; }

private:
    void InstallInManager();

    dynamic_array<uint8_t> m_MeshData;
    dynamic_array<HeightmapData> m_Heightmaps;
    dtRuntimeMesh* m_Mesh = nullptr;
    dtMeshQuery* m_Query = nullptr;
    HeightMeshQuery* m_HeightQuery = nullptr;
};

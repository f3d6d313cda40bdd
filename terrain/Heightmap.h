#pragma once

#include <cstdint>
#include <vector>

#include "core/PPtr.h"
#include "foundation/math/AABB.h"
#include "foundation/math/Vector3.h"

class Collider;
class PhysicMaterial;
class PhysicsHeightField;
struct PhysicsHeightFieldDesc;
class TerrainData;
class TerrainPatchRenderer;
class VBO;
struct PatchDrawRecord;

// The divisor between a stored sample and the full height of the map.
constexpr float kHeightmapSampleRange = 32766.0f;

// The height field of one terrain: samples (x along world X, y along world Z; sample (x, y) at
// index y + x × height), the per-patch error and min/max tables of the level-of-detail patches,
// and the physics height field made from the samples. A stored sample h lies h × scale.y / 32766
// above the terrain's origin. Every read clamps or checks its index: a map whose arrays are
// shorter than its sizes claim reads zeros and builds no physics height field; a map that is not
// square 16 × 2^levels + 1 with full patch tables draws no patches. Main thread (the fields are
// filled by the owning asset's read).
class Heightmap
{
public:
    explicit Heightmap(TerrainData* owner);
    virtual ~Heightmap();
    virtual void OnAfterLoad(int mode) {}
    Heightmap(const Heightmap&) = delete;
    Heightmap& operator=(const Heightmap&) = delete;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
    static const char* GetTypeString() { return "Heightmap"; }

    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    int GetLevels() const { return m_Levels; }
    const Vector3f& GetScale() const { return m_Scale; }
    TerrainData* GetOwner() const { return m_Owner; }

    // True when the sample array holds width × height samples (both positive).
    bool HasAllSamples() const;
    // True when the map can be drawn by patches: all samples, width = height = 16 × 2^levels + 1
    // (levels 0 to 12) and both patch tables full.
    bool IsPatchLayoutValid() const;
    // The number of patches over all levels: Σ 4^(levels − L).
    static int GetTotalPatchCount(int levels);

    // The stored sample, index clamped to the map (0 when the map has no such sample).
    int16_t GetRawSample(int x, int y) const;
    float GetHeight(int x, int y) const;
    float GetInterpolatedHeight(float u, float v) const;
    Vector3f ComputeNormal(int x, int y) const;
    Vector3f GetInterpolatedNormal(float u, float v) const;
    // As GetHeight and ComputeNormal, with indices outside the map taken from the neighbouring
    // terrains the patch renderer knows (null: plain clamping).
    float GetHeightAcrossNeighbors(int x, int y, const TerrainPatchRenderer* renderer) const;
    Vector3f ComputeNormalAcrossNeighbors(int x, int y, const TerrainPatchRenderer* renderer) const;

    int GetPatchIndex(int x, int y, int level) const;
    // 0 for a patch outside the table.
    float GetMaximumHeightError(int x, int y, int level) const;
    AABB GetPatchBounds(int x, int y, int level) const;
    Vector3f GetSize() const;

    // The physic material's index, 0 when it is unset or unresolved.
    int GetMaterialIndex() const;
    PhysicsHeightField* GetNxHeightField();
    void CreateOrUpdateHeightField();
    void UpdatePhysics();
    void RecreateColliders();
    void ReleaseHeightField();
    // The library's descriptor of the samples; the caller frees desc.samples with free(). False
    // (nothing allocated) when the map lacks samples.
    bool BuildHeightFieldDesc(PhysicsHeightFieldDesc& desc) const;
    // One 4-byte sample of the library's height field: the height, then the low 7 bits of the
    // material index with the tessellation bit (bit 7) set, then the same 7 bits without it.
    static void PackHeightFieldSample(int16_t height, int materialIndex, uint8_t out[4]);

    // Fills the patch tables from the samples: per patch and level the min/max sample (0..1 of
    // the height scale) and the largest vertical gap in world units between a sample and the
    // patch's own coarser grid (0 at level 0). Nothing for a map that is not square
    // 16 × 2^levels + 1 with all samples.
    void RecomputePatchTables();

    void AddCollider(Collider* collider);
    void RemoveCollider(Collider* collider);

    // Patch meshes (TerrainPatchMesh.cpp): 289 vertices of patch (x, y, level) and the shared
    // index strip of an edge mask.
    void FillPatchVertices(uint8_t* vertices, int x, int y, int level, const TerrainPatchRenderer* renderer) const;
    void UpdatePatchMesh(VBO& vbo, PatchDrawRecord& record, int x, int y, int level,
                         const TerrainPatchRenderer* renderer) const;
    void UpdatePatchIndices(VBO& vbo, PatchDrawRecord& record, int edgeMask) const;

    // Serialized fields (tools and tests fill them directly).
    std::vector<int16_t> m_Heights;
    std::vector<float> m_PrecomputedError;
    std::vector<float> m_MinMaxPatchHeights;  // (min, max) pairs, 0..1 of the height scale
    PPtr<PhysicMaterial> m_DefaultPhysicMaterial;
    int m_Width = 0;
    int m_Height = 0;
    int m_Levels = 0;
    Vector3f m_Scale;

private:
    TerrainData* m_Owner;
    std::vector<Collider*> m_Colliders;
    PhysicsHeightField* m_HeightField = nullptr;
};

template <class TransferFunction>
void Heightmap::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Heights, "m_Heights");
    transfer.Align();
    transfer.Transfer(m_PrecomputedError, "m_PrecomputedError");
    transfer.Transfer(m_MinMaxPatchHeights, "m_MinMaxPatchHeights");
    transfer.Transfer(m_DefaultPhysicMaterial, "m_DefaultPhysicMaterial");
    transfer.Transfer(m_Width, "m_Width");
    transfer.Transfer(m_Height, "m_Height");
    transfer.Transfer(m_Levels, "m_Levels");
    transfer.Transfer(m_Scale, "m_Scale");
}

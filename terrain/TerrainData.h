#pragma once

#include <cstdint>
#include <set>
#include <vector>

#include "core/ClassIDs.h"
#include "core/NamedObject.h"
#include "core/PPtr.h"
#include "core/serialize/SerializeMacros.h"
#include "core/serialize/ValueTypeTransfers.h"
#include "foundation/math/AABB.h"
#include "foundation/math/ColorRGBA.h"
#include "foundation/math/Rect.h"
#include "foundation/math/Vector2.h"
#include "terrain/DetailRandom.h"
#include "terrain/Heightmap.h"
#include "terrain/SplatDatabase.h"
#include "terrain/TreePrototypeData.h"

namespace Quarn
{
class GameObject;
}
using Quarn::GameObject;
class Mesh;
class TerrainData;
class Texture2D;

// A patch of the detail grid: its bounds, the prototype of each of its layers and the object
// counts per layer and sample.
struct DetailPatch
{
    AABB bounds;
    std::vector<uint8_t> layerIndices;
    std::vector<uint8_t> numberOfObjects;

    static const char* GetTypeString() { return "DetailPatch"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(bounds, "bounds");
        transfer.Transfer(layerIndices, "layerIndices");
        transfer.Align();
        transfer.Transfer(numberOfObjects, "numberOfObjects");
        transfer.Align();
    }
};

// What one detail layer looks like.
struct DetailPrototype
{
    PPtr<GameObject> prototype;
    PPtr<Texture2D> prototypeTexture;
    float minWidth = 1.0f;
    float maxWidth = 2.0f;
    float minHeight = 1.0f;
    float maxHeight = 2.0f;
    float noiseSpread = 10.0f;
    float bendFactor = 1.0f;
    ColorRGBAf healthyColor = ColorRGBAf(67.0f / 255.0f, 249.0f / 255.0f, 42.0f / 255.0f, 1.0f);
    ColorRGBAf dryColor = ColorRGBAf(205.0f / 255.0f, 188.0f / 255.0f, 26.0f / 255.0f, 1.0f);
    float lightmapFactor = 1.0f;
    int renderMode = 2;
    int usePrototypeMesh = 0;

    // Runtime part (not serialized), rebuilt by DetailDatabase::RefreshPrototypes: the geometry of
    // one object, texture coordinates in atlas space once the atlas is built.
    std::vector<Vector3f> vertices;
    std::vector<Vector3f> normals;
    std::vector<Vector2f> uvs;
    std::vector<PackedColorRGBA> colors;
    std::vector<uint16_t> triangles;

    static const char* GetTypeString() { return "DetailPrototype"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(prototype, "prototype");
        transfer.Transfer(prototypeTexture, "prototypeTexture");
        transfer.Transfer(minWidth, "minWidth");
        transfer.Transfer(maxWidth, "maxWidth");
        transfer.Transfer(minHeight, "minHeight");
        transfer.Transfer(maxHeight, "maxHeight");
        transfer.Transfer(noiseSpread, "noiseSpread");
        transfer.Transfer(bendFactor, "bendFactor");
        transfer.Transfer(healthyColor, "healthyColor");
        transfer.Transfer(dryColor, "dryColor");
        transfer.Transfer(lightmapFactor, "lightmapFactor");
        transfer.Transfer(renderMode, "renderMode");
        transfer.Transfer(usePrototypeMesh, "usePrototypeMesh");
    }
};

// A placed tree.
struct TreeInstance
{
    Vector3f position;
    float widthScale = 0.0f;
    float heightScale = 0.0f;
    PackedColorRGBA color;
    PackedColorRGBA lightmapColor;
    int index = 0;
    float temporaryDistance = 0.0f;  // the tree renderer's squared camera distance; not stored

    static const char* GetTypeString() { return "TreeInstance"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(position, "position");
        transfer.Transfer(widthScale, "widthScale");
        transfer.Transfer(heightScale, "heightScale");
        transfer.Transfer(color, "color");
        transfer.Transfer(lightmapColor, "lightmapColor");
        transfer.Transfer(index, "index");
    }
};

struct TreePrototype
{
    PPtr<GameObject> prefab;
    float bendFactor = 1.0f;

    static const char* GetTypeString() { return "TreePrototype"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(prefab, "prefab");
        transfer.Transfer(bendFactor, "bendFactor");
    }
};

// The placed trees and their prototypes (serialized inside the detail database's record), and one
// runtime record per prototype (terrain/TreeDatabase.cpp).
struct TreeDatabase
{
    TreeDatabase() = default;
    TreeDatabase(const TreeDatabase&) = delete;
    TreeDatabase& operator=(const TreeDatabase&) = delete;
    ~TreeDatabase();

    void Init(TerrainData* owner) { m_Owner = owner; }
    // Rebuilds the prototype records from the prefabs, then tells the owner's users (flags 8).
    void RefreshPrototypes();
    void ReleasePrototypeData();
    const std::vector<TreePrototypeData>& GetPrototypeData() const { return m_PrototypeData; }

    TerrainData* m_Owner = nullptr;
    std::vector<TreePrototype> m_TreePrototypes;
    std::vector<TreeInstance> m_TreeInstances;
    std::vector<TreePrototypeData> m_PrototypeData;
};

// Grass and small objects: the patch grid, the layer prototypes and the atlas of their textures
// (DetailDatabase.cpp), and the patch meshes built from them (DetailPatchMesh.cpp). The tree lists
// are stored in this record too. Main thread, except PreloadAtlas on the loading thread.
struct DetailDatabase
{
    DetailDatabase(TreeDatabase& trees, TerrainData* owner) : m_Trees(trees), m_Owner(owner) {}
    ~DetailDatabase();
    DetailDatabase(const DetailDatabase&) = delete;
    DetailDatabase& operator=(const DetailDatabase&) = delete;

    void SetDirty() { m_Dirty = true; }
    // UpdateAtlas when dirty.
    void RefreshIfDirty();
    // Loading thread: packs the preload textures into an unregistered atlas when all resolve.
    void PreloadAtlas();
    // Rebuilds every prototype's runtime geometry; textures gets one atlas texture per prototype
    // (null for a rejected one). Rejections are logged as warnings with the prototype's game object.
    void RefreshPrototypes(std::vector<Texture2D*>& textures);
    void UpdateAtlas();
    Texture2D* GetAtlasTexture() const { return m_Atlas; }

    // True when the patch list holds m_PatchCount² patches (a wrong list leaves the details off).
    bool HasPatchGrid() const;
    // True for a patch that is out of the grid, has no counts, or whose counts or layer indices do
    // not match the prototypes and samples.
    bool IsPatchEmpty(int x, int y) const;
    bool IsPatchUsable(const DetailPatch& patch) const;

    // Vertices and indices the patch's objects of the render mode take at the density (the
    // 50000-vertex cap applied).
    void CountPatchGeometry(const DetailPatch& patch, int renderMode, float density, int& vertexCount,
                            int& indexCount) const;
    // A new mesh (hide flags 13) of patch (x, y), or null when it holds nothing of the mode.
    Mesh* CreatePatchMesh(int x, int y, const Vector3f& terrainSize, int renderMode, float density);
    void BuildPatchMesh(Mesh& mesh, int x, int y, const Vector3f& terrainSize, int renderMode, float density,
                        int vertexCount, int indexCount);
    // Logs one error for a patch list of the wrong size, else one per patch that IsPatchUsable
    // refuses (run with every prototype refresh).
    void ReportBadPatches() const;
    // Every prototype's (u, v) becomes (x + width × u, y + height × v) of its rectangle.
    void RemapTextureCoordinates(const std::vector<Rectf>& rects);

    std::vector<DetailPatch> m_Patches;
    std::vector<DetailPrototype> m_DetailPrototypes;
    int m_PatchCount = 0;
    int m_PatchSamples = 8;
    std::vector<Vector3f> m_RandomRotations;
    ColorRGBAf m_WavingGrassTint = ColorRGBAf(0.7f, 0.6f, 0.5f, 0.0f);
    float m_WavingGrassStrength = 0.5f;
    float m_WavingGrassAmount = 0.5f;
    float m_WavingGrassSpeed = 0.5f;
    std::vector<PPtr<Texture2D>> m_PreloadTextureAtlasData;
    bool m_Dirty = true;
    TreeDatabase& m_Trees;
    TerrainData* m_Owner;
    Texture2D* m_Atlas = nullptr;
    std::vector<Rectf> m_PreloadAtlasRects;
    DetailRandom m_Random;

    static const char* GetTypeString() { return "DetailDatabase"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Patches, "m_Patches");
        transfer.Transfer(m_DetailPrototypes, "m_DetailPrototypes");
        transfer.Transfer(m_PatchCount, "m_PatchCount");
        transfer.Transfer(m_PatchSamples, "m_PatchSamples");
        transfer.Transfer(m_RandomRotations, "m_RandomRotations");
        transfer.Transfer(m_WavingGrassTint, "WavingGrassTint");
        transfer.Transfer(m_WavingGrassStrength, "m_WavingGrassStrength");
        transfer.Transfer(m_WavingGrassAmount, "m_WavingGrassAmount");
        transfer.Transfer(m_WavingGrassSpeed, "m_WavingGrassSpeed");
        transfer.Transfer(m_Trees.m_TreeInstances, "m_TreeInstances");
        transfer.Transfer(m_Trees.m_TreePrototypes, "m_TreePrototypes");
        transfer.Transfer(m_PreloadTextureAtlasData, "m_PreloadTextureAtlasData");
    }
};

// The terrain asset (class 156): the splat, tree and detail databases and the height map, and the
// set of game objects that use it (told "OnTerrainChanged" with 8 after loading and 256 when the
// asset goes). The class's initialisation creates the terrain manager. Main thread, except
// OnAfterLoadThreaded on the loading thread.
class TerrainData : public NamedObject
{
public:
    QUARN_CLASS_PREAMBLE(TerrainData, NamedObject)

    enum ChangedFlags
    {
        kTerrainDataLoaded = 8,
        kTerrainDataWillBeDestroyed = 256,
    };

    TerrainData(MemoryLabel label, ObjectCreationMode mode);
    ~TerrainData() override;

    void OnAfterLoad(AwakeFromLoadMode mode) override;
    void OnAfterLoadThreaded() override;
    QUARN_DECLARE_SERIALIZE(TerrainData)

    static void InitializeClass();
    static void CleanupClass();

    SplatDatabase& GetSplatDatabase() { return m_SplatDatabase; }
    DetailDatabase& GetDetailDatabase() { return m_DetailDatabase; }
    TreeDatabase& GetTreeDatabase() { return m_TreeDatabase; }
    Heightmap& GetHeightmap() { return m_Heightmap; }
    const Heightmap& GetHeightmap() const { return m_Heightmap; }

    // The game objects told about changes; entries that no longer resolve are skipped and kept.
    void AddUser(GameObject* user);
    void RemoveUser(GameObject* user);
    const std::set<int32_t>& GetUsers() const { return m_Users; }
    void NotifyUsers(int flags);

private:
    SplatDatabase m_SplatDatabase;
    TreeDatabase m_TreeDatabase;
    DetailDatabase m_DetailDatabase;
    Heightmap m_Heightmap;
    std::set<int32_t> m_Users;
};

template <class TransferFunction>
void TerrainData::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_SplatDatabase, "m_SplatDatabase", kMetaFlagHideInEditor);
    transfer.Transfer(m_DetailDatabase, "m_DetailDatabase", kMetaFlagHideInEditor);
    transfer.Transfer(m_Heightmap, "m_Heightmap", kMetaFlagHideInEditor);
}

// The asset's binary form (its read and write walks over memory), for the data builder, the tests
// and the fuzz target.
std::vector<uint8_t> WriteTerrainDataBytes(TerrainData& data);
// False when the read ran past the bytes or did not use them all.
bool ReadTerrainDataBytes(TerrainData& data, const std::vector<uint8_t>& bytes);

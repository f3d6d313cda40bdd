#pragma once

#include <memory>
#include <vector>

#include "core/PPtr.h"
#include "foundation/DynamicArray.h"
#include "foundation/math/AABB.h"
#include "foundation/math/ColorRGBA.h"
#include "foundation/math/Matrix4x4.h"
#include "foundation/math/Plane.h"
#include "foundation/math/Rect.h"
#include "foundation/math/Vector4.h"
#include "foundation/math/Vector3.h"
#include "gfx/material/RendererPropertyBlock.h"
#include "render/camera/SceneNode.h"
#include "render/renderers/MeshIntermediateRenderer.h"

class Camera;
class Light;
class Material;
class Mesh;
class TreeImposter;
struct TreeDatabase;
struct TreeInstance;
struct TreePrototypeData;

// A mesh tree: a mesh intermediate renderer made once when the trees are built and re-parameterised
// every frame; the camera culls it through the tree-renderer slot of its cull data. Also used for
// the billboard meshes, which go into the camera's own intermediate list for one frame.
class TreeMeshIntermediateRenderer : public MeshIntermediateRenderer
{
public:
    TreeMeshIntermediateRenderer() = default;
    // Replaces the renderer's property block by a copy of `block` and refreshes its hash.
    void SetPropertyBlock(const RendererPropertyBlock& block);
    // The terrain's layer (0 above 31) and both shadow flags.
    void SetLayerAndShadows(int layer, bool shadows);
};

// What a mesh tree draws with this frame: its fade (1 near, 0 at the fade end), squash amount,
// wind, bend matrix (wind bend and sway, no translation) and instance colour.
struct TreeMeshValues
{
    float fade = 1.0f;
    float squash = 1.0f;
    Vector4f wind;
    Matrix4x4f bend;
    ColorRGBAf color;
};
TreeMeshValues ComputeMeshTreeValues(const TreeInstance& tree, const TreePrototypeData& prototype, float fade,
                                     const Vector3f& base, float time);

// The distances of one frame: squared tree distance, squared billboard start, cross-fade length and
// squared fade end. Without an imposter that can render, trees end at the billboard distance.
struct TreeDistances
{
    float treeDistanceSqr = 0.0f;
    float billboardStartSqr = 0.0f;
    float crossFadeLength = 0.0f;
    float fadeEndSqr = 0.0f;
    float billboardStart = 0.0f;

    static TreeDistances Compute(bool imposterCanRender, float billboardDistance, float treeDistance,
                                 float crossFadeLength);
    // 1 up to the billboard start, 0 at the fade end (smooth step), for the squared distance q.
    float Fade(float q) const;
};

// One node of the two-way partition of the trees (leaves of at most 500 trees).
struct TreePartitionNode
{
    std::vector<int> trees;
    AABB bounds;
    Mesh* billboardMesh = nullptr;
    int lastSector = -1;
    int currentSector = -1;
    int meshState = 0;  // 0 none, 1 used this frame, -1 unused this frame (deleted at its end)
    Vector3f normal;
    float d = 0.0f;
    std::unique_ptr<TreePartitionNode> children[2];

    bool IsLeaf() const { return children[0] == nullptr; }
};

// The billboard vertex: the tree's base, its colour, (atlas u, ± half size) and the corner offset.
struct TreeBillboardVertex
{
    Vector3f position;
    PackedColorRGBA color;
    float uv0[2];
    float uv1[2];
};

// The trees of one terrain for one camera: near trees as their prototype meshes bent by the wind,
// squashed toward the billboard plane over the cross-fade distance; far trees as camera-facing
// billboards from the tree imposter, groups entirely beyond the fade end from one cached mesh per
// partition leaf. Main thread.
class TerrainTreeRenderer
{
public:
    static constexpr int kLeafLimit = 500;
    // A billboard mesh holds at most this many trees (16-bit indices).
    static constexpr int kMaxTreesPerBillboardMesh = 16384;

    TerrainTreeRenderer(TreeDatabase& database, const Vector3f& position, int lightmapIndex);
    ~TerrainTreeRenderer();
    TerrainTreeRenderer(const TerrainTreeRenderer&) = delete;
    TerrainTreeRenderer& operator=(const TerrainTreeRenderer&) = delete;

    // After height or tree changes: a new partition and new mesh-tree renderers.
    void Rebuild();
    // `lights`: the directional lights that reach the terrain's layer, in the scene's order; the
    // first four light the trees ("_TerrainTreeLightDirections0..3", "_TerrainTreeLightColors0..3").
    void Render(Camera& camera, const std::vector<Light*>& lights, float billboardDistance, float treeDistance,
                float crossFadeLength, int layer);
    // Sets the tree light vectors of the global property sheet from the first four lights.
    static void SetTreeLights(const std::vector<Light*>& lights);
    // The cull entries and bounds of this frame's mesh trees.
    void AppendMeshTreeRenderers(dynamic_array<SceneNode>& cullList, dynamic_array<AABB>& boundsList) const;

    // For tests and the camera renderer sets.
    bool HasDatabase() const { return m_Database != nullptr; }
    const TreePartitionNode* GetRoot() const { return m_Root.get(); }
    TreeImposter* GetImposter() const { return m_Imposter.get(); }
    Material* GetBillboardMaterial() const { return m_BillboardMaterial; }
    const std::vector<int>& GetMeshTrees() const { return m_MeshTrees; }
    const TreeDistances& GetDistances() const { return m_Distances; }
    const std::vector<TreeMeshIntermediateRenderer*>& GetMeshTreeRenderers() const { return m_Renderers; }
    int GetFarBillboardCount() const { return m_FarBillboardCount; }
    Mesh* GetFarBillboardMesh(int index) const
    {
        return index < (int)m_FarMeshes.size() ? m_FarMeshes[(size_t)index] : nullptr;
    }

    // Writes the four vertices of every listed tree (and with `indices` their quads) into the mesh.
    void FillBillboardMesh(Mesh& mesh, const int* trees, int count, bool indices) const;
    // The billboard vertices of one tree at its base, corners 0..3, with its prototype's atlas cell.
    static void BillboardVertices(const TreeInstance& tree, const TreePrototypeData& prototype, const Rectf& cell,
                                  const Vector3f& base, TreeBillboardVertex out[4]);
    // The camera's sector around a box in XZ (0..8; 4 inside its XZ extent).
    static int ComputeSector(const Vector3f& camera, const AABB& bounds);
    // Positions in `trees` in drawing order from the sector, farthest first (list order in 4).
    static std::vector<int> SortForSector(const std::vector<TreeInstance>& instances, const std::vector<int>& trees,
                                          int sector);

private:
    void BuildPartition();
    void Split(TreePartitionNode& node);
    void CreateMeshTreeRenderers();
    void DestroyMeshTreeRenderers();
    void CullNode(TreePartitionNode* node, const Vector3f& camera, std::vector<int>& farTrees);
    void UseNodeBillboardMesh(TreePartitionNode& node);
    void DeleteNodeMeshes(TreePartitionNode* node);
    void ReleaseUnusedNodeMeshes(TreePartitionNode* node);
    void SetBillboardCameraProperties(Camera& camera);
    void DrawBillboardMesh(Mesh& mesh, int layer, Camera& camera);
    void ApplyMeshTreeProperties(const Vector3f& cameraForward, float time);
    void ReplaceImposterIfNeeded();
    Vector3f TreeBase(const TreeInstance& tree) const;
    AABB TreeBox(const TreeInstance& tree) const;
    Mesh* NewBillboardMesh() const;

    RendererPropertyBlock m_Properties;
    TreeDatabase* m_Database = nullptr;
    Material* m_BillboardMaterial = nullptr;
    Vector3f m_TerrainSize;
    Vector3f m_Position;
    std::unique_ptr<TreePartitionNode> m_Root;
    TreeDistances m_Distances;
    Plane m_FrustumPlanes[6];
    int m_LightmapIndex;
    int m_Layer = 0;
    std::vector<Mesh*> m_FarMeshes;
    int m_FarBillboardCount = 0;
    std::vector<int> m_MeshTrees;
    std::vector<TreePartitionNode*> m_NodeBillboards;
    std::unique_ptr<TreeImposter> m_Imposter;
    bool m_ImposterMadeWithRenderTextures = false;
    std::vector<TreeMeshIntermediateRenderer*> m_Renderers;
    dynamic_array<SceneNode> m_CullEntries;
    dynamic_array<AABB> m_Bounds;
    struct Range
    {
        int first, count;
    };
    std::vector<Range> m_Ranges;
};

#pragma once

#include <cstdint>
#include <vector>

#include "core/PPtr.h"
#include "foundation/math/AABB.h"
#include "foundation/math/Vector3.h"
#include "render/camera/SceneNode.h"
#include "render/renderers/MeshIntermediateRenderer.h"
#include "terrain/TerrainPatchMesh.h"

class Camera;
class Heightmap;
class IntermediateRendererList;
class Material;
class SplatMaterials;
class TerrainData;
class TerrainPatchRenderer;
class VBO;

// One patch of one level of the quadtree, with its buffer and per-frame state. What selection,
// enforcement and submission read every frame comes first, and a node starts a cache line, so
// those reads take one line a node.
struct alignas(64) PatchNode
{
    enum State
    {
        kInactive = 0,
        kSplit = 1,
        kDrawn = 2,
    };
    enum Flags
    {
        kNear = 1,
        kVerticesDirty = 2,
        kIndicesDirty = 4,
        kOwnBox = 8,  // the local box moved by the terrain position is not the world box
    };

    AABB worldBounds;
    float maxHeightError = 0.0f;
    int state = kInactive;
    int lastState = kInactive;
    int x = 0, y = 0, level = 0;
    int flags = 0;
    int edgeMask = 0;
    VBO* vbo = nullptr;
    AABB localBounds;
    PatchDrawRecord record;
};

// The renderer of one terrain's drawn patches for one material and placement (list, layer,
// shadows, lightmap), made in the "QuadTreeNodeRenderer" pool: each drawn patch is one part of it
// (its node's index + 1), listed on its own with its own box, so that the render loops cull,
// light, sort and draw the patches one by one while the frame lists them without a renderer
// object each. It fills a patch's buffer lazily when the part is drawn. Its patch renderer keeps
// it from frame to frame; it counts the list entries naming it, and once the last one is let go
// what a render loop may have changed on it is set back. One whose patch renderer is gone (or
// rebuilt its tree) draws nothing and is destroyed when its last entry is let go.
class QuadTreeNodeRenderer : public MeshIntermediateRenderer
{
public:
    // With the terrain's translation as its fixed matrix.
    QuadTreeNodeRenderer(TerrainPatchRenderer* owner, const Matrix4x4f& matrix);
    static void* operator new(size_t size);
    static void operator delete(void* block);

    // The renderer as a whole is never listed: it draws nothing.
    void Render(int subsetIndex, const ChannelAssigns& channels) override;
    void RenderPart(int part, int subsetIndex, const ChannelAssigns& channels) override;
    // The patch's box (the terrain's translation is the shared matrix).
    void GetPartBounds(int part, AABB& localAABB, AABB& worldAABB) const override;
    void ReleaseFromIntermediateList() override { ReleasePartsFromIntermediateList(1); }
    void ReleasePartsFromIntermediateList(int count) override;

    // What one submission gives every renderer it places: the list (the camera's, else the
    // scene's), the layer as Initialize clamps it, and the lightmap index with the byte it stores
    // (SetLightmapIndexInt is called instead for an index it would report).
    struct Placement
    {
        IntermediateRendererList* list = nullptr;
        int layer = 0;
        bool castShadows = false;
        int lightmapIndex = -1;
        bool lightmapInRange = true;
        uint8_t lightmapByte = 255;
    };
    // The list a submission to the camera uses (its own, else the scene's); null without either.
    static IntermediateRendererList* ListFor(Camera* camera);
    // Sets the renderer up as a freshly made one for the material and placement (the state
    // IntermediateRenderer::Initialize gives, under the fixed translation). Not while listed.
    void Place(Material* material, const Placement& placement);
    // Whether the last Place was for this material and placement.
    bool IsPlacedAs(const Material* material, const Placement& placement) const
    {
        return m_PlacedMaterial == material && m_PlacedList == placement.list && m_Layer == placement.layer &&
               m_CastShadows == placement.castShadows && m_PlacedLightmapIndex == placement.lightmapIndex;
    }
    // The patch renderer is going away: draw nothing, and be destroyed when the list lets go.
    void Orphan() { m_PatchRenderer = nullptr; }
    bool IsInList() const { return m_ListedParts != 0; }
    int GetListedParts() const { return m_ListedParts; }
    // The node a part draws; null for a part past the tree or without a patch renderer.
    const PatchNode* GetPartNode(int part) const;

private:
    friend class TerrainPatchRenderer;
    PatchNode* PartNode(int part) const;

    TerrainPatchRenderer* m_PatchRenderer = nullptr;
    int m_ListedParts = 0;
    const Material* m_PlacedMaterial = nullptr;
    IntermediateRendererList* m_PlacedList = nullptr;
    int m_PlacedLightmapIndex = -1;
};

// Draws the ground of one terrain for one camera: per frame it selects the coarsest patch levels
// whose error stays under the pixel error, keeps neighbouring drawn patches (also across terrain
// borders) within one level, and submits each drawn patch as a part of its material's node
// renderer (one a material). Patch buffers come from a pool of its own and return there when a
// patch stops being drawn. A height map that cannot be drawn by patches gives an empty tree. Main
// thread.
class TerrainPatchRenderer
{
public:
    TerrainPatchRenderer(PPtr<TerrainData> terrainData, const Vector3f& position, int lightmapIndex);
    ~TerrainPatchRenderer();
    TerrainPatchRenderer(const TerrainPatchRenderer&) = delete;
    TerrainPatchRenderer& operator=(const TerrainPatchRenderer&) = delete;

    void BuildPatchTree();
    void SetNeighbors(TerrainPatchRenderer* left, TerrainPatchRenderer* top, TerrainPatchRenderer* right,
                      TerrainPatchRenderer* bottom);
    void SelectLevels(Camera& camera, int maxLodLevel, float pixelError, float baseMapDistance);
    // The same from the camera's numbers: world position, field of view (degrees), near plane and
    // viewport height in pixels.
    void SelectLevels(const Vector3f& cameraPosition, float fov, float nearPlane, float viewportHeight,
                      int maxLodLevel, float pixelError, float baseMapDistance);
    void EnforceNeighborLevels();
    void Submit(Camera* camera, int layer, bool castShadows, Material* materialTemplate);
    void RecomputeErrors();
    void Rebuild();
    void ReleaseAllBuffers();
    void ReloadAllBuffers() {}

    PatchNode* FindNode(int x, int y, int level);
    PatchNode* FindNodeAndOwner(int x, int y, int level, TerrainPatchRenderer*& owner)
    {
        // A position inside this terrain is an index; the walk into the neighbours is the rest.
        if (level >= 0 && level <= m_Levels && !m_Nodes.empty())
        {
            const int d = 1 << (m_Levels - level);
            if ((unsigned)x < (unsigned)d && (unsigned)y < (unsigned)d)
            {
                owner = this;
                return &m_Nodes[(size_t)(x + y * d + m_LevelOffsets[(size_t)level])];
            }
        }
        return FindNodeAcrossBorders(x, y, level, owner);
    }
    PatchNode* GetRoot() { return m_Nodes.empty() ? nullptr : &m_Nodes.back(); }
    std::vector<PatchNode>& GetNodes() { return m_Nodes; }
    int GetLevels() const { return m_Levels; }
    int ComputeStitchMask(const PatchNode& node);

    const Heightmap* GetHeightmap() const;
    TerrainData* GetTerrainData() const;
    const TerrainPatchRenderer* GetLeftNeighbor() const { return m_Left; }
    const TerrainPatchRenderer* GetRightNeighbor() const { return m_Right; }
    const TerrainPatchRenderer* GetTopNeighbor() const { return m_Top; }
    const TerrainPatchRenderer* GetBottomNeighbor() const { return m_Bottom; }
    SplatMaterials& GetSplatMaterials() { return *m_SplatMaterials; }
    void SetLightmapIndex(int index) { m_LightmapIndex = index; }
    int GetLightmapIndex() const { return m_LightmapIndex; }
    // Buffers waiting in the pool.
    int GetPooledBufferCount() const { return (int)m_BufferPool.size(); }

    // Node renderers it owns (in a list or waiting for reuse): one a material placed at once.
    int GetNodeRendererCount() const { return (int)m_NodeRenderers.size(); }

    // Used by the node renderers.
    VBO* TakeVertexBuffer();
    void ReleasePatchBuffer(PatchNode& node);

private:
    // The sides (bit 0 -x, 1 +x, 2 +y, 3 -y) on which the node meets no sibling: all four for
    // the root. The siblings of a drawn node are drawn or split (selection and enforcement split
    // a node into four that are drawn or split), so only these sides can meet an inactive node.
    int OuterSides(const PatchNode& node) const
    {
        return node.level >= m_Levels ? 15 : (1 << (node.x & 1)) | (8 >> (node.y & 1));
    }
    // ComputeStitchMask for a drawn node.
    int ComputeDrawnStitchMask(const PatchNode& node, long index);
    PatchNode* FindNodeAcrossBorders(int x, int y, int level, TerrainPatchRenderer*& owner);
    // Where FindNodeAcrossBorders looks for (x, y) of the level first: this terrain for a
    // position inside it, else the side neighbour across the border the position lies on. Null
    // when it finds no node at that first step.
    const TerrainPatchRenderer* SideNeighbor(int x, int y, int level) const
    {
        if (m_Levels < level || m_Nodes.empty())
            return nullptr;
        const int d = 1 << (m_Levels - level);
        if (x >= 0 && x < d && y >= 0 && y < d)
            return this;
        if (x == -1)
            return m_Left;
        if (x == d)
            return m_Right;
        if (y == d)
            return m_Top;
        if (y == -1)
            return m_Bottom;
        return nullptr;
    }
    // The index of node (x, y) of the level in this terrain, -1 outside it.
    long LocalIndex(int x, int y, int level) const
    {
        if (level < 0 || level > m_Levels || m_Nodes.empty())
            return -1;
        const int d = 1 << (m_Levels - level);
        if ((unsigned)x >= (unsigned)d || (unsigned)y >= (unsigned)d)
            return -1;
        return (long)x + (long)y * d + m_LevelOffsets[(size_t)level];
    }
    // Every state change goes through here: m_States mirrors the nodes' states for the neighbour
    // look-ups, which then read one byte a node instead of the node.
    // A state other than the one the last submission saw marks the node for the next one.
    void SetState(PatchNode& node, int state)
    {
        if (state != node.lastState)
            MarkChanged(node);
        node.state = state;
        m_States[(size_t)(&node - m_Nodes.data())] = (StateByte)state;
    }
    // A state as m_States keeps it: a byte of a type of its own, not a character type, so the
    // compiler knows a write to it changes nothing else (and keeps the other fields in registers).
    enum class StateByte : uint8_t
    {
        kInactive = PatchNode::kInactive,
    };
    bool IsInactiveAt(long index) const { return m_States[(size_t)index] == StateByte::kInactive; }
    template <bool kListed>
    void SelectNode(PatchNode& node);
    void SetSubtreeState(PatchNode& node, int state);
    void EnforceNodeNeighbors(PatchNode& node);
    // Enforcement of a terrain alone whose last submission saw enforced states: only the drawn
    // nodes whose sides read a node marked since.
    void EnforceAroundChanges();
    // Enforcement of a drawn node: its outer sides, and the sides found full (m_FullSides).
    void EnforceDrawn(PatchNode& node);
    // EnforceSide for the neighbour (nx, ny) at index `inside` of this terrain, of a node of the
    // level below the root.
    int EnforceInside(int side, int nx, int ny, int level, long inside);
    // Enforcement across one outer side of a drawn node: the neighbour (nx, ny) at the node's
    // level, `inside` its index when it is in this terrain (else -1). The side's bit when the
    // neighbour is in this terrain and drawn or split, else 0.
    int EnforceSide(const PatchNode& node, int side, int nx, int ny, long inside);
    static void ForceSplit(TerrainPatchRenderer& renderer, PatchNode& node);
    void MakeDrawn(PatchNode& node) { MakeDrawn(node, SquaredDistanceToNode(node)); }
    void MakeDrawn(PatchNode& node, float squaredDistance);
    void SubmitNode(PatchNode& node);
    // SubmitNode for a submission that patches the last one's entries: a node whose subtree
    // nothing changed in lists its last entries again (one copy, read at `oldAt`), the others are
    // submitted anew; `oldAt` walks the last entries in the same order. With m_WalkAll every node
    // is submitted anew.
    void SubmitChanged(PatchNode& node, long index, size_t& oldAt);
    // Passes over `count` of the last entries at `oldAt`, taking them off the slot counts when
    // the walk patches the last entries.
    void SkipListed(size_t& oldAt, size_t count);
    // The edge masks of the drawn nodes left alone by SubmitChanged that meet, across an outer
    // side, a node that was drawn or split and is inactive now, or the reverse.
    void RestitchAroundChanges();
    // SubmitNode for a drawn node: its edge mask and buffer state, its parts, and the release of
    // what it drew below it before.
    inline void SubmitDrawn(PatchNode& node, long index);
    // Lists the node as a part of each renderer of its materials (the passes near, else the base
    // map).
    inline void ListNodeParts(const PatchNode& node, long index);
    void RefreshNodeBounds(PatchNode& node);
    void ReleaseSubtree(PatchNode& node);
    PatchNode* GetChild(const PatchNode& node, int child)
    {
        if (node.level == 0 || node.level > m_Levels)
            return nullptr;
        const int level = node.level - 1;
        const int side = 1 << (m_Levels - level);
        return &m_Nodes[(size_t)(m_LevelOffsets[(size_t)level] + (2 * node.x + (child & 1)) +
                                 (2 * node.y + (child >> 1)) * side)];
    }
    float SquaredDistanceToNode(const PatchNode& node) const;
    void DeleteAllBuffers();

    TerrainPatchRenderer* m_Top = nullptr;
    TerrainPatchRenderer* m_Right = nullptr;
    TerrainPatchRenderer* m_Bottom = nullptr;
    TerrainPatchRenderer* m_Left = nullptr;
    int m_Levels = 0;
    SplatMaterials* m_SplatMaterials = nullptr;
    Vector3f m_Position;
    std::vector<PatchNode> m_Nodes;
    std::vector<int> m_LevelOffsets;  // index of each level's first node
    std::vector<StateByte> m_States;  // each node's state (SetState)
    // Per node, the outer sides (bits as in the edge mask) whose neighbour in the same terrain
    // enforcement found drawn or split, valid while the stamp is m_SelectionStamp: enforcement
    // never makes a drawn or split node inactive, so those sides are full when the patch is
    // submitted. Kept beside the nodes so that enforcement reads and writes no node of its own.
    struct FullSides
    {
        uint32_t stamp = 0;
        uint32_t sides = 0;
    };
    std::vector<FullSides> m_FullSides;
    void SetFullSides(const PatchNode& node, int sides)
    {
        m_FullSides[(size_t)(&node - m_Nodes.data())] = FullSides{m_SelectionStamp, (uint32_t)sides};
    }

    Vector3f m_CameraPosition;
    Matrix4x4f m_Matrix;  // translation by the terrain position
    int m_MaxLevel = 0;
    double m_ErrorFactor = 0.0;
    float m_SqrBaseMapDistance = 0.0f;
    int m_Layer = 0;
    Camera* m_Camera = nullptr;
    bool m_CastShadows = false;
    Material* m_BaseMapMaterial = nullptr;
    Material** m_PassMaterials = nullptr;
    int m_PassCount = 0;
    QuadTreeNodeRenderer::Placement m_Placement;  // the current submission's

    PPtr<TerrainData> m_TerrainData;
    int m_LightmapIndex = -1;
    std::vector<VBO*> m_BufferPool;
    // A node the last selection drew or split: its index and place, which enforcement reads
    // instead of the node.
    struct SelectedNode
    {
        int index;
        int x, y;
        short level;
        bool split;
        uint8_t zero;  // fills the record
    };
    // The nodes a selection drew or split, in the order a walk of the tree meets them (a split
    // node before its children): selection fills m_Selected when it lists them.
    std::vector<SelectedNode> m_Selected;
    bool m_SelectionValid = false;          // no tree rebuilt since that selection
    bool m_SelectionListed = false;         // that selection filled m_Selected
    const std::vector<SelectedNode>& LastSelection() const { return m_Selected; }
    uint32_t m_SelectionStamp = 1;          // counts selections (m_FullSides)
    bool m_Enforced = false;                // enforcement ran since the last selection
    bool m_SubmittedEnforced = false;       // the last submission was of a terrain alone, enforced
    // Every node renderer it made and still owns (listed or not).
    std::vector<QuadTreeNodeRenderer*> m_NodeRenderers;
    // The current submission's renderers: the base map's and one a pass (null for a null
    // material).
    QuadTreeNodeRenderer* m_BaseMapRenderer = nullptr;
    std::vector<QuadTreeNodeRenderer*> m_PassRenderers;
    // Counts the placements (list, layer, shadows, lightmap and materials) submissions used.
    struct PlacementKey
    {
        QuadTreeNodeRenderer::Placement placement;
        Material* baseMap = nullptr;
        std::vector<Material*> passes;
    };
    PlacementKey m_LastPlacement;
    // The entries the last submission of this terrain alone listed, as it wrote them into the
    // list, in its order (the list is cleared every frame; these stay). Valid while m_CopyValid
    // holds: a submission then patches them where states changed (m_Marks) and lists the rest
    // again as they are. What an entry holds that changes without a state change invalidates
    // them: the placement (list, layer, shadows, lightmap, materials) and the renderers the slots
    // take, the boxes (reloaded errors, a rebuilt tree), a neighbour terrain (its splits and its
    // patches' edges), a patch that uploads every frame, a submission without a list or without a
    // selection.
    std::vector<SceneNode> m_CopyNodes;
    std::vector<AABB> m_CopyBounds;
    bool m_CopyValid = false;
    QuadTreeNodeRenderer* m_CopyBaseMapRenderer = nullptr;
    std::vector<QuadTreeNodeRenderer*> m_CopyPassRenderers;
    // Per node, the entries its subtree has among the copy; valid for the nodes drawn or split at
    // the last submission (the others have none).
    std::vector<uint32_t> m_SubtreeEntries;
    // Per node, the submission stamp for which it changed (its state or near flag differs from
    // what the last submission saw) and for which it or a node below it did; the changed nodes
    // in the order they were marked.
    struct Marks
    {
        uint32_t changed = 0;
        uint32_t below = 0;
    };
    std::vector<Marks> m_Marks;
    std::vector<int> m_Changed;
    uint32_t m_SubmitStamp = 1;  // the next submission's
    bool m_WalkAll = false;      // the current SubmitChanged walk submits every node anew
    void MarkChanged(PatchNode& node);
    // Pending copy of the last entries [m_PendingFrom, + m_PendingCount), appended to the list
    // in one piece before the next entry is written.
    size_t m_PendingFrom = 0, m_PendingCount = 0;
    size_t m_ListFirst = 0, m_ListTotal = 0;  // the submission's first entry in the list and its count
    // The submission's first entry written anew or copied from another place of the last ones:
    // the entries before it are the last ones at their places.
    size_t m_SameEntries = 0;
    void CopyListed(size_t from, size_t count);
    void FlushCopy();
    // The entries of each renderer the last submission listed: the base map's first, then the
    // passes'.
    std::vector<int> m_SlotCounts;
    // The current submission's room in its list (IntermediateRendererList::ReserveParts): its
    // first index, its size and the entries written to it.
    size_t m_ListAt = 0, m_ListRoom = 0, m_ListWritten = 0;
    void BeginListing(size_t most);
    // Writes one entry into the room (more room when it is full).
    void ListPart(QuadTreeNodeRenderer* renderer, int part, const PatchNode& node);
    // Appends what was written and adds the counted entries to the renderers' listed parts.
    void EndListing();
    bool m_PlacementChanged = false;  // the current submission's
    bool m_UploadsEveryFrame = false;  // the current submission drew a patch of infinite error

    friend class QuadTreeNodeRenderer;
    // The renderer of the slot for the material and the current placement: the slot's when it was
    // placed so or can be placed again (not listed), else one not listed (made when there is
    // none); null for a null material.
    QuadTreeNodeRenderer* RendererFor(Material* material, QuadTreeNodeRenderer* slot);
    // Drops the renderers still listed (they draw nothing from now on and go with their list) and
    // forgets the submission's renderers: the tree is built anew.
    void OrphanListedRenderers();
    // A node drawn last frame and not now.
    void ReleaseDrawnNode(PatchNode& node) { ReleasePatchBuffer(node); }
};

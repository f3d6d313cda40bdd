#include "terrain/TerrainPatchRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "foundation/FixedBlockPool.h"
#include "foundation/RuntimeCallbacks.h"
#include "gfx/device/GfxDevice.h"
#include "gfx/material/Material.h"
#include "gfx/material/RendererPropertyBlock.h"
#include "render/camera/Camera.h"
#include "render/camera/RendererScene.h"
#include "terrain/Heightmap.h"
#include "terrain/SplatMaterials.h"
#include "terrain/TerrainData.h"

namespace
{
FixedBlockPool* g_NodeRendererPool = nullptr;

FixedBlockPool& NodeRendererPool()
{
    if (g_NodeRendererPool == nullptr)
        g_NodeRendererPool =
            new FixedBlockPool(false, "QuadTreeNodeRenderer", (int)sizeof(QuadTreeNodeRenderer), 65536, kMemTerrain);
    return *g_NodeRendererPool;
}

void CreateNodeRendererPool()
{
    NodeRendererPool();
}

void DestroyNodeRendererPool()
{
    delete g_NodeRendererPool;
    g_NodeRendererPool = nullptr;
}

const int s_NodeRendererPoolCallbacks = RegisterRuntimeCallbacks(0, &CreateNodeRendererPool, &DestroyNodeRendererPool, 0);

__attribute__((always_inline)) inline float SquaredDistanceToBox(const Vector3f& point, const AABB& box)
{
    // An axis the point lies within adds +0, which leaves the sum (never -0) as it is: the same
    // sum as adding only the axes outside, in axis order, without a branch or a loop.
    auto outside = [&](int axis) {
        const float offset = std::fabs(point[axis] - box.m_Center[axis]) - box.m_Extent[axis];
        return offset > 0.0f ? offset : 0.0f;
    };
    const float x = outside(0), y = outside(1), z = outside(2);
    float sum = 0.0f;
    sum += x * x;
    sum += y * y;
    sum += z * z;
    return sum;
}
}  // namespace

// ----- Node renderers

void* QuadTreeNodeRenderer::operator new(size_t size)
{
    void* block = NodeRendererPool().Allocate(size);
    if (block == nullptr)
        throw std::bad_alloc();
    return block;
}

void QuadTreeNodeRenderer::operator delete(void* block)
{
    if (block != nullptr && g_NodeRendererPool != nullptr)
        g_NodeRendererPool->Deallocate(block);
}

QuadTreeNodeRenderer::QuadTreeNodeRenderer(TerrainPatchRenderer* owner, const Matrix4x4f& matrix)
    : MeshIntermediateRenderer(kRendererMeshIntermediate), m_PatchRenderer(owner)
{
    m_TransformInfo.worldMatrix = matrix;
}

IntermediateRendererList* QuadTreeNodeRenderer::ListFor(Camera* camera)
{
    if (camera != nullptr)
        return &camera->GetIntermediateRenderers();
    if (RendererScene* scene = GetRendererScenePtr())
        return &scene->GetFrameList();
    return nullptr;
}

void QuadTreeNodeRenderer::Place(Material* material, const Placement& placement)
{
    // What the constructor and Initialize leave in a new renderer; the render loops may have
    // changed any of it while the renderer was last in a list.
    m_LightmapTilingOffset = Vector4f(1.0f, 1.0f, 0.0f, 0.0f);
    delete m_CustomProperties;
    m_CustomProperties = nullptr;
    m_PropertyBlockHash = 0;
    m_SortingWord = 0;
    m_Material = PPtr<Material>(material);
    m_PlacedMaterial = material;
    m_PlacedList = placement.list;
    m_PlacedLightmapIndex = placement.lightmapIndex;
    m_Layer = placement.layer;
    m_CastShadows = placement.castShadows;
    m_ReceiveShadows = true;
    TransformInfo& info = m_TransformInfo;
    info.transformType = 0;
    info.invScale = 1.0f;
    // The renderer as a whole: the terrain's box (its root patch's); each part has its own.
    info.localAABB = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    if (m_PatchRenderer != nullptr)
        if (PatchNode* root = m_PatchRenderer->GetRoot())
            info.localAABB = root->localBounds;
    info.worldAABB = AABB(info.localAABB.m_Center + info.worldMatrix.GetPosition(), info.localAABB.m_Extent);
    m_IsVisibleInScene = true;
    ClearTransformDirty();
    if (placement.lightmapInRange)
        m_LightmapIndex = placement.lightmapByte;
    else
        SetLightmapIndexInt(placement.lightmapIndex);
}

void QuadTreeNodeRenderer::ReleasePartsFromIntermediateList(int count)
{
    m_ListedParts -= count;
    if (m_ListedParts > 0)
        return;
    if (m_PatchRenderer == nullptr)
    {
        delete this;
        return;
    }
    // It stays with its patch renderer for the next frame as it is placed. What a render loop
    // could change while the renderer was listed is set back. The property block, its hash and
    // the sorting word need no reset: only component renderers set them, so a node renderer keeps
    // the null block, 0 and 0 Place gave it.
    m_LightmapTilingOffset = Vector4f(1.0f, 1.0f, 0.0f, 0.0f);
    m_ReceiveShadows = true;
    m_IsVisibleInScene = true;
    ClearTransformDirty();
}

PatchNode* QuadTreeNodeRenderer::PartNode(int part) const
{
    if (m_PatchRenderer == nullptr || part < 1 || (size_t)part > m_PatchRenderer->m_Nodes.size())
        return nullptr;
    return &m_PatchRenderer->m_Nodes[(size_t)part - 1];
}

const PatchNode* QuadTreeNodeRenderer::GetPartNode(int part) const
{
    return PartNode(part);
}

void QuadTreeNodeRenderer::GetPartBounds(int part, AABB& localAABB, AABB& worldAABB) const
{
    const PatchNode* node = PartNode(part);
    if (node == nullptr)
    {
        localAABB = m_TransformInfo.localAABB;
        worldAABB = m_TransformInfo.worldAABB;
        return;
    }
    // As ListPart gives the list.
    localAABB = node->localBounds;
    worldAABB = AABB(node->localBounds.m_Center + m_TransformInfo.worldMatrix.GetPosition(), node->localBounds.m_Extent);
}

void QuadTreeNodeRenderer::Render(int, const ChannelAssigns&)
{
}

void QuadTreeNodeRenderer::RenderPart(int part, int, const ChannelAssigns& channels)
{
    PatchNode* found = PartNode(part);
    if (found == nullptr)
        return;
    const Heightmap* heightmap = m_PatchRenderer->GetHeightmap();
    if (heightmap == nullptr)
        return;
    PatchNode& node = *found;
    if (node.vbo == nullptr)
        node.vbo = m_PatchRenderer->TakeVertexBuffer();
    if (node.vbo == nullptr)
        return;
    if ((node.flags & PatchNode::kVerticesDirty) != 0)
    {
        heightmap->UpdatePatchMesh(*node.vbo, node.record, node.x, node.y, node.level, m_PatchRenderer);
        node.flags &= ~PatchNode::kVerticesDirty;
    }
    if ((node.flags & PatchNode::kIndicesDirty) != 0)
    {
        heightmap->UpdatePatchIndices(*node.vbo, node.record, node.edgeMask);
        node.flags &= ~PatchNode::kIndicesDirty;
    }
    if (m_CustomProperties != nullptr)
        GetGfxDevice().SetMaterialProperties(*m_CustomProperties);
    node.vbo->DrawVBO(channels, node.record.firstIndex * 2, node.record.indexCount,
                      (PrimitiveType)node.record.primitiveType, node.record.firstVertex, node.record.vertexCount);
}

// ----- The patch renderer

TerrainPatchRenderer::TerrainPatchRenderer(PPtr<TerrainData> terrainData, const Vector3f& position, int lightmapIndex)
    : m_Position(position), m_TerrainData(terrainData), m_LightmapIndex(lightmapIndex)
{
    m_Matrix.SetTranslate(m_Position);
    if (const Heightmap* heightmap = GetHeightmap())
        m_Levels = heightmap->GetLevels();
    m_SplatMaterials = new SplatMaterials(terrainData);
    BuildPatchTree();
}

TerrainPatchRenderer::~TerrainPatchRenderer()
{
    for (QuadTreeNodeRenderer* renderer : m_NodeRenderers)
    {
        if (renderer->IsInList())
            renderer->Orphan();
        else
            delete renderer;
    }
    m_NodeRenderers.clear();
    delete m_SplatMaterials;
    for (PatchNode& node : m_Nodes)
        ReleasePatchBuffer(node);
    DeleteAllBuffers();
}

TerrainData* TerrainPatchRenderer::GetTerrainData() const
{
    return m_TerrainData.Dereference();
}

const Heightmap* TerrainPatchRenderer::GetHeightmap() const
{
    TerrainData* data = m_TerrainData.Dereference();
    return data != nullptr ? &data->GetHeightmap() : nullptr;
}

void TerrainPatchRenderer::BuildPatchTree()
{
    OrphanListedRenderers();
    m_CopyValid = false;
    m_Selected.clear();
    m_SelectionValid = false;
    m_SubmittedEnforced = false;
    m_Changed.clear();
    m_Nodes.clear();
    m_States.clear();
    m_FullSides.clear();
    m_LevelOffsets.clear();
    const Heightmap* heightmap = GetHeightmap();
    // A map whose arrays do not hold what its sizes claim gets no patches (the asset reported it).
    if (heightmap == nullptr || !heightmap->IsPatchLayoutValid())
        return;
    m_Levels = heightmap->GetLevels();
    m_Nodes.resize((size_t)Heightmap::GetTotalPatchCount(m_Levels));
    m_States.assign(m_Nodes.size(), StateByte::kInactive);
    m_FullSides.assign(m_Nodes.size(), FullSides{});
    m_Marks.assign(m_Nodes.size(), Marks{});
    m_SubtreeEntries.assign(m_Nodes.size(), 0);
    // A node is marked once a submission.
    m_Changed.reserve(m_Nodes.size());
    m_LevelOffsets.assign((size_t)m_Levels + 1, 0);
    for (int level = 1; level <= m_Levels; ++level)
        m_LevelOffsets[(size_t)level] = m_LevelOffsets[(size_t)level - 1] + (1 << (2 * (m_Levels - level + 1)));
    for (int level = 0; level <= m_Levels; ++level)
    {
        const int side = 1 << (m_Levels - level);
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
            {
                PatchNode& node = m_Nodes[(size_t)heightmap->GetPatchIndex(x, y, level)];
                node.x = x;
                node.y = y;
                node.level = level;
                node.maxHeightError = heightmap->GetMaximumHeightError(x, y, level);
                node.localBounds = heightmap->GetPatchBounds(x, y, level);
                node.worldBounds = AABB(node.localBounds.m_Center + m_Position, node.localBounds.m_Extent);
                node.flags = PatchNode::kVerticesDirty | PatchNode::kIndicesDirty;
            }
    }
}

void TerrainPatchRenderer::SetNeighbors(TerrainPatchRenderer* left, TerrainPatchRenderer* top,
                                        TerrainPatchRenderer* right, TerrainPatchRenderer* bottom)
{
    m_Left = left;
    m_Top = top;
    m_Right = right;
    m_Bottom = bottom;
}

void TerrainPatchRenderer::SelectLevels(Camera& camera, int maxLodLevel, float pixelError, float baseMapDistance)
{
    SelectLevels(camera.GetPosition(), camera.GetFieldOfView(), camera.GetNear(), camera.GetScreenViewportRect().height,
                 maxLodLevel, pixelError, baseMapDistance);
}

void TerrainPatchRenderer::SelectLevels(const Vector3f& cameraPosition, float fov, float nearPlane,
                                        float viewportHeight, int maxLodLevel, float pixelError, float baseMapDistance)
{
    m_MaxLevel = maxLodLevel >= 0 ? std::min(m_Levels, maxLodLevel) : 0;
    const double t = std::tan((double)fov * 0.5 / 360.0 * 2.0 * M_PI);
    const double n = nearPlane;
    const double spread = std::fabs(n * t);
    const double ratio = spread > 0.0 ? n / spread : 0.0;
    const double perPixel = viewportHeight > 0.0f ? 2.0 * (double)pixelError / (double)viewportHeight : 0.0;
    m_ErrorFactor = perPixel > 0.0 ? ratio / perPixel : 0.0;
    m_CameraPosition = cameraPosition;
    m_SqrBaseMapDistance = baseMapDistance * baseMapDistance;
    m_Selected.clear();
    m_Enforced = false;
    // A stamp that came round to 0 would match the sides of nodes never enforced.
    if (++m_SelectionStamp == 0)
    {
        m_FullSides.assign(m_FullSides.size(), FullSides{});
        m_SelectionStamp = 1;
    }
    // The selection's list serves the enforcement and submission that visit every drawn node; a
    // terrain alone whose last submission was enforced visits only what changed.
    const bool alone = m_Left == nullptr && m_Right == nullptr && m_Top == nullptr && m_Bottom == nullptr;
    m_SelectionListed = !(alone && m_SubmittedEnforced);
    if (PatchNode* root = GetRoot())
    {
        if (m_SelectionListed)
            SelectNode<true>(*root);
        else
            SelectNode<false>(*root);
    }
    m_SelectionValid = true;
}

__attribute__((always_inline)) inline float TerrainPatchRenderer::SquaredDistanceToNode(const PatchNode& node) const
{
    return SquaredDistanceToBox(m_CameraPosition, node.worldBounds);
}

void TerrainPatchRenderer::SetSubtreeState(PatchNode& node, int state)
{
    // A node whose state is already `state` has only such descendants (an inactive node's
    // subtree is inactive), so the walk stops there: it only visits what changes.
    for (int c = 0; c < 4; ++c)
        if (PatchNode* child = GetChild(node, c); child != nullptr && child->state != state)
        {
            SetState(*child, state);
            SetSubtreeState(*child, state);
        }
}

__attribute__((always_inline)) inline void TerrainPatchRenderer::MakeDrawn(PatchNode& node, float squaredDistance)
{
    // Only a split node has anything but inactive nodes below it.
    const bool wasSplit = node.state == PatchNode::kSplit;
    SetState(node, PatchNode::kDrawn);
    const int flags = (node.flags & ~PatchNode::kNear) | (squaredDistance < m_SqrBaseMapDistance ? PatchNode::kNear : 0);
    if (flags != node.flags)
        MarkChanged(node);
    node.flags = flags;
    if (wasSplit)
        SetSubtreeState(node, PatchNode::kInactive);
}

template <bool kListed>
void TerrainPatchRenderer::SelectNode(PatchNode& node)
{
    const float d2 = SquaredDistanceToNode(node);
    const double e = (double)node.maxHeightError * m_ErrorFactor;
    if ((double)d2 > e * e || node.level == m_MaxLevel)
    {
        MakeDrawn(node, d2);
        if (kListed)
            m_Selected.push_back(SelectedNode{(int)(&node - m_Nodes.data()), node.x, node.y, (short)node.level, false, 0});
        return;
    }
    SetState(node, PatchNode::kSplit);
    if (kListed)
        m_Selected.push_back(SelectedNode{(int)(&node - m_Nodes.data()), node.x, node.y, (short)node.level, true, 0});
    if (node.level == 0 || node.level > m_Levels)
        return;
    // The four children (GetChild's order) side by side in two rows of the finer level.
    const int side = 1 << (m_Levels - node.level + 1);
    PatchNode* first = &m_Nodes[(size_t)(m_LevelOffsets[(size_t)node.level - 1] + 2 * node.x + 2 * node.y * side)];
    SelectNode<kListed>(first[0]);
    SelectNode<kListed>(first[1]);
    SelectNode<kListed>(first[side]);
    SelectNode<kListed>(first[side + 1]);
}

PatchNode* TerrainPatchRenderer::FindNodeAcrossBorders(int x, int y, int level, TerrainPatchRenderer*& owner)
{
    TerrainPatchRenderer* at = this;
    // One step into a side neighbour at most per axis (a corner needs two).
    for (int steps = 0; steps < 3 && at != nullptr; ++steps)
    {
        if (at->m_Levels < level || at->m_Nodes.empty())
            return nullptr;
        const int d = 1 << (at->m_Levels - level);
        if (x >= 0 && x < d && y >= 0 && y < d)
        {
            owner = at;
            return &at->m_Nodes[(size_t)(x + y * d + at->m_LevelOffsets[(size_t)level])];
        }
        TerrainPatchRenderer* next = nullptr;
        if (x == -1)
            next = at->m_Left;
        else if (x == d)
            next = at->m_Right;
        else if (y == d)
            next = at->m_Top;
        else if (y == -1)
            next = at->m_Bottom;
        if (next == nullptr || next->m_Levels < level)
            return nullptr;
        const int nd = 1 << (next->m_Levels - level);
        if (x == -1)
            x = nd - 1;
        else if (x == d)
            x = 0;
        else if (y == d)
            y = 0;
        else
            y = nd - 1;
        at = next;
    }
    return nullptr;
}

PatchNode* TerrainPatchRenderer::FindNode(int x, int y, int level)
{
    TerrainPatchRenderer* owner = nullptr;
    return FindNodeAndOwner(x, y, level, owner);
}

namespace
{
const int kSideDX[4] = {-1, 1, 0, 0};
const int kSideDY[4] = {0, 0, 1, -1};
}  // namespace

void TerrainPatchRenderer::EnforceNeighborLevels()
{
    // The nodes selection drew (the split ones are passed over by their state), in the order a
    // walk of the tree meets them. A node drawn by a
    // forced split was enforced there (enforcing it again finds nothing to do: enforcement only
    // turns inactive nodes into drawn ones and drawn ones into split ones), and the drawn nodes
    // below one split since were too.
    m_Enforced = true;
    if (m_SelectionValid && m_SubmittedEnforced && m_Left == nullptr && m_Right == nullptr && m_Top == nullptr &&
        m_Bottom == nullptr)
    {
        EnforceAroundChanges();
        return;
    }
    if (!m_SelectionValid || !m_SelectionListed)
    {
        if (PatchNode* root = GetRoot())
            EnforceNodeNeighbors(*root);
        return;
    }
    // Enforcement does not add to the list (forced splits draw nodes of their own), and the
    // arrays keep their places. The loop reads the selection's own records, the states and the
    // offsets, and writes the sides found full beside the nodes: it reads a node only for a
    // forced split or a side across a border.
    const std::vector<SelectedNode>& last = LastSelection();
    const SelectedNode* selected = last.data();
    const size_t count = last.size();
    const int levels = m_Levels;
    const uint32_t stamp = m_SelectionStamp;
    const int* offsets = m_LevelOffsets.data();
    const StateByte* states = m_States.data();
    FullSides* sides = m_FullSides.data();
    for (size_t i = 0; i < count; ++i)
    {
        const SelectedNode& drawn = selected[i];
        const long at = drawn.index;
        if (states[at] != (StateByte)PatchNode::kDrawn)
            continue;
        // EnforceDrawn for a node below the root: each outer side's neighbour inside this terrain
        // and, when it is inactive, its parent, by their states; a side across the border only
        // when a neighbour terrain lies there (EnforceSide finds no node otherwise).
        const int level = drawn.level, x = drawn.x, y = drawn.y;
        if (level >= levels)
        {
            EnforceDrawn(m_Nodes[(size_t)at]);
            continue;
        }
        const int d = 1 << (levels - level);
        const int sx = x & 1, sy = y & 1;
        const int nx = x + 2 * sx - 1, ny = y + 2 * sy - 1;
        const long parents = (long)offsets[level + 1];
        const int pd = d >> 1;
        int full = 0;
        if ((unsigned)nx >= (unsigned)d)
        {
            if ((sx != 0 ? m_Right : m_Left) != nullptr)
                full = EnforceSide(m_Nodes[(size_t)at], sx, nx, y, -1);
        }
        else if (states[at + 2 * sx - 1] != StateByte::kInactive)
            full = 1 << sx;
        else if (const long parent = parents + (nx >> 1) + (long)(y >> 1) * pd; states[parent] == StateByte::kInactive)
            ForceSplit(*this, m_Nodes[(size_t)parent]);
        if ((unsigned)ny >= (unsigned)d)
        {
            if ((sy != 0 ? m_Top : m_Bottom) != nullptr)
                full |= EnforceSide(m_Nodes[(size_t)at], sy != 0 ? 2 : 3, x, ny, -1);
        }
        else if (states[at + (sy != 0 ? d : -d)] != StateByte::kInactive)
            full |= sy != 0 ? 4 : 8;
        else if (const long parent = parents + (x >> 1) + (long)(ny >> 1) * pd; states[parent] == StateByte::kInactive)
            ForceSplit(*this, m_Nodes[(size_t)parent]);
        sides[at] = FullSides{stamp, (uint32_t)full};
    }
}

void TerrainPatchRenderer::EnforceAroundChanges()
{
    // The states the last submission saw were enforced: every drawn node then met, across each
    // outer side, a node of its level drawn or split or one whose parent was. A drawn node that is
    // unmarked, as are the neighbours and the neighbours' parents its sides read, reads what it
    // read then, so it needs no split; and forced splits only ever turn inactive nodes active, so
    // none of theirs makes it need one. A neighbour turns inactive or back only with its parent
    // (split before, or split now), so what is left are the marked drawn nodes and the drawn nodes
    // whose side's neighbour is a child of a marked node: the children facing that node of its
    // split neighbours of its level. A node drawn by a forced split is enforced there.
    const size_t count = m_Changed.size();
    const int levels = m_Levels;
    auto enforce = [&](long index) {
        PatchNode& node = m_Nodes[(size_t)index];
        if (node.state == PatchNode::kDrawn)
            EnforceDrawn(node);
    };
    for (size_t i = 0; i < count; ++i)
    {
        const long index = m_Changed[i];
        const PatchNode& changed = m_Nodes[(size_t)index];
        enforce(index);
        if (changed.level >= levels)
            continue;
        const int level = changed.level, x = changed.x, y = changed.y;
        const int d = 1 << (levels - level);
        for (int side = 0; side < 4; ++side)
        {
            const int nx = x + kSideDX[side], ny = y + kSideDY[side];
            if ((unsigned)nx >= (unsigned)d || (unsigned)ny >= (unsigned)d)
                continue;
            const long at = index + kSideDX[side] + (long)kSideDY[side] * d;
            if (level == 0 || m_States[(size_t)at] != (StateByte)PatchNode::kSplit)
                continue;
            // The two children of the neighbour on the side facing the marked node.
            const int cd = 2 * d;
            const long first = (long)m_LevelOffsets[(size_t)level - 1];
            const int cx = side == 0 ? 2 * nx + 1 : 2 * nx, cy = side == 3 ? 2 * ny + 1 : 2 * ny;
            const int stepX = side >= 2 ? 1 : 0, stepY = side >= 2 ? 0 : 1;
            enforce(first + cx + (long)cy * cd);
            enforce(first + cx + stepX + (long)(cy + stepY) * cd);
        }
    }
}

void TerrainPatchRenderer::EnforceNodeNeighbors(PatchNode& node)
{
    if (node.state == PatchNode::kSplit)
    {
        for (int c = 0; c < 4; ++c)
            if (PatchNode* child = GetChild(node, c))
                EnforceNodeNeighbors(*child);
        return;
    }
    if (node.state == PatchNode::kDrawn)
        EnforceDrawn(node);
}

__attribute__((always_inline)) inline int TerrainPatchRenderer::EnforceInside(int side, int nx, int ny, int level, long inside)
{
    // EnforceSide for a neighbour inside this terrain of a node below the root.
    if (!IsInactiveAt(inside))
        return 1 << side;
    const long parent = (long)m_LevelOffsets[(size_t)level + 1] + nx / 2 + (long)(ny / 2) * (1 << (m_Levels - level - 1));
    if (IsInactiveAt(parent))
        ForceSplit(*this, m_Nodes[(size_t)parent]);
    return 0;
}

void TerrainPatchRenderer::EnforceDrawn(PatchNode& node)
{
    int full = 0;
    if (node.level < m_Levels)
    {
        // The two outer sides: -x or +x, then -y or +y (the order the side loop meets them in),
        // their neighbours inside this terrain one step and one row from the node's index.
        const int d = 1 << (m_Levels - node.level);
        const long at = (long)m_LevelOffsets[(size_t)node.level] + node.x + (long)node.y * d;
        const int sx = node.x & 1, sy = node.y & 1;
        const int nx = node.x + (sx != 0 ? 1 : -1), ny = node.y + (sy != 0 ? 1 : -1);
        if ((unsigned)nx < (unsigned)d)
            full |= EnforceInside(sx != 0 ? 1 : 0, nx, node.y, node.level, at + (sx != 0 ? 1 : -1));
        else
            full |= EnforceSide(node, sx != 0 ? 1 : 0, nx, node.y, -1);
        if ((unsigned)ny < (unsigned)d)
            full |= EnforceInside(sy != 0 ? 2 : 3, node.x, ny, node.level, at + (sy != 0 ? d : -d));
        else
            full |= EnforceSide(node, sy != 0 ? 2 : 3, node.x, ny, -1);
    }
    else
    {
        for (int side = 0; side < 4; ++side)
        {
            const int nx = node.x + kSideDX[side], ny = node.y + kSideDY[side];
            full |= EnforceSide(node, side, nx, ny, LocalIndex(nx, ny, node.level));
        }
    }
    SetFullSides(node, full);
}

int TerrainPatchRenderer::EnforceSide(const PatchNode& node, int side, int nx, int ny, long inside)
{
    if (inside >= 0)
    {
        // The neighbour and its parent in this terrain, by their states alone.
        if (!IsInactiveAt(inside))
            return 1 << side;
        if (node.level >= m_Levels)
            return 0;
        const long parent = LocalIndex(nx / 2, ny / 2, node.level + 1);
        if (parent >= 0 && IsInactiveAt(parent))
            ForceSplit(*this, m_Nodes[(size_t)parent]);
        return 0;
    }
    // A side with no neighbour terrain has no node (FindNodeAcrossBorders's first step).
    if (SideNeighbor(nx, ny, node.level) == nullptr)
        return 0;
    TerrainPatchRenderer* owner = nullptr;
    PatchNode* n = FindNodeAcrossBorders(nx, ny, node.level, owner);
    // Another terrain can be rebuilt before this one is submitted: its sides are not kept.
    if (n == nullptr || n->state != PatchNode::kInactive || n->level >= owner->m_Levels)
        return 0;
    TerrainPatchRenderer* parentOwner = nullptr;
    PatchNode* q = owner->FindNodeAndOwner(n->x / 2, n->y / 2, n->level + 1, parentOwner);
    if (q != nullptr && q->state == PatchNode::kInactive)
    {
        ForceSplit(*owner, *q);
    }
    return 0;
}

void TerrainPatchRenderer::ForceSplit(TerrainPatchRenderer& renderer, PatchNode& node)
{
    if (node.level >= renderer.m_Levels)
        return;
    PatchNode* parent = renderer.FindNode(node.x / 2, node.y / 2, node.level + 1);
    if (parent == nullptr)
        return;
    if (parent->state == PatchNode::kInactive)
        ForceSplit(renderer, *parent);
    if (parent->state != PatchNode::kDrawn)
        return;
    renderer.SetState(*parent, PatchNode::kSplit);
    PatchNode* children[4];
    for (int c = 0; c < 4; ++c)
    {
        children[c] = renderer.GetChild(*parent, c);
        if (children[c] != nullptr)
            renderer.MakeDrawn(*children[c]);
    }
    for (PatchNode* child : children)
        if (child != nullptr)
            renderer.EnforceNodeNeighbors(*child);
}

int TerrainPatchRenderer::ComputeStitchMask(const PatchNode& node)
{
    int mask = 0;
    for (int side = 0; side < 4; ++side)
    {
        const PatchNode* n = FindNode(node.x + kSideDX[side], node.y + kSideDY[side], node.level);
        if (n == nullptr || n->state != PatchNode::kInactive)
            mask |= 1 << side;
    }
    return mask;
}

__attribute__((always_inline)) inline int TerrainPatchRenderer::ComputeDrawnStitchMask(const PatchNode& node, long index)
{
    // The sides facing siblings are full: a drawn node's siblings are drawn or split. So are
    // those enforcement found full since this selection; the others are looked at now.
    const int outer = OuterSides(node);
    int mask = 15 & ~outer;
    int open = outer;
    if (const FullSides& full = m_FullSides[(size_t)index]; full.stamp == m_SelectionStamp)
    {
        mask |= (int)full.sides;
        open &= ~(int)full.sides;
    }
    if (open == 0)
        return mask;
    auto look = [&](int side, int nx, int ny, long inside) {
        if (inside >= 0)
        {
            if (!IsInactiveAt(inside))
                mask |= 1 << side;
            return;
        }
        // No neighbour terrain on the side: no node there (FindNodeAcrossBorders's first step).
        if (SideNeighbor(nx, ny, node.level) == nullptr)
        {
            mask |= 1 << side;
            return;
        }
        TerrainPatchRenderer* owner = nullptr;
        const PatchNode* n = FindNodeAcrossBorders(nx, ny, node.level, owner);
        if (n == nullptr || n->state != PatchNode::kInactive)
            mask |= 1 << side;
    };
    if (node.level < m_Levels)
    {
        const int d = 1 << (m_Levels - node.level);
        const long at = index;
        const int sx = node.x & 1, sy = node.y & 1;
        if ((open & 3) != 0)
        {
            const int nx = node.x + (sx != 0 ? 1 : -1);
            look(sx != 0 ? 1 : 0, nx, node.y, (unsigned)nx < (unsigned)d ? at + (sx != 0 ? 1 : -1) : -1);
        }
        if ((open & 12) != 0)
        {
            const int ny = node.y + (sy != 0 ? 1 : -1);
            look(sy != 0 ? 2 : 3, node.x, ny, (unsigned)ny < (unsigned)d ? at + (sy != 0 ? d : -d) : -1);
        }
        return mask;
    }
    for (int side = 0; side < 4; ++side)
        if ((open & (1 << side)) != 0)
        {
            const int nx = node.x + kSideDX[side], ny = node.y + kSideDY[side];
            look(side, nx, ny, LocalIndex(nx, ny, node.level));
        }
    return mask;
}

VBO* TerrainPatchRenderer::TakeVertexBuffer()
{
    if (!m_BufferPool.empty())
    {
        VBO* vbo = m_BufferPool.back();
        m_BufferPool.pop_back();
        return vbo;
    }
    GfxDevice* device = IsGfxDeviceCreated() ? &GetGfxDevice() : nullptr;
    return device != nullptr ? device->CreateVBO() : nullptr;
}

void TerrainPatchRenderer::ReleasePatchBuffer(PatchNode& node)
{
    if (node.vbo != nullptr)
    {
        m_BufferPool.push_back(node.vbo);
        node.vbo = nullptr;
    }
    node.flags &= ~(PatchNode::kVerticesDirty | PatchNode::kIndicesDirty);
}

void TerrainPatchRenderer::RefreshNodeBounds(PatchNode& node)
{
    ReleasePatchBuffer(node);
    if (const Heightmap* heightmap = GetHeightmap())
        node.localBounds = heightmap->GetPatchBounds(node.x, node.y, node.level);
    // Heights changed without the errors reloaded leave the world box (selection's) at the old
    // range: the patch is then listed with its own box, read from the node's second line.
    const AABB moved(node.localBounds.m_Center + m_Position, node.localBounds.m_Extent);
    const bool same = moved.m_Center == node.worldBounds.m_Center && moved.m_Extent == node.worldBounds.m_Extent;
    node.flags = (node.flags & ~PatchNode::kOwnBox) | (same ? 0 : PatchNode::kOwnBox) | PatchNode::kVerticesDirty |
                 PatchNode::kIndicesDirty;
}

void TerrainPatchRenderer::ReleaseSubtree(PatchNode& node)
{
    for (int c = 0; c < 4; ++c)
    {
        PatchNode* child = GetChild(node, c);
        if (child == nullptr)
            continue;
        if (child->lastState == PatchNode::kDrawn)
            ReleaseDrawnNode(*child);
        else if (child->lastState == PatchNode::kSplit)
            ReleaseSubtree(*child);
        child->lastState = child->state;
    }
}

void TerrainPatchRenderer::Submit(Camera* camera, int layer, bool castShadows, Material* materialTemplate)
{
    m_Layer = layer;
    m_Camera = camera;
    m_CastShadows = castShadows;
    m_PassMaterials = m_SplatMaterials->GetSplatMaterials(materialTemplate, m_PassCount);
    m_BaseMapMaterial = m_SplatMaterials->GetSplatBaseMaterial(materialTemplate);
    QuadTreeNodeRenderer::Placement& placement = m_Placement;
    placement.list = QuadTreeNodeRenderer::ListFor(camera);
    placement.layer = layer >= 0 && layer < 32 ? layer : 0;
    placement.castShadows = castShadows;
    placement.lightmapIndex = m_LightmapIndex;
    placement.lightmapInRange = m_LightmapIndex >= -1 && m_LightmapIndex <= 255;
    placement.lightmapByte = m_LightmapIndex == -1 ? 255 : (uint8_t)m_LightmapIndex;
    PlacementKey& last = m_LastPlacement;
    const bool samePasses = last.passes.size() == (size_t)std::max(m_PassCount, 0) &&
                            std::equal(last.passes.begin(), last.passes.end(), m_PassMaterials);
    m_PlacementChanged = !samePasses || last.baseMap != m_BaseMapMaterial || last.placement.list != placement.list ||
                         last.placement.layer != placement.layer ||
                         last.placement.castShadows != placement.castShadows ||
                         last.placement.lightmapIndex != placement.lightmapIndex;
    if (m_PlacementChanged)
    {
        last.placement = placement;
        last.baseMap = m_BaseMapMaterial;
        last.passes.assign(m_PassMaterials, m_PassMaterials + std::max(m_PassCount, 0));
    }
    // The renderers of this submission, one a material.
    if (placement.list != nullptr)
    {
        m_BaseMapRenderer = RendererFor(m_BaseMapMaterial, m_BaseMapRenderer);
        m_PassRenderers.resize((size_t)std::max(m_PassCount, 0), nullptr);
        for (int p = 0; p < m_PassCount; ++p)
            m_PassRenderers[(size_t)p] = RendererFor(m_PassMaterials[p], m_PassRenderers[(size_t)p]);
    }
    m_UploadsEveryFrame = false;
    const bool alone = m_Left == nullptr && m_Right == nullptr && m_Top == nullptr && m_Bottom == nullptr;
    PatchNode* root = GetRoot();
    if (alone && m_SelectionValid && placement.list != nullptr && root != nullptr)
    {
        // The last entries are patched where something changed since, when nothing else they
        // hold did; else every node is submitted anew and its entries kept for the next frame.
        const bool patch = m_CopyValid && !m_PlacementChanged && m_CopyBaseMapRenderer == m_BaseMapRenderer &&
                           m_CopyPassRenderers == m_PassRenderers;
        const long rootIndex = root - m_Nodes.data();
        m_WalkAll = !patch;
        const bool changed = !patch || m_Marks[(size_t)rootIndex].below == m_SubmitStamp;
        if (!changed)
        {
            // Nothing changed: the last entries again, in one copy.
            BeginListing(m_CopyNodes.size());
            CopyListed(0, m_CopyNodes.size());
            EndListing();
        }
        else
        {
            if (patch)
                RestitchAroundChanges();
            // Patched, the counts are the last ones less the entries let go, plus the new ones.
            if (!patch)
                m_SlotCounts.assign((size_t)std::max(m_PassCount, 0) + 1, 0);
            BeginListing(std::max(m_CopyNodes.size(), m_Selected.size() * (size_t)std::max(m_PassCount, 1)));
            size_t oldAt = 0;
            SubmitChanged(*root, rootIndex, oldAt);
            EndListing();
            const SceneNode* written = placement.list->GetNodes() + m_ListFirst;
            const AABB* boxes = placement.list->GetBounds() + m_ListFirst;
            // Twice the room a copy needs, so that the next frames' copies fit.
            if (m_CopyNodes.capacity() < m_ListTotal)
            {
                m_CopyNodes.reserve(2 * m_ListTotal);
                m_CopyBounds.reserve(2 * m_ListTotal);
            }
            // The entries before the first one that is not the last one at its place are the same.
            const size_t same = std::min(m_SameEntries, std::min(m_CopyNodes.size(), m_ListTotal));
            m_CopyNodes.resize(same);
            m_CopyBounds.resize(same);
            m_CopyNodes.insert(m_CopyNodes.end(), written + same, written + m_ListTotal);
            m_CopyBounds.insert(m_CopyBounds.end(), boxes + same, boxes + m_ListTotal);
            m_CopyBaseMapRenderer = m_BaseMapRenderer;
            m_CopyPassRenderers.assign(m_PassRenderers.begin(), m_PassRenderers.end());
            m_CopyValid = !m_UploadsEveryFrame;
        }
        m_WalkAll = false;
    }
    else
    {
        m_CopyValid = false;
        m_SlotCounts.assign((size_t)std::max(m_PassCount, 0) + 1, 0);
        const std::vector<SelectedNode>& selection = m_Selected;
        BeginListing(selection.size() * (size_t)std::max(m_PassCount, 1));
        if (!m_SelectionValid || !m_SelectionListed)
        {
            if (root != nullptr)
                SubmitNode(*root);
        }
        else
        {
            // SubmitNode's walk from the root, made over the selection's list, which holds the
            // nodes in the walk's order: the split ones are still split (enforcement only splits
            // drawn nodes and draws inactive ones) and their children follow them, so each is
            // handled alone; a node the selection drew and enforcement split since is walked
            // from there.
            for (const SelectedNode& selected : selection)
            {
                PatchNode& node = m_Nodes[(size_t)selected.index];
                if (selected.split)
                {
                    if (node.lastState == PatchNode::kDrawn)
                        ReleaseDrawnNode(node);
                    node.lastState = PatchNode::kSplit;
                }
                else if (node.state == PatchNode::kDrawn)
                {
                    SubmitDrawn(node, selected.index);
                    node.lastState = PatchNode::kDrawn;
                }
                else
                    SubmitNode(node);
            }
        }
        EndListing();
    }
    // The marks were for this submission.
    m_SubmittedEnforced = m_Enforced && alone && m_SelectionValid;
    m_Changed.clear();
    if (++m_SubmitStamp == 0)
    {
        m_Marks.assign(m_Marks.size(), Marks{});
        m_SubmitStamp = 1;
    }
}

void TerrainPatchRenderer::MarkChanged(PatchNode& node)
{
    const long index = &node - m_Nodes.data();
    const uint32_t stamp = m_SubmitStamp;
    Marks* marks = m_Marks.data();
    if (marks[index].changed == stamp)
        return;
    marks[index].changed = stamp;
    m_Changed.push_back((int)index);
    // The node and the nodes above it up to one already marked: the walk to it.
    int x = node.x, y = node.y, level = node.level;
    long at = index;
    while (marks[at].below != stamp)
    {
        marks[at].below = stamp;
        if (++level > m_Levels)
            break;
        x >>= 1;
        y >>= 1;
        at = (long)m_LevelOffsets[(size_t)level] + x + (long)y * (1 << (m_Levels - level));
    }
}

void TerrainPatchRenderer::SubmitChanged(PatchNode& node, long index, size_t& oldAt)
{
    uint32_t& entries = m_SubtreeEntries[(size_t)index];
    if (!m_WalkAll && m_Marks[(size_t)index].below != m_SubmitStamp)
    {
        // Nothing changed in the subtree since the last submission: its state is the one then,
        // and so are its entries.
        if (node.state != PatchNode::kInactive)
        {
            CopyListed(oldAt, entries);
            oldAt += entries;
        }
        return;
    }
    const size_t first = m_ListTotal;
    // The last entries of what the node drew or split into, unless its children walk them.
    const bool lastActive = node.lastState != PatchNode::kInactive;
    if (node.state == PatchNode::kDrawn)
    {
        if (lastActive)
            SkipListed(oldAt, entries);
        SubmitDrawn(node, index);
    }
    else if (node.state == PatchNode::kSplit)
    {
        if (node.lastState == PatchNode::kDrawn)
        {
            SkipListed(oldAt, entries);
            ReleaseDrawnNode(node);
        }
        if (node.level != 0 && node.level <= m_Levels)
        {
            // The four children in GetChild's order, side by side in two rows of the finer level.
            const int side = 1 << (m_Levels - node.level + 1);
            const long at = (long)m_LevelOffsets[(size_t)node.level - 1] + 2 * node.x + 2 * (long)node.y * side;
            PatchNode* children = &m_Nodes[(size_t)at];
            SubmitChanged(children[0], at, oldAt);
            SubmitChanged(children[1], at + 1, oldAt);
            SubmitChanged(children[side], at + side, oldAt);
            SubmitChanged(children[side + 1], at + side + 1, oldAt);
        }
    }
    else
    {
        if (lastActive)
            SkipListed(oldAt, entries);
        if (node.lastState == PatchNode::kDrawn)
            ReleaseDrawnNode(node);
        else if (node.lastState == PatchNode::kSplit)
            ReleaseSubtree(node);
    }
    node.lastState = node.state;
    entries = (uint32_t)(m_ListTotal - first);
}

void TerrainPatchRenderer::SkipListed(size_t& oldAt, size_t count)
{
    if (!m_WalkAll)
    {
        // Their renderers list that many parts fewer.
        const SceneNode* entries = m_CopyNodes.data() + oldAt;
        for (size_t i = 0; i < count; ++i)
        {
            const BaseRenderer* renderer = entries[i].renderer;
            if (renderer == m_BaseMapRenderer)
                --m_SlotCounts[0];
            else
                for (size_t p = 0; p < m_PassRenderers.size(); ++p)
                    if (m_PassRenderers[p] == renderer)
                    {
                        --m_SlotCounts[p + 1];
                        break;
                    }
        }
    }
    oldAt += count;
}

void TerrainPatchRenderer::RestitchAroundChanges()
{
    // A drawn node's edge mask reads its outer sides' neighbours of its level, inactive or not;
    // the nodes whose states changed since are all marked, and so are their siblings (a node
    // turns inactive or back with its parent's split), so only a marked node's outer sides can
    // meet a node whose mask moves without a mark of its own.
    const uint32_t stamp = m_SubmitStamp;
    for (const long index : m_Changed)
    {
        const PatchNode& changed = m_Nodes[(size_t)index];
        if ((changed.state == PatchNode::kInactive) == (changed.lastState == PatchNode::kInactive) ||
            changed.level >= m_Levels)
            continue;
        const int d = 1 << (m_Levels - changed.level);
        const int sx = changed.x & 1, sy = changed.y & 1;
        const int nx = changed.x + (sx != 0 ? 1 : -1), ny = changed.y + (sy != 0 ? 1 : -1);
        long around[2] = {-1, -1};
        if ((unsigned)nx < (unsigned)d)
            around[0] = index + (sx != 0 ? 1 : -1);
        if ((unsigned)ny < (unsigned)d)
            around[1] = index + (sy != 0 ? d : -d);
        for (const long n : around)
        {
            if (n < 0)
                continue;
            // A marked one is submitted anew.
            if (m_States[(size_t)n] != (StateByte)PatchNode::kDrawn || m_Marks[(size_t)n].below == stamp)
                continue;
            PatchNode& neighbour = m_Nodes[(size_t)n];
            const int mask = ComputeDrawnStitchMask(neighbour, n);
            if (mask != neighbour.edgeMask)
            {
                neighbour.flags |= PatchNode::kIndicesDirty;
                neighbour.edgeMask = mask;
            }
        }
    }
}

void TerrainPatchRenderer::BeginListing(size_t most)
{
    m_ListWritten = 0;
    m_ListRoom = 0;
    m_ListTotal = 0;
    m_PendingCount = 0;
    m_SameEntries = std::numeric_limits<size_t>::max();
    if (m_Placement.list == nullptr)
        return;
    // All the room the list has: it grows only when that is full.
    m_ListAt = m_Placement.list->ReserveParts(most);
    m_ListFirst = m_ListAt;
    m_ListRoom = m_Placement.list->Room();
}

void TerrainPatchRenderer::CopyListed(size_t from, size_t count)
{
    if (count == 0)
        return;
    if (from != m_ListTotal && m_SameEntries > m_ListTotal)
        m_SameEntries = m_ListTotal;
    m_ListTotal += count;
    if (m_PendingCount != 0 && m_PendingFrom + m_PendingCount == from)
    {
        m_PendingCount += count;
        return;
    }
    FlushCopy();
    m_PendingFrom = from;
    m_PendingCount = count;
}

void TerrainPatchRenderer::FlushCopy()
{
    const size_t count = m_PendingCount;
    if (count == 0)
        return;
    m_PendingCount = 0;
    if (m_ListWritten + count > m_ListRoom)
    {
        m_Placement.list->CommitParts(m_ListWritten);
        m_ListAt = m_Placement.list->ReserveParts(std::max(2 * m_ListRoom + 16, count));
        m_ListRoom = m_Placement.list->Room();
        m_ListWritten = 0;
    }
    m_Placement.list->CopyParts(m_ListAt + m_ListWritten, m_CopyNodes.data() + m_PendingFrom,
                                m_CopyBounds.data() + m_PendingFrom, count);
    m_ListWritten += count;
}

__attribute__((always_inline)) inline void TerrainPatchRenderer::ListPart(QuadTreeNodeRenderer* renderer, int part,
                                                                         const PatchNode& node)
{
    if (m_PendingCount != 0)
        FlushCopy();
    if (m_ListWritten == m_ListRoom)
    {
        // Full: what was written is appended, and the room grows.
        m_Placement.list->CommitParts(m_ListWritten);
        m_ListAt = m_Placement.list->ReserveParts(2 * m_ListRoom + 16);
        m_ListRoom = m_Placement.list->Room();
        m_ListWritten = 0;
    }
    if (m_SameEntries > m_ListTotal)
        m_SameEntries = m_ListTotal;
    ++m_ListTotal;
    // The world box is the local one moved by the terrain's position (the same sum) unless the
    // heights moved under the patch since the boxes were made (RefreshNodeBounds).
    if ((node.flags & PatchNode::kOwnBox) == 0)
        m_Placement.list->WritePart(m_ListAt + m_ListWritten++, renderer, m_Placement.layer, part,
                                    node.worldBounds.m_Center, node.worldBounds.m_Extent);
    else
        m_Placement.list->WritePart(m_ListAt + m_ListWritten++, renderer, m_Placement.layer, part,
                                    node.localBounds.m_Center + m_Position, node.localBounds.m_Extent);
}

void TerrainPatchRenderer::EndListing()
{
    if (m_Placement.list == nullptr)
        return;
    FlushCopy();
    m_Placement.list->CommitParts(m_ListWritten);
    m_ListWritten = m_ListRoom = 0;
    for (size_t s = 0; s < m_SlotCounts.size(); ++s)
        if (m_SlotCounts[s] != 0)
            (s == 0 ? m_BaseMapRenderer : m_PassRenderers[s - 1])->m_ListedParts += m_SlotCounts[s];
}

__attribute__((always_inline)) inline void TerrainPatchRenderer::SubmitDrawn(PatchNode& node, long index)
{
    const int mask = ComputeDrawnStitchMask(node, index);
    m_UploadsEveryFrame |= node.maxHeightError == std::numeric_limits<float>::infinity();
    if (node.lastState != PatchNode::kDrawn)
    {
        RefreshNodeBounds(node);
        node.edgeMask = mask;
    }
    else if (node.maxHeightError == std::numeric_limits<float>::infinity())
    {
        node.flags |= PatchNode::kVerticesDirty;
        if (mask != node.edgeMask)
        {
            node.flags |= PatchNode::kIndicesDirty;
            node.edgeMask = mask;
        }
    }
    else if (mask != node.edgeMask)
    {
        node.flags |= PatchNode::kIndicesDirty;
        node.edgeMask = mask;
    }
    ListNodeParts(node, index);
    if (node.lastState == PatchNode::kSplit)
        ReleaseSubtree(node);
}

void TerrainPatchRenderer::SubmitNode(PatchNode& node)
{
    if (node.state == PatchNode::kDrawn)
        SubmitDrawn(node, &node - m_Nodes.data());
    else if (node.state == PatchNode::kSplit)
    {
        if (node.lastState == PatchNode::kDrawn)
            ReleaseDrawnNode(node);
        if (node.level != 0 && node.level <= m_Levels)
        {
            // The four children in GetChild's order, side by side in two rows of the finer level.
            const int side = 1 << (m_Levels - node.level + 1);
            PatchNode* first =
                &m_Nodes[(size_t)(m_LevelOffsets[(size_t)node.level - 1] + 2 * node.x + 2 * node.y * side)];
            SubmitNode(first[0]);
            SubmitNode(first[1]);
            SubmitNode(first[side]);
            SubmitNode(first[side + 1]);
        }
    }
    else
    {
        if (node.lastState == PatchNode::kDrawn)
            ReleaseDrawnNode(node);
        else if (node.lastState == PatchNode::kSplit)
            ReleaseSubtree(node);
    }
    node.lastState = node.state;
}

QuadTreeNodeRenderer* TerrainPatchRenderer::RendererFor(Material* material, QuadTreeNodeRenderer* slot)
{
    if (material == nullptr)
        return slot;
    if (slot != nullptr && slot->IsPlacedAs(material, m_Placement))
        return slot;
    if (slot != nullptr && !slot->IsInList())
    {
        slot->Place(material, m_Placement);
        return slot;
    }
    // The slot's renderer is listed for another material or placement (a second submission before
    // its list was cleared): it keeps drawing what its entries name, and the slot takes a renderer
    // no list and no other slot holds.
    QuadTreeNodeRenderer* renderer = nullptr;
    for (QuadTreeNodeRenderer* candidate : m_NodeRenderers)
    {
        if (candidate->IsInList() || candidate == m_BaseMapRenderer)
            continue;
        if (std::find(m_PassRenderers.begin(), m_PassRenderers.end(), candidate) != m_PassRenderers.end())
            continue;
        renderer = candidate;
        break;
    }
    if (renderer == nullptr)
    {
        renderer = new QuadTreeNodeRenderer(this, m_Matrix);
        m_NodeRenderers.push_back(renderer);
    }
    renderer->Place(material, m_Placement);
    return renderer;
}

void TerrainPatchRenderer::OrphanListedRenderers()
{
    size_t kept = 0;
    for (QuadTreeNodeRenderer* renderer : m_NodeRenderers)
    {
        if (renderer->IsInList())
            renderer->Orphan();
        else
            m_NodeRenderers[kept++] = renderer;
    }
    m_NodeRenderers.resize(kept);
    m_BaseMapRenderer = nullptr;
    m_PassRenderers.clear();
    // Placed again by the next submission.
    m_LastPlacement = PlacementKey();
}

__attribute__((always_inline)) inline void TerrainPatchRenderer::ListNodeParts(const PatchNode& node, long index)
{
    // Without a list nothing is listed.
    if (m_Placement.list == nullptr)
        return;
    const bool near = (node.flags & PatchNode::kNear) != 0;
    QuadTreeNodeRenderer* const* renderers = near ? m_PassRenderers.data() : &m_BaseMapRenderer;
    const int firstSlot = near ? 1 : 0;
    Material* const* materials = near ? m_PassMaterials : &m_BaseMapMaterial;
    const int count = near ? m_PassCount : 1;
    const int part = (int)index + 1;
    for (int p = 0; p < count; ++p)
        if (materials[p] != nullptr)
        {
            ++m_SlotCounts[(size_t)(firstSlot + p)];
            ListPart(renderers[p], part, node);
        }
}

void TerrainPatchRenderer::RecomputeErrors()
{
    const Heightmap* heightmap = GetHeightmap();
    if (heightmap == nullptr)
        return;
    // Heights that change the errors change the patches' height ranges too: selection measures
    // the camera's distance to the world box and culling reads the local one, so both are reloaded
    // with the errors (a box left at the old range draws a patch too coarse, or culls it).
    for (PatchNode& node : m_Nodes)
    {
        node.maxHeightError = heightmap->GetMaximumHeightError(node.x, node.y, node.level);
        node.localBounds = heightmap->GetPatchBounds(node.x, node.y, node.level);
        node.worldBounds = AABB(node.localBounds.m_Center + m_Position, node.localBounds.m_Extent);
        node.flags &= ~PatchNode::kOwnBox;
    }
    // The last entries hold the old boxes.
    m_CopyValid = false;
}

void TerrainPatchRenderer::Rebuild()
{
    for (PatchNode& node : m_Nodes)
    {
        ReleasePatchBuffer(node);
        node.lastState = PatchNode::kInactive;
        SetState(node, PatchNode::kInactive);
    }
    delete m_SplatMaterials;
    if (const Heightmap* heightmap = GetHeightmap())
        m_Levels = heightmap->GetLevels();
    m_SplatMaterials = new SplatMaterials(m_TerrainData);
    BuildPatchTree();
}

void TerrainPatchRenderer::DeleteAllBuffers()
{
    GfxDevice* device = IsGfxDeviceCreated() ? &GetGfxDevice() : nullptr;
    for (VBO* vbo : m_BufferPool)
        if (device != nullptr)
            device->DeleteVBO(vbo);
    m_BufferPool.clear();
}

void TerrainPatchRenderer::ReleaseAllBuffers()
{
    for (PatchNode& node : m_Nodes)
    {
        ReleasePatchBuffer(node);
        node.flags |= PatchNode::kVerticesDirty | PatchNode::kIndicesDirty;
    }
    DeleteAllBuffers();
}

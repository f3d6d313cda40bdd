// Level selection, neighbour enforcement across terrains, edge masks, and the buffers a patch
// uploads (GL calls counted).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <ostream>

#include "core/ClassRegistry.h"
#include "core/GameObject.h"
#include "core/Transform.h"
#include "foundation/math/Frustum.h"
#include "foundation/math/Intersection.h"
#include "foundation/tests/ConsoleCapture.h"
#include "gfx/device/BuiltinShaderParams.h"
#include "gfx/gles20/GLDispatchTools.h"
#include "gfx/tests/GfxTestSupport.h"
#include "gfx/material/Material.h"
#include "player/GameObjectUtility.h"
#include "render/camera/Camera.h"
#include "render/camera/CameraManager.h"
#include "render/camera/CullResults.h"
#include "render/lights/Light.h"
#include "render/loops/RenderLoop.h"
#include "render/lights/LightCulling.h"
#include "terrain/SplatMaterials.h"
#include "terrain/TerrainPatchRenderer.h"
#include "terrain/tests/TerrainTestSupport.h"

namespace
{
int Bumpy(int x, int z)
{
    return (x * 7919 + z * 104729) % 1000;
}

struct Terrains
{
    std::vector<TerrainData*> data;
    ~Terrains()
    {
        for (TerrainData* d : data)
            DeleteObject(d);
    }
    TerrainData* Add(TerrainData* d)
    {
        data.push_back(d);
        return d;
    }
};

// Camera numbers: 60 degrees, near 0.3, 64 pixels high.
void Select(TerrainPatchRenderer& renderer, const Vector3f& camera, int maxLod, float pixelError,
            float baseMapDistance = 1e9f)
{
    renderer.SelectLevels(camera, 60.0f, 0.3f, 64.0f, maxLod, pixelError, baseMapDistance);
}

std::vector<PatchNode*> Drawn(TerrainPatchRenderer& renderer)
{
    std::vector<PatchNode*> drawn;
    for (PatchNode& node : renderer.GetNodes())
        if (node.state == PatchNode::kDrawn)
            drawn.push_back(&node);
    return drawn;
}

// True when the drawn nodes tile the whole map exactly once.
bool DrawnNodesTileTheMap(TerrainPatchRenderer& renderer)
{
    const int side = 16 << renderer.GetLevels();
    long long area = 0;
    for (PatchNode* node : Drawn(renderer))
        area += (long long)(16 << node->level) * (16 << node->level);
    return area == (long long)side * side;
}
}  // namespace

TEST(TerrainPatchRenderer, AHugePixelErrorDrawsTheRootOnly)
{
    Terrains t;
    TerrainData* data = t.Add(MakeTerrainData(3, Bumpy));
    TerrainPatchRenderer renderer(PPtr<TerrainData>(data), Vector3f(0, 0, 0), -1);
    ASSERT_EQ(85u, renderer.GetNodes().size());
    Select(renderer, Vector3f(64, 2000, 64), -1, 1e12f);
    const std::vector<PatchNode*> drawn = Drawn(renderer);
    ASSERT_EQ(1u, drawn.size());
    EXPECT_EQ(renderer.GetRoot(), drawn[0]);
}

TEST(TerrainPatchRenderer, TheMaximumLodLevelStopsRefinement)
{
    Terrains t;
    TerrainData* data = t.Add(MakeTerrainData(3, Bumpy));
    TerrainPatchRenderer renderer(PPtr<TerrainData>(data), Vector3f(0, 0, 0), -1);
    Select(renderer, Vector3f(64, 2000, 64), 2, 1e-6f);
    for (PatchNode* node : Drawn(renderer))
        EXPECT_EQ(2, node->level);
    EXPECT_TRUE(DrawnNodesTileTheMap(renderer));
    // A negative maximum acts as 0: the finest patches.
    Select(renderer, Vector3f(64, 2000, 64), -1, 1e-6f);
    const std::vector<PatchNode*> fine = Drawn(renderer);
    EXPECT_EQ(64u, fine.size());
    EXPECT_TRUE(DrawnNodesTileTheMap(renderer));
}

TEST(TerrainPatchRenderer, ReloadedErrorsBringTheNodesBoxesToTheNewHeights)
{
    Terrains t;
    TerrainData* data = t.Add(MakeTerrainData(2, [](int, int) { return 0; }));
    const Vector3f position(10, 5, -20);
    TerrainPatchRenderer renderer(PPtr<TerrainData>(data), position, -1);
    // A hill raised after the tree was built, then the errors reloaded (a pending update of 4).
    Heightmap& map = data->GetHeightmap();
    map.m_Heights[(size_t)20 + (size_t)20 * (size_t)map.m_Width] = 3000;
    map.RecomputePatchTables();
    renderer.RecomputeErrors();
    for (const PatchNode& node : renderer.GetNodes())
    {
        const AABB expected = map.GetPatchBounds(node.x, node.y, node.level);
        EXPECT_EQ(expected.m_Extent.y, node.localBounds.m_Extent.y) << node.x << "," << node.y << " level " << node.level;
        EXPECT_EQ(expected.m_Center.y + position.y, node.worldBounds.m_Center.y) << node.x << "," << node.y << " level " << node.level;
        EXPECT_EQ(expected.m_Extent.y, node.worldBounds.m_Extent.y) << node.x << "," << node.y << " level " << node.level;
    }
    EXPECT_GT(renderer.GetRoot()->worldBounds.m_Extent.y, 0.0f);
}

TEST(TerrainPatchRenderer, ABorderPatchSplitsItsCoarserNeighbourTerrain)
{
    Terrains t;
    TerrainData* bumpy = t.Add(MakeTerrainData(2, Bumpy));
    TerrainData* flat = t.Add(MakeTerrainData(2, [](int, int) { return 0; }));
    TerrainPatchRenderer left(PPtr<TerrainData>(bumpy), Vector3f(0, 0, 0), -1);
    TerrainPatchRenderer right(PPtr<TerrainData>(flat), Vector3f(64, 0, 0), -1);
    left.SetNeighbors(nullptr, nullptr, &right, nullptr);
    right.SetNeighbors(&left, nullptr, nullptr, nullptr);
    const Vector3f camera(32, 40, 32);
    Select(left, camera, -1, 1e-6f);
    Select(right, camera, -1, 1e-6f);
    ASSERT_EQ(PatchNode::kDrawn, right.GetRoot()->state);  // flat: no error anywhere
    left.EnforceNeighborLevels();
    right.EnforceNeighborLevels();
    EXPECT_EQ(PatchNode::kSplit, right.GetRoot()->state);
    EXPECT_TRUE(DrawnNodesTileTheMap(right));
    // Along the shared border the right terrain's patches are at most one level coarser than the
    // left one's level-0 patches, and every other pair of drawn neighbours differs by one at most.
    for (PatchNode* node : Drawn(right))
    {
        if (node->x == 0)
        {
            EXPECT_LE(node->level, 1);
        }
        for (int side = 0; side < 4; ++side)
        {
            const int dx[4] = {-1, 1, 0, 0}, dy[4] = {0, 0, 1, -1};
            // The coarser drawn patch covering the neighbour position, if any, is within one level.
            for (int level = node->level; level <= right.GetLevels(); ++level)
            {
                const int shift = level - node->level;
                PatchNode* n = right.FindNode((node->x + dx[side]) >> shift, (node->y + dy[side]) >> shift, level);
                if (n == nullptr || (node->x + dx[side]) < 0 || (node->y + dy[side]) < 0)
                    break;
                if (n->state == PatchNode::kDrawn)
                {
                    EXPECT_LE(n->level - node->level, 1);
                    break;
                }
            }
        }
    }
    // The edge mask stitches exactly the sides that meet a coarser drawn patch: the left
    // terrain's border column meets level-1 patches across the border (+X clear); its own outer
    // sides (no neighbour) and inner sides stay full.
    for (PatchNode* node : Drawn(left))
    {
        ASSERT_EQ(0, node->level);
        EXPECT_EQ(node->x == 3 ? 13 : 15, left.ComputeStitchMask(*node)) << node->x << "," << node->y;
    }
}

class PatchUploadTest : public GLES20DeviceTest
{
protected:
    void SetUp() override
    {
        GLES20DeviceTest::SetUp();
        m_Camera = static_cast<Camera*>(CreateObjectOfClass(Camera::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    }
    void TearDown() override
    {
        DeleteObject(m_Camera);
        GLES20DeviceTest::TearDown();
    }
    // Selects, submits and draws every submitted renderer; returns the GL calls of the draws.
    void Frame(TerrainPatchRenderer& renderer, GLCallRecorder& calls, float pixelError)
    {
        ConsoleCapture quiet;
        Select(renderer, Vector3f(16, 2000, 16), -1, pixelError);
        renderer.EnforceNeighborLevels();
        renderer.Submit(m_Camera, 0, false, nullptr);
        IntermediateRendererList& list = m_Camera->GetIntermediateRenderers();
        calls.Reset();
        ChannelAssigns channels;
        for (int i = 0; i < list.Size(); ++i)
            list.GetNodes()[i].renderer->RenderListed(list.GetNodes()[i].part, 0, channels);
        m_Drawn = list.Size();
        list.Clear(0);
    }
    Camera* m_Camera = nullptr;
    int m_Drawn = 0;
};

TEST_F(PatchUploadTest, AnUnchangedPatchUploadsNothingAndBuffersAreReused)
{
    Terrains t;
    TerrainData* data = t.Add(MakeTerrainData(1, Bumpy));
    TerrainPatchRenderer renderer(PPtr<TerrainData>(data), Vector3f(0, 0, 0), -1);
    GLCallRecorder calls;
    Frame(renderer, calls, 1e12f);
    ASSERT_EQ(1, m_Drawn);
    EXPECT_GE(calls.Count("glBufferData"), 2);  // vertices and indices
    EXPECT_EQ(1, calls.Count("glDrawElements"));
    Frame(renderer, calls, 1e12f);
    EXPECT_EQ(0, calls.Count("glBufferData"));
    EXPECT_EQ(0, calls.Count("glBufferSubData"));
    EXPECT_EQ(1, calls.Count("glDrawElements"));
    // Splitting the root returns its buffer to the pool, and the first child takes it back.
    Frame(renderer, calls, 1e-6f);
    EXPECT_EQ(4, m_Drawn);
    EXPECT_EQ(4, calls.Count("glDrawElements"));
    EXPECT_EQ(0, renderer.GetPooledBufferCount());
    // After the buffers are dropped every drawn patch uploads again.
    renderer.ReleaseAllBuffers();
    Frame(renderer, calls, 1e-6f);
    EXPECT_GE(calls.Count("glBufferData"), 8);
}

// The list's box of every listed patch is its part's own world box, frame after frame, also for a
// patch drawn again after heights changed under it without its errors reloaded (its part then
// has the new box, the node's world box the old one).
TEST_F(PatchUploadTest, AListedRenderersBoxIsItsOwnAfterTheHeightsChangedUnderItsPatch)
{
    Terrains t;
    TerrainData* data = t.Add(MakeTerrainData(2, [](int, int) { return 0; }));
    const Vector3f position(10, 5, -20);
    TerrainPatchRenderer renderer(PPtr<TerrainData>(data), position, -1);
    IntermediateRendererList& list = m_Camera->GetIntermediateRenderers();
    // Away from the flat map its root is drawn; on it (a distance of 0 to the flat box) the root
    // splits. Per frame: the camera, whether to enforce (a list not enforced is never repeated
    // whole, so each renderer is relisted one by one), and whether the hill goes up first.
    const Vector3f away(16, 40, 16), on(42, 5, 12);
    struct Step
    {
        Vector3f camera;
        bool enforce;
        bool raise;
    };
    const Step steps[] = {{away, true, false}, {away, false, false}, {on, true, true},
                          {away, true, false}, {away, false, false}, {away, true, false}};
    Heightmap& map = data->GetHeightmap();
    int frame = 0;
    for (const Step& step : steps)
    {
        if (step.raise)
        {
            map.m_Heights[(size_t)20 + (size_t)20 * (size_t)map.m_Width] = 3000;
            map.RecomputePatchTables();
        }
        ConsoleCapture quiet;
        Select(renderer, step.camera, -1, 5.0f);
        if (step.enforce)
            renderer.EnforceNeighborLevels();
        renderer.Submit(m_Camera, 0, false, nullptr);
        ASSERT_GT(list.Size(), 0) << "frame " << frame;
        for (int i = 0; i < list.Size(); ++i)
        {
            ASSERT_NE(0, list.GetNodes()[i].part);
            TransformInfo info;
            list.GetNodes()[i].renderer->CopyPartTransformInfo(list.GetNodes()[i].part, info);
            const AABB& own = info.worldAABB;
            EXPECT_EQ(own.m_Center, list.GetBounds()[i].m_Center) << "frame " << frame << " entry " << i;
            EXPECT_EQ(own.m_Extent, list.GetBounds()[i].m_Extent) << "frame " << frame << " entry " << i;
        }
        list.Clear(0);
        ++frame;
    }
    // The root is drawn again with the hill's height in its box, which the node's world box
    // (used for the distance) does not have.
    const PatchNode& root = *renderer.GetRoot();
    EXPECT_EQ(PatchNode::kDrawn, root.state);
    EXPECT_GT(root.localBounds.m_Extent.y, root.worldBounds.m_Extent.y);
    renderer.ReleaseAllBuffers();
}

// One node renderer a material draws every patch of a submission as a part of its own; it stays
// for the next frame, and outlives its patch renderer while listed.
TEST_F(PatchUploadTest, NodeRenderersComeBackForReuseAndOutliveTheirPatchRenderer)
{
    Terrains t;
    TerrainData* data = t.Add(MakeTerrainData(2, Bumpy));
    auto* renderer = new TerrainPatchRenderer(PPtr<TerrainData>(data), Vector3f(64, 0, 0), 3);
    IntermediateRendererList& list = m_Camera->GetIntermediateRenderers();
    auto submit = [&](int layer) {
        ConsoleCapture quiet;
        Select(*renderer, Vector3f(16, 40, 16), -1, 1e-6f);
        renderer->EnforceNeighborLevels();
        renderer->Submit(m_Camera, layer, true, nullptr);
    };
    // The (renderer, part) pairs of the entries from `from` on, sorted.
    auto held = [&](int from) {
        std::vector<std::pair<BaseRenderer*, int>> entries;
        for (int i = from; i < list.Size(); ++i)
            entries.emplace_back(list.GetNodes()[i].renderer, list.GetNodes()[i].part);
        std::sort(entries.begin(), entries.end());
        return entries;
    };
    submit(40);
    const std::vector<std::pair<BaseRenderer*, int>> first = held(0);
    ASSERT_EQ(16u, first.size());
    // One a material: the base map's and the passes'; all patches are near here.
    const int made = renderer->GetNodeRendererCount();
    ASSERT_GE(made, 1);
    EXPECT_EQ(first.end(), std::adjacent_find(first.begin(), first.end())) << "a patch listed twice";
    BaseRenderer* one = first[0].first;
    for (const auto& entry : first)
    {
        EXPECT_EQ(one, entry.first);
        const PatchNode* node = static_cast<QuadTreeNodeRenderer*>(one)->GetPartNode(entry.second);
        ASSERT_NE(nullptr, node);
        EXPECT_EQ(PatchNode::kDrawn, node->state);
        EXPECT_EQ(0, node->level);
    }
    EXPECT_EQ(16, static_cast<QuadTreeNodeRenderer*>(one)->GetListedParts());
    // What the render loops change while a renderer is in a list does not reach its next frame.
    one->BecameInvisible();
    one->SetLightmapTilingOffset(Vector4f(2, 3, 4, 5));
    list.Clear(0);
    EXPECT_EQ(0, static_cast<QuadTreeNodeRenderer*>(one)->GetListedParts());
    submit(40);
    EXPECT_EQ(first, held(0));
    EXPECT_EQ(made, renderer->GetNodeRendererCount());
    EXPECT_TRUE(one->IsVisibleInScene());
    EXPECT_EQ(Vector4f(1, 1, 0, 0), one->GetLightmapTilingOffset());
    EXPECT_EQ(3, one->GetLightmapIndexInt());
    EXPECT_EQ(0, one->GetLayer());  // 40 is past the layers
    EXPECT_TRUE(one->GetCastShadows());
    EXPECT_FALSE(one->IsTransformOrBoundsDirty());
    EXPECT_EQ(Vector3f(64, 0, 0), one->GetTransformInfo().worldMatrix.GetPosition());
    for (int i = 0; i < list.Size(); ++i)
    {
        // A part's world box is its patch's moved by the terrain position, and so is the list's.
        const int part = list.GetNodes()[i].part;
        TransformInfo info;
        one->CopyPartTransformInfo(part, info);
        const PatchNode& node = *static_cast<QuadTreeNodeRenderer*>(one)->GetPartNode(part);
        EXPECT_EQ(node.localBounds.m_Center, info.localAABB.m_Center);
        EXPECT_EQ(node.localBounds.m_Extent, info.localAABB.m_Extent);
        EXPECT_EQ(info.localAABB.m_Center + Vector3f(64, 0, 0), info.worldAABB.m_Center);
        EXPECT_EQ(info.worldAABB.m_Center, list.GetBounds()[i].m_Center);
        EXPECT_EQ(info.localAABB.m_Extent, list.GetBounds()[i].m_Extent);
        EXPECT_EQ(Vector3f(64, 0, 0), info.worldMatrix.GetPosition());
        EXPECT_EQ(0, info.transformType);
    }
    // A second submission before the list is cleared lists the same parts again with the same
    // placement, and with another one through a renderer of its own.
    submit(40);
    ASSERT_EQ(32, list.Size());
    EXPECT_EQ(first, held(16));
    EXPECT_EQ(made, renderer->GetNodeRendererCount());
    submit(5);
    ASSERT_EQ(48, list.Size());
    const std::vector<std::pair<BaseRenderer*, int>> third = held(32);
    EXPECT_NE(one, third[0].first);
    EXPECT_EQ(5, third[0].first->GetLayer());
    EXPECT_EQ(0, one->GetLayer()) << "the listed renderer keeps its placement";
    EXPECT_EQ(made + 1, renderer->GetNodeRendererCount()) << "only the listed one is replaced";
    // Renderers still listed when their patch renderer goes draw nothing and leave with the list.
    delete renderer;
    GLCallRecorder calls;
    ChannelAssigns channels;
    for (int i = 0; i < list.Size(); ++i)
        list.GetNodes()[i].renderer->RenderListed(list.GetNodes()[i].part, 0, channels);
    EXPECT_EQ(0, calls.Count("glDrawElements"));
    list.Clear(0);
}

namespace
{
// The squared distance from the point to the box, axis by axis.
float SquaredDistance(const Vector3f& eye, const AABB& box)
{
    float d2 = 0.0f;
    for (int axis = 0; axis < 3; ++axis)
    {
        const float offset = std::fabs(eye[axis] - box.m_Center[axis]) - box.m_Extent[axis];
        if (offset > 0.0f)
            d2 += offset * offset;
    }
    return d2;
}

// The patch tree's selection, enforcement and edge masks written the plain way: every look-up a
// walk through the neighbours, a drawn node clearing its whole subtree.
struct PlainTree
{
    TerrainPatchRenderer* renderer = nullptr;
    int levels = 0;
    std::vector<int> state;
    PlainTree* side[4] = {};  // -x, +x, +y, -y

    int Index(int x, int y, int level) const
    {
        int offset = 0;
        for (int l = 0; l < level; ++l)
            offset += 1 << (2 * (levels - l));
        return offset + x + y * (1 << (levels - level));
    }
    const PatchNode& Node(int index) const { return renderer->GetNodes()[(size_t)index]; }

    // The node at (x, y, level), stepping into at most one side neighbour per axis.
    int Find(int x, int y, int level, PlainTree*& owner)
    {
        PlainTree* at = this;
        for (int steps = 0; steps < 3; ++steps)
        {
            if (at->levels < level)
                return -1;
            const int d = 1 << (at->levels - level);
            if (x >= 0 && x < d && y >= 0 && y < d)
            {
                owner = at;
                return at->Index(x, y, level);
            }
            const int s = x == -1 ? 0 : x == d ? 1 : y == d ? 2 : y == -1 ? 3 : -1;
            PlainTree* next = s >= 0 ? at->side[s] : nullptr;
            if (next == nullptr || next->levels < level)
                return -1;
            const int nd = 1 << (next->levels - level);
            if (s == 0)
                x = nd - 1;
            else if (s == 1)
                x = 0;
            else if (s == 2)
                y = 0;
            else
                y = nd - 1;
            at = next;
        }
        return -1;
    }
    void ClearBelow(int x, int y, int level)
    {
        if (level == 0)
            return;
        for (int c = 0; c < 4; ++c)
        {
            state[(size_t)Index(2 * x + (c & 1), 2 * y + (c >> 1), level - 1)] = PatchNode::kInactive;
            ClearBelow(2 * x + (c & 1), 2 * y + (c >> 1), level - 1);
        }
    }
    void Select(int x, int y, int level, const Vector3f& eye, double factor, int maxLevel)
    {
        const PatchNode& node = Node(Index(x, y, level));
        float d2 = 0.0f;
        for (int axis = 0; axis < 3; ++axis)
        {
            const float offset = std::fabs(eye[axis] - node.worldBounds.m_Center[axis]) - node.worldBounds.m_Extent[axis];
            if (offset > 0.0f)
                d2 += offset * offset;
        }
        const double e = (double)node.maxHeightError * factor;
        if ((double)d2 > e * e || level == maxLevel)
        {
            state[(size_t)Index(x, y, level)] = PatchNode::kDrawn;
            ClearBelow(x, y, level);
            return;
        }
        state[(size_t)Index(x, y, level)] = PatchNode::kSplit;
        for (int c = 0; c < 4; ++c)
            Select(2 * x + (c & 1), 2 * y + (c >> 1), level - 1, eye, factor, maxLevel);
    }
    static void ForceSplit(PlainTree& tree, int x, int y, int level)
    {
        if (level >= tree.levels)
            return;
        const int parent = tree.Index(x / 2, y / 2, level + 1);
        if (tree.state[(size_t)parent] == PatchNode::kInactive)
            ForceSplit(tree, x / 2, y / 2, level + 1);
        if (tree.state[(size_t)parent] != PatchNode::kDrawn)
            return;
        tree.state[(size_t)parent] = PatchNode::kSplit;
        for (int c = 0; c < 4; ++c)
        {
            const int cx = 2 * (x / 2) + (c & 1), cy = 2 * (y / 2) + (c >> 1);
            tree.state[(size_t)tree.Index(cx, cy, level)] = PatchNode::kDrawn;
            tree.ClearBelow(cx, cy, level);
        }
        for (int c = 0; c < 4; ++c)
            tree.Enforce(2 * (x / 2) + (c & 1), 2 * (y / 2) + (c >> 1), level);
    }
    void Enforce(int x, int y, int level)
    {
        const int here = state[(size_t)Index(x, y, level)];
        if (here == PatchNode::kSplit)
        {
            for (int c = 0; c < 4; ++c)
                Enforce(2 * x + (c & 1), 2 * y + (c >> 1), level - 1);
            return;
        }
        if (here != PatchNode::kDrawn)
            return;
        const int dx[4] = {-1, 1, 0, 0}, dy[4] = {0, 0, 1, -1};
        for (int s = 0; s < 4; ++s)
        {
            PlainTree* owner = nullptr;
            const int n = Find(x + dx[s], y + dy[s], level, owner);
            if (n < 0 || owner->state[(size_t)n] != PatchNode::kInactive || level >= owner->levels)
                continue;
            const PatchNode& neighbour = owner->Node(n);
            PlainTree* qOwner = nullptr;
            const int q = owner->Find(neighbour.x / 2, neighbour.y / 2, level + 1, qOwner);
            if (q >= 0 && qOwner->state[(size_t)q] == PatchNode::kInactive)
                ForceSplit(*qOwner, qOwner->Node(q).x, qOwner->Node(q).y, level + 1);
        }
    }
    // The drawn nodes in the order a walk of the tree meets them (children in GetChild's order).
    void DrawnInTreeOrder(int x, int y, int level, std::vector<int>& drawn) const
    {
        const int index = Index(x, y, level);
        if (state[(size_t)index] == PatchNode::kDrawn)
            drawn.push_back(index);
        else if (state[(size_t)index] == PatchNode::kSplit)
            for (int c = 0; c < 4; ++c)
                DrawnInTreeOrder(2 * x + (c & 1), 2 * y + (c >> 1), level - 1, drawn);
    }
    int StitchMask(int x, int y, int level)
    {
        const int dx[4] = {-1, 1, 0, 0}, dy[4] = {0, 0, 1, -1};
        int mask = 0;
        for (int s = 0; s < 4; ++s)
        {
            PlainTree* owner = nullptr;
            const int n = Find(x + dx[s], y + dy[s], level, owner);
            if (n < 0 || owner->state[(size_t)n] != PatchNode::kInactive)
                mask |= 1 << s;
        }
        return mask;
    }
};
}  // namespace

// Four terrains of random sizes in a square, random heights, and a camera flying over them for a
// few frames each: every node's state and every drawn patch's edge mask match the plain tree's,
// and the camera's list holds, terrain by terrain, one renderer per drawn patch (in tree order)
// and material: the splat passes near, the base map beyond its distance.
TEST_F(PatchUploadTest, SelectionEnforcementAndEdgeMasksMatchThePlainTreeOverRandomFlights)
{
    ConsoleCapture quiet;
    TerrainTestRandom next(12345);
    IntermediateRendererList& list = m_Camera->GetIntermediateRenderers();
    int comparedDrawn = 0, forcedSplits = 0, nearDrawn = 0, farDrawn = 0;
    for (int trial = 0; trial < 40; ++trial)
    {
        Terrains t;
        std::vector<std::unique_ptr<TerrainPatchRenderer>> renderers;
        PlainTree plain[4];
        for (int i = 0; i < 4; ++i)
        {
            const int levels = 1 + (int)(next() % 4);
            const uint32_t salt = next();
            TerrainData* data = t.Add(MakeTerrainData(levels, [salt, i](int x, int z) {
                uint32_t h = (uint32_t)x * 73856093u ^ (uint32_t)z * 19349663u ^ salt;
                h ^= h >> 13;
                h *= 0x5bd1e995u;
                return (int)((h >> 8) % (i == 3 ? 20u : 3000u));
            }));
            renderers.emplace_back(new TerrainPatchRenderer(PPtr<TerrainData>(data),
                                                            Vector3f((float)(i & 1) * 256, 0, (float)(i >> 1) * 256), -1));
            plain[i].renderer = renderers.back().get();
            plain[i].levels = levels;
            plain[i].state.assign(renderers.back()->GetNodes().size(), PatchNode::kInactive);
        }
        // 0 1 along +x, 2 3 above them along +y.
        const int neighbours[4][4] = {{-1, 1, 2, -1}, {0, -1, 3, -1}, {-1, 3, -1, 0}, {2, -1, -1, 1}};
        for (int i = 0; i < 4; ++i)
        {
            TerrainPatchRenderer* n[4];
            for (int s = 0; s < 4; ++s)
            {
                n[s] = neighbours[i][s] >= 0 ? renderers[(size_t)neighbours[i][s]].get() : nullptr;
                plain[i].side[s] = neighbours[i][s] >= 0 ? &plain[neighbours[i][s]] : nullptr;
            }
            renderers[(size_t)i]->SetNeighbors(n[0], n[2], n[1], n[3]);
        }
        for (int frame = 0; frame < 6; ++frame)
        {
            const Vector3f eye((float)(next() % 600) - 50.0f, (float)(next() % 300) + 1.0f, (float)(next() % 600) - 50.0f);
            const float pixelError = 0.5f + (float)(next() % 200) * 0.1f;
            const int maxLod = (int)(next() % 4) - 1;
            const float baseMapDistance = (float)(next() % 500);
            const double t = std::tan(60.0 * 0.5 / 360.0 * 2.0 * M_PI);
            const double factor = (0.3 / std::fabs(0.3 * t)) / (2.0 * (double)pixelError / 64.0);
            for (int i = 0; i < 4; ++i)
            {
                Select(*renderers[(size_t)i], eye, maxLod, pixelError, baseMapDistance);
                plain[i].Select(0, 0, plain[i].levels, eye, factor, maxLod >= 0 ? std::min(plain[i].levels, maxLod) : 0);
            }
            std::vector<int> selected;
            for (int i = 0; i < 4; ++i)
                selected.insert(selected.end(), plain[i].state.begin(), plain[i].state.end());
            for (int i = 0; i < 4; ++i)
            {
                renderers[(size_t)i]->EnforceNeighborLevels();
                plain[i].Enforce(0, 0, plain[i].levels);
            }
            for (int i = 0; i < 4; ++i)
                renderers[(size_t)i]->Submit(m_Camera, 0, false, nullptr);
            size_t k = 0;
            for (int i = 0; i < 4; ++i)
            {
                const std::vector<PatchNode>& nodes = renderers[(size_t)i]->GetNodes();
                for (size_t n = 0; n < nodes.size(); ++n, ++k)
                {
                    ASSERT_EQ(plain[i].state[n], nodes[n].state)
                        << "trial " << trial << " frame " << frame << " terrain " << i << " node " << nodes[n].x << ","
                        << nodes[n].y << " level " << nodes[n].level;
                    forcedSplits += selected[k] != plain[i].state[n];
                    if (nodes[n].state == PatchNode::kDrawn)
                    {
                        ASSERT_EQ(plain[i].StitchMask(nodes[n].x, nodes[n].y, nodes[n].level), nodes[n].edgeMask)
                            << "trial " << trial << " frame " << frame << " terrain " << i;
                        ++comparedDrawn;
                    }
                }
            }
            // The list, terrain by terrain: each drawn patch's renderers with its world box.
            int entry = 0;
            for (int i = 0; i < 4; ++i)
            {
                TerrainPatchRenderer& r = *renderers[(size_t)i];
                int passCount = 0;
                Material** passes = r.GetSplatMaterials().GetSplatMaterials(nullptr, passCount);
                Material* baseMap = r.GetSplatMaterials().GetSplatBaseMaterial(nullptr);
                const Vector3f position((float)(i & 1) * 256, 0, (float)(i >> 1) * 256);
                std::vector<int> drawn;
                plain[i].DrawnInTreeOrder(0, 0, plain[i].levels, drawn);
                for (int index : drawn)
                {
                    const PatchNode& node = r.GetNodes()[(size_t)index];
                    const float d2 = SquaredDistance(eye, node.worldBounds);
                    const bool near = d2 < baseMapDistance * baseMapDistance;
                    ASSERT_EQ(near, (node.flags & PatchNode::kNear) != 0) << "trial " << trial << " frame " << frame;
                    ++(near ? nearDrawn : farDrawn);
                    std::vector<Material*> materials;
                    if (near)
                        materials.assign(passes, passes + passCount);
                    else
                        materials.push_back(baseMap);
                    for (Material* material : materials)
                    {
                        if (material == nullptr)
                            continue;
                        ASSERT_LT(entry, list.Size()) << "trial " << trial << " frame " << frame << " terrain " << i;
                        const BaseRenderer& listed = *list.GetNodes()[entry].renderer;
                        EXPECT_EQ(PPtr<Material>(material), listed.GetMaterial(0));
                        EXPECT_EQ(index + 1, list.GetNodes()[entry].part);
                        const AABB& box = list.GetBounds()[entry];
                        EXPECT_EQ(node.localBounds.m_Center + position, box.m_Center);
                        EXPECT_EQ(node.localBounds.m_Extent, box.m_Extent);
                        TransformInfo info;
                        listed.CopyPartTransformInfo(list.GetNodes()[entry].part, info);
                        EXPECT_EQ(box.m_Center, info.worldAABB.m_Center);
                        ++entry;
                    }
                }
            }
            ASSERT_EQ(entry, list.Size()) << "trial " << trial << " frame " << frame;
            std::vector<std::pair<const BaseRenderer*, int>> listed;
            for (int e = 0; e < list.Size(); ++e)
                listed.emplace_back(list.GetNodes()[e].renderer, list.GetNodes()[e].part);
            std::sort(listed.begin(), listed.end());
            EXPECT_EQ(listed.end(), std::adjacent_find(listed.begin(), listed.end())) << "a patch listed twice";
            list.Clear(0);
        }
    }
    // The flights reach fine levels and make enforcement split nodes.
    EXPECT_GT(comparedDrawn, 5000);
    EXPECT_GT(forcedSplits, 100);
    EXPECT_GT(nearDrawn, 1000);
    EXPECT_GT(farDrawn, 1000);
}

// A terrain alone kept over a flight (small steps, now and then a jump, a frame in place, a frame
// selected twice or not enforced): after each frame's enforcement and submission every node's
// state and every drawn patch's edge mask are the plain tree's from that frame's selection, so
// the enforcement that revisits only what changed since the last submission forces every split a
// whole one does.
TEST_F(PatchUploadTest, ATerrainAloneEnforcesAndStitchesAsThePlainTreeFrameAfterFrame)
{
    ConsoleCapture quiet;
    TerrainTestRandom next(4242);
    IntermediateRendererList& list = m_Camera->GetIntermediateRenderers();
    int forcedSplits = 0, compared = 0;
    for (int trial = 0; trial < 8; ++trial)
    {
        Terrains t;
        const int levels = 3 + trial % 3;
        const uint32_t salt = next();
        // Rough in a disc, nearly flat around it: fine patches beside coarse ones.
        const int side = 16 << levels, cx = (int)(next() % (uint32_t)side), cz = (int)(next() % (uint32_t)side);
        TerrainData* data = t.Add(MakeTerrainData(levels, [salt, cx, cz, side](int x, int z) {
            uint32_t h = (uint32_t)x * 73856093u ^ (uint32_t)z * 19349663u ^ salt;
            h ^= h >> 13;
            h *= 0x5bd1e995u;
            const bool rough = (x - cx) * (x - cx) + (z - cz) * (z - cz) < side * side / 64;
            return (int)((h >> 8) % (rough ? 400u : 3u));
        }));
        TerrainPatchRenderer kept(PPtr<TerrainData>(data), Vector3f(0, 0, 0), -1);
        PlainTree plain;
        plain.renderer = &kept;
        plain.levels = levels;
        const float size = (float)(16 << levels);
        Vector3f eye(size * 0.5f, 5.0f, size * 0.5f);
        float pixelError = 4.0f;
        for (int frame = 0; frame < 60; ++frame)
        {
            const uint32_t step = next() % 16;
            if (step == 0)
                eye = Vector3f((float)(next() % 1000) / 1000.0f * size, 1.0f + (float)(next() % 60),
                               (float)(next() % 1000) / 1000.0f * size);
            else if (step != 1)
                eye += Vector3f((float)(next() % 9) - 4.0f, 0.0f, (float)(next() % 9) - 4.0f);
            if (step == 2)
                pixelError = 1.0f + (float)(next() % 16);
            const double tangent = std::tan(60.0 * 0.5 / 360.0 * 2.0 * M_PI);
            const double factor = (0.3 / std::fabs(0.3 * tangent)) / (2.0 * (double)pixelError / 64.0);
            if (step == 3)
                Select(kept, eye + Vector3f(0, 0, size * 0.25f), -1, pixelError);
            Select(kept, eye, -1, pixelError);
            plain.state.assign(kept.GetNodes().size(), PatchNode::kInactive);
            plain.Select(0, 0, levels, eye, factor, 0);
            const std::vector<int> selected = plain.state;
            if (step != 4)
            {
                kept.EnforceNeighborLevels();
                plain.Enforce(0, 0, levels);
            }
            kept.Submit(m_Camera, 0, false, nullptr);
            const std::vector<PatchNode>& nodes = kept.GetNodes();
            for (size_t n = 0; n < nodes.size(); ++n)
            {
                ASSERT_EQ(plain.state[n], nodes[n].state) << "trial " << trial << " frame " << frame << " node "
                                                          << nodes[n].x << "," << nodes[n].y << " level " << nodes[n].level;
                forcedSplits += selected[n] != plain.state[n];
                if (nodes[n].state == PatchNode::kDrawn)
                {
                    ASSERT_EQ(plain.StitchMask(nodes[n].x, nodes[n].y, nodes[n].level), nodes[n].edgeMask)
                        << "trial " << trial << " frame " << frame;
                    ++compared;
                }
            }
            list.Clear(0);
        }
    }
    EXPECT_GT(forcedSplits, 300);
    EXPECT_GT(compared, 3000);
}

namespace
{
// What a listed node renderer draws and how it is set up, for comparing two lists.
struct ListedPatch
{
    int x, y, level, edgeMask, pass;
    int layer, listLayer, lightmapIndex;
    bool castShadows, receiveShadows, visible, dirty, customProperties;
    int sortingWord;
    Vector4f tiling;
    Vector3f listCenter, listExtent, worldCenter, worldExtent, localCenter, localExtent, translation;
    uint32_t firstIndex, indexCount, firstVertex, vertexCount;
    int primitiveType;

    bool operator==(const ListedPatch& o) const
    {
        return x == o.x && y == o.y && level == o.level && edgeMask == o.edgeMask && pass == o.pass &&
               layer == o.layer && listLayer == o.listLayer && lightmapIndex == o.lightmapIndex &&
               castShadows == o.castShadows && receiveShadows == o.receiveShadows && visible == o.visible &&
               dirty == o.dirty && customProperties == o.customProperties && sortingWord == o.sortingWord &&
               tiling == o.tiling && listCenter == o.listCenter && listExtent == o.listExtent &&
               worldCenter == o.worldCenter && worldExtent == o.worldExtent && localCenter == o.localCenter &&
               localExtent == o.localExtent && translation == o.translation && firstIndex == o.firstIndex &&
               indexCount == o.indexCount && firstVertex == o.firstVertex && vertexCount == o.vertexCount &&
               primitiveType == o.primitiveType;
    }
};

std::ostream& operator<<(std::ostream& out, const ListedPatch& p)
{
    return out << "patch " << p.x << "," << p.y << " level " << p.level << " mask " << p.edgeMask << " pass " << p.pass
               << " layer " << p.layer << "/" << p.listLayer << " lightmap " << p.lightmapIndex << " shadows "
               << p.castShadows << p.receiveShadows << " visible " << p.visible << " dirty " << p.dirty << " indices "
               << p.firstIndex << "+" << p.indexCount;
}

// The entries of the list from `from` on, each drawn once (which fills its patch's buffers and
// draw record); the pass is the material's place among its owner's (-1 the base map).
std::vector<ListedPatch> DrawListed(IntermediateRendererList& list, int from,
                                    const std::vector<TerrainPatchRenderer*>& owners, int& draws)
{
    GLCallRecorder calls;
    ChannelAssigns channels;
    std::vector<ListedPatch> listed;
    for (int i = from; i < list.Size(); ++i)
    {
        auto& r = *static_cast<QuadTreeNodeRenderer*>(list.GetNodes()[i].renderer);
        const int part = list.GetNodes()[i].part;
        r.RenderListed(part, 0, channels);
        EXPECT_NE(nullptr, r.GetPartNode(part));
        if (r.GetPartNode(part) == nullptr)
            continue;
        const PatchNode& node = *r.GetPartNode(part);
        TerrainPatchRenderer* owner = nullptr;
        for (TerrainPatchRenderer* o : owners)
            if (&node >= o->GetNodes().data() && &node < o->GetNodes().data() + o->GetNodes().size())
                owner = o;
        EXPECT_NE(nullptr, owner);
        if (owner == nullptr)
            continue;
        int passCount = 0;
        Material** passes = owner->GetSplatMaterials().GetSplatMaterials(nullptr, passCount);
        Material* baseMap = owner->GetSplatMaterials().GetSplatBaseMaterial(nullptr);
        Material* material = r.GetMaterial(0).Dereference();
        int pass = material == baseMap ? -1 : -2;
        for (int p = 0; p < passCount; ++p)
            if (passes[p] == material)
                pass = p;
        TransformInfo info;
        r.CopyPartTransformInfo(part, info);
        listed.push_back(ListedPatch{node.x, node.y, node.level, node.edgeMask, pass, r.GetLayer(),
                                     list.GetNodes()[i].layer, r.GetLightmapIndexInt(), r.GetCastShadows(),
                                     r.GetReceiveShadows(), r.IsVisibleInScene(), r.IsTransformOrBoundsDirty(),
                                     r.GetCustomProperties() != nullptr, r.GetSortingWord(), r.GetLightmapTilingOffset(),
                                     list.GetBounds()[i].m_Center, list.GetBounds()[i].m_Extent, info.worldAABB.m_Center,
                                     info.worldAABB.m_Extent, info.localAABB.m_Center, info.localAABB.m_Extent,
                                     info.worldMatrix.GetPosition(), node.record.firstIndex, node.record.indexCount,
                                     node.record.firstVertex, node.record.vertexCount, node.record.primitiveType});
    }
    draws = calls.Count("glDrawElements") + calls.Count("glDrawArrays");
    return listed;
}
}  // namespace

// A patch renderer kept over a flight lists, frame by frame, what one made for that frame alone
// lists: the same patches at the same levels with the same edge masks, index ranges and draws, the
// same materials, boxes, layer, shadows and lightmap, in the same order. The flight stays put for
// a few frames now and then (the last frame's list again), changes the layer, the shadows, the
// lightmap index, the base-map distance and the heights between frames, submits twice before a
// clear now and then, and a second terrain that has the kept one as its left neighbour (the kept
// one has none) splits the kept one's patches along the border from time to time. The render
// loops' changes to a listed renderer (visibility, lightmap tiling, shadows received) are undone
// by the next frame.
TEST_F(PatchUploadTest, AKeptPatchRendererListsWhatAFreshOneListsOverAFlight)
{
    ConsoleCapture quiet;
    Terrains t;
    TerrainData* data = t.Add(MakeTerrainData(3, Bumpy));
    // Six layers: two passes where the shaders blend four a pass.
    for (int i = 0; i < 6; ++i)
    {
        SplatPrototype splat;
        splat.tileSize = Vector2f(8.0f + (float)i, 8.0f);
        data->GetSplatDatabase().m_Splats.push_back(splat);
    }
    // Steep, so it splits finely near the camera and forces splits across the border.
    TerrainData* rightData = t.Add(MakeTerrainData(3, [](int x, int z) { return (x * 977 + z * 131) % 30000; }));
    const Vector3f position(32, 4, -16), rightPosition(32 + 128, 4, -16);
    TerrainPatchRenderer kept(PPtr<TerrainData>(data), position, -1);
    TerrainPatchRenderer keptRight(PPtr<TerrainData>(rightData), rightPosition, -1);
    Camera* other = static_cast<Camera*>(CreateObjectOfClass(Camera::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    IntermediateRendererList& list = m_Camera->GetIntermediateRenderers();
    IntermediateRendererList& reference = other->GetIntermediateRenderers();
    TerrainTestRandom next(777);
    const int layers[] = {0, 4, 40};
    const int lightmaps[] = {-1, 2, 254, 300};
    int layer = 0, lightmap = -1;
    bool shadows = false, withRight = false;
    Vector3f eye(0, 0, 0);
    float pixelError = 1.0f, baseMapDistance = 0.0f;
    int compared = 0, passesSeen = 0, baseMapsSeen = 0, doubled = 0, stayed = 0;
    for (int frame = 0; frame < 240; ++frame)
    {
        // Mostly small steps, now and then a jump, a frame in place or a change of how the patches
        // are placed. The second terrain comes and goes on frames in place, so its splits are all
        // that changes the kept one's patches.
        const uint32_t change = next() % 14;
        if (frame == 0 || (change != 4 && next() % 3 != 0))
        {
            const float a = (float)frame * 0.07f;
            eye = Vector3f(position.x + 64.0f + 70.0f * std::cos(a), 3.0f + (float)(next() % 40),
                           position.z + 64.0f + 70.0f * std::sin(a));
            if (next() % 8 == 0)
                eye = Vector3f(position.x + (float)(next() % 300) - 30.0f, 1.0f + (float)(next() % 300),
                               position.z + (float)(next() % 200) - 30.0f);
            pixelError = 1.0f + (float)(next() % 12);
            baseMapDistance = (float)(next() % 160);
        }
        else
            ++stayed;
        if (change == 0)
            layer = layers[next() % 3];
        else if (change == 1)
            shadows = !shadows;
        else if (change == 2)
            lightmap = lightmaps[next() % 4];
        else if (change == 3)
        {
            // Heights edited and the errors and boxes reloaded (a pending height update).
            Heightmap& map = data->GetHeightmap();
            const int x = 1 + (int)(next() % 120), z = 1 + (int)(next() % 120);
            map.m_Heights[(size_t)z + (size_t)x * (size_t)map.m_Width] = (int16_t)(next() % 30000);
            map.RecomputePatchTables();
            kept.RecomputeErrors();
        }
        else if (change == 4)
            withRight = !withRight;
        kept.SetLightmapIndex(lightmap);
        // One frame of the terrain manager over the terrains given (the second, when there, with
        // the first as its left neighbour): all selections, all enforcements, all submissions.
        // With `twice` the first one submits twice, and `firstSize` is the list's size between.
        auto frameOf = [&](TerrainPatchRenderer& a, TerrainPatchRenderer* b, Camera* camera, bool twice, int& firstSize) {
            if (b != nullptr)
                b->SetNeighbors(&a, nullptr, nullptr, nullptr);
            for (TerrainPatchRenderer* r : {&a, b})
                if (r != nullptr)
                    Select(*r, eye, -1, pixelError, baseMapDistance);
            for (TerrainPatchRenderer* r : {&a, b})
                if (r != nullptr)
                    r->EnforceNeighborLevels();
            a.Submit(camera, layer, shadows, nullptr);
            firstSize = twice ? camera->GetIntermediateRenderers().Size() : 0;
            if (twice)
                a.Submit(camera, layer, shadows, nullptr);
            if (b != nullptr)
                b->Submit(camera, layer, shadows, nullptr);
        };
        const bool twice = next() % 12 == 0;
        doubled += twice;
        int firstHalf = 0, unused = 0;
        frameOf(kept, withRight ? &keptRight : nullptr, m_Camera, twice, firstHalf);
        TerrainPatchRenderer fresh(PPtr<TerrainData>(data), position, lightmap);
        TerrainPatchRenderer freshRight(PPtr<TerrainData>(rightData), rightPosition, -1);
        frameOf(fresh, withRight ? &freshRight : nullptr, other, false, unused);
        int keptDraws = 0, freshDraws = 0;
        if (twice)
        {
            // The first submission's entries stay listed: the second lists the same parts again.
            ASSERT_LE(2 * firstHalf, list.Size()) << "frame " << frame;
            for (int e = 0; e < firstHalf; ++e)
            {
                EXPECT_EQ(list.GetNodes()[e].renderer, list.GetNodes()[firstHalf + e].renderer) << "frame " << frame;
                EXPECT_EQ(list.GetNodes()[e].part, list.GetNodes()[firstHalf + e].part) << "frame " << frame;
            }
        }
        const std::vector<ListedPatch> expected = DrawListed(reference, 0, {&fresh, &freshRight}, freshDraws);
        const std::vector<ListedPatch> got = DrawListed(list, firstHalf, {&kept, &keptRight}, keptDraws);
        ASSERT_FALSE(expected.empty());
        ASSERT_EQ(expected.size(), got.size()) << "frame " << frame;
        for (size_t i = 0; i < expected.size(); ++i)
        {
            ASSERT_EQ(expected[i], got[i]) << "frame " << frame << " entry " << i;
            ++(expected[i].pass >= 0 ? passesSeen : baseMapsSeen);
        }
        EXPECT_EQ(freshDraws, keptDraws) << "frame " << frame;
        compared += (int)expected.size();
        // What a render loop may change on a listed renderer.
        for (int e = 0; e < list.Size(); e += 3)
        {
            BaseRenderer& r = *list.GetNodes()[e].renderer;
            r.BecameInvisible();
            r.SetLightmapTilingOffset(Vector4f(2, 3, 4, 5));
            r.SetReceiveShadows(false);
        }
        reference.Clear(0);
        list.Clear(0);
    }
    DeleteObject(other);
    EXPECT_GT(compared, 2000);
    EXPECT_GT(passesSeen, 200);
    EXPECT_GT(baseMapsSeen, 200);
    EXPECT_GT(doubled, 5);
    EXPECT_GT(stayed, 40);
}

// A terrain alone lists again the entries of the patches that kept their levels, but their edge
// masks follow their neighbours'. On a flat map (no error: a patch splits when the camera stands
// in it) of three levels, the camera at (8, 40) splits the level-2 patch (0, 0), its level-1 patch
// (0, 1), and by enforcement the level-2 patch (0, 1); at (8, 8) the level-1 patch (0, 0) instead.
// The level-1 patch (1, 1) is drawn in both, its +y neighbour drawn in the first and inactive in
// the second: its mask is 13 and 9 by turns, and it draws what a fresh renderer draws.
TEST_F(PatchUploadTest, APatchDrawnAgainTakesTheEdgeMaskItsNeighboursNewLevelsGiveIt)
{
    ConsoleCapture quiet;
    Terrains t;
    TerrainData* data = t.Add(MakeTerrainData(3, [](int, int) { return 0; }));
    TerrainPatchRenderer kept(PPtr<TerrainData>(data), Vector3f(0, 0, 0), -1);
    Camera* other = static_cast<Camera*>(CreateObjectOfClass(Camera::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    IntermediateRendererList& list = m_Camera->GetIntermediateRenderers();
    const struct
    {
        Vector3f eye;
        int mask;
    } steps[] = {{{8, 0, 40}, 13}, {{8, 0, 8}, 9}, {{8, 0, 40}, 13}, {{8, 0, 40}, 13}, {{8, 0, 8}, 9}, {{8, 0, 8}, 9}};
    int frame = 0;
    for (const auto& step : steps)
    {
        auto frameOf = [&](TerrainPatchRenderer& renderer, Camera* camera) {
            Select(renderer, step.eye, -1, 1.0f);
            renderer.EnforceNeighborLevels();
            renderer.Submit(camera, 0, false, nullptr);
        };
        frameOf(kept, m_Camera);
        TerrainPatchRenderer fresh(PPtr<TerrainData>(data), Vector3f(0, 0, 0), -1);
        frameOf(fresh, other);
        const PatchNode* patch = kept.FindNode(1, 1, 1);
        ASSERT_EQ(PatchNode::kDrawn, patch->state) << "frame " << frame;
        EXPECT_EQ(step.mask, patch->edgeMask) << "frame " << frame;
        for (const PatchNode& node : kept.GetNodes())
            if (node.state == PatchNode::kDrawn)
            {
                EXPECT_EQ(kept.ComputeStitchMask(node), node.edgeMask)
                    << "frame " << frame << " patch " << node.x << "," << node.y << " level " << node.level;
            }
        int draws = 0;
        const std::vector<ListedPatch> expected = DrawListed(other->GetIntermediateRenderers(), 0, {&fresh}, draws);
        const std::vector<ListedPatch> got = DrawListed(list, 0, {&kept}, draws);
        EXPECT_EQ(expected, got) << "frame " << frame;
        other->GetIntermediateRenderers().Clear(0);
        list.Clear(0);
        ++frame;
    }
    DeleteObject(other);
}

// A flat terrain alone draws its root; a steep neighbour on its right that has it as its left
// neighbour (it has none) splits it along the border, with the camera where it was: the flat
// one's list then holds the split patches, and the root again once the neighbour is gone, as a
// fresh pair's lists do.
TEST_F(PatchUploadTest, ASplitFromANeighbourTerrainReachesAListThatWouldRepeat)
{
    ConsoleCapture quiet;
    Terrains t;
    TerrainData* flat = t.Add(MakeTerrainData(3, [](int, int) { return 0; }));
    TerrainData* steep = t.Add(MakeTerrainData(3, [](int x, int z) { return (x * 977 + z * 131) % 30000; }));
    TerrainPatchRenderer kept(PPtr<TerrainData>(flat), Vector3f(0, 0, 0), -1);
    TerrainPatchRenderer keptRight(PPtr<TerrainData>(steep), Vector3f(128, 0, 0), -1);
    Camera* other = static_cast<Camera*>(CreateObjectOfClass(Camera::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    const Vector3f eye(129, 5, 64);
    auto frameOf = [&](TerrainPatchRenderer& a, TerrainPatchRenderer* b, Camera* camera) {
        if (b != nullptr)
            b->SetNeighbors(&a, nullptr, nullptr, nullptr);
        Select(a, eye, -1, 4.0f);
        if (b != nullptr)
            Select(*b, eye, -1, 4.0f);
        a.EnforceNeighborLevels();
        if (b != nullptr)
            b->EnforceNeighborLevels();
        a.Submit(camera, 0, false, nullptr);
        const int size = camera->GetIntermediateRenderers().Size();
        if (b != nullptr)
            b->Submit(camera, 0, false, nullptr);
        return size;
    };
    const bool withRight[] = {false, false, true, true, false, false};
    size_t alone = 0;
    for (bool right : withRight)
    {
        TerrainPatchRenderer fresh(PPtr<TerrainData>(flat), Vector3f(0, 0, 0), -1);
        TerrainPatchRenderer freshRight(PPtr<TerrainData>(steep), Vector3f(128, 0, 0), -1);
        const int freshSize = frameOf(fresh, right ? &freshRight : nullptr, other);
        const int keptSize = frameOf(kept, right ? &keptRight : nullptr, m_Camera);
        int draws = 0;
        std::vector<ListedPatch> expected = DrawListed(other->GetIntermediateRenderers(), 0, {&fresh, &freshRight}, draws);
        std::vector<ListedPatch> got = DrawListed(m_Camera->GetIntermediateRenderers(), 0, {&kept, &keptRight}, draws);
        expected.resize((size_t)freshSize);
        got.resize((size_t)keptSize);
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(expected, got) << (right ? "with" : "without") << " the neighbour";
        if (!right)
            alone = expected.size();
        else
            EXPECT_GT(expected.size(), alone) << "the neighbour splits the flat terrain";
        other->GetIntermediateRenderers().Clear(0);
        m_Camera->GetIntermediateRenderers().Clear(0);
    }
    DeleteObject(other);
}

// The camera's cull over a terrain's patches listed as parts: a flight over a bumpy terrain with
// a point lamp beside it, the camera seeing part of the terrain. Each frame every visible node is
// a drawn patch of the plain tree's, with the plain tree's edge mask, and it draws that patch's
// own index range; the visible patches are exactly the listed ones whose boxes meet the camera's
// frustum (some are culled); each carries its patch's boxes under the terrain's translation; and
// the lamp lights the patches its sphere reaches and no other (some are lit, some are not).
TEST_F(PatchUploadTest, TheCameraCullsAndLightsEachListedPatchOnItsOwn)
{
    ConsoleCapture quiet;
    GetCameraManager().SetWindowRect(Rectf(0, 0, 64, 64));
    Terrains t;
    TerrainData* data = t.Add(MakeTerrainData(3, Bumpy));
    const Vector3f position(-40, 0, 30);
    TerrainPatchRenderer renderer(PPtr<TerrainData>(data), position, -1);
    PlainTree plain;
    plain.renderer = &renderer;
    plain.levels = 3;
    plain.state.assign(renderer.GetNodes().size(), PatchNode::kInactive);
    Quarn::GameObject* eye = CreateGameObjectWithComponents("eye", {"Transform", "Camera"});
    Quarn::GameObject* lampHolder = CreateGameObjectWithComponents("lamp", {"Transform", "Light"});
    auto* camera = static_cast<Camera*>(Quarn::FindComponentOfClass(*eye, Camera::kClassID));
    auto* lamp = static_cast<Light*>(Quarn::FindComponentOfClass(*lampHolder, Light::kClassID));
    lamp->SetType(kLightPoint);
    lamp->SetRange(30.0f);
    const Vector3f lampAt = position + Vector3f(40, 10, 90);
    lampHolder->QueryTransform()->SetPosition(lampAt);
    camera->SetFar(400.0f);
    IntermediateRendererList& list = camera->GetIntermediateRenderers();
    TerrainTestRandom next(4242);
    int visibleSeen = 0, culledSeen = 0, litSeen = 0, unlitSeen = 0;
    for (int frame = 0; frame < 60; ++frame)
    {
        const Vector3f at = position + Vector3f((float)(next() % 128), 5.0f + (float)(next() % 60), (float)(next() % 128));
        eye->QueryTransform()->SetPosition(at);
        eye->QueryTransform()->SetLocalEulerAngles(Vector3f(10.0f + (float)(next() % 50), (float)(next() % 360), 0));
        const float pixelError = 1.0f + (float)(next() % 8);
        Select(renderer, at, -1, pixelError, 1000.0f);
        const double tangent = std::tan(60.0 * 0.5 / 360.0 * 2.0 * M_PI);
        plain.Select(0, 0, plain.levels, at, (0.3 / std::fabs(0.3 * tangent)) / (2.0 * (double)pixelError / 64.0), 0);
        renderer.EnforceNeighborLevels();
        plain.Enforce(0, 0, plain.levels);
        renderer.Submit(camera, 0, false, nullptr);
        Plane planes[6];
        ExtractProjectionPlanes(camera->GetWorldToClipMatrix(), planes);
        std::vector<std::pair<const BaseRenderer*, int>> expected;
        for (int e = 0; e < list.Size(); ++e)
        {
            if (IntersectAABBFrustum(list.GetBounds()[e], planes))
                expected.emplace_back(list.GetNodes()[e].renderer, list.GetNodes()[e].part);
            else
                ++culledSeen;
        }
        CullResults results;
        camera->Cull(results);
        std::vector<std::pair<const BaseRenderer*, int>> visible;
        GLCallRecorder calls;
        ChannelAssigns channels;
        for (size_t n = 0; n < results.nodes.size(); ++n)
        {
            VisibleNode& node = results.nodes[n];
            visible.emplace_back(node.renderer, node.part);
            const auto* owner = static_cast<const QuadTreeNodeRenderer*>(node.renderer);
            const PatchNode* patch = owner->GetPartNode(node.part);
            ASSERT_NE(nullptr, patch) << "frame " << frame;
            const long index = patch - renderer.GetNodes().data();
            ASSERT_EQ(PatchNode::kDrawn, plain.state[(size_t)index]) << "frame " << frame;
            ASSERT_EQ(plain.StitchMask(patch->x, patch->y, patch->level), patch->edgeMask) << "frame " << frame;
            EXPECT_EQ(patch->localBounds.m_Center, node.localAABB.m_Center);
            EXPECT_EQ(patch->localBounds.m_Extent, node.localAABB.m_Extent);
            EXPECT_EQ(patch->localBounds.m_Center + position, node.worldAABB.m_Center);
            EXPECT_EQ(patch->localBounds.m_Extent, node.worldAABB.m_Extent);
            EXPECT_EQ(position, node.worldMatrix.GetPosition());
            // The lamp's sphere against the patch's world box.
            Vector3f nearest;
            for (int axis = 0; axis < 3; ++axis)
                nearest[axis] = std::max(node.worldAABB.GetMin()[axis], std::min(lampAt[axis], node.worldAABB.GetMax()[axis]));
            const float distance = Magnitude(nearest - lampAt);
            const int* lights = nullptr;
            int lightCount = 0;
            GetObjectLightIndices(results, node, lights, lightCount);
            // The lamp, when the cull kept it: on screen its sphere reaches the patch, off screen
            // its box does (the cull's own test for lights it does not see).
            ASSERT_NE(nullptr, results.culledLights);
            const CulledLightList& culled = *results.culledLights;
            ASSERT_LE(culled.Size(), 1);
            if (culled.Size() == 0)
                EXPECT_EQ(0, lightCount) << "frame " << frame;
            else if (!culled[0].onScreen)
                EXPECT_EQ(IntersectAABBAABB(node.worldAABB, culled[0].worldBounds) ? 1 : 0, lightCount) << "frame " << frame;
            else if (distance < 29.0f)
            {
                EXPECT_EQ(1, lightCount) << "frame " << frame << " a patch in the lamp's reach";
                ++litSeen;
            }
            else if (distance > 31.0f)
            {
                EXPECT_EQ(0, lightCount) << "frame " << frame << " a patch out of the lamp's reach";
                ++unlitSeen;
            }
            // Drawn as a part, it draws its own patch's index range once.
            calls.Reset();
            node.renderer->RenderListed(node.part, 0, channels);
            EXPECT_EQ(1, calls.Count("glDrawElements")) << "frame " << frame;
            EXPECT_EQ(PatchNode::kDrawn, patch->state);
            EXPECT_GT(patch->record.indexCount, 0u);
        }
        std::sort(expected.begin(), expected.end());
        std::sort(visible.begin(), visible.end());
        EXPECT_EQ(expected, visible) << "frame " << frame;
        visibleSeen += (int)visible.size();
        list.Clear(0);
    }
    DestroyObjectImmediate(lampHolder);
    DestroyObjectImmediate(eye);
    renderer.ReleaseAllBuffers();
    EXPECT_GT(visibleSeen, 300);
    EXPECT_GT(culledSeen, 300);
    EXPECT_GT(litSeen, 20);
    EXPECT_GT(unlitSeen, 300);
}

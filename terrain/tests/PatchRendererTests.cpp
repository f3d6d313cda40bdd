// Level selection, neighbour enforcement across terrains, edge masks, and the buffers a patch
// uploads (GL calls counted).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "core/ClassRegistry.h"
#include "foundation/tests/ConsoleCapture.h"
#include "gfx/device/BuiltinShaderParams.h"
#include "gfx/gles20/GLDispatchTools.h"
#include "gfx/tests/GfxTestSupport.h"
#include "render/camera/Camera.h"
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
            EXPECT_LE(node->level, 1);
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
            list.GetNodes()[i].renderer->Render(0, channels);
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

TEST_F(PatchUploadTest, NodeRenderersComeBackForReuseAndOutliveTheirPatchRenderer)
{
    Terrains t;
    TerrainData* data = t.Add(MakeTerrainData(2, Bumpy));
    auto* renderer = new TerrainPatchRenderer(PPtr<TerrainData>(data), Vector3f(64, 0, 0), 3);
    IntermediateRendererList& list = m_Camera->GetIntermediateRenderers();
    auto submit = [&] {
        ConsoleCapture quiet;
        Select(*renderer, Vector3f(16, 40, 16), -1, 1e-6f);
        renderer->EnforceNeighborLevels();
        renderer->Submit(m_Camera, 40, true, nullptr);
    };
    auto held = [&](int from) {
        std::vector<BaseRenderer*> renderers;
        for (int i = from; i < list.Size(); ++i)
            renderers.push_back(list.GetNodes()[i].renderer);
        std::sort(renderers.begin(), renderers.end());
        return renderers;
    };
    submit();
    const std::vector<BaseRenderer*> first = held(0);
    ASSERT_EQ(16u, first.size());
    ASSERT_EQ(16, renderer->GetNodeRendererCount());
    // What the render loops change while a renderer is in a list does not reach its next frame.
    first[0]->BecameInvisible();
    first[0]->SetLightmapTilingOffset(Vector4f(2, 3, 4, 5));
    list.Clear(0);
    submit();
    EXPECT_EQ(first, held(0));
    EXPECT_EQ(16, renderer->GetNodeRendererCount());
    for (int i = 0; i < list.Size(); ++i)
    {
        BaseRenderer& r = *list.GetNodes()[i].renderer;
        EXPECT_TRUE(r.IsVisibleInScene());
        EXPECT_EQ(Vector4f(1, 1, 0, 0), r.GetLightmapTilingOffset());
        EXPECT_EQ(3, r.GetLightmapIndexInt());
        EXPECT_EQ(0, r.GetLayer());  // 40 is past the layers
        EXPECT_TRUE(r.GetCastShadows());
        EXPECT_FALSE(r.IsTransformOrBoundsDirty());
        // The world box is the patch's moved by the terrain position, and so is the list's copy.
        const AABB& local = r.GetTransformInfo().localAABB;
        EXPECT_EQ(local.m_Center + Vector3f(64, 0, 0), r.GetTransformInfo().worldAABB.m_Center);
        EXPECT_EQ(local.m_Extent, list.GetBounds()[i].m_Extent);
        EXPECT_EQ(r.GetTransformInfo().worldAABB.m_Center, list.GetBounds()[i].m_Center);
        EXPECT_EQ(Vector3f(64, 0, 0), r.GetTransformInfo().worldMatrix.GetPosition());
    }
    // A second submission before the list is cleared gets renderers of its own.
    submit();
    ASSERT_EQ(32, list.Size());
    std::vector<BaseRenderer*> all = held(0);
    EXPECT_EQ(all.end(), std::adjacent_find(all.begin(), all.end()));
    EXPECT_EQ(32, renderer->GetNodeRendererCount());
    // Renderers still listed when their patch renderer goes draw nothing and leave with the list.
    delete renderer;
    GLCallRecorder calls;
    ChannelAssigns channels;
    for (int i = 0; i < list.Size(); ++i)
        list.GetNodes()[i].renderer->Render(0, channels);
    EXPECT_EQ(0, calls.Count("glDrawElements"));
    list.Clear(0);
}

#include <memory>
#include <vector>

#include "foundation/Memory.h"
#include "gfx/device/BuiltinShaderParams.h"
#include "gfx/gles20/GfxDeviceGLES20.h"
#include "gfx/gles20/HeadlessGLContext.h"
#include "gfx/tests/GfxTestSupport.h"
#include "render/batching/BatchGeometry.h"
#include "render/batching/BatchRenderer.h"
#include "render/batching/MeshBatching.h"
#include "render/tests/MeshTestSupport.h"

namespace
{
// The OpenGL ES device with its batching calls recorded instead of drawn: each finished batch
// leaves its kind and mesh count, each single draw a -1.
class RecordingDevice : public GfxDeviceGLES20
{
public:
    void BeginDynamicBatching(const ChannelAssigns&, PrimitiveType) override { meshes = 0; }
    int DynamicBatchMesh(int, int, const UInt16* const&, int, int) override { return ++meshes; }
    void EndDynamicBatching(VBO&, const Matrix4x4f&, int) override { staticBatches.push_back(meshes); }
    void BeginDynamicBatchingCopy(const ChannelAssigns&, UInt32, int, int indexCount, PrimitiveType) override
    {
        meshes = 0;
        indexTotals.push_back(indexCount);
    }
    int DynamicBatchMeshCopy(const Matrix4x4f&, const UInt8* const*, const int*, int, int, const UInt16* const&, int,
                             int) override
    {
        return ++meshes;
    }
    void EndDynamicBatchingCopy(int) override { dynamicBatches.push_back(meshes); }
    UInt32 InsertCPUFence() override { return ++fences; }
    UInt32 GetNextCPUFence() override { return fences + 1; }
    void WaitOnCPUFence(UInt32 fence) override { waited.push_back(fence); }

    int meshes = 0;
    UInt32 fences = 0;
    std::vector<UInt32> waited;
    std::vector<int> staticBatches, dynamicBatches, indexTotals;
    int singles = 0;
};

// A mesh renderer reduced to what batching reads.
class TestMeshRenderer : public BaseRenderer
{
public:
    TestMeshRenderer(Mesh* m, int staticIndex) : BaseRenderer(kRendererMesh), mesh(m), staticBatchIndex(staticIndex) {}
    void Render(int, const ChannelAssigns&) override {}
    void UpdateTransformInfo() override {}
    int GetLayer() const override { return 0; }
    int GetMaterialCount() const override { return 1; }
    PPtr<Material> GetMaterial(int) const override { return PPtr<Material>(); }
    int GetStaticBatchIndex() const override { return staticBatchIndex; }

    Mesh* mesh;
    int staticBatchIndex;
};

RecordingDevice* g_Device = nullptr;
}  // namespace

class MeshBatchingTest : public MeshTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Context.Create(16, 16)) << m_Context.GetError();
        ConsoleCapture quiet;
        g_Device = new RecordingDevice();
        SetGfxDevice(g_Device);
        // The mesh renderer's own entries come back afterwards for the suites that draw.
        m_SavedHooks = GetMeshBatchHooks();
        BatchRenderer::SetBatchDrawFunction(kRendererMesh, &RenderMeshBatch);
        GetMeshBatchHooks().getMeshUsedForRendering = [](BaseRenderer& r) {
            return static_cast<TestMeshRenderer&>(r).mesh;
        };
        GetMeshBatchHooks().drawMeshRaw = [](VBO&, Mesh&, const ChannelAssigns&, int) { ++g_Device->singles; };
        // A pass reading positions, normals and uv.
        m_Channels.Bind(kShaderChannelVertex, kVertexCompVertex);
        m_Channels.Bind(kShaderChannelNormal, kVertexCompNormal);
        m_Channels.Bind(kShaderChannelTexCoord0, kVertexCompTexCoord);
    }
    void TearDown() override
    {
        m_Renderers.clear();
        MeshTest::TearDown();
        SetGfxDevice(nullptr);
        delete g_Device;
        g_Device = nullptr;
        GetMeshBatchHooks() = m_SavedHooks;
        m_Context.Destroy();
    }
    MeshBatchHooks m_SavedHooks;
    // A mesh of `vertices` vertices with positions, normals and uv and `subMeshes` sub-meshes of
    // `indicesPerSubMesh` triangle indices each, each reaching over every vertex.
    Mesh* MakeMesh(int vertices, int indicesPerSubMesh, int subMeshes = 1)
    {
        Mesh* mesh = NewMesh();
        std::vector<Vector3f> p(vertices), n(vertices, Vector3f(0, 0, 1));
        std::vector<Vector2f> uv(vertices);
        for (int i = 0; i < vertices; ++i)
            p[i] = Vector3f((float)i, (float)(i % 3), 0);
        mesh->SetVertices(p.data(), p.size());
        mesh->SetNormals(n.data(), n.size());
        mesh->SetUV(0, uv.data(), uv.size());
        mesh->SetSubMeshCount(subMeshes);
        for (int s = 0; s < subMeshes; ++s)
        {
            std::vector<UInt32> idx(indicesPerSubMesh);
            for (int i = 0; i < indicesPerSubMesh; ++i)
                idx[i] = (UInt32)((i * (vertices - 1) / (indicesPerSubMesh - 1) + s) % vertices);  // spans all
            EXPECT_TRUE(mesh->SetIndices(idx.data(), idx.size(), s, kPrimitiveTriangles));
        }
        return mesh;
    }
    void Draw(Mesh* mesh, int count, int staticIndex = 0, int subsetStep = 0, int xformType = 0)
    {
        BatchRenderer batcher;
        Matrix4x4f m;
        m.SetIdentity();
        for (int i = 0; i < count; ++i)
        {
            m_Renderers.emplace_back(new TestMeshRenderer(mesh, staticIndex));
            batcher.Add(m_Renderers.back().get(), i * subsetStep, &m_Channels, m, xformType);
        }
        batcher.Flush();
        EXPECT_EQ(0, batcher.GetInstanceCount());
        EXPECT_EQ(nullptr, batcher.GetActiveChannels());
    }

    HeadlessGLContext m_Context;
    ChannelAssigns m_Channels;
    std::vector<std::unique_ptr<TestMeshRenderer>> m_Renderers;
};

TEST_F(MeshBatchingTest, ThousandCubesFormDynamicGroupsWithinTheIndexLimit)
{
    Mesh* cube = MakeMesh(24, 36);
    Draw(cube, 1000);
    EXPECT_EQ((std::vector<int>{888, 112}), g_Device->dynamicBatches);
    EXPECT_EQ((std::vector<int>{888 * 36, 112 * 36}), g_Device->indexTotals);
    EXPECT_TRUE(g_Device->staticBatches.empty());
    EXPECT_EQ(0, g_Device->singles);
    // The mesh's buffer waits for the last batch that read it (the second group's fence) before
    // it is filled again, once.
    EXPECT_TRUE(cube->IsWaitingOnCPUFence());
    const Vector3f moved[24] = {};
    cube->SetVertices(moved, 24);
    cube->GetSharedVBO(m_Channels.GetSourceMap());
    cube->GetSharedVBO(m_Channels.GetSourceMap());
    EXPECT_EQ((std::vector<UInt32>{2}), g_Device->waited);
    EXPECT_FALSE(cube->IsWaitingOnCPUFence());
}

TEST_F(MeshBatchingTest, MeshesTooLargeForDynamicBatchingDrawAlone)
{
    Draw(MakeMesh(301, 36), 3);  // above 300 vertices
    EXPECT_EQ(3, g_Device->singles);
    Draw(MakeMesh(300, 36), 2);  // 300 × 3 channels = 900 attributes: still batched
    EXPECT_EQ((std::vector<int>{2}), g_Device->dynamicBatches);
    EXPECT_EQ(3, g_Device->singles);
}

TEST_F(MeshBatchingTest, StaticallyBatchedRenderersOfOneCombinedMeshDrawAsOneStaticBatch)
{
    Mesh* combined = MakeMesh(400, 6, 2);
    Draw(combined, 2, combined->GetInstanceID(), 1);
    EXPECT_EQ((std::vector<int>{2}), g_Device->staticBatches);
    EXPECT_TRUE(g_Device->dynamicBatches.empty());
    EXPECT_EQ(0, g_Device->singles);
    // A different transform type starts a new group: a group of one draws alone.
    BatchRenderer batcher;
    Matrix4x4f m;
    m.SetIdentity();
    TestMeshRenderer a(combined, combined->GetInstanceID()), b(combined, combined->GetInstanceID());
    batcher.Add(&a, 0, &m_Channels, m, 0);
    batcher.Add(&b, 1, &m_Channels, m, 1);
    batcher.Flush();
    EXPECT_EQ(2, g_Device->singles);
    EXPECT_EQ(1u, g_Device->staticBatches.size());
}

namespace
{
// The OpenGL ES device with the parts of kept chunks it is asked to draw recorded; with `lose` set
// every part fails, as though another chunk had taken the kept one's place.
class ChunkPartDevice : public GfxDeviceGLES20
{
public:
    struct Part
    {
        int first, count, meshes;
        bool operator==(const Part& o) const { return first == o.first && count == o.count && meshes == o.meshes; }
    };
    bool DrawDynamicBatchRange(const ChannelAssigns& channels, UInt32 serial, int first, int count, int vertices,
                               int meshes, int type) override
    {
        parts.push_back(Part{first, count, meshes});
        return !lose && GfxDeviceGLES20::DrawDynamicBatchRange(channels, serial, first, count, vertices, meshes, type);
    }
    std::vector<Part> parts;
    bool lose = false;
};

// A mesh renderer that counts the draws it makes itself.
class CountingMeshRenderer : public TestMeshRenderer
{
public:
    explicit CountingMeshRenderer(Mesh* m) : TestMeshRenderer(m, 0) {}
    void Render(int, const ChannelAssigns&) override { ++renders; }
    static inline int renders = 0;
};
}  // namespace

class ChunkRunTest : public MeshTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Context.Create(16, 16)) << m_Context.GetError();
        ConsoleCapture quiet;
        m_Device = new ChunkPartDevice();
        SetGfxDevice(m_Device);
        m_SavedHooks = GetMeshBatchHooks();
        BatchRenderer::GetChunkRunFunctions(kRendererMesh, m_SavedMember, m_SavedWrite);
        BatchRenderer::SetChunkRunFunctions(kRendererMesh, &CanJoinMeshChunkRun, &WriteMeshChunkRun);
        GetMeshBatchHooks().getMeshUsedForRendering = [](BaseRenderer& r) {
            return static_cast<TestMeshRenderer&>(r).mesh;
        };
        m_Channels.Bind(kShaderChannelVertex, kVertexCompVertex);
        CountingMeshRenderer::renders = 0;
    }
    void TearDown() override
    {
        m_Renderers.clear();
        MeshTest::TearDown();
        SetGfxDevice(nullptr);
        delete m_Device;
        GetMeshBatchHooks() = m_SavedHooks;
        BatchRenderer::SetChunkRunFunctions(kRendererMesh, m_SavedMember, m_SavedWrite);
        m_Context.Destroy();
    }
    // Renderers of a mesh of two triangles over `vertices` vertices (a quad by default), named to a
    // run in order.
    void MakeRun(int count, int vertices = 4)
    {
        Mesh* quad = NewMesh();
        std::vector<Vector3f> p(vertices);
        for (int i = 0; i < vertices; ++i)
            p[i] = Vector3f((float)(i & 1), (float)(i >> 1), 0);
        quad->SetVertices(p.data(), p.size());
        const UInt32 indices[6] = {0, 1, 2, 2, 1, (UInt32)vertices - 1};
        quad->SetIndices(indices, 6, 0, kPrimitiveTriangles);
        Matrix4x4f m;
        m.SetIdentity();
        m_Run.clear();
        for (int i = 0; i < count; ++i)
        {
            m_Renderers.emplace_back(new CountingMeshRenderer(quad));
            m_Run.push_back(BatchInstance{m, m_Renderers.back().get(), 0, 0});
        }
    }
    void Add(BatchRenderer& batcher, int member)
    {
        batcher.Add(m_Run[member].renderer, 0, &m_Channels, m_Run[member].xform, 0);
    }

    HeadlessGLContext m_Context;
    ChunkPartDevice* m_Device = nullptr;
    MeshBatchHooks m_SavedHooks;
    ChunkRunMemberFunction m_SavedMember = nullptr;
    ChunkRunWriteFunction m_SavedWrite = nullptr;
    ChannelAssigns m_Channels;
    std::vector<std::unique_ptr<TestMeshRenderer>> m_Renderers;
    std::vector<BatchInstance> m_Run;
};

// The members added as named draw as parts of the one chunk, each flush one part; once the chunk
// is gone they draw on their own, and so does a member that comes out of turn, which ends the run.
TEST_F(ChunkRunTest, MembersDrawAsPartsUntilTheChunkIsGoneOrOneComesOutOfTurn)
{
    MakeRun(4);
    BatchRenderer batcher;
    ASSERT_EQ(4, batcher.BeginChunkRun(m_Run.data(), 4, m_Channels));
    Add(batcher, 0);
    Add(batcher, 1);
    batcher.Flush();
    Add(batcher, 2);
    batcher.Flush();
    m_Device->lose = true;
    Add(batcher, 3);
    batcher.Flush();
    using Part = ChunkPartDevice::Part;
    EXPECT_EQ((std::vector<Part>{{0, 12, 2}, {12, 6, 1}, {18, 6, 1}}), m_Device->parts);
    EXPECT_EQ(1, CountingMeshRenderer::renders) << "the last member, after its part failed";
    EXPECT_FALSE(batcher.InChunkRun());

    m_Device->lose = false;
    m_Device->parts.clear();
    ASSERT_EQ(3, batcher.BeginChunkRun(m_Run.data(), 3, m_Channels));
    EXPECT_TRUE(batcher.InChunkRun());
    Add(batcher, 1);  // the run named member 0 first
    EXPECT_FALSE(batcher.InChunkRun());
    batcher.Flush();
    EXPECT_TRUE(m_Device->parts.empty());
    EXPECT_EQ(2, CountingMeshRenderer::renders);
}

// A run whose first member is too large for the dynamic batch is not started; one cut short by a
// large member keeps the members before it.
TEST_F(ChunkRunTest, LargeMeshesStayOutOfRuns)
{
    MakeRun(2, 301);
    std::vector<BatchInstance> large = m_Run;
    MakeRun(2);
    BatchRenderer batcher;
    EXPECT_EQ(0, batcher.BeginChunkRun(large.data(), 2, m_Channels));
    EXPECT_FALSE(batcher.InChunkRun());
    std::vector<BatchInstance> mixed = {m_Run[0], m_Run[1], large[0]};
    EXPECT_EQ(2, batcher.BeginChunkRun(mixed.data(), 3, m_Channels));
    batcher.Flush();
}

TEST(BatchGeometry, StripsAreStitchedAndOffset)
{
    UInt16 dest[16] = {};
    int n = 0;
    const UInt16 first[4] = {0, 1, 2, 3}, second[3] = {7, 8, 9};
    AppendBatchIndices(dest, n, first, 4, true);
    AppendBatchIndices(dest, n, second, 3, true);
    // 4, then 2 joins, the 3 indices and 1 repeat.
    EXPECT_EQ(10, n);
    EXPECT_EQ((std::vector<UInt16>{0, 1, 2, 3, 3, 7, 7, 8, 9, 9}), std::vector<UInt16>(dest, dest + n));

    // Base vertex 0 never joins; a later strip joins after dest[-1].
    UInt16 out[16] = {};
    const UInt16 src[3] = {10, 11, 12};
    EXPECT_EQ(4, CopyIndicesWithBaseVertex(out, src, 0, 3, 10, 0, true));
    EXPECT_EQ((std::vector<UInt16>{0, 1, 2, 2}), std::vector<UInt16>(out, out + 4));
    EXPECT_EQ(4, CopyIndicesWithBaseVertex(out + 4, src, 2, 2, 10, 4, true));
    EXPECT_EQ((std::vector<UInt16>{2, 5, 5, 6}), std::vector<UInt16>(out + 4, out + 8));
}

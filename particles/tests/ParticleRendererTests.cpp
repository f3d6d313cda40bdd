// The particle renderer on a device that records its dynamic-buffer chunks instead of drawing them:
// load clamps, batch groups, drawn descendants, sorting, the screen-size limit, stretched quads,
// mesh mode and its chunks, the mended chunk faults, bounds and culling.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/GameObject.h"
#include "core/Transform.h"
#include "foundation/tests/ConsoleCapture.h"
#include "gfx/device/BuiltinShaderParams.h"
#include "gfx/gles20/GfxDeviceGLES20.h"
#include "gfx/gles20/GraphicsCaps.h"
#include "gfx/gles20/HeadlessGLContext.h"
#include "particles/ParticleGeometry.h"
#include "particles/ParticleSystem.h"
#include "particles/ParticleSystemRenderer.h"
#include "particles/tests/ParticleTestSupport.h"
#include "player/GameObjectUtility.h"
#include "render/camera/Camera.h"
#include "render/camera/CameraManager.h"
#include "render/camera/RendererScene.h"
#include "render/batching/BatchRenderer.h"
#include "render/mesh/Mesh.h"

namespace
{
// One chunk as it was asked for, released and drawn.
struct RecordedChunk
{
    // The max fields and the mask hold what GetChunk was asked for. The vertex and index counts
    // stay 0 until ReleaseChunk reports how much was really written, so a test can compare the
    // two.
    UInt32 mask = 0, maxVertices = 0, maxIndices = 0;
    DynamicVBORenderMode mode = kDrawQuads;
    UInt32 vertices = 0, indices = 0;
    int draws = 0;
    // Copied at the moment of the draw, so a test can still read it after the renderer has moved
    // on to another view matrix.
    Matrix4x4f viewAtDraw;
    std::vector<UInt8> vertexBytes;
    std::vector<UInt16> indexBytes;
};

// Plays the dynamic buffer with plain memory. Release and draw both act on the newest chunk, so
// the caller must finish one chunk before asking for the next. A new request may also grow the
// list, so the pointers of an earlier chunk are not to be written after it.
class RecordingVBO : public DynamicVBO
{
public:
    bool GetChunk(UInt32 mask, UInt32 maxVertices, UInt32 maxIndices, DynamicVBORenderMode mode, void** vb,
                  void** ib) override
    {
        // Counts failed requests too, which leave no entry in the chunk list. That lets a test
        // tell "asked once and gave up" from "never asked".
        ++requests;
        if (failNext)
        {
            // The failure lasts for one request only: a caller that wrongly carried on would get a
            // chunk the next time and leave a trace in the list.
            failNext = false;
            return false;
        }
        chunks.emplace_back();
        RecordedChunk& chunk = chunks.back();
        chunk.mask = mask;
        chunk.maxVertices = maxVertices;
        chunk.maxIndices = maxIndices;
        chunk.mode = mode;
        // The stride comes from the mask, and the product is taken in size_t. The extra byte keeps
        // the vector from being empty, so the caller gets a non-null pointer even for zero
        // vertices.
        chunk.vertexBytes.resize((size_t)GetDefaultVertexStride(mask) * maxVertices + 1);
        chunk.indexBytes.resize(maxIndices + 1);
        *vb = chunk.vertexBytes.data();
        // A caller without indices may pass null here. The index storage exists either way.
        if (ib != nullptr)
            *ib = chunk.indexBytes.data();
        return true;
    }
    void ReleaseChunk(UInt32 vertices, UInt32 indices) override
    {
        chunks.back().vertices = vertices;
        chunks.back().indices = indices;
    }
    void DrawChunk(const ChannelAssigns&) override
    {
        // Counted rather than flagged, so that an expected value of 1 catches a chunk drawn twice
        // as well as one never drawn.
        chunks.back().draws += 1;
        chunks.back().viewAtDraw = GetGfxDevice().GetViewMatrix();
    }

    std::vector<RecordedChunk> chunks;
    int requests = 0;
    bool failNext = false;
};

// Replaces just the source of dynamic buffers. The rest is the real GLES 2.0 device, which is why
// the fixture needs a GL context although no particle geometry reaches GL.
class RecordingDevice : public GfxDeviceGLES20
{
public:
    DynamicVBO& GetDynamicVBO() override { return vbo; }
    RecordingVBO vbo;
};

// Reads a billboard chunk as quads of four vertices, so quad n starts at offset 4n. Mesh chunks
// have another layout and must not be read this way. The pointer dies when the chunk list is
// cleared.
const ParticleQuadVertex* Quads(const RecordedChunk& chunk)
{
    return reinterpret_cast<const ParticleQuadVertex*>(chunk.vertexBytes.data());
}

// The mean of the four corners. It equals the particle's position however the quad is turned, as
// long as the corners lie evenly around it.
Vector3f QuadCentre(const ParticleQuadVertex* quad)
{
    return (quad[0].position + quad[1].position + quad[2].position + quad[3].position) * 0.25f;
}

// Gives each test its own context, device and object lists. Tests make their objects through the
// helpers below, which note them for TearDown, so a test that destroys one itself has to take it
// off the list.
class ParticleRenderer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Context.Create(64, 64)) << m_Context.GetError();
        ConsoleCapture quiet;
        InitGraphicsCapsGLES20(gGraphicsCaps);
        m_Device = new RecordingDevice();
        SetGfxDevice(m_Device);
        Matrix4x4f identity;
        identity.SetIdentity();
        // Tests that make no camera keep this view, so for them view space is world space.
        m_Device->SetViewMatrix(identity);
        m_Channels.Bind(kShaderChannelVertex, kVertexCompVertex);
        m_Channels.Bind(kShaderChannelColor, kVertexCompColor);
        m_Channels.Bind(kShaderChannelTexCoord0, kVertexCompTexCoord);
        // A square window matters to the size checks: an orthographic size of 32 is half the
        // height, so the view is 64 units high and, at aspect 1, also 64 wide.
        GetCameraManager().SetWindowRect(Rectf(0, 0, 64, 64));
    }
    void TearDown() override
    {
        // Done before the objects go, since the current camera may be one of those about to be
        // destroyed.
        GetCameraManager().SetCurrentCamera(nullptr);
        // Runs newest first. A child is made after its parent, so it is destroyed before the
        // object it hangs from and no entry in the list is reached after its parent has gone.
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            DestroyObjectImmediate(*it);
        for (Mesh* mesh : m_Meshes)
            DestroyObjectImmediate(mesh);
        // Works off the queued renderer updates and scene removals while the device still exists,
        // so nothing queued by this test is left for the next one.
        Renderer::UpdatePendingRenderers();
        GetRendererScene().ApplyPendingRemovals();
        // The global pointer is cleared before the device is deleted so that it never dangles, and
        // the context outlives the device, whose destructor may still need GL.
        SetGfxDevice(nullptr);
        delete m_Device;
        m_Context.Destroy();
    }

    // A stopped system with its renderer on a new game object (under `parent` when given).
    ParticleSystem* MakeSystem(const char* name, Quarn::GameObject* parent = nullptr, bool withRenderer = true)
    {
        Quarn::GameObject* gameObject = CreateGameObjectWithComponents(name, {"Transform", "ParticleSystem"});
        m_Objects.push_back(gameObject);
        if (parent != nullptr)
            gameObject->QueryTransform()->SetParent(parent->QueryTransform());
        ParticleSystem* system =
            static_cast<ParticleSystem*>(Quarn::FindComponentOfClass(*gameObject, ParticleSystem::kClassID));
        // Emission is stopped before the clear, so the system stays empty until Fill or Play gives
        // it particles.
        system->GetState().stopEmitting = true;
        system->Clear(false);
        // The renderer came along with the system although the component list does not name it, so
        // a system without one is made by destroying it again.
        if (!withRenderer)
            DestroyObjectImmediate(GetParticleSystemRenderer(*system));
        return system;
    }

    // n particles at rest along x (spacing 1, from `start`), size 1, white, alive 1 s of 2.
    static void Fill(ParticleSystem& system, size_t n, const Vector3f& start = Vector3f(0, 0, 0))
    {
        // Replaces whatever the system held: the count is set first to size the streams, then the
        // values used here are written for each slot. Calling it again with a smaller n shrinks
        // the system.
        ParticleBuffer& ps = system.GetParticles();
        ps.SetParticleCount(n);
        for (size_t i = 0; i < n; ++i)
        {
            ps.position[i] = start + Vector3f((float)i, 0, 0);
            ps.velocity[i] = ps.animatedVelocity[i] = Vector3f(0, 0, 0);
            ps.rotation[i] = 0.0f;
            ps.size[i] = 1.0f;
            ps.color[i] = PackedColorRGBA(255, 255, 255, 255);
            ps.randomSeed[i] = (uint32_t)i * 7919u;
            ps.lifetime[i] = 1.0f;
            ps.startLifetime[i] = 2.0f;
        }
    }

    // An orthographic camera of size 32 at the origin (looking along +z), current.
    Camera* MakeCamera(bool orthographic = true)
    {
        Quarn::GameObject* gameObject = CreateGameObjectWithComponents("camera", {"Transform", "Camera"});
        m_Objects.push_back(gameObject);
        Camera* camera = static_cast<Camera*>(Quarn::FindComponentOfClass(*gameObject, Camera::kClassID));
        camera->SetOrthographic(orthographic);
        camera->SetOrthographicSize(32.0f);
        GetCameraManager().SetCurrentCamera(camera);
        // The device does not learn the view from the camera manager here, so it is set by hand. A
        // test that wants its vertices in world space puts the identity back after this call.
        m_Device->SetViewMatrix(camera->GetWorldToCameraMatrix());
        return camera;
    }

    // Vertex i lies at (i mod 3, i / 3 mod 2, 0), so vertex 4 is at (1, 1, 0). The tests count
    // vertices and indices, and the shape plays no part. The fixture destroys the mesh at the end.
    Mesh* MakeMesh(int vertices)
    {
        Mesh* mesh = static_cast<Mesh*>(CreateObjectOfClass(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        m_Meshes.push_back(mesh);
        std::vector<Vector3f> p(vertices);
        for (int i = 0; i < vertices; ++i)
            p[i] = Vector3f((float)(i % 3), (float)(i / 3 % 2), 0);
        mesh->SetVertices(p.data(), p.size());
        std::vector<UInt32> triangles;
        // At most ten triangles are made: a mesh of 6 vertices gets 6 indices, while one of 40000
        // gets only 30. Its vertex count can thus be large without a large index list.
        for (int i = 0; i + 2 < vertices && triangles.size() < 30; i += 3)
            triangles.insert(triangles.end(), {(UInt32)i, (UInt32)i + 1, (UInt32)i + 2});
        EXPECT_TRUE(mesh->SetIndices(triangles.data(), triangles.size(), 0, kPrimitiveTriangles));
        return mesh;
    }

    // Calls the particle batch entry directly, without the BatchRenderer. The instances keep the
    // order of the systems, which decides who can share a chunk.
    void Batch(std::vector<ParticleSystem*> systems)
    {
        std::vector<BatchInstance> instances;
        Matrix4x4f identity;
        identity.SetIdentity();
        for (ParticleSystem* system : systems)
            instances.push_back(BatchInstance{identity, GetParticleSystemRenderer(*system), 0, 0});
        ParticleSystemRenderer::RenderMultiple(instances.data(), (int)instances.size(), m_Channels);
    }

    std::vector<RecordedChunk>& Chunks() { return m_Device->vbo.chunks; }

    HeadlessGLContext m_Context;
    RecordingDevice* m_Device = nullptr;
    ChannelAssigns m_Channels;
    // Kept in order of creation, which TearDown relies on.
    std::vector<Quarn::GameObject*> m_Objects;
    std::vector<Mesh*> m_Meshes;
};
}  // namespace

TEST_F(ParticleRenderer, ResetAddsARendererWithOneEmptyMaterialSlotAndLoadsClamp)
{
    ParticleSystem* system = MakeSystem("ps");
    ParticleSystemRenderer* renderer = GetParticleSystemRenderer(*system);
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(renderer->GetRendererType(), kRendererParticleSystem);
    EXPECT_EQ(renderer->GetMaterialCount(), 1);
    EXPECT_TRUE(renderer->GetMaterial(0).IsNull());
    EXPECT_EQ(renderer->GetMaxParticleSize(), 0.5f);
    EXPECT_EQ(renderer->GetLengthScale(), 2.0f);

    struct Case
    {
        // The values set before writing, then those expected after reading. The normal direction
        // is held to 0..1 (-3 becomes 0, 7 becomes 1), and a negative maximum size becomes 0.
        float normal, maxSize, normalRead, maxSizeRead;
    } cases[] = {{-3.0f, -1.0f, 0.0f, 0.0f}, {7.0f, 0.25f, 1.0f, 0.25f}, {0.5f, 0.0f, 0.5f, 0.0f}};
    for (const Case& c : cases)
    {
        renderer->SetNormalDirection(c.normal);
        renderer->SetMaxParticleSize(c.maxSize);
        const std::vector<uint8_t> bytes = WriteParticleValue(*renderer);
        // A value that no case expects, so the check passes only if the read really restored the
        // field.
        renderer->SetNormalDirection(0.3f);
        ASSERT_TRUE(ReadParticleValue(*renderer, bytes));
        EXPECT_EQ(renderer->GetNormalDirection(), c.normalRead);
        EXPECT_EQ(renderer->GetMaxParticleSize(), c.maxSizeRead);
    }
}

TEST_F(ParticleRenderer, BatchGroupsHoldAtMost5333Particles)
{
    ParticleSystem* a = MakeSystem("a");
    ParticleSystem* b = MakeSystem("b");
    Fill(*a, 3000);
    Fill(*b, 3000);
    // Together they hold 6000 particles, over the limit of 5333, so the second system starts a
    // chunk of its own instead of being split across two. Each chunk asks for exactly 3000 x 4
    // vertices.
    Batch({a, b});
    ASSERT_EQ(Chunks().size(), 2u);
    for (const RecordedChunk& chunk : Chunks())
    {
        EXPECT_EQ(chunk.mask, 47u);
        EXPECT_EQ(chunk.mode, kDrawQuads);
        EXPECT_EQ(chunk.maxVertices, 12000u);
        EXPECT_EQ(chunk.vertices, 12000u);
        EXPECT_EQ(chunk.draws, 1);
    }

    // One renderer of 6000 alone: its own chunks of 5333 and 667 particles.
    Chunks().clear();
    ParticleSystem* big = MakeSystem("big");
    Fill(*big, 6000);
    // The rest of the big system, 667 particles, would leave room for the 3000 that follow, but a
    // renderer split over several chunks shares none of them. Hence three chunks, not two.
    Batch({big, a});
    ASSERT_EQ(Chunks().size(), 3u);
    EXPECT_EQ(Chunks()[0].vertices, 4u * 5333u);
    EXPECT_EQ(Chunks()[1].vertices, 4u * 667u);
    EXPECT_EQ(Chunks()[2].vertices, 12000u);

    // Small neighbours share one chunk, the second's quads after the first's.
    Chunks().clear();
    Fill(*a, 2, Vector3f(0, 0, 5));
    Fill(*b, 3, Vector3f(0, 0, 9));
    Batch({a, b});
    ASSERT_EQ(Chunks().size(), 1u);
    EXPECT_EQ(Chunks()[0].vertices, 20u);
    // Skips the two quads of the first system, 2 x 4 vertices. The differing depths of 5 and 9
    // show whose quad is found there.
    EXPECT_EQ(QuadCentre(Quads(Chunks()[0]) + 8).z, 9.0f);
    // Quads are drawn with an identity view.
    EXPECT_TRUE(Chunks()[0].viewAtDraw.IsIdentity());
}

TEST_F(ParticleRenderer, TheBatchRendererCollectsBillboardsAndDrawsMeshesAtOnce)
{
    ParticleSystem* a = MakeSystem("a");
    ParticleSystem* b = MakeSystem("b");
    ParticleSystem* meshes = MakeSystem("meshes");
    Fill(*a, 2);
    Fill(*b, 3);
    // This renderer has neither mesh nor particles, so drawing it at once adds no chunk, and the
    // chunk counted at the end can only come from the billboards.
    GetParticleSystemRenderer(*meshes)->SetRenderMode(ParticleSystemRenderer::kMesh);
    MakeCamera();
    BatchRenderer batcher;
    Matrix4x4f identity;
    identity.SetIdentity();
    batcher.Add(GetParticleSystemRenderer(*meshes), 0, &m_Channels, identity, 0);
    EXPECT_EQ(batcher.GetInstanceCount(), 0);
    batcher.Add(GetParticleSystemRenderer(*a), 0, &m_Channels, identity, 0);
    batcher.Add(GetParticleSystemRenderer(*b), 0, &m_Channels, identity, 0);
    EXPECT_EQ(batcher.GetInstanceCount(), 2);
    batcher.Flush();
    // The run of two went through the particle batch entry: one chunk for both.
    ASSERT_EQ(Chunks().size(), 1u);
    EXPECT_EQ(Chunks()[0].vertices, 20u);
}

TEST_F(ParticleRenderer, AMeshRendererInABatchIsDrawnAlone)
{
    ParticleSystem* a = MakeSystem("a");
    ParticleSystem* meshes = MakeSystem("meshes");
    ParticleSystem* b = MakeSystem("b");
    Fill(*a, 10);
    Fill(*meshes, 10);
    Fill(*b, 10);
    ParticleSystemRenderer* renderer = GetParticleSystemRenderer(*meshes);
    renderer->SetRenderMode(ParticleSystemRenderer::kMesh);
    renderer->SetMesh(0, PPtr<Mesh>(MakeMesh(6)));
    renderer->CacheMeshes();
    // The two billboard systems hold just 20 particles and would share a chunk if they were
    // neighbours. The mesh renderer between them breaks the group, which keeps the drawing order.
    // Its own chunk holds 10 particles x 6 vertices.
    Batch({a, meshes, b});
    ASSERT_EQ(Chunks().size(), 3u);
    EXPECT_EQ(Chunks()[0].vertices, 40u);
    EXPECT_EQ(Chunks()[1].mode, kDrawIndexedTriangles);
    EXPECT_EQ(Chunks()[1].vertices, 60u);
    EXPECT_EQ(Chunks()[1].indices, 60u);
    EXPECT_EQ(Chunks()[2].vertices, 40u);
    for (const RecordedChunk& chunk : Chunks())
        EXPECT_EQ(chunk.draws, 1);
}

TEST_F(ParticleRenderer, ChildrenWithoutARendererJoinTheParentsDrawInWorldSpace)
{
    ParticleSystem* parent = MakeSystem("parent");
    parent->GetGameObject().QueryTransform()->SetPosition(Vector3f(10, 0, 0));
    ParticleSystem* child = MakeSystem("child", &parent->GetGameObject(), false);
    child->GetGameObject().QueryTransform()->SetLocalPosition(Vector3f(0, 5, 0));
    ParticleSystem* drawsItself = MakeSystem("own", &parent->GetGameObject());
    Fill(*parent, 1);
    Fill(*child, 1, Vector3f(1, 0, 0));
    // Four particles, so that joining this system by mistake would show: the parent's draw would
    // then hold 24 vertices instead of 8.
    Fill(*drawsItself, 4);
    EXPECT_EQ(ParticleSystemRenderer::CountParticles(*parent, true), 2u);

    MakeCamera();
    Matrix4x4f identity;
    identity.SetIdentity();
    m_Device->SetViewMatrix(identity);
    GetParticleSystemRenderer(*parent)->Render(0, m_Channels);
    ASSERT_EQ(Chunks().size(), 1u);
    ASSERT_EQ(Chunks()[0].vertices, 8u);
    const Vector3f p = QuadCentre(Quads(Chunks()[0]));
    // The child stands at (10, 5, 0) in the world, and its particle lies 1 along x from there,
    // which gives (11, 5, 0).
    const Vector3f c = QuadCentre(Quads(Chunks()[0]) + 4);
    EXPECT_NEAR(p.x, 10.0f, 1e-5f);
    EXPECT_NEAR(c.x, 11.0f, 1e-5f);
    EXPECT_NEAR(c.y, 5.0f, 1e-5f);
}

TEST_F(ParticleRenderer, SortByDistanceLeavesTheParticlesFarToNear)
{
    ParticleSystem* system = MakeSystem("ps");
    ParticleSystemRenderer* renderer = GetParticleSystemRenderer(*system);
    renderer->SetSortMode(ParticleSystemRenderer::kSortByDistance);
    // The view looks along negative z, so the smallest value is the farthest. Particle 1 at -3
    // must end in slot 0, where its x of 1 identifies it. No two depths are equal, so the order is
    // strict.
    const float depths[] = {1.0f, -3.0f, 2.0f, -1.0f, 0.0f};
    Fill(*system, 5);
    for (int i = 0; i < 5; ++i)
        system->GetParticles().position[i] = Vector3f((float)i, 0, depths[i]);
    system->GetParticles().size[1] = 3.0f;  // travels with its particle
    MakeCamera();
    Matrix4x4f identity;
    identity.SetIdentity();
    m_Device->SetViewMatrix(identity);  // view-space z is world z
    renderer->Render(0, m_Channels);
    // The sort reorders the system's own buffer, not a copy made for drawing, so the order can be
    // read back here.
    const ParticleBuffer& ps = system->GetParticles();
    for (int i = 0; i + 1 < 5; ++i)
        EXPECT_LT(ps.position[i].z, ps.position[i + 1].z);
    EXPECT_EQ(ps.position[0].x, 1.0f);
    EXPECT_EQ(ps.size[0], 3.0f);
}

TEST_F(ParticleRenderer, ScreenSizeLimitAndStretchedQuads)
{
    ParticleSystem* system = MakeSystem("ps");
    ParticleSystemRenderer* renderer = GetParticleSystemRenderer(*system);
    Fill(*system, 1, Vector3f(0, 0, 10));
    // Larger than the whole view, so the limit decides the size: the default maximum of 0.5 times
    // 64 units gives 32.
    system->GetParticles().size[0] = 100.0f;
    MakeCamera();
    renderer->Render(0, m_Channels);
    ASSERT_EQ(Chunks().size(), 1u);
    const ParticleQuadVertex* quad = Quads(Chunks()[0]);
    // Half of the 64-unit view width.
    EXPECT_NEAR(quad[1].position.x - quad[0].position.x, 32.0f, 1e-3f);
    EXPECT_NEAR(quad[0].position.y - quad[3].position.y, 32.0f, 1e-3f);

    // A perspective camera: at most half the view's width at the particle's depth.
    Chunks().clear();
    Camera* perspective = MakeCamera(false);
    perspective->SetNear(0.5f);
    m_Device->SetViewMatrix(perspective->GetWorldToCameraMatrix());
    renderer->Render(0, m_Channels);
    const ParticleQuadVertex* near = Quads(Chunks()[0]);
    // The left and right edges of the window at depth 10 give the width of the view there. The
    // camera is at the origin, so that is the particle's own depth.
    const Vector3f a = perspective->ScreenToWorldPoint(Vector3f(0, 0, 10));
    const Vector3f b = perspective->ScreenToWorldPoint(Vector3f(64, 0, 10));
    EXPECT_NEAR(near[1].position.x - near[0].position.x, 0.5f * Magnitude(b - a), 1e-3f);

    // A stretched particle at rest, camera at rest: a quad of zero length.
    Chunks().clear();
    MakeCamera();
    renderer->SetRenderMode(ParticleSystemRenderer::kStretched);
    // Small enough to stay below the screen limit of 32, so the lengths checked below come from
    // the stretching alone: length scale 2 x size 4 = 8.
    system->GetParticles().size[0] = 4.0f;
    renderer->Render(0, m_Channels);
    const ParticleQuadVertex* stretched = Quads(Chunks()[0]);
    EXPECT_EQ(stretched[0].position, stretched[1].position);
    EXPECT_EQ(stretched[2].position, stretched[3].position);
    // Moving along y, it reaches back along its velocity by the length scale times its size.
    system->GetParticles().velocity[0] = Vector3f(0, 1, 0);
    Chunks().clear();
    renderer->Render(0, m_Channels);
    const ParticleQuadVertex* moving = Quads(Chunks()[0]);
    EXPECT_NEAR(Magnitude(moving[0].position - moving[1].position), 8.0f, 1e-3f);
}

TEST_F(ParticleRenderer, PlaneQuadsLieInTheirWorldPlanes)
{
    ParticleSystem* system = MakeSystem("ps");
    ParticleSystemRenderer* renderer = GetParticleSystemRenderer(*system);
    Fill(*system, 1, Vector3f(3, 4, 10));
    system->GetParticles().size[0] = 2.0f;
    // Turns the quad within its plane. The checks use the plane and the corners' distance from the
    // centre, which a turn leaves unchanged, and not the corners' exact places.
    system->GetParticles().rotation[0] = 0.3f;
    MakeCamera();
    Matrix4x4f identity;
    identity.SetIdentity();
    m_Device->SetViewMatrix(identity);  // view space is world space
    // Horizontal: the corners lie in the ground plane through the particle, at half the size from it.
    renderer->SetRenderMode(ParticleSystemRenderer::kHorizontal);
    renderer->Render(0, m_Channels);
    ASSERT_EQ(Chunks().size(), 1u);
    for (int k = 0; k < 4; ++k)
    {
        const Vector3f corner = Quads(Chunks()[0])[k].position;
        EXPECT_NEAR(corner.y, 4.0f, 1e-5f);
        EXPECT_NEAR(Magnitude(corner - Vector3f(3, 4, 10)), 1.0f, 1e-5f);
    }
    // Vertical: upright, facing the camera: the corners keep the particle's view depth.
    Chunks().clear();
    Camera* camera = MakeCamera();
    renderer->SetRenderMode(ParticleSystemRenderer::kVertical);
    renderer->Render(0, m_Channels);
    ASSERT_EQ(Chunks().size(), 1u);
    // The new camera has set its own view matrix, so the vertices are now in its view space and
    // the centre has to be brought there before comparing.
    const Vector3f centre = camera->GetWorldToCameraMatrix().MultiplyPoint3(Vector3f(3, 4, 10));
    for (int k = 0; k < 4; ++k)
    {
        const Vector3f corner = Quads(Chunks()[0])[k].position;
        EXPECT_NEAR(corner.z, centre.z, 1e-5f);
        EXPECT_NEAR(Magnitude(corner - centre), 1.0f, 1e-5f);
    }
}

TEST_F(ParticleRenderer, MeshMode)
{
    // The fraction times the mesh count, cut down to a whole number: 0.5 x 3 = 1.5 picks mesh 1,
    // and 0.99 x 3 = 2.97 picks mesh 2.
    EXPECT_EQ(PickParticleMesh(0.5f, 3), 1);
    EXPECT_EQ(PickParticleMesh(0.0f, 3), 0);
    EXPECT_EQ(PickParticleMesh(0.99f, 3), 2);

    ParticleSystem* system = MakeSystem("ps");
    ParticleSystemRenderer* renderer = GetParticleSystemRenderer(*system);
    renderer->SetRenderMode(ParticleSystemRenderer::kMesh);
    // An empty first slot: the second slot's mesh is the only mesh.
    Mesh* mesh = MakeMesh(40000);
    renderer->SetMesh(1, PPtr<Mesh>(mesh));
    renderer->CacheMeshes();
    // The cache closes gaps: the mesh in slot 1 is found at cached place 0.
    EXPECT_EQ(renderer->GetCachedMesh(0), mesh);
    EXPECT_EQ(renderer->GetCachedMesh(1), nullptr);

    // Two particles of 40000 vertices: one chunk each, every index below 65536.
    Fill(*system, 2);
    MakeCamera();
    renderer->Render(0, m_Channels);
    // Fill did not ask for rotation axes; drawing in mesh mode switched them on.
    EXPECT_TRUE(system->GetParticles().hasAxis);
    ASSERT_EQ(Chunks().size(), 2u);
    for (const RecordedChunk& chunk : Chunks())
    {
        EXPECT_EQ(chunk.vertices, 40000u);
        EXPECT_EQ(chunk.mask, 0x0Du);
        EXPECT_EQ(chunk.draws, 1);
    }

    // A deleted mesh leaves the cache; nothing is drawn without a mesh.
    DestroyObjectImmediate(mesh);
    // The mesh is already destroyed, and TearDown would otherwise destroy it a second time.
    m_Meshes.clear();
    EXPECT_EQ(renderer->GetCachedMesh(0), nullptr);
    Chunks().clear();
    renderer->Render(0, m_Channels);
    EXPECT_TRUE(Chunks().empty());
}

TEST_F(ParticleRenderer, AFailedChunkEndsTheDraw)
{
    ParticleSystem* system = MakeSystem("ps");
    // Enough for two chunks, 5333 and 667 particles, so a draw that went on after the failure
    // would make a second request.
    Fill(*system, 6000);
    MakeCamera();
    m_Device->vbo.failNext = true;
    GetParticleSystemRenderer(*system)->Render(0, m_Channels);
    EXPECT_EQ(m_Device->vbo.requests, 1);
    EXPECT_TRUE(Chunks().empty());
}

TEST_F(ParticleRenderer, BoundsHoldEveryParticleGrownByTheStartSize)
{
    ParticleSystem* system = MakeSystem("ps");
    system->GetGameObject().QueryTransform()->SetPosition(Vector3f(3, 0, 0));
    system->GetInitialModule().startSize.SetScalar(2.0f);
    system->GetInitialModule().startSpeed.SetScalar(5.0f);
    system->GetEmissionModule().rate.SetScalar(50.0f);
    system->Play();
    system->GetState().proceduralInvalid = true;  // bounds from the particles themselves
    for (int i = 0; i < 10; ++i)
        system->UpdateFrame(0.05f, false, false, 0);
    ParticleSystemRenderer* renderer = GetParticleSystemRenderer(*system);
    const ParticleBuffer& ps = system->GetParticles();
    ASSERT_GT(ps.GetParticleCount(), 0u);
    const AABB local = renderer->GetLocalBounds();
    Vector3f lo = ps.position[0], hi = ps.position[0];
    for (size_t i = 0; i < ps.GetParticleCount(); ++i)
        for (int k = 0; k < 3; ++k)
        {
            lo[k] = std::min(lo[k], ps.position[i][k]);
            hi[k] = std::max(hi[k], ps.position[i][k]);
        }
    for (int k = 0; k < 3; ++k)
    {
        // The margin is the largest start size times 0.71, about half the diagonal of a unit quad:
        // 2 x 0.71 = 1.42.
        EXPECT_NEAR(local.GetMin()[k], lo[k] - 1.42f, 1e-4f);
        EXPECT_NEAR(local.GetMax()[k], hi[k] + 1.42f, 1e-4f);
    }
    // The world box is the local one at the renderer's position.
    EXPECT_NEAR(renderer->GetWorldBounds().GetCenter().x, local.GetCenter().x + 3.0f, 1e-4f);
}

TEST_F(ParticleRenderer, ASystemOutOfViewIsCulledAndFastForwardedWhenSeenAgain)
{
    ParticleSystem* system = MakeSystem("ps");
    ParticleSystemRenderer* renderer = GetParticleSystemRenderer(*system);
    system->GetEmissionModule().rate.SetScalar(20.0f);
    system->Play();
    system->UpdateFrame(0.1f, false, false, 0);
    ASSERT_GE(system->GetActiveIndex(), 0);
    // The renderer enters the scene only when the pending list is worked off, so this must come
    // before the check.
    Renderer::UpdatePendingRenderers();
    ASSERT_TRUE(renderer->IsInScene());
    ASSERT_TRUE(system->CanSimulateProcedurally());

    renderer->BecameInvisible();
    EXPECT_TRUE(system->IsCulled());
    EXPECT_EQ(system->GetActiveIndex(), -1);
    EXPECT_EQ(system->GetParticleCount(), 0u);
    // Culling drops the particles and the place in the active list, yet the system still counts as
    // alive, which lets it resume later.
    EXPECT_TRUE(system->IsAlive());

    renderer->BecameVisible();
    EXPECT_FALSE(system->IsCulled());
    EXPECT_TRUE(system->IsPlaying());
    EXPECT_GE(system->GetActiveIndex(), 0);
    // No frame was stepped since the particles were dropped, so these were rebuilt by the return
    // to view itself.
    EXPECT_GT(system->GetParticleCount(), 0u);

    // A stretched renderer keeps its system simulated.
    renderer->SetRenderMode(ParticleSystemRenderer::kStretched);
    EXPECT_FALSE(system->CanSimulateProcedurally());
    renderer->BecameInvisible();
    EXPECT_FALSE(system->IsCulled());
}

TEST_F(ParticleRenderer, CameraCullingTakesASystemOutOfViewOffTheListAndBackWhenSeen)
{
    MakeCamera();
    // The camera pass in the frame below is to choose its camera itself, not to find one already
    // set.
    GetCameraManager().SetCurrentCamera(nullptr);
    ParticleSystem* system = MakeSystem("ps");
    Transform* transform = system->GetGameObject().QueryTransform();
    transform->SetPosition(Vector3f(0, 0, 10));
    system->GetEmissionModule().rate.SetScalar(20.0f);
    system->Play();
    // The player's frame: the particle pass over the listed systems, then the render steps.
    auto frame = [&] {
        ParticleSystem::BeginUpdateAll(0.1f);
        ParticleSystem::EndUpdateAll();
        // Runs ahead of this frame's cameras, so it can only report what earlier frames saw. A
        // move out of view therefore takes more than one frame to reach the system, and the test
        // runs three after each move.
        GetRendererScene().NotifyBecameInvisible();
        RenderManager::UpdateAllRenderers();
        GetCameraManager().RenderCameras();
        GetRendererScene().ClearFrameList();
    };
    for (int i = 0; i < 3; ++i)
        frame();
    ParticleSystemRenderer* renderer = GetParticleSystemRenderer(*system);
    ASSERT_TRUE(renderer->IsInScene());
    EXPECT_TRUE(renderer->IsVisibleInScene());
    EXPECT_GE(system->GetActiveIndex(), 0);

    // Far beyond the 32 units the camera sees to either side, while the depth stays the same.
    transform->SetPosition(Vector3f(1000, 0, 10));
    for (int i = 0; i < 3; ++i)
        frame();
    EXPECT_TRUE(system->IsCulled());
    EXPECT_EQ(system->GetActiveIndex(), -1);
    EXPECT_TRUE(system->IsAlive());

    transform->SetPosition(Vector3f(0, 0, 10));
    for (int i = 0; i < 3; ++i)
        frame();
    EXPECT_FALSE(system->IsCulled());
    EXPECT_TRUE(system->IsPlaying());
    EXPECT_GE(system->GetActiveIndex(), 0);
    EXPECT_GT(system->GetParticleCount(), 0u);
}

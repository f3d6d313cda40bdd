/*
 * Checks the device behaviour that does not depend on texture units: IDs and accessors, dynamic
 * batching, skinning, matrices, lights, fog, shader binding, frames and statistics. Most tests
 * call m_Device and then read its state, builtin shader parameters or frame statistics. A
 * recording vertex buffer and fake programs receive what the device hands on, and process-wide
 * hooks play the part of the platform and the skinning code. The hooks and capability flags
 * outlive a single call, so a test that changes them puts them back before it ends.
 */
#include <cmath>
#include <string>
#include <vector>

#include "foundation/Log.h"
#include "gfx/device/GpuProgram.h"
#include "gfx/gles20/GLDispatchTools.h"
#include "gfx/gles20/GraphicsCaps.h"
#include "gfx/tests/GfxTestSupport.h"

namespace
{
// A vertex buffer that records what the device asks of it.
class RecordingVBO : public VBO
{
public:
    void UpdateVertexData(const VertexData&) override {}
    void UpdateIndexData(const UInt16*, int) override {}
    void DrawVBO(const ChannelAssigns&, UInt32, UInt32, PrimitiveType, UInt32, UInt32) override {}
    void DrawCustomIndexed(const ChannelAssigns&, void* indices, UInt32 indexCount, PrimitiveType topology,
                           UInt32 begin, UInt32 end, UInt32 vertexCount) override
    {
        // Copies the indices, so a test can compare them after the draw call has returned.
        drawnIndices.assign((UInt16*)indices, (UInt16*)indices + indexCount);
        drawnTopology = topology;
        rangeBegin = begin;
        rangeEnd = end;
        drawnVertices = vertexCount;
    }
    bool MapVertexStream(VertexStreamData& out, unsigned) override
    {
        // With mappable off this plays a buffer whose mapping fails: the output is left untouched
        // and nothing is counted.
        if (!mappable)
            return false;
        out.buffer = storage;
        out.stride = 12;
        ++maps;
        return true;
    }
    void UnmapVertexStream(unsigned) override { ++unmaps; }
    bool IsVertexStreamMapped(unsigned) const override { return false; }
    bool IsVertexBufferLost() const override { return false; }
    void SetVertexStreamMode(unsigned, int) override {}
    void SetIndicesDynamic(bool) override {}
    int GetRuntimeMemorySize() const override { return 0; }
    // Counts the notifications, so a test can tell that the device reached this buffer through its
    // list.
    void MarkBuffersLost() override { ++lost; }

    std::vector<UInt16> drawnIndices;
    PrimitiveType drawnTopology = kPrimitiveTriangles;
    UInt32 rangeBegin = 0, rangeEnd = 0, drawnVertices = 0;
    bool mappable = true;
    int maps = 0, unmaps = 0, lost = 0;
    UInt8 storage[64] = {};
};

class DeviceBase : public GLES20DeviceTest
{
};

TEST_F(DeviceBase, TextureIDsCountUpAndAreNeverReused)
{
    // Each test runs in a process of its own, so this is the process's first texture.
    const TextureID first = m_Device->CreateTextureID();
    // Freed before the next ID is asked for, so handing the same number out again would be
    // noticed.
    m_Device->FreeTextureID(first);
    const TextureID second = m_Device->CreateTextureID();
    // The exact value 1 holds only if no earlier test in the process took an ID. When several
    // tests are selected, just the relative checks below apply.
    if (::testing::UnitTest::GetInstance()->test_to_run_count() == 1)
    {
        EXPECT_EQ(1, first.m_ID);
    }
    EXPECT_GE(first.m_ID, 1);
    EXPECT_EQ(first.m_ID + 1, second.m_ID);
    EXPECT_EQ(first.m_ID + 2, m_Device->CreateTextureID().m_ID);
    const UInt32 object = m_Device->CreateObjectID();
    EXPECT_GE(object, 1u);
    EXPECT_EQ(object + 1, m_Device->CreateObjectID());
}

TEST_F(DeviceBase, AccessorsAnswerTheOneDevice)
{
    EXPECT_TRUE(IsGfxDeviceCreated());
    EXPECT_EQ(&GetGfxDevice(), &GetGfxDeviceOrOverride());
    EXPECT_EQ(&GetGfxDevice(), &GetRealGfxDevice());
    EXPECT_EQ(m_Device, &GetGfxDevice());
    EXPECT_EQ(8, m_Device->GetRenderer());
    EXPECT_TRUE(m_Device->UsesOpenGLTextureCoords());
    EXPECT_TRUE(m_Device->IsThreadable());
    EXPECT_TRUE(m_Device->SkipFrameStartReset());
    // No render target has been set, so the active surfaces must be the back buffer's own.
    EXPECT_EQ(m_Device->GetBackBufferColorSurface(), m_Device->GetActiveRenderColorSurface(0));
    EXPECT_EQ(m_Device->GetBackBufferDepthSurface(), m_Device->GetActiveRenderDepthSurface());
    // The device accepts this setting and the sRGB one below but does not keep them: both getters
    // still answer false after true was set.
    m_Device->SetRenderTargetInverted(true);
    EXPECT_FALSE(m_Device->IsRenderTargetInverted());
    m_Device->SetSRGBWrite(true);
    EXPECT_FALSE(m_Device->GetSRGBWrite());
    int marker = 0;
    m_Device->SetUserPointer(&marker);
    EXPECT_EQ(&marker, m_Device->GetUserPointer());
}

// Without a device each accessor stops with an assert that says the device is missing (the
// default assert handler: the message on standard error, then abort), never a null dereference.
TEST(DeviceAccessorsDeathTest, WithoutADeviceEachAccessorAssertsNamingTheMissingDevice)
{
    // In this style the child process starts the test binary afresh instead of continuing from a
    // fork, which matters once threads exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const struct
    {
        const char* name;
        GfxDevice& (*get)();
    } cases[] = {{"GetGfxDevice", &GetGfxDevice},
                 {"GetRealGfxDevice", &GetRealGfxDevice},
                 {"GetGfxDeviceOrOverride", &GetGfxDeviceOrOverride}};
    for (const auto& k : cases)
        EXPECT_DEATH(
            {
                SetAssertHandler(nullptr);
                SetGfxDevice(nullptr);
                (void)k.get();
            },
            std::string(k.name) + ": there is no graphics device \\(none was created, or it was destroyed\\)")
            << k.name;
}

TEST_F(DeviceBase, InitializeGfxDeviceInstallsWhatThePlatformMade)
{
    GfxDeviceHooks& hooks = GetGfxDeviceHooks();
    // The hook is a lambda without captures, so it can hand over the device only through a static.
    static GfxDevice* s_Made;
    s_Made = m_Device;
    // Uninstalls the fixture's device without destroying it, so the hook can offer it again as a
    // newly made one.
    SetGfxDevice(nullptr);
    hooks.initializeDisplayAndContext = [] { return s_Made; };
    EXPECT_TRUE(InitializeGfxDevice());
    EXPECT_EQ(m_Device, &GetGfxDevice());
    // The cast makes the lambda return a device pointer. A bare nullptr would give it another
    // return type.
    hooks.initializeDisplayAndContext = [] { return (GfxDevice*)nullptr; };
    EXPECT_FALSE(InitializeGfxDevice());
    // A failed start leaves no device installed, even though one was in place just before.
    EXPECT_FALSE(IsGfxDeviceCreated());
    hooks.initializeDisplayAndContext = nullptr;
    // Puts the fixture's device back, since the failed start above removed it.
    SetGfxDevice(m_Device);
}

TEST_F(DeviceBase, RecordingAndMainThreadShaderCallsOnlyLog)
{
    ConsoleCapture console;
    m_Device->RecordSetBlendState(nullptr, 0.0f, -1);
    m_Device->RecordSetMaterial(ColorRGBAf(), ColorRGBAf(), ColorRGBAf(), ColorRGBAf(), 0.0f);
    m_Device->RecordSetColor(ColorRGBAf());
    m_Device->RecordEnableFog(GfxFogParams());
    EXPECT_EQ(4, console.CountContaining("GfxDevice does not support recording"));
    GpuProgram* programs[6] = {};
    const GpuProgramParameters* params[6] = {};
    m_Device->SetShadersMainThread(programs, params, nullptr);
    EXPECT_EQ(1, console.CountContaining("Don't call SetShadersMainThread on threadable device! Use GraphicsHelper instead"));
    m_Device->UploadTexture3D(TextureID(1), nullptr, 1, 1, 1, 4, 1);
    EXPECT_EQ(1, console.CountContaining("3D textures are not supported by OpenGLES!"));
    // Four recording calls, one shader call and one 3D upload make six messages, so nothing else
    // may have been logged.
    EXPECT_EQ(6, console.size());
}

TEST_F(DeviceBase, StripBatchJoinsMeshesWithDegenerateIndices)
{
    RecordingVBO vbo;
    const UInt16 first[] = {0, 1, 2};
    const UInt16 second[] = {5, 6, 7, 8};
    const UInt16* firstData = first;
    const UInt16* secondData = second;
    m_Device->BeginDynamicBatching(ChannelAssigns(), kPrimitiveTriangleStrip);
    // The return value is the number of meshes in the batch so far, so the second call answers 2.
    EXPECT_EQ(1, m_Device->DynamicBatchMesh(10, 3, firstData, 0, 3));
    EXPECT_EQ(2, m_Device->DynamicBatchMesh(4, 5, secondData, 0, 4));
    Matrix4x4f world;
    world.SetIdentity();
    m_Device->EndDynamicBatching(vbo, world, 0);
    // The first mesh has an odd count, so its last index is repeated: 0 1 2 2. The join then adds
    // the last index and the next mesh's first, 2 5, before 5 6 7 8. The second mesh thus starts
    // at an even position, which keeps its winding.
    const std::vector<UInt16> expected = {0, 1, 2, 2, 2, 5, 5, 6, 7, 8};
    EXPECT_EQ(expected, vbo.drawnIndices);
    EXPECT_EQ(kPrimitiveTriangleStrip, vbo.drawnTopology);
    // The range covers both meshes: it begins at min(10, 4) = 4 and ends at max(10 + 3, 4 + 5) =
    // 13. The vertex count is the sum 3 + 5 = 8, not the width of the range.
    EXPECT_EQ(4u, vbo.rangeBegin);
    EXPECT_EQ(13u, vbo.rangeEnd);
    EXPECT_EQ(8u, vbo.drawnVertices);
    const GfxDeviceStats& stats = m_Device->GetFrameStats();
    EXPECT_EQ(1, stats.batches);
    EXPECT_EQ(2, stats.batchedDrawCalls);
    // Ten strip indices make 10 - 2 = 8 triangles, the degenerate ones included.
    EXPECT_EQ(8, stats.batchedTriangles);
    EXPECT_EQ(8, stats.batchedVertices);
}

TEST_F(DeviceBase, TriangleBatchCopiesIndicesAtTheirByteOffset)
{
    RecordingVBO vbo;
    const UInt16 data[] = {99, 99, 3, 4, 5};
    const UInt16* indices = data;
    m_Device->BeginDynamicBatching(ChannelAssigns(), kPrimitiveTriangles);
    // The offset is in bytes: 4 bytes skip the two 16-bit entries of 99, so copying starts at 3.
    m_Device->DynamicBatchMesh(0, 6, indices, 4, 3);
    m_Device->DynamicBatchMesh(0, 6, indices, 4, 3);
    Matrix4x4f world;
    world.SetIdentity();
    m_Device->EndDynamicBatching(vbo, world, 0);
    // Separate triangles need no joining indices, so the two copies simply follow each other.
    const std::vector<UInt16> expected = {3, 4, 5, 3, 4, 5};
    EXPECT_EQ(expected, vbo.drawnIndices);
    EXPECT_EQ(2, m_Device->GetFrameStats().batchedTriangles);
}

// The scratch index buffer holds 49,152 indices: a mesh that would overrun it is refused and
// logged, and the batch keeps what it had.
TEST_F(DeviceBase, BatchMeshBeyondTheScratchBufferIsRefused)
{
    // Leaves exactly four free places. The length is even, so no index is repeated at the end and
    // the batch holds 49,148 indices.
    std::vector<UInt16> big(GfxDevice::GetMaxDynamicBatchIndices() - 4, 1);
    const UInt16* bigData = big.data();
    const UInt16 small[] = {0, 1, 2, 3, 4};
    const UInt16* smallData = small;
    m_Device->BeginDynamicBatching(ChannelAssigns(), kPrimitiveTriangleStrip);
    EXPECT_EQ(1, m_Device->DynamicBatchMesh(0, 1, bigData, 0, (int)big.size()));
    const int before = m_Device->GetBatchIndexCount();
    ConsoleCapture console;
    // 2 joins + 5 indices + 1 repeat = 8 more: does not fit in the 4 left.
    EXPECT_EQ(1, m_Device->DynamicBatchMesh(0, 5, smallData, 0, 5));
    EXPECT_EQ(1, console.CountContaining("Dynamic batch index buffer is full: the mesh is not added to the batch"));
    EXPECT_EQ(1, console.size());
    EXPECT_EQ(before, m_Device->GetBatchIndexCount());
    // Two joins plus two indices take the four free places, and an even count needs no repeat:
    // 49,148 + 4 = 49,152.
    const UInt16 two[] = {7, 8};
    const UInt16* twoData = two;
    EXPECT_EQ(2, m_Device->DynamicBatchMesh(0, 2, twoData, 0, 2)) << "exactly filling the buffer is fine";
    EXPECT_EQ(GfxDevice::GetMaxDynamicBatchIndices(), m_Device->GetBatchIndexCount());
}

TEST_F(DeviceBase, CopyBatchWithoutChunkDrawsNothing)
{
    // More vertices than 16-bit indices address: the dynamic buffer refuses the chunk.
    ConsoleCapture console;
    m_Device->BeginDynamicBatchingCopy(ChannelAssigns(), 1, 70000, 6, kPrimitiveTriangles);
    const UInt16 indices[] = {0, 1, 2};
    const UInt16* data = indices;
    const float positions[12] = {};
    // Twelve floats at a stride of 12 bytes are four positions, enough for the three vertices the
    // mesh uses.
    const UInt8* channels[6] = {(const UInt8*)positions};
    const int strides[6] = {12};
    Matrix4x4f m;
    m.SetIdentity();
    // With no chunk to copy into, the mesh is not added and the count stays 0. The closing call
    // must cope with that too and record no batch.
    EXPECT_EQ(0, m_Device->DynamicBatchMeshCopy(m, channels, strides, 0, 3, data, 0, 3));
    m_Device->EndDynamicBatchingCopy(0);
    EXPECT_EQ(0, m_Device->GetFrameStats().batches);
}

TEST_F(DeviceBase, AddBatchingStatsCountsOneBatch)
{
    // The arguments are triangles, vertices and draw calls in that order. Each call adds one
    // batch, however many draws it stands for.
    m_Device->AddBatchingStats(30, 40, 5);
    const GfxDeviceStats& stats = m_Device->GetFrameStats();
    EXPECT_EQ(1, stats.batches);
    EXPECT_EQ(5, stats.batchedDrawCalls);
    EXPECT_EQ(30, stats.batchedTriangles);
    EXPECT_EQ(40, stats.batchedVertices);
}

TEST_F(DeviceBase, RenderTextureSizeLimitIsInclusive)
{
    const int max = gGraphicsCaps.maxRenderTextureSize;
    // The limit itself is accepted, and below a single side one past it is enough for a refusal.
    EXPECT_TRUE(m_Device->IsRenderTextureSizeSupported(max, max, 0, 0));
    EXPECT_FALSE(m_Device->IsRenderTextureSizeSupported(max + 1, 16, 0, 0));
    EXPECT_FALSE(m_Device->IsRenderTextureSizeSupported(16, max + 1, 0, 0));
}

TEST_F(DeviceBase, SkinningMapsRunsUnmapsAndReleases)
{
    // Plays the mesh description, whose layout the device does not know. The hooks below tell it
    // the size and how to set the destination, run the job and release the description.
    struct Info
    {
        void* destination;
        int runs;
    };
    static int s_Released, s_Ran;
    s_Released = s_Ran = 0;
    GfxDeviceHooks& hooks = GetGfxDeviceHooks();
    hooks.skinMeshInfoSize = sizeof(Info);
    hooks.setSkinDestination = [](SkinMeshInfo* info, void* dest, int) { ((Info*)info)->destination = dest; };
    // Writes through the destination set by the hook above, so the 42 found in the buffer's
    // storage proves that the mapped memory reached the job.
    hooks.skinMeshJob = [](SkinMeshInfo* info) {
        ((UInt8*)((Info*)info)->destination)[0] = 42;
        ++s_Ran;
        return 0;
    };
    hooks.releaseSkinMeshInfo = [](SkinMeshInfo*) { ++s_Released; };

    RecordingVBO good, bad;
    bad.mappable = false;
    Info info = {nullptr, 0};
    m_Device->BeginSkinning(2);
    EXPECT_TRUE(m_Device->SkinMesh(*(SkinMeshInfo*)&info, &good));
    EXPECT_FALSE(m_Device->SkinMesh(*(SkinMeshInfo*)&info, &bad));
    EXPECT_EQ(1, s_Released) << "a failed mapping releases the description at once";
    // The checks follow this call because by its end the job must have run, the good buffer must
    // be unmapped and its description released. The refused mesh was released earlier, which makes
    // two releases but only one run.
    m_Device->EndSkinning();
    EXPECT_EQ(1, s_Ran);
    EXPECT_EQ(42, good.storage[0]);
    EXPECT_EQ(1, good.unmaps);
    EXPECT_EQ(0, bad.unmaps);
    EXPECT_EQ(2, s_Released);
    // Clears every hook at once. The lambdas and the size describe the local Info type and must
    // not stay behind.
    hooks = GfxDeviceHooks();
}

TEST_F(DeviceBase, InverseScaleAndWorldMatrixAndType)
{
    m_Device->SetInverseScale(0.5f);
    // The inverse scale is carried in w, and the other components stay 0.
    EXPECT_TRUE(m_Device->GetInstanceScale() == Vector4f(0, 0, 0, 0.5f));
    Matrix4x4f world;
    world.SetIdentity();
    world[12] = 3.0f;
    // The two bits are stored apart: the 1 comes back as the normalization value and the 4 as the
    // backface flag.
    m_Device->SetWorldMatrixAndType(world, 1 | 4);
    EXPECT_FLOAT_EQ(3.0f, m_Device->GetWorldMatrix()[12]);
    EXPECT_EQ(1, m_Device->GetState().normalization);
    EXPECT_TRUE(m_Device->GetState().appBackfaceMode);
}

// ----- Matrices, material, lights and fog

TEST_F(DeviceBase, ViewMatrixFeedsBuiltinsAndResetsWorld)
{
    Matrix4x4f projection, view, world;
    projection.SetIdentity();
    projection[0] = 2.0f;
    view.SetIdentity();
    view[12] = 5.0f;
    world.SetIdentity();
    world[13] = 7.0f;
    m_Device->SetProjectionMatrix(projection);
    // Set before the view, so the check below can tell that SetViewMatrix puts the world matrix
    // back to identity.
    m_Device->SetWorldMatrix(world);
    m_Device->SetViewMatrix(view);
    const BuiltinShaderParamValues& params = m_Device->GetBuiltinParamValues();
    EXPECT_FLOAT_EQ(5.0f, params.GetMatrixParam(kShaderMatView)[12]);
    EXPECT_FLOAT_EQ(2.0f, params.GetMatrixParam(kShaderMatProj)[0]);
    // The projection doubles x, so projection × view gives 2 × 5 = 10. The opposite order would
    // leave the translation at 5.
    EXPECT_FLOAT_EQ(10.0f, params.GetMatrixParam(kShaderMatViewProj)[12]) << "VP = projection × view";
    EXPECT_TRUE(m_Device->GetWorldMatrix().IsIdentity());
    // The view change dropped the world matrix, so it is set again. The product then carries the
    // view's x shift and the world's y shift.
    m_Device->SetWorldMatrix(world);
    Matrix4x4f worldView;
    m_Device->GetWorldViewMatrix(worldView);
    EXPECT_FLOAT_EQ(5.0f, worldView[12]);
    EXPECT_FLOAT_EQ(7.0f, worldView[13]);
    EXPECT_FLOAT_EQ(2.0f, m_Device->GetDeviceProjectionMatrix()[0]);
}

TEST_F(DeviceBase, MaterialShininessIsClampedAndScaled)
{
    struct Case
    {
        float in, stored;
    };
    // Shininess is clamped to 0..1 and multiplied by 128: 0.5 gives 64, 3 clamps to 1 and gives
    // 128, and -1 gives 0.
    for (Case c : {Case{0.5f, 64.0f}, Case{3.0f, 128.0f}, Case{-1.0f, 0.0f}})
    {
        m_Device->SetMaterial(ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f), ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f),
                              ColorRGBAf(0, 0, 0, 0), ColorRGBAf(0, 0, 0, 0), c.in);
        EXPECT_FLOAT_EQ(c.stored, m_Device->GetState().matShininess) << c.in;
    }
    // Ambient and specular alpha are stored as 1 whatever was passed, here 0.4 for ambient and 0
    // for specular.
    EXPECT_FLOAT_EQ(1.0f, m_Device->GetState().matAmbient.a);
    EXPECT_FLOAT_EQ(1.0f, m_Device->GetState().matSpecular.a);
    EXPECT_FLOAT_EQ(0.5f, m_Device->GetState().matDiffuse.a) << "diffuse keeps its alpha";
}

TEST_F(DeviceBase, AmbientAndColorReachTheirTargets)
{
    m_Device->SetAmbient(ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f));
    EXPECT_TRUE(m_Device->GetBuiltinParamValues().GetVectorParam(kShaderVecLightModelAmbient) ==
                Vector4f(0.1f, 0.2f, 0.3f, 0.4f));
    m_Device->SetColor(ColorRGBAf(1, 0, 0, 1));
    EXPECT_TRUE(m_Device->GetState().color == ColorRGBAf(1, 0, 0, 1));
}

TEST_F(DeviceBase, LightsOutsideZeroToThreeAreIgnored)
{
    // A copy, not a reference, so the whole parameter block can be compared byte for byte after
    // the ignored calls.
    const BuiltinShaderParamValues before = m_Device->GetBuiltinParamValues();
    GfxLight light;
    light.color = ColorRGBAf(1, 1, 1, 1);
    light.type = 2;
    for (int index : {4, -1, 100})
        m_Device->SetLight(index, light);
    EXPECT_EQ(0, std::memcmp(&before, &m_Device->GetBuiltinParamValues(), sizeof(before)));
    // The type 2 given above would show here if one of the ignored calls had been stored.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(1, m_Device->GetLightType(i));
}

TEST_F(DeviceBase, DisableLightsZeroesTheRest)
{
    GfxLight light;
    light.color = ColorRGBAf(1, 1, 1, 1);
    for (int i = 0; i < 4; ++i)
        m_Device->SetLight(i, light);
    m_Device->DisableLights(2);
    const BuiltinShaderParamValues& p = m_Device->GetBuiltinParamValues();
    EXPECT_EQ(2, m_Device->GetLightCount());
    // The argument is the first light to switch off, so lights 0 and 1 keep their values. Light 1
    // is the last one kept.
    EXPECT_TRUE(p.GetVectorParam(kShaderVecLightColor0 + 1) == Vector4f(1, 1, 1, 1));
    for (int i : {2, 3})
    {
        // A disabled light gets a black colour and the fixed position (0, 0, 1, 0), so no value of
        // the earlier light stays behind.
        EXPECT_TRUE(p.GetVectorParam(kShaderVecLightColor0 + i) == Vector4f(0, 0, 0, 0));
        EXPECT_TRUE(p.GetVectorParam(kShaderVecLightPosition0 + i) == Vector4f(0, 0, 1, 0));
    }
    m_Device->DisableLights(9);
    EXPECT_EQ(4, m_Device->GetLightCount()) << "at most maxLights";
    m_Device->DisableLights(-3);
    EXPECT_EQ(0, m_Device->GetLightCount()) << "a negative start counts as 0";
}

TEST_F(DeviceBase, LightPositionsGoToViewSpace)
{
    Matrix4x4f view;
    view.SetIdentity();
    view[12] = 10.0f;  // translation x
    // The view has to be set before the lights, because SetLight transforms a position with the
    // view current at that moment.
    m_Device->SetViewMatrix(view);
    GfxLight directional;
    directional.type = kLightDirectional;
    directional.position = Vector4f(0, 0, 1, 0);
    directional.range = 3.0f;
    m_Device->SetLight(0, directional);
    GfxLight point;
    point.type = 2;
    point.position = Vector4f(1, 2, 3, 1);
    m_Device->SetLight(1, point);
    const BuiltinShaderParamValues& p = m_Device->GetBuiltinParamValues();
    // With w = 0 the view's translation has no effect, and the direction is stored negated: (0, 0,
    // 1) becomes (0, 0, -1).
    EXPECT_TRUE(p.GetVectorParam(kShaderVecLightPosition0) == Vector4f(0, 0, -1, 0));
    // With w = 1 the translation applies, so x becomes 1 + 10 = 11.
    EXPECT_TRUE(p.GetVectorParam(kShaderVecLightPosition0 + 1) == Vector4f(11, 2, 3, 1));
    // The last component is the range squared, 3 × 3 = 9.
    EXPECT_TRUE(p.GetVectorParam(kShaderVecLightAtten0) == Vector4f(-1, 1, 0, 9));
    EXPECT_TRUE(p.GetVectorParam(kShaderVecSpotDirection0) == Vector4f(0, 0, 1, 0));
    EXPECT_EQ(kLightDirectional, m_Device->GetLightType(0));
}

TEST_F(DeviceBase, SpotLightAttenuationFromItsAngle)
{
    GfxLight spot;
    spot.type = 0;
    spot.spotAngle = 90.0f;
    spot.spotDirection = Vector4f(0, 0, 1, 0);
    spot.quadAtten = 0.25f;
    spot.range = 2.0f;
    m_Device->SetLight(2, spot);
    const Vector4f& atten = m_Device->GetBuiltinParamValues().GetVectorParam(kShaderVecLightAtten0 + 2);
    // x is the cosine of half the spot angle: 90° gives cos 45°, about 0.707.
    EXPECT_NEAR(std::cos(3.14159265 / 4), atten.x, 1e-6);
    // y is one over the difference between the cosines of a quarter and a half of the angle: 1 /
    // (0.924 - 0.707), about 4.61. The large factor magnifies float error, hence the looser
    // tolerance.
    EXPECT_NEAR(1.0 / (std::cos(3.14159265 / 8) - std::cos(3.14159265 / 4)), atten.y, 1e-4);
    EXPECT_FLOAT_EQ(0.25f, atten.z);
    // The range is stored squared: 2 × 2 = 4.
    EXPECT_FLOAT_EQ(4.0f, atten.w);
    EXPECT_TRUE(m_Device->GetBuiltinParamValues().GetVectorParam(kShaderVecSpotDirection0 + 2) ==
                Vector4f(0, 0, -1, 0));
}

TEST_F(DeviceBase, FogEnableCopiesAndDisableClearsModeAndDensity)
{
    GfxFogParams fog;
    fog.mode = kFogLinear;
    fog.start = 1;
    fog.end = 10;
    fog.density = 0.5f;
    m_Device->EnableFog(fog);
    EXPECT_EQ(kFogLinear, m_Device->GetFogParams().mode);
    m_Device->DisableFog();
    EXPECT_EQ(kFogDisabled, m_Device->GetFogParams().mode);
    // Switching fog off clears just the mode and the density. The distances stay, as the end value
    // of 10 below shows.
    EXPECT_FLOAT_EQ(0.0f, m_Device->GetFogParams().density);
    EXPECT_FLOAT_EQ(10.0f, m_Device->GetFogParams().end);
    m_Device->InvalidateState();
    EXPECT_EQ(-1, m_Device->GetFogParams().mode) << "invalidation makes the next fog a change";
}

TEST_F(DeviceBase, InvalidateStateResetsBuiltinFixedFunctionValues)
{
    BuiltinShaderParamValues& p = m_Device->GetBuiltinParamValues();
    // These two values differ from the defaults, so the checks after the invalidation can tell
    // that they were really reset.
    p.SetVectorParam(kShaderVecFFColor, Vector4f(0, 0, 0, 0));
    p.SetVectorParam(kShaderVecFFFogParams, Vector4f(1, 1, 1, 1));
    m_Device->InvalidateState();
    EXPECT_TRUE(p.GetVectorParam(kShaderVecFFColor) == Vector4f(1, 1, 1, 1));
    EXPECT_TRUE(p.GetVectorParam(kShaderVecFFMatShininess) == Vector4f(1, 1, 1, 1));
    EXPECT_TRUE(p.GetVectorParam(kShaderVecFFFogParams) == Vector4f(0, 0, 0, 0));
    // Looks at the entry seven places after the first, so a reset of only the first colour would
    // not be enough.
    EXPECT_TRUE(p.GetVectorParam(kShaderVecFFTextureEnvColor0 + 7) == Vector4f(0, 0, 0, 0));
}

// ----- Programs

class FakeGlslProgram : public GpuProgram
{
public:
    // The device picks GLSL programs by this type field, so the fake has to set it to be bound at
    // all.
    FakeGlslProgram() { m_ImplType = kShaderImplGLSLES20; }
    // Does nothing, so the test needs no compiled GL program.
    void ApplyGpuProgram(const GpuProgramParameters&, const UInt8*) override {}
};
// Parameters whose packed values take `size` bytes (buffer parameters take 4 each).
class FakeParams : public GpuProgramParameters
{
public:
    explicit FakeParams(int size)
    {
        // Each parameter takes 4 bytes and gets its own name and index: a size of 8 makes
        // _FakeBuffer0 and _FakeBuffer1.
        for (int i = 0; i < size / 4; ++i)
            AddBufferParam(i, ("_FakeBuffer" + std::to_string(i)).c_str(), nullptr);
    }
};

TEST_F(DeviceBase, ShadersThreadableBindsOnlyGlslPrograms)
{
    FakeGlslProgram glsl;
    FakeParams params(8);
    const UInt8 values[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // Only slot 1 is filled. The empty slots are null and must be skipped.
    GpuProgram* programs[6] = {nullptr, &glsl};
    const GpuProgramParameters* paramList[6] = {nullptr, &params};
    const UInt8* buffers[6] = {nullptr, values};
    m_Device->SetShadersThreadable(programs, paramList, buffers);
    EXPECT_TRUE(m_Device->IsShaderActive(1));
    // The packed bytes of the bound program are kept by the device: 8 bytes, of which the last is
    // 8.
    ASSERT_EQ(8u, m_Device->GetProgramValues().size());
    EXPECT_EQ(8, m_Device->GetProgramValues()[7]);
    EXPECT_FALSE(m_Device->IsPositionRequiredForTexGen()) << "texgen needs are off while a program is bound";

    GpuProgram* none[6] = {};
    // The parameters and buffers are still passed, but without a program the device must drop the
    // stored values instead of keeping the old ones.
    m_Device->SetShadersThreadable(none, paramList, buffers);
    EXPECT_FALSE(m_Device->IsShaderActive(1));
    EXPECT_EQ(0u, m_Device->GetProgramValues().size());
    // Destroying a null program has to be accepted.
    m_Device->DestroySubProgram(nullptr);
}

// ----- Frames and statistics

TEST_F(DeviceBase, FramesToggleInsideFrameAndTileGpusClearAtBegin)
{
    GLCallRecorder calls;
    m_Device->BeginFrame();
    EXPECT_TRUE(m_Device->IsInsideFrame());
    EXPECT_EQ(0, calls.Count("glClear")) << "llvmpipe is not a tile GPU";
    m_Device->EndFrame();
    EXPECT_FALSE(m_Device->IsInsideFrame());
    gGraphicsCaps.isTileGPU = true;
    calls.Reset();
    m_Device->BeginFrame();
    // The flag is global, so it goes back right after the one call that should see it.
    gGraphicsCaps.isTileGPU = false;
    // A tile GPU gets one clear at the start of the frame, where the first frame above had none.
    EXPECT_EQ(1, calls.Count("glClear"));
    EXPECT_EQ(1, calls.Count("glBindFramebuffer"));
    static int s_Presented;
    s_Presented = 0;
    GetGfxDeviceHooks().presentFrameToContext = [] { ++s_Presented; };
    m_Device->PresentFrame();
    GetGfxDeviceHooks().presentFrameToContext = nullptr;
    EXPECT_EQ(1, s_Presented);
    calls.Reset();
    m_Device->FinishRendering();
    EXPECT_EQ(1, calls.Count("glFinish"));
}

TEST_F(DeviceBase, SaveAndRestoreStatsKeepScreenFieldsAndFrameFlag)
{
    GfxDeviceStats& stats = m_Device->GetFrameStats();
    stats.AddDrawCall(10, 30);
    // The snapshot holds one draw with 10 triangles and 30 vertices. The second draw is lost on
    // restore, while the screen size and the inside-frame flag set later survive.
    m_Device->SaveStats();
    stats.AddDrawCall(5, 5);
    stats.SetScreenParams(320, 480, 4, 4, 4, 0);
    m_Device->BeginFrameStats();
    m_Device->RestoreStats();
    // Works through the reference taken at the start, since the restore writes into the same
    // statistics object.
    EXPECT_EQ(1, stats.drawCalls);
    EXPECT_EQ(10, stats.triangles);
    EXPECT_EQ(30, stats.vertices);
    EXPECT_EQ(320, stats.screenWidth);
    EXPECT_TRUE(stats.insideFrameStats);
    m_Device->EndFrameStats();
    EXPECT_FALSE(stats.insideFrameStats);
    EXPECT_GE(stats.frameTime, 0.0);
    m_Device->ResetFrameStats();
    EXPECT_EQ(0, stats.drawCalls);
}

TEST_F(DeviceBase, ReloadResourcesMarksBuffersLostAndInvalidates)
{
    // Allocated with new because the device's list takes it in and the test gives it up to
    // DeleteVBO at the end.
    RecordingVBO* vbo = new RecordingVBO();
    m_Device->LinkVBO(vbo);
    static int s_Textures;
    s_Textures = 0;
    // Adds both arguments, so the total of 2 covers an unload and a load, whether they come in one
    // call or two.
    GetGfxDeviceHooks().reloadAllTextures = [](int unload, int load, void*) { s_Textures += unload + load; };
    GfxBlendState desc;
    DeviceBlendState* state = m_Device->CreateBlendState(desc);
    // Makes the state current before the reload, so setting the same state again afterwards would
    // need no GL calls if the cache had survived.
    m_Device->SetBlendState(state, 0);
    m_Device->ReloadResources();
    GetGfxDeviceHooks().reloadAllTextures = nullptr;
    EXPECT_EQ(1, vbo->lost);
    EXPECT_EQ(2, s_Textures);
    GLCallRecorder calls;
    m_Device->SetBlendState(state, 0);
    // Any GL call at all shows that the reload made the device forget its cached state.
    EXPECT_GT(calls.Total(), 0);
    m_Device->DeleteVBO(vbo);
    EXPECT_EQ(nullptr, m_Device->GetFirstVBO());
}
}

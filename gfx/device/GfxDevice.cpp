/*
 * Holds the process-wide device pointer and the parts of the device that need no particular
 * graphics backend. Work that belongs to other modules is reached through the hook table, and a
 * null hook is skipped or replaced by a fallback. Skinning and both kinds of dynamic batching run
 * as a begin, add, end sequence whose state lives in the device, so two sequences of one kind
 * cannot overlap. The batching paths gather indices, or vertices and indices, from several meshes,
 * then issue one draw and add it to the frame statistics. The remaining code keeps the list of
 * vertex buffers, hands out IDs, queues material properties for the next draw and emits debug
 * shapes.
 */
#include "gfx/device/GfxDevice.h"

#include <time.h>

#include <cstring>

#include "foundation/Log.h"
#include "foundation/Memory.h"
#include "gfx/device/GpuProgram.h"
#include "gfx/device/TextureIDMap.h"
#include "gfx/material/RendererPropertyBlock.h"
#include "gfx/shader/TexEnv.h"
#include "gfx/device/detail/BatchCopy.h"
#include "gfx/gles20/GraphicsCaps.h"

namespace
{
// Written only by SetGfxDevice. It is a plain pointer: replacing it does not delete the device it
// pointed to.
GfxDevice* g_Device = nullptr;
GfxDeviceHooks g_Hooks;
// Both counters belong to the process, not to a device, so numbering continues when another device
// is installed.
std::atomic<int> g_TextureIDCounter{0};
std::atomic<unsigned> g_ObjectIDCounter{0};

const char kNoRecording[] = "GfxDevice does not support recording";

// Primitives drawn by n indices of a topology.
int PrimitiveCountOfIndices(PrimitiveType topology, int n)
{
    // Quads count as two triangles each and incomplete primitives are dropped by the integer
    // division: 8 quad indices give 4, 7 triangle indices give 2. A strip shares vertices, so 6
    // indices give 4 triangles.
    switch (topology)
    {
        case kPrimitiveTriangles: return n / 3;
        case kPrimitiveTriangleStrip: return n - 2;
        case kPrimitiveQuads: return (n / 4) * 2;
        case kPrimitiveLines: return n / 2;
        case kPrimitiveLineStrip: return n - 1;
        case kPrimitivePoints: return n;
    }
    return 0;
}

// The dynamic buffer's chunk kind for a batch topology.
DynamicVBORenderMode RenderModeOfTopology(PrimitiveType topology)
{
    // Plain triangle lists take the default branch.
    switch (topology)
    {
        case kPrimitiveTriangleStrip: return kDrawIndexedTriangleStrip;
        case kPrimitiveQuads: return kDrawIndexedQuads;
        case kPrimitiveLines: return kDrawIndexedLines;
        case kPrimitivePoints: return kDrawIndexedPoints;
        default: return kDrawIndexedTriangles;
    }
}

// Vertices of the ball: a regular dodecahedron, in units of its radius, and its twelve faces with
// their corners in clockwise order seen from outside (the engine's front-face winding).
const float kBallVertices[20][3] = {
    {0.607f, 0.0f, 0.795f},    {0.188f, 0.577f, 0.795f},   {0.188f, -0.577f, 0.795f},  {-0.491f, 0.357f, 0.795f},
    {-0.491f, -0.357f, 0.795f}, {0.982f, 0.0f, 0.188f},    {0.304f, 0.934f, 0.188f},   {0.304f, -0.934f, 0.188f},
    {-0.795f, 0.577f, 0.188f}, {-0.795f, -0.577f, 0.188f}, {0.795f, 0.577f, -0.188f},  {0.795f, -0.577f, -0.188f},
    {-0.304f, 0.934f, -0.188f}, {-0.304f, -0.934f, -0.188f}, {-0.982f, 0.0f, -0.188f}, {0.491f, 0.357f, -0.795f},
    {0.491f, -0.357f, -0.795f}, {-0.188f, 0.577f, -0.795f}, {-0.188f, -0.577f, -0.795f}, {-0.607f, 0.0f, -0.795f},
};
// Each row lists the five corners of one face in winding order, so a fan from the first corner
// covers the face. Reordering a row would flip or break its triangles.
const int kBallFaces[12][5] = {
    {3, 1, 0, 2, 4},     {10, 5, 0, 1, 6},    {7, 2, 0, 5, 11},    {12, 6, 1, 3, 8},
    {9, 4, 2, 7, 13},    {14, 8, 3, 4, 9},    {16, 11, 5, 10, 15}, {15, 10, 6, 12, 17},
    {18, 13, 7, 11, 16}, {17, 12, 8, 14, 19}, {19, 14, 9, 13, 18}, {18, 16, 15, 17, 19},
};
// Multiplies the shape's scale. The table's vertices lie at distance 1 from the centre, so this is
// the ball's radius at scale 1.
const float kBallRadius = 1.2584079f;

// The cube's 24 corners as signs of (x, y, z).
const signed char kCubeCorners[24][3] = {
    {1, -1, -1}, {-1, -1, -1}, {-1, 1, -1}, {1, 1, -1},  {-1, -1, 1}, {1, -1, 1},  {1, 1, 1},    {-1, 1, 1},
    {-1, 1, -1}, {-1, -1, -1}, {-1, -1, 1}, {-1, 1, 1},  {1, -1, -1}, {1, 1, -1},  {1, 1, 1},    {1, -1, 1},
    {-1, -1, -1}, {1, -1, -1}, {1, -1, 1},  {-1, -1, 1}, {1, 1, -1},  {-1, 1, -1}, {-1, 1, 1},   {1, 1, 1},
};
}

GfxDeviceHooks& GetGfxDeviceHooks()
{
    return g_Hooks;
}

// Only bit 0 of the request has an effect here; it frees the render textures through the hook when
// one is installed.
void GfxDevice::ReleaseResources(int request)
{
    if ((request & 1) != 0 && g_Hooks.freeEveryRenderTexture != nullptr)
        g_Hooks.freeEveryRenderTexture();
}

double GfxGetMonotonicSeconds()
{
    // Negative means not started yet. The first call stores its own time here and therefore
    // returns 0; later calls return the seconds elapsed since then.
    static double start = -1.0;
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    double now = (double)ts.tv_sec + (double)ts.tv_nsec * 1e-9;
    if (start < 0.0)
        start = now;
    return now - start;
}

// Whole nanoseconds of the monotonic clock, without the start offset that GfxGetMonotonicSeconds
// subtracts: 2 s and 5 ns give 2000000005. Batches take the difference of two such readings as
// their duration.
UInt64 GfxGetAbsoluteTicks()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (UInt64)ts.tv_sec * 1000000000ull + (UInt64)ts.tv_nsec;
}

// ---------------------------------------------------------------------------------------------
// Global accessors

// Every caller needs a device: code that may run without one (the tools, a player without
// graphics) asks IsGfxDeviceCreated first.
GfxDevice& GetGfxDevice()
{
    QUARN_ASSERT_MSG(g_Device != nullptr,
                     "GetGfxDevice: there is no graphics device (none was created, or it was destroyed)");
    return *g_Device;
}

GfxDevice& GetRealGfxDevice()
{
    QUARN_ASSERT_MSG(g_Device != nullptr,
                     "GetRealGfxDevice: there is no graphics device (none was created, or it was destroyed)");
    return *g_Device;
}

GfxDevice& GetGfxDeviceOrOverride()
{
    // Nothing ever installs an override device.
    QUARN_ASSERT_MSG(g_Device != nullptr,
                     "GetGfxDeviceOrOverride: there is no graphics device (none was created, or it was destroyed)");
    return *g_Device;
}

// Accepts null, after which IsGfxDeviceCreated answers false and the asserting accessors must not
// be called.
void SetGfxDevice(GfxDevice* device)
{
    g_Device = device;
}

bool IsGfxDeviceCreated()
{
    return g_Device != nullptr;
}

GfxDevice* GetGfxDevicePointer()
{
    return g_Device;
}

// The result of the hook is installed even when it is null, so a failed start also clears a
// previously installed pointer. The deferred lighting support is recomputed in both cases, after
// the pointer has been set.
bool InitializeGfxDevice()
{
    GfxDevice* device = g_Hooks.initializeDisplayAndContext ? g_Hooks.initializeDisplayAndContext() : nullptr;
    SetGfxDevice(device);
    UpdateDeferredLightingSupport(gGraphicsCaps);
    return device != nullptr;
}

// ---------------------------------------------------------------------------------------------
// Lifetime

GfxDevice::GfxDevice()
    : m_InstanceScale(), m_FogParams(), m_InsideFrame(false), m_ActiveRenderTexture(nullptr), m_Renderer(0),
      m_RenderTexturesUpright(false), m_UserPointer(nullptr), m_VBOListHead(nullptr), m_VBOListTail(nullptr),
      m_PendingMaterialProperties(kMemGfxDevice), m_PendingMaterialFloats(kMemGfxDevice),
      m_RenderTargetInverted(false), m_SRGBWrite(false), m_ScopedRenderFlag(false), m_BatchIndices(nullptr),
      m_SkinJobGroup(-1), m_SkinRecords(kMemGfxDevice), m_SkinRecordCount(0)
{
    // The memset also wipes the channel record, in which an unfed input is marked by 255; zero
    // bytes would read as fed from channel 0, the vertex channel. The placement new after it
    // therefore has to come second.
    std::memset((void*)&m_Batch, 0, sizeof(m_Batch));
    new (&m_Batch.channels) ChannelAssigns();
    std::memset((void*)&m_CopyBatch, 0, sizeof(m_CopyBatch));
    new (&m_CopyBatch.channels) ChannelAssigns();
    // The value block leaves these pointers null, and this device makes and deletes them. Copies
    // of the block share the same environments, so they must not be used after the device is gone.
    for (Glimmer::TexEnv*& env : m_BuiltinParamValues.texEnvs)
        env = new Glimmer::TexEnv();
}

GfxDevice::~GfxDevice()
{
    for (Glimmer::TexEnv*& env : m_BuiltinParamValues.texEnvs)
    {
        delete env;
        env = nullptr;
    }
    // Unlinking the head moves the head to the next buffer, which ends the loop. The buffers are
    // detached, not deleted, and are left with null links instead of pointers to neighbours.
    while (m_VBOListHead)
        UnlinkVBO(m_VBOListHead);
    FreeWithLabel(m_BatchIndices, kMemGfxDevice);
    m_BatchIndices = nullptr;
}

// Appends at the tail in constant time. The buffer must not be in the list already, since its old
// links are overwritten without repairing its neighbours.
void GfxDevice::LinkVBO(VBO* vbo)
{
    vbo->m_ListPrev = m_VBOListTail;
    vbo->m_ListNext = nullptr;
    if (m_VBOListTail)
        m_VBOListTail->m_ListNext = vbo;
    else
        m_VBOListHead = vbo;
    m_VBOListTail = vbo;
}

void GfxDevice::UnlinkVBO(VBO* vbo)
{
    // A null previous link means either the head of the list or a buffer that is not linked at
    // all, so the head is compared before it is moved. The tail is handled the same way below.
    if (vbo->m_ListPrev)
        vbo->m_ListPrev->m_ListNext = vbo->m_ListNext;
    else if (m_VBOListHead == vbo)
        m_VBOListHead = vbo->m_ListNext;
    if (vbo->m_ListNext)
        vbo->m_ListNext->m_ListPrev = vbo->m_ListPrev;
    else if (m_VBOListTail == vbo)
        m_VBOListTail = vbo->m_ListPrev;
    // With both links cleared, unlinking the same buffer again changes nothing: it has no
    // neighbours and is neither head nor tail.
    vbo->m_ListPrev = vbo->m_ListNext = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Recording stubs

void GfxDevice::RecordSetBlendState(const DeviceBlendState*, float, int)
{
    ErrorString(kNoRecording);
}

void GfxDevice::RecordSetMaterial(const ColorRGBAf&, const ColorRGBAf&, const ColorRGBAf&, const ColorRGBAf&, float)
{
    ErrorString(kNoRecording);
}

void GfxDevice::RecordSetColor(const ColorRGBAf&)
{
    ErrorString(kNoRecording);
}

void GfxDevice::RecordEnableFog(const GfxFogParams&)
{
    ErrorString(kNoRecording);
}

void GfxThreadableDevice::SetShadersMainThread(GpuProgram**, const GpuProgramParameters**,
                                               const Glimmer::PropertySheet*)
{
    ErrorString("Don't call SetShadersMainThread on threadable device! Use GraphicsHelper instead");
}

// ---------------------------------------------------------------------------------------------
// Matrices

void GfxDevice::SetWorldMatrixAndType(const Matrix4x4f& world, int transformType)
{
    SetWorldMatrix(world);
    // The two low bits go through as a number and bit 2 as a flag. For example, a type of 6
    // (binary 110) passes 2 and true.
    SetWorldScaleFlags(transformType & 3, ((transformType >> 2) & 1) != 0);
}

void GfxDevice::SetInverseScale(float invScale)
{
    // Only w carries the scale; x, y and z are reset to zero.
    m_InstanceScale = Vector4f(0.0f, 0.0f, 0.0f, invScale);
}

// ---------------------------------------------------------------------------------------------
// Material properties and programs

void GfxDevice::SetMaterialProperties(const RendererPropertyBlock& block)
{
    // The entries as raw records and their floats; the next draw applies and clears them.
    const dynamic_array<RendererPropertyBlock::Entry>& entries = block.GetEntries();
    // The new block replaces whatever was still pending instead of being added to it, so two calls
    // before a draw leave only the second block. An empty block leaves nothing pending.
    const size_t bytes = entries.size() * sizeof(RendererPropertyBlock::Entry);
    m_PendingMaterialProperties.resize_uninitialized(bytes);
    // An empty array may have no storage, so the copy is skipped rather than given a pointer that
    // may be null.
    if (bytes != 0)
        std::memcpy(m_PendingMaterialProperties.data(), entries.data(), bytes);
    const dynamic_array<float>& values = block.GetValues();
    m_PendingMaterialFloats.resize_uninitialized(values.size());
    if (!values.empty())
        std::memcpy(m_PendingMaterialFloats.data(), values.data(), values.size() * sizeof(float));
}

GpuProgram* GfxDevice::CreateGpuProgram(const std::string& source, GpuProgramCreateInfo& output)
{
    return CreateGpuProgramFromText(source, output);
}

// ---------------------------------------------------------------------------------------------
// CPU skinning

namespace
{
// The entry point given to the job system, also called directly when no job is submitted. Without
// a skinning hook it does nothing and returns 0.
int RunSkinJob(void* userData)
{
    SkinMeshInfo* info = static_cast<SkinMeshInfo*>(userData);
    return g_Hooks.skinMeshJob ? g_Hooks.skinMeshJob(info) : 0;
}
}

void GfxDevice::BeginSkinning(int maxSkinCount)
{
    // A group of -1 means there is no job system to use; SkinMesh then does the work on the
    // calling thread.
    m_SkinJobGroup = g_Hooks.beginJobGroup ? g_Hooks.beginJobGroup(maxSkinCount) : -1;
    size_t recordSize = g_Hooks.skinMeshInfoSize + sizeof(VBO*);
    // Each record is the skin info followed by the pointer of its destination buffer. Reserving
    // room for the announced number of meshes keeps the records in place while jobs hold pointers
    // to them; a negative count reserves nothing.
    m_SkinRecords.reserve((size_t)(maxSkinCount > 0 ? maxSkinCount : 0) * recordSize);
    m_SkinRecordCount = 0;
}

// Copies the info into the record array, points the copy at the mapped stream and starts the work.
// The info is released through the hook in both outcomes: at once when mapping fails, otherwise
// through the copy in EndSkinning. With a null buffer nothing is mapped and no destination is set
// here.
bool GfxDevice::SkinMesh(const SkinMeshInfo& skin, VBO* vbo)
{
    SkinMeshInfo* source = const_cast<SkinMeshInfo*>(&skin);
    VertexStreamData mapped;
    if (vbo && !vbo->MapVertexStream(mapped, 0))
    {
        if (g_Hooks.releaseSkinMeshInfo)
            g_Hooks.releaseSkinMeshInfo(source);
        return false;
    }
    size_t infoSize = g_Hooks.skinMeshInfoSize;
    size_t recordSize = infoSize + sizeof(VBO*);
    size_t offset = m_SkinRecords.size();
    if (offset + recordSize > m_SkinRecords.capacity())
    {
        // Records are addressed by the jobs already submitted: never move them while a group runs.
        if (m_SkinJobGroup >= 0 && m_SkinRecordCount > 0 && g_Hooks.waitForJobGroup)
        {
            // More meshes arrived than BeginSkinning was told. The running jobs must finish before
            // the array grows, and a fresh group takes the jobs that follow. When no group is open
            // the earlier records were skinned inline, so nothing needs waiting for.
            g_Hooks.waitForJobGroup(m_SkinJobGroup);
            m_SkinJobGroup = g_Hooks.beginJobGroup ? g_Hooks.beginJobGroup(1) : -1;
        }
        // Grows to the larger of twice the capacity and the size needed. With a capacity of 400
        // bytes, all used, and records of 100 bytes, it reserves 800.
        m_SkinRecords.reserve(m_SkinRecords.capacity() * 2 > offset + recordSize ? m_SkinRecords.capacity() * 2
                                                                                  : offset + recordSize);
    }
    m_SkinRecords.resize_uninitialized(offset + recordSize);
    UInt8* record = m_SkinRecords.data() + offset;
    // The number of bytes comes from the hook table, not from sizeof. The buffer pointer is placed
    // right behind them with memcpy, which works whatever alignment that offset has.
    std::memcpy(record, &skin, infoSize);
    std::memcpy(record + infoSize, &vbo, sizeof(VBO*));
    SkinMeshInfo* info = reinterpret_cast<SkinMeshInfo*>(record);
    // Applied to the record, not to the caller's info, because the record is what the job reads.
    if (vbo && g_Hooks.setSkinDestination)
        g_Hooks.setSkinDestination(info, mapped.buffer, mapped.stride);
    ++m_SkinRecordCount;

    // When there is no group, no submit hook, or the submission is refused, the mesh is skinned
    // here before returning, so the result is true either way.
    if (m_SkinJobGroup >= 0 && g_Hooks.submitJob && g_Hooks.submitJob(m_SkinJobGroup, &RunSkinJob, info, nullptr))
        return true;
    RunSkinJob(info);
    return true;
}

void GfxDevice::EndSkinning()
{
    // Must come before the loop: the jobs write into the mapped streams and read the records, so
    // unmapping or releasing earlier would pull memory away from running work.
    if (m_SkinJobGroup >= 0 && g_Hooks.waitForJobGroup)
        g_Hooks.waitForJobGroup(m_SkinJobGroup);
    m_SkinJobGroup = -1;
    size_t infoSize = g_Hooks.skinMeshInfoSize;
    size_t recordSize = infoSize + sizeof(VBO*);
    for (int i = 0; i < m_SkinRecordCount; ++i)
    {
        UInt8* record = m_SkinRecords.data() + (size_t)i * recordSize;
        VBO* vbo;
        // Read with memcpy, as it was written, since the pointer may lie at an unaligned address.
        std::memcpy(&vbo, record + infoSize, sizeof(VBO*));
        if (vbo)
            vbo->UnmapVertexStream(0);
        if (g_Hooks.releaseSkinMeshInfo)
            g_Hooks.releaseSkinMeshInfo(reinterpret_cast<SkinMeshInfo*>(record));
    }
    m_SkinRecords.resize_uninitialized(0);
    m_SkinRecordCount = 0;
}

// ---------------------------------------------------------------------------------------------
// Index-only dynamic batching

void GfxDevice::BeginDynamicBatching(const ChannelAssigns& shaderChannels, PrimitiveType topology)
{
    // Allocated on first use and kept until the device is destroyed, so later batches reuse the
    // same storage.
    if (!m_BatchIndices)
        m_BatchIndices = (UInt16*)AllocateWithLabel(kMaxDynamicBatchIndices * sizeof(UInt16), 32, kMemGfxDevice, 0,
                                                    "", __LINE__);
    m_Batch.startTicks = GfxGetAbsoluteTicks();
    m_Batch.channels = shaderChannels;
    m_Batch.topology = topology;
    m_Batch.indexCount = 0;
    m_Batch.vertexCount = 0;
    m_Batch.meshCount = 0;
    // The range starts inverted so that the first mesh sets both ends. The maximum is one past the
    // last vertex: a mesh with first vertex 100 and 24 vertices gives 100 and 124.
    m_Batch.minVertex = 0xFFFFFFFFu;
    m_Batch.maxVertex = 0;
}

// Adds a mesh's indices to the batch; its vertices stay where they are. The result is the number
// of meshes in the batch, so an unchanged number tells the caller that this mesh was not taken.
int GfxDevice::DynamicBatchMesh(int firstVertex, int vertexCount, const UInt16* const& indexData, int indexByteOffset,
                                int indexCount)
{
    if (!m_BatchIndices || indexCount < 0)
        return (int)m_Batch.meshCount;
    const bool strip = m_Batch.topology == kPrimitiveTriangleStrip;
    // The room needed depends on what the batch already holds as well as on the mesh, since strips
    // have to be joined. It is checked before any state changes, so a rejected mesh leaves the
    // batch as it was.
    const UInt32 needed = (UInt32)gfx_detail::BatchIndicesNeeded(m_Batch.indexCount, (UInt32)indexCount, strip);
    if (m_Batch.indexCount + needed > (UInt32)kMaxDynamicBatchIndices)
    {
        ErrorString("Dynamic batch index buffer is full: the mesh is not added to the batch");
        return (int)m_Batch.meshCount;
    }
    m_Batch.vertexCount += (UInt32)vertexCount;
    if ((UInt32)firstVertex < m_Batch.minVertex)
        m_Batch.minVertex = (UInt32)firstVertex;
    if ((UInt32)(firstVertex + vertexCount) > m_Batch.maxVertex)
        m_Batch.maxVertex = (UInt32)(firstVertex + vertexCount);
    // The offset is in bytes, hence the step through a byte pointer: an offset of 12 skips 6
    // indices.
    const UInt16* source = reinterpret_cast<const UInt16*>(reinterpret_cast<const UInt8*>(indexData) + indexByteOffset);
    gfx_detail::AppendBatchIndices(m_BatchIndices, m_Batch.indexCount, source, (UInt32)indexCount, strip);
    return (int)++m_Batch.meshCount;
}

void GfxDevice::EndDynamicBatching(VBO& vbo, const Matrix4x4f& matrix, int transformType)
{
    // One matrix serves the whole batch, so the meshes added to it must share a transform. It has
    // to be set before the draw below.
    SetWorldMatrixAndType(matrix, transformType);
    vbo.DrawCustomIndexed(m_Batch.channels, m_BatchIndices, m_Batch.indexCount, m_Batch.topology, m_Batch.minVertex,
                          m_Batch.maxVertex, m_Batch.vertexCount);
    m_Stats.AddBatch((int)m_Batch.meshCount, PrimitiveCountOfIndices(m_Batch.topology, (int)m_Batch.indexCount),
                     (int)m_Batch.vertexCount, GfxGetAbsoluteTicks() - m_Batch.startTicks);
}

// ---------------------------------------------------------------------------------------------
// Copying dynamic batching

void GfxDevice::BeginDynamicBatchingCopy(const ChannelAssigns& shaderChannels, UInt32 channelMask, int vertexCount,
                                         int indexCount, PrimitiveType topology)
{
    CopyBatch& b = m_CopyBatch;
    b.startTicks = GfxGetAbsoluteTicks();
    b.channels = shaderChannels;
    b.topology = topology;
    b.channelMask = channelMask;
    b.maxVertices = (UInt32)(vertexCount > 0 ? vertexCount : 0);
    b.maxIndices = (UInt32)(indexCount > 0 ? indexCount : 0);
    // Quads are stored as triangle lists, six indices for every four. Dividing first drops an
    // incomplete quad: 10 indices reserve 12, the room for two quads.
    if (topology == kPrimitiveQuads)
        b.maxIndices = b.maxIndices / 4 * 6;
    b.verticesWritten = 0;
    b.indicesWritten = 0;
    b.meshCount = 0;
    // Starts true and is combined with each mesh's result, so a single mesh with other colours
    // settles it for the whole batch.
    b.coloursWhite = true;
    b.stride = 0;
    // A vertex in the chunk holds just the channels in the mask, packed one after another, so the
    // stride is the sum of their sizes.
    for (int c = 0; c < kShaderChannelCount; ++c)
        if (channelMask & (1u << c))
            b.stride += (UInt32)kDefaultChannelSizes[c];
    void* vb = nullptr;
    void* ib = nullptr;
    b.haveChunk = GetDynamicVBO().GetChunk(channelMask, b.maxVertices, b.maxIndices, RenderModeOfTopology(topology),
                                           &vb, &ib);
    b.vertexWrite = static_cast<UInt8*>(vb);
    b.indexWrite = static_cast<UInt16*>(ib);
    // Without a chunk the batch stays open but inert: adding meshes returns a count of 0 and
    // ending it draws nothing.
    if (!b.haveChunk)
    {
        b.vertexWrite = nullptr;
        b.indexWrite = nullptr;
    }
}

// Copies one mesh into the chunk, passing its matrix along so that meshes with different
// transforms can share a draw. Returns the number of meshes so far, which stays the same when the
// mesh is refused.
int GfxDevice::DynamicBatchMeshCopy(const Matrix4x4f& matrix, const UInt8* const* sourceChannels,
                                    const int* sourceStrides, int firstVertex, int vertexCount,
                                    const UInt16* const& indexData, int indexByteOffset, int indexCount)
{
    CopyBatch& b = m_CopyBatch;
    if (!b.haveChunk || vertexCount < 0 || indexCount < 0)
        return (int)b.meshCount;
    const bool strip = b.topology == kPrimitiveTriangleStrip;
    const bool quads = b.topology == kPrimitiveQuads;
    // The size after quad expansion, which is what the chunk has to hold: 8 quad indices become
    // 12. The capacity was computed with the same rule.
    const UInt32 sourceIndexCount = quads ? (UInt32)indexCount / 4 * 6 : (UInt32)indexCount;
    const UInt32 neededIndices = (UInt32)gfx_detail::BatchIndicesNeeded(b.indicesWritten, sourceIndexCount, strip);
    if (b.verticesWritten + (UInt32)vertexCount > b.maxVertices || b.indicesWritten + neededIndices > b.maxIndices)
    {
        ErrorString("Dynamic batch chunk is full: the mesh is not added to the batch");
        return (int)b.meshCount;
    }

    const UInt16* source = reinterpret_cast<const UInt16*>(reinterpret_cast<const UInt8*>(indexData) + indexByteOffset);
    // Temporary storage for quads only; it is freed as soon as the indices have been copied into
    // the chunk.
    UInt16* expanded = nullptr;
    if (quads)
    {
        expanded = (UInt16*)AllocateWithLabel(sourceIndexCount * sizeof(UInt16) + 16, 16, kMemTempAlloc, 0, "", __LINE__);
        gfx_detail::ExpandQuadIndices(source, (UInt32)indexCount, expanded);
        source = expanded;
    }
    // The mesh's first vertex and the number of vertices already in the chunk are both passed,
    // because the mesh's vertices move from one position to the other. The vertex counter must
    // therefore not advance until this call is done.
    UInt32 written = gfx_detail::CopyBatchIndicesWithOffset(b.indexWrite + b.indicesWritten, b.indicesWritten, source,
                                                            sourceIndexCount, (UInt32)firstVertex, b.verticesWritten,
                                                            strip);
    if (expanded)
        FreeWithLabel(expanded, kMemTempAlloc);
    // Advances by what was actually written, so the next mesh continues directly behind it.
    b.indicesWritten += written;

    b.coloursWhite &= gfx_detail::CopyBatchVertices(b.vertexWrite + (size_t)b.verticesWritten * b.stride, matrix,
                                                    sourceChannels, sourceStrides, firstVertex, vertexCount,
                                                    b.channelMask);
    b.verticesWritten += (UInt32)vertexCount;
    return (int)++b.meshCount;
}

// Like DynamicBatchMeshCopy, but for sprite geometry, whose indices are taken as they are: there
// is no quad expansion or strip joining. A null matrix stands for identity.
int GfxDevice::DynamicBatchSpriteCopy(const Matrix4x4f* matrix, const SpriteGeometryRange& geometry,
                                      const SpriteRenderData*)
{
    CopyBatch& b = m_CopyBatch;
    if (!b.haveChunk || geometry.vertexCount < 0 || geometry.indexCount < 0)
        return (int)b.meshCount;
    if (b.verticesWritten + (UInt32)geometry.vertexCount > b.maxVertices ||
        b.indicesWritten + (UInt32)geometry.indexCount > b.maxIndices)
    {
        ErrorString("Dynamic batch chunk is full: the sprite is not added to the batch");
        return (int)b.meshCount;
    }
    Matrix4x4f identity;
    identity.SetIdentity();
    b.coloursWhite = false;  // not looked at: the colours keep their channel
    gfx_detail::CopyBatchSpriteGeometry(b.vertexWrite + (size_t)b.verticesWritten * b.stride,
                                        b.indexWrite + b.indicesWritten, matrix ? *matrix : identity, geometry,
                                        b.channelMask, b.stride, b.verticesWritten);
    b.verticesWritten += (UInt32)geometry.vertexCount;
    b.indicesWritten += (UInt32)geometry.indexCount;
    return (int)++b.meshCount;
}

void GfxDevice::EndDynamicBatchingCopy(int transformType)
{
    CopyBatch& b = m_CopyBatch;
    if (!b.haveChunk)
        return;
    DynamicVBO& vbo = GetDynamicVBO();
    // Hands back the counts actually used, which may be below those reserved, before the chunk is
    // drawn. Clearing the flag next makes a second end call return without drawing.
    vbo.ReleaseChunk(b.verticesWritten, b.indicesWritten);
    b.haveChunk = false;
    Matrix4x4f identity;
    identity.SetIdentity();
    // The matrices were already given to the copying step, so the draw uses identity; a mesh's own
    // matrix here would transform its vertices twice.
    SetWorldMatrixAndType(identity, transformType);
    // Colours all opaque white draw as a chunk without them would: no colour per pixel.
    if (b.coloursWhite && (b.channelMask & (1u << kShaderChannelColor)))
        vbo.IgnoreNextChunkColours();
    vbo.DrawChunk(b.channels);
    // Quads were expanded to triangle indices when copied: count those as triangles.
    const PrimitiveType written = b.topology == kPrimitiveQuads ? kPrimitiveTriangles : b.topology;
    // With 8 source quad indices, 12 were written, which is 4 triangles; counting those 12 as
    // quads would report 6.
    m_Stats.AddBatch((int)b.meshCount, PrimitiveCountOfIndices(written, (int)b.indicesWritten),
                     (int)b.verticesWritten, GfxGetAbsoluteTicks() - b.startTicks);
}

// Ends the batch without drawing it and returns a serial with which DrawDynamicBatchRange can draw
// parts of it. On failure the serial is 0, the answer is false and the batch is closed, so its
// meshes have to be submitted another way.
bool GfxDevice::EndDynamicBatchingCopyKept(UInt32& serial)
{
    CopyBatch& b = m_CopyBatch;
    serial = 0;
    if (!b.haveChunk)
        return false;
    DynamicVBO& vbo = GetDynamicVBO();
    b.haveChunk = false;
    // Ranges are limited to triangle lists, including expanded quads, because a range is counted
    // as three indices per triangle. An empty batch is given up too.
    if (!vbo.CanDrawChunkRanges() || b.verticesWritten == 0 || b.indicesWritten == 0 ||
        (b.topology != kPrimitiveTriangles && b.topology != kPrimitiveQuads))
    {
        vbo.ReleaseChunk(0, 0);
        return false;
    }
    vbo.ReleaseChunk(b.verticesWritten, b.indicesWritten);
    serial = vbo.GetChunkSerial();
    // Saved separately because the next copying batch resets coloursWhite, while ranges of this
    // chunk may be drawn later. It is true only if the chunk has a colour channel.
    b.keptColoursWhite = b.coloursWhite && (b.channelMask & (1u << kShaderChannelColor)) != 0;
    return true;
}

// Draws a slice of a chunk kept by EndDynamicBatchingCopyKept. Indices are counted after quad
// expansion, so the second quad of a batch starts at index 6. False means that nothing was counted
// in the statistics.
bool GfxDevice::DrawDynamicBatchRange(const ChannelAssigns& channels, UInt32 serial, int firstIndex, int indexCount,
                                      int vertexCount, int meshCount, int transformType)
{
    if (firstIndex < 0 || indexCount <= 0 || vertexCount < 0)
        return false;
    DynamicVBO& vbo = GetDynamicVBO();
    Matrix4x4f identity;
    identity.SetIdentity();
    SetWorldMatrixAndType(identity, transformType);
    // The request applies to the next chunk draw, so it is repeated for each range and must
    // precede the draw.
    if (m_CopyBatch.keptColoursWhite)
        vbo.IgnoreNextChunkColours();
    if (!vbo.DrawChunkRange(channels, serial, (UInt32)firstIndex, (UInt32)indexCount, (UInt32)vertexCount))
        return false;
    // A range with a single mesh saved no draw call and is not counted as a batch. The time is
    // given as 0 because none is measured here.
    if (meshCount >= 2)
        m_Stats.AddBatch(meshCount, indexCount / 3, vertexCount, 0);
    return true;
}

void GfxDevice::AddBatchingStats(int batchedTris, int batchedVerts, int batchedCalls)
{
    m_Stats.AddBatch(batchedCalls, batchedTris, batchedVerts, 0);
}

// ---------------------------------------------------------------------------------------------
// Render surfaces and textures

void GfxDevice::SetRenderTargetsWithFlags(int count, RenderSurfaceHandle* colorHandles, RenderSurfaceHandle depthHandle,
                                          int mipLevel, int face, UInt32)
{
    // The flags are dropped; the targets are set exactly as by SetRenderTargets.
    SetRenderTargets(count, colorHandles, depthHandle, mipLevel, face);
}

bool GfxDevice::IsRenderTextureSizeSupported(int width, int height, int, int)
{
    return width <= gGraphicsCaps.maxRenderTextureSize && height <= gGraphicsCaps.maxRenderTextureSize;
}

TextureID GfxDevice::CreateTextureID()
{
    // fetch_add returns the value before the addition, so the first ID is 1 and simultaneous
    // callers get different ones. CreateObjectID counts the same way in its own sequence.
    return TextureID(g_TextureIDCounter.fetch_add(1, std::memory_order_seq_cst) + 1);
}

UInt32 GfxDevice::CreateObjectID()
{
    return g_ObjectIDCounter.fetch_add(1, std::memory_order_seq_cst) + 1;
}

void GfxDevice::RegisterNativeTexture(TextureID texture, UInt32 nativeName)
{
    TextureIDMapSet(texture, nativeName);
}

UInt32 GfxDevice::GetNativeTextureName(TextureID texture) const
{
    return TextureIDMapFind(texture);
}

// ---------------------------------------------------------------------------------------------
// Immediate shapes

void GfxDevice::ImmediateShape(float x, float y, float z, float scale, int shape)
{
    // The cube reaches scale to either side of the centre, so its edge is twice the scale: at x =
    // 5 and scale 2 it spans 3 to 7.
    if (shape == 0)
    {
        ImmediateBegin(kPrimitiveQuads);
        ImmediateNormal(0.0f, 0.0f, 0.0f);
        for (const signed char* c : kCubeCorners)
            ImmediateVertex(x + c[0] * scale, y + c[1] * scale, z + c[2] * scale);
        ImmediateEnd();
    }
    else if (shape == 1)
    {
        const float r = kBallRadius * scale;
        ImmediateBegin(kPrimitiveTriangles);
        ImmediateNormal(0.0f, 0.0f, 0.0f);
        for (const int* face : kBallFaces)
        {
            // Splits each five-sided face into a fan of three triangles around its first corner.
            // The face {3, 1, 0, 2, 4} gives (3, 1, 0), (3, 0, 2) and (3, 2, 4), all with the
            // winding of the face.
            for (int t = 1; t <= 3; ++t)
            {
                const int corners[3] = {face[0], face[t], face[t + 1]};
                for (int v : corners)
                    ImmediateVertex(x + kBallVertices[v][0] * r, y + kBallVertices[v][1] * r,
                                    z + kBallVertices[v][2] * r);
            }
        }
        ImmediateEnd();
    }
    else
    {
        ErrorString("Unknown ImmediateShape");
    }
}

// ---------------------------------------------------------------------------------------------
// Statistics

void GfxDevice::ResetFrameStats()
{
    m_Stats.ResetCounters();
}

void GfxDevice::BeginFrameStats()
{
    m_Stats.insideFrameStats = true;
    m_Stats.frameStartTime = GfxGetMonotonicSeconds();
}

void GfxDevice::EndFrameStats()
{
    m_Stats.insideFrameStats = false;
    // Added to the total rather than assigned, so several begin and end pairs accumulate until the
    // counters are changed elsewhere. BeginFrameStats must have set the start time first.
    m_Stats.frameTime += GfxGetMonotonicSeconds() - m_Stats.frameStartTime;
}

void GfxDevice::SaveStats()
{
    // There is one saved set, so saving again overwrites the previous one and save and restore
    // pairs cannot be nested.
    m_SavedStats.CopyCountersFrom(m_Stats);
}

void GfxDevice::RestoreStats()
{
    m_Stats.CopyCountersFrom(m_SavedStats);
}

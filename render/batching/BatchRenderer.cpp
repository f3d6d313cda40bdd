/*
 * Gathers successive draws that share their channels and renderer kind, and issues them together
 * when a Flush comes. Add flushes by itself when either changes. A chunk run goes further:
 * BeginChunkRun has the geometry of a whole sequence written ahead, Add then matches each draw
 * with the next entry, and the flush draws the matched stretch as one range. A draw that does not
 * match ends the run and goes the ordinary way. The functions for each renderer kind are kept in
 * tables shared by all batch renderers.
 */
#include "render/batching/BatchRenderer.h"

#include "gfx/device/GfxDevice.h"

namespace
{
// Indexed by renderer kind; 256 entries cover any value of the uint8_t used to look them up. Being
// static they start as null, which means that nothing is registered for the kind.
BatchDrawFunction g_BatchDrawFunctions[256];
ChunkRunMemberFunction g_ChunkRunMembers[256];
ChunkRunWriteFunction g_ChunkRunWriters[256];
BatchRenderer::ParticleRendersMeshesFunction g_ParticleRendersMeshes = nullptr;

bool IsBatchableKind(const BaseRenderer& renderer)
{
    switch (renderer.GetRendererType())
    {
    case kRendererMesh:
    case kRendererSprite:
        return true;
    // With no function registered, a particle renderer counts as batchable.
    case kRendererParticleSystem:
        // A particle renderer that draws meshes (render mode 4) does not batch.
        return !(g_ParticleRendersMeshes && g_ParticleRendersMeshes(renderer));
    default:
        return false;
    }
}
}  // namespace

BatchRenderer::BatchRenderer()
    : m_Run(kMemTempAlloc),
      m_RunNext(0),
      m_RunChannels(nullptr),
      m_RunSerial(0),
      m_CollectingRun(false),
      m_ActiveChannels(nullptr),
      m_ActiveType(kRendererUnknown)
{
    m_Instances.reserve(128);
}

void BatchRenderer::SetBatchDrawFunction(RendererType kind, BatchDrawFunction function)
{
    // Passing null takes the kind back to being drawn one instance at a time.
    g_BatchDrawFunctions[kind] = function;
}

BatchDrawFunction BatchRenderer::GetBatchDrawFunction(RendererType kind)
{
    return g_BatchDrawFunctions[kind];
}

void BatchRenderer::SetChunkRunFunctions(RendererType kind, ChunkRunMemberFunction member, ChunkRunWriteFunction write)
{
    g_ChunkRunMembers[kind] = member;
    g_ChunkRunWriters[kind] = write;
}

void BatchRenderer::GetChunkRunFunctions(RendererType kind, ChunkRunMemberFunction& member,
                                         ChunkRunWriteFunction& write)
{
    member = g_ChunkRunMembers[kind];
    write = g_ChunkRunWriters[kind];
}

// The null tests come before the call through the member table, so a kind with no functions
// registered simply answers false.
bool BatchRenderer::CanJoinChunkRun(BaseRenderer& renderer, int subsetIndex, const ChannelAssigns& channels)
{
    const uint8_t kind = renderer.GetRendererType();
    GfxDevice& device = GetGfxDevice();
    return g_ChunkRunMembers[kind] != nullptr && g_ChunkRunWriters[kind] != nullptr &&
           device.GetDynamicVBO().CanDrawChunkRanges() && !device.IsPositionRequiredForTexGen() &&
           !device.IsNormalRequiredForTexGen() && (channels.GetTargetMap() & (1u << kVertexCompVertex)) != 0 &&
           g_ChunkRunMembers[kind](renderer, subsetIndex, channels);
}

// Answers how many requests, counted from the first, the run covers, or 0 when there is none. Only
// the first request is checked here; how far the run reaches is up to the writer. The address of
// channels is kept, so it must stay valid until the run ends.
int BatchRenderer::BeginChunkRun(const BatchInstance* requests, int count, const ChannelAssigns& channels)
{
    if (count < 2 || InChunkRun())
        return 0;
    const uint8_t kind = requests[0].renderer->GetRendererType();
    if (!CanJoinChunkRun(*requests[0].renderer, requests[0].subsetIndex, channels))
        return 0;
    // Draws collected earlier go out first, before the writer fills the chunk, since drawing them
    // may need the dynamic buffer too.
    Flush();
    // Sized for the full count so that the writer has room, then cut to what it wrote.
    m_Run.resize_uninitialized((size_t)count);
    const int written = g_ChunkRunWriters[kind](requests, count, channels, m_Run.data(), m_RunSerial);
    if (written < 2)
    {
        m_Run.resize_uninitialized(0);
        return 0;
    }
    m_Run.resize_uninitialized((size_t)written);
    m_RunNext = 0;
    m_RunChannels = &channels;
    return written;
}

void BatchRenderer::EndChunkRun()
{
    // The flush must come before the run is cleared, because DrawRunPart still reads its entries
    // and m_RunNext.
    if (m_CollectingRun)
        Flush();
    m_Run.resize_uninitialized(0);
    m_RunNext = 0;
    m_RunChannels = nullptr;
}

void BatchRenderer::SetParticleRendersMeshesFunction(ParticleRendersMeshesFunction function)
{
    g_ParticleRendersMeshes = function;
}

void BatchRenderer::DrawOne(const BatchInstance& instance, const ChannelAssigns& channels)
{
    GetGfxDevice().SetWorldMatrixAndType(instance.xform, instance.xformType);
    instance.renderer->Render(instance.subsetIndex, channels);
}

void BatchRenderer::Add(BaseRenderer* renderer, int subsetIndex, const ChannelAssigns* channels,
                        const Matrix4x4f& xform, int xformType, int part)
{
    const uint8_t kind = renderer->GetRendererType();
    if (InChunkRun())
    {
        const ChunkRunRange& expected = m_Run[(size_t)m_RunNext];
        GfxDevice& device = GetGfxDevice();
        // Draws must arrive in the order in which the run was written; only the next entry is
        // compared, never a later one.
        if (renderer == expected.renderer && subsetIndex == expected.subsetIndex && channels == m_RunChannels &&
            part == 0 && expected.indexCount > 0 && !device.IsPositionRequiredForTexGen() &&
            !device.IsNormalRequiredForTexGen())
        {
            // A Flush from outside ends the collecting but leaves the run in place, so this also
            // starts again in the middle of a run. The fields are set after Flush because Flush
            // resets them.
            if (!m_CollectingRun || channels != m_ActiveChannels || kind != m_ActiveType)
            {
                Flush();
                m_ActiveChannels = channels;
                m_ActiveType = kind;
                m_CollectingRun = true;
            }
            m_Instances.push_back(BatchInstance{xform, renderer, subsetIndex, xformType});
            ++m_RunNext;
            return;
        }
        // Draws what has matched so far and gives up the rest of the run; this draw then continues
        // as an ordinary one.
        EndChunkRun();
    }
    if (channels != m_ActiveChannels || kind != m_ActiveType || m_CollectingRun)
    {
        Flush();
        m_ActiveChannels = channels;
        m_ActiveType = kind;
    }

    GfxDevice& device = GetGfxDevice();
    // Texture-coordinate generation reads the object-space vertices, which batching replaces.
    const bool batchable = !device.IsPositionRequiredForTexGen() && !device.IsNormalRequiredForTexGen() &&
                           channels != nullptr && (channels->GetTargetMap() & (1u << kVertexCompVertex)) != 0 &&
                           part == 0 && IsBatchableKind(*renderer);
    if (!batchable)
    {
        // Without channels nothing is drawn.
        if (channels != nullptr)
        {
            device.SetWorldMatrixAndType(xform, xformType);
            renderer->RenderListed(part, subsetIndex, *channels);
        }
        return;
    }
    // push_back doubles the array when full (a capacity of 0 grows to 1).
    m_Instances.push_back(BatchInstance{xform, renderer, subsetIndex, xformType});
}

void BatchRenderer::DrawRunPart()
{
    const size_t count = m_Instances.size();
    // m_RunNext is already past the last matched entry: with m_RunNext at 5 and 2 instances
    // collected, the entries are 3 and 4. If they start at indices 60 and 96 and the last has 36,
    // the range is 96 + 36 - 60 = 72 indices from 60. This relies on the entries lying one after
    // another in the chunk.
    const size_t first = (size_t)m_RunNext - count;
    const ChunkRunRange& start = m_Run[first];
    const ChunkRunRange& end = m_Run[(size_t)m_RunNext - 1];
    int vertices = 0;
    for (size_t i = first; i < (size_t)m_RunNext; ++i)
        vertices += m_Run[i].vertexCount;
    GfxDevice& device = GetGfxDevice();
    // The properties of the first instance serve the whole range.
    if (RendererPropertyBlock* properties = m_Instances[0].renderer->GetCustomProperties())
        device.SetMaterialProperties(*properties);
    // The vertices are in world space: a uniform scale no longer holds, so normals are renormalised.
    int type = m_Instances[count - 1].xformType;
    // An odd type loses its two low bits and gets bit 1 instead, so 1 becomes 2 and 5 becomes 6;
    // the higher bits are kept.
    if (type & 1)
        type = (type & ~3) | 2;
    // Kept so that it can be put back if the range cannot be drawn, as the fallback draws in
    // object space again.
    const float inverseScale = device.GetInstanceScale().w;
    device.SetInverseScale(1.0f);
    if (device.DrawDynamicBatchRange(*m_ActiveChannels, m_RunSerial, start.firstIndex,
                                     end.firstIndex + end.indexCount - start.firstIndex, vertices, (int)count, type))
        return;
    // The chunk is gone (another took its place): these draw as they would have without the run,
    // and so do the rest.
    device.SetInverseScale(inverseScale);
    DrawCollected();
    // The run is cleared by hand, because EndChunkRun would call Flush while m_CollectingRun is
    // still set and come straight back here.
    m_Run.resize_uninitialized(0);
    m_RunNext = 0;
    m_RunChannels = nullptr;
}

// Drawing comes before the reset because both ways of drawing use m_Instances and
// m_ActiveChannels. With nothing collected it draws nothing and only resets. The entries of a
// chunk run stay, so the run can go on afterwards.
void BatchRenderer::Flush()
{
    if (m_CollectingRun && !m_Instances.empty())
        DrawRunPart();
    else
        DrawCollected();
    m_CollectingRun = false;
    m_Instances.resize_uninitialized(0);
    m_ActiveChannels = nullptr;
    m_ActiveType = kRendererUnknown;
}

void BatchRenderer::DrawCollected()
{
    const size_t count = m_Instances.size();
    // A single instance gains nothing from merging and is drawn with its own matrix. An empty list
    // must not reach the dereference of m_ActiveChannels, which may then be null.
    if (count == 1)
    {
        DrawOne(m_Instances[0], *m_ActiveChannels);
    }
    else if (count > 1)
    {
        if (BatchDrawFunction draw = g_BatchDrawFunctions[m_ActiveType])
            draw(m_Instances.data(), (int)count, *m_ActiveChannels);
        else
            for (size_t i = 0; i < count; ++i)
                DrawOne(m_Instances[i], *m_ActiveChannels);
    }
}

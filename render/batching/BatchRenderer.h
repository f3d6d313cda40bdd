#pragma once

#include <cstdint>

#include "foundation/DynamicArray.h"
#include "foundation/math/Matrix4x4.h"
#include "render/renderers/BaseRenderer.h"

class ChannelAssigns;

// One collected draw request of a render loop.
struct BatchInstance
{
    Matrix4x4f xform;
    BaseRenderer* renderer;
    int32_t subsetIndex;
    int32_t xformType;
};

// The batch drawing entry of one renderer kind: draws `count` (two or more) collected requests
// with the pass whose channel assignment is given.
typedef void (*BatchDrawFunction)(const BatchInstance* instances, int count, const ChannelAssigns& channels);

// Where one request's indices lie in a chunk kept for a run (see BatchRenderer::BeginChunkRun).
struct ChunkRunRange
{
    BaseRenderer* renderer;
    int32_t subsetIndex;
    int32_t firstIndex;
    int32_t indexCount;
    int32_t vertexCount;
};

// A renderer kind's part in chunk runs: whether one request can go into a kept chunk with the
// pass's channels, and the writing of the leading requests that can into one chunk, in world space
// (answering how many, 0 when fewer than two, with each one's range and the chunk's serial).
typedef bool (*ChunkRunMemberFunction)(BaseRenderer& renderer, int subsetIndex, const ChannelAssigns& channels);
typedef int (*ChunkRunWriteFunction)(const BatchInstance* instances, int count, const ChannelAssigns& channels,
                                     ChunkRunRange* ranges, uint32_t& serial);

// Sits between a render loop and the renderers: collects consecutive requests that use the same
// pass set-up and renderer kind and hands each run of two or more to that kind's batch entry; a
// run of one is drawn directly. One per render loop; main thread.
class BatchRenderer
{
public:
    BatchRenderer();

    // Flushes first when the pass record (compared by address) or the renderer kind changes. A
    // request that cannot be batched (texture-coordinate generation in use, a pass without
    // positions, another renderer kind, a particle renderer in mode 4, a part of a renderer that
    // draws parts) is drawn at once.
    void Add(BaseRenderer* renderer, int subsetIndex, const ChannelAssigns* channels, const Matrix4x4f& xform,
             int xformType, int part = 0);
    // Draws what was collected and returns to idle.
    void Flush();

    // A run of requests whose passes differ only in their material's values (textures among them),
    // not in their channels: the caller names them in the order it will add them, after setting the
    // first one's pass. When their kind can, their vertices are written into one dynamic chunk now,
    // so that each of them added later, in that order and with the same channels, joins the draw of
    // a part of that chunk, which Flush draws; the caller flushes between materials as usual. The
    // first request that does not come as named ends the run (it and the rest draw as they would
    // have). Answers how many of the run's first requests were written: 0 (nothing changes) when
    // fewer than two could be.
    int BeginChunkRun(const BatchInstance* requests, int count, const ChannelAssigns& channels);
    // Whether a chunk run is under way, and whether a request could join one with these channels.
    bool InChunkRun() const { return m_RunNext < (int)m_Run.size(); }
    static bool CanJoinChunkRun(BaseRenderer& renderer, int subsetIndex, const ChannelAssigns& channels);

    int GetInstanceCount() const { return (int)m_Instances.size(); }
    const ChannelAssigns* GetActiveChannels() const { return m_ActiveChannels; }
    int GetActiveType() const { return m_ActiveType; }

    // The batch entries of the renderer kinds 1 (mesh), 4 (sprite) and 8 (particle system),
    // installed by those renderers' class set-up; a kind without an entry draws its requests one by
    // one. Null removes an entry.
    static void SetBatchDrawFunction(RendererType kind, BatchDrawFunction function);
    static BatchDrawFunction GetBatchDrawFunction(RendererType kind);
    // A kind's chunk-run entries (the mesh renderer's); both null, the default, keeps its requests out
    // of runs. Chunk runs also need a dynamic buffer that draws parts of a chunk.
    static void SetChunkRunFunctions(RendererType kind, ChunkRunMemberFunction member, ChunkRunWriteFunction write);
    static void GetChunkRunFunctions(RendererType kind, ChunkRunMemberFunction& member, ChunkRunWriteFunction& write);

    // How the batcher learns whether a particle renderer draws in mode 4 (meshes); installed by
    // the particle renderer, false while unset.
    typedef bool (*ParticleRendersMeshesFunction)(const BaseRenderer& renderer);
    static void SetParticleRendersMeshesFunction(ParticleRendersMeshesFunction function);

private:
    static void DrawOne(const BatchInstance& instance, const ChannelAssigns& channels);
    // Draws what was collected as it would be without a run.
    void DrawCollected();
    // Draws the run's members collected (m_Instances) as their part of the kept chunk.
    void DrawRunPart();
    void EndChunkRun();

    dynamic_array<BatchInstance> m_Instances;
    // The run under way: its members in order, the next one to come, its channels and chunk serial;
    // whether m_Instances holds run members.
    dynamic_array<ChunkRunRange> m_Run;
    int m_RunNext;
    const ChannelAssigns* m_RunChannels;
    uint32_t m_RunSerial;
    bool m_CollectingRun;
    const ChannelAssigns* m_ActiveChannels;
    uint8_t m_ActiveType;
};

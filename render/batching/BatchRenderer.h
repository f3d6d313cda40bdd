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

    int GetInstanceCount() const { return (int)m_Instances.size(); }
    const ChannelAssigns* GetActiveChannels() const { return m_ActiveChannels; }
    int GetActiveType() const { return m_ActiveType; }

    // The batch entries of the renderer kinds 1 (mesh), 4 (sprite) and 8 (particle system),
    // installed by those renderers' class set-up; a kind without an entry draws its requests one by
    // one. Null removes an entry.
    static void SetBatchDrawFunction(RendererType kind, BatchDrawFunction function);
    static BatchDrawFunction GetBatchDrawFunction(RendererType kind);

    // How the batcher learns whether a particle renderer draws in mode 4 (meshes); installed by
    // the particle renderer, false while unset.
    typedef bool (*ParticleRendersMeshesFunction)(const BaseRenderer& renderer);
    static void SetParticleRendersMeshesFunction(ParticleRendersMeshesFunction function);

private:
    static void DrawOne(const BatchInstance& instance, const ChannelAssigns& channels);

    dynamic_array<BatchInstance> m_Instances;
    const ChannelAssigns* m_ActiveChannels;
    uint8_t m_ActiveType;
};

#include "render/batching/BatchRenderer.h"

#include "gfx/device/GfxDevice.h"

namespace
{
BatchDrawFunction g_BatchDrawFunctions[256];
BatchRenderer::ParticleRendersMeshesFunction g_ParticleRendersMeshes = nullptr;

bool IsBatchableKind(const BaseRenderer& renderer)
{
    switch (renderer.GetRendererType())
    {
    case kRendererMesh:
    case kRendererSprite:
        return true;
    case kRendererParticleSystem:
        // A particle renderer that draws meshes (render mode 4) does not batch.
        return !(g_ParticleRendersMeshes && g_ParticleRendersMeshes(renderer));
    default:
        return false;
    }
}
}  // namespace

BatchRenderer::BatchRenderer() : m_ActiveChannels(nullptr), m_ActiveType(kRendererUnknown)
{
    m_Instances.reserve(128);
}

void BatchRenderer::SetBatchDrawFunction(RendererType kind, BatchDrawFunction function)
{
    g_BatchDrawFunctions[kind] = function;
}

BatchDrawFunction BatchRenderer::GetBatchDrawFunction(RendererType kind)
{
    return g_BatchDrawFunctions[kind];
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
    if (channels != m_ActiveChannels || kind != m_ActiveType)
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

void BatchRenderer::Flush()
{
    const size_t count = m_Instances.size();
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
    m_Instances.resize_uninitialized(0);
    m_ActiveChannels = nullptr;
    m_ActiveType = kRendererUnknown;
}

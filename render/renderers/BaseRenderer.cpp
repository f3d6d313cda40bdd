/*
 * Holds the drawing state shared by all renderer kinds: cached bounds, the lightmap index and the
 * per-renderer property block. Bounds are refreshed lazily, when a dirty flag is set, through the
 * derived kind's UpdateTransformInfo. The property block is owned here; its hash is a stored value
 * that changes only when UpdatePropertyBlockHash runs.
 */
#include "render/renderers/BaseRenderer.h"

#include <algorithm>

#include "foundation/Hash.h"
#include "foundation/Log.h"
#include "gfx/material/Material.h"
#include "gfx/material/RendererPropertyBlock.h"
#include "gfx/shader/RuntimeShader.h"

// Both dirty flags start set, so the first GetWorldAABB computes the box rather than returning an
// unfilled one.
BaseRenderer::BaseRenderer(RendererType type)
    : m_LightmapTilingOffset(1.0f, 1.0f, 0.0f, 0.0f), m_RendererType(type), m_LightmapIndex(255), m_CastShadows(true),
      m_ReceiveShadows(true), m_IsVisibleInScene(false), m_TransformDirty(true), m_BoundsDirty(true),
      m_CustomProperties(nullptr), m_PropertyBlockHash(0), m_SortingWord(0)
{
}

BaseRenderer::~BaseRenderer()
{
    delete m_CustomProperties;
}

uint32_t BaseRenderer::UpdatePropertyBlockHash()
{
    m_PropertyBlockHash = 0;
    if (m_CustomProperties != nullptr)
    {
        const dynamic_array<float>& values = m_CustomProperties->GetValues();
        // The length is in bytes: five floats hash 20 bytes.
        m_PropertyBlockHash = MurmurHash2(values.data(), (int)(values.size() * sizeof(float)), 0x9747b28c);
    }
    return m_PropertyBlockHash;
}

void BaseRenderer::ApplyCustomPropertiesToMaterial(Material& material, const Glimmer::RuntimeShader& shader,
                                                   int subShaderIndex) const
{
    if (m_CustomProperties == nullptr || m_CustomProperties->IsEmpty())
        return;
    if (subShaderIndex < 0 || subShaderIndex >= shader.GetSubShaderCount())
        return;
    const std::vector<int>& used = shader.GetSubShader(subShaderIndex).GetUsedPropertyIDs();
    if (used.empty())
        return;
    const float* values = m_CustomProperties->GetValues().data();
    for (const RendererPropertyBlock::Entry& entry : m_CustomProperties->GetEntries())
    {
        if (std::find(used.begin(), used.end(), entry.name.index) == used.end())
            continue;
        // Offsets count floats, not bytes, into the one value array that all entries share.
        const float* v = values + entry.offset;
        if (entry.rows == 4 && entry.cols == 4)
            material.SetMatrix(entry.name, v);
        else if (entry.rows == 1 && entry.cols == 4)
            material.SetColor(entry.name, ColorRGBAf(v[0], v[1], v[2], v[3]));
        else if (entry.rows == 1 && entry.cols == 1)
            material.SetFloat(entry.name, v[0]);
    }
}

const AABB& BaseRenderer::GetWorldAABB()
{
    if (m_TransformDirty || m_BoundsDirty)
    {
        UpdateTransformInfo();
        // Cleared only after the update, and both together, since one update covers transform and
        // bounds.
        m_TransformDirty = false;
        m_BoundsDirty = false;
    }
    return m_TransformInfo.worldAABB;
}

void BaseRenderer::SetLightmapIndexInt(int index)
{
    // 255 is the stored form of "none", so passing 255 also reads back as -1. The range check
    // stops a narrowing cast from wrapping: 300 would become 44.
    if (index == -1)
        m_LightmapIndex = 255;
    else if (index >= 0 && index <= 255)
        m_LightmapIndex = (uint8_t)index;
    else
    {
        m_LightmapIndex = 255;
        LogMessage("Lightmap index must be less than 256", 0, "", 0, kLogModeError, 0, 0);
    }
}

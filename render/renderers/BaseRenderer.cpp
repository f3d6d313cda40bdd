#include "render/renderers/BaseRenderer.h"

#include "foundation/Log.h"

BaseRenderer::BaseRenderer(RendererType type)
    : m_LightmapTilingOffset(1.0f, 1.0f, 0.0f, 0.0f), m_RendererType(type), m_LightmapIndex(255), m_CastShadows(true),
      m_ReceiveShadows(true), m_IsVisibleInScene(false), m_TransformDirty(true), m_BoundsDirty(true),
      m_CustomProperties(nullptr), m_PropertyBlockHash(0), m_SortingWord(0)
{
}

BaseRenderer::~BaseRenderer()
{
}

const AABB& BaseRenderer::GetWorldAABB()
{
    if (m_TransformDirty || m_BoundsDirty)
    {
        UpdateTransformInfo();
        m_TransformDirty = false;
        m_BoundsDirty = false;
    }
    return m_TransformInfo.worldAABB;
}

void BaseRenderer::SetLightmapIndexInt(int index)
{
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

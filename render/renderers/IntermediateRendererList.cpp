#include "render/renderers/IntermediateRendererList.h"

#include "render/renderers/BaseRenderer.h"

IntermediateRendererList::IntermediateRendererList(MemoryLabel label) : m_Nodes(label), m_Bounds(label)
{
}

IntermediateRendererList::~IntermediateRendererList()
{
    Clear(0);
}

void IntermediateRendererList::Add(BaseRenderer* renderer, int layer)
{
    SceneNode node;
    node.renderer = renderer;
    node.layer = layer;
    m_Nodes.push_back(node);
    m_Bounds.push_back(renderer->GetWorldAABB());
}

void IntermediateRendererList::Clear(int keep)
{
    if (keep < 0)
        keep = 0;
    const int count = Size();
    for (int i = keep; i < count; ++i)
        m_Nodes[i].renderer->ReleaseFromIntermediateList();
    if (keep < count)
    {
        m_Nodes.resize_uninitialized(keep);
        m_Bounds.resize_uninitialized(keep);
    }
}

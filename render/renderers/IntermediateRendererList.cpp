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
    // The node is written in place: a node built on the stack field by field and then copied whole
    // was read back with wide loads from its narrow stores, a stall on every call.
    SceneNode& node = m_Nodes.emplace_back();
    node.renderer = renderer;
    node.layer = layer;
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

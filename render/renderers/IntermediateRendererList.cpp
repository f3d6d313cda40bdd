#include "render/renderers/IntermediateRendererList.h"

#include <algorithm>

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

size_t IntermediateRendererList::ReserveParts(size_t count)
{
    const size_t at = m_Nodes.size(), size = at + count;
    if (m_Nodes.capacity() < size || m_Bounds.capacity() < size)
    {
        // Doubling, as one entry at a time grows them.
        size_t room = std::max<size_t>(16, 2 * m_Nodes.capacity());
        while (room < size)
            room *= 2;
        m_Nodes.reserve(room);
        m_Bounds.reserve(room);
    }
    return at;
}

void IntermediateRendererList::Clear(int keep)
{
    if (keep < 0)
        keep = 0;
    const int count = Size();
    for (int i = keep; i < count;)
    {
        BaseRenderer* renderer = m_Nodes[i].renderer;
        if (m_Nodes[i].part == 0)
        {
            renderer->ReleaseFromIntermediateList();
            ++i;
            continue;
        }
        // A run of parts of one renderer goes back in one call.
        int run = 1;
        while (i + run < count && m_Nodes[i + run].renderer == renderer && m_Nodes[i + run].part != 0)
            ++run;
        renderer->ReleasePartsFromIntermediateList(run);
        i += run;
    }
    if (keep < count)
    {
        m_Nodes.resize_uninitialized(keep);
        m_Bounds.resize_uninitialized(keep);
    }
}

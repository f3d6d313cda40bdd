#pragma once

#include "foundation/DynamicArray.h"
#include "foundation/math/AABB.h"
#include "render/camera/SceneNode.h"

// One entry naming a part of a renderer that draws parts, for IntermediateRendererList::AddParts.
struct IntermediatePart
{
    BaseRenderer* renderer;
    int part;
    Vector3f center, extent;  // the part's world box
};

// Renderers drawn for one frame only: a node array and a parallel world-box array (node i and box i
// describe renderer i). The renderer scene holds the list every camera sees; each camera holds
// its own. The list owns its renderers: Clear destroys them.
class IntermediateRendererList
{
public:
    IntermediateRendererList(MemoryLabel label = kMemDynamicArray);
    ~IntermediateRendererList();
    IntermediateRendererList(const IntermediateRendererList&) = delete;
    IntermediateRendererList& operator=(const IntermediateRendererList&) = delete;

    // Appends the node {renderer, layer, -1, 0, 0, flags 0} and the renderer's world box.
    void Add(BaseRenderer* renderer, int layer);
    // Add for a renderer whose transform information is current (neither dirty flag set), so
    // that (center, extent) is the world box its GetWorldAABB returns: the same two entries,
    // written in place.
    void AddCurrent(BaseRenderer* renderer, int layer, const Vector3f& center, const Vector3f& extent)
    {
        SceneNode& node = m_Nodes.emplace_back();
        node.renderer = renderer;
        node.layer = layer;
        m_Bounds.emplace_back(center, extent);
    }
    // AddCurrent for part `part` (1 and up) of a renderer that draws parts, (center, extent) the
    // part's world box (BaseRenderer::GetPartBounds).
    void AddPart(BaseRenderer* renderer, int layer, int part, const Vector3f& center, const Vector3f& extent)
    {
        SceneNode& node = m_Nodes.emplace_back();
        node.renderer = renderer;
        node.layer = layer;
        node.part = part;
        m_Bounds.emplace_back(center, extent);
    }
    // AddPart for each of `count` entries, all on the layer, with one check of the room.
    void AddParts(const IntermediatePart* parts, size_t count, int layer);
    // Lets go of every entry at index keep and above (ReleaseFromIntermediateList, once an entry: destroyed
    // unless its kind keeps it for reuse) and shrinks both arrays to keep (0 empties the list).
    void Clear(int keep = 0);

    int Size() const { return (int)m_Nodes.size(); }
    const SceneNode* GetNodes() const { return m_Nodes.data(); }
    const AABB* GetBounds() const { return m_Bounds.data(); }

private:
    dynamic_array<SceneNode> m_Nodes;
    dynamic_array<AABB> m_Bounds;
};

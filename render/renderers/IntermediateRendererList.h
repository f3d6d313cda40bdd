#pragma once

#include <cstring>

#include "foundation/DynamicArray.h"
#include "foundation/math/AABB.h"
#include "render/camera/SceneNode.h"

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
    // Parts written in place, for a renderer that lists many: ReserveParts makes room for `count`
    // more entries and returns the index of the first; WritePart fills the entry at an index of
    // that room as AddCurrent would, for part `part` (1 and up) with (center, extent) the part's
    // world box (BaseRenderer::GetPartBounds); CommitParts(n) then appends the first n entries of
    // the room.
    // Nothing else touches the list in between.
    size_t ReserveParts(size_t count);
    // The entries that fit after the last one without the arrays growing (at least the count the
    // last ReserveParts made room for).
    size_t Room() const
    {
        const size_t capacity = m_Nodes.capacity() < m_Bounds.capacity() ? m_Nodes.capacity() : m_Bounds.capacity();
        return capacity - m_Nodes.size();
    }
    void WritePart(size_t index, BaseRenderer* renderer, int layer, int part, const Vector3f& center,
                   const Vector3f& extent)
    {
        // Field by field, as a fresh node has them.
        SceneNode& node = m_Nodes.data()[index];
        node.renderer = renderer;
        node.layer = layer;
        node.staticOcclusionIndex = -1;
        node.lodGroup = 0;
        node.lodIndexMask = 0;
        node.hasWillRenderObject = 0;
        node.boundsDirty = 0;
        node.pendingRemoval = 0;
        node.spare = 0;
        node.part = part;
        AABB& box = m_Bounds.data()[index];
        box.m_Center = center;
        box.m_Extent = extent;
    }
    // Fills `count` entries of the room from `index` on with copies of entries written before.
    void CopyParts(size_t index, const SceneNode* nodes, const AABB* bounds, size_t count)
    {
        std::memcpy(m_Nodes.data() + index, nodes, count * sizeof(SceneNode));
        std::memcpy(m_Bounds.data() + index, bounds, count * sizeof(AABB));
    }
    void CommitParts(size_t count)
    {
        m_Nodes.resize_uninitialized(m_Nodes.size() + count);
        m_Bounds.resize_uninitialized(m_Bounds.size() + count);
    }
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

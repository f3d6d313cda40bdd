#pragma once

#include <cstdint>

#include "foundation/DynamicArray.h"
#include "foundation/math/AABB.h"
#include "render/camera/SceneNode.h"
#include "render/renderers/IntermediateRendererList.h"

struct OcclusionData;
class OcclusionQuery;

// The flat table of every renderer that takes part in culling. A renderer enabled on an active game
// object holds a SceneHandle into it; nodes, world boxes and visibility bytes are parallel arrays
// so culling walks contiguous boxes. When the level carries baked occlusion data, handles
// 0 .. n-1 are exactly the data's n objects in its order (placeholders where a renderer is
// missing) and every other renderer follows. The table also owns the global intermediate-renderer
// list, emptied at the end of every frame.
//
// Visibility byte per handle: bit 0 visible in the frame being rendered, bit 1 visible in the
// previous frame, bit 2 became-visible already sent.
//
// While locked (code iterates the table and calls scripts) removals are deferred and additions
// refused. Main thread only.
class RendererScene
{
public:
    RendererScene();
    ~RendererScene();

    // -1 while locked. Otherwise appends a node for the renderer (its world box and layer) with a
    // zero visibility byte and returns its handle.
    SceneHandle AddRenderer(BaseRenderer* renderer);
    // Logs "Invalid SceneHandle" and returns null for a handle out of range. Locked: defers the
    // removal (the node is marked pending, culling skips it) and returns the renderer. A static
    // occlusion slot becomes a placeholder. Otherwise the last node moves into the freed slot (its
    // renderer learns its new handle) and the arrays shrink by one.
    BaseRenderer* RemoveRenderer(SceneHandle handle);

    // Recomputes the world box of every dirty handle, then empties the dirty list.
    void UpdateDirtyBounds();
    // Pushes the handle on the dirty list unless its node is marked dirty already.
    void MarkBoundsDirty(SceneHandle handle);
    // Marks the visible indices of a cull (static part and dynamic part) and sends became-visible,
    // with the table locked, to every handle visible now and not notified yet.
    void SetVisible(const int* staticVisible, int staticCount, const int* dynamicVisible, int dynamicCount);
    // Start of a rendered frame: became-invisible to every handle visible in the previous frame and
    // not in this one (with the table locked); then every byte becomes "visible in the previous
    // frame" = "visible in this frame". Pending removals are applied afterwards.
    void NotifyBecameInvisible();
    // End of every frame: empties the frame list and applies pending removals.
    void ClearFrameList();
    // Sorts the pending handles and removes them from the highest down, then empties the list.
    void ApplyPendingRemovals();

    // The scene settings' occlusion data changed: drop the occlusion state and rebuild before the
    // next screen camera.
    void SetOcclusionDataChanged();
    void RebuildIfNeeded();
    void RebuildOcclusionLayout();
    void ClearOcclusionData();
    bool NeedsRebuild() const { return m_NeedsRebuild; }

    void Lock() { ++m_LockCount; }
    void Unlock() { --m_LockCount; }
    bool IsLocked() const { return m_LockCount > 0; }

    // Culling accessors.
    int GetRendererCount() const { return (int)m_Nodes.size(); }
    int GetStaticCount() const;
    int GetDynamicCount() const { return GetRendererCount() - GetStaticCount(); }
    SceneNode* GetNodes() { return m_Nodes.data(); }
    const SceneNode* GetNodes() const { return m_Nodes.data(); }
    AABB* GetBounds() { return m_Bounds.data(); }
    const AABB* GetBounds() const { return m_Bounds.data(); }
    const SceneNode* GetDynamicNodes() const { return m_Nodes.data() + GetStaticCount(); }
    const AABB* GetDynamicBounds() const { return m_Bounds.data() + GetStaticCount(); }
    SceneNode& GetNode(SceneHandle handle) { return m_Nodes[handle]; }
    uint8_t GetVisibility(SceneHandle handle) const { return m_Visibility[handle]; }
    bool IsPendingRemoval() const { return !m_PendingRemoval.empty(); }
    int GetPendingRemovalCount() const { return (int)m_PendingRemoval.size(); }
    const OcclusionData* GetStaticOcclusionData() const { return m_StaticOcclusionData; }
    const OcclusionData* GetDynamicOcclusionData() const { return m_DynamicOcclusionData; }
    OcclusionQuery* GetOcclusionQuery() const { return m_OcclusionQuery; }
    IntermediateRendererList& GetFrameList() { return m_FrameList; }

private:
    void MoveNode(int from, int to);
    void SwapNodes(int a, int b);

    IntermediateRendererList m_FrameList;
    dynamic_array<int> m_PendingRemoval;
    dynamic_array<SceneNode> m_Nodes;
    dynamic_array<AABB> m_Bounds;
    dynamic_array<uint8_t> m_Visibility;
    dynamic_array<int> m_DirtyHandles;
    OcclusionQuery* m_OcclusionQuery;
    void* m_QueryMemory;
    uint8_t* m_GateStates;
    const OcclusionData* m_StaticOcclusionData;
    const OcclusionData* m_DynamicOcclusionData;
    int m_LockCount;
    bool m_NeedsRebuild;
};

// Null before SceneSettings' class initialisation and after its clean-up.
RendererScene* GetRendererScenePtr();
RendererScene& GetRendererScene();
void CreateRendererScene();
void DestroyRendererScene();

// Locks the renderer scene for the scope.
class RendererSceneLock
{
public:
    explicit RendererSceneLock(RendererScene& scene) : m_Scene(scene) { m_Scene.Lock(); }
    ~RendererSceneLock() { m_Scene.Unlock(); }

private:
    RendererScene& m_Scene;
};

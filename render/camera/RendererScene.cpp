/*
 * Keeps the scene's renderers in three parallel arrays (node, bounds, visibility) indexed by
 * handle, and tells renderers when they become visible or invisible. While occlusion data is
 * bound, handles below its object count equal the data's object indices, with empty placeholders
 * where no renderer matches, and other renderers follow. Removing a renderer above that range
 * moves the last slot into the hole, so handles can change and the moved renderer is told its new
 * one. Under a lock, adds are refused and removals are queued until ApplyPendingRemovals runs
 * unlocked.
 */
#include "render/camera/RendererScene.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "core/ClassRegistry.h"
#include "core/Object.h"
#include "foundation/Log.h"
#include "foundation/Memory.h"
#include "platform/occlusion/OcclusionLibrary.h"
#include "render/misc/SceneSettings.h"
#include "render/renderers/Renderer.h"

namespace
{
RendererScene* g_RendererScene = nullptr;

void TellNewHandle(BaseRenderer* renderer, SceneHandle handle)
{
    // Only scene renderers are in the table; intermediate renderers live in their own lists.
    if (renderer != nullptr)
        static_cast<Renderer*>(renderer)->SetSceneHandle(handle);
}
}

RendererScene* GetRendererScenePtr()
{
    return g_RendererScene;
}

RendererScene& GetRendererScene()
{
    // Valid only between CreateRendererScene and DestroyRendererScene; use GetRendererScenePtr
    // where the scene may be absent.
    return *g_RendererScene;
}

void CreateRendererScene()
{
    if (g_RendererScene == nullptr)
        g_RendererScene = new RendererScene();
}

void DestroyRendererScene()
{
    delete g_RendererScene;
    g_RendererScene = nullptr;
}

RendererScene::RendererScene()
    : m_FrameList(kMemDynamicArray), m_PendingRemoval(kMemDynamicArray), m_Nodes(kMemDynamicArray),
      m_Bounds(kMemDynamicArray), m_Visibility(kMemDynamicArray), m_DirtyHandles(kMemDynamicArray),
      m_OcclusionQuery(nullptr), m_QueryMemory(nullptr), m_GateStates(nullptr), m_StaticOcclusionData(nullptr),
      m_DynamicOcclusionData(nullptr), m_LockCount(0), m_NeedsRebuild(false)
{
}

RendererScene::~RendererScene()
{
    m_FrameList.Clear(0);
    ClearOcclusionData();
}

int RendererScene::GetStaticCount() const
{
    return m_StaticOcclusionData != nullptr ? OcclusionGetObjectCount(m_StaticOcclusionData) : 0;
}

SceneHandle RendererScene::AddRenderer(BaseRenderer* renderer)
{
    // Appending could reallocate the arrays under a walk in progress, so the add is refused and
    // the caller must cope with an invalid handle.
    if (IsLocked())
        return kInvalidSceneHandle;
    SceneNode node;
    node.renderer = renderer;
    node.layer = renderer->GetLayer();
    const SceneHandle handle = (SceneHandle)m_Nodes.size();
    m_Nodes.push_back(node);
    m_Bounds.push_back(renderer->GetWorldAABB());
    m_Visibility.push_back(0);
    return handle;
}

void RendererScene::MoveNode(int from, int to)
{
    m_Nodes[to] = m_Nodes[from];
    m_Bounds[to] = m_Bounds[from];
    m_Visibility[to] = m_Visibility[from] != 0 ? 1 : 0;
}

BaseRenderer* RendererScene::RemoveRenderer(SceneHandle handle)
{
    if (handle < 0 || handle >= GetRendererCount())
    {
        LogMessage("Invalid SceneHandle", 0, "", 0, kLogModeError, 0, 0);
        return nullptr;
    }
    SceneNode& node = m_Nodes[handle];
    BaseRenderer* renderer = node.renderer;
    if (IsLocked())
    {
        // The renderer is going away (often destroyed right after): its node forgets it at once,
        // so nothing reached through the node while the table stays locked is a freed renderer.
        if (!node.pendingRemoval)
            m_PendingRemoval.push_back(handle);
        node.pendingRemoval = 1;
        node.renderer = nullptr;
        m_Visibility[handle] = 0;
        return renderer;
    }
    // A static slot is emptied but stays in place, because its handle has to go on matching the
    // occlusion data's object index.
    if (handle < GetStaticCount())
    {
        node.renderer = nullptr;
        node.boundsDirty = 0;
        node.pendingRemoval = 0;
        m_Visibility[handle] = 0;
        return renderer;
    }
    // The last node always takes the freed slot, a placeholder as well as a renderer, so no slot
    // keeps the removed renderer.
    const int last = GetRendererCount() - 1;
    if (handle != last)
    {
        MoveNode(last, handle);
        // The entry queued under the old handle no longer leads to this node, so the new handle is
        // queued; otherwise its bounds would stay stale.
        if (m_Nodes[handle].boundsDirty)
            m_DirtyHandles.push_back(handle);
        // A queued removal has to follow its node to the new slot.
        if (m_Nodes[handle].pendingRemoval)
            std::replace(m_PendingRemoval.begin(), m_PendingRemoval.end(), last, (int)handle);
        TellNewHandle(m_Nodes[handle].renderer, handle);
    }
    m_Nodes.pop_back();
    m_Bounds.pop_back();
    m_Visibility.pop_back();
    return renderer;
}

void RendererScene::MarkBoundsDirty(SceneHandle handle)
{
    // The flag keeps a handle from being queued again while its update is still outstanding.
    if (handle < 0 || handle >= GetRendererCount() || m_Nodes[handle].boundsDirty)
        return;
    m_Nodes[handle].boundsDirty = 1;
    m_DirtyHandles.push_back(handle);
}

void RendererScene::UpdateDirtyBounds()
{
    for (int handle : m_DirtyHandles)
    {
        // The table may have shrunk since the handle was queued.
        if (handle >= GetRendererCount())
            continue;
        SceneNode& node = m_Nodes[handle];
        if (!node.boundsDirty)
            continue;
        if (node.renderer != nullptr)
            m_Bounds[handle] = node.renderer->GetWorldAABB();
        node.boundsDirty = 0;
    }
    m_DirtyHandles.clear();
}

void RendererScene::SetVisible(const int* staticVisible, int staticCount, const int* dynamicVisible, int dynamicCount)
{
    // Dynamic indices count from the end of the static part: with 100 static slots, dynamic index
    // 3 is handle 103.
    const int offset = GetStaticCount();
    for (int i = 0; i < staticCount; ++i)
        m_Visibility[staticVisible[i]] |= 1;
    for (int i = 0; i < dynamicCount; ++i)
        m_Visibility[offset + dynamicVisible[i]] |= 1;

    RendererSceneLock lock(*this);
    // Handles at and above the length at the start are none of this cull's.
    const int count = GetRendererCount();
    for (int handle = 0; handle < count; ++handle)
    {
        // Bit 1 means seen since the last NotifyBecameInvisible, bit 2 seen in the period before,
        // and bit 4 already handled here. Exactly 1 is therefore newly visible: a second camera's
        // cull finds 5 and a renderer seen before finds 3, and neither sends the message again.
        if (m_Visibility[handle] != 1)
            continue;
        m_Visibility[handle] |= 4;
        if (BaseRenderer* renderer = m_Nodes[handle].renderer; renderer != nullptr && !m_Nodes[handle].pendingRemoval)
            renderer->BecameVisible();
    }
}

void RendererScene::NotifyBecameInvisible()
{
    {
        // Became-invisible handlers may destroy renderers: removals wait until the walk is done.
        RendererSceneLock lock(*this);
        const int count = GetRendererCount();
        for (int handle = 0; handle < count; ++handle)
        {
            uint8_t& visibility = m_Visibility[handle];
            // Exactly 2 means visible in the previous period but not in this one.
            if (visibility == 2)
            {
                BaseRenderer* renderer = m_Nodes[handle].renderer;
                if (renderer != nullptr && !m_Nodes[handle].pendingRemoval)
                    renderer->BecameInvisible();
            }
            // Moves "seen now" into "seen before" and drops the rest: 5 and 3 become 2, while 2
            // becomes 0, so the invisible message is sent once.
            visibility = (uint8_t)((visibility << 1) & 2);
        }
    }
    // Stands outside the inner block because it does nothing while the lock is held.
    ApplyPendingRemovals();
}

void RendererScene::ClearFrameList()
{
    m_FrameList.Clear(0);
    if (!IsLocked())
        ApplyPendingRemovals();
}

void RendererScene::ApplyPendingRemovals()
{
    if (m_PendingRemoval.empty() || IsLocked())
        return;
    dynamic_array<int> pending(kMemTempAlloc);
    // Taking the list over first leaves the member empty, so RemoveRenderer cannot alter the list
    // being walked.
    pending.swap(m_PendingRemoval);
    std::sort(pending.begin(), pending.end());
    // Highest handle first, because each removal may pull the last node down. With six dynamic
    // slots and 2 and 5 pending, removing 5 and then 2 works; starting with 2 would move node 5
    // into slot 2, and handle 5 would then be skipped as out of range.
    for (size_t i = pending.size(); i-- > 0;)
    {
        const int handle = pending[i];
        if (i + 1 < pending.size() && pending[i + 1] == handle)
            continue;
        if (handle >= GetRendererCount())
            continue;
        SceneNode& node = m_Nodes[handle];
        node.pendingRemoval = 0;
        // A renderer that was destroyed while the table was locked has cleared its node already.
        RemoveRenderer(handle);
    }
}

void RendererScene::SetOcclusionDataChanged()
{
    // The old data is let go at once, while the new layout waits for RebuildIfNeeded.
    ClearOcclusionData();
    m_NeedsRebuild = true;
}

void RendererScene::RebuildIfNeeded()
{
    if (!m_NeedsRebuild)
        return;
    m_NeedsRebuild = false;
    RebuildOcclusionLayout();
}

void RendererScene::ClearOcclusionData()
{
    // Cleared before the loop below: GetStaticCount then returns 0, so RemoveRenderer really takes
    // placeholders out instead of keeping them as static slots.
    m_StaticOcclusionData = nullptr;
    m_DynamicOcclusionData = nullptr;
    if (m_OcclusionQuery != nullptr)
    {
        // The query was built with placement new in m_QueryMemory, so it is destroyed explicitly
        // and the raw block freed afterwards.
        m_OcclusionQuery->~OcclusionQuery();
        QUARN_FREE(kMemRenderer, m_QueryMemory);
        m_OcclusionQuery = nullptr;
        m_QueryMemory = nullptr;
    }
    if (m_GateStates != nullptr)
    {
        QUARN_FREE(kMemRenderer, m_GateStates);
        m_GateStates = nullptr;
    }
    for (SceneNode& node : m_Nodes)
        node.staticOcclusionIndex = -1;
    // Slots cannot be removed under a lock, so the placeholders stay for now.
    if (IsLocked())
        return;
    for (int handle = 0; handle < GetRendererCount();)
    {
        if (m_Nodes[handle].renderer == nullptr)
            RemoveRenderer(handle);  // the slot is refilled: look at it again
        else
            ++handle;
    }
}

void RendererScene::SwapNodes(int a, int b)
{
    std::swap(m_Nodes[a], m_Nodes[b]);
    std::swap(m_Bounds[a], m_Bounds[b]);
    std::swap(m_Visibility[a], m_Visibility[b]);
    TellNewHandle(m_Nodes[a].renderer, a);
    TellNewHandle(m_Nodes[b].renderer, b);
}

void RendererScene::RebuildOcclusionLayout()
{
    // Done before any slot moves, because the dirty list holds handles and SwapNodes does not
    // update it.
    UpdateDirtyBounds();
    ClearOcclusionData();
    SceneSettings* settings = GetSceneSettingsPtr();
    const OcclusionData* data = settings != nullptr ? settings->GetOcclusionData() : nullptr;
    if (data == nullptr)
        return;

    const int objectCount = OcclusionGetObjectCount(data);
    const dynamic_array<PPtr<Renderer>>& objects = settings->GetPVSObjectsArray();
    for (int i = 0; i < objectCount; ++i)
    {
        const int user = OcclusionGetObjectUserIndex(data, i);
        Renderer* renderer = nullptr;
        if (user >= 0 && user < (int)objects.size())
        {
            Object* object = FindObjectInIDMap(objects[user].GetInstanceID());
            renderer = object != nullptr && IsDerivedFrom(object->GetClassID(), Renderer::kClassID)
                           ? static_cast<Renderer*>(object)
                           : nullptr;
        }
        const SceneHandle handle = renderer != nullptr ? renderer->GetSceneHandle() : kInvalidSceneHandle;
        // Each renderer can stand for one object only. A missing renderer, one outside the table
        // or one already claimed gets a placeholder, so every index from 0 to objectCount - 1 has
        // exactly one new owner.
        if (handle >= 0 && handle < GetRendererCount() && m_Nodes[handle].staticOcclusionIndex == -1)
            m_Nodes[handle].staticOcclusionIndex = i;
        else
        {
            SceneNode placeholder;
            placeholder.staticOcclusionIndex = i;
            m_Nodes.push_back(placeholder);
            m_Bounds.push_back(AABB());
            m_Visibility.push_back(0);
        }
    }
    // Every node with static index i goes to handle i.
    for (int j = 0; j < GetRendererCount(); ++j)
    {
        // Each swap puts one node in its final slot, so the loop ends. With static indices 2, 0, 1
        // in slots 0 to 2, slot 0 swaps with 2 (giving 1, 0, 2) and then with 1 (giving 0, 1, 2).
        for (int s = m_Nodes[j].staticOcclusionIndex; s != -1 && s != j; s = m_Nodes[j].staticOcclusionIndex)
            SwapNodes(j, s);
    }
    // Set only after the sorting, since from here on GetStaticCount reports the static range and
    // handles below it must already match.
    m_StaticOcclusionData = data;
    m_QueryMemory = QUARN_MALLOC_ALIGNED(kMemRenderer, kOcclusionQueryMemory, 16);
    m_OcclusionQuery = new (m_QueryMemory) OcclusionQuery();
    m_OcclusionQuery->Bind(data);
    const size_t gateBytes = OcclusionGetGateStateSize(data);
    // With no gate bytes or no portals, m_GateStates stays null and the query is given no gate
    // states.
    if (gateBytes > 0 && !settings->GetPVSPortalsArray().empty())
    {
        m_GateStates = static_cast<uint8_t*>(QUARN_MALLOC(kMemRenderer, gateBytes));
        std::memset(m_GateStates, 0, gateBytes);  // all closed: portals are not part of this program
        m_OcclusionQuery->SetGateStates(m_GateStates);
    }
}

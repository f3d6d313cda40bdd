/*
 * Runs one camera's cull and owns the buffers that hold its result. InitLists has to run first,
 * because the cull functions write visible indices into the lists it sizes; CullScene then turns
 * those indices into VisibleNode entries. Script messages go out partway through and can move or
 * destroy renderers, so the code remembers slot positions instead of renderer pointers and
 * refreshes the transform information at the end. Light culling is reached through one hook table
 * shared by all culls.
 */
#include "render/camera/CullResults.h"

#include "core/Component.h"
#include "core/EngineMessages.h"
#include "foundation/Memory.h"
#include "render/camera/RendererScene.h"
#include "render/camera/SceneCulling.h"
#include "render/renderers/Renderer.h"

namespace
{
CullingLightHooks g_LightHooks;
}

CullingLightHooks& GetCullingLightHooks()
{
    return g_LightHooks;
}

CullResults::CullResults()
    : nodes(kMemTempAlloc), perObjectLightIndices(kMemTempAlloc), perObjectLightOffsets(kMemTempAlloc),
      shadowCastingLights(kMemDynamicArray), lodMasks(kMemTempAlloc), lodFades(kMemTempAlloc),
      treeSceneNodes(kMemDynamicArray), treeBoundingBoxes(kMemDynamicArray)
{
}

CullResults::~CullResults()
{
    // The hook is handed the whole object, so it runs before the lists below are freed.
    if ((culledLights != nullptr || shadowCullData != nullptr) && g_LightHooks.releaseLights != nullptr)
        g_LightHooks.releaseLights(*this);
    for (IndexList& list : visibleLists)
    {
        if (list.indices != nullptr)
            QUARN_FREE(kMemTempAlloc, list.indices);
        // IndexList has no destructor, so its buffer is freed by hand and the entry reset to drop
        // the stale pointer.
        list = IndexList();
    }
    if (occlusionIndices != nullptr)
        QUARN_FREE(kMemTempAlloc, occlusionIndices);
    if (occlusionWorkMemory != nullptr)
        QUARN_FREE(kMemTempAlloc, occlusionWorkMemory);
}

void CullResults::InitLists()
{
    for (int i = 0; i < kCullNodeArrayCount; ++i)
    {
        IndexList& list = visibleLists[i];
        const int count = sceneCullParameters.nodes[i].count;
        // Buffers only grow: with reservedSize 100, a count of 60 keeps the buffer and a count of
        // 150 replaces it. Old indices are not copied, since size restarts at 0. A fresh list with
        // count 0 keeps a null pointer.
        if (list.reservedSize < count)
        {
            if (list.indices != nullptr)
                QUARN_FREE(kMemTempAlloc, list.indices);
            list.indices = static_cast<int*>(QUARN_MALLOC_ALIGNED(kMemTempAlloc, sizeof(int) * (size_t)count, 16));
            list.reservedSize = count;
        }
        list.size = 0;
    }
    // This points into the object itself, so the parameters must not be used after this
    // CullResults is gone.
    sceneCullParameters.visibleLists = visibleLists;
}

namespace
{
// A node's position in the cull's arrays. Looking the renderer up again through it shows a removal
// as null, which a stored pointer could not.
struct NodeRef
{
    int array;
    int index;
};

BaseRenderer* RendererOf(const SceneCullParameters& params, const NodeRef& ref)
{
    return params.nodes[ref.array].nodes[ref.index].renderer;
}

// "OnWillRenderObject" with the scene locked. Each receiver is read from its scene node just before
// its message: a handler that destroys a renderer clears that renderer's node (the removal waits
// for the unlock), so a later receiver is never a freed renderer.
void SendWillRenderObject(const SceneCullParameters& params, const dynamic_array<NodeRef>& receivers)
{
    RendererScene* scene = GetRendererScenePtr();
    if (scene == nullptr)
        return;
    RendererSceneLock lock(*scene);
    for (const NodeRef& ref : receivers)
    {
        if (BaseRenderer* renderer = RendererOf(params, ref))
        {
            MessageData data;
            static_cast<Renderer*>(renderer)->SendMessage(kWillRenderObject, data);
        }
    }
}

// Copies each renderer's transform information into its visible node (refreshing it when dirty);
// renderers destroyed by the cull's script messages leave the list.
void RefreshVisibleNodes(CullResults& results, dynamic_array<NodeRef>& refs)
{
    // Survivors are packed to the front, in nodes and refs alike, so that both keep matching by
    // index. With three entries and the second renderer gone, entry 2 moves to slot 1 and kept
    // ends at 2.
    size_t kept = 0;
    for (size_t i = 0; i < results.nodes.size(); ++i)
    {
        BaseRenderer* renderer = RendererOf(results.sceneCullParameters, refs[i]);
        if (renderer == nullptr)
            continue;
        if (renderer->IsTransformOrBoundsDirty())
        {
            renderer->UpdateTransformInfo();
            renderer->ClearTransformDirty();
        }
        refs[kept] = refs[i];
        VisibleNode& node = results.nodes[kept++];
        // Fade and part come from entry i, because slot kept may still hold those of a dropped
        // entry.
        const float fade = results.nodes[i].lodFade;
        const int part = results.nodes[i].part;
        // The cast assigns the TransformInfo base alone; the other fields are set below.
        if (part == 0)
            static_cast<TransformInfo&>(node) = renderer->GetTransformInfo();
        else
            renderer->CopyPartTransformInfo(part, node);
        node.renderer = renderer;
        node.lodFade = fade;
        node.part = part;
    }
    results.nodes.resize_uninitialized(kept);
    refs.resize_uninitialized(kept);
}
}

void CullScene(CullResults& results)
{
    SceneCullParameters& params = results.sceneCullParameters;
    if (params.useOcclusionCulling)
        CullSceneWithOcclusion(params, results.visibleLists);
    else
        CullSceneWithPlanes(params, results.visibleLists);

    // Receivers are remembered before any script runs: a handler may destroy a renderer, which then
    // stays in its (locked) slot, marked pending.
    dynamic_array<NodeRef> willRender(kMemTempAlloc);
    dynamic_array<NodeRef> refs(kMemTempAlloc);
    int total = 0;
    for (const IndexList& list : results.visibleLists)
        total += list.size;
    results.nodes.reserve((size_t)total);
    refs.reserve((size_t)total);
    for (int a = 0; a < kCullNodeArrayCount; ++a)
    {
        const IndexList& list = results.visibleLists[a];
        const SceneNode* nodes = params.nodes[a].nodes;
        for (int i = 0; i < list.size; ++i)
        {
            const SceneNode& node = nodes[list.indices[i]];
            const NodeRef ref{a, list.indices[i]};
            refs.push_back(ref);
            // Intermediate and tree nodes are left out, as SendWillRenderObject casts its
            // receivers to Renderer.
            if (node.hasWillRenderObject && (a == kStaticRenderers || a == kDynamicRenderers))
                willRender.push_back(ref);
            VisibleNode& visible = results.nodes.emplace_back();
            visible.renderer = node.renderer;
            visible.part = node.part;
            // A node with a nonzero mask in group 2 takes lodFades[2]; a zero mask, or a group
            // number past the table's end, gives 0.999.
            visible.lodFade = node.lodIndexMask != 0 && node.lodGroup < (int)results.lodFades.size()
                                  ? results.lodFades[node.lodGroup]
                                  : kNoLODFade;
        }
    }

    if (params.cullLights && g_LightHooks.cullLights != nullptr)
    {
        RefreshVisibleNodes(results, refs);
        g_LightHooks.cullLights(results);
    }

    if (RendererScene* scene = GetRendererScenePtr())
        scene->SetVisible(results.visibleLists[kStaticRenderers].indices, results.visibleLists[kStaticRenderers].size,
                          results.visibleLists[kDynamicRenderers].indices,
                          results.visibleLists[kDynamicRenderers].size);
    SendWillRenderObject(params, willRender);
    // Needed even if the light step already refreshed the nodes, because the messages sent since
    // then may have moved or destroyed renderers.
    RefreshVisibleNodes(results, refs);
}

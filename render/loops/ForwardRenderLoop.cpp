/*
 * Draws a camera's render objects with forward lighting. PrepareForwardLoop picks each object's
 * subshader, lights and usable passes and sorts the passes; RenderForwardLoop then renders the
 * shadow maps those lights need, sets the camera up again and walks the sorted passes.
 * Neighbouring passes with an equal draw state go into one batch, while passes for additional
 * lights are drawn directly, once per light. Records, light blocks and passes are tied together by
 * object index and byte offset, so the object list must not change between the two steps. Shadow
 * keywords are global state: code that turns them on turns them off again.
 */
#include "render/loops/ForwardRenderLoop.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/ClassIDs.h"
#include "gfx/device/GfxDevice.h"
#include "gfx/material/Material.h"
#include "gfx/shader/RuntimeShader.h"
#include "gfx/shader/Shader.h"
#include "textures/LightmapSettings.h"
#include "textures/RenderTexture.h"
#include "textures/TempRenderTexturePool.h"
#include "player/QualitySettings.h"
#include "render/camera/Camera.h"
#include "render/camera/CameraManager.h"
#include "render/batching/BatchRenderer.h"
#include "render/camera/CullResults.h"
#include "render/lights/Light.h"
#include "render/lights/LightCulling.h"
#include "render/lights/LightSelection.h"
#include "render/lights/LightShaderSetup.h"
#include "render/lights/RenderSettings.h"
#include "render/renderers/Renderer.h"
#include "render/shadows/ShadowCullData.h"
#include "render/shadows/ShadowKeywords.h"
#include "render/shadows/ShadowMaps.h"

using namespace Glimmer;

namespace
{
// A missing shader counts as ID 0, so objects without one still have a fixed place in the sort
// instead of being dereferenced.
int ShaderID(const RenderObject& o) { return o.shader != nullptr ? o.shader->GetInstanceID() : 0; }
int ForwardMaterialID(const RenderObject& o) { return o.material != nullptr ? o.material->GetInstanceID() : 0; }

// The keys both orderings share after their leading keys; -1, 0 or 1.
int CompareTail(const RenderObject& oa, const RenderObject& ob, const ForwardPassEntry& a, const ForwardPassEntry& b)
{
    // The keys run from lightmap down to pass index so that passes with the same state end up as
    // neighbours, since RenderForwardLoop compares a pass only with the state set up before it.
    // Equal passes that are not adjacent would each be set up again.
    if (oa.lightmapIndex != ob.lightmapIndex)
        return oa.lightmapIndex < ob.lightmapIndex ? -1 : 1;
    // The larger batch index goes first, so with indices 3, 0 and 5 the order is 5, 3, 0, and
    // objects outside a static batch (index 0) follow those with positive indices.
    if (oa.staticBatchIndex != ob.staticBatchIndex)
        return oa.staticBatchIndex > ob.staticBatchIndex ? -1 : 1;
    // The batch indices are equal by now, so this key counts only for objects outside static
    // batches. Members of one static batch go straight on to shader and material.
    if (oa.staticBatchIndex == 0 && ob.staticBatchIndex == 0 && oa.materialIndex != ob.materialIndex)
        return oa.materialIndex < ob.materialIndex ? -1 : 1;
    if (ShaderID(oa) != ShaderID(ob))
        return ShaderID(oa) < ShaderID(ob) ? -1 : 1;
    if (ForwardMaterialID(oa) != ForwardMaterialID(ob))
        return ForwardMaterialID(oa) < ForwardMaterialID(ob) ? -1 : 1;
    // The low eight flag bits hold the pass index. Two entries of one object always differ here,
    // so 0 is returned only for entries of different objects, and the callers break that tie by
    // object index.
    const uint32_t pa = a.flags & 0xff, pb = b.flags & 0xff;
    if (pa != pb)
        return pa < pb ? -1 : 1;
    return 0;
}

// The order the last sort of one kind put its passes in (by their place as prepared). Objects come
// from the cull in the same order frame after frame, so unless something moved past another, this
// frame's passes in last frame's order are sorted already: one comparison a neighbour checks it,
// where a sort makes some five a pass. Both orderings are total (the object index breaks the last
// tie), so passes in order are the sort's only answer.
struct PassOrder
{
    // Bounds both the kept order and the stack copy in SortPasses, and keeps every index within a
    // uint16_t.
    static constexpr size_t kMaxPasses = 512;
    uint16_t order[kMaxPasses];
    // How many entries of order are valid. They always form a permutation of 0 to count - 1, which
    // is what lets SortPasses index the new passes with them after comparing nothing but the
    // count.
    size_t count = 0;
};

// Sorts the passes in place, trying the previous order first. The order is only a guess: it may
// come from another camera or other objects, in which case the check fails and a full sort
// replaces it.
template <class Less>
void SortPasses(dynamic_array<ForwardPassEntry>& passes, Less less, PassOrder& last)
{
    const size_t n = passes.size();
    if (n > PassOrder::kMaxPasses)
    {
        // Too many passes for the fixed arrays are sorted directly, and the kept order is dropped,
        // so the next smaller run starts with a full sort.
        last.count = 0;
        std::sort(passes.begin(), passes.end(), less);
        return;
    }
    ForwardPassEntry ordered[PassOrder::kMaxPasses];
    bool sorted = false;
    // With a kept order of 2, 0, 1 and three passes, ordered becomes passes[2], passes[0],
    // passes[1], and two neighbour comparisons decide whether that is already the answer. A
    // different count would leave passes out or index past the end, so it goes to the full sort.
    if (last.count == n)
    {
        for (size_t i = 0; i < n; ++i)
            ordered[i] = passes[last.order[i]];
        sorted = std::is_sorted(ordered, ordered + n, less);
    }
    if (!sorted)
    {
        // The sort moves two-byte indices and not the entries, which gives both the sorted passes
        // and the order to try next time. The passes themselves must stay unmoved until ordered
        // has been filled from them.
        for (size_t i = 0; i < n; ++i)
            last.order[i] = (uint16_t)i;
        std::sort(last.order, last.order + n,
                  [&](uint16_t a, uint16_t b) { return less(passes[a], passes[b]); });
        last.count = n;
        for (size_t i = 0; i < n; ++i)
            ordered[i] = passes[last.order[i]];
    }
    std::copy(ordered, ordered + n, passes.begin());
}

// Puts the entries flagged as their object's first used pass ahead of the others; entries of the
// same kind compare as 0 and leave the choice to the next key.
int CompareFirstPass(const ForwardPassEntry& a, const ForwardPassEntry& b)
{
    const bool fa = (a.flags & kForwardPassFirst) != 0, fb = (b.flags & kForwardPassFirst) != 0;
    return fa == fb ? 0 : (fa ? -1 : 1);
}

// Gathers what the light selection needs from a visible node; a node without a renderer is treated
// as being on layer 0.
LightSelectionObject SelectionObjectOf(const VisibleNode& node)
{
    LightSelectionObject object;
    object.worldBounds = node.worldAABB;
    object.localBounds = node.localAABB;
    object.inverseScale = node.invScale;
    object.layer = node.renderer != nullptr ? node.renderer->GetLayer() : 0;
    return object;
}

bool HasRGBMLightmaps();

// Accepts null because an object's block may have no main light. The light must both have visible
// shadows in this cull and a shadow type other than 0.
bool CastsShadows(const CulledLight* light)
{
    return light != nullptr && light->shadowsVisible && light->light->GetShadows().m_Type != 0;
}

void Grow(MinMaxAABB& bounds, const AABB& box)
{
    bounds.Encapsulate(box.GetMin());
    bounds.Encapsulate(box.GetMax());
}

// A receiver of the run's shadows: its box grows the bounds of the lights whose shadows it takes.
void AddShadowReceiver(ForwardPreparation& out, const ObjectLightBlock& block, const AABB& box, bool addUsesShadows,
                       const ShadowCullData& data)
{
    if (CastsShadows(block.mainLight))
    {
        // A run has one main shadow light: the first shadow-casting main light met in object
        // order. Objects whose main light is another one do not grow these bounds, and
        // SetupForwardPassLights later draws them without main shadows.
        if (out.mainShadowLight == nullptr)
            out.mainShadowLight = block.mainLight;
        if (block.mainLight == out.mainShadowLight)
            Grow(out.mainLightReceiverBounds, box);
    }
    // Additional lights need shadow maps only if the subshader's additional pass samples them;
    // otherwise the maps would be rendered for nothing.
    if (!addUsesShadows)
        return;
    const CulledLight* const* lights = block.GetLights();
    for (int k = 0; k < block.pixelLightCount; ++k)
    {
        const CulledLight* light = lights[k];
        if (!CastsShadows(light))
            continue;
        // Each light has at most one record, so a light shared by several receivers gets one map
        // that covers all their boxes.
        ShadowLightRecord* record = nullptr;
        for (ShadowLightRecord& r : out.shadowLights)
            if (r.light == light)
                record = &r;
        if (record != nullptr)
        {
            Grow(record->bounds, box);
            continue;
        }
        // A light with a position is left out when even its near edge lies beyond the shadow
        // distance. With a shadow distance of 50 and a range of 10, a light 65 ahead starts at 55
        // and is skipped, while one 55 ahead starts at 45 and is kept. The test uses nothing of
        // the receiver, so every receiver gets the same answer for a light. Directional lights
        // have no such edge and skip the test.
        if (light->type != kLightDirectionalType)
        {
            const Light& l = *light->light;
            const float along = Dot(l.GetWorldPosition() - data.eyePos, data.viewDir);
            if (data.shadowDistance < along - l.GetRange())
                continue;
        }
        ShadowLightRecord& added = out.shadowLights.emplace_back();
        added.light = light;
        // The map stays null until RenderLightShadowMap fills it, and DrawForwardAddLights ignores
        // records whose map is null.
        added.map = nullptr;
        added.matrix.SetIdentity();
        // The bounds must be initialised before the first box is added, since growing only ever
        // extends what is there.
        added.bounds.Init();
        Grow(added.bounds, box);
    }
}

MinMaxAABB Widened(const MinMaxAABB& bounds)
{
    const Vector3f d(0.01f, 0.01f, 0.01f);
    return MinMaxAABB(bounds.GetMin() - d, bounds.GetMax() + d);
}

// One light's map into the record; keywords off afterwards (this device collects no screen-space
// shadows, so receivers sample the map itself).
void RenderLightShadowMap(ShadowLightRecord& record, ShadowRenderData& rendering, bool softShadows,
                          const Matrix4x4f& view)
{
    const Light& light = *record.light->light;
    // The keywords must match this light before its map is drawn and are cleared afterwards, so
    // one light's shadow variant does not carry over into the next map or into the scene passes.
    SetShadowsKeywords(light.GetType(), light.GetShadows().m_Type, false, softShadows);
    // Set again for every map, so each one starts from the camera's view whatever the previous map
    // left on the device.
    GetGfxDevice().SetViewMatrix(view);
    Matrix4x4f matrices[4];
    const MinMaxAABB bounds = Widened(record.bounds);
    record.map = RenderShadowMap(rendering, *record.light, bounds, matrices);
    // Up to four matrices can come back, but receivers in this loop are given only the first.
    record.matrix = matrices[0];
    SetNoShadowsKeywords();
}
}  // namespace

// Opaque order: within a queue all first passes come before any further pass, so every object's
// base pass is drawn before additional lights are added. State keys come before distance, which
// makes batches longer at the cost of strict depth order.
bool ForwardOpaqueLess::operator()(const ForwardPassEntry& a, const ForwardPassEntry& b) const
{
    const RenderObject& oa = objects[a.objectIndex];
    const RenderObject& ob = objects[b.objectIndex];
    if (int c = CompareSortingAndQueue(oa, ob))
        return c < 0;
    if (int c = CompareFirstPass(a, b))
        return c < 0;
    if (int c = CompareTail(oa, ob, a, b))
        return c < 0;
    // The larger sortDistance goes first here; the transparent ordering uses the opposite
    // direction.
    if (oa.sortDistance != ob.sortDistance)
        return oa.sortDistance > ob.sortDistance;
    return a.objectIndex < b.objectIndex;
}

// Transparent order: distance comes right after the queue, because blending depends on drawing
// order. An object's passes therefore stay together unless another object has exactly the same
// distance; only then do first passes and state keys decide.
bool ForwardTransparentLess::operator()(const ForwardPassEntry& a, const ForwardPassEntry& b) const
{
    const RenderObject& oa = objects[a.objectIndex];
    const RenderObject& ob = objects[b.objectIndex];
    if (int c = CompareSortingAndQueue(oa, ob))
        return c < 0;
    if (oa.sortDistance != ob.sortDistance)
        return oa.sortDistance < ob.sortDistance;
    if (int c = CompareFirstPass(a, b))
        return c < 0;
    if (int c = CompareTail(oa, ob, a, b))
        return c < 0;
    return a.objectIndex < b.objectIndex;
}

// Decides whether one pass of the chosen subshader is drawn. PrepareForwardLoop calls it twice per
// pass, once to count and once to add entries, so it must give the same answer for the same
// arguments.
bool IsForwardPassUsed(uint32_t qualityOptions, uint32_t requiredOptions, int lightMode, bool lightmapped,
                       bool rgbmLightmaps, bool vertexLitFallback, bool hasAdditionalPixelLights)
{
    // Every option bit the pass requires must be on. A pass requiring 1 is dropped when the
    // quality options are 0, and a pass requiring 0 always gets through.
    if ((requiredOptions & ~qualityOptions) != 0)
        return false;
    if (vertexLitFallback)
    {
        // In the vertex-lit fallback the three vertex modes exclude one another, so an object gets
        // the plain, the lightmapped or the RGBM variant and never two of them.
        switch (lightMode)
        {
        case kLightModeAlways: return true;
        case kLightModeVertex: return !lightmapped;
        case kLightModeVertexLM: return lightmapped && !rgbmLightmaps;
        case kLightModeVertexLMRGBM: return lightmapped && rgbmLightmaps;
        default: return false;
        }
    }
    switch (lightMode)
    {
    case kLightModeAlways:
    case kLightModeForwardBase: return true;
    // Without additional pixel lights this pass would be drawn zero times, yet its entry would
    // still mark the object as multi-pass and keep it out of batches.
    case kLightModeForwardAdd: return hasAdditionalPixelLights;
    default: return false;
    }
}

// Fills out from scratch for one run. Every object gets a record, even one that draws nothing, so
// records can be indexed by object index; only passes are filtered and reordered.
void PrepareForwardLoop(CameraRenderLoop& context, RenderObjectList& objects, bool isOpaque,
                        const CulledLightList* activeLights, ForwardPreparation& out)
{
    QualitySettings* quality = GetQualitySettingsPtr();
    const int pixelLightCount = quality != nullptr ? quality->GetCurrent().pixelLightCount : 4;
    const bool rgbmLightmaps = HasRGBMLightmaps();
    // Bit 0 is the only option this loop can offer, so a pass requiring any other bit is never
    // drawn by it.
    const uint32_t qualityOptions = IsSoftVegetationEnabled() ? 1u : 0u;
    const size_t count = objects.size();
    out.records.clear();
    out.passes.clear();
    out.lightData.clear();
    out.records.reserve(count);
    out.passes.reserve(count);
    out.lightData.reserve(count * sizeof(ObjectLightBlock));
    out.mainShadowLight = nullptr;
    out.mainLightReceiverBounds.Init();
    out.shadowLights.clear();
    const ShadowCullData* shadowData = context.shadowCullData;
    // Shadows are gathered for opaque runs only. For a transparent run the shadow lights stay
    // empty, and RenderForwardShadowMaps then returns false without rendering.
    const bool shadowsOn = isOpaque && shadowData != nullptr && quality != nullptr && IsShadowRenderingSupported() &&
                           quality->GetCurrent().shadows != 0 && quality->GetCurrentShadowDistance() > 0.0f;

    RenderSettings* settings = GetRenderSettingsPtr();
    LightmapSettings* lightmaps = GetLightmapSettingsPtr();
    ForwardLightOptions options;
    options.ambient = settings != nullptr ? settings->GetAmbientLightInActiveSpace() : ColorRGBAf(0, 0, 0, 0);
    options.dualLightmaps = lightmaps != nullptr && lightmaps->GetLightmapsMode() == 1;
    options.pixelLightCount = pixelLightCount;
    static const CulledLightList s_NoLights;
    const CulledLightList& lights = activeLights != nullptr ? *activeLights : s_NoLights;
    const CullResults* results = context.cullResults;

    for (size_t i = 0; i < count; ++i)
    {
        const RenderObject& object = objects[i];
        const VisibleNode& node = *object.visibleNode;
        // An index of 254 or more means the object has no lightmap of its own.
        const bool lightmapped = object.lightmapIndex < 254;
        ForwardObjectRecord& record = out.records.emplace_back();
        record.inverseScale = node.invScale;
        record.lodFade = node.lodFade;
        record.subShader = -1;
        record.lightOffset = 0;

        RuntimeShader* runtime = object.shader != nullptr ? object.shader->GetShaderLabShader() : nullptr;
        // The record has already been added with subShader -1, so skipping the object here keeps
        // the later records aligned with their objects.
        if (runtime == nullptr)
            continue;
        int subShader = object.subShaderIndex;
        bool vertexLitFallback = false;
        // A subshader already chosen for the object wins, then the shader's forward one, then a
        // vertex-lit one. The last choice also switches the pass filter and the light selection to
        // vertex-lit rules.
        if (subShader == -1)
            subShader = runtime->GetPathSubShader(Glimmer::kRenderPathForward);
        if (subShader == -1)
        {
            subShader = runtime->GetPathSubShader(lightmapped ? Glimmer::kRenderPathVertexLitLightmaps : Glimmer::kRenderPathVertexLit);
            vertexLitFallback = true;
        }
        if (subShader == -1)
            continue;
        const SubShader& sub = runtime->GetSubShader(subShader);
        record.subShader = subShader;
        // Kept as a byte offset because lightData grows with each object and may move; a pointer
        // stored now could dangle. It has to be read before SelectForwardLights appends the block.
        record.lightOffset = (uint32_t)out.lightData.size();

        options.lightmapped = lightmapped;
        options.vertexLitFallback = vertexLitFallback;
        // A subshader without an additional-light pass could not draw extra pixel lights, so the
        // selection is told not to hand any out.
        options.noPixelLights = !vertexLitFallback && !sub.HasForwardAdd();
        const int* indices = nullptr;
        int indexCount = 0;
        if (results != nullptr)
            GetObjectLightIndices(*results, node, indices, indexCount);
        SelectForwardLights(out.lightData, indices, indexCount, lights, SelectionObjectOf(node), options);
        // Valid only until the next object's block is appended, so it is used within this
        // iteration and not stored.
        const ObjectLightBlock& block = *reinterpret_cast<const ObjectLightBlock*>(out.lightData.data() + record.lightOffset);
        const bool additional = block.pixelLightCount != 0;
        if (shadowsOn && node.renderer->GetReceiveShadows() && IsObjectWithinShadowRange(*shadowData, node.worldAABB))
            AddShadowReceiver(out, block, node.worldAABB, sub.ForwardAddUsesShadows(), *shadowData);

        int used = 0;
        // Counts no further than two, as all that matters is whether the object has more than one
        // used pass.
        for (int j = 0; j < sub.GetPassCount() && used < 2; ++j)
        {
            const int info = sub.GetPass(j)->GetLightModeInfo();
            used += IsForwardPassUsed(qualityOptions, info & 0xffff, (info >> 16) & 0xff, lightmapped, rgbmLightmaps,
                                      vertexLitFallback, additional);
        }
        bool first = true;
        for (int j = 0; j < sub.GetPassCount(); ++j)
        {
            // The low 16 bits are the options the pass requires and the next eight its light mode.
            const int info = sub.GetPass(j)->GetLightModeInfo();
            const int mode = (info >> 16) & 0xff;
            if (!IsForwardPassUsed(qualityOptions, info & 0xffff, mode, lightmapped, rgbmLightmaps, vertexLitFallback,
                                   additional))
                continue;
            ForwardPassEntry& entry = out.passes.emplace_back();
            entry.objectIndex = (uint32_t)i;
            // Bits 0 to 7 hold the pass index and bits 8 to 15 the light mode. Pass 2 in mode 4,
            // for instance, gives 0x402 before the multi and first flags are added.
            // RenderForwardLoop and CompareTail unpack the same layout, so a change here must be
            // made there too.
            entry.flags = (uint32_t)j | ((uint32_t)mode << 8) | (used > 1 ? (uint32_t)kForwardPassMulti : 0u) |
                          (first ? (uint32_t)kForwardPassFirst : 0u);
            first = false;
        }
    }
    // One kept order per ordering, as the two kinds of run would otherwise overwrite each other's,
    // and one per thread so no lock is needed.
    thread_local PassOrder s_OpaqueOrder, s_TransparentOrder;
    if (isOpaque)
        SortPasses(out.passes, ForwardOpaqueLess{objects.data()}, s_OpaqueOrder);
    else
        SortPasses(out.passes, ForwardTransparentLess{objects.data()}, s_TransparentOrder);
}

namespace
{
bool HasRGBMLightmaps()
{
    // The OpenGL ES 2.0 device keeps RGBM lightmaps off.
    return false;
}

// Runs the renderables up to a queue and leaves the cursor behind the last one, so successive
// calls on the same cursor never run one twice. The map is sorted by queue, so the first key past
// the limit ends the call.
void InvokeRenderables(std::multimap<int, Renderable*>::const_iterator& cursor,
                       const std::multimap<int, Renderable*>& map, int upTo, bool inclusive, const CullResults& results)
{
    while (cursor != map.end() && (inclusive ? cursor->first <= upTo : cursor->first < upTo))
    {
        cursor->second->RenderRenderable(results);
        ++cursor;
    }
}

void DrawObject(const RenderObject& object, const ChannelAssigns& channels)
{
    const VisibleNode& node = *object.visibleNode;
    SetObjectMatrix(node.worldMatrix, node.transformType);
    node.renderer->RenderListed(node.part, object.subsetIndex, channels);
}

// The state of the pass being collected; a pass with an equal state joins the batch without
// setting anything up again.
struct ForwardDrawState
{
    int rendererType = -1;
    int transformType = -1;
    float inverseScale = -1.0f;
    float lodFade = -1.0f;
    const Material* material = nullptr;
    const Shader* shader = nullptr;
    int subShader = -1;
    int lightMode = 10;
    int passIndex = -1;
    const ObjectLightBlock* lightBlock = nullptr;
    bool receivesShadows = false;
    int lightmapIndex = -1;
    Vector4f lightmapScaleOffset = Vector4f(0, 0, 0, 0);
    uint32_t propertyBlockHash = 0;

    bool Equals(const ForwardDrawState& o) const
    {
        // This has to precede the null check below, which would otherwise make an empty state
        // unequal even to itself.
        if (this == &o)
            return true;
        if (rendererType != o.rendererType || transformType != o.transformType || material != o.material ||
            shader != o.shader)
            return false;
        // A default state has no light block and so equals no real pass. RenderForwardLoop relies
        // on this at its start and to force a new setup after additional lights.
        if (lightBlock == nullptr || o.lightBlock == nullptr)
            return false;
        const ObjectLightBlock& a = *lightBlock;
        const ObjectLightBlock& b = *o.lightBlock;
        if (a.mainLight != b.mainLight || a.vertexLightCount != b.vertexLightCount ||
            a.pixelLightCount != b.pixelLightCount)
            return false;
        // The list is compared in order across pixel and vertex lights together, so the same
        // lights in another order part the batch.
        const int lightCount = a.pixelLightCount + a.vertexLightCount;
        for (int i = 0; i < lightCount; ++i)
            if (a.GetLights()[i] != b.GetLights()[i])
                return false;
        // Compared bit for bit, so the slightest difference in probe lighting parts two objects.
        if (std::memcmp(a.sh, b.sh, sizeof(a.sh)) != 0)
            return false;
        if (std::fabs(a.pixelFade - b.pixelFade) >= 1e-6f || std::fabs(a.vertexFade - b.vertexFade) >= 1e-6f)
            return false;
        if (subShader != o.subShader || lightMode != o.lightMode || passIndex != o.passIndex)
            return false;
        // LOD fade has a coarse tolerance of one sixteenth: 0.50 and 0.55 can share a batch, 0.50
        // and 0.57 cannot. The scale must match almost exactly.
        if (std::fabs(inverseScale - o.inverseScale) >= 1e-6f || std::fabs(lodFade - o.lodFade) >= 0.0625f)
            return false;
        return receivesShadows == o.receivesShadows && lightmapIndex == o.lightmapIndex &&
               lightmapScaleOffset == o.lightmapScaleOffset && propertyBlockHash == o.propertyBlockHash;
    }
};
}  // namespace

// The draw's phases: the run's shadow maps, each pass's state, the additional lights' passes, the
// other passes' lights and lightmaps, and the maps given back.

// The shadow maps of the run: the main light's (the screen's map when the camera has one) into
// mainShadow, which keeps no light without a map, and every other shadowed light's into its record.
// Whether any shadows were rendered.
static inline bool RenderForwardShadowMaps(ForwardPreparation& prep, const ShadowCullData* shadowData,
                                           RenderTexture* screenShadowMap, bool softShadows,
                                           const Matrix4x4f& worldToCamera, ShadowLightRecord& mainShadow)
{
    if (shadowData == nullptr || (prep.mainShadowLight == nullptr && prep.shadowLights.empty()))
        return false;
    ShadowRenderData rendering(*shadowData);
    if (prep.mainShadowLight != nullptr)
    {
        if (screenShadowMap != nullptr)
            mainShadow.map = screenShadowMap;
        else
        {
            mainShadow.light = prep.mainShadowLight;
            mainShadow.bounds = prep.mainLightReceiverBounds;
            RenderLightShadowMap(mainShadow, rendering, softShadows, worldToCamera);
        }
        mainShadow.light = prep.mainShadowLight;
        // Clearing the light when no map came back makes the caller's single test of
        // mainShadow.light enough; no receiver then tries to sample a missing map.
        if (mainShadow.map == nullptr)
            mainShadow.light = nullptr;
    }
    for (ShadowLightRecord& record : prep.shadowLights)
        RenderLightShadowMap(record, rendering, softShadows, worldToCamera);
    return true;
}

// The state one pass of an object draws with; whether it receives the run's shadows is in
// receivesShadows.
static inline void ForwardDrawStateOf(ForwardDrawState& next, const RenderObject& object,
                                      const ForwardObjectRecord& record, const ObjectLightBlock& block,
                                      int passIndex, int lightMode, bool shadowsRendered,
                                      const ShadowCullData* shadowData, const Vector4f& noScaleOffset)
{
    const VisibleNode& node = *object.visibleNode;
    BaseRenderer* renderer = node.renderer;
    const bool staticBatched = object.staticBatchIndex != 0;
    next.rendererType = renderer->GetRendererType();
    next.transformType = node.transformType;
    next.inverseScale = record.inverseScale;
    next.lodFade = record.lodFade;
    next.material = object.material;
    next.shader = object.shader;
    next.subShader = record.subShader;
    next.lightMode = lightMode;
    next.passIndex = passIndex;
    next.lightBlock = &block;
    // shadowsRendered is true only when shadowData is not null, so its place at the front guards
    // the dereference.
    next.receivesShadows = shadowsRendered && renderer->GetReceiveShadows() &&
                           IsObjectWithinShadowRange(*shadowData, node.worldAABB);
    next.lightmapIndex = object.lightmapIndex;
    // Members of a static batch share one neutral value, so different tilings on their renderers
    // do not part them.
    next.lightmapScaleOffset = staticBatched ? noScaleOffset : renderer->GetLightmapTilingOffset();
    next.propertyBlockHash = renderer->GetPropertyBlockHash();
}

// An additional-lights pass: once per additional pixel light, straight to the renderer, with the
// light's shadow map when the object receives it.
static inline void DrawForwardAddLights(const RenderObject& object, const ForwardObjectRecord& record,
                                        const ObjectLightBlock& block, int passIndex, bool receivesShadows,
                                        const dynamic_array<ShadowLightRecord>& shadowLights, Camera& camera,
                                        bool softShadows)
{
    const CulledLight* const* lights = block.GetLights();
    for (int k = 0; k < block.pixelLightCount; ++k)
    {
        // Only the last additional light is faded. With three lights and a pixelFade of 0.4 the
        // first two draw at 1 and the third at 0.4, so a light at the edge of the limit need not
        // pop.
        const float fade = k == block.pixelLightCount - 1 ? block.pixelFade : 1.0f;
        SetupForwardAddLight(*lights[k]->light, fade);
        const ShadowLightRecord* shadow = nullptr;
        if (receivesShadows && CastsShadows(lights[k]))
            for (const ShadowLightRecord& r : shadowLights)
                if (r.light == lights[k] && r.map != nullptr)
                    shadow = &r;
        const Light& light = *lights[k]->light;
        if (shadow != nullptr)
        {
            SetupShadowReceiverConstants(camera, light, shadow->map, shadow->matrix, false);
            SetShadowsKeywords(light.GetType(), light.GetShadows().m_Type, light.GetType() == kLightDirectionalType,
                               softShadows);
        }
        // The pass is set anew for each light, after that light's constants and keywords are in
        // place. A null result skips the draw, but the keywords are still cleared below.
        if (const ChannelAssigns* channels = object.material->SetPassWithShader(passIndex, object.shader, record.subShader))
            DrawObject(object, *channels);
        if (shadow != nullptr)
            SetNoShadowsKeywords();
    }
}

// A new pass's lights and lightmap by its light mode: the base pass's lights (and the main light's
// shadows when the object receives them), the vertex lights, or none.
static inline void SetupForwardPassLights(GfxDevice& device, int lightMode, const ObjectLightBlock& block,
                                          const RenderObject& object, const ForwardDrawState& next,
                                          LightmapSettings* lightmaps, const Matrix4x4f& identity,
                                          bool mainShadowLight, const ShadowLightRecord& mainShadow, Camera& camera,
                                          bool softShadows)
{
    switch (lightMode)
    {
    case kLightModeForwardBase:
        // The previous draw may have left an object's matrix on the device, so it is reset before
        // the lights are set up.
        device.SetWorldMatrix(identity);
        SetupForwardBaseLights(block);
        SetLightmapState(lightmaps, object.lightmapIndex, next.lightmapScaleOffset, false);
        // The map belongs to one light, so an object whose main light differs from it is drawn
        // without these shadows even if it receives shadows.
        if (next.receivesShadows && mainShadowLight && block.mainLight == mainShadow.light)
        {
            const Light& light = *mainShadow.light->light;
            SetupShadowReceiverConstants(camera, light, mainShadow.map, mainShadow.matrix, false);
            SetShadowsKeywords(light.GetType(), light.GetShadows().m_Type, true, softShadows);
        }
        break;
    case kLightModeVertex:
    case kLightModeVertexLM:
    case kLightModeVertexLMRGBM:
        device.SetWorldMatrix(identity);
        SetLightmapState(lightmaps, object.lightmapIndex, next.lightmapScaleOffset, true);
        SetupVertexLights(block.vertexLightCount, block.GetVertexLights());
        break;
    default:
    {
        // Passes without lighting must not inherit anything from the pass before, so lights are
        // turned off and the probe coefficients are set to zero.
        device.DisableLights(0);
        const float zero[kLightProbeCoefficientCount] = {};
        SetSHConstants(zero, device.GetBuiltinParamValues());
        SetLightmapState(lightmaps, object.lightmapIndex, next.lightmapScaleOffset, false);
        break;
    }
    }
}

// The passes from `at` on that a chunk run can draw: the first one's and those after it whose state
// differs from `state` (the first one's) in the material, the transform type and the scale only, in
// the same queue, none drawn on its own, by light or with the main light's shadows, each a request
// that can join a run with the first one's pass. A run that the loop would draw as one batch anyway
// is left to the batching; the run starts when its passes would be drawn in two parts or more.
static inline void BeginForwardChunkRun(BatchRenderer& batch, const ChannelAssigns& pass,
                                        const ForwardPreparation& prep, const RenderObjectList& objects, size_t at,
                                        const ForwardDrawState& state, bool afterDeferred, bool mainShadowLight,
                                        bool shadowsRendered, const ShadowCullData* shadowData,
                                        const Vector4f& noScaleOffset, dynamic_array<BatchInstance>& members)
{
    constexpr size_t kMaxRun = 1024;
    // The caller's array is reused for every run; only its size is reset, so its memory is kept.
    members.resize_uninitialized(0);
    const RenderObject& first = objects[prep.passes[at].objectIndex];
    bool parts = false;
    for (size_t k = at; k < prep.passes.size() && members.size() < kMaxRun; ++k)
    {
        const ForwardPassEntry& entry = prep.passes[k];
        const RenderObject& object = objects[entry.objectIndex];
        const VisibleNode& node = *object.visibleNode;
        BaseRenderer* renderer = node.renderer;
        // The caller has already checked the first pass. The tests that follow repeat the
        // conditions under which RenderForwardLoop draws an object on its own, and the two places
        // must stay in step.
        if (k > at)
        {
            const int lightMode = (int)((entry.flags >> 8) & 0xff);
            if (object.queue != first.queue || lightMode == kLightModeForwardAdd ||
                (entry.flags & kForwardPassMulti) != 0 || afterDeferred || object.staticBatchIndex != 0 ||
                node.part != 0 || object.material == nullptr || (mainShadowLight && renderer->GetCastShadows()))
                break;
            const ForwardObjectRecord& record = prep.records[entry.objectIndex];
            const ObjectLightBlock& block =
                *reinterpret_cast<const ObjectLightBlock*>(prep.lightData.data() + record.lightOffset);
            ForwardDrawState next;
            ForwardDrawStateOf(next, object, record, block, (int)(entry.flags & 0xff), lightMode, shadowsRendered,
                               shadowData, noScaleOffset);
            // The chunk holds world-space vertices, drawn with each part's own transform type, so
            // neither the transform type nor the scale parts the run.
            const bool samePass = next.Equals(state);
            next.material = state.material;
            next.transformType = state.transformType;
            next.inverseScale = state.inverseScale;
            if (!next.Equals(state) || !BatchRenderer::CanJoinChunkRun(*renderer, object.subsetIndex, pass))
                break;
            // Materials A, A, B set this at the third pass and start a run of three, while A, A, A
            // never sets it and is left to ordinary batching.
            parts |= !samePass;
        }
        members.push_back(BatchInstance{node.worldMatrix, renderer, object.subsetIndex, node.transformType});
    }
    if (parts)
        batch.BeginChunkRun(members.data(), (int)members.size(), pass);
}

// The run's shadow maps back to the pool (the screen's map is the camera's).
static inline void ReleaseForwardShadowMaps(const ShadowLightRecord& mainShadow, RenderTexture* screenShadowMap,
                                            dynamic_array<ShadowLightRecord>& shadowLights)
{
    if (TempRenderTexturePool* pool = GetTempRenderTexturePool())
    {
        // The screen's map may be the one in use here, and releasing it would give away a texture
        // this loop does not own.
        if (mainShadow.map != nullptr && mainShadow.map != screenShadowMap)
            pool->Release(mainShadow.map);
        for (ShadowLightRecord& record : shadowLights)
            if (record.map != nullptr)
                pool->Release(record.map);
    }
}

// The scissor as the loop found it.
static inline void RestoreScissor(GfxDevice& device, bool scissorWasOn, const int (&savedScissor)[4])
{
    if (scissorWasOn)
        device.SetScissorRect(savedScissor[0], savedScissor[1], savedScissor[2], savedScissor[3]);
    else
        device.DisableScissor();
}

// The renderables of the camera's queues that no object's queue reached, after the objects.
static inline void InvokeRemainingRenderables(std::multimap<int, Renderable*>::const_iterator& cursor,
                                              const std::multimap<int, Renderable*>& renderables,
                                              const CameraRenderLoop& context, const CullResults& results)
{
    // Renderables still waiting below the camera's first queue are passed over, not run. The end
    // queue is exclusive, so with an endQueue of 3000 one keyed 2999 runs and one keyed 3000 does
    // not.
    while (cursor != renderables.end() && cursor->first < context.firstQueue)
        ++cursor;
    InvokeRenderables(cursor, renderables, context.endQueue, false, results);
}

void RenderForwardLoop(CameraRenderLoop& context, RenderObjectList& objects, bool isOpaque, bool afterDeferred,
                       RenderTexture* screenShadowMap, const CulledLightList* activeLights, bool linearColorSpace,
                       bool clearsCamera)
{
    ForwardPreparation prep;
    PrepareForwardLoop(context, objects, isOpaque, activeLights, prep);

    GfxDevice& device = GetGfxDevice();
    Camera& camera = *context.camera;
    RenderTexture* target = camera.GetTargetTexture();
    // Conversion on write is wanted only in linear colour space, and then only for the back buffer
    // or a target that is itself sRGB.
    const bool sRGBWrite = linearColorSpace && (target == nullptr || target->GetSRGB());
    static const std::multimap<int, Renderable*> s_NoRenderables;
    CameraManager* manager = GetCameraManagerPtr();
    const std::multimap<int, Renderable*>& renderables = manager != nullptr ? manager->GetRenderables() : s_NoRenderables;
    auto cursor = renderables.begin();
    SetNoShadowsKeywords();
    const bool softShadows = AreSoftShadowsEnabled();
    const ShadowCullData* shadowData = context.shadowCullData;
    ShadowLightRecord mainShadow;
    const bool shadowsRendered =
        RenderForwardShadowMaps(prep, shadowData, screenShadowMap, softShadows, context.worldToCamera, mainShadow);
    const bool scissorWasOn = device.IsScissorEnabled();
    int savedScissor[4];
    device.GetScissorRect(savedScissor);

    // Rendering shadow maps changes the device's state, so the camera is set up again before its
    // view, its clear and its draws. Clearing any earlier would not be sure to reach the camera's
    // own target.
    if (shadowsRendered)
    {
        camera.SetupRender(2);
        SetNoShadowsKeywords();
    }
    device.SetViewMatrix(context.worldToCamera);
    device.SetSRGBWrite(sRGBWrite);
    if (clearsCamera)
        camera.Clear(false);
    int currentQueue = context.firstQueue;
    RenderSettings* settings = GetRenderSettingsPtr();
    LightmapSettings* lightmaps = GetLightmapSettingsPtr();
    const CullResults& results = *context.cullResults;
    const Vector4f noScaleOffset(1, 1, 0, 0);
    Matrix4x4f identity;
    identity.SetIdentity();

    const bool mainShadowLight = mainShadow.light != nullptr;
    BatchRenderer batch;
    ForwardDrawState state;
    const ChannelAssigns* pass = nullptr;
    dynamic_array<BatchInstance> runMembers(kMemTempAlloc);
    for (size_t at = 0; at < prep.passes.size(); ++at)
    {
        const ForwardPassEntry& entry = prep.passes[at];
        const RenderObject& object = objects[entry.objectIndex];
        const ForwardObjectRecord& record = prep.records[entry.objectIndex];
        const ObjectLightBlock& block = *reinterpret_cast<const ObjectLightBlock*>(prep.lightData.data() + record.lightOffset);
        const VisibleNode& node = *object.visibleNode;
        BaseRenderer* renderer = node.renderer;
        // On reaching a higher queue the pending batch is drawn first, so objects of earlier
        // queues land before the renderables, and those in turn before this queue's objects.
        if (object.queue > currentQueue)
        {
            batch.Flush();
            if (!context.noRenderables)
                InvokeRenderables(cursor, renderables, object.queue, true, results);
            currentQueue = object.queue;
        }
        const int passIndex = (int)(entry.flags & 0xff);
        const int lightMode = (int)((entry.flags >> 8) & 0xff);
        const bool staticBatched = object.staticBatchIndex != 0;

        ForwardDrawState next;
        ForwardDrawStateOf(next, object, record, block, passIndex, lightMode, shadowsRendered, shadowData,
                           noScaleOffset);
        const bool receivesShadows = next.receivesShadows;

        // Multi-pass objects and the deferred loop's left-overs draw on their own.
        const bool ownDraw = !staticBatched && ((entry.flags & kForwardPassMulti) != 0 || afterDeferred);
        const bool castsMainShadow = !staticBatched && mainShadowLight && renderer->GetCastShadows();
        bool setup;
        // An equal state keeps the pass already on the device. If that pass was null it stays
        // null, so objects with the same state are skipped too.
        if (lightMode != kLightModeForwardAdd && next.Equals(state))
        {
            // The flush separates this object from those batched before it, while the setup can
            // still be reused.
            if (ownDraw || castsMainShadow)
                batch.Flush();
            setup = false;
        }
        else
        {
            // What is batched so far must be drawn with its own state before anything below
            // changes the lights, the lightmap or the pass.
            batch.Flush();
            state = next;
            setup = true;
        }
        if (settings != nullptr)
            settings->SetupAmbient();
        SetObjectScaleAndLODFade(record.lodFade, record.inverseScale);

        if (lightMode == kLightModeForwardAdd)
        {
            DrawForwardAddLights(object, record, block, passIndex, receivesShadows, prep.shadowLights, camera,
                                 softShadows);
            // The next entry sets its pass up again.
            state = ForwardDrawState();
            continue;
        }
        if (setup)
        {
            SetupForwardPassLights(device, lightMode, block, object, next, lightmaps, identity, mainShadowLight,
                                   mainShadow, camera, softShadows);
            // Set after the lights and shadow keywords, and kept for the following entries that
            // match this state.
            pass = object.material->SetPassWithShader(passIndex, object.shader, record.subShader);
            // Passes that differ in their material only draw from one chunk written now.
            if (pass != nullptr && !ownDraw && !castsMainShadow && !staticBatched && node.part == 0 &&
                !batch.InChunkRun() && BatchRenderer::CanJoinChunkRun(*renderer, object.subsetIndex, *pass))
                BeginForwardChunkRun(batch, *pass, prep, objects, at, state, afterDeferred, mainShadowLight,
                                     shadowsRendered, shadowData, noScaleOffset, runMembers);
        }
        if (pass != nullptr)
            batch.Add(renderer, object.subsetIndex, pass, node.worldMatrix, node.transformType, node.part);
        // The pass has already been set with its shadow keywords, so they can go now and do not
        // reach the next entry's pass.
        if (lightMode == kLightModeForwardBase)
            SetNoShadowsKeywords();
    }

    // Draws the last batch while its maps still belong to this loop; they return to the pool only
    // afterwards.
    batch.Flush();
    SetNoShadowsKeywords();
    ReleaseForwardShadowMaps(mainShadow, screenShadowMap, prep.shadowLights);
    RestoreScissor(device, scissorWasOn, savedScissor);
    if (!context.noRenderables)
        InvokeRemainingRenderables(cursor, renderables, context, results);
    // Switched off only after the remaining renderables, so they write colour the same way as the
    // objects did.
    device.SetSRGBWrite(false);
    device.SetViewMatrix(context.worldToCamera);
}

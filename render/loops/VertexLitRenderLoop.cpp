/*
 * Turns one object list into sorted (object, pass) entries and draws them in batches.
 * PrepareVertexLitPasses writes one record per object in list order, gathers the light blocks in a
 * shared byte buffer and adds an entry for each pass that IsVertexLitPassUsed accepts; one of the
 * two Less functors then orders the entries. RenderVertexLitLoop walks them, compares each entry's
 * VertexLitDrawState with the current one and sets up lightmap, lights and pass again only when
 * needed. The camera manager's renderables are drawn in between by queue. Entries refer to objects
 * and records by index, so neither list may be reordered before drawing ends.
 */
#include "render/loops/VertexLitRenderLoop.h"

#include <algorithm>
#include <cmath>

#include "gfx/device/GfxDevice.h"
#include "gfx/material/Material.h"
#include "gfx/shader/RuntimeShader.h"
#include "gfx/shader/Shader.h"
#include "textures/LightmapSettings.h"
#include "textures/RenderTexture.h"
#include "textures/Texture2D.h"
#include "render/batching/BatchRenderer.h"
#include "render/camera/Camera.h"
#include "render/camera/CameraManager.h"
#include "render/camera/CullResults.h"
#include "render/lights/LightCulling.h"
#include "render/lights/LightSelection.h"
#include "render/lights/LightShaderSetup.h"
#include "render/lights/RenderSettings.h"
#include "render/renderers/BaseRenderer.h"

using namespace Glimmer;

namespace
{
// Used to bring equal materials together in the sort; a missing material counts as 0.
int VertexLitMaterialID(const RenderObject& o) { return o.material != nullptr ? o.material->GetInstanceID() : 0; }

// First pass, lightmap, static batch, material index, material and pass.
int CompareMiddle(const RenderObject& oa, const RenderObject& ob, const ForwardPassEntry& a, const ForwardPassEntry& b)
{
    const bool fa = (a.flags & kVertexLitPassFirst) != 0, fb = (b.flags & kVertexLitPassFirst) != 0;
    if (fa != fb)
        return fa ? -1 : 1;
    if (oa.lightmapIndex != ob.lightmapIndex)
        return oa.lightmapIndex < ob.lightmapIndex ? -1 : 1;
    if (oa.staticBatchIndex != ob.staticBatchIndex)
        return oa.staticBatchIndex < ob.staticBatchIndex ? -1 : 1;
    // The batch indices are equal by now, so this compares the material index among unbatched
    // objects only. Objects of one static batch go straight on to the material ID.
    if (oa.staticBatchIndex == 0 && ob.staticBatchIndex == 0 && oa.materialIndex != ob.materialIndex)
        return oa.materialIndex < ob.materialIndex ? -1 : 1;
    if (VertexLitMaterialID(oa) != VertexLitMaterialID(ob))
        return VertexLitMaterialID(oa) < VertexLitMaterialID(ob) ? -1 : 1;
    // Two entries of one object tie on everything but the first-pass flag until here, so its
    // passes keep the order they have in the shader.
    if ((a.flags & 0xff) != (b.flags & 0xff))
        return (a.flags & 0xff) < (b.flags & 0xff) ? -1 : 1;
    return 0;
}

bool IsLightmappedWithTexture(const RenderObject& object, const LightmapSettings* lightmaps)
{
    // An index past the end of the lightmap array, or a slot without a texture, counts as not
    // lightmapped. With two lightmaps, index 5 makes the object use its shader's plain vertex-lit
    // passes.
    return lightmaps != nullptr && object.lightmapIndex < lightmaps->GetLightmaps().size() &&
           lightmaps->GetLightmaps()[object.lightmapIndex].m_Lightmap.Dereference() != nullptr;
}
}  // namespace

namespace
{
// The state of the pass being collected (compared with the next object's).
struct VertexLitDrawState
{
    int rendererType = -1;
    int transformType = -1;
    const Material* material = nullptr;
    const Shader* shader = nullptr;
    // Points into the shared light buffer. It is null in a fresh state, which makes Equals fail,
    // so the first entry drawn always sets up its pass.
    const VertexLightBlock* lights = nullptr;
    int subShader = -1;
    int passIndex = -1;
    float inverseScale = -1.0f;
    float lodFade = -1.0f;
    int lightmapIndex = -1;
    Vector4f lightmapScaleOffset = Vector4f(0, 0, 0, 0);
    uint32_t propertyBlockHash = 0;

    bool Equals(const VertexLitDrawState& o) const
    {
        if (this == &o)
            return true;
        if (rendererType != o.rendererType || transformType != o.transformType || material != o.material ||
            shader != o.shader)
            return false;
        if (lights == nullptr || o.lights == nullptr || lights->count != o.lights->count)
            return false;
        // Lights are compared by content and in order, since each object has its own block: two
        // objects touched by the same lights can share a setup, but the same lights in another
        // order cannot.
        for (int i = 0; i < lights->count; ++i)
            if (lights->GetLights()[i] != o.lights->GetLights()[i])
                return false;
        // The fade tolerance is 1/16. The loop replaces its state only at a setup, so the
        // comparison is with the entry that caused the last one and small steps do not add up:
        // after a setup at 0.50, a fade of 0.55 still matches, and a following 0.60 does not.
        return subShader == o.subShader && passIndex == o.passIndex &&
               std::fabs(inverseScale - o.inverseScale) < 1e-6f && std::fabs(lodFade - o.lodFade) < 0.0625f &&
               lightmapIndex == o.lightmapIndex && lightmapScaleOffset == o.lightmapScaleOffset &&
               propertyBlockHash == o.propertyBlockHash;
    }
};
}  // namespace

// Opaque order puts state before distance: first passes come before later ones, equal lightmaps
// and materials sit together, and only among equals does the nearer object go first. Sort
// distances -5 and -10 draw -5 first.
bool VertexLitOpaqueLess::operator()(const ForwardPassEntry& a, const ForwardPassEntry& b) const
{
    const RenderObject& oa = objects[a.objectIndex];
    const RenderObject& ob = objects[b.objectIndex];
    if (int c = CompareSortingAndQueue(oa, ob))
        return c < 0;
    if (int c = CompareMiddle(oa, ob, a, b))
        return c < 0;
    if (oa.sortDistance != ob.sortDistance)
        return oa.sortDistance > ob.sortDistance;
    // std::sort does not keep the order of equal elements, so the list index settles ties and
    // gives the same order on each run.
    return a.objectIndex < b.objectIndex;
}

// Transparent order puts distance ahead of state, because blending needs the farther object drawn
// first: of sort distances -5 and -10, -10 goes first. Lightmap, material and pass decide only
// between equal distances, so an object's passes stay together unless another object ties with it.
bool VertexLitTransparentLess::operator()(const ForwardPassEntry& a, const ForwardPassEntry& b) const
{
    const RenderObject& oa = objects[a.objectIndex];
    const RenderObject& ob = objects[b.objectIndex];
    if (int c = CompareSortingAndQueue(oa, ob))
        return c < 0;
    if (oa.sortDistance != ob.sortDistance)
        return oa.sortDistance < ob.sortDistance;
    if (int c = CompareMiddle(oa, ob, a, b))
        return c < 0;
    return a.objectIndex < b.objectIndex;
}

bool IsVertexLitPassUsed(uint32_t qualityOptions, uint32_t requiredOptions, int lightMode, bool lightmapped,
                         bool rgbmLightmaps)
{
    // Each option bit the pass requires must be on. A pass that requires 1 is dropped when the
    // quality options are 0; a pass that requires 0 gets through with any options.
    if ((requiredOptions & ~qualityOptions) != 0)
        return false;
    // The three vertex modes exclude each other, so a shader may carry all of them and an object
    // gets just the one that fits its lightmap state. Passes of other light modes are not drawn by
    // this loop.
    switch (lightMode)
    {
    case kLightModeAlways: return true;
    case kLightModeVertex: return !lightmapped;
    case kLightModeVertexLM: return lightmapped && !rgbmLightmaps;
    case kLightModeVertexLMRGBM: return lightmapped && rgbmLightmaps;
    default: return false;
    }
}

// The loop's phases: each object's record, lights and passes, the passes sorted, each pass's state,
// and the drawing.

// The objects' records (sub-shader and where their lights are), their vertex lights into lightData
// and their passes, sorted for drawing.
static inline void PrepareVertexLitPasses(RenderObjectList& objects, bool isOpaque, uint32_t qualityOptions,
                                          const CulledLightList& lights, const CullResults& results,
                                          LightmapSettings* lightmaps, dynamic_array<ForwardObjectRecord>& records,
                                          dynamic_array<uint8_t>& lightData, dynamic_array<ForwardPassEntry>& passes)
{
    const bool rgbmLightmaps = false;  // the OpenGL ES 2.0 device keeps RGBM lightmaps off
    for (size_t i = 0; i < objects.size(); ++i)
    {
        const RenderObject& object = objects[i];
        const VisibleNode& node = *object.visibleNode;
        // Added before any of the early exits, because records are looked up by object index;
        // skipping one would shift the records of all later objects.
        ForwardObjectRecord& record = records.emplace_back();
        record.inverseScale = node.invScale;
        record.lodFade = node.lodFade;
        // A record that keeps -1 gets no pass entries, so its light offset of 0 is never used to
        // read a block.
        record.subShader = -1;
        record.lightOffset = 0;
        RuntimeShader* runtime = object.shader != nullptr ? object.shader->GetShaderLabShader() : nullptr;
        if (runtime == nullptr)
            continue;
        const bool lightmapped = IsLightmappedWithTexture(object, lightmaps);
        // A sub-shader already chosen for the object wins; -1 means none was, and the shader is
        // asked for the one that suits this path and the object's lightmap state.
        int subShader = object.subShaderIndex;
        if (subShader == -1)
            subShader = runtime->GetPathSubShader(lightmapped ? Glimmer::kRenderPathVertexLitLightmaps : Glimmer::kRenderPathVertexLit);
        if (subShader == -1)
            continue;
        record.subShader = subShader;
        // Taken before the lights are selected, so it marks where this object's block begins. It
        // is an offset and not a pointer because the buffer can move as it grows.
        record.lightOffset = (uint32_t)lightData.size();
        const int* indices = nullptr;
        int indexCount = 0;
        GetObjectLightIndices(results, node, indices, indexCount);
        LightSelectionObject selection;
        selection.worldBounds = node.worldAABB;
        selection.localBounds = node.localAABB;
        selection.inverseScale = node.invScale;
        selection.layer = node.renderer->GetLayer();
        SelectVertexLitLights(lightData, indices, indexCount, lights, selection);

        const SubShader& sub = runtime->GetSubShader(subShader);
        // Counts the used passes ahead of adding any, since the first entry must already know
        // whether others follow. Counting stops at two, as only "more than one" matters.
        int used = 0;
        for (int j = 0; j < sub.GetPassCount() && used < 2; ++j)
        {
            const int info = sub.GetPass(j)->GetLightModeInfo();
            used += IsVertexLitPassUsed(qualityOptions, info & 0xffff, (info >> 16) & 0xff, lightmapped, rgbmLightmaps);
        }
        bool first = true;
        for (int j = 0; j < sub.GetPassCount(); ++j)
        {
            const int info = sub.GetPass(j)->GetLightModeInfo();
            if (!IsVertexLitPassUsed(qualityOptions, info & 0xffff, (info >> 16) & 0xff, lightmapped, rgbmLightmaps))
                continue;
            ForwardPassEntry& entry = passes.emplace_back();
            entry.objectIndex = (uint32_t)i;
            // If pass 2 is the first used pass of an object with several, the flags are 0x30002.
            entry.flags = (uint32_t)j | (used > 1 ? (uint32_t)kVertexLitPassMulti : 0u) | (first ? (uint32_t)kVertexLitPassFirst : 0u);
            first = false;
        }
    }
    if (isOpaque)
        std::sort(passes.begin(), passes.end(), VertexLitOpaqueLess{objects.data()});
    else
        std::sort(passes.begin(), passes.end(), VertexLitTransparentLess{objects.data()});
}

// The state one pass of an object draws with.
static inline void VertexLitDrawStateOf(VertexLitDrawState& next, const ForwardPassEntry& entry,
                                        const RenderObject& object, const ForwardObjectRecord& record,
                                        const VertexLightBlock& block, const Vector4f& noScaleOffset)
{
    const VisibleNode& node = *object.visibleNode;
    BaseRenderer* renderer = node.renderer;
    const bool staticBatched = object.staticBatchIndex != 0;
    next.rendererType = renderer->GetRendererType();
    next.transformType = node.transformType;
    next.material = object.material;
    next.shader = object.shader;
    next.lights = &block;
    next.subShader = record.subShader;
    next.passIndex = (int)(entry.flags & 0xff);
    next.inverseScale = record.inverseScale;
    next.lodFade = record.lodFade;
    next.lightmapIndex = object.lightmapIndex;
    // Static-batched objects share one neutral scale and offset, so differing renderer values do
    // not split their batch.
    next.lightmapScaleOffset = staticBatched ? noScaleOffset : renderer->GetLightmapTilingOffset();
    next.propertyBlockHash = renderer->GetPropertyBlockHash();
}

void RenderVertexLitLoop(CameraRenderLoop& context, RenderObjectList& objects, bool isOpaque,
                         const CulledLightList* activeLights, bool linearColorSpace, bool clearsCamera)
{
    // Bit 0 stands for soft vegetation; passes that require another option bit are therefore not
    // drawn.
    const uint32_t qualityOptions = IsSoftVegetationEnabled() ? 1u : 0u;
    LightmapSettings* lightmaps = GetLightmapSettingsPtr();
    static const CulledLightList s_NoLights;
    const CulledLightList& lights = activeLights != nullptr ? *activeLights : s_NoLights;
    const CullResults& results = *context.cullResults;

    dynamic_array<ForwardObjectRecord> records(kMemTempAlloc);
    dynamic_array<uint8_t> lightData(kMemTempAlloc);
    dynamic_array<ForwardPassEntry> passes(kMemTempAlloc);
    records.reserve(objects.size());
    passes.reserve(objects.size());
    // Only a starting size of 16 bytes per object; the buffer can grow while the lights are
    // gathered.
    lightData.reserve(objects.size() * 16);
    PrepareVertexLitPasses(objects, isOpaque, qualityOptions, lights, results, lightmaps, records, lightData, passes);

    // Drawing.
    GfxDevice& device = GetGfxDevice();
    Camera& camera = *context.camera;
    RenderTexture* target = camera.GetTargetTexture();
    // Conversion on write is wanted only in linear colour space, and then for the screen or an
    // sRGB render texture; other textures receive the values unconverted.
    const bool sRGBWrite = linearColorSpace && (target == nullptr || target->GetSRGB());
    static const std::multimap<int, Renderable*> s_NoRenderables;
    CameraManager* manager = GetCameraManagerPtr();
    const std::multimap<int, Renderable*>& renderables = manager != nullptr ? manager->GetRenderables() : s_NoRenderables;
    // One cursor serves the whole call. The multimap is ordered by queue and the cursor only moves
    // forward, so no renderable is drawn twice within a call.
    auto cursor = renderables.begin();
    RenderSettings* settings = GetRenderSettingsPtr();
    device.SetViewMatrix(context.worldToCamera);
    device.SetSRGBWrite(sRGBWrite);
    if (clearsCamera)
        camera.Clear(false);
    int currentQueue = context.firstQueue;
    Matrix4x4f identity;
    identity.SetIdentity();
    const Vector4f noScaleOffset(1, 1, 0, 0);
    BatchRenderer batch;
    VertexLitDrawState state;
    const ChannelAssigns* pass = nullptr;
    for (const ForwardPassEntry& entry : passes)
    {
        const RenderObject& object = objects[entry.objectIndex];
        const ForwardObjectRecord& record = records[entry.objectIndex];
        // The buffer no longer grows at this point, so pointers into it, including the one kept in
        // the state, stay valid for the rest of the loop.
        const VertexLightBlock& block = *reinterpret_cast<const VertexLightBlock*>(lightData.data() + record.lightOffset);
        const VisibleNode& node = *object.visibleNode;
        BaseRenderer* renderer = node.renderer;
        // currentQueue is a high-water mark: sorting layer and order come before queue in the
        // sort, so queues can drop again along the list. For queues 2000, 2450, 2100 the third
        // object triggers nothing. The batch is flushed first so that objects already collected
        // are drawn before the renderables.
        if (object.queue > currentQueue)
        {
            batch.Flush();
            if (!context.noRenderables)
                while (cursor != renderables.end() && cursor->first <= object.queue)
                    (cursor++)->second->RenderRenderable(results);
            currentQueue = object.queue;
        }
        const bool staticBatched = object.staticBatchIndex != 0;
        VertexLitDrawState next;
        VertexLitDrawStateOf(next, entry, object, record, block, noScaleOffset);
        bool setup = false;
        // An unbatched object with several passes gets a setup for every entry, even when the
        // state matches. Two such objects with two passes each cost four setups; two alike objects
        // of one static batch sort as A0, B0, A1, B1 in the opaque list and cost two.
        if ((!staticBatched && (entry.flags & kVertexLitPassMulti) != 0) || !next.Equals(state))
        {
            // What has been collected belongs to the old pass and lights, so it must be drawn
            // before they change.
            batch.Flush();
            state = next;
            setup = true;
        }
        // The world matrix stays identity here because each object's own matrix is handed to the
        // batch.
        device.SetWorldMatrix(identity);
        if (settings != nullptr)
            settings->SetupAmbient();
        SetObjectScaleAndLODFade(record.lodFade, record.inverseScale);
        if (setup)
        {
            SetLightmapState(lightmaps, object.lightmapIndex, next.lightmapScaleOffset, true);
            SetupVertexLights(block.count, block.GetLights());
            // The result outlives this entry: following entries with an equal state reuse it, and
            // if it is null they are left out as well.
            pass = object.material->SetPassWithShader(next.passIndex, object.shader, record.subShader);
        }
        if (pass != nullptr)
            batch.Add(renderer, object.subsetIndex, pass, node.worldMatrix, node.transformType, node.part);
    }
    // The last batch must go out while its pass and the sRGB setting are still in force. The
    // renderables below then run with sRGB writing off.
    batch.Flush();
    device.SetSRGBWrite(false);
    device.SetViewMatrix(context.worldToCamera);
    if (!context.noRenderables)
    {
        // Handles what the cursor has not reached, for instance when the object list was empty.
        // Queues below firstQueue are stepped over, and endQueue itself is excluded.
        while (cursor != renderables.end() && cursor->first < context.firstQueue)
            ++cursor;
        while (cursor != renderables.end() && cursor->first < context.endQueue)
            (cursor++)->second->RenderRenderable(results);
    }
}

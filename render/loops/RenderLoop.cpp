/*
 * Turns a camera's culled nodes into sorted draw work and runs it through the deferred, forward or
 * vertex-lit loop. DoRenderLoop refills the opaque and transparent lists of one CameraRenderLoop,
 * then draws opaque objects, skybox, after-opaque filters and transparent objects in that order.
 * The listed objects point into the cull results, so those must stay in place until the render
 * ends. A second route draws nodes or already listed objects with a replacement shader, using its
 * own records and sort; it also fills the depth-normals texture after a deferred pass. Materials
 * made for hidden shaders are registered by the address of their holder so that one cleanup call
 * can destroy them.
 */
#include "render/loops/RenderLoop.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/LiveObject.h"
#include "gfx/device/GfxDevice.h"
#include "gfx/material/Material.h"
#include "gfx/shader/RuntimeShader.h"
#include "gfx/shader/ScriptMapper.h"
#include "gfx/shader/Shader.h"
#include "gfx/shader/ShaderKeywords.h"
#include "textures/TempRenderTexturePool.h"
#include "player/PlayerSettings.h"
#include "render/camera/Camera.h"
#include "render/camera/CullResults.h"
#include "render/flare/FlareManager.h"
#include "render/loops/DeferredRenderLoop.h"
#include "gfx/gles20/GraphicsCaps.h"
#include "render/loops/ForwardRenderLoop.h"
#include "render/loops/VertexLitRenderLoop.h"
#include "render/lights/RenderSettings.h"
#include "render/renderers/BaseRenderer.h"

CameraRenderLoop::CameraRenderLoop(Camera& owner)
    : camera(&owner), opaqueObjects(kMemDynamicArray), transparentObjects(kMemDynamicArray)
{
    worldToCamera.SetIdentity();
}

// Takes the camera's values once per render. It has to run before BuildRenderObjects, which reads
// the matrix, position and sort mode set here and appends to the lists emptied here.
void CameraRenderLoop::PrepareFrame(bool noRenderablesFlag, bool replacementFlag)
{
    worldToCamera = camera->GetWorldToCameraMatrix();
    cameraPosition = camera->GetPosition();
    renderRect = camera->GetRenderRectangle();
    const int sortMode = camera->GetTransparencySortMode();
    // Mode 2 sorts along the view axis whatever the projection, mode 0 does so only for an
    // orthographic camera, and other modes sort by distance from the camera's position.
    orthographicSort = sortMode == 2 || (sortMode == 0 && camera->GetOrthographic());
    noRenderables = noRenderablesFlag;
    replacement = replacementFlag;
    opaqueObjects.resize_uninitialized(0);
    transparentObjects.resize_uninitialized(0);
    // Only the count is reset and nothing goes back to the pool, so ReleaseTemporaryTextures has
    // to come before the next frame's preparation.
    temporaryTextureCount = 0;
}

void CameraRenderLoop::AddTemporaryTexture(RenderTexture* texture)
{
    if (temporaryTextureCount < 8)
        temporaryTextures[temporaryTextureCount++] = texture;
}

void CameraRenderLoop::ReleaseTemporaryTextures()
{
    // Without a pool the entries are just forgotten. The count ends at zero either way, so a
    // second call, such as the one from DestroyCameraRenderLoop, releases nothing twice.
    if (TempRenderTexturePool* pool = GetTempRenderTexturePool())
        for (int i = 0; i < temporaryTextureCount; ++i)
            pool->Release(temporaryTextures[i]);
    temporaryTextureCount = 0;
}

CameraRenderLoop* CreateCameraRenderLoop(Camera& camera)
{
    return new CameraRenderLoop(camera);
}

void DestroyCameraRenderLoop(CameraRenderLoop* loop)
{
    if (loop == nullptr)
        return;
    // A camera destroyed in the middle of its render (by a script message) still holds the
    // render's temporary textures: they go back to the pool with it.
    loop->ReleaseTemporaryTextures();
    // These two are not in the temporary list, so they need their own release before the loop that
    // points to them is deleted.
    if (TempRenderTexturePool* pool = GetTempRenderTexturePool())
        for (RenderTexture* texture : {loop->depthTexture, loop->depthNormalsTexture})
            if (texture != nullptr)
                pool->Release(texture);
    delete loop;
}

void SetObjectScaleAndLODFade(float fade, float inverseScale)
{
    // The keyword index is looked up on the first call and reused afterwards.
    static const int s_LODFade = GetShaderKeywordIndex("ENABLE_LOD_FADE");
    GfxDevice& device = GetGfxDevice();
    device.SetInverseScale(inverseScale);
    ShaderKeywordSet& keywords = GetEnabledShaderKeywords();
    // The fade is compared exactly, so callers must pass the constant itself to mean no fade. Both
    // branches write the keyword because the set is shared: an object without a fade would
    // otherwise inherit the setting of the one drawn before it.
    if (fade == kNoLODFade)
        keywords.Disable(s_LODFade);
    else
        keywords.Enable(s_LODFade);
}

// Returns -1 if a goes first, 1 if b does, and 0 to leave the tie to the caller. The layer
// outranks the order, which outranks the queue: layer 0, order 5, queue 3000 still precedes layer
// 1, order 0, queue 2000.
int CompareSortingAndQueue(const RenderObject& a, const RenderObject& b)
{
    if (a.GetSortingLayer() != b.GetSortingLayer())
        return a.GetSortingLayer() < b.GetSortingLayer() ? -1 : 1;
    if (a.GetSortingOrder() != b.GetSortingOrder())
        return a.GetSortingOrder() < b.GetSortingOrder() ? -1 : 1;
    if (a.queue != b.queue)
        return a.queue < b.queue ? -1 : 1;
    return 0;
}

void GetObjectLightIndices(const CullResults& results, const VisibleNode& node, const int*& indices, int& count)
{
    indices = nullptr;
    count = 0;
    if (results.nodes.empty())
        return;
    // The node's index comes from its address, so the reference must be to an element of
    // results.nodes itself; a copy of the node would give a meaningless index.
    const size_t n = (size_t)(&node - results.nodes.data());
    // Node n needs offsets n and n + 1. Results without light offsets also end here, with a null
    // pointer and a count of zero.
    if (n + 1 >= results.perObjectLightOffsets.size())
        return;
    // With offsets 0, 2, 2, 5, node 0 owns indices 0 and 1, node 1 owns none, and node 2 owns
    // three starting at index 2.
    indices = results.perObjectLightIndices.data() + results.perObjectLightOffsets[n];
    count = results.perObjectLightOffsets[n + 1] - results.perObjectLightOffsets[n];
}

namespace
{
// Builds the render objects of the visible nodes into the opaque and transparent lists.
void BuildRenderObjects(CameraRenderLoop& loop, CullResults& results)
{
    Shader* replacement = results.replacementShader;
    Glimmer::RuntimeShader* replacementRuntime = replacement != nullptr ? replacement->GetShaderLabShader() : nullptr;
    const Matrix4x4f& view = loop.worldToCamera;
    for (VisibleNode& node : results.nodes)
    {
        // An infinite or NaN inverse scale drops the node with all its materials.
        if (!std::isfinite(node.invScale))
            continue;
        const Vector3f c = node.worldAABB.GetCenter();
        // The view-space z of the bounds' centre, from the third row of the matrix. It is negative
        // in front of a camera that looks down negative z, which is why cameraDepth stores it
        // negated.
        const float t = view.Get(2, 0) * c.x + view.Get(2, 1) * c.y + view.Get(2, 2) * c.z + view.Get(2, 3);
        const Vector3f d = c - loop.cameraPosition;
        // In both modes a larger value means nearer. By distance, a centre 3 units away gives -9
        // and one 5 units away gives -25; the square keeps the order without a root.
        const float v = loop.orthographicSort ? t : -(d.x * d.x + d.y * d.y + d.z * d.z);
        BaseRenderer* renderer = node.renderer;
        // Subtracted from the value above, so a positive fudge makes the object count as farther
        // away. When sorting by distance it acts on squared units: 5 units away with a fudge of 2
        // gives -27.
        const float fudge = renderer->GetSortingFudge();
        const int materialCount = renderer->GetMaterialCount();
        const int staticBatch = renderer->GetStaticBatchIndex();
        for (int i = 0; i < materialCount; ++i)
        {
            Material* material = renderer->GetMaterial(i).Dereference();
            if (material == nullptr)
                material = Material::GetDefaultMaterial();
            Shader* shader = material->GetShader();
            int subShader = -1;
            int queue = 0;
            if (replacement == nullptr)
                queue = material->GetRenderQueue(*shader);  // the shader just looked up
            else if (!results.replacementTagSet || replacementRuntime == nullptr)
            {
                // Replacement without a tag takes every material with the first subshader; 2000
                // stands in for the queue when the replacement has no runtime shader to ask.
                subShader = 0;
                queue = replacementRuntime != nullptr ? replacementRuntime->GetSubShaderQueue(0) : 2000;
            }
            else
            {
                Glimmer::RuntimeShader* own = shader->GetShaderLabShader();
                // With a tag, the material's own shader must carry it and the replacement must
                // have a subshader with the same value. Otherwise the material is left out, not
                // drawn with its own shader.
                const int value = own != nullptr ? own->GetTag(results.replacementTagID, true) : -1;
                if (value < 0)
                    continue;
                subShader = replacement->GetSubShaderWithTagValue(results.replacementTagID, value);
                if (subShader < 0)
                    continue;
                queue = replacementRuntime->GetSubShaderQueue(subShader);
            }
            // A material's custom queue outranks the replacement's and can move the object to the
            // other list. Zero counts as set, since only negative values are passed over.
            if (replacement != nullptr && material->GetCustomRenderQueue() >= 0)
                queue = material->GetCustomRenderQueue();
            // The split has to agree with the queue ranges DoRenderLoop sets for its two halves.
            RenderObjectList& list = queue > kQueueOpaqueLast ? loop.transparentObjects : loop.opaqueObjects;
            RenderObject& object = list.emplace_back();
            object.material = material;
            object.queue = (int16_t)queue;
            object.subsetIndex = (int16_t)renderer->GetSubsetIndex(i);
            object.subShaderIndex = (int16_t)subShader;
            object.materialIndex = (int16_t)i;
            object.lightmapIndex = (uint16_t)(renderer->GetLightmapIndexInt() & 0xff);
            // 255 marks an object without a lightmap, whatever the masked index above came to.
            if (!renderer->HasLightmapIndex())
                object.lightmapIndex = 255;
            object.staticBatchIndex = staticBatch;
            object.sortDistance = v - fudge;
            object.cameraDepth = -t;
            // Points at the element in the results, not a copy, because GetObjectLightIndices
            // derives the node's index from this address.
            object.visibleNode = &node;
            object.shader = replacement != nullptr ? replacement : shader;
            object.sorting = renderer->GetSortingWord();
        }
    }
}
}  // namespace

// After a deferred opaque pass, the objects a pass drew without the deferred loop join its
// buffers: unless skipDepth, with the camera's depth mode asking for depth, their depth (and, as
// that buffer holds it, their normal) goes into the normals buffer and the camera target's depth;
// with the mode asking for depth and normals they are drawn with "Hidden/Camera-DepthNormalTexture"
// into the depth-normals texture over the camera's depth. Then the camera's target comes back.
// Nothing without a normals buffer or objects.
void RenderDepthTexturesAfterPass(CameraRenderLoop& loop, RenderTexture* base, RenderTexture* depthNormals,
                                  const RenderObjectList& objects, bool skipDepth, bool keepTarget)
{
    if (base == nullptr || objects.empty())
        return;
    Camera& camera = *loop.camera;
    const int restore = keepTarget ? 2 : 18;
    // The tests run left to right, so the depth is drawn only when it is wanted and supported, and
    // the camera is set up again only when that draw reports success.
    if (!skipDepth && gGraphicsCaps.hasDepthStencilTexture && (camera.GetDepthTextureMode() & 1) != 0 &&
        DrawDepthIntoNormalsBuffer(camera, objects, base))
        camera.SetupRender(restore);
    // Not governed by skipDepth: the deferred leftovers, which pass it as true, still reach the
    // depth-normals texture.
    if (depthNormals == nullptr || (camera.GetDepthTextureMode() & 2) == 0)
        return;
    ScriptMapper* mapper = GetScriptMapperPtr();
    Shader* shader = mapper != nullptr ? mapper->FindShader("Hidden/Camera-DepthNormalTexture") : nullptr;
    if (shader == nullptr || !shader->IsSupported())
        return;
    GfxDevice& device = GetGfxDevice();
    RenderSurfaceHandle color = depthNormals->GetColorSurfaceHandle();
    RenderTexture* target = camera.GetCurrentTargetTexture();
    // A camera without a target texture draws to the back buffer, so the matching depth surface is
    // taken from the device.
    const RenderSurfaceHandle depth =
        target != nullptr ? target->GetDepthSurfaceHandle() : device.GetBackBufferDepthSurface();
    RenderTexture::SetActiveSurfaces(1, &color, depth, depthNormals, 0, -1, 4);
    // The tag filters the list: objects whose shader has no "RenderType" value known to the
    // replacement are not drawn.
    RenderObjectsWithReplacement(camera, objects, shader, "RenderType");
    camera.SetupRender(restore);
    // Counts the objects handed over, including those the tag left out.
    GetDeferredLoopRecord().depthNormalsAfterPass += (int)objects.size();
}

void DoRenderLoop(CameraRenderLoop& loop, int renderPath, CullResults& results, bool noRenderables)
{
    // Both pointers are borrowed from the caller for the length of this render and are cleared at
    // its end.
    loop.cullResults = &results;
    loop.shadowCullData = results.shadowCullData;
    loop.PrepareFrame(noRenderables, results.replacementShader != nullptr);
    BuildRenderObjects(loop, results);

    const bool linear = GetActiveColorSpace() == 1;
    GfxDevice& device = GetGfxDevice();
    Camera& camera = *loop.camera;
    // The queue range is half open: the opaque half ends at kQueueOpaqueLast + 1, and the
    // transparent half later starts at that same value, so no queue falls in both or between them.
    loop.firstQueue = 0;
    loop.endQueue = kQueueOpaqueLast + 1;
    RenderTexture* normalsBuffer = nullptr;
    RenderTexture* depthNormals = nullptr;
    bool deferredFlag = false;
    // A camera whose target cannot hold the base pass's depth and stencil renders forward.
    if (renderPath == 2 && !CanRenderDeferred(camera.GetCurrentTargetTexture()))
        renderPath = 1;
    if (renderPath == 2)
    {
        // Collects the opaque objects the deferred loop does not draw itself. They are drawn
        // forward straight after it.
        RenderObjectList leftovers(kMemTempAlloc);
        RenderTexture* screenShadowMap = nullptr;
        RenderDeferredLoop(loop, loop.opaqueObjects, leftovers, normalsBuffer, depthNormals, screenShadowMap,
                           results.culledLights, linear, deferredFlag);
        if (!leftovers.empty())
        {
            // The leftovers draw over the deferred result, so this call must not clear the camera,
            // and they reuse the screen shadow map the deferred loop handed out.
            RenderForwardLoop(loop, leftovers, true, true, screenShadowMap, results.culledLights, linear, false);
            RenderDepthTexturesAfterPass(loop, normalsBuffer, depthNormals, leftovers, true, true);
        }
    }
    else if (renderPath == 1)
        RenderForwardLoop(loop, loop.opaqueObjects, true, false, nullptr, results.culledLights, linear, true);
    else
        RenderVertexLitLoop(loop, loop.opaqueObjects, true, results.culledLights, linear, true);

    // The skybox gets sRGB writing only in linear colour space, and it is switched off again
    // before the filters run. The sky comes ahead of the transparent objects so that they blend
    // over it.
    device.SetSRGBWrite(linear);
    camera.RenderSkybox();
    device.SetSRGBWrite(false);
    // The after-opaque filters' "OnRenderImage" scripts may destroy the camera, and this loop state
    // with it: then the render stops here.
    const LiveObject alive(camera);
    camera.RenderImageFilters(camera.GetTargetTexture(), true);
    if (!alive.IsAlive())
        return;

    loop.firstQueue = kQueueOpaqueLast + 1;
    loop.endQueue = kQueueTransparentEnd;
    // Transparent objects of a deferred camera also take the forward loop, without a screen shadow
    // map. Neither call clears, since the opaque half is already in the target.
    if (renderPath == 0)
        RenderVertexLitLoop(loop, loop.transparentObjects, false, results.culledLights, linear, false);
    else
        RenderForwardLoop(loop, loop.transparentObjects, false, false, nullptr, results.culledLights, linear, false);
    // After a forward or vertex-lit opaque half the normals buffer is still null, and this returns
    // at once.
    RenderDepthTexturesAfterPass(loop, normalsBuffer, depthNormals, loop.transparentObjects, false, false);

    loop.cullResults = nullptr;
    loop.shadowCullData = nullptr;
}

namespace
{
struct ReplacementObject
{
    // Larger is nearer. It holds view-space z or a RenderObject's sortDistance depending on the
    // caller; one list never mixes the two.
    float depth;
    int subShader;
    Material* material;
    VisibleNode* node;
    int materialIndex;
    int sorting;
};

// Appends the record of one material of a node, unless the tag leaves it out.
void AddReplacementObject(std::vector<ReplacementObject>& objects, Shader& shader, bool tagged, int tagID,
                          VisibleNode& node, int materialIndex, float depth)
{
    BaseRenderer* renderer = node.renderer;
    Material* material = renderer->GetMaterial(materialIndex).Dereference();
    if (material == nullptr)
        material = Material::GetDefaultMaterial();
    // Without a tag every material uses the replacement's first subshader.
    int subShader = 0;
    if (tagged)
    {
        Glimmer::RuntimeShader* own =
            material->GetShader() != nullptr ? material->GetShader()->GetShaderLabShader() : nullptr;
        const int value = own != nullptr ? own->GetTag(tagID, true) : -1;
        if (value < 0)
            return;
        subShader = shader.GetSubShaderWithTagValue(tagID, value);
        if (subShader < 0)
            return;
    }
    objects.push_back({depth, subShader, material, &node, materialIndex, renderer->GetSortingWord()});
}

// Sorts the records (sorting layer, sorting order, subshader, nearer first) and draws each with
// every pass of its replacement subshader.
void DrawReplacementObjects(Camera& camera, std::vector<ReplacementObject>& objects, Shader& shader)
{
    // Both callers have already checked that the runtime shader exists.
    Glimmer::RuntimeShader* replacement = shader.GetShaderLabShader();
    // The sorting word packs two signed 16-bit values, layer low and order high: 0xFFFF0002 means
    // layer 2, order -1. The cast back to int16_t is what restores the sign.
    auto layer = [](int sorting) { return (int16_t)(sorting & 0xffff); };
    auto order = [](int sorting) { return (int16_t)((uint32_t)sorting >> 16); };
    // The sort is stable, so equal records, such as several materials of one node, keep the order
    // in which they were added.
    std::stable_sort(objects.begin(), objects.end(), [&](const ReplacementObject& a, const ReplacementObject& b) {
        if (layer(a.sorting) != layer(b.sorting))
            return layer(a.sorting) < layer(b.sorting);
        if (order(a.sorting) != order(b.sorting))
            return order(a.sorting) < order(b.sorting);
        // Compared before the depth, so nearer-first holds only among objects that share a
        // subshader: there, a depth of -4 is drawn before -9.
        if (a.subShader != b.subShader)
            return a.subShader < b.subShader;
        return a.depth > b.depth;
    });

    GfxDevice& device = GetGfxDevice();
    device.SetViewMatrix(camera.GetWorldToCameraMatrix());
    for (const ReplacementObject& object : objects)
    {
        device.SetInverseScale(1.0f);
        object.node->renderer->ApplyCustomPropertiesToMaterial(*object.material, *replacement, object.subShader);
        const int passCount = replacement->GetSubShader(object.subShader).GetPassCount();
        for (int p = 0; p < passCount; ++p)
        {
            // A pass that yields no channels is skipped on its own; the object's remaining passes
            // still draw.
            const ChannelAssigns* channels = object.material->SetPassWithShader(p, &shader, object.subShader);
            if (channels == nullptr)
                continue;
            SetObjectMatrix(object.node->worldMatrix, object.node->transformType);
            object.node->renderer->RenderListed(object.node->part,
                                                object.node->renderer->GetSubsetIndex(object.materialIndex), *channels);
        }
    }
}
}  // namespace

void RenderVisibleNodesWithReplacement(Camera& camera, CullResults& results, Shader* shader, const char* tag)
{
    if (shader == nullptr || shader->GetShaderLabShader() == nullptr)
        return;
    // An empty tag behaves like a null one: nothing is filtered out.
    const bool tagged = tag != nullptr && tag[0] != 0;
    const int tagID = tagged ? Glimmer::GetShaderTagID(tag) : 0;
    std::vector<ReplacementObject> objects;
    const Matrix4x4f& view = camera.GetWorldToCameraMatrix();
    for (VisibleNode& node : results.nodes)
    {
        const Vector3f c = node.worldAABB.GetCenter();
        // Plain view-space z, whatever the camera's sort mode, and without the renderer's fudge.
        const float depth = view.Get(2, 0) * c.x + view.Get(2, 1) * c.y + view.Get(2, 2) * c.z + view.Get(2, 3);
        for (int i = 0; i < node.renderer->GetMaterialCount(); ++i)
            AddReplacementObject(objects, *shader, tagged, tagID, node, i, depth);
    }
    DrawReplacementObjects(camera, objects, *shader);
}

void RenderObjectsWithReplacement(Camera& camera, const RenderObjectList& list, Shader* shader, const char* tag)
{
    if (shader == nullptr || shader->GetShaderLabShader() == nullptr)
        return;
    const bool tagged = tag != nullptr && tag[0] != 0;
    const int tagID = tagged ? Glimmer::GetShaderTagID(tag) : 0;
    std::vector<ReplacementObject> objects;
    // One record for each listed object, using its own material index. Its sortDistance already
    // includes the sort mode and the fudge, so the order can differ from that of
    // RenderVisibleNodesWithReplacement.
    for (const RenderObject& object : list)
        AddReplacementObject(objects, *shader, tagged, tagID, *object.visibleNode, object.materialIndex,
                             object.sortDistance);
    DrawReplacementObjects(camera, objects, *shader);
}

namespace
{
// Every place GetHiddenShaderMaterial keeps a material in; a fixed table, since it outlives the
// allocators.
PPtr<Material>* g_KeptHiddenMaterials[16];
int g_KeptHiddenMaterialCount = 0;

// Stores the address of the caller's pointer, not the material, so that pointer must stay valid
// until CleanupRenderLoops has run.
void RememberKeptHiddenMaterial(PPtr<Material>& kept)
{
    // A holder whose material is created anew comes through here again and must keep its single
    // entry.
    for (int i = 0; i < g_KeptHiddenMaterialCount; ++i)
        if (g_KeptHiddenMaterials[i] == &kept)
            return;
    if (g_KeptHiddenMaterialCount < (int)(sizeof(g_KeptHiddenMaterials) / sizeof(g_KeptHiddenMaterials[0])))
        g_KeptHiddenMaterials[g_KeptHiddenMaterialCount++] = &kept;
}
}

void CleanupRenderLoops()
{
    ReleaseFlareManager();
    for (int i = 0; i < g_KeptHiddenMaterialCount; ++i)
    {
        // The material is destroyed first and its holder then emptied, so a later
        // GetHiddenShaderMaterial finds nothing kept and creates a new one.
        DeleteObject(g_KeptHiddenMaterials[i]->Dereference());
        *g_KeptHiddenMaterials[i] = PPtr<Material>();
    }
    g_KeptHiddenMaterialCount = 0;
    ReleaseDeferredLoopRecord();
}

// Returns null when the shader cannot be found, leaving the kept pointer untouched; callers have
// to handle that.
Material* GetHiddenShaderMaterial(const char* shaderName, PPtr<Material>& kept)
{
    ScriptMapper* mapper = GetScriptMapperPtr();
    Shader* shader = mapper != nullptr ? mapper->FindShader(shaderName) : nullptr;
    if (shader == nullptr)
        return nullptr;
    Material* material = kept.Dereference();
    // The kept material is reused only while it has the very shader the name resolves to now. If
    // the name leads to another shader object, a new material takes its place.
    if (material != nullptr && material->GetShader() == shader)
        return material;
    material = Material::CreateMaterial(shader, 13);
    kept = PPtr<Material>(material);
    RememberKeptHiddenMaterial(kept);
    return material;
}

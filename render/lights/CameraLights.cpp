// The light step of a camera's cull: the shadow cull data, the culled lights, the lights of every
// visible renderer and the shadow-casting lights, joined to the cull through its light hooks.
#include "render/lights/CameraLights.h"

#include <new>

#include "foundation/Memory.h"
#include "textures/LightmapSettings.h"
#include "player/QualitySettings.h"
#include "render/camera/Camera.h"
#include "render/camera/CullResults.h"
#include "render/lights/Light.h"
#include "render/lights/LightCulling.h"
#include "render/lights/LightProbes.h"
#include "render/renderers/Renderer.h"
#include "render/shadows/ShadowCullData.h"

namespace
{
// The record is built by placement new in kMemCulling memory, so it has to end with an explicit
// destructor call and FreeWithLabel under the same label, as ReleaseLightsStep does. A plain
// delete would not match the allocation.
ShadowCullData* SetupShadowCullDataStep(Camera& camera, CullResults& results)
{
    void* memory = AllocateWithLabel(sizeof(ShadowCullData), 16, kMemCulling, 0, "", __LINE__);
    ShadowCullData* data = new (memory) ShadowCullData();
    SetupShadowCullData(camera, camera.GetPosition(), results.replacementShader, results.replacementTagID,
                        results.replacementTagSet, results.sceneCullParameters, *data);
    return data;
}

void CullLightsStep(CullResults& results)
{
    // Light culling reads the shadow cull data, so without it the step leaves before it has
    // changed anything in results.
    if (results.shadowCullData == nullptr)
        return;
    void* memory = AllocateWithLabel(sizeof(CulledLightList), 16, kMemCulling, 0, "", __LINE__);
    CulledLightList* list = new (memory) CulledLightList();
    // Stored in results at once, because ReleaseLightsStep finds the list there and frees it.
    results.culledLights = list;
    CullLightsForCamera(results.sceneCullParameters, *results.shadowCullData, *list);

    const LightmapSettings* lightmaps = GetLightmapSettingsPtr();
    const bool dual = lightmaps != nullptr && lightmaps->GetLightmapsMode() == 1;
    const LightProbes* probes = GetLightProbes();
    const bool probesExist = probes != nullptr && !probes->tetrahedra.empty();
    results.perObjectLightIndices.clear();
    results.perObjectLightOffsets.clear();
    if (list->Size() == 0)
    {
        // No light reached the camera: every object's range is empty, and no light casts shadows.
        results.perObjectLightOffsets.resize_initialized(results.nodes.size() + 1, 0);
        results.shadowCastingLights.clear();
        return;
    }
    for (const VisibleNode& node : results.nodes)
    {
        // Node i owns the indices from offset i up to offset i + 1. Three nodes that collect 2, 0
        // and 3 lights give the offsets 0, 2, 2 and, from the push after the loop, 5.
        results.perObjectLightOffsets.push_back((int)results.perObjectLightIndices.size());
        const BaseRenderer& renderer = *node.renderer;
        bool usesProbes = false;
        // The cast to Renderer is made only for the other renderer types; an intermediate mesh
        // counts as not using probes.
        if (renderer.GetRendererType() != kRendererMeshIntermediate)
            usesProbes = static_cast<const Renderer&>(renderer).GetUseLightProbes();
        // Probes make a renderer baked only when probe data with tetrahedra exists and the
        // lightmaps mode is not 1; a lightmap texture does so in either case.
        const bool baked = renderer.IsLightmappedWithTexture() || (usesProbes && probesExist && !dual);
        CollectLightsForBounds(*list, node.worldAABB, node.localAABB, node.worldMatrix, node.invScale,
                               1u << renderer.GetLayer(), baked, dual, results.perObjectLightIndices);
    }
    results.perObjectLightOffsets.push_back((int)results.perObjectLightIndices.size());

    results.shadowCastingLights.clear();
    for (int i = 0; i < list->Size(); ++i)
    {
        // Entries are positions in the culled list, not light pointers, so they hold only as long
        // as that list and its order do.
        const CulledLight& e = (*list)[i];
        if (e.shadowsVisible && e.light->GetShadows().m_Type != 0)
            results.shadowCastingLights.push_back(i);
    }
}

void ReleaseLightsStep(CullResults& results)
{
    // Pointers are cleared after the free, so a second release of the same results does nothing.
    if (results.culledLights != nullptr)
    {
        results.culledLights->~CulledLightList();
        FreeWithLabel(results.culledLights, kMemCulling);
        results.culledLights = nullptr;
    }
    if (results.shadowCullData != nullptr)
    {
        results.shadowCullData->~ShadowCullData();
        FreeWithLabel(results.shadowCullData, kMemCulling);
        results.shadowCullData = nullptr;
    }
}
}  // namespace

void InstallCameraLightHooks()
{
    CullingLightHooks& hooks = GetCullingLightHooks();
    hooks.setupShadowCullData = &SetupShadowCullDataStep;
    hooks.cullLights = &CullLightsStep;
    hooks.releaseLights = &ReleaseLightsStep;
}

void RemoveCameraLightHooks()
{
    // Assigning a fresh CullingLightHooks resets the whole struct, not only the three hooks set
    // above.
    GetCullingLightHooks() = CullingLightHooks();
}

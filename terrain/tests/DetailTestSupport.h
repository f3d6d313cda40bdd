#pragma once

#include "terrain/TerrainData.h"

// A billboard-shaped detail prototype of the render mode with its runtime geometry filled in (the
// unit quad a texture prototype gets, white), so patch meshes build without textures.
inline DetailPrototype DetailQuadPrototype(int renderMode)
{
    DetailPrototype prototype;
    prototype.renderMode = renderMode;
    prototype.vertices = {Vector3f(-0.5f, 0, 0), Vector3f(-0.5f, 1, 0), Vector3f(0.5f, 1, 0), Vector3f(0.5f, 0, 0)};
    prototype.uvs = {Vector2f(0, 0), Vector2f(0, 1), Vector2f(1, 1), Vector2f(1, 0)};
    prototype.colors.assign(4, PackedColorRGBA(255, 255, 255, 255));
    prototype.triangles = {0, 1, 2, 2, 3, 0};
    return prototype;
}

// patchCount² patches of `samples` a side, each with `layers` layers (layer i uses prototype i) and
// every sample holding `count` objects.
inline void FillDetailPatches(DetailDatabase& details, int patchCount, int samples, int layers, uint8_t count)
{
    details.m_PatchCount = patchCount;
    details.m_PatchSamples = samples;
    details.m_Patches.assign((size_t)patchCount * patchCount, DetailPatch());
    for (DetailPatch& patch : details.m_Patches)
    {
        for (int i = 0; i < layers; ++i)
            patch.layerIndices.push_back((uint8_t)i);
        patch.numberOfObjects.assign((size_t)layers * samples * samples, count);
    }
}

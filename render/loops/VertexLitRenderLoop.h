#pragma once

#include <cstdint>

#include "render/loops/ForwardRenderLoop.h"
#include "render/loops/RenderLoop.h"

struct CulledLightList;

// Draws one object list of a camera with every light as a per-vertex light (no shadows, no pixel
// lights); lightmapped objects use their shader's lightmap passes.
void RenderVertexLitLoop(CameraRenderLoop& context, RenderObjectList& objects, bool isOpaque,
                         const CulledLightList* activeLights, bool linearColorSpace, bool clearsCamera);

bool IsVertexLitPassUsed(uint32_t qualityOptions, uint32_t requiredOptions, int lightMode, bool lightmapped,
                         bool rgbmLightmaps);

// Entry bits: 0-7 pass index, 16 first used pass, 17 object has several.
enum
{
    kVertexLitPassFirst = 1u << 16,
    kVertexLitPassMulti = 1u << 17,
};

struct VertexLitOpaqueLess
{
    const RenderObject* objects;
    bool operator()(const ForwardPassEntry& a, const ForwardPassEntry& b) const;
};
struct VertexLitTransparentLess
{
    const RenderObject* objects;
    bool operator()(const ForwardPassEntry& a, const ForwardPassEntry& b) const;
};

#pragma once

#include <cstdint>

#include "foundation/math/AABB.h"
#include "foundation/math/Matrix4x4.h"
#include "render/loops/RenderLoop.h"

struct CulledLight;
struct CulledLightList;
class RenderTexture;

// One pass to draw: the render object's index and the pass bits (8 bytes, so sorting moves little).
struct ForwardPassEntry
{
    uint32_t objectIndex;
    uint32_t flags;  // bits 0-7 pass index, 8-15 light mode, 24 first used pass, 25 object has several
};

enum
{
    kForwardPassFirst = 1u << 24,
    kForwardPassMulti = 1u << 25,
};

// What the loop keeps of each render object.
struct ForwardObjectRecord
{
    float inverseScale;
    float lodFade;
    uint32_t lightOffset;
    int subShader;
};

// A shadow-casting pixel light of a run other than the main directional light, with the bounds of
// its receivers and, once rendered, its map and matrix.
struct ShadowLightRecord
{
    const CulledLight* light = nullptr;
    RenderTexture* map = nullptr;
    Matrix4x4f matrix;
    MinMaxAABB bounds;
};

// Draws one object list of a camera with per-object lights: the main directional light and
// ambient in the base pass, further pixel lights additively. An opaque run first renders the shadow
// maps of its shadowed lights; receivers then draw with the shadow keywords of their light.
void RenderForwardLoop(CameraRenderLoop& context, RenderObjectList& objects, bool isOpaque, bool afterDeferred,
                       RenderTexture* screenShadowMap, const CulledLightList* activeLights, bool linearColorSpace,
                       bool clearsCamera);

bool IsForwardPassUsed(uint32_t qualityOptions, uint32_t requiredOptions, int lightMode, bool lightmapped,
                       bool rgbmLightmaps, bool vertexLitFallback, bool hasAdditionalPixelLights);

// The two orderings of the entries (a goes first).
struct ForwardOpaqueLess
{
    const RenderObject* objects;
    bool operator()(const ForwardPassEntry& a, const ForwardPassEntry& b) const;
};
struct ForwardTransparentLess
{
    const RenderObject* objects;
    bool operator()(const ForwardPassEntry& a, const ForwardPassEntry& b) const;
};

// The preparation half alone (records, light blocks, sorted entries), for measuring and tests.
struct ForwardPreparation
{
    dynamic_array<ForwardObjectRecord> records;
    dynamic_array<uint8_t> lightData;
    dynamic_array<ForwardPassEntry> passes;
    // Shadows (opaque runs): the first shadowed main directional light met and the bounds of its
    // receivers, and the other shadowed pixel lights with theirs.
    const CulledLight* mainShadowLight = nullptr;
    MinMaxAABB mainLightReceiverBounds;
    dynamic_array<ShadowLightRecord> shadowLights;
};
void PrepareForwardLoop(CameraRenderLoop& context, RenderObjectList& objects, bool isOpaque,
                        const CulledLightList* activeLights, ForwardPreparation& out);

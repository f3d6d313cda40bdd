#pragma once

#include <cstdint>

#include "foundation/DynamicArray.h"
#include "foundation/math/AABB.h"
#include "foundation/math/ColorRGBA.h"
#include "foundation/math/Vector3.h"
#include "render/lights/LightProbes.h"

struct CulledLight;
struct CulledLightList;

// Per-object light selection of the forward and vertex-lit loops: which culled lights light an
// object and how (the base pass's main directional light, additive pixel lights, up to four vertex
// lights, the rest folded into a second-order spherical-harmonics term), by an importance ranking.
// Lights near the border between two treatments are cross-faded so that moving objects do not pop.
// Blocks are written into the loop's byte buffer; the pointers in them refer into the camera's
// culled light list and live for that camera's render.

// One block: the header, then (pixel + vertex count) CulledLight pointers, pixel lights first.
struct ObjectLightBlock
{
    float sh[kLightProbeCoefficientCount];  // coefficient-major RGB
    const CulledLight* mainLight;
    int pixelLightCount;
    int vertexLightCount;
    float pixelFade;
    float vertexFade;

    const CulledLight* const* GetLights() const { return reinterpret_cast<const CulledLight* const*>(this + 1); }
    const CulledLight* const* GetVertexLights() const { return GetLights() + pixelLightCount; }
};
static_assert(sizeof(ObjectLightBlock) % sizeof(void*) == 0, "the pointers follow the header aligned");

// The vertex-lit loop's list: a count, then that many pointers, most important first.
struct VertexLightBlock
{
    int count;
    int padding;
    const CulledLight* const* GetLights() const { return reinterpret_cast<const CulledLight* const*>(this + 1); }
};

// What the selection needs of a visible renderer.
struct LightSelectionObject
{
    AABB worldBounds;
    AABB localBounds;
    float inverseScale = 1.0f;
    int layer = 0;
    // The renderer uses light probes (and is not a one-frame intermediate renderer).
    bool useLightProbes = false;
    // The world position of the renderer's probe anchor; the bounds' centre when absent.
    bool hasProbeAnchor = false;
    Vector3f probeAnchor;
    // The renderer's cached probe cell (null: none).
    int* probeCellCache = nullptr;
};

struct LightImportance
{
    int index;
    float importance;
};

// The importance of each given light for an object at `position`, sorted largest first.
void ScoreAndSortLights(dynamic_array<LightImportance>& out, const int* indices, int count, const CulledLightList& list,
                        const Vector3f& position);

struct ForwardLightOptions
{
    bool lightmapped = false;
    bool dualLightmaps = false;
    bool vertexLitFallback = false;
    int pixelLightCount = 4;  // the quality level's
    bool noPixelLights = false;  // the subshader has no additive pass
    ColorRGBAf ambient;          // in the active colour space
};

// Appends one ObjectLightBlock with its pointers; answers its offset in the buffer.
size_t SelectForwardLights(dynamic_array<uint8_t>& buffer, const int* indices, int count, const CulledLightList& list,
                           const LightSelectionObject& object, const ForwardLightOptions& options);
// Appends a VertexLightBlock of min(count, light limit, 8) lights; answers its offset.
size_t SelectVertexLitLights(dynamic_array<uint8_t>& buffer, const int* indices, int count,
                             const CulledLightList& list, const LightSelectionObject& object);
// Adds one light into the SH with a weight.
void AddLightToSH(const LightSelectionObject& object, const CulledLight& light, float sh[kLightProbeCoefficientCount],
                  float weight);
// The device's fixed-function light limit, at most 8.
int GetVertexLightLimit();

#pragma once

#include <cstdint>

#include "foundation/math/Frustum.h"
#include "foundation/DynamicArray.h"
#include "foundation/math/AABB.h"
#include "foundation/math/Matrix4x4.h"
#include "foundation/math/Plane.h"
#include "foundation/math/Rect.h"
#include "foundation/math/Sphere.h"

class GfxDevice;
class Light;
struct SceneCullParameters;
struct ShadowCullData;

// One camera's lights for one frame: the lights of the registry that can affect what the camera
// sees, in a fixed order (the main directional light first, the other directional lights, spot
// then point lights covering part of the screen, spot then point lights just outside the view),
// and for each renderer the indices of those that reach its box. Lights that cannot contribute
// are simply absent; only an unsupported light type is reported. Main thread, during the cull.

struct CulledLight
{
    Light* light;
    void* shadowEntry;  // null when filled; set by the camera's cull for lights drawn with shadows
    bool shadowsVisible;
    bool onScreen;
    int lightmappingMode;  // 2 for an area light; m_Lightmapping when actually lightmapped; else 0
    uint32_t cullingMask;
    bool crossesNearPlane;
    bool crossesFarPlane;
    AABB worldBounds;
    Rectf screenRect;  // 0..1 of the viewport
    bool hasCookie;
    int renderMode;
    int type;
    bool offScreen;
    float fade;
};

enum CulledLightKind
{
    kCulledDirectional = 0,
    kCulledOnScreenSpot,
    kCulledOnScreenPoint,
    kCulledOffScreenSpot,
    kCulledOffScreenPoint,
    kCulledLightKindCount
};

struct CulledLightList
{
    CulledLightList() : lights(kMemTempAlloc) {}

    dynamic_array<CulledLight> lights;
    bool hasMainLight = false;
    int counts[kCulledLightKindCount] = {};

    CulledLight& Append()
    {
        lights.resize_uninitialized(lights.size() + 1);
        return lights.back();
    }
    void Reserve(size_t n) { lights.reserve(n); }
    int Size() const { return (int)lights.size(); }
    CulledLight& operator[](int i) { return lights[i]; }
    const CulledLight& operator[](int i) const { return lights[i]; }
    // The first index of a kind's range.
    int Begin(int kind) const
    {
        int begin = 0;
        for (int k = 0; k < kind; ++k)
            begin += counts[k];
        return begin;
    }
    void Clear()
    {
        lights.clear();
        hasMainLight = false;
        for (int& c : counts)
            c = 0;
    }
};

// The occlusion system's two light queries; a cull without occlusion passes none.
struct LightOcclusionQueries
{
    void* context = nullptr;
    // Whether the box from min to max can be visible.
    bool (*isBoxVisible)(void* context, const Vector3f& min, const Vector3f& max) = nullptr;
    // Keeps the visible ones of `count` candidate indices into `spheres` (sphereCount of them),
    // writing them to outIndices (room for `capacity`); answers how many it wrote.
    int (*queryLights)(void* context, const int* candidates, int count, const Sphere* spheres, int sphereCount,
                       int* outIndices, int capacity) = nullptr;
};

// What light culling needs of the camera's cull.
struct LightCullInputs
{
    const Plane* planes = nullptr;  // the cull's planes (inward normals)
    int planeCount = 0;
    uint32_t cameraCullingMask = 0xFFFFFFFFu;
    float nearClip = 0.3f;
    float farClip = 1000.0f;
    const LightOcclusionQueries* occlusion = nullptr;  // null: occlusion culling is off
};

// Fills `out` from the light registry. The shadow data supply the camera position and view
// direction, the culling world-to-clip matrix, the shadow distance and the optional shadow
// sphere.
void CullLightsForCamera(const LightCullInputs& inputs, const ShadowCullData& shadow, CulledLightList& out);
// The camera cull's form: the planes, culling mask and occlusion query of its parameters, the
// near and far clip of the shadow data's camera.
void CullLightsForCamera(const SceneCullParameters& parameters, const ShadowCullData& shadow, CulledLightList& out);

// Appends to `out` the indices into `list` of the lights that reach a renderer, in list order.
// bakedFlag: the renderer is lightmapped (or uses probes while the lightmaps are not dual);
// dualLightmaps: the lightmaps mode is dual.
void CollectLightsForBounds(const CulledLightList& list, const AABB& worldBounds, const AABB& localBounds,
                            const Matrix4x4f& localToWorld, float inverseScale, uint32_t layerBit, bool bakedFlag,
                            bool dualLightmaps, dynamic_array<int>& out);

// The light's rectangle on the screen (0..1 of the viewport) from its volume clipped by the near
// plane; false when it covers nothing.
bool CalculateLightScreenRect(const Matrix4x4f& worldToClip, const Light& light, const Matrix4x4f& lightLocalToWorld,
                              Rectf& out);

// Scissors the device to the light's rectangle in the camera's pixel rectangle: scaled, offset by
// the pixel rectangle's origin unless textureRelative, rounded to whole pixels. Window and pixel
// rectangles share the bottom-left origin, so nothing is flipped on this device.
void SetLightScissorRect(const Rectf& lightRect, const Rectf& cameraPixelRect, bool textureRelative,
                         GfxDevice& device);
void SetOrClearScissor(bool enable, const int rect[4], GfxDevice& device);

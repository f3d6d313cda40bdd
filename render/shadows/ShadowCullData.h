#pragma once

#include <cstdint>

#include "foundation/math/AABB.h"
#include "foundation/math/Matrix4x4.h"
#include "foundation/math/Plane.h"
#include "foundation/math/Vector3.h"
#include "foundation/math/Vector4.h"

class Camera;
class Shader;
struct SceneCullParameters;

// Where real-time shadows can matter for one camera: the record the camera's cull fills when it
// also culls lights, and the range and fade answers the light culling and the render loops ask of
// it. Caster culling (the planes towards a light and the filtered caster lists) comes with the
// shadow maps. Main thread, during one camera's cull and render.

struct ShadowCullData
{
    Camera* camera = nullptr;
    Matrix4x4f cameraClipToWorld;
    Matrix4x4f shadowCullWorldToClip;
    Matrix4x4f cameraWorldToClip;
    Vector3f eyePos;
    Vector3f viewDir;  // the direction the camera looks; zero when the camera's axis is degenerate
    float viewWidth = 0.0f;
    float viewHeight = 0.0f;
    float layerCullDistances[32] = {};
    bool layerCullSpherical = false;
    float baseFarDistance = 0.0f;
    Plane cameraCullPlanes[6];
    Plane shadowCullPlanes[6];
    Vector3f shadowCullCenter;
    float shadowCullRadius = 0.0f;
    float shadowCullSquareRadius = 0.0f;
    bool useSphereCulling = false;
    float shadowDistance = 0.0f;
    float projectionNear = 0.0f;
    float projectionFar = 0.0f;
    float farPlaneScale = 0.0f;
    const SceneCullParameters* sceneCullParameters = nullptr;
    Shader* replacementShader = nullptr;
    int replacementTag = 0;
    bool useReplacementTag = false;
};

// What the shadow range needs of a camera and the current quality level.
struct ShadowRangeView
{
    Vector3f position;
    Vector3f forward;  // the camera-to-world direction of (0, 0, -1)
    float farClip = 1000.0f;
    float fieldOfView = 60.0f;
    float qualityShadowDistance = 0.0f;
    int qualityShadowProjection = 0;  // 1: the stable fit with a shadow sphere
};

// 0.4 × (1 - fieldOfView / 180), kept within [0, 0.4].
float CalculateShadowSphereOffset(float fieldOfView);
// With the stable fit: moves the sphere forward along the view by offset × radius and shrinks it
// to (1 - offset) × radius; true. Otherwise false and nothing changes.
bool CalculateSphericalShadowRange(const ShadowRangeView& view, Vector3f& center, float& radius);
// Fade of shadows over the last fifth of the shadow distance: fadeParams = (1 - strength,
// farClip / distance, 1 / fade length, -fade start / fade length), or (1 - strength, +inf, 0, 1)
// for a shadow distance of 0; fadeCenterAndType = (sphere centre, 1 with the sphere else 0).
// Returns whether the sphere is used.
bool CalculateLightShadowFade(const ShadowRangeView& view, float shadowStrength, Vector4f& fadeParams,
                              Vector4f& fadeCenterAndType);
// Whether a world box can receive shadows: within the shadow sphere when one is used, else not
// wholly behind the shadow far plane.
bool IsObjectWithinShadowRange(const ShadowCullData& data, const AABB& box);

// ----- The camera's forms (the current quality level's shadow distance and projection).

ShadowRangeView MakeShadowRangeView(Camera& camera);
float CalculateShadowSphereOffset(Camera& camera);
bool CalculateSphericalShadowRange(Camera& camera, Vector3f& center, float& radius);
bool CalculateLightShadowFade(Camera& camera, float shadowStrength, Vector4f& fadeParams, Vector4f& fadeCenterAndType);
// Fills the record of a camera's cull: matrices (the camera's implicit projection when its own is
// not a regular perspective frustum), the frustum cut at the shadow distance, the shadow sphere,
// the layer distances and the replacement data.
void SetupShadowCullData(Camera& camera, const Vector3f& eyePos, Shader* replacementShader, int replacementTag,
                         bool useReplacementTag, const SceneCullParameters& parameters, ShadowCullData& out);

/*
 * Works out how far real-time shadows reach from one camera and how they fade out at the end of
 * that reach. The range functions take a small view record, and the camera overloads build that
 * record from the camera and the current quality level before calling them. SetupShadowCullData
 * fills the larger record for one cull, using the same sphere calculation.
 * IsObjectWithinShadowRange then reads the planes or the sphere from it, so the setup has to run
 * first.
 */
#include "render/shadows/ShadowCullData.h"

#include <cmath>
#include <limits>

#include "foundation/math/Frustum.h"
#include "foundation/math/Intersection.h"
#include "foundation/math/Sphere.h"
#include "player/QualitySettings.h"
#include "render/camera/Camera.h"

float CalculateShadowSphereOffset(float fieldOfView)
{
    // A narrow view gives a larger offset. At 60 degrees f is 0.667 and the offset 0.267, at 180
    // degrees or more it is 0.
    const float f = 1.0f - fieldOfView / 180.0f;
    if (f < 0.0f)
        return 0.0f;
    if (f > 1.0f)
        return 0.4f;
    return 0.4f * f;
}

bool CalculateSphericalShadowRange(const ShadowRangeView& view, Vector3f& center, float& radius)
{
    if (view.qualityShadowProjection != 1)
        return false;
    // Moving by k × radius and shrinking by the same amount keeps the front of the sphere at the
    // shadow distance. At 60 degrees and a range of 100 the centre moves 26.7 forward and the
    // radius becomes 73.3, so the sphere still ends 100 ahead but only 46.7 behind the camera.
    center = view.position;
    radius = view.farClip < view.qualityShadowDistance ? view.farClip : view.qualityShadowDistance;
    const float k = CalculateShadowSphereOffset(view.fieldOfView);
    center += view.forward * (k * radius);
    radius *= 1.0f - k;
    return true;
}

bool CalculateLightShadowFade(const ShadowRangeView& view, float shadowStrength, Vector4f& fadeParams,
                              Vector4f& fadeCenterAndType)
{
    // These are the values of the close fit. The sphere call overwrites center and r only when it
    // returns true.
    const float s = view.farClip < view.qualityShadowDistance ? view.farClip : view.qualityShadowDistance;
    Vector3f center = view.position;
    float r = s;
    const bool use = CalculateSphericalShadowRange(view, center, r);
    // A positive r also means a positive s, so neither division below can hit zero.
    if (r > 0.0f)
    {
        // The fade length is a fifth of s, not of the sphere radius. With s = 100 and r = 73.3 the
        // fade runs from 53.3 to 73.3, giving a scale of 0.05 and an offset of -2.67: distance ×
        // scale + offset is 0 at the start and 1 at the end.
        const float fadeStart = r - 0.2f * s;
        const float length = r - fadeStart;
        fadeParams = Vector4f(1.0f - shadowStrength, view.farClip / s, 1.0f / length, -fadeStart / length);
    }
    else
        fadeParams = Vector4f(1.0f - shadowStrength, std::numeric_limits<float>::infinity(), 0.0f, 1.0f);
    fadeCenterAndType = Vector4f(center.x, center.y, center.z, use ? 1.0f : 0.0f);
    return use;
}

bool IsObjectWithinShadowRange(const ShadowCullData& data, const AABB& box)
{
    // Plane 5 is the far plane, already cut at the shadow distance. The side planes are not tested
    // here.
    if (!data.useSphereCulling)
        return IntersectAABBPlanes(box, &data.shadowCullPlanes[5], 1);
    // A box whose centre is inside the sphere certainly touches it, so this cheap test answers
    // most near boxes before the exact one.
    if (SqrMagnitude(box.GetCenter() - data.shadowCullCenter) < data.shadowCullSquareRadius)
        return true;
    return IntersectAABBSphere(box, Sphere(data.shadowCullCenter, data.shadowCullRadius));
}

// ----- The camera's forms

namespace
{
void QualityShadowValues(float& distance, int& projection)
{
    const QualitySettings* quality = GetQualitySettingsPtr();
    // Without quality settings the distance is 0, which sends the fade into its infinite branch.
    distance = quality != nullptr ? quality->GetCurrent().shadowDistance : 0.0f;
    projection = quality != nullptr ? quality->GetCurrent().shadowProjection : 0;
}
}  // namespace

ShadowRangeView MakeShadowRangeView(Camera& camera)
{
    ShadowRangeView view;
    const Matrix4x4f cameraToWorld = camera.GetCameraToWorldMatrix();
    view.position = camera.GetPosition();
    view.forward = cameraToWorld.MultiplyVector3(Vector3f(0, 0, -1));
    view.farClip = camera.GetFar();
    view.fieldOfView = camera.GetFieldOfView();
    QualityShadowValues(view.qualityShadowDistance, view.qualityShadowProjection);
    return view;
}

float CalculateShadowSphereOffset(Camera& camera)
{
    return CalculateShadowSphereOffset(camera.GetFieldOfView());
}

bool CalculateSphericalShadowRange(Camera& camera, Vector3f& center, float& radius)
{
    return CalculateSphericalShadowRange(MakeShadowRangeView(camera), center, radius);
}

bool CalculateLightShadowFade(Camera& camera, float shadowStrength, Vector4f& fadeParams, Vector4f& fadeCenterAndType)
{
    return CalculateLightShadowFade(MakeShadowRangeView(camera), shadowStrength, fadeParams, fadeCenterAndType);
}

void SetupShadowCullData(Camera& camera, const Vector3f& eyePos, Shader* replacementShader, int replacementTag,
                         bool useReplacementTag, const SceneCullParameters& parameters, ShadowCullData& out)
{
    const ShadowRangeView view = MakeShadowRangeView(camera);
    const Rectf viewport = camera.GetScreenViewportRect();
    out.camera = &camera;
    out.eyePos = eyePos;
    // The nearer of the two limits wins, so shadows do not reach past the camera's far plane.
    out.shadowDistance = view.qualityShadowDistance < camera.GetFar() ? view.qualityShadowDistance : camera.GetFar();
    const Vector3f axis = camera.GetCameraToWorldMatrix().GetAxisZ();
    out.viewDir = Magnitude(axis) > 0.00001f ? -Normalize(axis) : Vector3f(0, 0, 0);
    out.projectionNear = camera.GetProjectionNear();
    out.projectionFar = camera.GetProjectionFar();
    out.farPlaneScale = out.shadowDistance / out.projectionFar;
    out.viewWidth = viewport.width;
    out.viewHeight = viewport.height;
    out.cameraWorldToClip = camera.GetWorldToClipMatrix();
    InvertMatrix4x4Full(out.cameraWorldToClip, out.cameraClipToWorld);

    // A regular perspective frustum has its far corners on the rays from the eye through the near
    // ones; anything else (oblique, off-centre) culls shadows with the camera's implicit projection.
    Vector3f corners[8];
    GetFrustumCorners(out.cameraClipToWorld, corners);
    bool regular = true;
    for (int i = 0; i < 4 && regular; ++i)
    {
        // Scaling a near corner's offset from the eye by far / near should land on the matching
        // far corner. The tolerance is on squared lengths, so 0.01 allows a miss of a tenth of the
        // edge length.
        const Vector3f q = eyePos + (corners[i] - eyePos) * (out.projectionFar / out.projectionNear);
        regular = SqrMagnitude(q - corners[i + 4]) <= 0.01f * SqrMagnitude(corners[i + 4] - corners[i]);
    }
    if (regular)
        out.shadowCullWorldToClip = out.cameraWorldToClip;
    else
    {
        out.shadowCullWorldToClip = camera.GetImplicitProjectionMatrix(camera.GetNear(), camera.GetFar());
        out.shadowCullWorldToClip.MultiplyInPlace(camera.GetWorldToCameraMatrix());
        // From here on cameraClipToWorld is the inverse of the shadow cull matrix and no longer
        // that of cameraWorldToClip.
        InvertMatrix4x4Full(out.shadowCullWorldToClip, out.cameraClipToWorld);
    }

    camera.CalculateFrustumPlanes(out.shadowCullPlanes, out.shadowCullWorldToClip, out.shadowDistance,
                                  out.baseFarDistance, true);
    for (int i = 0; i < 6; ++i)
        out.cameraCullPlanes[i] = out.shadowCullPlanes[i];
    // The copied planes end at the shadow distance. Only the far one differs for the camera, so
    // its distance is rebuilt from the base value and the camera's far clip.
    out.cameraCullPlanes[5].distance = out.baseFarDistance + camera.GetFar();

    // Defaults for the close fit. They must be set before the call below, which leaves them alone
    // when it returns false.
    out.shadowCullCenter = camera.GetPosition();
    out.shadowCullRadius = out.shadowDistance;
    out.useSphereCulling = CalculateSphericalShadowRange(view, out.shadowCullCenter, out.shadowCullRadius);
    out.shadowCullSquareRadius = out.shadowCullRadius * out.shadowCullRadius;

    const float* distances = camera.GetLayerCullDistances();
    for (int i = 0; i < 32; ++i)
        out.layerCullDistances[i] = distances[i];
    out.layerCullSpherical = parameters.layerCullMode == kLayerCullSpherical;
    // Only the address is kept, so the parameters must outlive this record.
    out.sceneCullParameters = &parameters;
    out.replacementShader = replacementShader;
    out.replacementTag = replacementTag;
    out.useReplacementTag = useReplacementTag;
}

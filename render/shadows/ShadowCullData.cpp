#include "render/shadows/ShadowCullData.h"

#include <limits>

#include "foundation/math/Intersection.h"
#include "foundation/math/Sphere.h"

float CalculateShadowSphereOffset(float fieldOfView)
{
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
    const float s = view.farClip < view.qualityShadowDistance ? view.farClip : view.qualityShadowDistance;
    Vector3f center = view.position;
    float r = s;
    const bool use = CalculateSphericalShadowRange(view, center, r);
    if (r > 0.0f)
    {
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
    if (!data.useSphereCulling)
        return IntersectAABBPlanes(box, &data.shadowCullPlanes[5], 1);
    if (SqrMagnitude(box.GetCenter() - data.shadowCullCenter) < data.shadowCullSquareRadius)
        return true;
    return IntersectAABBSphere(box, Sphere(data.shadowCullCenter, data.shadowCullRadius));
}

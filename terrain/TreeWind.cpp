/*
 * Adds up pulsed wind zone by zone: the box's centre sets phase and direction, its nearest point
 * sets a spherical zone's fade, and the shorter overload supplies the global list and level time.
 */
#include "terrain/TreeWind.h"

#include <algorithm>
#include <cmath>

#include "foundation/WindZone.h"
#include "player/TimeManager.h"

namespace
{
// Only the part of each axis offset beyond the extent counts, so a point inside gives 0; offsets
// (3, 0, 2) from extents of 1 leave 2, 0, 1 and give 5.
float SqrDistanceToBox(const Vector3f& p, const AABB& box)
{
    float sum = 0.0f;
    for (int i = 0; i < 3; ++i)
    {
        const float d = std::max(std::fabs(p[i] - box.m_Center[i]) - box.m_Extent[i], 0.0f);
        sum += d * d;
    }
    return sum;
}

// A zone centred on the box has no direction; returning zero avoids the division, and the zone's
// turbulence still counts.
Vector3f WindNormalizeOrZero(const Vector3f& v)
{
    const float length = Magnitude(v);
    return length > 1e-5f ? v / length : Vector3f(0.0f, 0.0f, 0.0f);
}
}  // namespace

Vector4f ComputeWindAtBounds(const WindZoneList& zones, const AABB& box, float time)
{
    Vector4f wind(0.0f, 0.0f, 0.0f, 0.0f);
    const Vector3f& at = box.m_Center;
    for (const WindZone* zone : zones)
    {
        const float a = at.x * 0.1f + at.z * 0.1f + time * 3.1415927f * zone->windPulseFrequency;
        const float pulse =
            1.0f + zone->windPulseMagnitude * (std::cos(a) + std::cos(0.05f * a) + std::cos(0.375f * a)) * 0.333f;
        float attenuation = 1.0f;
        Vector3f direction;
        if (zone->mode == WindZone::kSpherical)
        {
            const float r2 = zone->radius * zone->radius;
            // Radius 10 at squared distance 25 gives 1 - 25 / 100 = 0.75.
            attenuation = r2 > 0.0f ? 1.0f - SqrDistanceToBox(zone->position, box) / r2 : 0.0f;
            // The negated test also skips a NaN attenuation, which would otherwise spoil the whole
            // sum.
            if (!(attenuation > 0.0f))
                continue;
            direction = WindNormalizeOrZero(at - zone->position);
        }
        else
            direction = WindNormalizeOrZero(zone->axis);
        const float strength = pulse * attenuation;
        wind.x += direction.x * zone->windMain * strength;
        wind.y += direction.y * zone->windMain * strength;
        wind.z += direction.z * zone->windMain * strength;
        wind.w += zone->windTurbulence * strength;
    }
    return wind;
}

Vector4f ComputeWindAtBounds(const AABB& box)
{
    const TimeManager* time = GetTimeManagerPtr();
    return ComputeWindAtBounds(GetWindZoneList(), box, time != nullptr ? (float)time->GetTimeSinceLevelLoad() : 0.0f);
}

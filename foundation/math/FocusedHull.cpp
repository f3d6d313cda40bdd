#include <cmath>

#include "foundation/math/Frustum.h"

namespace
{
constexpr int kHullPoints = 256;
constexpr int kHullPolygons = 128;

// Two alternating polygon lists of the clipped solid.
struct PolygonList
{
    Vector3f points[kHullPoints];
    uint8_t counts[kHullPolygons];
    int pointCount = 0;
    int polygonCount = 0;
};

// The parameter where the ray p + t·d leaves the box, by the slab method over z, y, x; false when
// the ray misses the box.
bool ExitParameter(const Vector3f& p, const Vector3f& d, const MinMaxAABB& box, float& outExit)
{
    float tNear = 0.0f, tFar = 1e30f;
    for (int axis = 2; axis >= 0; --axis)
    {
        if (std::fabs(d[axis]) <= 1e-10f)
        {
            if (p[axis] < box.m_Min[axis] || p[axis] > box.m_Max[axis])
                return false;
            continue;
        }
        float t0 = (box.m_Min[axis] - p[axis]) / d[axis];
        float t1 = (box.m_Max[axis] - p[axis]) / d[axis];
        const float entry = t0 < t1 ? t0 : t1;
        const float exit = t0 < t1 ? t1 : t0;
        if (entry > tFar || exit < tNear)
            return false;
        if (entry > tNear)
            tNear = entry;
        if (exit < tFar)
            tFar = exit;
    }
    outExit = tFar;
    return true;
}
}  // namespace

void CalculateFocusedHull(const Vector3f corners[8], const Vector3f& direction, const MinMaxAABB& box,
                          dynamic_array<Vector3f>& out)
{
    // The slice's six faces: near, far, left, right, bottom, top.
    static constexpr uint8_t kQuads[6][4] = {
        { 0, 1, 2, 3 }, { 7, 6, 5, 4 }, { 0, 3, 7, 4 }, { 1, 5, 6, 2 }, { 4, 5, 1, 0 }, { 6, 7, 3, 2 },
    };
    const Plane planes[6] = {
        Plane(Vector3f(0, 1, 0), -box.m_Min.y), Plane(Vector3f(0, -1, 0), box.m_Max.y),
        Plane(Vector3f(1, 0, 0), -box.m_Min.x), Plane(Vector3f(-1, 0, 0), box.m_Max.x),
        Plane(Vector3f(0, 0, 1), -box.m_Min.z), Plane(Vector3f(0, 0, -1), box.m_Max.z),
    };

    PolygonList lists[2];
    PolygonList* current = &lists[0];
    PolygonList* next = &lists[1];
    for (const auto& quad : kQuads)
    {
        for (uint8_t index : quad)
            current->points[current->pointCount++] = corners[index];
        current->counts[current->polygonCount++] = 4;
    }

    Vector3f caps[kHullPoints];
    for (int p = 0; p < 6; ++p)
    {
        next->pointCount = 0;
        next->polygonCount = 0;
        uint8_t capCount = 0;
        const Vector3f* polygon = current->points;
        for (int i = 0; i < current->polygonCount; ++i)
        {
            const uint8_t n = current->counts[i];
            // A clip keeps at most every vertex plus one point per entering edge, and adds at most
            // one cap point per vertex; abandon the hull rather than overflow the lists.
            if (next->polygonCount >= kHullPolygons - 1 || next->pointCount + n + n / 2 + 1 > kHullPoints ||
                capCount + n > 255)
                return;
            uint8_t clippedCount = 0;
            if (ClipPolygonByPlane(n, polygon, planes[p], clippedCount, next->points + next->pointCount,
                                   kHullPoints - next->pointCount, capCount, caps, 255))
            {
                next->counts[next->polygonCount++] = clippedCount;
                next->pointCount += clippedCount;
            }
            polygon += n;
        }
        // The cut face closes the solid; the last plane's cap is never needed.
        if (capCount > 0 && p < 5)
        {
            if (next->pointCount + capCount > kHullPoints)
                return;
            for (int k = 0; k < capCount; ++k)
                next->points[next->pointCount + k] = caps[k];
            next->pointCount += capCount;
            next->counts[next->polygonCount++] = capCount;
        }
        PolygonList* swap = current;
        current = next;
        next = swap;
    }

    if (current->polygonCount == 0)
        return;

    const Vector3f d = -direction;
    out.reserve(out.size() + 2 * (size_t)current->pointCount);
    for (int k = 0; k < current->pointCount; ++k)
    {
        const Vector3f& p = current->points[k];
        out.push_back(p);
        float exit;
        if (ExitParameter(p, d, box, exit))
            out.push_back(p + d * exit);
    }
}

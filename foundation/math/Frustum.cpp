/*
 * Turns matrices into frustum corners, pyramids and planes, clips polygons against a plane, and
 * encloses a frustum slice in a sphere. GetFrustumCorners writes the ring order that the slice and
 * sphere functions rely on, where corner i + 4 lies behind corner i. ClipPolygonByPlane is the
 * single clipping step, and CalculateProjectedPolygonBounds runs it per polygon before projecting
 * the remaining points. The sphere function falls back to CalculateCircumsphere when its cheaper
 * candidates fail. Results go to the caller's storage and no state outlasts a call.
 */
#include "foundation/math/Frustum.h"

#include <cmath>

#include "foundation/math/Intersection.h"
#include "foundation/math/Matrix4x4.h"

namespace
{
// The sign patterns of the ring order.
constexpr float kRingSigns[8][3] = {
    { -1, -1, -1 }, { 1, -1, -1 }, { 1, 1, -1 }, { -1, 1, -1 },
    { -1, -1, 1 },  { 1, -1, 1 },  { 1, 1, 1 },  { -1, 1, 1 },
};

// (x, y, z, w) = m·(p, 1); (x/w, y/w, z/w) when |w| > 1e-7, else (0, 0, 0).
inline Vector3f ProjectPoint(const Matrix4x4f& m, const Vector3f& p)
{
    const float w = p.x * m.Get(3, 0) + p.y * m.Get(3, 1) + p.z * m.Get(3, 2) + m.Get(3, 3);
    // Written as a negated > so that a w that is not a number also ends at the origin instead of
    // spreading through the divide.
    if (!(std::fabs(w) > 1e-7f))
        return Vector3f(0.0f, 0.0f, 0.0f);
    const Vector3f v = m.MultiplyPoint3(p);
    return Vector3f(v.x / w, v.y / w, v.z / w);
}
}  // namespace

void GetFrustumCorners(const Matrix4x4f& m, Vector3f outCorners[8])
{
    for (int i = 0; i < 8; ++i)
        outCorners[i] = ProjectPoint(m, Vector3f(kRingSigns[i][0], kRingSigns[i][1], kRingSigns[i][2]));
}

void GetFrustumSliceCorners(const Vector3f corners[8], float nearFraction, float farFraction, Vector3f outCorners[8])
{
    // Both faces blend the original near and far corners, so the results wait here; writing
    // directly would spoil corners[i] for the far blend when outCorners is the input array.
    Vector3f result[8];
    for (int i = 0; i < 4; ++i)
    {
        result[i] = corners[i] * (1.0f - nearFraction) + corners[i + 4] * nearFraction;
        result[i + 4] = corners[i] * (1.0f - farFraction) + corners[i + 4] * farFraction;
    }
    for (int i = 0; i < 8; ++i)
        outCorners[i] = result[i];
}

void GetPyramidPoints(float distance, float divisor, const Matrix4x4f& m, Vector3f outPoints[5])
{
    const Vector3f x = m.GetAxisX(), y = m.GetAxisY(), z = m.GetAxisZ(), p = m.GetPosition();
    // Distance 10 and divisor 2 give s = 5, a base 10 units wide in units of the x and y axes.
    const float s = distance / divisor;
    const Vector3f base = p + z * distance;
    outPoints[0] = p;
    outPoints[1] = base - x * s - y * s;
    outPoints[2] = base + x * s - y * s;
    outPoints[3] = base + x * s + y * s;
    outPoints[4] = base - x * s + y * s;
}

// Walks the edges and emits each edge's end point, so the output begins with points[1] or a
// crossing, not points[0]. The square (0,0) (2,0) (2,2) (0,2) cut to x ≤ 1 gives (1,0) (1,2) (0,2)
// (0,0), and (1,0) and (1,2) also join the caps.
bool ClipPolygonByPlane(uint8_t vertexCount, const Vector3f* points, const Plane& plane, uint8_t& outCount,
                        Vector3f* outPoints, int outCapacity, uint8_t& capCount, Vector3f* capPoints, int capCapacity)
{
    if (vertexCount <= 2)
    {
        outCount = 0;
        return false;
    }

    // Both counts are returned in 8 bits, so larger capacities are cut to 255 to keep the casts at
    // the end lossless.
    const int outRoom = outCapacity < 255 ? outCapacity : 255;
    const int capRoom = capCapacity < 255 ? capCapacity : 255;
    const int n = vertexCount;
    int emitted = 0;
    // Crossings are counted in a local and stored only on success; a refused polygon may have
    // written cap slots, but they lie beyond the caller's unchanged capCount.
    int caps = capCount;

    // Returns false when the point does not fit.
    auto emit = [&](const Vector3f& p) {
        if (emitted >= outRoom)
            return false;
        outPoints[emitted++] = p;
        return true;
    };
    auto emitCrossing = [&](const Vector3f& p) {
        if (caps >= capRoom)
            return false;
        capPoints[caps++] = p;
        return emit(p);
    };

    bool fits = true;
    // A point exactly on the plane has distance 0 and counts as inside. The flag is carried from
    // edge to edge, since each edge starts where the previous one ended.
    bool startOutside = plane.GetDistanceToPoint(points[0]) < 0.0f;
    for (int j = 0; j < n && fits; ++j)
    {
        const Vector3f& start = points[j];
        const Vector3f& end = points[(j + 1) % n];
        const bool endOutside = plane.GetDistanceToPoint(end) < 0.0f;
        Vector3f crossing;
        if (!startOutside && !endOutside)
            fits = emit(end);
        else if (!startOutside && endOutside)
        {
            if (IntersectSegmentPlane(start, end, plane, crossing))
                fits = emitCrossing(crossing);
        }
        else if (startOutside && !endOutside)
        {
            if (IntersectSegmentPlane(start, end, plane, crossing))
                fits = emitCrossing(crossing);
            // The crossing goes out before the end point to keep the winding order; after a failed
            // crossing nothing more may be emitted.
            fits = fits && emit(end);
        }
        startOutside = endOutside;
    }

    if (!fits)
    {
        outCount = 0;
        return false;
    }
    capCount = (uint8_t)caps;
    outCount = (uint8_t)emitted;
    return emitted != 0;
}

void CalculateProjectedPolygonBounds(const Vector3f* points, const uint8_t* vertexCounts, int polygonCount,
                                     const Plane& clipPlane, const Matrix4x4f& m, MinMaxAABB& bounds)
{
    // Polygons are clipped one at a time into room for as many points as an 8-bit count holds
    // (a larger result is refused by the clip and adds nothing); the cap points are not needed
    // here and are dropped after each polygon. Any number of polygons can be passed.
    constexpr int kMaxClipped = 255;
    Vector3f clipped[kMaxClipped];
    Vector3f caps[255];

    const Vector3f* polygon = points;
    for (int i = 0; i < polygonCount; ++i)
    {
        const uint8_t n = vertexCounts[i];
        uint8_t clippedCount = 0, capCount = 0;
        // Clipping precedes projection because ProjectPoint also divides by a negative w, which
        // would flip the signs of x and y.
        if (ClipPolygonByPlane(n, polygon, clipPlane, clippedCount, clipped, kMaxClipped, capCount, caps, 255))
            for (int k = 0; k < clippedCount; ++k)
                bounds.Encapsulate(ProjectPoint(m, clipped[k]));
        // Advances by the input count even when the clip left nothing, otherwise every later
        // polygon would start at the wrong point.
        polygon += n;
    }

    // Each side is held against its own limit only, so a box with x from 1.5 to 3 ends with min
    // 1.5 and max 1, which is empty in x.
    if (bounds.m_Min.x < -1.0f)
        bounds.m_Min.x = -1.0f;
    if (bounds.m_Min.y < -1.0f)
        bounds.m_Min.y = -1.0f;
    if (bounds.m_Max.x > 1.0f)
        bounds.m_Max.x = 1.0f;
    if (bounds.m_Max.y > 1.0f)
        bounds.m_Max.y = 1.0f;
}

void CalculateFrustumBoundingSphere(const Vector3f corners[8], Vector3f& outCenter, float& outRadius)
{
    // In a slice symmetric about its axis, a centre on that axis is equally far from all corners
    // of one face, so two corners can stand for each face. With near half-size 1, far half-size 2
    // and depth 2, the far diagonal gives r² = 8 and the near corners lie at 2 + 4 = 6, so it
    // suffices; at depth 3 they lie at 11 and it fails.
    const Vector3f p[4] = { corners[0], corners[3], corners[5], corners[7] };

    // The sphere on the far diagonal P2-P3, then the one on the near edge P0-P1, when it holds the
    // other two points.
    Vector3f center = (p[2] + p[3]) * 0.5f;
    float r2 = SqrMagnitude(p[2] - center);
    if (SqrMagnitude(p[0] - center) <= r2 && SqrMagnitude(p[1] - center) <= r2)
    {
        outCenter = center;
        outRadius = std::sqrt(r2);
        return;
    }
    center = (p[0] + p[1]) * 0.5f;
    r2 = SqrMagnitude(p[0] - center);
    if (SqrMagnitude(p[2] - center) <= r2 && SqrMagnitude(p[3] - center) <= r2)
    {
        outCenter = center;
        outRadius = std::sqrt(r2);
        return;
    }
    CalculateCircumsphere(p, outCenter, outRadius);
}

void CalculateCircumsphere(const Vector3f points[4], Vector3f& outCenter, float& outRadius)
{
    // Each determinant has one row per point; the columns are chosen per term.
    enum Column
    {
        kX,
        kY,
        kZ,
        kOne,
        kSquare
    };
    auto det = [points](Column c0, Column c1, Column c2, Column c3) {
        const Column columns[4] = { c0, c1, c2, c3 };
        Matrix4x4f m;
        for (int r = 0; r < 4; ++r)
        {
            const Vector3f& p = points[r];
            for (int c = 0; c < 4; ++c)
            {
                switch (columns[c])
                {
                case kX: m.Get(r, c) = p.x; break;
                case kY: m.Get(r, c) = p.y; break;
                case kZ: m.Get(r, c) = p.z; break;
                case kOne: m.Get(r, c) = 1.0f; break;
                case kSquare: m.Get(r, c) = p.x * p.x + p.y * p.y + p.z * p.z; break;
                }
            }
        }
        return m.GetDeterminant();
    };

    // Cramer's rule on 2·centre·p + k = |p|², where k = r² - |centre|²: each of dx, dy and dz
    // replaces one coordinate column with the squares. For (0,0,0) (2,0,0) (0,2,0) (0,0,2), a = -8
    // and dx = -16, so the centre's x is 1; c = 0, so the radius is √3.
    const double a = det(kX, kY, kZ, kOne);
    const double dx = det(kSquare, kY, kZ, kOne);
    const double dy = det(kX, kSquare, kZ, kOne);
    const double dz = det(kX, kY, kSquare, kOne);
    const double c = det(kSquare, kX, kY, kZ);

    outCenter = Vector3f((float)(dx / (2.0 * a)), (float)(dy / (2.0 * a)), (float)(dz / (2.0 * a)));
    outRadius = std::sqrt(SqrMagnitude(outCenter) - (float)c / (float)a);
}

void ExtractProjectionPlanes(const Matrix4x4f& m, Plane planes[6])
{
    for (int i = 0; i < 6; ++i)
    {
        // Clip space keeps -w ≤ x, y, z ≤ w, so w + x ≥ 0 is the left plane and w - x ≥ 0 the
        // right. For i = 3 the row is 1 and the sign -1, giving w - y ≥ 0, the top plane.
        const int row = i / 2;
        const float sign = (i & 1) == 0 ? 1.0f : -1.0f;
        const Vector3f n(m.Get(3, 0) + sign * m.Get(row, 0), m.Get(3, 1) + sign * m.Get(row, 1),
                         m.Get(3, 2) + sign * m.Get(row, 2));
        const float d = m.Get(3, 3) + sign * m.Get(row, 3);
        const float length = Magnitude(n);
        const float inv = length > 0.0f ? 1.0f / length : 0.0f;
        // The distance is scaled by the same factor as the normal, which leaves the plane where it
        // was.
        planes[i] = Plane(n * inv, d * inv);
    }
}

#include "platform/physics/detail/RayShapes.h"

#include <algorithm>
#include <cmath>

#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btTriangleCallback.h>

namespace
{
struct V
{
    double x, y, z;
};

V Sub(V a, V b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
double Dot(V a, V b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
V Cross(V a, V b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
V Scale(V a, double s)
{
    return {a.x * s, a.y * s, a.z * s};
}

// Local = R^T (world - position); world direction = R local. Inlined into every ray's path.
__attribute__((always_inline)) inline V ToLocalPoint(const RayShape& s, const float p[3])
{
    const V d{(double)p[0] - s.position[0], (double)p[1] - s.position[1], (double)p[2] - s.position[2]};
    const float* R = s.rotation;
    return {R[0] * d.x + R[3] * d.y + R[6] * d.z, R[1] * d.x + R[4] * d.y + R[7] * d.z, R[2] * d.x + R[5] * d.y + R[8] * d.z};
}
__attribute__((always_inline)) inline V ToLocalDirection(const RayShape& s, const float p[3])
{
    const float* R = s.rotation;
    return {(double)R[0] * p[0] + (double)R[3] * p[1] + (double)R[6] * p[2],
            (double)R[1] * p[0] + (double)R[4] * p[1] + (double)R[7] * p[2],
            (double)R[2] * p[0] + (double)R[5] * p[1] + (double)R[8] * p[2]};
}
V ToWorldDirection(const RayShape& s, V v)
{
    const float* R = s.rotation;
    return {R[0] * v.x + R[1] * v.y + R[2] * v.z, R[3] * v.x + R[4] * v.y + R[5] * v.z, R[6] * v.x + R[7] * v.y + R[8] * v.z};
}

// Entry into a sphere of radius r around c: t of the first surface point at or after 0, -1 for
// a miss, 0 when o is inside.
double SphereEntry(V o, V d, V c, double r)
{
    const V oc = Sub(o, c);
    const double b = Dot(oc, d);
    const double cc = Dot(oc, oc) - r * r;
    if (cc <= 0)
        return 0;
    if (b > 0)
        return -1;
    const double disc = b * b - cc;
    if (disc < 0)
        return -1;
    return -b - std::sqrt(disc);
}

// The local hit of each kind: t (or -1) and the local normal.
double BoxHit(const RayShape& s, V o, V d, V& n)
{
    const double h[3] = {s.halfExtents[0], s.halfExtents[1], s.halfExtents[2]};
    const double oo[3] = {o.x, o.y, o.z}, dd[3] = {d.x, d.y, d.z};
    double enter = -INFINITY, exit = INFINITY;
    int axis = -1;
    double sign = 0;
    for (int i = 0; i < 3; ++i)
    {
        if (dd[i] == 0)
        {
            if (oo[i] < -h[i] || oo[i] > h[i])
                return -1;
            continue;
        }
        double t1 = (-h[i] - oo[i]) / dd[i], t2 = (h[i] - oo[i]) / dd[i];
        double faceSign = -1;
        if (t1 > t2)
        {
            std::swap(t1, t2);
            faceSign = 1;
        }
        if (t1 > enter)
        {
            enter = t1;
            axis = i;
            sign = faceSign;
        }
        exit = std::min(exit, t2);
    }
    if (enter > exit || exit < 0)
        return -1;
    if (enter <= 0 || axis < 0)
    {
        n = Scale(d, -1);
        return 0;
    }
    n = {axis == 0 ? sign : 0, axis == 1 ? sign : 0, axis == 2 ? sign : 0};
    return enter;
}

double CapsuleHit(const RayShape& s, V o, V d, V& n)
{
    const double r = s.radius, hh = s.halfHeight;
    // Inside: the origin within r of the core segment.
    const double cy = std::max(-hh, std::min(hh, o.y));
    if (o.x * o.x + (o.y - cy) * (o.y - cy) + o.z * o.z <= r * r)
    {
        n = Scale(d, -1);
        return 0;
    }
    double best = -1;
    V bestPoint{0, 0, 0}, bestCentre{0, 0, 0};
    const double a = d.x * d.x + d.z * d.z;
    if (a > 0)
    {
        const double b = o.x * d.x + o.z * d.z;
        const double c = o.x * o.x + o.z * o.z - r * r;
        const double disc = b * b - a * c;
        if (disc >= 0)
        {
            const double t = (-b - std::sqrt(disc)) / a;
            const double y = o.y + t * d.y;
            if (t >= 0 && y >= -hh && y <= hh)
            {
                best = t;
                bestPoint = {o.x + t * d.x, y, o.z + t * d.z};
                bestCentre = {0, y, 0};
            }
        }
    }
    for (double end : {-hh, hh})
    {
        const V c{0, end, 0};
        const double t = SphereEntry(o, d, c, r);
        if (t >= 0 && (best < 0 || t < best))
        {
            best = t;
            bestPoint = {o.x + t * d.x, o.y + t * d.y, o.z + t * d.z};
            bestCentre = c;
        }
    }
    if (best < 0)
        return -1;
    n = Scale(Sub(bestPoint, bestCentre), 1 / r);
    return best;
}

double ConvexHit(const RayShape& s, V o, V d, V& n)
{
    double enter = -INFINITY, exit = INFINITY;
    int entering = -1;
    for (int i = 0; i < s.planeCount; ++i)
    {
        const RayPlane& p = s.planes[i];
        const V pn{p.n[0], p.n[1], p.n[2]};
        const double denom = Dot(pn, d);
        const double dist = p.d - Dot(pn, o);
        if (denom == 0)
        {
            if (dist < 0)
                return -1;
            continue;
        }
        const double t = dist / denom;
        if (denom < 0)
        {
            if (t > enter)
            {
                enter = t;
                entering = i;
            }
        }
        else
            exit = std::min(exit, t);
        if (enter > exit)
            return -1;
    }
    if (exit < 0 || enter > exit)
        return -1;
    if (enter <= 0 || entering < 0)
    {
        n = Scale(d, -1);
        return 0;
    }
    n = {s.planes[entering].n[0], s.planes[entering].n[1], s.planes[entering].n[2]};
    return enter;
}

// Candidate triangles of the BVH, each tested exactly (Moller-Trumbore, two-sided).
struct TriangleTest : btTriangleCallback
{
    V o, d;
    double limit;
    bool firstHit;
    bool found = false;
    double t = 0, u = 0, v = 0;
    int face = 0;
    V normal{0, 0, 0};
    const RayShape* shape;

    void processTriangle(btVector3* triangle, int partId, int triangleIndex) override
    {
        if (firstHit && found)
            return;
        // The mesh's own vertices (exact, and in index order) rather than Bullet's copies.
        const uint32_t* idx = shape->indices + (size_t)triangleIndex * 3;
        const float* p0 = shape->vertices + (size_t)idx[0] * 3;
        const float* p1 = shape->vertices + (size_t)idx[1] * 3;
        const float* p2 = shape->vertices + (size_t)idx[2] * 3;
        const V a{p0[0], p0[1], p0[2]}, b{p1[0], p1[1], p1[2]}, c{p2[0], p2[1], p2[2]};
        const V e1 = Sub(b, a), e2 = Sub(c, a);
        const V p = Cross(d, e2);
        const double det = Dot(e1, p);
        if (det == 0)
            return;
        const double inv = 1 / det;
        const V sv = Sub(o, a);
        const double uu = Dot(sv, p) * inv;
        if (uu < 0 || uu > 1)
            return;
        const V q = Cross(sv, e1);
        const double vv = Dot(d, q) * inv;
        if (vv < 0 || uu + vv > 1)
            return;
        const double tt = Dot(e2, q) * inv;
        if (tt < 0 || tt > limit || (found && tt >= t))
            return;
        found = true;
        t = tt;
        u = uu;
        v = vv;
        face = triangleIndex;
        V n = Cross(e1, e2);
        const double length = std::sqrt(Dot(n, n));
        n = length > 0 ? Scale(n, 1 / length) : Scale(d, -1);
        if (Dot(n, d) > 0)
            n = Scale(n, -1);
        normal = n;
        limit = tt;
    }
};

double MeshHit(const RayShape& s, V o, V d, double maxDistance, bool firstHit, V& n, RayHit& hit)
{
    if (s.meshShape == nullptr)
        return -1;
    // Clip the ray to the mesh's box so that Bullet's BVH walk gets finite end points.
    double t0 = 0, t1 = maxDistance;
    const double oo[3] = {o.x, o.y, o.z}, dd[3] = {d.x, d.y, d.z};
    for (int i = 0; i < 3; ++i)
    {
        const double pad = 1e-3 + 1e-5 * std::max(std::fabs((double)s.meshMin[i]), std::fabs((double)s.meshMax[i]));
        const double lo = s.meshMin[i] - pad, hi = s.meshMax[i] + pad;
        if (dd[i] == 0)
        {
            if (oo[i] < lo || oo[i] > hi)
                return -1;
            continue;
        }
        double ta = (lo - oo[i]) / dd[i], tb = (hi - oo[i]) / dd[i];
        if (ta > tb)
            std::swap(ta, tb);
        t0 = std::max(t0, ta);
        t1 = std::min(t1, tb);
    }
    if (t0 > t1)
        return -1;
    TriangleTest test;
    test.o = o;
    test.d = d;
    test.limit = maxDistance;
    test.firstHit = firstHit;
    test.shape = &s;
    const btVector3 from(float(o.x + d.x * t0), float(o.y + d.y * t0), float(o.z + d.z * t0));
    const btVector3 to(float(o.x + d.x * t1), float(o.y + d.y * t1), float(o.z + d.z * t1));
    s.meshShape->performRaycast(&test, from, to);
    if (!test.found)
        return -1;
    n = test.normal;
    hit.face = (uint32_t)test.face;
    hit.u = (float)test.u;
    hit.v = (float)test.v;
    return test.t;
}

// One triangle (a, b, c) of a height field, two-sided, with a small tolerance on its edges so
// that a ray along a cell border or through a corner sample is not lost between two triangles.
// The normal is left to the caller (only the nearest triangle needs one).
bool HeightFieldTriangle(V o, V d, V a, V b, V c, double limit, double& t)
{
    const double eps = 1e-9;
    const V e1 = Sub(b, a), e2 = Sub(c, a);
    const V p = Cross(d, e2);
    const double det = Dot(e1, p);
    if (det == 0)
        return false;
    const double inv = 1 / det;
    const V sv = Sub(o, a);
    const double uu = Dot(sv, p) * inv;
    if (uu < -eps || uu > 1 + eps)
        return false;
    const V q = Cross(sv, e1);
    const double vv = Dot(d, q) * inv;
    if (vv < -eps || uu + vv > 1 + eps)
        return false;
    const double tt = Dot(e2, q) * inv;
    if (tt < 0 || tt > limit)
        return false;
    t = tt;
    return true;
}

// The upward unit normal of triangle (a, b, c); false for a degenerate one.
bool HeightFieldNormal(V a, V b, V c, V& normal)
{
    V n = Cross(Sub(b, a), Sub(c, a));
    const double length = std::sqrt(Dot(n, n));
    if (!(length > 0))
        return false;
    n = Scale(n, 1 / length);
    if (n.y < 0)
        n = Scale(n, -1);
    normal = n;
    return true;
}

// The corners of cell (i, j) and its triangles: corners a (i, j), b (i + 1, j), c (i, j + 1),
// e (i + 1, j + 1); triangle 0 is (a, b, e) and 1 is (a, e, c) along the main diagonal, (a, b, c)
// and (b, e, c) along the other.
struct HeightFieldCell
{
    V a, b, c, e;
    bool mainDiagonal;
    int materials[2];
    void Triangle(int k, V& p, V& q, V& r) const
    {
        if (mainDiagonal)
        {
            p = a;
            q = k == 0 ? b : e;
            r = k == 0 ? e : c;
        }
        else
        {
            p = k == 0 ? a : b;
            q = k == 0 ? b : e;
            r = c;
        }
    }
};

// The height at (x, z) on the plane of triangle (p, q, r), met by a ray straight up or down from
// o (direction y dy): t, or -1 when the plane is vertical or t falls outside [0, maxDistance]; the
// triangle's upward unit normal in n on a hit.
inline double VerticalTriangleHit(V p, V q, V r, V o, double dy, double maxDistance, V& n)
{
    const V e1 = Sub(q, p), e2 = Sub(r, p);
    const V normal = Cross(e1, e2);
    if (normal.y == 0)
        return -1;
    const double height = p.y - (normal.x * (o.x - p.x) + normal.z * (o.z - p.z)) / normal.y;
    // A unit direction makes dy +-1: the quotient is then exact, so it is taken without a division.
    const double rise = height - o.y;
    const double t = dy == -1 ? -rise : dy == 1 ? rise : rise / dy;
    if (t < 0 || t > maxDistance)
        return -1;
    // The unit normal of the same cross product (what HeightFieldNormal computes for p, q, r).
    const double length = std::sqrt(Dot(normal, normal));
    if (!(length > 0))
        return -1;
    n = Scale(normal, 1 / length);
    if (n.y < 0)
        n = Scale(n, -1);
    return t;
}

// A ray straight up or down (no X-Z motion in the field's frame; gx, gz its position in cells)
// meets only the cell under its origin: the height there on the triangle that holds the point,
// found directly from the cell's four samples. On the cell's diagonal both triangles hold it (the
// first answers unless it is a hole). Corners a (i, j), b (i + 1, j), c (i, j + 1), e (i + 1, j + 1);
// triangle 0 is (a, b, e) and 1 is (a, e, c) along the main diagonal, (a, b, c) and (b, e, c)
// along the other.
double VerticalHeightFieldHit(const RayShape& s, double gx, double gz, V o, double dy, double maxDistance, V& n,
                              uint32_t& face)
{
    // Inside the field's X-Z extent (with the walk's margin).
    const double padI = 1e-9 * s.rows, padJ = 1e-9 * s.columns;
    if (gx < -padI || gx > (s.rows - 1) + padI || gz < -padJ || gz > (s.columns - 1) + padJ)
        return -1;
    // The cell under the point: g lies within [-pad, cells + pad] here, so truncation and the
    // clamp give what the floor would.
    const int i = std::min(std::max((int)gx, 0), s.rows - 2);
    const int j = std::min(std::max((int)gz, 0), s.columns - 2);
    const size_t columns = (size_t)s.columns;
    const size_t at = (size_t)i * columns + (size_t)j;
    const int16_t* row = s.heights + at;
    const double rs = s.rowScale, cs = s.columnScale, hs = s.heightScale;
    const double x0 = i * rs, x1 = (i + 1) * rs, z0 = j * cs, z1 = (j + 1) * cs;
    const V a{x0, row[0] * hs, z0}, c{x0, row[1] * hs, z1};
    const V b{x1, row[columns] * hs, z0}, e{x1, row[columns + 1] * hs, z1};
    bool mainDiagonal = true;
    int materials[2] = {-1, -1};
    if (s.cells != nullptr)
    {
        const uint8_t* info = s.cells + 2 * at;
        mainDiagonal = (info[0] & 0x80) != 0;
        materials[0] = info[0] & 0x7F;
        materials[1] = info[1] & 0x7F;
    }
    const double fr = std::min(std::max(gx - i, 0.0), 1.0), fc = std::min(std::max(gz - j, 0.0), 1.0);
    const double eps = 1e-9;
    const double side = mainDiagonal ? fr - fc : 1 - fr - fc;  // >= 0: triangle 0
    const int first = side >= 0 ? 0 : 1;
    const int tries = std::fabs(side) <= eps ? 2 : 1;
    // The triangles' corners by index (a 0, b 1, c 2, e 3), picked from a table: which triangle
    // holds the point is a coin toss from ray to ray, a branch on it would mostly be mispredicted.
    static const uint8_t kCorners[2][2][3] = {{{0, 1, 2}, {1, 3, 2}}, {{0, 1, 3}, {0, 3, 2}}};
    const V corners[4] = {a, b, c, e};
    for (int attempt = 0; attempt < tries; ++attempt)
    {
        const int k = attempt == 0 ? first : 1 - first;
        if (s.holeMaterial >= 0 && materials[k] == s.holeMaterial)
            continue;
        const uint8_t* corner = kCorners[mainDiagonal ? 1 : 0][k];
        const double t =
            VerticalTriangleHit(corners[corner[0]], corners[corner[1]], corners[corner[2]], o, dy, maxDistance, n);
        if (t < 0)
            continue;
        face = (uint32_t)(2 * ((size_t)i * (size_t)(s.columns - 1) + (size_t)j) + (size_t)k);
        return t;
    }
    return -1;
}

// The cells under the ray's path in order (a grid walk over the ray's X-Z trace, go and gd the
// origin and direction in cells); a cell whose heights the ray passes wholly above or below is
// skipped, the others have their two triangles tested exactly; the first cell with a hit answers
// with its nearer triangle. Out of line: the vertical path stays small.
__attribute__((noinline)) double HeightFieldWalk(const RayShape& s, V o, V d, const double go[3], const double gd[3],
                                                 double maxDistance, V& n, RayHit& hit)
{
    const double rs = s.rowScale, cs = s.columnScale, hs = s.heightScale;
    const size_t columns = (size_t)s.columns;
    const int16_t* heights = s.heights;
    auto loadCell = [&](int i, int j, HeightFieldCell& cell) {
        const size_t at = (size_t)i * columns + (size_t)j;
        const int16_t* row = heights + at;
        const double x0 = i * rs, x1 = (i + 1) * rs, z0 = j * cs, z1 = (j + 1) * cs;
        cell.a = V{x0, row[0] * hs, z0};
        cell.c = V{x0, row[1] * hs, z1};
        cell.b = V{x1, row[columns] * hs, z0};
        cell.e = V{x1, row[columns + 1] * hs, z1};
        if (s.cells != nullptr)
        {
            const uint8_t* info = s.cells + 2 * at;
            cell.mainDiagonal = (info[0] & 0x80) != 0;
            cell.materials[0] = info[0] & 0x7F;
            cell.materials[1] = info[1] & 0x7F;
        }
        else
        {
            cell.mainDiagonal = true;
            cell.materials[0] = cell.materials[1] = -1;
        }
    };
    auto isHole = [&](const HeightFieldCell& cell, int k) { return s.holeMaterial >= 0 && cell.materials[k] == s.holeMaterial; };
    auto faceOf = [&](int i, int j, int k) {
        return (uint32_t)(2 * ((size_t)i * (size_t)(s.columns - 1) + (size_t)j) + (size_t)k);
    };
    auto cellOf = [](double g, int cells) { return std::min(std::max((int)std::floor(g), 0), cells - 1); };
    HeightFieldCell cell;
    const double lo[3] = {0, (double)s.meshMin[1] - 1e-3, 0};
    const double hi[3] = {(double)(s.rows - 1), (double)s.meshMax[1] + 1e-3, (double)(s.columns - 1)};
    double t0 = 0, t1 = maxDistance;
    for (int i = 0; i < 3; ++i)
    {
        const double pad = i == 1 ? 0.0 : 1e-9 * (hi[i] + 1);
        if (gd[i] == 0)
        {
            if (go[i] < lo[i] - pad || go[i] > hi[i] + pad)
                return -1;
            continue;
        }
        double ta = (lo[i] - pad - go[i]) / gd[i], tb = (hi[i] + pad - go[i]) / gd[i];
        if (ta > tb)
            std::swap(ta, tb);
        t0 = std::max(t0, ta);
        t1 = std::min(t1, tb);
    }
    if (t0 > t1)
        return -1;
    const double gx = go[0] + gd[0] * t0, gz = go[2] + gd[2] * t0;
    int i = cellOf(gx, s.rows - 1);
    int j = cellOf(gz, s.columns - 1);

    const int stepI = gd[0] > 0 ? 1 : gd[0] < 0 ? -1 : 0;
    const int stepJ = gd[2] > 0 ? 1 : gd[2] < 0 ? -1 : 0;
    double nextI = stepI > 0 ? (i + 1 - go[0]) / gd[0] : stepI < 0 ? (i - go[0]) / gd[0] : INFINITY;
    double nextJ = stepJ > 0 ? (j + 1 - go[2]) / gd[2] : stepJ < 0 ? (j - go[2]) / gd[2] : INFINITY;
    const double deltaI = stepI != 0 ? 1 / std::fabs(gd[0]) : INFINITY;
    const double deltaJ = stepJ != 0 ? 1 / std::fabs(gd[2]) : INFINITY;
    // The ray's heights over a cell are checked against the cell's with this margin (the triangle
    // tests' own tolerance reaches a little past the cell).
    const double pad = 1e-6 * (std::fabs(s.meshMin[1]) + std::fabs(s.meshMax[1]) + 1);
    double enter = t0;
    for (;;)
    {
        const double leave = std::min(std::min(nextI, nextJ), t1);
        const double y0 = o.y + d.y * enter, y1 = o.y + d.y * leave;
        const int16_t* row = heights + (size_t)i * columns + (size_t)j;
        const int16_t h0 = row[0], h1 = row[1], h2 = row[columns], h3 = row[columns + 1];
        const double low = std::min(std::min(h0, h1), std::min(h2, h3)) * hs;
        const double high = std::max(std::max(h0, h1), std::max(h2, h3)) * hs;
        if (std::min(y0, y1) <= high + pad && std::max(y0, y1) >= low - pad)
        {
            loadCell(i, j, cell);
            double bestT = -1;
            int bestTriangle = 0;
            for (int k = 0; k < 2; ++k)
            {
                if (isHole(cell, k))
                    continue;
                V p, q, r;
                cell.Triangle(k, p, q, r);
                double t;
                if (HeightFieldTriangle(o, d, p, q, r, maxDistance, t) && (bestT < 0 || t < bestT))
                {
                    bestT = t;
                    bestTriangle = k;
                }
            }
            if (bestT >= 0)
            {
                V p, q, r;
                cell.Triangle(bestTriangle, p, q, r);
                if (HeightFieldNormal(p, q, r, n))
                {
                    hit.face = faceOf(i, j, bestTriangle);
                    return bestT;
                }
            }
        }
        if (nextI < nextJ)
        {
            if (nextI > t1)
                return -1;
            enter = nextI;
            i += stepI;
            nextI += deltaI;
        }
        else
        {
            if (nextJ > t1)
                return -1;
            enter = nextJ;
            j += stepJ;
            nextJ += deltaJ;
        }
        if (i < 0 || i >= s.rows - 1 || j < 0 || j >= s.columns - 1)
            return -1;
    }
}

// The hit of a ray in the field's frame: t or -1, with the local normal and the face.
double HeightFieldHit(const RayShape& s, V o, V d, double maxDistance, V& n, RayHit& hit)
{
    if (s.heights == nullptr || s.rows < 2 || s.columns < 2 || !(s.rowScale > 0) || !(s.columnScale > 0))
        return -1;
    const double rs = s.rowScale, cs = s.columnScale;
    // In cells; a scale of 1 (the usual one) needs no division.
    const double go[3] = {rs == 1 ? o.x : o.x / rs, o.y, cs == 1 ? o.z : o.z / cs};
    // d comes from float products, which no division by a float scale takes to zero: a direction
    // without X-Z motion is one with d.x and d.z zero.
    if (d.x == 0 && d.z == 0)
        return VerticalHeightFieldHit(s, go[0], go[2], o, d.y, maxDistance, n, hit.face);
    const double gd[3] = {d.x / rs, d.y, d.z / cs};
    return HeightFieldWalk(s, o, d, go, gd, maxDistance, n, hit);
}
}  // namespace

namespace
{
// The result of a hit at t with the local normal n: the world point and normal.
void FinishHit(V worldOrigin, V worldDirection, double t, V n, RayHit& hit)
{
    hit.distance = (float)t;
    const V p{worldOrigin.x + worldDirection.x * t, worldOrigin.y + worldDirection.y * t, worldOrigin.z + worldDirection.z * t};
    hit.point[0] = (float)p.x;
    hit.point[1] = (float)p.y;
    hit.point[2] = (float)p.z;
    hit.normal[0] = (float)n.x;
    hit.normal[1] = (float)n.y;
    hit.normal[2] = (float)n.z;
}

// A height field on its own path, kept small: most rays onto one are vertical and meet one cell.
// Its frame comes widened (the same products and sums as ToLocalPoint's and the others').
bool RaycastHeightField(const RayShape& shape, const float origin[3], const float direction[3], float maxDistance,
                        RayHit& hit)
{
    hit = RayHit();
    const double* R = shape.wideRotation;
    const double* P = shape.widePosition;
    const V w{(double)origin[0] - P[0], (double)origin[1] - P[1], (double)origin[2] - P[2]};
    const V o{R[0] * w.x + R[3] * w.y + R[6] * w.z, R[1] * w.x + R[4] * w.y + R[7] * w.z,
              R[2] * w.x + R[5] * w.y + R[8] * w.z};
    const V wd{direction[0], direction[1], direction[2]};
    const V d{R[0] * wd.x + R[3] * wd.y + R[6] * wd.z, R[1] * wd.x + R[4] * wd.y + R[7] * wd.z,
              R[2] * wd.x + R[5] * wd.y + R[8] * wd.z};
    V local{0, 0, 0};
    const double t = HeightFieldHit(shape, o, d, maxDistance, local, hit);
    if (t < 0 || t > maxDistance)
        return false;
    const V n{R[0] * local.x + R[1] * local.y + R[2] * local.z, R[3] * local.x + R[4] * local.y + R[5] * local.z,
              R[6] * local.x + R[7] * local.y + R[8] * local.z};
    FinishHit(V{origin[0], origin[1], origin[2]}, wd, t, n, hit);
    return true;
}
}  // namespace

bool RaycastShape(const RayShape& shape, float ox, float oy, float oz, float dx, float dy, float dz, float maxDistance,
                  bool firstHit, RayHit& hit)
{
    if (!(maxDistance >= 0))
        return false;
    const float origin[3] = {ox, oy, oz}, direction[3] = {dx, dy, dz};
    if (shape.kind == RayShape::kHeightField)
        return RaycastHeightField(shape, origin, direction, maxDistance, hit);
    hit = RayHit();
    V n{0, 0, 0};
    double t = -1;
    const V worldOrigin{origin[0], origin[1], origin[2]};
    const V worldDirection{direction[0], direction[1], direction[2]};
    if (shape.kind == RayShape::kSphere)
    {
        const V c{shape.position[0], shape.position[1], shape.position[2]};
        t = SphereEntry(worldOrigin, worldDirection, c, shape.radius);
        if (t >= 0)
        {
            if (t == 0)
                n = Scale(worldDirection, -1);
            else
                n = Scale(Sub(Sub(worldOrigin, c), Scale(worldDirection, -t)), 1.0 / shape.radius);
        }
    }
    else
    {
        const V o = ToLocalPoint(shape, origin);
        const V d = ToLocalDirection(shape, direction);
        V local{0, 0, 0};
        switch (shape.kind)
        {
        case RayShape::kBox:
            t = BoxHit(shape, o, d, local);
            break;
        case RayShape::kCapsule:
            t = CapsuleHit(shape, o, d, local);
            break;
        case RayShape::kConvex:
            t = ConvexHit(shape, o, d, local);
            break;
        case RayShape::kMesh:
            t = MeshHit(shape, o, d, maxDistance, firstHit, local, hit);
            break;
        default:
            break;
        }
        if (t >= 0)
            n = ToWorldDirection(shape, local);
    }
    if (t < 0 || t > maxDistance)
        return false;
    FinishHit(worldOrigin, worldDirection, t, n, hit);
    return true;
}

void SetWideFrame(RayShape& shape)
{
    for (int i = 0; i < 9; ++i)
        shape.wideRotation[i] = shape.rotation[i];
    for (int i = 0; i < 3; ++i)
        shape.widePosition[i] = shape.position[i];
}

void RayShapeBounds(const RayShape& s, float outMin[3], float outMax[3])
{
    const float* R = s.rotation;
    double e[3] = {0, 0, 0};
    double c[3] = {s.position[0], s.position[1], s.position[2]};
    switch (s.kind)
    {
    case RayShape::kBox:
        for (int i = 0; i < 3; ++i)
            e[i] = std::fabs(R[i * 3 + 0]) * s.halfExtents[0] + std::fabs(R[i * 3 + 1]) * s.halfExtents[1] +
                   std::fabs(R[i * 3 + 2]) * s.halfExtents[2];
        break;
    case RayShape::kSphere:
        e[0] = e[1] = e[2] = s.radius;
        break;
    case RayShape::kCapsule:
        // The core segment along local Y, grown by the radius.
        for (int i = 0; i < 3; ++i)
            e[i] = std::fabs(R[i * 3 + 1]) * s.halfHeight + s.radius;
        break;
    case RayShape::kConvex:
    case RayShape::kMesh:
    case RayShape::kHeightField:
    {
        // The local box (mesh) or the hull's vertex box moved into the world.
        // The local box moved into the world.
        const double lo[3] = {s.meshMin[0], s.meshMin[1], s.meshMin[2]}, hi[3] = {s.meshMax[0], s.meshMax[1], s.meshMax[2]};
        const double lc[3] = {(lo[0] + hi[0]) * 0.5, (lo[1] + hi[1]) * 0.5, (lo[2] + hi[2]) * 0.5};
        const double le[3] = {(hi[0] - lo[0]) * 0.5, (hi[1] - lo[1]) * 0.5, (hi[2] - lo[2]) * 0.5};
        for (int i = 0; i < 3; ++i)
        {
            c[i] += R[i * 3 + 0] * lc[0] + R[i * 3 + 1] * lc[1] + R[i * 3 + 2] * lc[2];
            e[i] = std::fabs(R[i * 3 + 0]) * le[0] + std::fabs(R[i * 3 + 1]) * le[1] + std::fabs(R[i * 3 + 2]) * le[2];
        }
        break;
    }
    }
    for (int i = 0; i < 3; ++i)
    {
        outMin[i] = (float)(c[i] - e[i]);
        outMax[i] = (float)(c[i] + e[i]);
    }
}

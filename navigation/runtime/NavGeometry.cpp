/*
 * Answers distance, containment, clipping and overlap questions about points, segments, triangles
 * and convex polygons. The functions work on the caller's float arrays and keep no state, so they
 * can be called in any order. Clipping and the convex inside test take their inner side from the
 * vertex order, which must run like (0,0), (0,1), (1,1), (1,0) in x-z; the even-odd and overlap
 * tests accept either winding.
 */
#include "navigation/runtime/NavGeometry.h"

#include <cmath>

float dtVdist(const float* a, const float* b) { return std::sqrt(dtVdistSq(a, b)); }
float dtVdist2D(const float* a, const float* b) { return std::sqrt(dtVdist2DSq(a, b)); }

void dtClosestPointOnTriangle(float* closest, const float* p, const float* a, const float* b, const float* c)
{
    float ab[3], ac[3], ap[3];
    dtVsub(ab, b, a);
    dtVsub(ac, c, a);
    dtVsub(ap, p, a);
    const float d1 = dtVdot(ab, ap);
    const float d2 = dtVdot(ac, ap);
    // Neither edge leaving a points towards p, so the corner itself is nearest.
    if (d1 <= 0.0f && d2 <= 0.0f)
    {
        dtVcopy(closest, a);
        return;
    }
    float bp[3];
    dtVsub(bp, p, b);
    const float d3 = dtVdot(ab, bp);
    const float d4 = dtVdot(ac, bp);
    if (d3 >= 0.0f && d4 <= d3)
    {
        dtVcopy(closest, b);
        return;
    }
    // vc, vb and va are the unscaled barycentric weights of c, b and a. A non-positive one puts p
    // on or beyond the opposite edge, and the dot product signs then check that p projects between
    // that edge's ends.
    const float vc = d1 * d4 - d3 * d2;
    if (vc <= 0.0f && d1 >= 0.0f && d3 <= 0.0f)
    {
        // d1 - d3 equals the squared length of ab, so the quotient is the fraction along the edge.
        dtVlerp(closest, a, b, d1 / (d1 - d3));
        return;
    }
    float cp[3];
    dtVsub(cp, p, c);
    const float d5 = dtVdot(ab, cp);
    const float d6 = dtVdot(ac, cp);
    if (d6 >= 0.0f && d5 <= d6)
    {
        dtVcopy(closest, c);
        return;
    }
    const float vb = d5 * d2 - d1 * d6;
    if (vb <= 0.0f && d2 >= 0.0f && d6 <= 0.0f)
    {
        dtVlerp(closest, a, c, d2 / (d2 - d6));
        return;
    }
    const float va = d3 * d6 - d5 * d4;
    if (va <= 0.0f && (d4 - d3) >= 0.0f && (d5 - d6) >= 0.0f)
    {
        dtVlerp(closest, b, c, (d4 - d3) / ((d4 - d3) + (d5 - d6)));
        return;
    }
    // No corner or edge region claimed p, so it projects into the face; dividing by the sum makes
    // the weights add up to 1.
    const float denom = 1.0f / (va + vb + vc);
    const float v = vb * denom;
    const float w = vc * denom;
    for (int i = 0; i < 3; ++i)
        closest[i] = a[i] + ab[i] * v + ac[i] * w;
}

// Narrows the interval of t in which p0 + t * (p1 - p0) is inside every edge line. For the square
// (0,0), (0,1), (1,1), (1,0) in x-z and a segment from (-1,0.5) to (3,0.5), edge 0 raises tEnter
// to 0.25 and edge 2 lowers tLeave to 0.5.
bool dtClipSegmentByPolygon(const float* p0, const float* p1, const float* verts, int nverts, float& tEnter,
                            float& tLeave, int& enterEdge, int& leaveEdge)
{
    tEnter = 0.0f;
    tLeave = 1.0f;
    enterEdge = -1;
    leaveEdge = -1;
    float d[3];
    dtVsub(d, p1, p0);
    for (int j = 0; j < nverts; ++j)
    {
        const float* a = &verts[j * 3];
        const float* b = &verts[((j + 1) % nverts) * 3];
        float e[3], w[3];
        dtVsub(e, b, a);
        dtVsub(w, p0, a);
        const float n = e[2] * w[0] - e[0] * w[2];
        const float dd = d[2] * e[0] - d[0] * e[2];
        // A parallel segment never crosses this edge line, so the sign of n alone decides:
        // negative is outside, otherwise the edge sets no limit.
        if (std::fabs(dd) < 1e-8f)
        {
            if (n < 0.0f)
                return false;
            continue;
        }
        const float t = n / dd;
        // The side value along the segment is n - t * dd, so a negative dd means it crosses this
        // edge inwards.
        if (dd < 0.0f)
        {
            if (t > tEnter)
            {
                tEnter = t;
                enterEdge = j;
            }
            if (tEnter > tLeave)
                return false;
        }
        else
        {
            if (t < tLeave)
            {
                tLeave = t;
                leaveEdge = j;
            }
            if (tLeave < tEnter)
                return false;
        }
    }
    return true;
}

float dtPointSegmentDistSq2D(const float* pt, const float* p, const float* q, float& t)
{
    const float pqx = q[0] - p[0];
    const float pqz = q[2] - p[2];
    float dx = pt[0] - p[0];
    float dz = pt[2] - p[2];
    const float d = pqx * pqx + pqz * pqz;
    t = pqx * dx + pqz * dz;
    // Ends that coincide in x-z give no direction, so t becomes 0 and the distance is taken to p.
    if (d > 0.0f)
        t /= d;
    else
        t = 0.0f;
    if (t < 0.0f)
        t = 0.0f;
    else if (t > 1.0f)
        t = 1.0f;
    dx = p[0] + t * pqx - pt[0];
    dz = p[2] + t * pqz - pt[2];
    return dx * dx + dz * dz;
}

bool dtTriangleHeightAt(const float* p, const float* a, const float* b, const float* c, float& h)
{
    float v0[3], v1[3], v2[3];
    dtVsub(v0, c, a);
    dtVsub(v1, b, a);
    dtVsub(v2, p, a);
    const float dot00 = v0[0] * v0[0] + v0[2] * v0[2];
    const float dot01 = v0[0] * v1[0] + v0[2] * v1[2];
    const float dot02 = v0[0] * v2[0] + v0[2] * v2[2];
    const float dot11 = v1[0] * v1[0] + v1[2] * v1[2];
    const float dot12 = v1[0] * v2[0] + v1[2] * v2[2];
    const float denom = dot00 * dot11 - dot01 * dot01;
    if (denom == 0.0f)
        return false;  // a degenerate triangle has no height
    const float inv = 1.0f / denom;
    const float u = (dot11 * dot02 - dot01 * dot12) * inv;
    const float v = (dot00 * dot12 - dot01 * dot02) * inv;
    const float eps = 1e-4f;
    // u weighs c and v weighs b; the tolerance keeps points on an edge from being lost to
    // rounding.
    if (u >= -eps && v >= -eps && (u + v) <= 1.0f + eps)
    {
        h = a[1] + v0[1] * u + v1[1] * v;
        return true;
    }
    return false;
}

bool dtPointInConvexPoly(const float* pt, const float* verts, int nverts)
{
    for (int i = 0, j = nverts - 1; i < nverts; j = i++)
    {
        const float* p = &verts[j * 3];
        const float* q = &verts[i * 3];
        // A point exactly on an edge gives equality and so counts as inside.
        if ((q[2] - p[2]) * (pt[0] - p[0]) < (q[0] - p[0]) * (pt[2] - p[2]))
            return false;
    }
    return true;
}

bool dtPointPolyEdgeDistances(const float* pt, const float* verts, int nverts, float* edgeDist, float* edgeT)
{
    bool inside = false;
    for (int i = 0, j = nverts - 1; i < nverts; j = i++)
    {
        const float* vi = &verts[i * 3];
        const float* vj = &verts[j * 3];
        // Edges level in z fail the first test, which keeps the divisor non-zero.
        if (((vi[2] > pt[2]) != (vj[2] > pt[2])) &&
            (pt[0] < (vj[0] - vi[0]) * (pt[2] - vi[2]) / (vj[2] - vi[2]) + vi[0]))
            inside = !inside;
        // Stored under j, the first vertex of the edge, so both output arrays need nverts entries.
        edgeDist[j] = dtPointSegmentDistSq2D(pt, vj, vi, edgeT[j]);
    }
    return inside;
}

static void ProjectPoly(const float* axis, const float* poly, int npoly, float& rmin, float& rmax)
{
    rmin = rmax = axis[0] * poly[0] + axis[2] * poly[2];
    for (int i = 1; i < npoly; ++i)
    {
        const float d = axis[0] * poly[i * 3] + axis[2] * poly[i * 3 + 2];
        if (d < rmin)
            rmin = d;
        if (d > rmax)
            rmax = d;
    }
}

// Tries the x-z normal of each edge as a separating axis; the caller must run it for the edges of
// both polygons before it can conclude that they overlap.
static bool SeparatedOnEdgesOf(const float* edges, int nedges, const float* polya, int npolya, const float* polyb,
                               int npolyb)
{
    for (int i = 0, j = nedges - 1; i < nedges; j = i++)
    {
        const float* va = &edges[j * 3];
        const float* vb = &edges[i * 3];
        const float n[3] = {vb[2] - va[2], 0.0f, -(vb[0] - va[0])};
        float amin, amax, bmin, bmax;
        ProjectPoly(n, polya, npolya, amin, amax);
        ProjectPoly(n, polyb, npolyb, bmin, bmax);
        // The margin makes mere contact count as separated: ranges 1 to 2 and 0 to 1 do not
        // overlap. The axis is not normalised, so the margin's real width shrinks as the edge gets
        // longer.
        if (amin + 1e-4f > bmax || bmin > amax - 1e-4f)
            return true;
    }
    return false;
}

bool dtConvexPolysOverlap2D(const float* polya, int npolya, const float* polyb, int npolyb)
{
    if (SeparatedOnEdgesOf(polya, npolya, polya, npolya, polyb, npolyb))
        return false;
    return !SeparatedOnEdgesOf(polyb, npolyb, polya, npolya, polyb, npolyb);
}

// Directions count round from +x (0) through +z (2), -x (4) and -z (6), with the diagonals
// between. The upper bound is outside and the lower one inside, so for a box from 0 to 10 x = 10
// gives 0 and x = 0 gives 255.
uint8_t dtClassifyOutsideSide(const float* pt, const float* bmin, const float* bmax)
{
    const bool xHigh = pt[0] >= bmax[0];
    const bool xLow = pt[0] < bmin[0];
    const bool zHigh = pt[2] >= bmax[2];
    const bool zLow = pt[2] < bmin[2];
    if (xHigh)
        return zHigh ? 1 : (zLow ? 7 : 0);
    if (xLow)
        return zHigh ? 3 : (zLow ? 5 : 4);
    if (zHigh)
        return 2;
    if (zLow)
        return 6;
    return 255;
}

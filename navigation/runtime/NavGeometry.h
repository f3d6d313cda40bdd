#pragma once

#include <cstdint>

// Small geometric functions of the navigation runtime. Points are three floats (x, y, z), y up;
// the "2D" functions work in the horizontal x-z plane and ignore y.

inline void dtVcopy(float* d, const float* s) { d[0] = s[0]; d[1] = s[1]; d[2] = s[2]; }
inline void dtVsub(float* d, const float* a, const float* b) { d[0] = a[0] - b[0]; d[1] = a[1] - b[1]; d[2] = a[2] - b[2]; }
inline void dtVadd(float* d, const float* a, const float* b) { d[0] = a[0] + b[0]; d[1] = a[1] + b[1]; d[2] = a[2] + b[2]; }
inline void dtVlerp(float* d, const float* a, const float* b, float t)
{
    d[0] = a[0] + (b[0] - a[0]) * t;
    d[1] = a[1] + (b[1] - a[1]) * t;
    d[2] = a[2] + (b[2] - a[2]) * t;
}
inline float dtVdot(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
inline float dtVdistSq(const float* a, const float* b)
{
    const float x = b[0] - a[0], y = b[1] - a[1], z = b[2] - a[2];
    return x * x + y * y + z * z;
}
float dtVdist(const float* a, const float* b);
inline float dtVdist2DSq(const float* a, const float* b)
{
    const float x = b[0] - a[0], z = b[2] - a[2];
    return x * x + z * z;
}
float dtVdist2D(const float* a, const float* b);

// Closest point of the 3D triangle (a, b, c) to p, by its vertex, edge and face regions.
void dtClosestPointOnTriangle(float* closest, const float* p, const float* a, const float* b, const float* c);

// Clips segment p0-p1 against the convex polygon (nverts points of 3 floats). Returns true when the
// segment overlaps it; the entering and leaving parameters and edges are written in either case
// (an edge output of -1: the segment does not cross an edge on that side).
bool dtClipSegmentByPolygon(const float* p0, const float* p1, const float* verts, int nverts, float& tEnter,
                            float& tLeave, int& enterEdge, int& leaveEdge);

// Squared horizontal distance from pt to segment p-q, with the clamped parameter along it.
float dtPointSegmentDistSq2D(const float* pt, const float* p, const float* q, float& t);

// Height of triangle (a, b, c) under p; false when p lies outside it (beyond a small tolerance).
bool dtTriangleHeightAt(const float* p, const float* a, const float* b, const float* c, float& h);

bool dtPointInConvexPoly(const float* pt, const float* verts, int nverts);

// Even-odd inside test, and for every edge j (vertex j to j + 1) its squared distance and parameter.
bool dtPointPolyEdgeDistances(const float* pt, const float* verts, int nverts, float* edgeDist, float* edgeT);

bool dtConvexPolysOverlap2D(const float* polya, int npolya, const float* polyb, int npolyb);

// Neighbour direction (0 to 7) of the cell holding pt outside the box's x-z bounds; 255 inside.
uint8_t dtClassifyOutsideSide(const float* pt, const float* bmin, const float* bmax);

inline int dtOppositeSide(int side) { return (side + 4) & 7; }

// A quantised tree coordinate: 0 to 65535, NaN as 0.
inline int dtQuantiseClamped(float q)
{
    if (!(q > 0.0f))
        return 0;
    return q > 65535.0f ? 65535 : (int)q;
}

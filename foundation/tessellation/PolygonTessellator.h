#pragma once
// Polygon tessellator: closed 2D (or planar 3D) contours in, the interior under a winding rule out,
// as triangles, convex polygons (optionally with their neighbours) or boundary contours.
// Self-intersections, overlaps, holes, coincident vertices and degenerate edges are resolved.
//
// Self-contained: plain records, its own pooled memory through the caller's allocator record, no
// engine services, and it never logs. All arithmetic is 32-bit float.
#include <cstddef>

// Winding rules: which regions count as inside, from their winding number.
enum TessWindingRule
{
    kTessWindingOdd = 0,
    kTessWindingNonZero = 1,
    kTessWindingPositive = 2,
    kTessWindingNegative = 3,
    kTessWindingAbsGeqTwo = 4,
};

enum TessElementType
{
    kTessPolygons = 0,
    kTessConnectedPolygons = 1,
    kTessBoundaryContours = 2,
};

// Pads elements and marks a missing neighbour.
constexpr int kTessUndefined = -1;

// The allocator record. Functions left null use the system heap; sizes left 0 take their defaults
// (512, 512, 256, 512, 256 items per bucket; every size is clamped to 16..4096).
struct PolygonTessellatorAlloc
{
    void* (*allocate)(void* userData, size_t size) = nullptr;
    void* (*reallocate)(void* userData, void* pointer, size_t size) = nullptr;
    void (*release)(void* userData, void* pointer) = nullptr;
    void* userData = nullptr;
    int meshEdgeBucketSize = 0;
    int meshVertexBucketSize = 0;
    int meshFaceBucketSize = 0;
    int dictNodeBucketSize = 0;
    int regionBucketSize = 0;
    int extraVertices = 0;
};

struct PolygonTessellatorState;

namespace PolygonTessellator
{
    // A new tessellator, or null when its record cannot be allocated.
    PolygonTessellatorState* Create(const PolygonTessellatorAlloc* alloc = nullptr);
    // Releases everything the tessellator holds (also after a failed Tessellate).
    void Destroy(PolygonTessellatorState* tess);

    // Appends one closed contour of `count` vertices, `size` floats each (x, y and z when size >= 3),
    // `stride` bytes apart. A contour with a non-finite coordinate or one of magnitude above 1e18 is
    // not added: the sweep's products must stay finite in single precision.
    void AddContour(PolygonTessellatorState* tess, int size, const void* vertices, int stride, int count);

    // Computes the interior of every contour added since the last call and writes the output.
    // 1 on success, 0 on failure (no contours, a polygon size below 3, an unknown element type or an
    // allocation failure). The contours are consumed either way.
    int Tessellate(PolygonTessellatorState* tess, int windingRule, int elementType, int polySize,
                   int vertexSize, const float* normal);

    const float* GetVertices(const PolygonTessellatorState* tess);
    int GetVertexCount(const PolygonTessellatorState* tess);
    const int* GetElements(const PolygonTessellatorState* tess);
    int GetElementCount(const PolygonTessellatorState* tess);
}

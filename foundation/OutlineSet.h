#pragma once
// Closed outlines of the opaque pixels of an RGBA image region, their simplification to a vertex
// budget and their triangulation: the ground of sprite outlines and sprite meshes.
//
// Coordinates are pixel corners of the region: x grows along a row, y from the first row of the
// pixel buffer to the last. Solid outlines run counter-clockwise (positive shoelace sum
// Σ xᵢ·yᵢ₊₁ − yᵢ·xᵢ₊₁), holes clockwise.
#include "foundation/DynamicBitset.h"
#include "foundation/math/Vector2.h"

#include <cstdint>
#include <vector>

struct PixelGrid
{
    int32_t width = 0;
    int32_t height = 0;
    DynamicBitset bits;

    // Cells outside the grid read as clear; toggling or clearing them does nothing.
    bool Get(int x, int y) const;
    void Toggle(int x, int y);
    void Clear(int x, int y);
};

// One vertex of an outline (32 bytes, copied by value). A traced point has only x and y set.
struct OutlinePoint
{
    float x = 0, y = 0;
    float normalX = 0, normalY = 0;
    int32_t convexity = 0;
    float error = 0;
    float cost = 0;   // -1: may not be removed
    float shift = 0;
};
static_assert(sizeof(OutlinePoint) == 32, "outline points are 32-byte records");

constexpr int32_t kOutlineSolid = '+';
constexpr int32_t kOutlineHole = '-';

struct PolygonOutline
{
    std::vector<OutlinePoint> points;
    int32_t imageWidth = 0;
    int32_t imageHeight = 0;
    int32_t kind = 0;
    float area = 0;  // twice the enclosed area of the traced boundary
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
    std::vector<OutlinePoint> basePoints;
    std::vector<int32_t> pending;
};

struct OutlineSet
{
    std::vector<PolygonOutline> outlines;
    PixelGrid reference;
    PixelGrid work;
};

// A line a·x + b·y + c = 0 through two points; L(p) > 0 for p left of a → b.
struct OutlineLine
{
    float a = 0, b = 0, c = 0;
    bool negative = false;  // the sign flag that decides for points exactly on the line
    float operator()(float x, float y) const { return a * x + b * y + c; }
};

// Simplification methods and bounds edges.
constexpr int32_t kOutlineAreaDriven = 1;
enum OutlineBoundsEdge
{
    kBoundsMinX = 1,
    kBoundsMaxX = 2,
    kBoundsMaxY = 4,
    kBoundsMinY = 8,
};

int GetDirectionCode(const OutlinePoint& a, const OutlinePoint& b);
void CreatePixelGrid(PixelGrid& grid, const uint8_t* pixels, int width, int height, uint32_t alphaTolerance, int32_t extrude);
void ComputeDistanceTransform(const PixelGrid& grid, std::vector<uint32_t>& distances);
void DilatePixelGrid(PixelGrid& grid, uint32_t distance);
bool FindNextContourPoint(const OutlineSet& set, const OutlinePoint& previous, const OutlinePoint& current, OutlinePoint& next);
bool FillTracedContour(OutlineSet& set, const std::vector<OutlinePoint>& points);
bool TraceNextContour(OutlineSet& set, std::vector<OutlinePoint>& points, int32_t& kind, float& area);
OutlineLine LineFromPoints(const OutlinePoint& a, const OutlinePoint& b);
bool ComputeVertexNormal(std::vector<OutlinePoint>& points, int index);
bool StraightenContour(std::vector<OutlinePoint>& points, float offset);
void ComputeOutlineBounds(PolygonOutline& outline);
void InitPolygonOutline(PolygonOutline& outline, const std::vector<OutlinePoint>& points, int width, int height, int32_t kind, float area, float offset);

void GenerateOutlines(OutlineSet& set, const uint8_t* pixels, int width, int height, float tolerance, uint32_t alphaTolerance,
                      int32_t detectHoles, int32_t extrude, float offset, int32_t method);
float ComputeAutomaticTolerance(const OutlineSet& set, float factor, float signedAreaSum);
void SimplifyOutline(PolygonOutline& outline, float tolerance, int32_t method);
void ComputeVertexConvexity(PolygonOutline& outline, int index);
bool ComputeCollapseCost(PolygonOutline& outline, int index);
bool ComputeShiftCost(PolygonOutline& outline, int index);
int32_t FindCheapestVertex(const PolygonOutline& outline);
bool CollapseCheapestVertex(PolygonOutline& outline);
bool SegmentCrossesOutline(const PolygonOutline& outline, float x1, float y1, float x2, float y2);
int32_t FindFarthestPoint(const PolygonOutline& outline, int index);
void ClipOutlineToBounds(PolygonOutline& outline);
void ClipOutlineEdge(PolygonOutline& outline, int edge);
bool IsInsideBoundsEdge(const PolygonOutline& outline, float x, float y, int edge);
OutlinePoint IntersectBoundsEdge(const PolygonOutline& outline, float x1, float y1, float x2, float y2, int edge);

// Triangulates every outline together (non-zero rule), snapping vertices to whole pixel corners and
// sharing equal ones. An empty set leaves the outputs as they were.
void TriangulateOutlines(const OutlineSet& set, std::vector<Vector2f>& vertices, std::vector<int32_t>& indices);
// The bounds the outlines had when they were built: x, y, width, height. False without outlines.
bool GetOutlinesBounds(const OutlineSet& set, float rect[4]);

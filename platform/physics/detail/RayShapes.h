#pragma once

// Exact ray tests against the shape kinds of the physics layer, in double precision: boxes,
// spheres, capsules and convex hulls analytically, triangle meshes through Bullet's BVH with a
// per-triangle test, height fields cell by cell along the ray (the first cell hit answers; its
// normal points up, the face is 2 × cell + triangle; hole triangles are passed through). A ray starting inside a solid hits at distance 0 with the normal against the
// ray. Meshes are two-sided; their normal is the triangle's, turned towards the ray's origin.

#include <cstdint>

class btBvhTriangleMeshShape;

struct RayPlane
{
    double n[3];  // outward unit normal
    double d;     // inside: n . x <= d
};

struct RayShape
{
    enum Kind
    {
        kBox,
        kSphere,
        kCapsule,
        kConvex,
        kMesh,
        kHeightField
    } kind = kBox;
    float rotation[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};  // world rotation, row-major
    float position[3] = {0, 0, 0};
    float halfExtents[3] = {0, 0, 0};
    float radius = 0;
    float halfHeight = 0;  // capsule: half the cylindrical part, along local Y
    const RayPlane* planes = nullptr;
    int planeCount = 0;
    btBvhTriangleMeshShape* meshShape = nullptr;
    const float* vertices = nullptr;  // 3 floats per vertex
    const uint32_t* indices = nullptr;
    float meshMin[3] = {0, 0, 0}, meshMax[3] = {0, 0, 0};  // local bounds of a mesh, hull or height field
    // A height field: rows × columns heights (row-major), sample (r, c) at local
    // (r × rowScale, height × heightScale, c × columnScale). Per sample two bytes about its cell:
    // bit 7 of the first splits the cell along its (0, 0)-(1, 1) diagonal (clear: the other
    // one), the low 7 bits of the first and second are the materials of the cell's first and
    // second triangle. Null when every cell is split along that diagonal and none has a hole:
    // a ray then reads the heights alone.
    const int16_t* heights = nullptr;
    const uint8_t* cells = nullptr;
    int holeMaterial = -1;  // the 7-bit material that makes a triangle a hole; -1: no holes
    int rows = 0, columns = 0;
    float heightScale = 1, rowScale = 1, columnScale = 1;
    // A height field's rotation and position widened once (SetWideFrame), which its rays use
    // instead of widening the floats on every ray.
    double wideRotation[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    double widePosition[3] = {0, 0, 0};
};

// Fills the wide copies of the rotation and position (exact: every float is a double).
void SetWideFrame(RayShape& shape);

struct RayHit
{
    float distance = 0;
    float point[3] = {0, 0, 0};
    float normal[3] = {0, 0, 0};
    uint32_t face = 0;
    float u = 0, v = 0;
};

// True with the hit nearest to the origin (ox, oy, oz) within [0, maxDistance] (firstHit: any hit
// of a mesh). The direction (dx, dy, dz) is a unit vector. The ray comes in registers: a caller's
// ray read back from memory in wider pieces than it was written stalls on every call.
bool RaycastShape(const RayShape& shape, float ox, float oy, float oz, float dx, float dy, float dz, float maxDistance,
                  bool firstHit, RayHit& hit);

// The world box around the shape.
void RayShapeBounds(const RayShape& shape, float outMin[3], float outMax[3]);

#pragma once

#include <cstdint>

#include "foundation/DynamicArray.h"
#include "foundation/math/AABB.h"
#include "foundation/math/Plane.h"
#include "foundation/math/Vector3.h"

class Matrix4x4f;

// Frustum corners, slices and the polygon clipping that the light and shadow code uses.
//
// Corner arrays are in ring order: 0 (-,-,-), 1 (+,-,-), 2 (+,+,-), 3 (-,+,-), then 4..7 the same
// with +z: the near face counter-clockwise, then the far face, corner i+4 behind corner i.
// Polygon lists are an array of points holding the polygons one after another plus an array of
// 8-bit vertex counts, one per polygon. Every output may be any caller storage, inputs included.

// Corners of the clip cube (normalised device coordinates ±1) taken through m (normally an inverse
// view-projection matrix) with the w divide; a corner whose |w| ≤ 1e-7 becomes (0, 0, 0).
void GetFrustumCorners(const Matrix4x4f& m, Vector3f outCorners[8]);

// The six planes of a world-to-clip matrix: left, right, bottom, top, near, far, with inward,
// normalised normals. A degenerate row gives the zero plane.
void ExtractProjectionPlanes(const Matrix4x4f& m, Plane planes[6]);

// The slice between the fractions nearFraction and farFraction of the depth (0 the near face, 1
// the far face), measured along each corner's edge.
void GetFrustumSliceCorners(const Vector3f corners[8], float nearFraction, float farFraction, Vector3f outCorners[8]);

// Apex (the matrix's translation) and the four base corners, in ring order, of the pyramid along
// the matrix's z axis at `distance`, half-width distance / divisor.
void GetPyramidPoints(float distance, float divisor, const Matrix4x4f& m, Vector3f outPoints[5]);

// One Sutherland-Hodgman pass of a polygon against a plane (points with normal·p + distance ≥ 0 are
// kept). The kept polygon goes to outPoints (room for outCapacity points) with its size in
// outCount; every crossing point is also appended to the cap list (capPoints, capCapacity points
// of room in all, capCount of them used; the caller clears capCount before a pass).
// Returns whether anything is left. A polygon of fewer than 3 vertices gives nothing. When the
// result would not fit outCapacity (or the 255 of an 8-bit count), or the crossings would not fit
// the cap list's room (or 255), the polygon is refused: outCount 0, capCount unchanged, false.
bool ClipPolygonByPlane(uint8_t vertexCount, const Vector3f* points, const Plane& plane, uint8_t& outCount,
                        Vector3f* outPoints, int outCapacity, uint8_t& capCount, Vector3f* capPoints, int capCapacity);

// Clips each of polygonCount polygons by clipPlane, projects what is left through m (w divide; a
// point whose |w| ≤ 1e-7 projects to (0, 0, 0)) and grows bounds by the projected points; then
// clamps x and y of bounds to [-1, 1] (z is not clamped; an empty box stays empty).
void CalculateProjectedPolygonBounds(const Vector3f* points, const uint8_t* vertexCounts, int polygonCount,
                                     const Plane& clipPlane, const Matrix4x4f& m, MinMaxAABB& bounds);

// The points of the frustum slice (corners in ring order) that lie inside box, each followed by
// the point where the ray from it against direction leaves the box (when that ray meets the box).
// Appends to out (the one allocating routine here, under out's label). When nothing of the slice
// is inside the box, or the clipped solid outgrows the working buffers (which no convex slice
// does), out is left unchanged.
void CalculateFocusedHull(const Vector3f corners[8], const Vector3f& direction, const MinMaxAABB& box,
                          dynamic_array<Vector3f>& out);

// A sphere that holds the frustum slice.
void CalculateFrustumBoundingSphere(const Vector3f corners[8], Vector3f& outCenter, float& outRadius);

// The sphere through four points. Four coplanar points give a non-finite result.
void CalculateCircumsphere(const Vector3f points[4], Vector3f& outCenter, float& outRadius);

#pragma once

#include <vector>

#include "foundation/math/Ray.h"
#include "foundation/math/Vector2.h"

class Collider2D;
class Object;

// One hit of a ray against the 2D colliders: the crossing point, the normal, the fraction of the
// query distance and the collider (the managed record has the same layout with the managed
// collider in its place).
struct Physics2DRaycastHit
{
    Vector2f point;
    Vector2f normal;
    float fraction = 0;
    Object* collider = nullptr;
};

typedef Physics2DRaycastHit RaycastHit2D;

// Queries of the 2D world. Each filters by layer mask, by the colliders' transform z within
// [minDepth, maxDepth] and by the settings' triggers rule, and reports a collider at most once.
namespace Physics2DQueries
{
// The colliders containing the point, by transform z (smallest first).
int OverlapPointAll(const Vector2f& point, int layerMask, float minDepth, float maxDepth, std::vector<Collider2D*>& out);
// The colliders the segment crosses, by fraction (colliders containing the start at fraction 0).
int RaycastAll(const Vector2f& start, const Vector2f& end, int layerMask, float minDepth, float maxDepth,
               std::vector<RaycastHit2D>& out);
// The colliders a 3D ray passes through, front to back along the ray, with fractions of the
// distance (of the travelled length when the distance is +infinity).
int GetRayIntersectionAll(const Ray& ray, float distance, int layerMask, std::vector<RaycastHit2D>& out);
// The first min(count, capacity) of GetRayIntersectionAll; 0 at once for capacity 0.
int GetRayIntersectionNonAlloc(const Ray& ray, float distance, int layerMask, RaycastHit2D* hits, int capacity);
}  // namespace Physics2DQueries

/*
 * Turns a corridor of polygons into a short list of corner points, and walks straight rays across
 * the mesh. BuildStraightPath runs a funnel over the portals between neighbouring polygons and
 * sends its points through StraightWriter, which merges repeats and tells it when to stop. Both
 * ray casts start from a checked reference, find the edge by which the ray leaves the polygon, and
 * follow a link on that edge to the next one until the end point or a barrier is reached.
 * Sidedness and crossings are worked out in the x/z plane, with heights filled in separately.
 */
#include "navigation/runtime/MeshQuery.h"
#include "navigation/runtime/NavGeometry.h"
#include "navigation/runtime/RuntimeMesh.h"

#include <cmath>

namespace
{
// A point carries one of these values or 0, not a combination: Append compares with kStraightEnd
// by equality, so a mixed value would not finish the path.
constexpr uint8_t kStraightStart = 1;
constexpr uint8_t kStraightEnd = 2;
constexpr uint8_t kStraightOffMesh = 4;
constexpr int kMaxRaySteps = 65536;

// Twice the signed x/z area of the triangle; the sign tells on which side of the line a-b the
// point c lies. With a at the origin and b at z = 1, c at x = 1 gives 1, c at x = -1 gives -1, and
// a point on the line gives 0.
float Area2(const float* a, const float* b, const float* c)
{
    return (c[0] - a[0]) * (b[2] - a[2]) - (b[0] - a[0]) * (c[2] - a[2]);
}

// The bound applies to the squared distance; its root is about 0.00006 units.
bool SamePoint(const float* a, const float* b) { return dtVdistSq(a, b) < 3.7252903e-9f; }

// `flags` and `refs` may be null. `points` needs room for maxPoints * 3 floats, and *count must be
// set to 0 before the first Append.
struct StraightWriter
{
    float* points;
    uint8_t* flags;
    dtPolyReference* refs;
    int* count;
    int maxPoints;
    bool done = false;

    // Appends a point; true when the path is finished (end point written or the buffer full).
    bool Append(const float* p, uint8_t f, dtPolyReference r)
    {
        int& n = *count;
        // A point equal to the last one takes no new place; its flag and reference replace the
        // earlier ones. Corners shared by several portals thus yield one point.
        if (n > 0 && SamePoint(&points[(n - 1) * 3], p))
        {
            if (flags)
                flags[n - 1] = f;
            if (refs)
                refs[n - 1] = r;
        }
        else
        {
            // There is no bounds check here. Callers must stop once Append has returned true, or
            // this writes past the buffer.
            dtVcopy(&points[n * 3], p);
            if (flags)
                flags[n] = f;
            if (refs)
                refs[n] = r;
            ++n;
        }
        if (f == kStraightEnd || n >= maxPoints)
            done = true;
        return done;
    }
    // The flag says that the buffer is full, which includes a path whose end point lands exactly
    // in the last place.
    dtResult Result() const { return kDtSuccess | (*count >= maxPoints ? kDtBufferTooSmall : 0); }
};
}  // namespace

// The funnel is an apex with a left and a right corner. Each portal may narrow it; when one side
// would cross the other, the crossed corner becomes a path point and the new apex, and the scan
// restarts behind the portal that set it. A complete path uses startPos and endPos as given,
// without clamping them to the corridor.
dtResult dtMeshQuery::BuildStraightPath(const float* startPos, const float* endPos, const dtPolyReference* path,
                                        int pathCount, float* points, uint8_t* flags, dtPolyReference* refs,
                                        int* count, int maxPoints) const
{
    *count = 0;
    if (pathCount < 1 || !path[0] || maxPoints < 1)
        return kDtFailure | kDtInvalidParam;
    StraightWriter w{points, flags, refs, count, maxPoints};
    // With maxPoints 1 the path ends here, holding the start alone.
    if (w.Append(startPos, kStraightStart, path[0]))
        return w.Result();

    if (pathCount > 1)
    {
        float apex[3], left[3], right[3];
        dtVcopy(apex, startPos);
        dtVcopy(left, startPos);
        dtVcopy(right, startPos);
        int apexIndex = 0, leftIndex = 0, rightIndex = 0;
        // The polygon entered through the portal that set each corner; 0 means that the corner is
        // the end point itself.
        dtPolyReference leftRef = path[0], rightRef = path[0];
        uint8_t leftType = 0, rightType = 0;
        (void)apexIndex;
        // A funnel restart that writes no new point (broken portals) must not go on forever.
        long steps = 0;
        // A path of 10 polygons gets 464 steps. When they run out the loop simply ends and the end
        // point is still appended.
        const long maxSteps = 4L * pathCount * pathCount + 64;
        for (int i = 0; i < pathCount && steps++ < maxSteps; ++i)
        {
            float pl[3], pr[3];
            uint8_t fromType = 0, toType = 0;
            if (i + 1 < pathCount)
            {
                if (dtFailed(GetPortal(path[i], path[i + 1], pl, pr, &fromType, &toType)))
                {
                    // The two polygons share no portal, so the path stops in the last reachable
                    // one, at its point for endPos. This counts as success: callers must test
                    // kDtPartialResult, and the last point carries flag 0, not kStraightEnd.
                    float p[3];
                    if (dtFailed(ClampToPolyEdge(path[i], endPos, p)))
                        return kDtFailure | kDtInvalidParam;
                    w.Append(p, 0, path[i]);
                    return kDtSuccess | kDtPartialResult | (*count >= maxPoints ? kDtBufferTooSmall : 0);
                }
                if (i == 0)
                {
                    float t;
                    // A start within 0.001 units of the first portal makes the directions to its
                    // corners useless for side tests. The portal is skipped and the funnel stays
                    // collapsed on the apex.
                    if (dtPointSegmentDistSq2D(apex, pl, pr, t) < 1e-6f)
                        continue;
                }
            }
            else
            {
                // The last pass treats the end point as a portal of zero width, which forces out
                // the corners still needed to reach it.
                dtVcopy(pl, endPos);
                dtVcopy(pr, endPos);
                fromType = toType = 0;
            }

            // Right side.
            if (Area2(apex, right, pr) <= 0.0f)
            {
                // Take x/z apex (0,0), left (-1,2), right (1,2). A new right corner (0.5,4) gives
                // 5 against the left side, so the funnel narrows. A corner (-3,4) gives -2: it has
                // crossed over, and the left corner becomes a path point. A right corner still on
                // the apex accepts whatever comes.
                if (SamePoint(apex, right) || Area2(apex, left, pr) > 0.0f)
                {
                    dtVcopy(right, pr);
                    rightRef = i + 1 < pathCount ? path[i + 1] : 0;
                    rightType = toType;
                    rightIndex = i;
                }
                else
                {
                    dtVcopy(apex, left);
                    apexIndex = leftIndex;
                    // A zero reference here means the left corner is the end point, so Append
                    // finishes the path.
                    const uint8_t f = !leftRef ? kStraightEnd : (leftType == kDtPolyTypeOffMesh ? kStraightOffMesh : 0);
                    if (w.Append(apex, f, leftRef))
                        return w.Result();
                    // Collapsing both sides onto the apex lets the next portal open the funnel
                    // afresh through the SamePoint tests.
                    dtVcopy(left, apex);
                    dtVcopy(right, apex);
                    rightIndex = leftIndex;
                    // The loop's ++i still runs: a corner set at portal 2 and found at portal 5
                    // resumes the scan at portal 3.
                    i = leftIndex;
                    continue;
                }
            }
            // Left side.
            if (Area2(apex, left, pl) >= 0.0f)
            {
                // Mirror of the right side, with the signs of both area tests reversed.
                if (SamePoint(apex, left) || Area2(apex, right, pl) < 0.0f)
                {
                    dtVcopy(left, pl);
                    leftRef = i + 1 < pathCount ? path[i + 1] : 0;
                    leftType = toType;
                    leftIndex = i;
                }
                else
                {
                    dtVcopy(apex, right);
                    apexIndex = rightIndex;
                    const uint8_t f =
                        !rightRef ? kStraightEnd : (rightType == kDtPolyTypeOffMesh ? kStraightOffMesh : 0);
                    if (w.Append(apex, f, rightRef))
                        return w.Result();
                    dtVcopy(left, apex);
                    dtVcopy(right, apex);
                    leftIndex = rightIndex;
                    i = rightIndex;
                    continue;
                }
            }
        }
    }
    // The end point replaces a last point that equals it.
    if (*count > 0 && SamePoint(&points[(*count - 1) * 3], endPos))
        --*count;
    // When start and end coincide, the count has just dropped from 1 to 0, so the path becomes one
    // point flagged kStraightEnd.
    if (*count < maxPoints)
        w.Append(endPos, kStraightEnd, 0);
    return w.Result();
}

// On a hit, t is the fraction of the segment travelled, and hitPos and hitNormal describe the
// wall. When the end point is reached, t is kDtLargestFloat, hitPos stays at startPos and the
// normal stays zero. Both cases return success.
dtResult dtMeshQuery::CastRay(dtPolyReference startRef, const float* startPos, const float* endPos,
                              const dtAreaFilter* filter, float* t, float* hitPos, float* hitNormal,
                              dtPolyReference* visited, int* visitedCount, int maxVisited) const
{
    *t = 0.0f;
    if (visitedCount)
        *visitedCount = 0;
    hitNormal[0] = hitNormal[1] = hitNormal[2] = 0.0f;
    if (!startRef || !m_Mesh->IsValidRef(startRef))
        return kDtFailure | kDtInvalidParam;
    dtResult detail = 0;
    int n = 0;
    dtPolyReference cur = startRef;
    dtVcopy(hitPos, startPos);
    // Links of broken data can lead round in a circle: the walk gives up after this many steps.
    int steps = 0;
    while (cur && steps++ < kMaxRaySteps)
    {
        const dtTileSlot* tile;
        const dtMeshPoly* poly;
        m_Mesh->ResolveRefUnchecked(cur, &tile, &poly);
        float verts[kDtMaxPolyVerts * 3];
        const int nv = poly->vertCount;
        for (int i = 0; i < nv; ++i)
            dtVcopy(&verts[i * 3], &tile->verts[poly->verts[i] * 3]);
        float tmin, tmax;
        int segMin, segMax;
        // By its use here, segMax is the edge through which the ray leaves, or -1 when the end
        // lies inside. A ray that misses the polygon ends the walk with the t reached so far.
        if (!dtClipSegmentByPolygon(startPos, endPos, verts, nv, tmin, tmax, segMin, segMax) && segMax != -1)
            break;
        if (tmax > *t)
            *t = tmax;
        // With an array, n stops at maxVisited and the result is marked; without one, n goes on
        // counting every polygon crossed.
        if (visited && n < maxVisited)
            visited[n++] = cur;
        else if (visited)
            detail |= kDtBufferTooSmall;
        else
            ++n;
        if (segMax == -1)
        {
            *t = kDtLargestFloat;
            break;
        }
        const float* a = &verts[segMax * 3];
        // The modulo closes the outline: edge 3 of a quad runs from vertex 3 to vertex 0.
        const float* b = &verts[((segMax + 1) % nv) * 3];
        dtPolyReference next = 0;
        bool found = false;
        // An edge may have several links, each covering a part of it, so the search goes on until
        // one contains the crossing.
        for (int32_t k = (int32_t)poly->firstLink; k != -1; k = tile->links[k].next)
        {
            const dtPolyLink& l = tile->links[k];
            if (l.edge != segMax)
                continue;
            const dtTileSlot* nt;
            const dtMeshPoly* np;
            // Off-mesh polygons are no ground to cross, and a neighbour without an included flag
            // acts as a wall. Links that no longer resolve are passed over.
            if (dtFailed(m_Mesh->ResolveRef(l.ref, &nt, &np)) || np->GetType() == kDtPolyTypeOffMesh ||
                !(np->flags & filter->includeMask))
                continue;
            bool take = false;
            if (l.side == kDtInsideTile || (l.bmin == 0 && l.bmax == 255))
                take = true;
            else if (l.side == 0 || l.side == 4 || l.side == 2 || l.side == 6)
            {
                // Sides 0 and 4 measure the crossing along z, sides 2 and 6 along x.
                const int axis = (l.side == 0 || l.side == 4) ? 2 : 0;
                const float s = 1.0f / 255.0f;
                // bmin and bmax are in 255ths of the edge. For an edge from 10 to 20, bmin 51 and
                // bmax 102 cover 12 to 14.
                float lmin = a[axis] + (b[axis] - a[axis]) * (l.bmin * s);
                float lmax = a[axis] + (b[axis] - a[axis]) * (l.bmax * s);
                // An edge may run towards falling coordinates, which would turn the interval
                // round.
                if (lmin > lmax)
                {
                    const float tmp = lmin;
                    lmin = lmax;
                    lmax = tmp;
                }
                const float x = startPos[axis] + (endPos[axis] - startPos[axis]) * tmax;
                take = x >= lmin && x <= lmax;
            }
            if (take)
            {
                next = l.ref;
                found = true;
                break;
            }
        }
        if (!found || !next)
        {
            const float dx = b[0] - a[0], dz = b[2] - a[2];
            const float len = std::sqrt(dx * dx + dz * dz);
            // An edge without x/z length has no direction; the normal then stays zero instead of
            // dividing by zero.
            if (len > 0.0f)
            {
                hitNormal[0] = dz / len;
                hitNormal[2] = -dx / len;
            }
            dtVlerp(hitPos, startPos, endPos, *t);
            // The interpolated height belongs to the ray, not the ground, so it is replaced by the
            // height along the edge. A hit 1 unit along an edge of length 4 that rises from 2 to 4
            // gets 2.5.
            if (len > 0.0f)
                hitPos[1] = a[1] + ((dx / len) * (hitPos[0] - a[0]) + (dz / len) * (hitPos[2] - a[2])) * (b[1] - a[1]) / len;
            break;
        }
        cur = next;
    }
    if (visitedCount)
        *visitedCount = n;
    return kDtSuccess | detail;
}

// Unlike CastRay, this gives t = 1 on arrival and sums the cost of the ground crossed. `t` and
// `blockingFlags` must not be null; hitNormal, cost and endHeight may be.
dtResult dtMeshQuery::CastRayWithCost(dtPolyReference startRef, const float* startPos, const float* endPos,
                                      const dtAreaFilter* filter, float* t, float* hitNormal, uint32_t* blockingFlags,
                                      float* cost, float* endHeight) const
{
    if (!startRef || !m_Mesh->IsValidRef(startRef))
        return kDtFailure | kDtInvalidParam;
    *blockingFlags = 0;
    float totalCost = 0.0f;
    *t = 0.0f;
    const float dx = endPos[0] - startPos[0], dz = endPos[2] - startPos[2];
    // Measured in x/z, so climbing adds nothing to the cost.
    const float length = std::sqrt(dx * dx + dz * dz);
    float enter = 0.0f;
    float lastEdge[2] = {0, 0};
    bool hadEdge = false;
    dtPolyReference cur = startRef, last = startRef;
    int steps = 0;
    while (cur && steps++ < kMaxRaySteps)
    {
        const dtTileSlot* tile;
        const dtMeshPoly* poly;
        m_Mesh->ResolveRefUnchecked(cur, &tile, &poly);
        last = cur;
        // The filter is tested on entering a polygon, the start included. A barred polygon makes
        // the cost kDtLargestFloat and reports its flags.
        if (!(poly->flags & filter->includeMask))
        {
            totalCost = kDtLargestFloat;
            *blockingFlags = poly->flags;
            break;
        }
        const int nv = poly->vertCount;
        int leaveEdge = -1;
        float leave = kDtLargestFloat;
        for (int j = 0, i = nv - 1; j < nv; i = j++)
        {
            // Edge from the previous vertex p (index i) to the next q (index j): edge number i.
            const float* p = &tile->verts[poly->verts[i] * 3];
            const float* q = &tile->verts[poly->verts[j] * 3];
            const float px = p[0] - startPos[0], pz = p[2] - startPos[2];
            const float qx = q[0] - startPos[0], qz = q[2] - startPos[2];
            // The cross product with the ray direction: its sign tells on which side of the ray
            // the vertex lies.
            const float sp = -dz * px + dx * pz;
            const float sq = -dz * qx + dx * qz;
            // Accepts edges that pass from the positive to the negative side, the way the ray
            // leaves; entry edges run the other way. A vertex within 0.0001 of zero counts only if
            // the other end is clearly negative, so an edge lying along the ray is not taken.
            if (!((sp > 0.0001f && sq <= 0.0f) || (sp >= 0.0f && sp <= 0.0001f && sq < -0.0001f)))
                continue;
            // Crossing parameter of the segment with the edge line.
            const float ex = qx - px, ez = qz - pz;
            const float denom = dx * ez - dz * ex;
            if (denom == 0.0f)
                continue;
            // For a ray from (0,0) to (4,0) and an edge from (2,1) to (2,-1), this is (2 * -2 - 0)
            // / -8 = 0.5.
            const float s = (px * ez - pz * ex) / denom;
            if (s <= 1.0f && s < leave)
            {
                leave = s;
                leaveEdge = i;
                lastEdge[0] = ex;
                lastEdge[1] = ez;
            }
        }
        if (leaveEdge < 0)
            leave = 1.0f;
        // Entering at 0.25 and leaving at 0.75 on a ray of length 8 through an area of cost 2 adds
        // 0.5 * 8 * 2 = 8.
        totalCost += (std::min(leave, 1.0f) - enter) * length * filter->CostOf(poly->GetArea());
        // An end point lying on an edge, within rounding, counts as reached instead of stepping
        // into the neighbour.
        if (leave > 0.9999f || leaveEdge < 0)
        {
            *t = 1.0f;
            hadEdge = false;
            break;
        }
        hadEdge = true;
        enter = leave;
        dtPolyReference next = 0;
        for (int32_t k = (int32_t)poly->firstLink; k != -1; k = tile->links[k].next)
            if (tile->links[k].edge == leaveEdge)
            {
                next = tile->links[k].ref;
                break;
            }
        if (!next || !m_Mesh->IsValidRef(next))
        {
            *t = leave;
            break;
        }
        cur = next;
    }
    if (hitNormal)
    {
        hitNormal[0] = hitNormal[1] = hitNormal[2] = 0.0f;
        if (*t != 1.0f && hadEdge)
        {
            const float len = std::sqrt(lastEdge[0] * lastEdge[0] + lastEdge[1] * lastEdge[1]);
            if (len > 0.0f)
            {
                hitNormal[0] = lastEdge[1] / len;
                hitNormal[2] = -lastEdge[0] / len;
            }
        }
    }
    if (cost)
        *cost = totalCost;
    if (endHeight)
    {
        float p[3], h;
        dtVlerp(p, startPos, endPos, *t);
        // *endHeight is left as it was when the height lookup fails, so callers should set it
        // beforehand.
        if (dtSucceeded(PolyHeightAt(last, p, &h)))
            *endHeight = h;
    }
    return kDtSuccess;
}

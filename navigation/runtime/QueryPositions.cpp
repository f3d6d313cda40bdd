/*
 * Answers position queries against a loaded navigation mesh: the height on a polygon, the closest
 * point on it, the nearest polygon in a box, a slide along the surface, the polygons around a
 * point and the walls of a polygon. References are resolved through m_Mesh first. The
 * closest-point queries clamp in the horizontal plane and, except for ClampToPolyEdge, then look
 * up a height, with several fallbacks. SlideAlongSurface and CollectLocalPolys are breadth-first
 * walks that both clear and refill m_SmallNodes, so two of them must not run at once on the same
 * query object.
 */
#include "navigation/runtime/MeshQuery.h"
#include "navigation/runtime/NavGeometry.h"
#include "navigation/runtime/RuntimeMesh.h"

#include <algorithm>
#include <cmath>

namespace
{
// Length of the on-stack queues of the two breadth-first walks. Their head and tail indices never
// wrap, so this limits the nodes queued in one whole call, not just those waiting at one moment.
constexpr int kWorkList = 48;
constexpr int kQueryMaxCellTiles = 32;

// Gathers the corners into one contiguous array, as the geometry helpers want them; out needs room
// for 3 floats per corner, and the callers size it for kDtMaxPolyVerts.
void PolyVerts(const dtTileSlot* tile, const dtMeshPoly* poly, float* out)
{
    for (int i = 0; i < poly->vertCount; ++i)
        dtVcopy(&out[i * 3], &tile->verts[poly->verts[i] * 3]);
}

// Tries the detail triangles in order and takes the height from the first one that covers pos. On
// failure *height stays as it was, which ClampToPolyWithHeight relies on for its default.
dtResult HeightByDetail(const dtTileSlot* tile, const dtMeshPoly* poly, const float* pos, float* height)
{
    if (tile->header->flags & kDtTileFlagHeightMesh)
        return kDtFailure;
    // Detail ranges run parallel to the polygon array, so the pointer difference is the index. The
    // polygon must therefore belong to this very tile.
    const dtDetailRange& range = tile->detailRanges[poly - tile->polys];
    for (int t = 0; t < range.triCount; ++t)
    {
        const float* v[3];
        dtDetailTriangleVerts(tile, poly, t, v);
        float h;
        if (dtTriangleHeightAt(pos, v[0], v[1], v[2], h))
        {
            *height = h;
            return kDtSuccess;
        }
    }
    return kDtFailure | kDtInvalidParam;
}

// Treats the polygon as a fan of triangles around its first corner: five corners give (0,1,2),
// (0,2,3) and (0,3,4). It needs no detail mesh, but the height ignores any relief inside the
// polygon.
dtResult HeightByFan(const dtTileSlot* tile, const dtMeshPoly* poly, const float* pos, float* height)
{
    if (!height)
        return kDtFailure | kDtInvalidParam;
    const float* a = &tile->verts[poly->verts[0] * 3];
    for (int i = 2; i < poly->vertCount; ++i)
    {
        float h;
        if (dtTriangleHeightAt(pos, a, &tile->verts[poly->verts[i - 1] * 3], &tile->verts[poly->verts[i] * 3], h))
        {
            *height = h;
            return kDtSuccess;
        }
    }
    return kDtFailure;
}

// The point of the polygon nearest to pos horizontally: pos itself inside, else the nearest edge
// point; `edge` is that edge (-1 inside) and `t` its parameter.
void ClampHorizontally(const dtTileSlot* tile, const dtMeshPoly* poly, const float* pos, float* out, int& edge, float& t)
{
    float verts[kDtMaxPolyVerts * 3], dist[kDtMaxPolyVerts], ts[kDtMaxPolyVerts];
    PolyVerts(tile, poly, verts);
    const int nv = poly->vertCount;
    // The helper fills one distance and one parameter per edge, edge i running from corner i to
    // the next one, and returns true when pos lies inside.
    if (dtPointPolyEdgeDistances(pos, verts, nv, dist, ts))
    {
        dtVcopy(out, pos);
        edge = -1;
        t = 0.0f;
        return;
    }
    // A strict comparison keeps the lowest edge index when two edges are equally near, for
    // instance at a shared corner.
    int best = 0;
    for (int i = 1; i < nv; ++i)
        if (dist[i] < dist[best])
            best = i;
    // The modulo closes the outline: with four corners and best = 3 the edge runs from corner 3
    // back to corner 0. The height written here is interpolated along that edge.
    dtVlerp(out, &verts[best * 3], &verts[((best + 1) % nv) * 3], ts[best]);
    edge = best;
    t = ts[best];
}
}  // namespace

dtResult dtMeshQuery::PolyHeightAt(dtPolyReference ref, const float* pos, float* height) const
{
    const dtTileSlot* tile;
    const dtMeshPoly* poly;
    if (dtFailed(m_Mesh->ResolveRef(ref, &tile, &poly)))
        return kDtFailure | kDtInvalidParam;
    return PolyHeightAt(tile, poly, pos, height);
}

// Expects a polygon that is already resolved. A connection polygon is handled as a line, an
// installed m_HeightQuery takes precedence for the others, and the detail mesh serves when there
// is none.
dtResult dtMeshQuery::PolyHeightAt(const dtTileSlot* tile, const dtMeshPoly* poly, const float* pos, float* height) const
{
    if (poly->GetType() == kDtPolyTypeOffMesh)
    {
        const float* v0 = &tile->verts[poly->verts[0] * 3];
        const float* v1 = &tile->verts[poly->verts[1] * 3];
        const float d0 = dtVdist(pos, v0), d1 = dtVdist(pos, v1);
        // Weights the two end heights by distance. With ends at heights 0 and 10 and distances 1
        // and 3 the result is 0 + 10 * 1 / 4 = 2.5. A sum of zero means both ends coincide with
        // pos, and the test avoids dividing by it.
        const float sum = d0 + d1;
        *height = sum > 0.0f ? v0[1] + (v1[1] - v0[1]) * d0 / sum : v0[1];
        return kDtSuccess;
    }
    if (m_HeightQuery)
        return m_HeightQuery->GetHeight(tile, poly, pos, height);
    return HeightByDetail(tile, poly, pos, height);
}

// Clamps horizontally first because the height lookup needs a point within the polygon's outline;
// asking with the raw pos would fail whenever it lies outside.
void dtMeshQuery::ClampToPolyWithHeight(const dtTileSlot* tile, const dtMeshPoly* poly,
                                        const float* pos, float* closest) const
{
    int edge;
    float t;
    ClampHorizontally(tile, poly, pos, closest, edge, t);
    // The clamped point's own height is the last resort: pos's height when pos is inside, the edge
    // height otherwise. It survives if the lookups below find nothing.
    float h = closest[1];
    // The fan is tried just for height-mesh tiles, the ones HeightByDetail refuses, so their
    // result does not depend on m_HeightQuery being installed.
    if (PolyHeightAt(tile, poly, closest, &h) != kDtSuccess && (tile->header->flags & kDtTileFlagHeightMesh))
        HeightByFan(tile, poly, closest, &h);
    closest[1] = h;
}

// Reports success once the reference resolves, even if no surface height was found; closest then
// carries the fallback height of ClampToPolyWithHeight.
dtResult dtMeshQuery::ClosestPointOnPolyOrEdge(dtPolyReference ref, const float* pos, float* closest) const
{
    const dtTileSlot* tile;
    const dtMeshPoly* poly;
    if (dtFailed(m_Mesh->ResolveRef(ref, &tile, &poly)))
        return kDtFailure | kDtInvalidParam;
    if (poly->GetType() == kDtPolyTypeOffMesh)
    {
        const float* v0 = &tile->verts[poly->verts[0] * 3];
        const float* v1 = &tile->verts[poly->verts[1] * 3];
        // A connection has no area to project onto, so the nearer end is returned rather than a
        // point along the line. At equal distance the second end wins.
        dtVcopy(closest, dtVdistSq(pos, v0) < dtVdistSq(pos, v1) ? v0 : v1);
        return kDtSuccess;
    }
    ClampToPolyWithHeight(tile, poly, pos, closest);
    return kDtSuccess;
}

// Does without the height lookup: a pos inside the polygon comes back unchanged, height included,
// and one outside gets the height interpolated along the nearest edge.
dtResult dtMeshQuery::ClampToPolyEdge(dtPolyReference ref, const float* pos, float* closest) const
{
    const dtTileSlot* tile;
    const dtMeshPoly* poly;
    if (dtFailed(m_Mesh->ResolveRef(ref, &tile, &poly)))
        return kDtFailure | kDtInvalidParam;
    int edge;
    float t;
    ClampHorizontally(tile, poly, pos, closest, edge, t);
    return kDtSuccess;
}

// Searches the tiles of the centre's own cell first, because a hit there shrinks the box and may
// spare the other cells. Returns 0 and leaves nearest untouched when nothing passes the filter;
// nearest may be null.
dtPolyReference dtMeshQuery::FindClosestPoly(const float* centre, const float* extents, const dtAreaFilter* filter,
                                             float* nearest) const
{
    float bmin[3], bmax[3];
    dtVsub(bmin, centre, extents);
    dtVadd(bmax, centre, extents);
    float bestDist = kDtLargestFloat;
    dtPolyReference best = 0;
    float bestPoint[3] = {0, 0, 0};

    // Updates best, bestDist and bestPoint and tightens bmin and bmax by reference, so each tile
    // searched benefits from the hits of those before it.
    auto searchTile = [&](const dtTileSlot* tile) {
        const dtTileHeader* h = tile->header;
        const dtPolyReference base = m_Mesh->GetTileBaseRef(tile);
        auto candidate = [&](int ip) {
            const dtMeshPoly* poly = &tile->polys[ip];
            if (!(poly->flags & filter->includeMask))
                return;
            float p[3];
            ClampToPolyWithHeight(tile, poly, centre, p);
            // Full 3D squared distance, so of two floors above each other the one nearer in height
            // wins.
            const float d = dtVdistSq(p, centre);
            if (d < bestDist)
            {
                bestDist = d;
                // The base reference has polygon index 0, so the index can simply be or-ed into
                // its low bits.
                best = base | (dtPolyReference)ip;
                dtVcopy(bestPoint, p);
            }
        };
        if (tile->treeNodes)
        {
            uint16_t qmin[3], qmax[3];
            for (int a = 0; a < 3; ++a)
            {
                // Clamping to the tile's bounds before subtracting its minimum keeps the offset
                // within the tile's extent, which the quantisation starts from.
                const float lo = std::min(std::max(bmin[a], h->bmin[a]), h->bmax[a]) - h->bmin[a];
                const float hi = std::min(std::max(bmax[a], h->bmin[a]), h->bmax[a]) - h->bmin[a];
                // Rounds outwards so that quantisation cannot lose a touching node: the minimum is
                // forced down to an even value and the maximum up to an odd one. A quantised
                // minimum of 7 becomes 6 and a maximum of 8 becomes 9.
                qmin[a] = (uint16_t)(dtQuantiseClamped(h->treeQuantFactor * lo) & 0xFFFE);
                qmax[a] = (uint16_t)(dtQuantiseClamped(h->treeQuantFactor * hi + 1.0f) | 1);
            }
            int i = 0;
            // The tree is stored in depth-first order and walked without a stack. A leaf has i >=
            // 0, the polygon index; an inner node holds a negative i whose magnitude is the number
            // of nodes to skip.
            while (i < h->treeNodeCount)
            {
                const dtTreeNode& node = tile->treeNodes[i];
                const bool overlap = node.bmax[0] >= qmin[0] && qmax[0] >= node.bmin[0] && node.bmax[1] >= qmin[1] &&
                                     qmax[1] >= node.bmin[1] && node.bmax[2] >= qmin[2] && qmax[2] >= node.bmin[2];
                const bool leaf = node.i >= 0;
                if (leaf && overlap)
                    candidate(node.i);
                // On overlap the next entry is the first child, and after a leaf it is the next
                // node in order. An inner node that misses jumps its whole subtree: at index 4
                // with i = -6 the walk continues at 10.
                if (overlap || leaf)
                    ++i;
                else
                    i += -node.i;
            }
        }
        else
            for (int ip = 0; ip < h->polyCount; ++ip)
                if (tile->polys[ip].GetType() != kDtPolyTypeOffMesh)
                    candidate(ip);
        if (best)
        {
            // Nothing farther than the best hit matters now, so the box is cut to the centre plus
            // or minus that distance. With extents of 10 and a hit at distance 3, the box shrinks
            // to 3 each way. max and min ensure that it never grows.
            const float r = std::sqrt(bestDist);
            for (int a = 0; a < 3; ++a)
            {
                bmin[a] = std::max(bmin[a], centre[a] - r);
                bmax[a] = std::min(bmax[a], centre[a] + r);
            }
        }
    };

    int cx, cy;
    m_Mesh->WorldToTileCell(centre, cx, cy);
    dtTileSlot* tiles[kQueryMaxCellTiles];
    int n = m_Mesh->CollectTilesAtCell(cx, cy, tiles, kQueryMaxCellTiles);
    for (int i = 0; i < n; ++i)
        searchTile(tiles[i]);
    int minx, miny, maxx, maxy;
    // Taken after the centre cell was searched, so these cell bounds already reflect the smaller
    // box.
    m_Mesh->WorldToTileCell(bmin, minx, miny);
    m_Mesh->WorldToTileCell(bmax, maxx, maxy);
    // Computed in double because cells are clamped to plus or minus 1073741824: a span from one
    // end to the other is 2147483648, already too large for an int, before the two sides are
    // multiplied.
    const double cells = ((double)maxx - minx + 1) * ((double)maxy - miny + 1);
    if (!(minx > maxx || miny > maxy || (minx == cx && maxx == cx && miny == cy && maxy == cy)) &&
        cells > m_Mesh->GetMaxTiles())
    {
        // A box over more cells than the mesh has slots: visit the tiles instead of the cells.
        for (int i = 0; i < m_Mesh->GetMaxTiles(); ++i)
        {
            const dtTileSlot* tile = m_Mesh->GetTileByIndex(i);
            if (tile->header && tile->header->x >= minx && tile->header->x <= maxx && tile->header->y >= miny &&
                tile->header->y <= maxy && !(tile->header->x == cx && tile->header->y == cy))
                searchTile(tile);
        }
    }
    else if (!(minx > maxx || miny > maxy || (minx == cx && maxx == cx && miny == cy && maxy == cy)))
    {
        // The cell range is fixed here, though the box may go on shrinking; later tiles are still
        // visited but test their trees against the tighter box.
        for (int y = miny; y <= maxy; ++y)
            for (int x = minx; x <= maxx; ++x)
            {
                if (x == cx && y == cy)
                    continue;
                n = m_Mesh->CollectTilesAtCell(x, y, tiles, kQueryMaxCellTiles);
                for (int i = 0; i < n; ++i)
                    searchTile(tiles[i]);
            }
    }
    if (best && nearest)
        dtVcopy(nearest, bestPoint);
    return best;
}

// Walks outwards from startRef towards `to` and stops at the first polygon that contains it, else
// settles for the nearest edge point found. visited receives the chain of polygons from the start
// to the one reached. The start must pass the filter, and its parent field of 0 marks the end of
// the chain.
dtResult dtMeshQuery::SlideAlongSurface(dtPolyReference startRef, const float* from, const float* to,
                                        const dtAreaFilter* filter, float* result, dtPolyReference* visited,
                                        int* visitedCount, int maxVisited)
{
    *visitedCount = 0;
    const dtTileSlot* tile;
    const dtMeshPoly* poly;
    if (!startRef || dtFailed(m_Mesh->ResolveRef(startRef, &tile, &poly)))
        return kDtFailure | kDtInvalidParam;
    if (!(poly->flags & filter->includeMask))
        return kDtFailure;
    m_SmallNodes.Clear();
    dtSearchNode* list[kWorkList];
    int head = 0, tail = 0;
    dtSearchNode* start = m_SmallNodes.Acquire(startRef);
    start->parentWord = kDtNodeClosed;
    list[tail++] = start;

    float bestPos[3];
    dtVcopy(bestPos, from);
    float bestDist = kDtLargestFloat;
    dtSearchNode* bestNode = nullptr;
    float centre[3];
    // The walk is confined to a circle around the middle of the move. From x = 0 to x = 4 it is
    // centred on x = 2 with a radius of 2.001; the small margin keeps edges that pass exactly
    // through an end from being lost to rounding.
    dtVlerp(centre, from, to, 0.5f);
    const float radius = dtVdist(from, to) * 0.5f + 0.001f;
    const float radiusSq = radius * radius;

    while (head < tail)
    {
        dtSearchNode* cur = list[head++];
        // Unchecked resolving suffices here because references enter the queue from the resolved
        // start or from the mesh's own links.
        m_Mesh->ResolveRefUnchecked(cur->id, &tile, &poly);
        float verts[kDtMaxPolyVerts * 3];
        PolyVerts(tile, poly, verts);
        const int nv = poly->vertCount;
        if (dtPointInConvexPoly(to, verts, nv))
        {
            bestNode = cur;
            // The target is copied as it is, height included; the containment test is horizontal
            // and no surface height is looked up.
            dtVcopy(bestPos, to);
            break;
        }
        for (int j = 0; j < nv; ++j)
        {
            dtPolyReference neis[8];
            int nneis = 0;
            // The neighbour code has three forms: 0 for none, a value with kDtExternalLink for
            // edges whose neighbours are found through the link list, and otherwise the
            // neighbour's index in this tile plus 1.
            const uint16_t code = poly->neis[j];
            if (code & kDtExternalLink)
            {
                // The link list belongs to the whole polygon, so links of other edges must be
                // passed over. An edge on a tile border can have several neighbours, of which up
                // to 8 are kept.
                for (int32_t k = (int32_t)poly->firstLink; k != -1; k = tile->links[k].next)
                {
                    const dtPolyLink& l = tile->links[k];
                    if (l.edge != j || !l.ref || nneis >= 8)
                        continue;
                    const dtTileSlot* nt;
                    const dtMeshPoly* np;
                    m_Mesh->ResolveRefUnchecked(l.ref, &nt, &np);
                    if (np->flags & filter->includeMask)
                        neis[nneis++] = l.ref;
                }
            }
            else if (code)
            {
                const dtPolyReference n = m_Mesh->GetTileBaseRef(tile) | (dtPolyReference)(code - 1);
                if (tile->polys[code - 1].flags & filter->includeMask)
                    neis[nneis++] = n;
            }
            const float* va = &verts[j * 3];
            const float* vb = &verts[((j + 1) % nv) * 3];
            float t;
            const float d = dtPointSegmentDistSq2D(to, va, vb, t);
            // Edges compete whether or not they lead on. Because the comparison is strict, a
            // shared edge met again from its other side does not replace the polygon that reported
            // it first.
            if (d < bestDist)
            {
                dtVlerp(bestPos, va, vb, t);
                bestDist = d;
                bestNode = cur;
            }
            for (int k = 0; k < nneis; ++k)
            {
                dtSearchNode* node = m_SmallNodes.Acquire(neis[k]);
                // A null node means that the pool gave none; the closed bit means this polygon is
                // already queued and has its parent.
                if (!node || (node->parentWord & kDtNodeClosed))
                    continue;
                float te;
                if (dtPointSegmentDistSq2D(centre, va, vb, te) > radiusSq)
                    continue;
                // A neighbour turned away by the circle or by the full queue is not marked closed,
                // so it may still be considered through another edge.
                if (tail - head > kWorkList - 1 || tail >= kWorkList)
                    continue;
                // Stores the parent's index plus 1 beside the closed bit, which leaves 0 free to
                // mean no parent. The parent at index 0 is therefore stored as 1.
                node->parentWord = kDtNodeClosed | (uint32_t)(m_SmallNodes.IndexOf(cur) + 1);
                list[tail++] = node;
            }
        }
    }
    dtResult detail = 0;
    if (bestNode)
    {
        // The chain can be followed only from the end back to the start, so it is counted first to
        // know where each entry belongs.
        int n = 0;
        for (dtSearchNode* k = bestNode; k; k = (k->parentWord & kDtNodeParentMask)
                                                      ? m_SmallNodes.NodeAt((int)(k->parentWord & kDtNodeParentMask) - 1)
                                                      : nullptr)
            ++n;
        int write = n < maxVisited ? n : maxVisited;
        if (n > maxVisited)
            detail |= kDtBufferTooSmall;
        // Write from the start: skip the nodes nearest the best one that do not fit.
        int i = n - 1;
        for (dtSearchNode* k = bestNode; k; k = (k->parentWord & kDtNodeParentMask)
                                                      ? m_SmallNodes.NodeAt((int)(k->parentWord & kDtNodeParentMask) - 1)
                                                      : nullptr, --i)
            if (i < write)
                visited[i] = k->id;
        *visitedCount = write;
    }
    dtVcopy(result, bestPos);
    return kDtSuccess | detail;
}

// Gathers polygons reachable within the circle while leaving out those that overlap an earlier
// result in plan, such as another floor reached by a ramp. The start is reported without a filter
// test and with parent 0. parents may be null.
dtResult dtMeshQuery::CollectLocalPolys(dtPolyReference startRef, const float* centre, float radius,
                                        const dtAreaFilter* filter, dtPolyReference* refs, dtPolyReference* parents,
                                        int* count, int maxResult)
{
    *count = 0;
    const dtTileSlot* tile;
    const dtMeshPoly* poly;
    if (!startRef || dtFailed(m_Mesh->ResolveRef(startRef, &tile, &poly)))
        return kDtFailure | kDtInvalidParam;
    m_SmallNodes.Clear();
    dtSearchNode* list[kWorkList];
    int head = 0, tail = 0;
    dtSearchNode* start = m_SmallNodes.Acquire(startRef);
    start->parentWord = kDtNodeClosed;
    list[tail++] = start;
    dtResult detail = 0;
    int n = 0;
    if (maxResult >= 1)
    {
        refs[n] = startRef;
        if (parents)
            parents[n] = 0;
        ++n;
    }
    else
        detail |= kDtBufferTooSmall;
    const float radiusSq = radius * radius;

    while (head < tail)
    {
        dtSearchNode* cur = list[head++];
        const dtTileSlot* curTile;
        const dtMeshPoly* curPoly;
        m_Mesh->ResolveRefUnchecked(cur->id, &curTile, &curPoly);
        for (int32_t k = (int32_t)curPoly->firstLink; k != -1; k = curTile->links[k].next)
        {
            const dtPolyReference nref = curTile->links[k].ref;
            if (!nref)
                continue;
            dtSearchNode* node = m_SmallNodes.Acquire(nref);
            if (!node || (node->parentWord & kDtNodeClosed))
                continue;
            const dtTileSlot* nt;
            const dtMeshPoly* np;
            if (dtFailed(m_Mesh->ResolveRef(nref, &nt, &np)))
                continue;
            if (np->GetType() == kDtPolyTypeOffMesh || !(np->flags & filter->includeMask))
                continue;
            float left[3], right[3];
            // The portal is the stretch of edge shared by both polygons. It, and not the
            // neighbour's whole area, must come within the radius.
            if (dtFailed(GetPortalBetween(cur->id, curTile, curPoly, nref, nt, np, left, right)))
                continue;
            float t;
            if (dtPointSegmentDistSq2D(centre, left, right, t) > radiusSq)
                continue;
            // Marked closed before the overlap test, so a polygon rejected for overlapping is not
            // tried again from another side.
            node->parentWord = kDtNodeClosed | (uint32_t)(m_SmallNodes.IndexOf(cur) + 1);

            float nverts[kDtMaxPolyVerts * 3];
            PolyVerts(nt, np, nverts);
            bool overlaps = false;
            for (int r = 0; r < n && !overlaps; ++r)
            {
                // Polygons linked to the current one touch the candidate's surroundings
                // legitimately, so they and the current polygon itself are exempt from the overlap
                // test.
                bool linked = false;
                for (int32_t q = (int32_t)curPoly->firstLink; q != -1; q = curTile->links[q].next)
                    if (curTile->links[q].ref == refs[r])
                        linked = true;
                if (linked || refs[r] == cur->id)
                    continue;
                const dtTileSlot* rt;
                const dtMeshPoly* rp;
                m_Mesh->ResolveRefUnchecked(refs[r], &rt, &rp);
                float rverts[kDtMaxPolyVerts * 3];
                PolyVerts(rt, rp, rverts);
                overlaps = dtConvexPolysOverlap2D(nverts, np->vertCount, rverts, rp->vertCount);
            }
            if (overlaps)
                continue;
            // A full result array sets the detail flag but does not end the walk; a full queue
            // just means that a polygon already reported is not expanded further.
            if (n < maxResult)
            {
                refs[n] = nref;
                if (parents)
                    parents[n] = cur->id;
                ++n;
            }
            else
                detail |= kDtBufferTooSmall;
            if (tail < kWorkList)
                list[tail++] = node;
        }
    }
    *count = n;
    return kDtSuccess | detail;
}

namespace
{
// A stretch of one polygon edge in units of 1/255 of its length. A ref of 0 marks the two
// artificial end entries.
struct EdgeInterval
{
    dtPolyReference ref;
    int16_t tmin, tmax;
};

// Insertion sort by tmin, which the gap search in CollectPolyWalls depends on. An entry beyond
// maxInts is dropped silently.
void InsertEdgeInterval(EdgeInterval* ints, int& nints, int maxInts, int16_t tmin, int16_t tmax, dtPolyReference ref)
{
    if (nints + 1 > maxInts)
        return;
    int idx = 0;
    while (idx < nints && tmin > ints[idx].tmin)
        ++idx;
    for (int i = nints; i > idx; --i)
        ints[i] = ints[i - 1];
    ints[idx] = {ref, tmin, tmax};
    ++nints;
}
}  // namespace

// Writes each segment as 6 floats, its two end points. Without segmentRefs the output is
// restricted to walls; with it, openings are emitted too, and a reference of 0 tells the walls
// apart.
dtResult dtMeshQuery::CollectPolyWalls(dtPolyReference ref, const dtAreaFilter* filter, float* segments,
                                       dtPolyReference* segmentRefs, int* count, int maxSegments) const
{
    *count = 0;
    const dtTileSlot* tile;
    const dtMeshPoly* poly;
    if (dtFailed(m_Mesh->ResolveRef(ref, &tile, &poly)))
        return kDtFailure | kDtInvalidParam;
    dtResult detail = 0;
    int n = 0;
    // Counts no further than maxSegments, so *count is the number actually written and
    // kDtBufferTooSmall tells that some were left out.
    auto emit = [&](const float* a, const float* b, float t0, float t1, dtPolyReference r) {
        if (n >= maxSegments)
        {
            detail |= kDtBufferTooSmall;
            return;
        }
        dtVlerp(&segments[n * 6], a, b, t0);
        dtVlerp(&segments[n * 6 + 3], a, b, t1);
        if (segmentRefs)
            segmentRefs[n] = r;
        ++n;
    };
    const dtPolyReference base = m_Mesh->GetTileBaseRef(tile);
    for (int j = 0; j < poly->vertCount; ++j)
    {
        const float* a = &tile->verts[poly->verts[j] * 3];
        const float* b = &tile->verts[poly->verts[(j + 1) % poly->vertCount] * 3];
        const uint16_t code = poly->neis[j];
        if (!(code & kDtExternalLink))
        {
            const dtPolyReference nref = code ? (base | (dtPolyReference)(code - 1)) : 0;
            if (!segmentRefs)
            {
                if (code && (tile->polys[code - 1].flags & filter->includeMask))
                    continue;
                emit(a, b, 0.0f, 1.0f, 0);
            }
            else
                emit(a, b, 0.0f, 1.0f, nref);
            continue;
        }
        // Link intervals may take 16 places, which leaves the last two for the end entries
        // inserted below.
        EdgeInterval ints[18];
        int nints = 0;
        for (int32_t k = (int32_t)poly->firstLink; k != -1; k = tile->links[k].next)
        {
            const dtPolyLink& l = tile->links[k];
            if (l.edge != j || !l.ref)
                continue;
            const dtTileSlot* nt;
            const dtMeshPoly* np;
            if (dtFailed(m_Mesh->ResolveRef(l.ref, &nt, &np)) || !(np->flags & filter->includeMask))
                continue;
            InsertEdgeInterval(ints, nints, 16, l.bmin, l.bmax, l.ref);
        }
        // The end entries make gaps at both ends look like gaps between neighbours. One link from
        // 51 to 102 yields walls 0 to 0.2 and 0.4 to 1. With no link the single gap 0 to 255 is
        // the whole edge, and a link over 0 to 255 leaves none.
        InsertEdgeInterval(ints, nints, 18, -1, 0, 0);
        InsertEdgeInterval(ints, nints, 18, 255, 256, 0);
        for (int k = 1; k < nints; ++k)
        {
            if (segmentRefs && ints[k].ref)
                emit(a, b, ints[k].tmin / 255.0f, ints[k].tmax / 255.0f, ints[k].ref);
            const int16_t lo = ints[k - 1].tmax, hi = ints[k].tmin;
            if (lo != hi)
                emit(a, b, lo / 255.0f, hi / 255.0f, 0);
        }
    }
    *count = n;
    return kDtSuccess | detail;
}

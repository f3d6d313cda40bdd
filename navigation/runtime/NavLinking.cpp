/*
 * Builds and removes the links that join polygons inside a tile, across tile borders and through
 * off-mesh connections, and answers the per-tile queries this needs. Each tile has its own pool of
 * links: free ones form a list and used ones a chain from their polygon, both threaded through the
 * same next field. LinkTileInternal resets the chains, so it must run on a tile before the other
 * linking steps. Off-mesh ends are attached by a box query followed by an exact closest-point
 * search, and UnlinkFromTile gives links back to the pool.
 */
#include "navigation/runtime/NavGeometry.h"
#include "navigation/runtime/RuntimeMesh.h"

#include <algorithm>
#include <cmath>

namespace
{
// Limits how many polygons of one neighbour tile a single border edge can link to.
constexpr int kMaxBorderMatches = 4;

const float* PolyVert(const dtTileSlot* tile, const dtMeshPoly& poly, int k)
{
    return &tile->verts[poly.verts[k] * 3];
}

// (u, y) end points of an edge on a tile border, ordered by u (ties put the second vertex first).
void SlabEndPoints(const float* va, const float* vb, int side, float* bmin, float* bmax)
{
    // u is z on the x borders (sides 0 and 4) and x on the z borders (2 and 6). Diagonal sides get
    // all zeros, which FindBorderPolys then rejects because its shrunken overlap is empty.
    int axis;
    if (side == 0 || side == 4)
        axis = 2;
    else if (side == 2 || side == 6)
        axis = 0;
    else
    {
        bmin[0] = bmin[1] = bmax[0] = bmax[1] = 0.0f;
        return;
    }
    const float* lo = va[axis] < vb[axis] ? va : vb;
    const float* hi = lo == va ? vb : va;
    bmin[0] = lo[axis];
    bmin[1] = lo[1];
    bmax[0] = hi[axis];
    bmax[1] = hi[1];
}

float SlabPlane(const float* v, int side) { return (side == 0 || side == 4) ? v[0] : v[2]; }

float LineY(const float* a, const float* b, float u)
{
    const float du = b[0] - a[0];
    // An edge with no extent in u would divide by zero, so the height of its first point stands
    // for all of it.
    if (du == 0.0f)
        return a[1];
    return a[1] + (b[1] - a[1]) * (u - a[0]) / du;
}

uint8_t SubEdgeByte(float t)
{
    // Written as a negated comparison so that NaN also becomes 0 instead of reaching the integer
    // cast.
    if (!(t >= 0.0f))
        return 0;
    if (t > 1.0f)
        return 255;
    return (uint8_t)(t * 255.0f);
}
}  // namespace

// Pops the head of the tile's free list. The link still holds its old contents, so the caller must
// fill every field, as PushLink does; null means the pool is used up.
dtPolyLink* dtRuntimeMesh::TakeTileLink(dtTileSlot* tile, uint32_t& index)
{
    if (tile->linkFreeList < 0)
        return nullptr;
    index = (uint32_t)tile->linkFreeList;
    dtPolyLink* link = &tile->links[index];
    tile->linkFreeList = link->next;
    return link;
}

static void PushLink(dtMeshPoly& poly, dtPolyLink* link, uint32_t index, dtPolyReference ref, uint8_t edge,
                     uint8_t side, uint8_t bmin, uint8_t bmax)
{
    link->ref = ref;
    link->edge = edge;
    link->side = side;
    link->bmin = bmin;
    link->bmax = bmax;
    // The old head becomes the successor; for an empty chain kDtNullLink turns into -1, the end
    // mark that UnlinkFromTile stops at.
    link->next = (int32_t)poly.firstLink;
    poly.firstLink = index;
}

void dtRuntimeMesh::LinkTileInternal(dtTileSlot* tile)
{
    const dtTileHeader* h = tile->header;
    const dtPolyReference base = GetTileBaseRef(tile);
    for (int i = 0; i < h->polyCount; ++i)
    {
        dtMeshPoly& poly = tile->polys[i];
        // Drops any existing chain without returning its links to the free list, so the pool has
        // to be in its initial state here. Off-mesh polygons are reset too, since their links are
        // added later by the off-mesh steps.
        poly.firstLink = kDtNullLink;
        if (poly.GetType() == kDtPolyTypeOffMesh)
            continue;
        // Links are pushed at the head, so walking the edges backwards leaves the chain in
        // ascending edge order.
        for (int j = poly.vertCount - 1; j >= 0; --j)
        {
            const uint16_t code = poly.neis[j];
            // 0 marks an edge without neighbour and the high bit one on the tile border; other
            // codes are a polygon index plus one, so 5 means polygon 4.
            if (code == 0 || (code & kDtExternalLink))
                continue;
            uint32_t index;
            dtPolyLink* link = TakeTileLink(tile, index);
            if (!link)
                continue;
            PushLink(poly, link, index, base | (dtPolyReference)(code - 1), (uint8_t)j, kDtInsideTile, 0, 0);
        }
    }
}

// Collects polygons of the other tile whose border edges face the edge va-vb. The side is seen
// from the other tile, and the ranges come back as world coordinates along the border, not as
// fractions of the edge.
int dtRuntimeMesh::FindBorderPolys(const float* va, const float* vb, const dtTileSlot* other, int side,
                                   dtPolyReference* refs, float* ranges, int maxPolys) const
{
    float amin[2], amax[2];
    SlabEndPoints(va, vb, side, amin, amax);
    const float apos = SlabPlane(va, side);
    const float climb = other->header->climb;
    const uint16_t wanted = (uint16_t)(kDtExternalLink | side);
    const dtPolyReference base = GetTileBaseRef(other);
    int n = 0;
    for (int i = 0; i < other->header->polyCount; ++i)
    {
        const dtMeshPoly& poly = other->polys[i];
        for (int j = 0; j < poly.vertCount; ++j)
        {
            if (poly.neis[j] != wanted)
                continue;
            const float* vc = PolyVert(other, poly, j);
            const float* vd = PolyVert(other, poly, (j + 1) % poly.vertCount);
            // Both edges must lie on the same border plane, give or take 0.01.
            if (std::fabs(SlabPlane(vc, side) - apos) > 0.01f)
                continue;
            float bmin[2], bmax[2];
            SlabEndPoints(vc, vd, side, bmin, bmax);
            // Shrinking the overlap by 0.01 at both ends keeps polygons that only meet at a corner
            // from linking. Edges spanning 0 to 4 and 3 to 8 are compared at 3.01 and 3.99, yet
            // the stored range is the full 3 to 4.
            const float lo = std::max(amin[0], bmin[0]) + 0.01f;
            const float hi = std::min(amax[0], bmax[0]) - 0.01f;
            if (lo > hi)
                continue;
            const float dmin = LineY(bmin, bmax, lo) - LineY(amin, amax, lo);
            const float dmax = LineY(bmin, bmax, hi) - LineY(amin, amax, hi);
            const float reach = (2.0f * climb) * (2.0f * climb);
            // Accepts edges whose height lines cross, or whose gap at either end is at most twice
            // the climb; with a climb of 0.5 a gap of 1.0 still passes.
            if (!(dmin * dmax < 0.0f || dmin * dmin <= reach || dmax * dmax <= reach))
                continue;
            if (n < maxPolys)
            {
                refs[n] = base | (dtPolyReference)i;
                ranges[n * 2] = std::max(amin[0], bmin[0]);
                ranges[n * 2 + 1] = std::min(amax[0], bmax[0]);
                ++n;
            }
            // One matching edge is enough, so a polygon is reported at most once.
            break;
        }
    }
    return n;
}

// Adds links in one direction only, from tile to other and out of tile's pool; the way back needs
// a second call with the tiles exchanged and the opposite side. A side of -1 accepts border edges
// of every direction.
void dtRuntimeMesh::LinkTileToNeighbour(dtTileSlot* tile, dtTileSlot* other, int side)
{
    if (!tile->header || !other->header)
        return;
    for (int i = 0; i < tile->header->polyCount; ++i)
    {
        dtMeshPoly& poly = tile->polys[i];
        for (int j = 0; j < poly.vertCount; ++j)
        {
            if (!(poly.neis[j] & kDtExternalLink))
                continue;
            // The low byte of an external code is the border direction, so 0x8004 faces side 4.
            const int dir = poly.neis[j] & 0xff;
            if (side != -1 && dir != side)
                continue;
            const float* va = PolyVert(tile, poly, j);
            const float* vb = PolyVert(tile, poly, (j + 1) % poly.vertCount);
            dtPolyReference refs[kMaxBorderMatches];
            float ranges[kMaxBorderMatches * 2];
            const int n = FindBorderPolys(va, vb, other, dtOppositeSide(dir), refs, ranges, kMaxBorderMatches);
            for (int k = 0; k < n; ++k)
            {
                uint32_t index;
                dtPolyLink* link = TakeTileLink(tile, index);
                if (!link)
                    break;
                uint8_t bmin = 0, bmax = 0;
                const int axis = (dir == 0 || dir == 4) ? 2 : ((dir == 2 || dir == 6) ? 0 : -1);
                if (axis >= 0)
                {
                    const float du = vb[axis] - va[axis];
                    // Turns the world range into fractions of this edge. For z running from 0 to 8
                    // and a range of 2 to 4 they are 0.25 and 0.5, stored as 63 and 127.
                    float tmin = du != 0.0f ? (ranges[k * 2] - va[axis]) / du : 0.0f;
                    float tmax = du != 0.0f ? (ranges[k * 2 + 1] - va[axis]) / du : 0.0f;
                    // An edge that runs towards lower coordinates yields the fractions in reverse
                    // order.
                    if (tmin > tmax)
                        std::swap(tmin, tmax);
                    bmin = SubEdgeByte(tmin);
                    bmax = SubEdgeByte(tmax);
                }
                PushLink(poly, link, index, refs[k], (uint8_t)j, (uint8_t)dir, bmin, bmax);
            }
        }
    }
}

// Attaches the start of each connection to the ground of its own tile, and the end as well when it
// lies in the same tile. Needs LinkTileInternal to have run, because links are pushed onto chains
// it resets.
void dtRuntimeMesh::LinkOffMeshStarts(dtTileSlot* tile)
{
    const dtTileHeader* h = tile->header;
    const dtPolyReference base = GetTileBaseRef(tile);
    for (int i = 0; i < h->offMeshCount; ++i)
    {
        const dtOffMeshRecord& record = tile->offMeshRecords[i];
        dtMeshPoly& conPoly = tile->polys[record.poly];
        const float ext[3] = {record.rad, h->climb, record.rad};
        const int ends = record.side == kDtInsideTile ? 2 : 1;
        for (int k = 0; k < ends; ++k)
        {
            const float* p = &record.pos[k * 3];
            float nearest[3];
            const dtPolyReference ref = NearestPolyInTile(tile, p, ext, nearest);
            // The query box is square in x-z, so the true radius is checked again; an end with no
            // ground in reach stays unlinked.
            if (!ref || dtVdist2DSq(p, nearest) > record.rad * record.rad)
                continue;
            // Moves the connection's vertex onto the ground point found, which changes the tile's
            // vertex data in place.
            dtVcopy(&tile->verts[conPoly.verts[k] * 3], nearest);
            uint32_t index;
            dtPolyLink* link = TakeTileLink(tile, index);
            if (link)
                PushLink(conPoly, link, index, ref, (uint8_t)k, kDtInsideTile, 0, 0);
            // The ground always gets a link into the connection at its start, but at its end only
            // if travel is allowed both ways. Edge 0xFF marks such a link as belonging to no
            // polygon edge.
            if (k == 0 || (record.flags & kDtOffMeshBidirectional))
            {
                link = TakeTileLink(tile, index);
                if (link)
                    PushLink(tile->polys[DecodePoly(ref)], link, index, base | record.poly, 0xFF, kDtInsideTile, 0, 0);
            }
        }
    }
}

void dtRuntimeMesh::LinkOffMeshToNeighbour(dtTileSlot* tile, dtTileSlot* other, int side)
{
    // Tiles of the same cell (side -1) hold no records whose end lies in another tile of that
    // cell: an end inside the start tile's bounds is linked with the start tile itself.
    if (side < 0 || !tile->header || !other->header)
        return;
    // Records live in the other tile and store the direction towards their end, which is the
    // reverse of the direction from tile to other.
    const uint8_t opposite = (uint8_t)dtOppositeSide(side);
    const dtPolyReference otherBase = GetTileBaseRef(other);
    for (int i = 0; i < other->header->offMeshCount; ++i)
    {
        const dtOffMeshRecord& record = other->offMeshRecords[i];
        if (record.side != opposite)
            continue;
        const float ext[3] = {record.rad, other->header->climb, record.rad};
        const float* p = &record.pos[3];
        float nearest[3];
        const dtPolyReference ref = NearestPolyInTile(tile, p, ext, nearest);
        if (!ref || dtVdist2DSq(p, nearest) > record.rad * record.rad)
            continue;
        dtMeshPoly& conPoly = other->polys[record.poly];
        dtVcopy(&other->verts[conPoly.verts[1] * 3], nearest);
        uint32_t index;
        dtPolyLink* link = TakeTileLink(other, index);
        // Each link comes from the pool of the tile whose polygon holds it. Storing a real side
        // instead of kDtInsideTile is what lets UnlinkFromTile find it later.
        if (link)
            PushLink(conPoly, link, index, ref, 1, opposite, 0, 0);
        if (record.flags & kDtOffMeshBidirectional)
        {
            link = TakeTileLink(tile, index);
            if (link)
                PushLink(tile->polys[DecodePoly(ref)], link, index, otherBase | record.poly, 0xFF, (uint8_t)side, 0, 0);
        }
    }
}

void dtRuntimeMesh::UnlinkFromTile(dtTileSlot* tile, dtTileSlot* removed)
{
    if (!tile->header)
        return;
    const uint32_t removedIndex = (uint32_t)(removed - m_Tiles);
    for (int i = 0; i < tile->header->polyCount; ++i)
    {
        dtMeshPoly& poly = tile->polys[i];
        // Viewing firstLink as signed lets one pointer stand for the chain head or for a link's
        // next field, so removing the first link needs no special case.
        int32_t* at = (int32_t*)&poly.firstLink;
        while (*at != -1)
        {
            const int32_t index = *at;
            dtPolyLink& link = tile->links[index];
            if (link.side != kDtInsideTile && DecodeTile(link.ref) == removedIndex)
            {
                *at = link.next;
                // The chain already bypasses this link, so next is free to carry the free list.
                // The pointer at stays put, and the following link is examined in its turn.
                link.next = tile->linkFreeList;
                tile->linkFreeList = index;
            }
            else
                at = &link.next;
        }
    }
}

// Returns 0 and leaves nearest untouched if no polygon meets the box. Distance is measured in 3D,
// at most 128 candidates are compared, and on a tie the first one wins.
dtPolyReference dtRuntimeMesh::NearestPolyInTile(const dtTileSlot* tile, const float* centre, const float* extents,
                                                 float* nearest) const
{
    float bmin[3], bmax[3];
    dtVsub(bmin, centre, extents);
    dtVadd(bmax, centre, extents);
    dtPolyReference polys[128];
    const int n = QueryTilePolys(tile, bmin, bmax, polys, 128);
    dtPolyReference best = 0;
    float bestDist = kDtLargestFloat;
    for (int i = 0; i < n; ++i)
    {
        float closest[3];
        ClosestPointOnTilePoly(tile, (int)DecodePoly(polys[i]), centre, closest);
        const float d = dtVdistSq(centre, closest);
        if (d < bestDist)
        {
            if (nearest)
                dtVcopy(nearest, closest);
            bestDist = d;
            best = polys[i];
        }
    }
    return best;
}

static uint16_t Quantise(float v, float factor, bool upper)
{
    const int i = dtQuantiseClamped(factor * v + (upper ? 1.0f : 0.0f));
    // Lower bounds round down to even and upper bounds up to odd, so the box can only grow: a
    // scaled 11.2 becomes 10 as a lower bound and 13 as an upper one.
    return upper ? (uint16_t)(i | 1) : (uint16_t)(i & 0xFFFE);
}

int dtRuntimeMesh::QueryTilePolys(const dtTileSlot* tile, const float* qmin, const float* qmax, dtPolyReference* refs,
                                  int maxPolys) const
{
    const dtTileHeader* h = tile->header;
    const dtPolyReference base = GetTileBaseRef(tile);
    int n = 0;
    if (tile->treeNodes)
    {
        uint16_t bmin[3], bmax[3];
        for (int a = 0; a < 3; ++a)
        {
            // Clamping to the tile's bounds first keeps the offset from going negative before it
            // is scaled.
            const float lo = std::min(std::max(qmin[a], h->bmin[a]), h->bmax[a]) - h->bmin[a];
            const float hi = std::min(std::max(qmax[a], h->bmin[a]), h->bmax[a]) - h->bmin[a];
            bmin[a] = Quantise(lo, h->treeQuantFactor, false);
            bmax[a] = Quantise(hi, h->treeQuantFactor, true);
        }
        int i = 0;
        while (i < h->treeNodeCount)
        {
            const dtTreeNode& node = tile->treeNodes[i];
            const bool overlap = node.bmax[0] >= bmin[0] && bmax[0] >= node.bmin[0] && node.bmax[1] >= bmin[1] &&
                                 bmax[1] >= node.bmin[1] && node.bmax[2] >= bmin[2] && bmax[2] >= node.bmin[2];
            const bool leaf = node.i >= 0;
            if (leaf && overlap && n < maxPolys)
                refs[n++] = base | (dtPolyReference)node.i;
            // Nodes are stored depth first. A leaf or an overlapping node leads to the next entry,
            // while a missed inner node holds the negated size of its subtree: -5 at entry 3 jumps
            // to entry 8.
            if (overlap || leaf)
                ++i;
            else
                i += -node.i;
        }
        return n;
    }
    for (int i = 0; i < h->polyCount; ++i)
    {
        const dtMeshPoly& poly = tile->polys[i];
        // Off-mesh polygons are left out, so a connection can't be picked as ground for another.
        if (poly.GetType() == kDtPolyTypeOffMesh)
            continue;
        float pmin[3], pmax[3];
        dtVcopy(pmin, PolyVert(tile, poly, 0));
        dtVcopy(pmax, pmin);
        for (int k = 1; k < poly.vertCount; ++k)
        {
            const float* v = PolyVert(tile, poly, k);
            for (int a = 0; a < 3; ++a)
            {
                pmin[a] = std::min(pmin[a], v[a]);
                pmax[a] = std::max(pmax[a], v[a]);
            }
        }
        const bool overlap = qmin[0] <= pmax[0] && qmax[0] >= pmin[0] && qmin[1] <= pmax[1] && qmax[1] >= pmin[1] &&
                             qmin[2] <= pmax[2] && qmax[2] >= pmin[2];
        if (overlap && n < maxPolys)
            refs[n++] = base | (dtPolyReference)i;
    }
    return n;
}

// closest must not be the same array as pos, because it is written before pos is read.
void dtRuntimeMesh::ClosestPointOnTilePoly(const dtTileSlot* tile, int polyIndex, const float* pos, float* closest) const
{
    const dtMeshPoly& poly = tile->polys[polyIndex];
    // Gives a defined result even when the polygon has no triangles to test.
    dtVcopy(closest, PolyVert(tile, poly, 0));
    float best = kDtLargestFloat;
    // Such tiles are measured on the polygon itself, split into a fan around vertex 0 (six
    // vertices give four triangles); the detail ranges are not read.
    if (tile->header->flags & kDtTileFlagHeightMesh)
    {
        for (int i = 1; i + 1 < poly.vertCount; ++i)
        {
            float p[3];
            dtClosestPointOnTriangle(p, pos, PolyVert(tile, poly, 0), PolyVert(tile, poly, i), PolyVert(tile, poly, i + 1));
            const float d = dtVdistSq(pos, p);
            if (d < best)
            {
                best = d;
                dtVcopy(closest, p);
            }
        }
        return;
    }
    const dtDetailRange& range = tile->detailRanges[polyIndex];
    for (int t = 0; t < range.triCount; ++t)
    {
        const float* v[3];
        dtDetailTriangleVerts(tile, &poly, t, v);
        float p[3];
        dtClosestPointOnTriangle(p, pos, v[0], v[1], v[2]);
        const float d = dtVdistSq(pos, p);
        if (d < best)
        {
            best = d;
            dtVcopy(closest, p);
        }
    }
}

/*
 * Lets off-mesh connections be added to and removed from a loaded mesh without rebuilding tiles.
 * Each tile's extras hold a pool of connection records, a pool of links and one link list head per
 * static polygon. A connection lives in its start tile and has its own list of the polygons it
 * reaches, while those polygons' lists point back to it. Its reference uses polygon numbers above
 * the tile's static ones, which is how the other calls here tell the two kinds apart. Lists are
 * chained by pool index, since growing a pool may move its items.
 */
#include "navigation/runtime/NavAlloc.h"
#include "navigation/runtime/NavGeometry.h"
#include "navigation/runtime/RuntimeMesh.h"

#include <cmath>
#include <cstring>

// Enlarges the pool to n items and returns false, with the pool unchanged, if memory runs out.
// Pointers and references into items may dangle afterwards; indices stay valid.
template <class T>
bool dtFreeListPool<T>::Grow(int n)
{
    if (capacity >= n)
        return true;
    T* grown = (T*)dtReallocate(items, sizeof(T) * (size_t)n);
    if (!grown)
        return false;
    items = grown;
    for (int i = capacity; i < n; ++i)
    {
        std::memset(&items[i], 0, sizeof(T));
        // Going from 4 to 8 items with none free chains 4, 5, 6, 7 and ends with -1, and freeHead
        // becomes 4.
        items[i].next = i + 1 < n ? i + 1 : -1;
    }
    // The new items join in front of what is still free.
    if (freeHead != -1)
        items[n - 1].next = freeHead;
    freeHead = capacity;
    capacity = n;
    return true;
}

// Makes every item free, even those in use, so the caller also has to clear all list heads that
// lead into the pool, as ResetDynamicData does.
template <class T>
void dtFreeListPool<T>::RebuildFreeList()
{
    if (capacity == 0)
        return;
    for (int i = 0; i < capacity; ++i)
        items[i].next = i + 1 < capacity ? i + 1 : -1;
    freeHead = 0;
}

// Removes the first free item, growing the pool when none is left, and returns -1 if that fails.
// The item keeps its old contents apart from next.
template <class T>
int dtFreeListPool<T>::Take()
{
    if (freeHead == -1)
        Grow(capacity ? capacity * 2 : 4);
    if (freeHead == -1)
        return -1;
    const int index = freeHead;
    freeHead = items[index].next;
    items[index].next = 0;
    return index;
}

// Overwrites the item's next, so a caller walking or unlinking a list has to read that value
// first. Giving the same index twice would put a loop in the free list.
template <class T>
void dtFreeListPool<T>::Give(int index)
{
    items[index].next = freeHead;
    freeHead = index;
}

template <class T>
int dtFreeListPool<T>::FreeCount() const
{
    int n = 0;
    for (int i = freeHead; i != -1; i = items[i].next)
        ++n;
    return n;
}

// Guarantees that the next count calls to Take succeed without growing. A pool of 4 with 1 free,
// asked for 4, doubles to 8 and then has 5 free.
template <class T>
bool dtFreeListPool<T>::Reserve(int count)
{
    while (FreeCount() < count)
        if (!Grow(capacity ? capacity * 2 : 4))
            return false;
    return true;
}

template <class T>
void dtFreeListPool<T>::Release()
{
    dtFree(items);
    Reset();
}

// The templates are defined in this source file, so the two pool types have to be instantiated
// here for other sources to link against them.
template struct dtFreeListPool<dtDynamicLink>;
template struct dtFreeListPool<dtDynamicOffMeshLink>;

namespace
{
constexpr int kMaxCellTiles = 32;

// Puts a link at the front of the list that starts at head. The same code serves a connection's
// own list and a polygon's list.
void PushDynamicLink(dtFreeListPool<dtDynamicLink>& pool, int32_t& head, dtPolyReference ref, uint8_t edge,
                     uint8_t side)
{
    const int index = pool.Take();  // reserved by the caller
    dtDynamicLink& link = pool.items[index];
    link.ref = ref;
    link.edge = edge;
    link.side = side;
    link.bmin = 0;
    link.bmax = 0;
    link.next = head;
    head = index;
}
}  // namespace

// Splits a reference into tile and record index. In a tile with 100 static polygons, polygon
// number 103 is record 3. Success does not mean that the record exists or is in use, nor that the
// salt matches.
bool dtRuntimeMesh::DecodeDynamicRef(dtPolyReference ref, int& tileIndex, int& recordIndex) const
{
    const uint32_t it = DecodeTile(ref);
    if ((int)it >= m_MaxTiles || !m_Tiles[it].header)
        return false;
    const int ip = (int)DecodePoly(ref);
    const int staticCount = m_Extras[it].polyCount;
    if (ip < staticCount)
        return false;
    tileIndex = (int)it;
    recordIndex = ip - staticCount;
    return true;
}

// Returns null for a static polygon, a free record or an index beyond the pool. The pointer holds
// only until the connection pool next grows.
dtDynamicOffMeshLink* dtRuntimeMesh::FindDynamicOffMesh(dtPolyReference ref) const
{
    int it, ir;
    if (!DecodeDynamicRef(ref, it, ir))
        return nullptr;
    const dtTileExtras& e = m_Extras[it];
    if (ir >= e.connectionPool.capacity)
        return nullptr;
    // Only connections in use are found.
    for (int i = e.usedHead; i != -1; i = e.connectionPool.items[i].next)
        if (i == ir)
            return &e.connectionPool.items[ir];
    return nullptr;
}

int dtRuntimeMesh::FindStaticOffMesh(dtPolyReference ref, const dtOffMeshRecord** record, const dtMeshPoly** poly) const
{
    const dtTileSlot* tile;
    const dtMeshPoly* p;
    if (ResolveRef(ref, &tile, &p) != kDtSuccess || p->GetType() != kDtPolyTypeOffMesh)
        return 0;
    // Off-mesh polygons are numbered in a row from offMeshBase: with a base of 90, polygon 92 uses
    // record 2.
    const int index = (int)DecodePoly(ref) - tile->header->offMeshBase;
    if (index < 0 || index >= tile->header->offMeshCount)
        return 0;
    if (record)
        *record = &tile->offMeshRecords[index];
    if (poly)
        *poly = p;
    return 1;
}

// Returns the new connection's reference, or 0 when an end has no tile or no close enough polygon,
// memory runs out or the index does not fit. All checks come before the first list changes, so a
// refusal leaves no half-made connection.
dtPolyReference dtRuntimeMesh::AddDynamicOffMesh(const float* start, const float* end, uint32_t userId,
                                                 int bidirectional, int area)
{
    if (m_TileCount == 0)
        return 0;
    int cx, cy;
    WorldToTileCell(start, cx, cy);
    dtTileSlot* startTile = FindTileAt(cx, cy, 0);
    if (!startTile)
        return 0;
    const dtTileHeader* h = startTile->header;
    const uint8_t side = dtClassifyOutsideSide(end, h->bmin, h->bmax);
    dtTileSlot* endTile = startTile;
    // 255 means the end point lies within the start tile's bounds. Otherwise only the adjacent
    // cell on that side is tried, and in it only layer 0, as for the start tile.
    if (side != 255)
    {
        dtTileSlot* candidates[kMaxCellTiles];
        const int n = CollectNeighbourTiles(h->x, h->y, side, candidates, kMaxCellTiles);
        endTile = nullptr;
        for (int i = 0; i < n && !endTile; ++i)
            if (candidates[i]->header->layer == 0)
                endTile = candidates[i];
        if (!endTile)
            return 0;
    }
    const float r = h->agentRadius;
    const float c = h->climb;
    const float ext[3] = {r, c, r};
    float snappedStart[3], snappedEnd[3];
    const dtPolyReference startPoly = NearestPolyInTile(startTile, start, ext, snappedStart);
    const dtPolyReference endPoly = NearestPolyInTile(endTile, end, ext, snappedEnd);
    if (!startPoly || !endPoly)
        return 0;
    // The search box is square, so a point near its corner can be up to about 1.4 radii away; this
    // narrows it to a circle of the agent's radius, with the height within climb.
    if (dtVdist2DSq(start, snappedStart) > r * r || std::fabs(snappedStart[1] - start[1]) > c)
        return 0;
    if (dtVdist2DSq(end, snappedEnd) > r * r || std::fabs(snappedEnd[1] - end[1]) > c)
        return 0;

    const int startIndex = (int)(startTile - m_Tiles);
    const int endIndex = (int)(endTile - m_Tiles);
    dtTileExtras& se = m_Extras[startIndex];
    dtTileExtras& ee = m_Extras[endIndex];
    // Every record this creation takes is reserved first: a pool that cannot grow fails it
    // before anything changes.
    const bool backLink = bidirectional != 0;
    // Two links go on the connection's own list and one on the start polygon. The back link makes
    // a fourth when both ends are in the same tile; otherwise it comes from the end tile's pool.
    const int startLinks = 3 + (backLink && endIndex == startIndex ? 1 : 0);
    if (!se.connectionPool.Reserve(1) || !se.linkPool.Reserve(startLinks) ||
        (backLink && endIndex != startIndex && !ee.linkPool.Reserve(1)))
        return 0;
    // This is the index Take will return, read early so that the limit can be checked first. With
    // 8 polygon bits and 250 static polygons, records 0 to 5 fit and record 6 would need number
    // 256.
    const int recordIndex = se.connectionPool.freeHead;
    if ((int64_t)se.polyCount + recordIndex >= ((int64_t)1 << m_PolyBits))
        return 0;  // the reference could not name it

    se.connectionPool.Take();
    // This reference stays valid below because only link pools are used from here on, and they
    // were reserved beforehand.
    dtDynamicOffMeshLink& con = se.connectionPool.items[recordIndex];
    con.next = se.usedHead;
    se.usedHead = recordIndex;
    dtVcopy(&con.pos[0], start);
    dtVcopy(&con.pos[3], end);
    con.rad = r;
    con.cost = -1.0f;
    con.zero0 = 0;
    con.bidirectional = backLink ? 1 : 0;
    con.side = side;
    con.userId = userId;
    con.firstLink = -1;
    dtVcopy(con.snappedStart, snappedStart);
    dtVcopy(con.snappedEnd, snappedEnd);
    con.zero1 = 0;
    con.filterFlags = dtAreaFlag((unsigned)area);
    con.area = (uint8_t)area;

    // Edge 0 marks the start and edge 1 the end; GetOffMeshEndPoints reads the travel direction
    // from it.
    PushDynamicLink(se.linkPool, con.firstLink, startPoly, 0, kDtInsideTile);
    PushDynamicLink(se.linkPool, con.firstLink, endPoly, 1, kDtInsideTile);

    const dtPolyReference ref = GetTileBaseRef(startTile) | (dtPolyReference)(se.polyCount + recordIndex);
    PushDynamicLink(se.linkPool, se.dynamicHeads[DecodePoly(startPoly)], ref, 0, kDtInsideTile);
    if (backLink)
    {
        // A back link inside the start tile keeps side 255: tile removal drops links by side.
        const uint8_t backSide = side == 255 ? kDtInsideTile : (uint8_t)dtOppositeSide(side);
        PushDynamicLink(ee.linkPool, ee.dynamicHeads[DecodePoly(endPoly)], ref, 1, backSide);
    }
    BumpChangeCounter();
    return ref;
}

// Unlinks every link to ref from one polygon's list and returns it to the pool. The pointer at
// refers to the index that leads to the current link, so the head and later links are handled
// alike.
void dtRuntimeMesh::DropDynamicLinksTo(int tileIndex, int polyIndex, dtPolyReference ref)
{
    dtTileExtras& e = m_Extras[tileIndex];
    // A stored reference can outlive its tile, and the polygon number may be out of range for what
    // is loaded there now.
    if (polyIndex < 0 || polyIndex >= e.polyCount)
        return;
    int32_t* at = &e.dynamicHeads[polyIndex];
    while (*at != -1)
    {
        const int index = *at;
        dtDynamicLink& link = e.linkPool.items[index];
        if (link.ref == ref)
        {
            *at = link.next;
            // Only after the list has skipped the link, because Give reuses its next field.
            e.linkPool.Give(index);
        }
        else
            at = &link.next;
    }
}

// Undoes AddDynamicOffMesh: first the links on the reached polygons, then the connection's own
// links, then the record. The own list has to survive the first step, as it names the polygons to
// visit.
void dtRuntimeMesh::RemoveDynamicOffMesh(dtPolyReference ref)
{
    int it, ir;
    if (!DecodeDynamicRef(ref, it, ir) || m_Tiles[it].salt != DecodeSalt(ref))
        return;  // a static polygon or a stale reference names no dynamic connection
    dtTileExtras& se = m_Extras[it];
    dtDynamicOffMeshLink* con = FindDynamicOffMesh(ref);
    if (!con)
        return;
    // Dropping links during this walk is harmless to it: they sit on polygon lists, not on the
    // list being followed. For a one-way connection the end polygon simply has no match.
    for (int i = con->firstLink; i != -1; i = se.linkPool.items[i].next)
    {
        const dtPolyReference reached = se.linkPool.items[i].ref;
        const dtTileSlot* tile = GetTileForRef(reached);
        if (tile && tile->header)
            DropDynamicLinksTo((int)DecodeTile(reached), (int)DecodePoly(reached), ref);
    }
    for (int i = con->firstLink; i != -1;)
    {
        // Read before Give, which overwrites it with the free list's link.
        const int next = se.linkPool.items[i].next;
        se.linkPool.Give(i);
        i = next;
    }
    con->firstLink = -1;
    for (int32_t* at = &se.usedHead; *at != -1; at = &se.connectionPool.items[*at].next)
        if (*at == ir)
        {
            *at = con->next;
            break;
        }
    se.connectionPool.Give(ir);
    BumpChangeCounter();
}

// Orders the two ends by travel direction, with prevRef as the polygon the path comes from. A
// dynamic connection fails if prevRef is not one of the polygons it reaches.
dtResult dtRuntimeMesh::GetOffMeshEndPoints(dtPolyReference prevRef, dtPolyReference offMeshRef, float* start,
                                            float* end) const
{
    int it, ir;
    if (DecodeDynamicRef(offMeshRef, it, ir))
    {
        const dtDynamicOffMeshLink* con = FindDynamicOffMesh(offMeshRef);
        if (!con)
            return kDtFailure;
        const dtTileExtras& e = m_Extras[it];
        for (int i = con->firstLink; i != -1; i = e.linkPool.items[i].next)
        {
            const dtDynamicLink& link = e.linkPool.items[i];
            if (link.ref != prevRef)
                continue;
            if (link.edge == 0)
            {
                dtVcopy(start, con->snappedStart);
                dtVcopy(end, con->snappedEnd);
                return kDtSuccess;
            }
            if (link.edge == 1)
            {
                // Coming from the end polygon, so the connection is travelled backwards.
                dtVcopy(start, con->snappedEnd);
                dtVcopy(end, con->snappedStart);
                return kDtSuccess;
            }
            return kDtFailure;
        }
        return kDtFailure;
    }
    const dtTileSlot* tile;
    const dtMeshPoly* poly;
    if (dtFailed(ResolveRef(offMeshRef, &tile, &poly)) || poly->GetType() != kDtPolyTypeOffMesh)
        return kDtFailure;
    // The link with edge 0 leads to the polygon at the first vertex. If that is not prevRef, the
    // path enters from the other side and the vertices swap; without such a link the stored order
    // stands.
    int first = 0, second = 1;
    for (int32_t i = (int32_t)poly->firstLink; i != -1; i = tile->links[i].next)
        if (tile->links[i].edge == 0)
        {
            if (tile->links[i].ref != prevRef)
                first = 1, second = 0;
            break;
        }
    dtVcopy(start, &tile->verts[poly->verts[first] * 3]);
    dtVcopy(end, &tile->verts[poly->verts[second] * 3]);
    return kDtSuccess;
}

dtResult dtRuntimeMesh::SetOffMeshUserValue(dtPolyReference ref, uint32_t value)
{
    const dtOffMeshRecord* record;
    if (!FindStaticOffMesh(ref, &record, nullptr))
        return kDtFailure;
    const_cast<dtOffMeshRecord*>(record)->userId = value;
    return kDtSuccess;
}

dtResult dtRuntimeMesh::SetOffMeshActive(dtPolyReference ref, int active)
{
    const dtMeshPoly* poly;
    if (!FindStaticOffMesh(ref, nullptr, &poly))
        return kDtFailure;
    dtMeshPoly* p = const_cast<dtMeshPoly*>(poly);
    // The flags are rebuilt from the area, so switching off need not save the old ones. Only the
    // value 1 switches the connection on.
    p->flags = active == 1 ? dtAreaFlag(p->GetArea()) : 0u;
    BumpChangeCounter();
    return kDtSuccess;
}

dtResult dtRuntimeMesh::SetOffMeshCost(dtPolyReference ref, float cost)
{
    // A negative or NaN cost is stored as -1, the value a new dynamic connection starts with; 0 is
    // kept as a real cost.
    const float stored = cost >= 0.0f ? cost : -1.0f;
    if (dtDynamicOffMeshLink* con = FindDynamicOffMesh(ref))
        con->cost = stored;
    else
    {
        const dtOffMeshRecord* record;
        if (!FindStaticOffMesh(ref, &record, nullptr))
            return kDtFailure;
        const_cast<dtOffMeshRecord*>(record)->cost = stored;
    }
    BumpChangeCounter();
    return kDtSuccess;
}

int dtRuntimeMesh::HasDynamicLinkTo(dtPolyReference polyRef, dtPolyReference connectionRef) const
{
    int bt, br, at, ar;
    // Answers 1 without looking when the question does not apply: the connection is not dynamic,
    // or polyRef itself decodes as one.
    if (!DecodeDynamicRef(connectionRef, bt, br) || DecodeDynamicRef(polyRef, at, ar))
        return 1;
    const dtTileSlot* tile = GetTileForRef(polyRef);
    if (!tile || !tile->header)
        return 0;
    const int it = (int)DecodeTile(polyRef);
    const int ip = (int)DecodePoly(polyRef);
    const dtTileExtras& e = m_Extras[it];
    // The number is within the head array here: the tile is loaded and the decode above rejected
    // polyRef as dynamic. For a one-way connection the start polygon yields 1 and a different end
    // polygon 0.
    for (int i = e.dynamicHeads[ip]; i != -1; i = e.linkPool.items[i].next)
        if (e.linkPool.items[i].ref == connectionRef)
            return 1;
    return 0;
}

// Starts a walk over either kind of list: a static polygon yields the connections leaving it, a
// connection the polygons it reaches. The tile has to be the one that ref names, and the pointer
// holds until its link pool grows.
const dtDynamicLink* dtRuntimeMesh::FirstDynamicLink(const dtTileSlot* tile, dtPolyReference ref) const
{
    const int it = (int)(tile - m_Tiles);
    const dtTileExtras& e = m_Extras[it];
    const int ip = (int)DecodePoly(ref);
    int first = -1;
    if (ip < e.polyCount)
        first = e.dynamicHeads[ip];
    else if (const dtDynamicOffMeshLink* con = FindDynamicOffMesh(ref))
        first = con->firstLink;
    return first == -1 ? nullptr : &e.linkPool.items[first];
}

const dtDynamicLink* dtRuntimeMesh::NextDynamicLink(const dtTileSlot* tile, const dtDynamicLink* link) const
{
    // A link's next is an index into its own tile's pool, so the walk has to keep passing the same
    // tile.
    const dtTileExtras& e = m_Extras[tile - m_Tiles];
    return link->next == -1 ? nullptr : &e.linkPool.items[link->next];
}

// Drops all dynamic connections at once. Pools keep their memory, and the heads are cleared along
// with them so that no list still leads to a free item.
void dtRuntimeMesh::ResetDynamicData()
{
    for (int i = 0; i < m_MaxTiles; ++i)
    {
        dtTileExtras& e = m_Extras[i];
        e.linkPool.RebuildFreeList();
        e.connectionPool.RebuildFreeList();
        e.usedHead = -1;
        for (int p = 0; p < e.polyCount; ++p)
            e.dynamicHeads[p] = -1;
    }
}

// Removes the links that point out of the tile across one side. Links made with side 255 stay,
// since callers pass real sides only.
void dtRuntimeMesh::DropDynamicLinksBySide(int tileIndex, int side)
{
    dtTileExtras& e = m_Extras[tileIndex];
    for (int p = 0; p < e.polyCount; ++p)
    {
        int32_t* at = &e.dynamicHeads[p];
        while (*at != -1)
        {
            const int index = *at;
            dtDynamicLink& link = e.linkPool.items[index];
            if (link.side == side)
            {
                *at = link.next;
                e.linkPool.Give(index);
            }
            else
                at = &link.next;
        }
    }
}

void dtRuntimeMesh::ReleaseTileExtras(int tileIndex)
{
    const dtTileHeader* h = m_Tiles[tileIndex].header;
    // Needs the header still in place, because its cell coordinates locate the neighbours. Back
    // links there carry the side facing this tile, which is the opposite of the direction in which
    // the neighbour was found.
    if (h)
    {
        dtTileSlot* others[kMaxCellTiles];
        for (int d = 0; d < 8; ++d)
        {
            const int n = CollectNeighbourTiles(h->x, h->y, d, others, kMaxCellTiles);
            for (int i = 0; i < n; ++i)
                DropDynamicLinksBySide((int)(others[i] - m_Tiles), dtOppositeSide(d));
        }
    }
    dtTileExtras& e = m_Extras[tileIndex];
    // With no polygons and no list heads, loops over this tile's static polygons do nothing from
    // here on.
    e.polyCount = 0;
    dtFree(e.dynamicHeads);
    e.dynamicHeads = nullptr;
    e.usedHead = -1;
}

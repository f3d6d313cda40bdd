/*
 * Lays out the storage of the mesh and the bit arithmetic behind polygon references. ResolveRef is
 * the gate from a reference to memory: it decodes slot, salt and polygon index, checks each
 * against the slot, and hands out pointers into the tile's own arrays. Callers then follow a
 * polygon's links by index, and each link carries the reference of a neighbour to resolve in turn.
 * The three bit widths held by the mesh fix the reference layout, so they must be set before a
 * reference is encoded or decoded. m_Tiles and m_Extras are indexed by the same slot number.
 */
#pragma once

#include "navigation/runtime/NavTypes.h"

// The runtime navigation mesh: a grid of baked tiles in slots, polygons named by references that
// encode salt, slot and polygon index, the links between polygons of one tile and across tiles,
// and per-slot side records holding dynamic off-mesh connections.

struct dtTileSlot
{
    // ResolveRef compares this whole value with the masked bits of a reference, so it has to fit
    // in m_SaltBits. Changing it makes references encoded with the earlier value fail.
    uint32_t salt;
    int32_t linkFreeList;
    // Null marks a slot that holds no tile. Code that walks the slots must test it before touching
    // the arrays below.
    dtTileHeader* header;
    dtMeshPoly* polys;
    float* verts;
    // A polygon's links form a chain by index: start at its firstLink, go on through next, stop at
    // -1.
    dtPolyLink* links;
    // One entry per polygon, at the same index as in polys.
    dtDetailRange* detailRanges;
    float* detailVerts;
    uint16_t* detailTris;  // 4 per triangle: three indices and edge flags
    dtTreeNode* treeNodes;
    dtOffMeshRecord* offMeshRecords;
    unsigned char* data;
    int32_t dataSize;
    int32_t flags;
    dtTileSlot* next;
};

struct dtDynamicOffMeshLink
{
    float pos[6];
    float rad;
    float cost;
    uint16_t zero0;
    uint8_t bidirectional;
    uint8_t side;
    uint32_t userId;
    int32_t firstLink;
    float snappedStart[3];
    float snappedEnd[3];
    uint16_t zero1;
    uint32_t filterFlags;
    uint8_t area;
    int32_t next;
};
// The sum: 32 bytes for pos, rad and cost, 4 for zero0, bidirectional and side, 8 for userId and
// firstLink, 24 for the snapped points, 4 for zero1 with two bytes of padding, 4 for filterFlags,
// 4 for area with three bytes of padding, 4 for next. A field added or moved so that the size
// changes stops the build here.
static_assert(sizeof(dtDynamicOffMeshLink) == 84, "dynamic connection layout");

// Items chained through their `next` field; addressed by index since growing moves them.
template <class T>
struct dtFreeListPool
{
    int32_t freeHead;
    int32_t capacity;
    T* items;

    // Overwrites the fields without freeing `items`, so a pool that still owns a block must give
    // it up first or the block leaks.
    void Reset() { freeHead = -1, capacity = 0, items = nullptr; }
    bool Grow(int n);
    void RebuildFreeList();
    int Take();
    void Give(int index);
    int FreeCount() const;
    // Grows (doubling) until `count` items are free; false when memory runs out.
    bool Reserve(int count);
    void Release();
};

struct dtTileExtras
{
    int32_t polyCount;
    int32_t* dynamicHeads;
    dtFreeListPool<dtDynamicLink> linkPool;
    dtFreeListPool<dtDynamicOffMeshLink> connectionPool;
    int32_t usedHead;
};

class dtRuntimeMesh
{
public:
    dtResult Init(const dtMeshParams& params, int tileSlots);
    // `size` bounds every read of the blob.
    dtResult InitFromTileSet(const unsigned char* blob, int size);
    dtResult ReloadTileFromSet(const unsigned char* blob, int size, int slotIndex);
    dtResult AddTileData(unsigned char* data, int size, int flags, dtPolyReference wantedRef, dtPolyReference* outRef);
    dtResult RemoveTileData(dtPolyReference ref, unsigned char** outData, int* outSize);

    // The polygon part of the result is zero, so OR-ing in a polygon index names that polygon:
    // base | 16 is polygon 16 of the tile.
    dtPolyReference GetTileBaseRef(const dtTileSlot* tile) const;
    // No range check: i must lie in 0 to GetMaxTiles() - 1, and the slot returned may be empty.
    dtTileSlot* GetTileByIndex(int i) { return &m_Tiles[i]; }
    const dtTileSlot* GetTileByIndex(int i) const { return &m_Tiles[i]; }
    int GetMaxTiles() const { return m_MaxTiles; }
    int GetTileCount() const { return m_TileCount; }
    int GetHashSize() const { return m_HashSize; }
    int GetSaltBits() const { return m_SaltBits; }
    int GetPolyBits() const { return m_PolyBits; }
    int GetChangeCounter() const { return m_ChangeCounter; }
    const float* GetOrigin() const { return m_Origin; }
    float GetTileWidth() const { return m_TileWidth; }
    float GetTileHeight() const { return m_TileHeight; }

    dtTileSlot* FindTileAt(int x, int y, int layer) const;
    int CollectTilesAtCell(int x, int y, dtTileSlot** tiles, int maxTiles) const;
    int CollectNeighbourTiles(int x, int y, int side, dtTileSlot** tiles, int maxTiles) const;
    void WorldToTileCell(const float* pos, int& x, int& y) const;
    dtTileSlot* GetTileForRef(dtPolyReference ref) const;
    // Inline: a path search resolves each neighbour it looks at several times. The outputs are
    // written on success only.
    dtResult ResolveRef(dtPolyReference ref, const dtTileSlot** tile, const dtMeshPoly** poly) const
    {
        // Zero stands for no polygon. It fails without kDtInvalidParam, which sets it apart from a
        // stale or out-of-range reference.
        if (!ref)
            return kDtFailure;
        const uint32_t index = DecodeTile(ref);
        // The bits can hold more than there are slots: with 3 tile bits and 5 slots, index 6
        // decodes cleanly but lies past the array. The test therefore comes before the slot is
        // read.
        if ((int)index >= m_MaxTiles)
            return kDtFailure | kDtInvalidParam;
        const dtTileSlot* t = &m_Tiles[index];
        const uint32_t ip = DecodePoly(ref);
        // The order matters: an empty slot has no header, so the null test must precede the read
        // of polyCount.
        if (t->salt != DecodeSalt(ref) || !t->header || (int)ip >= t->header->polyCount)
            return kDtFailure | kDtInvalidParam;
        *tile = t;
        *poly = &t->polys[ip];
        return kDtSuccess;
    }
    // Has no way to report a bad reference. The ray casts call it only with references that
    // IsValidRef or ResolveRef has just accepted.
    void ResolveRefUnchecked(dtPolyReference ref, const dtTileSlot** tile, const dtMeshPoly** poly) const;
    bool IsValidRef(dtPolyReference ref) const
    {
        const dtTileSlot* t;
        const dtMeshPoly* p;
        return ResolveRef(ref, &t, &p) == kDtSuccess;
    }

    dtPolyReference EncodeRef(uint32_t salt, uint32_t tileIndex, uint32_t polyIndex) const
    {
        // With 4 polygon bits and 2 tile bits, salt 3, tile 1 and polygon 5 give 192 + 16 + 5 =
        // 213. Nothing is masked here: a polygon index of 16 would spill into the tile bits and
        // name another tile.
        return ((dtPolyReference)salt << (m_PolyBits + m_TileBits)) | ((dtPolyReference)tileIndex << m_PolyBits) | polyIndex;
    }
    uint32_t DecodeSalt(dtPolyReference ref) const
    {
        // Undoes EncodeRef: 213 >> 6 is 3. The widths must stay below 32, since shifting 1u by 32
        // is undefined.
        return (ref >> (m_PolyBits + m_TileBits)) & ((1u << m_SaltBits) - 1);
    }
    uint32_t DecodeTile(dtPolyReference ref) const { return (ref >> m_PolyBits) & ((1u << m_TileBits) - 1); }
    uint32_t DecodePoly(dtPolyReference ref) const { return ref & ((1u << m_PolyBits) - 1); }

    // Linking and searches inside one tile.
    void LinkTileInternal(dtTileSlot* tile);
    void LinkOffMeshStarts(dtTileSlot* tile);
    void LinkTileToNeighbour(dtTileSlot* tile, dtTileSlot* other, int side);
    void LinkOffMeshToNeighbour(dtTileSlot* tile, dtTileSlot* other, int side);
    void UnlinkFromTile(dtTileSlot* tile, dtTileSlot* removed);
    int FindBorderPolys(const float* va, const float* vb, const dtTileSlot* other, int side, dtPolyReference* refs,
                        float* ranges, int maxPolys) const;
    dtPolyReference NearestPolyInTile(const dtTileSlot* tile, const float* centre, const float* extents,
                                      float* nearest) const;
    int QueryTilePolys(const dtTileSlot* tile, const float* qmin, const float* qmax, dtPolyReference* refs,
                       int maxPolys) const;
    void ClosestPointOnTilePoly(const dtTileSlot* tile, int polyIndex, const float* pos, float* closest) const;

    // Dynamic off-mesh connections.
    dtPolyReference AddDynamicOffMesh(const float* start, const float* end, uint32_t userId, int bidirectional, int area);
    void RemoveDynamicOffMesh(dtPolyReference ref);
    bool DecodeDynamicRef(dtPolyReference ref, int& tileIndex, int& recordIndex) const;
    dtDynamicOffMeshLink* FindDynamicOffMesh(dtPolyReference ref) const;
    int FindStaticOffMesh(dtPolyReference ref, const dtOffMeshRecord** record, const dtMeshPoly** poly) const;
    dtResult GetOffMeshEndPoints(dtPolyReference prevRef, dtPolyReference offMeshRef, float* start, float* end) const;
    dtResult SetOffMeshUserValue(dtPolyReference ref, uint32_t value);
    dtResult SetOffMeshActive(dtPolyReference ref, int active);
    dtResult SetOffMeshCost(dtPolyReference ref, float cost);
    int HasDynamicLinkTo(dtPolyReference polyRef, dtPolyReference connectionRef) const;
    const dtDynamicLink* FirstDynamicLink(const dtTileSlot* tile, dtPolyReference ref) const;
    const dtDynamicLink* NextDynamicLink(const dtTileSlot* tile, const dtDynamicLink* link) const;
    void ResetDynamicData();
    void ReleaseTileExtras(int tileIndex);
    const dtTileExtras& GetTileExtras(int tileIndex) const { return m_Extras[tileIndex]; }

    void Destroy();

private:
    void BumpChangeCounter();
    void ResetExtras(dtTileExtras& extras, int polyCount);
    void DropDynamicLinksTo(int tileIndex, int polyIndex, dtPolyReference ref);
    void DropDynamicLinksBySide(int tileIndex, int side);
    dtPolyLink* TakeTileLink(dtTileSlot* tile, uint32_t& index);

    dtTileExtras* m_Extras;
    float m_Origin[3];
    float m_TileWidth;
    float m_TileHeight;
    int32_t m_MaxTiles;
    int32_t m_HashSize;
    int32_t m_HashMask;
    int32_t m_TileCount;
    dtTileSlot** m_Hash;
    dtTileSlot* m_FreeList;
    dtTileSlot* m_Tiles;
    // These widths give every reference its meaning. Changing one while references are held
    // elsewhere makes them decode to other slots and polygons.
    int32_t m_SaltBits;
    int32_t m_TileBits;
    int32_t m_PolyBits;
    int32_t m_ChangeCounter;
};

// The corners of detail triangle t of a polygon: indices below the polygon's vertex count name
// polygon vertices, the others the polygon's detail vertices.
inline void dtDetailTriangleVerts(const dtTileSlot* tile, const dtMeshPoly* poly, int t, const float* v[3])
{
    // The index comes from pointer subtraction, so `poly` must point into this tile's polys; a
    // copied polygon would give a meaningless range.
    const dtDetailRange& range = tile->detailRanges[poly - tile->polys];
    // triBase counts triangles, not array entries: triBase 10 and t 2 start at entry 48.
    const uint16_t* tri = &tile->detailTris[(range.triBase + t) * 4];
    // For a polygon of 4 vertices and a vertBase of 20, index 2 names the polygon's own vertex 2
    // and index 5 names detail vertex 20 + 5 - 4 = 21. The pointers stored in v lead into the tile
    // and last no longer than its arrays.
    for (int k = 0; k < 3; ++k)
        v[k] = tri[k] < poly->vertCount ? &tile->verts[poly->verts[tri[k]] * 3]
                                        : &tile->detailVerts[(range.vertBase + tri[k] - poly->vertCount) * 3];
}

dtRuntimeMesh* dtCreateRuntimeMesh();
void dtDestroyRuntimeMesh(dtRuntimeMesh* mesh);

// Checks a tile block against its own counts and indices; kDtSuccess, or the failure
// dtRuntimeMesh::AddTileData gives for it.
dtResult dtValidateTileData(const unsigned char* data, int size);

/*
 * Holds the tiles of a navigation mesh: it validates tile blocks, places them in slots, finds them
 * by grid cell or reference, and links them to their neighbours. A slot is either on the free list
 * or in a hash chain, both threaded through the same next field, so it must leave one before it
 * joins the other. Tile arrays are pointers into the data block itself, which must stay alive
 * while the tile is in place. References combine salt, slot and polygon index, and a slot's salt
 * changes on removal so that old references stop matching. Init must succeed before tiles can be
 * added; InitFromTileSet does both from one blob.
 */
#include "navigation/runtime/RuntimeMesh.h"

#include "navigation/runtime/NavAlloc.h"
#include "navigation/runtime/NavGeometry.h"

#include <cmath>
#include <cstring>

namespace
{
constexpr int kMeshMaxCellTiles = 32;

// Gives 1 for zero and negative input, so a hash table sized with it has at least one bucket.
int64_t NextPow2(int64_t v)
{
    int64_t p = 1;
    while (p < v)
        p <<= 1;
    return p;
}

// Number of bits needed to index count items: 1 needs 0 bits, and 1000 is rounded up to 1024 and
// needs 10.
int RuntimeLog2Bits(int64_t count)
{
    const int64_t p = NextPow2(count < 1 ? 1 : count);
    int bits = 0;
    while (((int64_t)1 << bits) < p)
        ++bits;
    return bits;
}

// Works in unsigned arithmetic so that negative cells and overflow wrap in a defined way. The mask
// must be a power of two minus 1. Different cells can share a bucket, so lookups still compare x
// and y.
uint32_t CellHash(int x, int y, int mask)
{
    return ((uint32_t)x * 0x8DA6B343u + (uint32_t)y * 0xD8163841u) & (uint32_t)mask;
}

// Copies bytes instead of casting the pointer, because entries in a tile set follow each other
// without padding and may start at any address.
template <class T>
T ReadAt(const unsigned char* p)
{
    T v;
    std::memcpy(&v, p, sizeof(T));
    return v;
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// Tile validation: every count times its record size must lie within the block, every index
// within the array it names.

dtResult dtValidateTileData(const unsigned char* data, int size)
{
    // Magic and version are read before the full header size is demanded, so a foreign or outdated
    // block is reported as such rather than as merely too short.
    if (!data || size < 8)
        return kDtFailure | kDtInvalidParam;
    if (ReadAt<uint32_t>(data) != kDtTileMagic)
        return kDtFailure | kDtWrongMagic;
    if (ReadAt<int32_t>(data + 4) != kDtTileVersion)
        return kDtFailure | kDtWrongVersion;
    // The block is used in place through typed pointers, hence the demand for 4-byte alignment.
    if (size < (int)sizeof(dtTileHeader) || ((uintptr_t)data & 3) != 0)
        return kDtFailure | kDtInvalidParam;
    const dtTileHeader* h = (const dtTileHeader*)data;
    const int32_t counts[] = {h->vertCount,      h->polyCount,     h->linkCapacity,  h->detailRangeCount,
                              h->detailVertCount, h->detailTriCount, h->treeNodeCount, h->offMeshCount};
    const int64_t sizes[] = {12, (int64_t)sizeof(dtMeshPoly), (int64_t)sizeof(dtPolyLink), (int64_t)sizeof(dtDetailRange),
                             12, 8, (int64_t)sizeof(dtTreeNode), (int64_t)sizeof(dtOffMeshRecord)};
    // Sums in 64 bits: a count near 2^31 times its record size would overflow an int and could
    // appear to fit. Bytes left over at the end are accepted.
    int64_t total = sizeof(dtTileHeader);
    for (int i = 0; i < 8; ++i)
    {
        if (counts[i] < 0)
            return kDtFailure | kDtInvalidParam;
        total += counts[i] * sizes[i];
    }
    if (total > size)
        return kDtFailure | kDtInvalidParam;
    // Vertex and polygon indices are 16-bit; a link index of 0xFFFFFFFF means none.
    if (h->vertCount > 0x10000 || h->polyCount > 0x7FFF || h->detailRangeCount < h->polyCount)
        return kDtFailure | kDtInvalidParam;

    // These offsets follow the same section order as AddTileData; a change to one layout must be
    // made in both. The size check above ensures that the pointers stay within the block.
    const unsigned char* p = data + sizeof(dtTileHeader);
    p += h->vertCount * 12;
    const dtMeshPoly* polys = (const dtMeshPoly*)p;
    p += h->polyCount * sizeof(dtMeshPoly) + h->linkCapacity * sizeof(dtPolyLink);
    const dtDetailRange* ranges = (const dtDetailRange*)p;
    p += h->detailRangeCount * sizeof(dtDetailRange) + h->detailVertCount * 12;
    const uint16_t* tris = (const uint16_t*)p;
    p += h->detailTriCount * 8;
    const dtTreeNode* nodes = (const dtTreeNode*)p;
    p += h->treeNodeCount * sizeof(dtTreeNode);
    const dtOffMeshRecord* records = (const dtOffMeshRecord*)p;

    for (int i = 0; i < h->polyCount; ++i)
    {
        const dtMeshPoly& poly = polys[i];
        const int nv = poly.vertCount;
        // A connection polygon is a line and needs two corners, an area needs three.
        if (nv > kDtMaxPolyVerts || nv < (poly.GetType() == kDtPolyTypeOffMesh ? 2 : 3))
            return kDtFailure | kDtInvalidParam;
        for (int k = 0; k < nv; ++k)
        {
            if (poly.verts[k] >= h->vertCount)
                return kDtFailure | kDtInvalidParam;
            const uint16_t code = poly.neis[k];
            // Inner neighbour codes are the index plus 1, so with 10 polygons the values 1 to 10
            // are accepted; the comparison is > and not >= for that reason.
            if (code != 0 && !(code & kDtExternalLink) && code > h->polyCount)
                return kDtFailure | kDtInvalidParam;
        }
        const dtDetailRange& range = ranges[i];
        // Widened to 64 bits so that a huge base cannot wrap round and pass the comparison.
        if ((int64_t)range.vertBase + range.vertCount > h->detailVertCount ||
            (int64_t)range.triBase + range.triCount > h->detailTriCount)
            return kDtFailure | kDtInvalidParam;
        for (int t = 0; t < range.triCount; ++t)
        {
            // Records hold four 16-bit values, the first three being corner indices. They number
            // the polygon's own corners and then its detail vertices: with 5 corners and 3 detail
            // vertices, 0 to 7 are valid.
            const uint16_t* tri = &tris[(range.triBase + t) * 4];
            for (int k = 0; k < 3; ++k)
                if (tri[k] >= nv + range.vertCount)
                    return kDtFailure | kDtInvalidParam;
        }
    }
    for (int i = 0; i < h->treeNodeCount; ++i)
    {
        const int32_t index = nodes[i].i;
        // A negative index is a skip distance that must not pass the end. With 10 nodes, node 4
        // may hold -6, which lands exactly on the end, but not -7. As a skip is at least 1, the
        // walk in FindClosestPoly always advances and ends.
        if (index >= 0 ? index >= h->polyCount : (index < -h->treeNodeCount || i - (int64_t)index > h->treeNodeCount))
            return kDtFailure | kDtInvalidParam;
    }
    if (h->offMeshBase < 0 || (int64_t)h->offMeshBase + h->offMeshCount > h->polyCount)
        return kDtFailure | kDtInvalidParam;
    for (int i = 0; i < h->offMeshCount; ++i)
    {
        // Each record must name a connection polygon, not merely a polygon that exists.
        const int pi = records[i].poly;
        if (pi >= h->polyCount || polys[pi].GetType() != kDtPolyTypeOffMesh)
            return kDtFailure | kDtInvalidParam;
    }
    return kDtSuccess;
}

// ---------------------------------------------------------------------------------------------

dtRuntimeMesh* dtCreateRuntimeMesh()
{
    void* mem = dtAllocate(sizeof(dtRuntimeMesh));
    if (!mem)
        return nullptr;
    // Destroy reads the pointers and the slot count, so they must be zero before it is called on
    // raw memory.
    std::memset(mem, 0, sizeof(dtRuntimeMesh));
    dtRuntimeMesh* mesh = (dtRuntimeMesh*)mem;
    mesh->Destroy();  // frees nothing (every pointer is null) and starts the change counter at 1
    return mesh;
}

void dtDestroyRuntimeMesh(dtRuntimeMesh* mesh)
{
    if (!mesh)
        return;
    mesh->Destroy();
    dtFree(mesh);
}

// Releases everything and leaves the object in its freshly created state, ready for another Init.
// The slot count is needed by both loops, so the fields are cleared last.
void dtRuntimeMesh::Destroy()
{
    if (m_Extras)
    {
        for (int i = 0; i < m_MaxTiles; ++i)
        {
            dtFree(m_Extras[i].dynamicHeads);
            m_Extras[i].linkPool.Release();
            m_Extras[i].connectionPool.Release();
        }
        dtFree(m_Extras);
    }
    if (m_Tiles)
    {
        for (int i = 0; i < m_MaxTiles; ++i)
            if (m_Tiles[i].header && (m_Tiles[i].flags & kDtTileOwnsData))
                dtFree(m_Tiles[i].data);
        dtFree(m_Tiles);
    }
    dtFree(m_Hash);
    std::memset((void*)this, 0, sizeof(*this));
    m_ChangeCounter = 1;
}

// Sets up tileSlots empty slots and divides the 32 bits of a reference. Tiles of an earlier Init
// are dropped first, so references to them must not be used afterwards.
dtResult dtRuntimeMesh::Init(const dtMeshParams& params, int tileSlots)
{
    if (m_Tiles || m_Extras)
        Destroy();
    if (tileSlots < 0)
        return kDtFailure | kDtInvalidParam;
    m_Origin[0] = params.origin[0];
    m_Origin[1] = params.origin[1];
    m_Origin[2] = params.origin[2];
    m_TileWidth = params.tileWidth;
    m_TileHeight = params.tileHeight;
    m_MaxTiles = tileSlots;
    // Aims at about four slots per bucket: 100 slots give 25, rounded up to 32 buckets with mask
    // 31.
    m_HashSize = (int32_t)NextPow2(tileSlots / 4);
    m_HashMask = m_HashSize - 1;

    // The field widths come from params, not from tileSlots, so that references saved with the
    // same params decode alike. With maxTiles 1024 and maxPolys 4096 they take 10 and 12 bits,
    // which leaves 10 for the salt.
    const int tileBits = RuntimeLog2Bits(params.maxTiles);
    const int polyBits = RuntimeLog2Bits(params.maxPolys);
    // Slot indices past the tile field would alias other slots' references.
    if (tileBits + polyBits > 22 || ((int64_t)tileSlots > ((int64_t)1 << tileBits) && tileSlots > 1))
    {
        // With no slots, GetTileForRef and RemoveTileData reject whatever reference they get after
        // this failure.
        m_MaxTiles = 0;
        return kDtFailure | kDtInvalidParam;
    }

    // Allocates at least one record, so that a null result means lack of memory and not a mesh of
    // zero slots.
    m_Extras = (dtTileExtras*)dtAllocate(sizeof(dtTileExtras) * (tileSlots ? tileSlots : 1));
    if (!m_Extras)
    {
        m_MaxTiles = 0;
        return kDtFailure | kDtOutOfMemory;
    }
    for (int i = 0; i < tileSlots; ++i)
    {
        dtTileExtras& e = m_Extras[i];
        e.polyCount = 0;
        e.dynamicHeads = nullptr;
        e.linkPool.Reset();
        e.connectionPool.Reset();
        e.usedHead = -1;
    }
    m_Tiles = (dtTileSlot*)dtAllocate(sizeof(dtTileSlot) * (tileSlots ? tileSlots : 1));
    m_Hash = (dtTileSlot**)dtAllocate(sizeof(dtTileSlot*) * m_HashSize);
    if (!m_Tiles || !m_Hash)
    {
        Destroy();
        return kDtFailure | kDtOutOfMemory;
    }
    std::memset(m_Tiles, 0, sizeof(dtTileSlot) * tileSlots);
    std::memset(m_Hash, 0, sizeof(dtTileSlot*) * m_HashSize);
    m_FreeList = nullptr;
    // Running backwards puts slot 0 at the head, so tiles fill the slots in ascending order.
    for (int i = tileSlots - 1; i >= 0; --i)
    {
        // The salt must not be 0: slot 0 with polygon 0 would then encode to reference 0, which
        // means none.
        m_Tiles[i].salt = 1;
        m_Tiles[i].next = m_FreeList;
        m_FreeList = &m_Tiles[i];
    }
    m_TileBits = tileBits;
    m_PolyBits = polyBits;
    m_SaltBits = 32 - tileBits - polyBits;
    // With both index fields at 0 bits the salt would get 32, and the shift by m_SaltBits in
    // RemoveTileData would be undefined.
    if (m_SaltBits > 31)
        m_SaltBits = 31;
    return kDtSuccess;
}

static dtResult CheckTileSetHeader(const unsigned char* blob, int size)
{
    // Twelve bytes cover magic, version and count; the full 40-byte header, with the mesh
    // parameters from byte 12, is required once the format is recognised.
    if (!blob || size < 12)
        return kDtFailure | kDtInvalidParam;
    if (ReadAt<uint32_t>(blob) != kDtTileSetMagic)
        return kDtFailure | kDtWrongMagic;
    if (ReadAt<int32_t>(blob + 4) != kDtTileSetVersion)
        return kDtFailure | kDtWrongVersion;
    if (size < 40 || ReadAt<int32_t>(blob + 8) < 0)
        return kDtFailure | kDtInvalidParam;
    return kDtSuccess;
}

// Walks the entries after the header; false when one does not fit the blob.
static bool TileSetEntryAt(const unsigned char* blob, int size, int wanted, int64_t& offset)
{
    const int count = ReadAt<int32_t>(blob + 8);
    int64_t at = 40;
    for (int i = 0; i < count; ++i)
    {
        if (at + 8 > size)
            return false;
        const int32_t dataSize = ReadAt<int32_t>(blob + at + 4);
        if (dataSize < 0 || at + 8 + dataSize > size)
            return false;
        if (i == wanted)
        {
            offset = at;
            return true;
        }
        at += 8 + dataSize;
    }
    offset = at;
    return wanted < 0;
}

// The mesh gets its own copy, so the blob can be released afterwards and the tile is aligned
// wherever its entry starts. AddTileData takes ownership on success alone, so a refused copy is
// freed here.
static dtResult AddCopiedTile(dtRuntimeMesh& mesh, const unsigned char* src, int dataSize, dtPolyReference wanted)
{
    unsigned char* copy = (unsigned char*)dtAllocate(dataSize);
    if (!copy)
        return kDtFailure | kDtOutOfMemory;
    std::memcpy(copy, src, dataSize);
    const dtResult r = mesh.AddTileData(copy, dataSize, kDtTileOwnsData, wanted, nullptr);
    if (dtFailed(r))
        dtFree(copy);
    return r;
}

dtResult dtRuntimeMesh::InitFromTileSet(const unsigned char* blob, int size)
{
    const dtResult check = CheckTileSetHeader(blob, size);
    if (dtFailed(check))
        return check;
    const int count = ReadAt<int32_t>(blob + 8);
    if (count == 0)
    {
        m_TileCount = 0;
        return kDtSuccess;
    }
    int64_t end;
    // The whole list is checked before Init, so a truncated blob leaves the present mesh as it
    // was.
    if (!TileSetEntryAt(blob, size, -1, end))
        return kDtFailure | kDtInvalidParam;
    dtMeshParams params;
    std::memcpy(&params, blob + 12, sizeof(params));
    const dtResult r = Init(params, count);
    if (dtFailed(r))
        return r;
    int64_t at = 40;
    for (int i = 0; i < count; ++i)
    {
        const dtPolyReference ref = ReadAt<uint32_t>(blob + at);
        const int32_t dataSize = ReadAt<int32_t>(blob + at + 4);
        // An entry without reference or data stands for an empty slot, which still counts towards
        // the slots passed to Init.
        if (ref != 0 && dataSize != 0)
        {
            // Passing the saved reference restores the same slot and salt, so polygon references
            // stored along with the set stay usable. If a tile is refused, those added before it
            // remain.
            const dtResult added = AddCopiedTile(*this, blob + at + 8, dataSize, ref);
            if (dtFailed(added))
                return added;
        }
        at += 8 + dataSize;
    }
    return kDtSuccess;
}

// Replaces one tile by its copy in the set. The old tile goes before the entry is looked up, so a
// failure after that leaves the slot empty.
dtResult dtRuntimeMesh::ReloadTileFromSet(const unsigned char* blob, int size, int slotIndex)
{
    const dtResult check = CheckTileSetHeader(blob, size);
    if (dtFailed(check))
        return check;
    if (slotIndex >= 0 && slotIndex < m_MaxTiles && m_Tiles[slotIndex].header)
        RemoveTileData(GetTileBaseRef(&m_Tiles[slotIndex]), nullptr, nullptr);
    const int count = ReadAt<int32_t>(blob + 8);
    if (slotIndex < 0 || slotIndex >= count)
        return kDtFailure;
    int64_t at;
    if (!TileSetEntryAt(blob, size, slotIndex, at))
        return kDtFailure | kDtInvalidParam;
    const dtPolyReference ref = ReadAt<uint32_t>(blob + at);
    const int32_t dataSize = ReadAt<int32_t>(blob + at + 4);
    if (ref == 0 || dataSize == 0)
        return kDtFailure;
    // No particular reference is asked for, so the head of the free list is taken. That is the
    // slot just vacated, if a tile was removed above, and its raised salt makes references to the
    // old tile fail.
    return AddCopiedTile(*this, blob + at + 8, dataSize, 0);
}

// Failures are detected before the mesh changes, so a refused block stays with the caller and
// nothing has to be undone. On success the mesh keeps using data in place; flags decide who frees
// it. outRef may be null.
dtResult dtRuntimeMesh::AddTileData(unsigned char* data, int size, int flags, dtPolyReference wantedRef,
                                    dtPolyReference* outRef)
{
    const dtResult valid = dtValidateTileData(data, size);
    if (dtFailed(valid))
        return valid;
    const dtTileHeader* header = (const dtTileHeader*)data;
    // One tile per cell and layer: a second one with the same x, y and layer is refused, not
    // swapped in.
    if (FindTileAt(header->x, header->y, header->layer))
        return kDtFailure;
    // Polygon indices, static and dynamic, must fit the polygon field of a reference.
    if ((int64_t)header->polyCount > ((int64_t)1 << m_PolyBits))
        return kDtFailure | kDtInvalidParam;

    dtTileSlot* tile = nullptr;
    if (!wantedRef)
    {
        if (!m_FreeList)
            return kDtFailure | kDtOutOfMemory;
        tile = m_FreeList;
    }
    else
    {
        const uint32_t index = DecodeTile(wantedRef);
        if ((int)index >= m_MaxTiles)
            return kDtFailure | kDtOutOfMemory;
        dtTileSlot* candidate = &m_Tiles[index];
        // Membership of the free list proves that the wanted slot is vacant; a slot in use fails
        // the call.
        for (dtTileSlot* t = m_FreeList; t; t = t->next)
            if (t == candidate)
                tile = t;
        if (!tile)
            return kDtFailure | kDtOutOfMemory;
    }
    // Allocated this early because it is the last step that can fail. The pointer stays null for a
    // tile without polygons.
    int32_t* heads = nullptr;
    if (header->polyCount > 0)
    {
        heads = (int32_t*)dtAllocate(sizeof(int32_t) * header->polyCount);
        if (!heads)
            return kDtFailure | kDtOutOfMemory;
    }

    // Every check passed: from here the mesh changes.
    if (m_FreeList == tile)
        m_FreeList = tile->next;
    else
        for (dtTileSlot* t = m_FreeList; t; t = t->next)
            if (t->next == tile)
            {
                t->next = tile->next;
                break;
            }
    // Takes over the saved salt, without which references from the saved mesh would not match this
    // slot.
    if (wantedRef)
        tile->salt = DecodeSalt(wantedRef);

    const uint32_t bucket = CellHash(header->x, header->y, m_HashMask);
    // next served the free list until now, so the slot had to be taken out of that list before
    // this line.
    tile->next = m_Hash[bucket];
    m_Hash[bucket] = tile;

    unsigned char* p = data + sizeof(dtTileHeader);
    tile->verts = (float*)p;
    p += header->vertCount * 12;
    tile->polys = (dtMeshPoly*)p;
    p += header->polyCount * sizeof(dtMeshPoly);
    tile->links = (dtPolyLink*)p;
    p += header->linkCapacity * sizeof(dtPolyLink);
    tile->detailRanges = (dtDetailRange*)p;
    p += header->detailRangeCount * sizeof(dtDetailRange);
    tile->detailVerts = (float*)p;
    p += header->detailVertCount * 12;
    tile->detailTris = (uint16_t*)p;
    p += header->detailTriCount * 8;
    // Null when there is no tree, which is how FindClosestPoly knows to go through the polygons
    // one by one.
    tile->treeNodes = header->treeNodeCount ? (dtTreeNode*)p : nullptr;
    p += header->treeNodeCount * sizeof(dtTreeNode);
    tile->offMeshRecords = (dtOffMeshRecord*)p;

    // A tile without link records has an empty free list.
    tile->linkFreeList = header->linkCapacity > 0 ? 0 : -1;
    // Chains the link records into a free list by index: a capacity of 3 gives 0, 1, 2 and then -1
    // for the end. next values that came with the data are overwritten.
    for (int i = 0; i < header->linkCapacity; ++i)
        tile->links[i].next = i + 1 < header->linkCapacity ? i + 1 : -1;
    // Must be set before the lookups below, because they pass over slots without a header.
    tile->header = (dtTileHeader*)data;
    tile->data = data;
    tile->dataSize = size;
    tile->flags = flags;

    LinkTileInternal(tile);
    LinkOffMeshStarts(tile);

    dtTileSlot* others[kMeshMaxCellTiles];
    int n = CollectTilesAtCell(header->x, header->y, others, kMeshMaxCellTiles);
    for (int i = 0; i < n; ++i)
    {
        // The tile is already in the hash, so its own cell returns it too; it must not be linked
        // to itself.
        if (others[i] == tile)
            continue;
        // Links are stored on the side they start from, so both directions are built. A side of -1
        // stands for layers in the same cell.
        LinkTileToNeighbour(tile, others[i], -1);
        LinkTileToNeighbour(others[i], tile, -1);
        LinkOffMeshToNeighbour(tile, others[i], -1);
        LinkOffMeshToNeighbour(others[i], tile, -1);
    }
    for (int d = 0; d < 8; ++d)
    {
        n = CollectNeighbourTiles(header->x, header->y, d, others, kMeshMaxCellTiles);
        for (int i = 0; i < n; ++i)
        {
            LinkTileToNeighbour(tile, others[i], d);
            // Seen from the neighbour, the new tile lies on the opposite side, so the direction is
            // turned round.
            LinkTileToNeighbour(others[i], tile, dtOppositeSide(d));
            LinkOffMeshToNeighbour(tile, others[i], d);
            LinkOffMeshToNeighbour(others[i], tile, dtOppositeSide(d));
        }
    }
    if (outRef)
        *outRef = GetTileBaseRef(tile);

    dtTileExtras& extras = m_Extras[tile - m_Tiles];
    dtFree(extras.dynamicHeads);
    extras.dynamicHeads = heads;
    ResetExtras(extras, header->polyCount);
    ++m_TileCount;
    return kDtSuccess;
}

// Expects dynamicHeads to have room for polyCount entries already; -1 marks an empty list for each
// polygon.
void dtRuntimeMesh::ResetExtras(dtTileExtras& extras, int polyCount)
{
    extras.polyCount = polyCount;
    for (int i = 0; i < polyCount; ++i)
        extras.dynamicHeads[i] = -1;
    extras.linkPool.RebuildFreeList();
    extras.connectionPool.RebuildFreeList();
    extras.usedHead = -1;
}

// The polygon part of ref is ignored. A stale reference fails because its salt no longer matches,
// so removing a tile twice with the same reference is refused. Both output pointers may be null.
dtResult dtRuntimeMesh::RemoveTileData(dtPolyReference ref, unsigned char** outData, int* outSize)
{
    if (!ref)
        return kDtFailure | kDtInvalidParam;
    const uint32_t index = DecodeTile(ref);
    if ((int)index >= m_MaxTiles)
        return kDtFailure | kDtInvalidParam;
    dtTileSlot* tile = &m_Tiles[index];
    if (tile->salt != DecodeSalt(ref) || !tile->header)
        return kDtFailure | kDtInvalidParam;

    ReleaseTileExtras((int)index);

    const uint32_t bucket = CellHash(tile->header->x, tile->header->y, m_HashMask);
    // Walking a pointer to the link itself lets the chain's first entry be removed like any other.
    for (dtTileSlot** link = &m_Hash[bucket]; *link; link = &(*link)->next)
        if (*link == tile)
        {
            *link = tile->next;
            break;
        }

    // Neighbours hold links into this tile and must drop them. The cell comes from the header,
    // which lies inside the data block, so this has to happen before the block is freed.
    dtTileSlot* others[kMeshMaxCellTiles];
    int n = CollectTilesAtCell(tile->header->x, tile->header->y, others, kMeshMaxCellTiles);
    for (int i = 0; i < n; ++i)
        if (others[i] != tile)
            UnlinkFromTile(others[i], tile);
    for (int d = 0; d < 8; ++d)
    {
        n = CollectNeighbourTiles(tile->header->x, tile->header->y, d, others, kMeshMaxCellTiles);
        for (int i = 0; i < n; ++i)
            UnlinkFromTile(others[i], tile);
    }

    if (tile->flags & kDtTileOwnsData)
    {
        dtFree(tile->data);
        if (outData)
            *outData = nullptr;
        if (outSize)
            *outSize = 0;
    }
    else
    {
        // A block the mesh does not own goes back to the caller, who must keep it alive until now
        // and free it afterwards.
        if (outData)
            *outData = tile->data;
        if (outSize)
            *outSize = tile->dataSize;
    }
    tile->header = nullptr;
    tile->polys = nullptr;
    tile->verts = nullptr;
    tile->links = nullptr;
    tile->detailRanges = nullptr;
    tile->detailVerts = nullptr;
    tile->detailTris = nullptr;
    tile->treeNodes = nullptr;
    tile->offMeshRecords = nullptr;
    tile->data = nullptr;
    tile->dataSize = 0;
    tile->flags = 0;
    // Raising the salt invalidates references to the old tile. It wraps within its field and skips
    // 0: with 10 bits, 1023 is followed by 1. After a full cycle an old value can match again.
    tile->salt = (tile->salt + 1) & ((1u << m_SaltBits) - 1);
    if (tile->salt == 0)
        tile->salt = 1;
    tile->next = m_FreeList;
    m_FreeList = tile;
    --m_TileCount;
    return kDtSuccess;
}

// Polygon index 0 is encoded, so callers or the index they want into the result. Null gives 0.
dtPolyReference dtRuntimeMesh::GetTileBaseRef(const dtTileSlot* tile) const
{
    if (!tile)
        return 0;
    return EncodeRef(tile->salt, (uint32_t)(tile - m_Tiles), 0);
}

dtTileSlot* dtRuntimeMesh::FindTileAt(int x, int y, int layer) const
{
    if (!m_Hash)
        return nullptr;
    for (dtTileSlot* t = m_Hash[CellHash(x, y, m_HashMask)]; t; t = t->next)
        if (t->header && t->header->x == x && t->header->y == y && t->header->layer == layer)
            return t;
    return nullptr;
}

// Gathers the layers of one cell. Tiles beyond maxTiles are left out without notice, so a return
// value equal to maxTiles may be incomplete.
int dtRuntimeMesh::CollectTilesAtCell(int x, int y, dtTileSlot** tiles, int maxTiles) const
{
    if (!m_Hash)
        return 0;
    int n = 0;
    for (dtTileSlot* t = m_Hash[CellHash(x, y, m_HashMask)]; t; t = t->next)
        if (t->header && t->header->x == x && t->header->y == y && n < maxTiles)
            tiles[n++] = t;
    return n;
}

int dtRuntimeMesh::CollectNeighbourTiles(int x, int y, int side, dtTileSlot** tiles, int maxTiles) const
{
    // Steps for the eight sides, starting at +x and turning towards +y; side 2 is +y and side 4 is
    // -x. The diagonals have odd numbers.
    static const int kDx[8] = {1, 1, 0, -1, -1, -1, 0, 1};
    static const int kDy[8] = {0, 1, 1, 1, 0, -1, -1, -1};
    // Cells of tiles from files may sit at the ends of the int range: step in wrapping arithmetic.
    return CollectTilesAtCell((int)((uint32_t)x + (uint32_t)kDx[side & 7]), (int)((uint32_t)y + (uint32_t)kDy[side & 7]),
                              tiles, maxTiles);
}

void dtRuntimeMesh::WorldToTileCell(const float* pos, int& x, int& y) const
{
    // Cells far outside any grid (or of nonsense positions) are clamped into the int range.
    auto cell = [](float offset, float size) {
        // floor and not a cast, since a cast rounds towards zero: with size 32, an offset of -1
        // belongs to cell -1, not 0.
        const double c = std::floor((double)offset / (double)size);
        // NaN is the one value that differs from itself; it is sent to cell 0 because converting
        // it to int is undefined.
        if (!(c == c))
            return 0;
        return (int)std::fmax(-1073741824.0, std::fmin(1073741824.0, c));
    };
    x = cell(pos[0] - m_Origin[0], m_TileWidth);
    // The grid lies in the horizontal plane, so its y comes from the world's z coordinate.
    y = cell(pos[2] - m_Origin[2], m_TileHeight);
}

// Returns null for 0, for an index past the slots and for a salt from an earlier tile in the slot.
dtTileSlot* dtRuntimeMesh::GetTileForRef(dtPolyReference ref) const
{
    if (!ref)
        return nullptr;
    const uint32_t index = DecodeTile(ref);
    if ((int)index >= m_MaxTiles)
        return nullptr;
    dtTileSlot* tile = &m_Tiles[index];
    if (tile->salt != DecodeSalt(ref))
        return nullptr;
    return tile;
}

// Meant for references known to be current: index, salt and header go untested, and a stale
// reference would yield a wrong polygon or a read through null.
void dtRuntimeMesh::ResolveRefUnchecked(dtPolyReference ref, const dtTileSlot** tile, const dtMeshPoly** poly) const
{
    const dtTileSlot* t = &m_Tiles[DecodeTile(ref)];
    *tile = t;
    *poly = &t->polys[DecodePoly(ref)];
}

void dtRuntimeMesh::BumpChangeCounter()
{
    // Adds in unsigned arithmetic because signed overflow is undefined. The value may become
    // negative, but 0 is skipped, in keeping with the start at 1.
    m_ChangeCounter = (int32_t)((uint32_t)m_ChangeCounter + 1);
    if (m_ChangeCounter == 0)
        m_ChangeCounter = 1;
}

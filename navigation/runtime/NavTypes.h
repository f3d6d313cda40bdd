/*
 * Fixes the binary layout of tile data and the codes that linking and queries share. The sizes of
 * the stored records are checked at compile time, because arrays are read straight from the baked
 * bytes and a changed field would shift everything behind it. Linking also writes to these
 * records, so tile memory must be writable.
 */
#pragma once

#include <cstddef>
#include <cstdint>

// The records of baked navigation tiles, used in place (little-endian, 4-byte aligned, no padding
// between arrays), and the result codes every navigation operation answers with.

typedef int32_t dtResult;
// The low bits hold the polygon index, joined by OR to the tile's base reference; the tile queries
// return 0 for no polygon.
typedef uint32_t dtPolyReference;

// Failure is the sign bit, which is why dtFailed only tests for a negative value. The detail codes
// are separate bits in the low byte and can be combined with a status.
constexpr dtResult kDtFailure = (dtResult)0x80000000u;
constexpr dtResult kDtSuccess = 0x40000000;
constexpr dtResult kDtInProgress = 0x20000000;
constexpr dtResult kDtWrongMagic = 0x01;
constexpr dtResult kDtWrongVersion = 0x02;
constexpr dtResult kDtOutOfMemory = 0x04;
constexpr dtResult kDtInvalidParam = 0x08;
constexpr dtResult kDtBufferTooSmall = 0x10;
constexpr dtResult kDtOutOfNodes = 0x20;
constexpr dtResult kDtPartialResult = 0x40;
constexpr dtResult kDtDetailMask = 0xFF;

inline bool dtFailed(dtResult r) { return r < 0; }
inline bool dtSucceeded(dtResult r) { return (r & kDtSuccess) != 0; }

constexpr uint32_t kDtTileMagic = 0x444E4156u;     // "DNAV" read as a big-endian tag
constexpr int32_t kDtTileVersion = 13;
constexpr uint32_t kDtTileSetMagic = 0x4D534554u;  // "MSET"
constexpr int32_t kDtTileSetVersion = 1;

constexpr int kDtMaxPolyVerts = 6;
constexpr uint16_t kDtExternalLink = 0x8000;
// Has the same bits as -1 in the signed next field, so both mark the end of a chain.
constexpr uint32_t kDtNullLink = 0xFFFFFFFFu;
// Equals the 255 that dtClassifyOutsideSide returns for a point within the bounds.
constexpr uint8_t kDtInsideTile = 0xFF;
constexpr uint8_t kDtPolyTypeGround = 0;
constexpr uint8_t kDtPolyTypeOffMesh = 1;
constexpr uint32_t kDtTileFlagHeightMesh = 1;
constexpr int kDtTileOwnsData = 1;
constexpr float kDtLargestFloat = 3.4028235e38f;

struct dtMeshParams
{
    float origin[3];
    float tileWidth;
    float tileHeight;
    int32_t maxTiles;
    int32_t maxPolys;
};
static_assert(sizeof(dtMeshParams) == 28, "mesh params layout");

struct dtTileHeader
{
    uint32_t magic;
    int32_t version;
    int32_t x;
    int32_t y;
    int32_t layer;
    uint32_t userId;
    int32_t polyCount;
    int32_t vertCount;
    int32_t linkCapacity;
    int32_t detailRangeCount;
    int32_t detailVertCount;
    int32_t detailTriCount;
    int32_t treeNodeCount;
    int32_t offMeshCount;
    int32_t offMeshBase;
    uint32_t flags;
    float agentHeight;
    float agentRadius;
    float climb;
    float bmin[3];
    float bmax[3];
    float treeQuantFactor;
};
static_assert(sizeof(dtTileHeader) == 104, "tile header layout");

struct dtMeshPoly
{
    // Rewritten when the tile is linked; the baked value is not used.
    uint32_t firstLink;
    uint16_t verts[kDtMaxPolyVerts];
    // One code per edge from vertex j to j + 1: 0 for none, index plus one inside the tile, or
    // kDtExternalLink with a direction.
    uint16_t neis[kDtMaxPolyVerts];
    uint32_t flags;
    uint8_t vertCount;
    uint8_t areaAndType;
    uint8_t pad[2];

    // Six bits of area lie below two bits of type, so 0x45 is area 5 of type 1.
    uint8_t GetArea() const { return areaAndType & 0x3f; }
    uint8_t GetType() const { return areaAndType >> 6; }
};
static_assert(sizeof(dtMeshPoly) == 36, "polygon layout");

struct dtPolyLink
{
    dtPolyReference ref;
    int32_t next;
    uint8_t edge;
    uint8_t side;
    // The linked part of the edge in 255ths of its length; border links fill it in, others store
    // 0.
    uint8_t bmin;
    uint8_t bmax;
};
static_assert(sizeof(dtPolyLink) == 12, "link layout");
typedef dtPolyLink dtDynamicLink;

struct dtDetailRange
{
    uint32_t vertBase;
    uint32_t triBase;
    uint16_t vertCount;
    uint16_t triCount;
};
static_assert(sizeof(dtDetailRange) == 12, "detail range layout");

struct dtTreeNode
{
    uint16_t bmin[3];
    uint16_t bmax[3];
    // A polygon index if not negative, otherwise the negated number of nodes to skip.
    int32_t i;
};
static_assert(sizeof(dtTreeNode) == 16, "tree node layout");

struct dtOffMeshRecord
{
    // Start point, then end point.
    float pos[6];
    float rad;
    float cost;
    uint16_t poly;
    uint8_t flags;
    uint8_t side;
    uint32_t userId;
};
static_assert(sizeof(dtOffMeshRecord) == 40, "off-mesh record layout");

constexpr uint8_t kDtOffMeshBidirectional = 1;

// The filter every query takes: a cost per area and the walkable-area mask.
struct dtAreaFilter
{
    float areaCost[32];
    uint32_t includeMask;

    dtAreaFilter() : includeMask(0xFFFFFFFFu)
    {
        for (float& c : areaCost)
            c = 1.0f;
    }
    // Areas 32 to 63 have no entry: they are priced as impassable rather than read past the table.
    float CostOf(unsigned area) const { return area < 32 ? areaCost[area] : kDtLargestFloat; }
};

// The filter bit of an area: none for areas 32 and above.
inline uint32_t dtAreaFlag(unsigned area) { return area < 32 ? (1u << area) : 0u; }

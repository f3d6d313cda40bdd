/*
 * Turns a bake grid of cells into a binary tile set: a set header and mesh parameters, then a
 * reference, a size and the bytes for each tile. WriteNavTileSet builds all tiles first, because
 * the bit split of the references depends on the largest polygon count among them. WriteNavTile
 * makes quads from cells or whole columns, finds their neighbours, adds off-mesh connections and
 * an optional box tree, then appends the sections in a fixed order. The header's counts must match
 * what follows it, as the sections carry no sizes of their own.
 */
#include "navigation/bake/TileSetWriter.h"

#include "navigation/runtime/NavGeometry.h"
#include "navigation/runtime/NavTypes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

namespace
{
struct Poly
{
    int corners[4];  // vertex indices
    // Per edge: 0 for a border, polygon index + 1 inside the tile, or the external bit with a side
    // number for a neighbour tile.
    uint16_t neis[4];
    uint8_t area;
};

struct NodeBox
{
    uint16_t bmin[3], bmax[3];
    int poly;
};

// Copies the raw bytes of the value, so T must be trivially copyable, and its padding lands in the
// output as well.
template <class T>
void Append(std::vector<unsigned char>& out, const T& value)
{
    const size_t at = out.size();
    out.resize(at + sizeof(T));
    std::memcpy(&out[at], &value, sizeof(T));
}

// Smallest number of bits whose power of two reaches count: 1 gives 0, 4 gives 2, 5 gives 3.
int Log2Bits(int64_t count)
{
    int bits = 0;
    while (((int64_t)1 << bits) < count)
        ++bits;
    return bits;
}

bool Contains(const std::vector<int>& v, int x) { return std::find(v.begin(), v.end(), x) != v.end(); }

// Cells outside the grid read as -1, and a negative area gets no polygon, so neighbour tests at
// the grid's edge need no checks of their own.
int8_t CellArea(const NavBakeGrid& g, int x, int z)
{
    if (x < 0 || z < 0 || x >= g.cellsX || z >= g.cellsZ || (size_t)(x + z * g.cellsX) >= g.area.size())
        return -1;
    return g.area[x + z * g.cellsX];
}

// Writes the tree for the half-open range lo to hi in depth-first order; the range must not be
// empty, or the recursion would not end. A leaf stores its polygon index, an inner node the
// negated size of its subtree, itself included: two items give an inner node with -3 and two
// leaves.
void Subdivide(std::vector<NodeBox>& items, int lo, int hi, std::vector<dtTreeNode>& nodes)
{
    const int at = (int)nodes.size();
    // Reserves the slot ahead of the children. It is filled by index at the end, since the
    // recursion grows the vector and could invalidate a reference.
    nodes.push_back(dtTreeNode());
    dtTreeNode node;
    for (int a = 0; a < 3; ++a)
    {
        node.bmin[a] = 0xFFFF;
        node.bmax[a] = 0;
    }
    for (int i = lo; i < hi; ++i)
        for (int a = 0; a < 3; ++a)
        {
            node.bmin[a] = std::min(node.bmin[a], items[i].bmin[a]);
            node.bmax[a] = std::max(node.bmax[a], items[i].bmax[a]);
        }
    if (hi - lo == 1)
    {
        node.i = items[lo].poly;
        nodes[at] = node;
        return;
    }
    int axis = 0;
    for (int a = 1; a < 3; ++a)
        if (node.bmax[a] - node.bmin[a] > node.bmax[axis] - node.bmin[axis])
            axis = a;
    std::sort(items.begin() + lo, items.begin() + hi,
              [axis](const NodeBox& a, const NodeBox& b) { return a.bmin[axis] < b.bmin[axis]; });
    // Splitting by count, not by position, leaves both halves non-empty even when all boxes
    // coincide.
    const int mid = lo + (hi - lo) / 2;
    Subdivide(items, lo, mid, nodes);
    Subdivide(items, mid, hi, nodes);
    node.i = -((int)nodes.size() - at);
    nodes[at] = node;
}
}  // namespace

std::vector<unsigned char> WriteNavTile(const NavBakeGrid& g, int tx, int tz)
{
    const int tilesX = g.TilesX();
    const int tileIndex = tx + tz * tilesX;
    std::vector<unsigned char> out;
    if (Contains(g.emptyTiles, tileIndex))
        return out;
    const float cs = g.cellSize;
    const int x0 = tx * g.tileCells, z0 = tz * g.tileCells;
    const int x1 = std::min(x0 + g.tileCells, g.cellsX), z1 = std::min(z0 + g.tileCells, g.cellsZ);
    auto heightAt = [&](float x, float z) { return g.height ? g.height(x, z) : g.origin[1]; };

    std::vector<float> verts;
    std::map<std::pair<int, int>, int> vertexOf;
    // Grid corners are shared: neighbouring quads get the same vertex index, and the height is
    // sampled once per corner.
    auto vertex = [&](int gx, int gz) {
        auto it = vertexOf.find({gx, gz});
        if (it != vertexOf.end())
            return it->second;
        const float x = g.origin[0] + gx * cs, z = g.origin[2] + gz * cs;
        verts.insert(verts.end(), {x, heightAt(x, z), z});
        const int index = (int)verts.size() / 3 - 1;
        vertexOf[{gx, gz}] = index;
        return index;
    };

    // Corner order (x0, z0), (x0, z1), (x1, z1), (x1, z0): edges face -x, +z, +x, -z.
    static const uint16_t kSides[4] = {4, 2, 0, 6};
    std::vector<Poly> polys;
    const bool columns = Contains(g.columnTiles, tileIndex);
    if (columns)
    {
        // -1 stays for a column with a hole, which gets no polygon at all.
        std::vector<int> columnPoly(x1 - x0, -1);
        for (int x = x0; x < x1; ++x)
        {
            bool whole = true;
            for (int z = z0; z < z1; ++z)
                whole = whole && CellArea(g, x, z) >= 0;
            if (!whole)
                continue;
            columnPoly[x - x0] = (int)polys.size();
            Poly p;
            p.corners[0] = vertex(x, z0), p.corners[1] = vertex(x, z1), p.corners[2] = vertex(x + 1, z1),
            p.corners[3] = vertex(x + 1, z0);
            p.area = (uint8_t)CellArea(g, x, z0);
            polys.push_back(p);
        }
        // A second pass, because the right neighbour's index is known only once all columns have
        // been numbered.
        for (int x = x0; x < x1; ++x)
        {
            const int pi = columnPoly[x - x0];
            if (pi < 0)
                continue;
            Poly& p = polys[pi];
            // -2 means the neighbour lies outside this tile, -1 that it is inside but has no
            // polygon. Only -2 may become an external link; a left neighbour with index 2 gives
            // the code 3.
            const int left = x > x0 ? columnPoly[x - 1 - x0] : -2;
            const int right = x + 1 < x1 ? columnPoly[x + 1 - x0] : -2;
            p.neis[0] = left >= 0 ? (uint16_t)(left + 1) : (left == -2 && CellArea(g, x - 1, z0) >= 0 ? 0x8004 : 0);
            p.neis[2] = right >= 0 ? (uint16_t)(right + 1) : (right == -2 && CellArea(g, x + 1, z0) >= 0 ? 0x8000 : 0);
            p.neis[1] = CellArea(g, x, z1) >= 0 ? 0x8002 : 0;
            p.neis[3] = CellArea(g, x, z0 - 1) >= 0 ? 0x8006 : 0;
        }
    }
    else
    {
        std::vector<int> cellPoly((size_t)(x1 - x0) * (z1 - z0), -1);
        for (int z = z0; z < z1; ++z)
            for (int x = x0; x < x1; ++x)
                if (CellArea(g, x, z) >= 0)
                {
                    cellPoly[(x - x0) + (z - z0) * (x1 - x0)] = (int)polys.size();
                    Poly p;
                    p.corners[0] = vertex(x, z), p.corners[1] = vertex(x, z + 1), p.corners[2] = vertex(x + 1, z + 1),
                    p.corners[3] = vertex(x + 1, z);
                    p.area = (uint8_t)CellArea(g, x, z);
                    polys.push_back(p);
                }
        static const int kDx[4] = {-1, 0, 1, 0};
        static const int kDz[4] = {0, 1, 0, -1};
        for (int z = z0; z < z1; ++z)
            for (int x = x0; x < x1; ++x)
            {
                const int pi = cellPoly[(x - x0) + (z - z0) * (x1 - x0)];
                if (pi < 0)
                    continue;
                for (int e = 0; e < 4; ++e)
                {
                    const int nx = x + kDx[e], nz = z + kDz[e];
                    uint16_t code = 0;
                    if (CellArea(g, nx, nz) >= 0)
                    {
                        if (nx >= x0 && nx < x1 && nz >= z0 && nz < z1)
                            code = (uint16_t)(cellPoly[(nx - x0) + (nz - z0) * (x1 - x0)] + 1);
                        else
                            code = (uint16_t)(kDtExternalLink | kSides[e]);
                    }
                    polys[pi].neis[e] = code;
                }
            }
    }

    // x and z come from the tile's cells, clipped at the grid's edge, while y starts inverted and
    // closes around the ground vertices.
    float bmin[3] = {g.origin[0] + x0 * cs, kDtLargestFloat, g.origin[2] + z0 * cs};
    float bmax[3] = {g.origin[0] + x1 * cs, -kDtLargestFloat, g.origin[2] + z1 * cs};
    for (size_t i = 1; i < verts.size(); i += 3)
    {
        bmin[1] = std::min(bmin[1], verts[i]);
        bmax[1] = std::max(bmax[1], verts[i]);
    }
    if (verts.empty())
        bmin[1] = bmax[1] = g.origin[1];

    std::vector<const NavBakeOffMesh*> offMesh;
    for (const NavBakeOffMesh& c : g.offMesh)
    {
        // The tile holding the start point owns the connection. floor matters below the origin:
        // with tiles 5 wide, an offset of -1 gives tile -1 and matches none, where a plain cast
        // would give 0.
        const int cx = (int)std::floor((c.start[0] - g.origin[0]) / (g.tileCells * cs));
        const int cz = (int)std::floor((c.start[2] - g.origin[2]) / (g.tileCells * cs));
        if (cx == tx && cz == tz)
            offMesh.push_back(&c);
    }
    if (polys.empty() && offMesh.empty())
        return out;

    const int groundCount = (int)polys.size();
    const int polyCount = groundCount + (int)offMesh.size();
    // The connections' ends are appended only after the bounds are taken, so a distant end does
    // not stretch the tile's box.
    const int offMeshVertBase = (int)verts.size() / 3;
    for (const NavBakeOffMesh* c : offMesh)
        verts.insert(verts.end(), {c->start[0], c->start[1], c->start[2], c->end[0], c->end[1], c->end[2]});
    const int vertCount = (int)verts.size() / 3;

    // Room for one link per inner edge and four per external edge, plus a reserve for off-mesh
    // connections counted over the whole grid. A lone quad with four external edges and one
    // connection in the grid gets 4 + 8 + 16 = 28.
    int linkCapacity = 4 * (int)g.offMesh.size() + 8;
    for (const Poly& p : polys)
        for (uint16_t code : p.neis)
            linkCapacity += code == 0 ? 0 : ((code & kDtExternalLink) ? 4 : 1);

    // Quantizes to a hundredth of a cell: with cells of 0.5 the factor is 200, so an offset of 1.5
    // becomes 300.
    const float factor = 100.0f / cs;
    std::vector<dtTreeNode> nodes;
    if (g.tree && groundCount > 0)
    {
        std::vector<NodeBox> items;
        for (int i = 0; i < groundCount; ++i)
        {
            NodeBox box;
            float pmin[3] = {kDtLargestFloat, kDtLargestFloat, kDtLargestFloat};
            float pmax[3] = {-kDtLargestFloat, -kDtLargestFloat, -kDtLargestFloat};
            for (int k = 0; k < 4; ++k)
                for (int a = 0; a < 3; ++a)
                {
                    pmin[a] = std::min(pmin[a], verts[polys[i].corners[k] * 3 + a]);
                    pmax[a] = std::max(pmax[a], verts[polys[i].corners[k] * 3 + a]);
                }
            for (int a = 0; a < 3; ++a)
            {
                // Rounding outward keeps the polygon inside its box, up to the clamp at 65535
                // units, about 655 cells.
                box.bmin[a] = (uint16_t)std::clamp(std::floor((pmin[a] - bmin[a]) * factor), 0.0f, 65535.0f);
                box.bmax[a] = (uint16_t)std::clamp(std::ceil((pmax[a] - bmin[a]) * factor), 0.0f, 65535.0f);
            }
            box.poly = i;
            items.push_back(box);
        }
        Subdivide(items, 0, (int)items.size(), nodes);
    }

    dtTileHeader h;
    std::memset(&h, 0, sizeof(h));
    h.magic = kDtTileMagic;
    h.version = kDtTileVersion;
    h.x = tx;
    h.y = tz;
    h.layer = g.layer;
    h.polyCount = polyCount;
    h.vertCount = vertCount;
    h.linkCapacity = linkCapacity;
    h.detailRangeCount = polyCount;
    h.detailVertCount = 0;
    h.detailTriCount = groundCount * 2;
    h.treeNodeCount = (int)nodes.size();
    h.offMeshCount = (int)offMesh.size();
    h.offMeshBase = groundCount;
    h.flags = g.tileFlags;
    h.agentHeight = g.agentHeight;
    h.agentRadius = g.agentRadius;
    h.climb = g.climb;
    std::memcpy(h.bmin, bmin, sizeof(bmin));
    std::memcpy(h.bmax, bmax, sizeof(bmax));
    h.treeQuantFactor = factor;
    Append(out, h);
    for (float v : verts)
        Append(out, v);
    for (int i = 0; i < polyCount; ++i)
    {
        dtMeshPoly mp;
        std::memset(&mp, 0, sizeof(mp));
        mp.firstLink = kDtNullLink;
        if (i < groundCount)
        {
            for (int k = 0; k < 4; ++k)
            {
                mp.verts[k] = (uint16_t)polys[i].corners[k];
                mp.neis[k] = polys[i].neis[k];
            }
            mp.vertCount = 4;
            mp.areaAndType = (uint8_t)(polys[i].area & 0x3f);
            mp.flags = dtAreaFlag(polys[i].area & 0x3f);
        }
        else
        {
            const NavBakeOffMesh& c = *offMesh[i - groundCount];
            mp.verts[0] = (uint16_t)(offMeshVertBase + (i - groundCount) * 2);
            mp.verts[1] = (uint16_t)(mp.verts[0] + 1);
            mp.vertCount = 2;
            // Area in the low six bits, polygon type in the two above; ground polygons leave the
            // type bits at 0.
            mp.areaAndType = (uint8_t)((c.area & 0x3f) | (kDtPolyTypeOffMesh << 6));
            mp.flags = dtAreaFlag(c.area & 0x3f);
        }
        Append(out, mp);
    }
    const dtPolyLink emptyLink = {0, -1, 0, 0, 0, 0};
    for (int i = 0; i < linkCapacity; ++i)
        Append(out, emptyLink);
    for (int i = 0; i < polyCount; ++i)
    {
        // Ground polygons own two triangles each, so polygon 3 starts at triangle 6; off-mesh ones
        // own none.
        const dtDetailRange range = {0, (uint32_t)(i < groundCount ? i * 2 : 0), 0, (uint16_t)(i < groundCount ? 2 : 0)};
        Append(out, range);
    }
    for (int i = 0; i < groundCount; ++i)
    {
        // Splits the quad along the diagonal from corner 0 to corner 2; the first three values of
        // each group of four are corner numbers.
        const uint16_t tris[8] = {0, 1, 2, 0, 0, 2, 3, 0};
        for (uint16_t t : tris)
            Append(out, t);
    }
    for (const dtTreeNode& n : nodes)
        Append(out, n);
    for (int i = 0; i < (int)offMesh.size(); ++i)
    {
        const NavBakeOffMesh& c = *offMesh[i];
        dtOffMeshRecord r;
        std::memset(&r, 0, sizeof(r));
        std::memcpy(&r.pos[0], c.start, sizeof(c.start));
        std::memcpy(&r.pos[3], c.end, sizeof(c.end));
        r.rad = c.radius;
        r.cost = -1.0f;
        r.poly = (uint16_t)(groundCount + i);
        r.flags = c.bidirectional ? kDtOffMeshBidirectional : 0;
        r.side = dtClassifyOutsideSide(c.end, bmin, bmax);
        r.userId = c.userId;
        Append(out, r);
    }
    return out;
}

std::vector<unsigned char> WriteNavTileSet(const NavBakeGrid& g)
{
    const int tilesX = g.TilesX(), tilesZ = g.TilesZ();
    const int tileCount = tilesX * tilesZ;
    std::vector<std::vector<unsigned char>> tiles;
    int maxPolys = 1;
    for (int tz = 0; tz < tilesZ; ++tz)
        for (int tx = 0; tx < tilesX; ++tx)
        {
            tiles.push_back(WriteNavTile(g, tx, tz));
            if (!tiles.back().empty())
                maxPolys = std::max(maxPolys, ((const dtTileHeader*)tiles.back().data())->polyCount);
        }
    dtMeshParams params;
    std::memcpy(params.origin, g.origin, sizeof(params.origin));
    params.tileWidth = g.tileCells * g.cellSize;
    params.tileHeight = g.tileCells * g.cellSize;
    params.maxTiles = tileCount;
    params.maxPolys = maxPolys + g.extraPolys;
    const int tileBits = Log2Bits(params.maxTiles);
    const int polyBits = Log2Bits(params.maxPolys);

    std::vector<unsigned char> out;
    Append(out, kDtTileSetMagic);
    Append(out, kDtTileSetVersion);
    Append(out, (int32_t)tileCount);
    Append(out, params);
    for (int i = 0; i < tileCount; ++i)
    {
        const std::vector<unsigned char>& t = tiles[i];
        // The reference has a 1 above the tile and polygon fields. With 4 tiles and a maxPolys of
        // 100 these take 2 and 7 bits, so tile 3 gets 512 + 384 = 896. An empty tile still writes
        // a zero reference and size, which keeps later entries in tile order.
        const uint32_t ref = t.empty() ? 0u : ((1u << (tileBits + polyBits)) | ((uint32_t)i << polyBits));
        Append(out, ref);
        Append(out, (int32_t)t.size());
        out.insert(out.end(), t.begin(), t.end());
    }
    return out;
}

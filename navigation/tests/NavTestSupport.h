/*
 * Turns a grid into the bytes of a tile set and from there into a runtime mesh. TileBlock lays
 * typed pointers over one block: its accessors form a chain, with the sections after the header
 * placed by the header's counts. The link helpers read the tiles of a live mesh instead.
 */
#pragma once

#include "navigation/bake/TileSetWriter.h"
#include "navigation/runtime/RuntimeMesh.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

// Baked grids as runtime meshes, and access to the records inside a baked block.

struct MeshDeleter
{
    void operator()(dtRuntimeMesh* m) const { dtDestroyRuntimeMesh(m); }
};
using MeshPtr = std::unique_ptr<dtRuntimeMesh, MeshDeleter>;

// FlatGrid(8, 8, 4) gives 2 x 2 tiles of 16 cells each.
inline NavBakeGrid FlatGrid(int cellsX, int cellsZ, int tileCells)
{
    NavBakeGrid g;
    g.cellsX = cellsX;
    g.cellsZ = cellsZ;
    g.tileCells = tileCells;
    g.FillWalkable();
    return g;
}

inline MeshPtr MeshFromGrid(const NavBakeGrid& g)
{
    MeshPtr mesh(dtCreateRuntimeMesh());
    const std::vector<unsigned char> blob = WriteNavTileSet(g);
    // A failed load is recorded without stopping, so the caller still gets the mesh object.
    EXPECT_EQ(kDtSuccess, mesh->InitFromTileSet(blob.data(), (int)blob.size()));
    return mesh;
}

// A baked block kept 16-byte aligned for the runtime to use in place.
struct TileBlock
{
    // Rounded up to whole words while size keeps the byte count: 5 bytes take 2 words.
    std::vector<uint32_t> words;
    int size = 0;

    explicit TileBlock(const std::vector<unsigned char>& bytes)
        : words((bytes.size() + 3) / 4), size((int)bytes.size())
    {
        if (!bytes.empty())
            std::memcpy(words.data(), bytes.data(), bytes.size());
    }
    unsigned char* data() { return (unsigned char*)words.data(); }
    dtTileHeader* header() { return (dtTileHeader*)data(); }
    float* verts() { return (float*)(data() + sizeof(dtTileHeader)); }
    dtMeshPoly* polys() { return (dtMeshPoly*)(verts() + header()->vertCount * 3); }
    dtPolyLink* links() { return (dtPolyLink*)(polys() + header()->polyCount); }
    // Starts after the link capacity, not after the links in use.
    dtDetailRange* ranges() { return (dtDetailRange*)(links() + header()->linkCapacity); }
    float* detailVerts() { return (float*)(ranges() + header()->detailRangeCount); }
    uint16_t* detailTris() { return (uint16_t*)(detailVerts() + header()->detailVertCount * 3); }
    dtTreeNode* nodes() { return (dtTreeNode*)(detailTris() + header()->detailTriCount * 4); }
    dtOffMeshRecord* offMesh() { return (dtOffMeshRecord*)(nodes() + header()->treeNodeCount); }
    // Moves the polygon vertices only; header, detail vertices and tree nodes keep their values.
    void ShiftVerts(float dx, float dy, float dz)
    {
        for (int i = 0; i < header()->vertCount; ++i)
        {
            verts()[i * 3] += dx;
            verts()[i * 3 + 1] += dy;
            verts()[i * 3 + 2] += dz;
        }
    }
};

// The links of a polygon, in chain order.
inline std::vector<dtPolyLink> LinksOf(const dtTileSlot* tile, int poly)
{
    std::vector<dtPolyLink> out;
    // The cast turns an unsigned index of all ones into -1, the end of the chain.
    for (int32_t i = (int32_t)tile->polys[poly].firstLink; i != -1; i = tile->links[i].next)
        out.push_back(tile->links[i]);
    return out;
}

// Both tiles must belong to this mesh, since the target's index is its distance from tile 0. Links
// within a tile are not counted, even when from and to are the same.
inline int LinksInto(const dtRuntimeMesh& mesh, const dtTileSlot* from, const dtTileSlot* to)
{
    const uint32_t toIndex = (uint32_t)(to - mesh.GetTileByIndex(0));
    int n = 0;
    for (int p = 0; p < from->header->polyCount; ++p)
        for (const dtPolyLink& l : LinksOf(from, p))
            n += mesh.DecodeTile(l.ref) == toIndex && l.side != kDtInsideTile;
    return n;
}

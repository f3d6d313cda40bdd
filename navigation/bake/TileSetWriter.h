#pragma once

#include <cstdint>
#include <functional>
#include <vector>

// Writes navigation tile data from a grid of square cells: every walkable cell becomes one
// four-sided polygon (or, for tiles baked as columns, every fully walkable column of a tile one
// long polygon), heights come from a function of (x, z), off-mesh connections follow the ground
// polygons of the tile that holds their start. The data builder's NavMesh source, the navbake
// tool and the tests make their tile sets with it.

struct NavBakeOffMesh
{
    float start[3];
    float end[3];
    float radius = 0.5f;
    bool bidirectional = true;
    uint8_t area = 0;
    uint32_t userId = 0;
};

struct NavBakeGrid
{
    float origin[3] = {0.0f, 0.0f, 0.0f};
    float cellSize = 1.0f;
    int cellsX = 0;
    int cellsZ = 0;
    int tileCells = 4;          // cells per tile side
    std::vector<int8_t> area;   // per cell (x + z * cellsX): the area, or -1 when not walkable
    std::function<float(float x, float z)> height;  // none: the origin's height
    std::vector<NavBakeOffMesh> offMesh;
    std::vector<int> columnTiles;  // tile indices (tx + tz * tilesX) baked as columns
    std::vector<int> emptyTiles;   // tile indices written as empty entries
    bool tree = true;
    uint32_t tileFlags = 0;
    int layer = 0;
    float agentHeight = 2.0f;
    float agentRadius = 0.5f;
    float climb = 0.4f;
    int extraPolys = 64;  // room in the polygon field of references for dynamic connections

    int TilesX() const { return (cellsX + tileCells - 1) / tileCells; }
    int TilesZ() const { return (cellsZ + tileCells - 1) / tileCells; }
    // All cells walkable with area 0.
    void FillWalkable(int8_t cellArea = 0) { area.assign((size_t)cellsX * cellsZ, cellArea); }
};

// One tile block (empty when the tile has no polygon).
std::vector<unsigned char> WriteNavTile(const NavBakeGrid& grid, int tx, int tz);

// The tile-set blob of the whole grid; tile (tx, tz) in slot tx + tz * tilesX.
std::vector<unsigned char> WriteNavTileSet(const NavBakeGrid& grid);

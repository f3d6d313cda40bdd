/*
 * Turns the bake mapping of a source entry into a navigation tile set and stores its bytes in a
 * NavMesh. One SourceValues reads every value and holds the first failure, while a flag carries
 * success from step to step: plain values, cell counts, blocked cells, off-mesh connections,
 * terrain. Only when all of them pass is a height function chosen and the grid written. The mesh
 * is changed by the last step alone, so a refused source leaves its data as it was.
 */
#include "tools/databuild/NavMeshSource.h"

#include <cstring>

#include "navigation/NavMesh.h"
#include "navigation/bake/TileSetWriter.h"
#include "navigation/runtime/NavTypes.h"
#include "terrain/TerrainData.h"
#include "tools/databuild/SourceValues.h"

bool IsNavMeshSourceKey(const std::string& key) { return key == "bake"; }

bool ApplyNavMeshSource(NavMesh& mesh, const YAML::Node& entry, const std::function<TerrainData*(const std::string&)>& terrainOf,
                        int& errorLine, std::string& error)
{
    const YAML::Node source = entry["bake"];
    // An entry without a bake key counts as success and leaves the mesh alone.
    if (!source.IsDefined())
        return true;
    SourceValues values;
    NavBakeGrid grid;
    float cells[2] = {0, 0};
    float flat = 0.0f, offset = 0.0f;
    float terrainPosition[3] = {0, 0, 0};
    int claimExtra = 0;
    // The chain stops at the first failing read. An absent key keeps what its target already
    // holds, so the defaults are those of NavBakeGrid and the zeros set above.
    bool read = values.OnlyKeys(source,
                                {"origin", "cellSize", "cells", "tileCells", "blocked", "heights", "terrain",
                                 "terrainPosition", "offset", "tree", "climb", "agentRadius", "agentHeight", "offMesh",
                                 "claimExtraPolygons"},
                                "a navigation bake") &&
                values.Numbers(source["origin"], "origin", 3, grid.origin) &&
                values.Number(source["cellSize"], "cellSize", 1e-3, 1e6, grid.cellSize) &&
                values.Numbers(source["cells"], "cells", 2, cells) &&
                values.Integer(source["tileCells"], "tileCells", 1, 1024, grid.tileCells) &&
                values.Number(source["heights"], "heights", -1e6, 1e6, flat) &&
                values.Numbers(source["terrainPosition"], "terrainPosition", 3, terrainPosition) &&
                values.Number(source["offset"], "offset", -1e6, 1e6, offset) &&
                values.Boolean(source["tree"], "tree", grid.tree) &&
                values.Number(source["climb"], "climb", 0, 1e6, grid.climb) &&
                values.Number(source["agentRadius"], "agentRadius", 0, 1e6, grid.agentRadius) &&
                values.Number(source["agentHeight"], "agentHeight", 0, 1e6, grid.agentHeight) &&
                values.Integer(source["claimExtraPolygons"], "claimExtraPolygons", 0, 0x7000, claimExtra);
    grid.cellsX = (int)cells[0];
    grid.cellsZ = (int)cells[1];
    // The counts were read as floats, so comparing them with their int casts catches fractions:
    // 8.5 casts to 8 and is refused. An absent cells key leaves both at 0 and fails here too,
    // which makes the key required.
    if (read && (grid.cellsX < 1 || grid.cellsZ < 1 || grid.cellsX > 4096 || grid.cellsZ > 4096 ||
                 (float)grid.cellsX != cells[0] || (float)grid.cellsZ != cells[1]))
        read = values.Fail(source["cells"], "cells: two whole numbers from 1 to 4096");
    if (read)
    {
        // Must come after the cell counts are set, because the loop below indexes area by them,
        // and before that loop, so that the blocked marks are not overwritten.
        grid.FillWalkable();
        const YAML::Node blocked = source["blocked"];
        if (blocked.IsDefined() && !blocked.IsSequence())
            read = values.Fail(blocked, "blocked: a list of cells [x, z]");
        for (size_t i = 0; read && blocked.IsDefined() && i < blocked.size(); ++i)
        {
            float cell[2] = {0, 0};
            read = values.Numbers(blocked[i], "blocked", 2, cell);
            const int x = (int)cell[0], z = (int)cell[1];
            if (read && (x < 0 || z < 0 || x >= grid.cellsX || z >= grid.cellsZ))
                read = values.Fail(blocked[i], "blocked: a cell outside the grid");
            // Cells lie row by row along x: in a grid 8 cells wide, [3, 4] is index 3 + 4 * 8 =
            // 35. A cell listed twice just gets the same mark again.
            if (read)
                grid.area[(size_t)x + (size_t)z * grid.cellsX] = -1;
        }
    }
    const YAML::Node offMesh = source["offMesh"];
    if (read && offMesh.IsDefined() && !offMesh.IsSequence())
        read = values.Fail(offMesh, "offMesh: a list of connections");
    for (size_t i = 0; read && offMesh.IsDefined() && i < offMesh.size(); ++i)
    {
        NavBakeOffMesh c;
        read = values.OnlyKeys(offMesh[i], {"start", "end", "radius", "bidirectional"}, "an off-mesh connection") &&
               values.Numbers(offMesh[i]["start"], "start", 3, c.start) && values.Numbers(offMesh[i]["end"], "end", 3, c.end) &&
               values.Number(offMesh[i]["radius"], "radius", 0, 1e6, c.radius) &&
               values.Boolean(offMesh[i]["bidirectional"], "bidirectional", c.bidirectional);
        // A connection that failed to read is pushed as well, but the loop then ends and the whole
        // grid is dropped at the error return below.
        grid.offMesh.push_back(c);
    }
    TerrainData* terrain = nullptr;
    if (read && source["terrain"].IsDefined())
    {
        const std::string id = source["terrain"].Scalar();
        // The caller resolves the name; null means that no such terrain is available yet, which is
        // reported at the terrain key.
        terrain = terrainOf(id);
        if (!terrain)
            read = values.Fail(source["terrain"], "terrain: " + id + " is no TerrainData built before this entry");
    }
    // Every failure above ends here, so the caller gets one message with its line.
    if (!read)
    {
        errorLine = values.GetLine();
        error = values.GetError();
        return false;
    }
    if (terrain)
    {
        const Heightmap& map = terrain->GetHeightmap();
        // A row of samples has one interval fewer than it has samples: 33 samples at a scale of 2
        // span 64 units.
        const float sizeX = (float)(map.GetWidth() - 1) * map.GetScale().x;
        const float sizeZ = (float)(map.GetHeight() - 1) * map.GetScale().z;
        const float px = terrainPosition[0], py = terrainPosition[1], pz = terrainPosition[2];
        // The height map takes positions from 0 to 1. With the terrain at x 4 and 64 units wide, x
        // 20 gives (20 - 4) / 64 = 0.25. Points beyond the terrain are clamped to its edge, and a
        // side without extent uses 0 to avoid dividing by zero. The map is captured by reference,
        // so the terrain must outlive the use of this function.
        grid.height = [&map, sizeX, sizeZ, px, py, pz, offset](float x, float z) {
            const float u = sizeX > 0 ? (x - px) / sizeX : 0.0f;
            const float v = sizeZ > 0 ? (z - pz) / sizeZ : 0.0f;
            return py + map.GetInterpolatedHeight(u < 0 ? 0 : (u > 1 ? 1 : u), v < 0 ? 0 : (v > 1 ? 1 : v)) - offset;
        };
    }
    else
        grid.height = [flat](float, float) { return flat; };

    std::vector<unsigned char> blob = WriteNavTileSet(grid);
    // The first entry's tile starts at byte 48 (40 bytes of tile-set header, 8 of entry header).
    if (claimExtra > 0 && blob.size() >= 48 + sizeof(dtTileHeader))
    {
        dtTileHeader header;
        std::memcpy(&header, &blob[48], sizeof(header));
        // Only the count in the header grows; no polygons are added to the tile data to match it.
        header.polyCount += claimExtra;
        std::memcpy(&blob[48], &header, sizeof(header));
    }
    mesh.GetMeshData().assign(blob.data(), blob.data() + blob.size());
    return true;
}

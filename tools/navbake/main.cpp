// navbake: writes a navigation tile set from a grid of unit cells.
//   navbake OUT --cells X Z [--tile N] [--cell-size S] [--origin X Y Z] [--flat H]
//               [--slope DX DZ] [--blocked X Z]... [--offmesh SX SY SZ EX EY EZ]... [--no-tree]
// Heights are flat (--flat) plus a slope per unit along x and z (--slope). Exits 1 on bad
// arguments or when the file cannot be written.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "navigation/bake/TileSetWriter.h"

namespace
{
int Usage()
{
    std::fprintf(stderr,
                 "usage: navbake OUT --cells X Z [--tile N] [--cell-size S] [--origin X Y Z] [--flat H] [--slope DX DZ]\n"
                 "               [--blocked X Z]... [--offmesh SX SY SZ EX EY EZ]... [--no-tree]\n");
    return 1;
}

bool Numbers(int argc, char** argv, int& i, int count, float* out)
{
    if (i + count >= argc)
        return false;
    for (int k = 0; k < count; ++k)
    {
        char* end = nullptr;
        out[k] = std::strtof(argv[i + 1 + k], &end);
        if (!end || *end)
            return false;
    }
    i += count;
    return true;
}
}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return Usage();
    NavBakeGrid grid;
    float flat = 0.0f, slope[2] = {0, 0};
    std::vector<std::pair<int, int>> blocked;
    for (int i = 2; i < argc; ++i)
    {
        const std::string arg = argv[i];
        float v[6];
        if (arg == "--cells" && Numbers(argc, argv, i, 2, v))
            grid.cellsX = (int)v[0], grid.cellsZ = (int)v[1];
        else if (arg == "--tile" && Numbers(argc, argv, i, 1, v))
            grid.tileCells = (int)v[0];
        else if (arg == "--cell-size" && Numbers(argc, argv, i, 1, v))
            grid.cellSize = v[0];
        else if (arg == "--origin" && Numbers(argc, argv, i, 3, grid.origin))
            ;
        else if (arg == "--flat" && Numbers(argc, argv, i, 1, &flat))
            ;
        else if (arg == "--slope" && Numbers(argc, argv, i, 2, slope))
            ;
        else if (arg == "--blocked" && Numbers(argc, argv, i, 2, v))
            blocked.push_back({(int)v[0], (int)v[1]});
        else if (arg == "--offmesh" && Numbers(argc, argv, i, 6, v))
        {
            NavBakeOffMesh c;
            std::memcpy(c.start, v, sizeof(c.start));
            std::memcpy(c.end, v + 3, sizeof(c.end));
            grid.offMesh.push_back(c);
        }
        else if (arg == "--no-tree")
            grid.tree = false;
        else
            return Usage();
    }
    if (grid.cellsX < 1 || grid.cellsZ < 1 || grid.cellsX > 4096 || grid.cellsZ > 4096 || grid.tileCells < 1 ||
        !(grid.cellSize > 0.0f))
        return Usage();
    grid.FillWalkable();
    for (const auto& cell : blocked)
    {
        if (cell.first < 0 || cell.second < 0 || cell.first >= grid.cellsX || cell.second >= grid.cellsZ)
            return Usage();
        grid.area[(size_t)cell.first + (size_t)cell.second * grid.cellsX] = -1;
    }
    const float ox = grid.origin[0], oz = grid.origin[2];
    grid.height = [=](float x, float z) { return flat + slope[0] * (x - ox) + slope[1] * (z - oz); };
    const std::vector<unsigned char> blob = WriteNavTileSet(grid);
    FILE* out = std::fopen(argv[1], "wb");
    if (!out)
    {
        std::fprintf(stderr, "navbake: cannot write %s\n", argv[1]);
        return 1;
    }
    const bool written = std::fwrite(blob.data(), 1, blob.size(), out) == blob.size();
    return std::fclose(out) == 0 && written ? 0 : 1;
}

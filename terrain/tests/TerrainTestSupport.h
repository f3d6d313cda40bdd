#pragma once

#include <cstdint>
#include <functional>

#include "core/ClassRegistry.h"
#include "terrain/TerrainData.h"

// A terrain data object of (16 << levels) + 1 samples a side, sample (x, z) = height(x, z), with
// its patch tables computed. Delete it with DeleteObject.
inline TerrainData* MakeTerrainData(int levels, const std::function<int(int, int)>& height,
                                    const Vector3f& scale = Vector3f(1.0f, 32766.0f, 1.0f))
{
    TerrainData* data =
        static_cast<TerrainData*>(CreateObjectOfClass(TerrainData::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    Heightmap& map = data->GetHeightmap();
    const int side = (16 << levels) + 1;
    map.m_Width = map.m_Height = side;
    map.m_Levels = levels;
    map.m_Scale = scale;
    map.m_Heights.resize((size_t)side * side);
    for (int x = 0; x < side; ++x)
        for (int z = 0; z < side; ++z)
            map.m_Heights[(size_t)z + (size_t)x * side] = (int16_t)height(x, z);
    map.RecomputePatchTables();
    return data;
}

// Terrain B of the data-built scene: a ramp along X with one raised sample at (6, 6).
inline TerrainData* MakeRampTerrain()
{
    return MakeTerrainData(1, [](int x, int z) { return x == 6 && z == 6 ? 106 : x; });
}

// A small deterministic number source for the tests' random runs (xorshift, 32 bits): `next()`
// answers the next number of the run the seed starts.
struct TerrainTestRandom
{
    explicit TerrainTestRandom(uint32_t seed) : state(seed) {}
    uint32_t operator()()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    uint32_t state;
};

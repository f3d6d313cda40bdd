/*
 * Makes the vertices and indices of a 17 × 17 patch and uploads them to its buffer. The triangles
 * depend only on the edge mask, so BuildPatchTriangles runs once per mask and GetPatchIndexStrip
 * keeps the resulting strip for all patches. The vertices depend on the patch's place, level and
 * heights, and are filled anew for each upload. Both halves rely on the same numbering, 17 × i + j
 * with i along X and j along Z, and the two update methods fill the draw record that the node
 * renderer draws from.
 */
#include "terrain/TerrainPatchMesh.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "gfx/device/VBO.h"
#include "render/mesh/Mesh.h"
#include "terrain/Heightmap.h"
#include "terrain/TerrainPatchRenderer.h"

namespace
{
struct GridPoint
{
    int i, j;
};

// Where position p along a side, d steps inward, lies on the patch grid.
GridPoint SidePoint(int side, int p, int d)
{
    // For example, side 1 with p = 4 and d = 1 is (15, 4), one step inside the X = 16 border.
    switch (side)
    {
        case 0: return {d, p};        // X = 0
        case 1: return {16 - d, p};   // X = 16
        case 2: return {p, 16 - d};   // Z = 16
        default: return {p, d};       // Z = 0
    }
}

inline uint32_t Index(GridPoint g)
{
    // Runs from 0 to 288; (1, 1) is 18.
    return (uint32_t)(17 * g.i + g.j);
}

// Appends the triangle with the interior cells' winding (negative area in (i, j)).
void EmitTriangle(std::vector<uint32_t>& out, GridPoint a, GridPoint b, GridPoint c)
{
    // Twice the signed area. Callers may pass the corners in either order: mirroring a patch
    // corner along one axis flips the sign, and the swap restores the winding.
    const int area = (b.i - a.i) * (c.j - a.j) - (b.j - a.j) * (c.i - a.i);
    if (area > 0)
        std::swap(b, c);
    out.push_back(Index(a));
    out.push_back(Index(b));
    out.push_back(Index(c));
}

bool IsStitched(int mask, int side)
{
    return (mask & (1 << side)) == 0;
}
}  // namespace

void BuildPatchTriangles(int mask, std::vector<uint32_t>& triangles)
{
    triangles.clear();
    // Only the four side bits count: 15 stitches nothing, 0 stitches all sides.
    mask &= 15;
    // Stitched sides: fans over positions 2..14 that use only the even side vertices.
    for (int side = 0; side < 4; ++side)
    {
        if (!IsStitched(mask, side))
            continue;
        // Each step spans two border cells: at e = 2 the border vertices 2 and 4 join the inner
        // vertices 2, 3 and 4. Border vertex 3 is left out, so the edge matches the single longer
        // edge of the coarser neighbour and no crack opens. Positions 0 to 2 and 14 to 16 belong
        // to the corners, whose shape depends on two sides.
        for (int e = 2; e <= 12; e += 2)
        {
            const GridPoint edgeE = SidePoint(side, e, 0), edgeE2 = SidePoint(side, e + 2, 0);
            const GridPoint innerE = SidePoint(side, e, 1), innerE1 = SidePoint(side, e + 1, 1),
                            innerE2 = SidePoint(side, e + 2, 1);
            EmitTriangle(triangles, innerE, edgeE, innerE1);
            EmitTriangle(triangles, edgeE, edgeE2, innerE1);
            EmitTriangle(triangles, edgeE2, innerE2, innerE1);
        }
    }
    // Corners (X 0, Z 16), (X 16, Z 16), (X 0, Z 0), (X 16, Z 0): the corner (0, 0) pattern mirrored.
    struct Corner
    {
        bool mirrorI, mirrorJ;
        int sideX, sideZ;
    };
    // Each entry gives the mirroring and the X and Z side that meet there. In the second, at(1, 1)
    // becomes (15, 15), between sides 1 and 2.
    const Corner corners[4] = {{false, true, 0, 2}, {true, true, 1, 2}, {false, false, 0, 3}, {true, false, 1, 3}};
    for (const Corner& corner : corners)
    {
        const bool stitchX = IsStitched(mask, corner.sideX);
        const bool stitchZ = IsStitched(mask, corner.sideZ);
        // With both sides at full resolution the interior loop covers this corner's cells as well.
        if (!stitchX && !stitchZ)
            continue;
        auto at = [&corner](int i, int j) {
            return GridPoint{corner.mirrorI ? 16 - i : i, corner.mirrorJ ? 16 - j : j};
        };
        // Both border midpoints, (0, 1) and (1, 0), are skipped. The four triangles fill the
        // corner's 2 × 2 cells except the cell starting at (1, 1), which the interior loop draws.
        // With one stitched side only that side's midpoint is skipped.
        if (stitchX && stitchZ)
        {
            EmitTriangle(triangles, at(1, 1), at(0, 2), at(1, 2));
            EmitTriangle(triangles, at(2, 0), at(1, 1), at(2, 1));
            EmitTriangle(triangles, at(1, 1), at(0, 0), at(0, 2));
            EmitTriangle(triangles, at(1, 1), at(2, 0), at(0, 0));
        }
        else if (stitchX)
        {
            EmitTriangle(triangles, at(1, 2), at(1, 1), at(0, 2));
            EmitTriangle(triangles, at(1, 1), at(0, 0), at(0, 2));
            EmitTriangle(triangles, at(0, 0), at(1, 1), at(1, 0));
        }
        else
        {
            EmitTriangle(triangles, at(1, 1), at(0, 0), at(0, 1));
            EmitTriangle(triangles, at(2, 0), at(1, 1), at(2, 1));
            EmitTriangle(triangles, at(1, 1), at(2, 0), at(0, 0));
        }
    }
    // Interior cells, row by row.
    const int i0 = IsStitched(mask, 0) ? 1 : 0, i1 = IsStitched(mask, 1) ? 15 : 16;
    const int j0 = IsStitched(mask, 3) ? 1 : 0, j1 = IsStitched(mask, 2) ? 15 : 16;
    // A stitched side gives up its outermost row of cells, which the fans and corners already
    // fill. Mask 14 starts i at 1 and leaves 15 × 16 = 240 cells; mask 15 keeps all 256.
    for (int j = j0; j < j1; ++j)
        for (int i = i0; i < i1; ++i)
        {
            const uint32_t v = (uint32_t)(17 * i + j);
            // One step in j adds 1 and one step in i adds 17, so cell (0, 0) gives 0, 1, 18 and 0,
            // 18, 17.
            triangles.insert(triangles.end(), {v, v + 1, v + 18, v, v + 18, v + 17});
        }
}

namespace
{
struct PatchStrip
{
    std::vector<uint16_t> indices;
    bool built = false;
};

PatchStrip g_PatchStrips[16];
}  // namespace

const uint16_t* GetPatchIndexStrip(int mask, int& count)
{
    // The remainder of a negative number is negative in C++, hence the second step: -1 becomes 15,
    // and 17 becomes 1.
    PatchStrip& entry = g_PatchStrips[((mask % 16) + 16) % 16];
    if (!entry.built)
    {
        std::vector<uint32_t> triangles, strip;
        BuildPatchTriangles(((mask % 16) + 16) % 16, triangles);
        BuildTriangleStrip(triangles.data(), triangles.size(), strip);
        // The narrowing to 16 bits loses nothing, as the largest index is 288.
        entry.indices.assign(strip.begin(), strip.end());
        entry.built = true;
    }
    count = (int)entry.indices.size();
    // The storage is not changed once built, so the pointer stays usable by later callers.
    return entry.indices.data();
}

// The target must hold 289 × 32 = 9248 bytes. Positions are relative to the terrain; the
// renderer's matrix adds its place in the world.
void Heightmap::FillPatchVertices(uint8_t* vertices, int x, int y, int level, const TerrainPatchRenderer* renderer) const
{
    // Sample spacing doubles per level. At level 2 it is 4, so column 16 of patch 1 and column 0
    // of patch 2 both read sample 128, and patches of one level share their border.
    const int step = 1 << level;
    // A map one sample wide gets 0 here instead of a division by zero.
    const float invWidth = m_Width > 1 ? 1.0f / (float)(m_Width - 1) : 0.0f;
    const float invHeight = m_Height > 1 ? 1.0f / (float)(m_Height - 1) : 0.0f;
    for (int i = 0; i < kPatchSide; ++i)
    {
        const int sx = (16 * x + i) * step;
        for (int j = 0; j < kPatchSide; ++j)
        {
            const int sz = (16 * y + j) * step;
            float* v = reinterpret_cast<float*>(vertices + (size_t)(17 * i + j) * kPatchVertexStride);
            const Vector3f normal = ComputeNormalAcrossNeighbors(sx, sz, renderer);
            v[0] = (float)sx * m_Scale.x;
            v[1] = (float)GetRawSample(sx, sz) * m_Scale.y / kHeightmapSampleRange;
            v[2] = (float)sz * m_Scale.z;
            v[3] = normal.x;
            v[4] = normal.y;
            v[5] = normal.z;
            // The coordinates span the whole map, not the patch: the last sample of a row gets 1.
            v[6] = (float)sx * invWidth;
            v[7] = (float)sz * invHeight;
        }
    }
}

void Heightmap::UpdatePatchMesh(VBO& vbo, PatchDrawRecord& record, int x, int y, int level,
                                const TerrainPatchRenderer* renderer) const
{
    const size_t size = ((size_t)kPatchVertexStride * kPatchVertexCount + 15) & ~size_t(15);
    std::unique_ptr<uint8_t[]> block(new uint8_t[size + 32]);
    // Moves up to the next multiple of 32, at most 31 bytes, which the 32 spare bytes allow for.
    uint8_t* data = reinterpret_cast<uint8_t*>(((uintptr_t)block.get() + 31) & ~uintptr_t(31));
    FillPatchVertices(data, x, y, level, renderer);

    VertexData vertices;
    vertices.channels[kVertexChannelPosition] = ChannelInfo{0, 0, kChannelFormatFloat, 3};
    vertices.channels[kVertexChannelNormal] = ChannelInfo{0, 12, kChannelFormatFloat, 3};
    vertices.channels[kVertexChannelUV] = ChannelInfo{0, 24, kChannelFormatFloat, 2};
    // Both uv channels read the same two floats at offset 24, which end the 32-byte vertex.
    vertices.channels[kVertexChannelUV2] = ChannelInfo{0, 24, kChannelFormatFloat, 2};
    vertices.streams[0].channelMask = kPatchChannelMask;
    vertices.streams[0].stride = kPatchVertexStride;
    vertices.data = data;
    vertices.vertexCount = kPatchVertexCount;
    vertices.currentChannels = kPatchChannelMask;
    vertices.vertexSize = kPatchVertexStride;
    vertices.dataSize = (UInt32)(kPatchVertexStride * kPatchVertexCount);
    // The block is freed on return, so the vertex description must not be used after this method.
    vbo.UpdateVertexData(vertices);

    record.vertexCount = kPatchVertexCount;
    record.bounds = GetPatchBounds(x, y, level);
}

// Kept apart from the vertex upload, so a patch whose neighbour changes level needs only new
// indices.
void Heightmap::UpdatePatchIndices(VBO& vbo, PatchDrawRecord& record, int edgeMask) const
{
    int count = 0;
    const uint16_t* strip = GetPatchIndexStrip(edgeMask, count);
    vbo.UpdateIndexData(strip, count);
    record.indexCount = (uint32_t)count;
    record.primitiveType = kPrimitiveTriangleStrip;
}

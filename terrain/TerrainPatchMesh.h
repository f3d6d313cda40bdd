#pragma once

#include <cstdint>
#include <vector>

#include "foundation/math/AABB.h"

// How a patch's buffer is drawn: one triangle strip over its 289 vertices, and the patch's local
// bounds.
struct PatchDrawRecord
{
    uint32_t firstIndex = 0;
    uint32_t indexCount = 0;
    int primitiveType = 1;
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;
    AABB bounds;
};

// Vertices per patch side and per patch; position, normal and uv (shared by both uv channels).
constexpr int kPatchSide = 17;
constexpr int kPatchVertexCount = kPatchSide * kPatchSide;
constexpr int kPatchVertexStride = 32;
constexpr uint32_t kPatchChannelMask = 27;

// The triangles of a patch for an edge mask (bit 0 side X = 0, 1 X = 16, 2 Z = 16, 3 Z = 0; a set
// bit is a full-resolution side, a clear one is stitched to a neighbour of half the resolution),
// as index triples of vertex 17 × i + j, all of one winding.
void BuildPatchTriangles(int mask, std::vector<uint32_t>& triangles);
// The shared strip of a mask (taken modulo 16), built once per mask for the program.
const uint16_t* GetPatchIndexStrip(int mask, int& count);

#pragma once

#include <cstdint>

#include "gfx/device/VBO.h"

class Matrix4x4f;

// Stateless builders of merged geometry for the device's batch drawing.

// Appends `count` 16-bit indices after the `indexCount` already in `dest` and advances it. With
// `strip` and indices already there, two degenerate joins come first (a repeat of the last index
// and the first new one); an odd count is followed by one more repeat of the last new index so the
// next strip starts with the same winding.
void AppendBatchIndices(UInt16* dest, int& indexCount, const UInt16* source, int count, bool strip);

// Writes the `count` indices at sourceBase + sourceByteOffset with (baseVertex - firstVertex) added.
// With `strip` and a non-zero base vertex, two joins come first (dest[-1], then the first new
// index); with `strip` an odd count is followed by a repeat of the last index. Answers the number of
// indices written.
int CopyIndicesWithBaseVertex(UInt16* dest, const void* sourceBase, int sourceByteOffset, int count,
                              int firstVertex, int baseVertex, bool strip);

// Writes `vertexCount` interleaved vertices starting at `firstVertex` of the channels in
// `channelMask` to dest, positions, normals and tangents transformed by the matrix. Answers the
// vertex count.
int TransformBatchVertices(const Matrix4x4f& matrix, void* dest, const VertexData& vertices, int firstVertex,
                           int vertexCount, UInt32 channelMask);

// A sprite's geometry: 20-byte vertices (position as three floats, uv as two) and 16-bit indices.
struct SpriteGeometry
{
    const UInt8* vertices;
    int vertexCount;
    const UInt16* indices;
    int indexCount;
};

// Writes the sprite's vertices as position, colour (32-bit), uv, transformed by the matrix (the
// identity when null), and its indices increased by baseVertex.
void AppendSpriteToBatch(UInt8* destVertices, UInt16* destIndices, const Matrix4x4f* matrix,
                         const SpriteGeometry& sprite, UInt32 color, int baseVertex);

#pragma once

#include "gfx/device/GfxDeviceTypes.h"

struct SpriteGeometryRange;

// Copy kernels of the device's dynamic batching. Callers check capacities first
// (BatchIndicesNeeded gives the room an append takes).
namespace gfx_detail
{
// Indices an append of `count` indices writes after `existing` ones: with strip joining two
// joins before (when something is there) and one repeat after an odd count.
inline UInt32 BatchIndicesNeeded(UInt32 existing, UInt32 count, bool strip)
{
    if (!strip || count == 0)
        return count;
    return count + (existing ? 2u : 0u) + (count & 1u);
}

// Copies `count` indices after the `indexCount` already in `dest` and advances `indexCount`.
// With `strip` and indices already there, first writes a repeat of the last index there and the
// first new index; after an odd count, one more repeat of the last new index.
void AppendBatchIndices(UInt16* dest, UInt32& indexCount, const UInt16* source, UInt32 count, bool strip);

// Writes each source index i as i - firstVertex + verticesSoFar at dest, joining strips as above
// (`existingIndices` tells whether indices precede dest; dest[-1] is then the last one).
// Answers the number of indices written.
UInt32 CopyBatchIndicesWithOffset(UInt16* dest, UInt32 existingIndices, const UInt16* source, UInt32 count,
                                  UInt32 firstVertex, UInt32 verticesSoFar, bool strip);

// Every four indices (a, b, c, d) become (a, b, c, a, c, d); dest holds count / 4 * 6.
void ExpandQuadIndices(const UInt16* source, UInt32 count, UInt16* dest);

// Packs the channels of `channelMask` of vertices firstVertex .. firstVertex + count - 1 into
// dest, channel after channel per vertex in the default channel sizes; positions and normals go
// through the matrix, tangents' xyz through its rotation part. Returns false when a colour
// written was other than opaque white (255, 255, 255, 255), true otherwise.
bool CopyBatchVertices(UInt8* dest, const Matrix4x4f& matrix, const UInt8* const* sourceChannels,
                       const int* sourceStrides, int firstVertex, int count, UInt32 channelMask);

// Copies a packed sprite geometry (already in the batch layout) with its positions transformed
// and its indices offset by `vertexOffset`, without strip joining.
void CopyBatchSpriteGeometry(UInt8* destVertices, UInt16* destIndices, const Matrix4x4f& matrix,
                             const SpriteGeometryRange& geometry, UInt32 channelMask, UInt32 stride,
                             UInt32 vertexOffset);
}

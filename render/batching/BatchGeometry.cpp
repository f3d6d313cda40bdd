/*
 * Merges the geometry of several draws into shared vertex and index buffers, so that one call can
 * draw them. The functions keep nothing between calls: the caller passes the running index count
 * or base vertex and owns the buffers. No size is checked, so the destination must have room for
 * the extra strip indices as well.
 */
#include "render/batching/BatchGeometry.h"

#include <cstring>

#include "foundation/math/Matrix4x4.h"
#include "foundation/math/VertexKernels.h"
#include "gfx/device/BuiltinShaderParams.h"
#include "render/mesh/TransformVertices.h"

// Appending the strips 0 1 2 and 3 4 5 to an empty buffer gives 0 1 2 2, then 2 3 3 4 5 5, so
// indexCount goes from 0 to 4 to 10. One call can write count + 3 indices. As each strip is padded
// to an even length, the next one starts at an even position.
void AppendBatchIndices(UInt16* dest, int& indexCount, const UInt16* source, int count, bool strip)
{
    if (count <= 0)
        return;
    UInt16* out = dest + indexCount;
    if (strip && indexCount > 0)
    {
        *out++ = dest[indexCount - 1];
        *out++ = source[0];
    }
    std::memcpy(out, source, (size_t)count * sizeof(UInt16));
    out += count;
    if (strip && (count & 1))
    {
        *out = out[-1];
        ++out;
    }
    indexCount = (int)(out - dest);
}

int CopyIndicesWithBaseVertex(UInt16* dest, const void* sourceBase, int sourceByteOffset, int count,
                              int firstVertex, int baseVertex, bool strip)
{
    if (count <= 0)
        return 0;
    const UInt16* source =
        reinterpret_cast<const UInt16*>(static_cast<const UInt8*>(sourceBase) + sourceByteOffset);
    // The difference may be negative: with firstVertex 100 and baseVertex 40, index 105 becomes
    // 45. The results must fit in 16 bits, as the cast drops the rest.
    const int delta = baseVertex - firstVertex;
    UInt16* out = dest;
    // Only a strip that follows earlier geometry (base vertex above 0) needs the two joins.
    if (baseVertex != 0 && strip)
    {
        // Reads the index just before dest, so dest must point behind indices already written to
        // the same buffer.
        out[0] = dest[-1];
        out[1] = (UInt16)(source[0] + delta);
        out += 2;
    }
    for (int i = 0; i < count; ++i)
        *out++ = (UInt16)(source[i] + delta);
    if (strip && (count & 1))
    {
        *out = out[-1];
        ++out;
    }
    return (int)(out - dest);
}

int TransformBatchVertices(const Matrix4x4f& matrix, void* dest, const VertexData& vertices, int firstVertex,
                           int vertexCount, UInt32 channelMask)
{
    // The loop below looks slots up by channel number, so each channel under kShaderChannelCount
    // needs an entry here.
    StridedPointer* slots[kShaderChannelCount];
    TransformVertexSources sources;
    slots[kShaderChannelVertex] = &sources.position;
    slots[kShaderChannelNormal] = &sources.normal;
    slots[kShaderChannelColor] = &sources.color;
    slots[kShaderChannelTexCoord0] = &sources.uv;
    slots[kShaderChannelTexCoord1] = &sources.uv2;
    slots[kShaderChannelTangent] = &sources.tangent;
    bool otherStream = false;
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        const ChannelInfo& channel = vertices.channels[c];
        if (!(channelMask & (1u << c)) || !channel.IsValid())
            continue;
        const StreamInfo& stream = vertices.streams[channel.stream];
        // With stream offset 0, stride 32, firstVertex 10 and channel offset 12, the address is
        // 332 bytes into the data.
        slots[c]->address = vertices.GetDataPtr() + stream.offset + (size_t)stream.stride * firstVertex + channel.offset;
        slots[c]->stride = stream.stride;
        otherStream |= channel.stream != 0;
    }
    TransformVertices(sources, dest, matrix, vertexCount, otherStream);
    return vertexCount;
}

void AppendSpriteToBatch(UInt8* destVertices, UInt16* destIndices, const Matrix4x4f* matrix,
                         const SpriteGeometry& sprite, UInt32 color, int baseVertex)
{
    const int kSourceStride = 20;
    Matrix4x4f identity;
    identity.SetIdentity();
    const UInt8* begin = sprite.vertices;
    // The uv follows the 12 bytes of position. Written vertices take 24 bytes, not 20, because the
    // colour is added.
    TransformSpriteVertices(begin, begin + (size_t)sprite.vertexCount * kSourceStride, begin + 12,
                            matrix ? *matrix : identity, destVertices, kSourceStride, color);
    if (baseVertex == 0)
    {
        std::memcpy(destIndices, sprite.indices, (size_t)sprite.indexCount * sizeof(UInt16));
        return;
    }
    // The sums must stay within 65535, or the cast wraps them round to other vertices.
    for (int i = 0; i < sprite.indexCount; ++i)
        destIndices[i] = (UInt16)(sprite.indices[i] + baseVertex);
}

/*
 * Merges separate meshes into shared vertex and index buffers. Vertices are moved by the mesh's
 * matrix and packed in channel order, and indices are shifted to where those vertices now lie. The
 * caller owns the buffers, keeps the running counts and must provide enough room, as no capacity
 * is passed in. Strips are joined with repeated indices, and quads become pairs of triangles.
 */
#include "gfx/device/detail/BatchCopy.h"

#include <cstring>

#include "gfx/device/GfxDevice.h"

namespace gfx_detail
{
// Joining repeats the last index written and the first new one, and an odd strip has its last
// index doubled. Each strip thus begins at an even position, which keeps its winding: 0 1 2 then 3
// 4 5 6 gives 0 1 2 2 2 3 3 4 5 6.
void AppendBatchIndices(UInt16* dest, UInt32& indexCount, const UInt16* source, UInt32 count, bool strip)
{
    if (count == 0)
        return;
    UInt16* out = dest + indexCount;
    if (strip && indexCount > 0)
    {
        *out++ = dest[indexCount - 1];
        *out++ = source[0];
    }
    std::memcpy(out, source, count * sizeof(UInt16));
    out += count;
    if (strip && (count & 1u))
    {
        *out = out[-1];
        ++out;
    }
    indexCount = (UInt32)(out - dest);
}

// Here dest already points past the existing indices, so the join reads dest[-1], and the result
// is the number written, joining and padding included, not a new total.
UInt32 CopyBatchIndicesWithOffset(UInt16* dest, UInt32 existingIndices, const UInt16* source, UInt32 count,
                                  UInt32 firstVertex, UInt32 verticesSoFar, bool strip)
{
    if (count == 0)
        return 0;
    // Signed because the shift can go down: with firstVertex 100 and 40 vertices so far it is -60,
    // and index 103 becomes 43.
    const int delta = (int)verticesSoFar - (int)firstVertex;
    UInt16* out = dest;
    if (strip && existingIndices > 0)
    {
        *out = dest[-1];
        ++out;
        *out++ = (UInt16)(source[0] + delta);
    }
    for (UInt32 i = 0; i < count; ++i)
        *out++ = (UInt16)(source[i] + delta);
    if (strip && (count & 1u))
    {
        *out = out[-1];
        ++out;
    }
    return (UInt32)(out - dest);
}

void ExpandQuadIndices(const UInt16* source, UInt32 count, UInt16* dest)
{
    // The count is in indices, not quads. A tail shorter than four is dropped, so 10 indices give
    // two quads and 12 outputs.
    for (UInt32 q = 0; q + 4 <= count; q += 4)
    {
        const UInt16 a = source[q], b = source[q + 1], c = source[q + 2], d = source[q + 3];
        *dest++ = a;
        *dest++ = b;
        *dest++ = c;
        *dest++ = a;
        *dest++ = c;
        *dest++ = d;
    }
}

// The result tells whether the colours written are all opaque white. It is also true when the mask
// has no colour channel or there are no vertices.
bool CopyBatchVertices(UInt8* dest, const Matrix4x4f& matrix, const UInt8* const* sourceChannels,
                       const int* sourceStrides, int firstVertex, int count, UInt32 channelMask)
{
    // The channels to write, worked out once for the mesh rather than once a vertex: where each
    // reads from, its size and what is done to it.
    enum Kind : UInt8 { kZero, kPoint, kVector, kTangent, kColor, kCopy };
    struct Step
    {
        const UInt8* src;
        int stride;
        int size;
        Kind kind;
    };
    Step steps[kShaderChannelCount];
    int stepCount = 0;
    bool white = true;
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        if (!(channelMask & (1u << c)))
            continue;
        Step& step = steps[stepCount++];
        step.size = kDefaultChannelSizes[c];
        // A missing source gets stride 0 and a null pointer; its kZero step never reads through
        // it.
        step.stride = sourceChannels[c] ? sourceStrides[c] : 0;
        step.src = sourceChannels[c] ? sourceChannels[c] + (size_t)firstVertex * sourceStrides[c] : nullptr;
        if (!step.src)
        {
            step.kind = kZero;
            // A missing colour channel reads as zeros: not white (once there is a vertex).
            white &= c != kShaderChannelColor || count <= 0;
        }
        else if (c == kShaderChannelVertex)
            step.kind = kPoint;
        else if (c == kShaderChannelNormal)
            step.kind = kVector;
        else if (c == kShaderChannelTangent)
            step.kind = kTangent;
        else if (c == kShaderChannelColor)
            step.kind = kColor;
        else
            step.kind = kCopy;
        static_assert(kDefaultChannelSizes[kShaderChannelTexCoord0] == 8 && kDefaultChannelSizes[kShaderChannelTexCoord1] == 8,
                      "the copied channels are the texture coordinates, 8 bytes each");
    }
    // A missing source would have made its step kZero, so all three pointers are non-null here.
    if (stepCount == 3 && steps[0].kind == kPoint && steps[1].kind == kColor && steps[2].kind == kCopy)
    {
        // The sprite layout (position, colour, one set of texture coordinates): one pass a vertex
        // without the per-channel dispatch, the same arithmetic.
        const UInt8* position = steps[0].src;
        const UInt8* colour = steps[1].src;
        const UInt8* uv = steps[2].src;
        for (int v = 0; v < count; ++v)
        {
            float in[3];
            std::memcpy(in, position, sizeof(in));
            const Vector3f r = matrix.MultiplyPoint3(Vector3f(in[0], in[1], in[2]));
            const float out[3] = {r.x, r.y, r.z};
            std::memcpy(dest, out, sizeof(out));
            std::memcpy(dest + 12, colour, 4);
            // The AND of the four bytes is 255 only when each is 255; a single 254 makes the
            // result false for good.
            white &= (colour[0] & colour[1] & colour[2] & colour[3]) == 255;
            std::memcpy(dest + 16, uv, 8);
            dest += 24;
            position += steps[0].stride;
            colour += steps[1].stride;
            uv += steps[2].stride;
        }
        return white;
    }
    for (int v = 0; v < count; ++v)
    {
        for (int i = 0; i < stepCount; ++i)
        {
            const Step& step = steps[i];
            const UInt8* src = step.src + (size_t)v * step.stride;
            switch (step.kind)
            {
                case kZero:
                    std::memset(dest, 0, (size_t)step.size);
                    break;
                case kPoint:
                case kVector:
                case kTangent:
                {
                    float in[3];
                    std::memcpy(in, src, sizeof(in));
                    const Vector3f p(in[0], in[1], in[2]);
                    const Vector3f r = step.kind == kPoint ? matrix.MultiplyPoint3(p) : matrix.MultiplyVector3(p);
                    const float out[3] = {r.x, r.y, r.z};
                    std::memcpy(dest, out, sizeof(out));
                    // The matrix applies to the first three components; the tangent's fourth is
                    // carried over unchanged.
                    if (step.kind == kTangent)
                        std::memcpy(dest + 12, src + 12, 4);
                    break;
                }
                case kColor:
                    std::memcpy(dest, src, 4);
                    white &= (src[0] & src[1] & src[2] & src[3]) == 255;
                    break;
                case kCopy:  // the texture coordinates: 8 bytes, a move, not a call
                    std::memcpy(dest, src, 8);
                    break;
            }
            dest += step.size;
        }
    }
    return white;
}

void CopyBatchSpriteGeometry(UInt8* destVertices, UInt16* destIndices, const Matrix4x4f& matrix,
                             const SpriteGeometryRange& geometry, UInt32 channelMask, UInt32 stride,
                             UInt32 vertexOffset)
{
    // The source must already be interleaved with the destination's channels and stride. The whole
    // block is copied first, then the position at the start of each vertex is rewritten in place.
    std::memcpy(destVertices, geometry.vertices, (size_t)geometry.vertexCount * stride);
    if (channelMask & (1u << kShaderChannelVertex))
    {
        for (int v = 0; v < geometry.vertexCount; ++v)
        {
            UInt8* p = destVertices + (size_t)v * stride;
            float in[3];
            std::memcpy(in, p, sizeof(in));
            Vector3f r = matrix.MultiplyPoint3(Vector3f(in[0], in[1], in[2]));
            float out[3] = {r.x, r.y, r.z};
            std::memcpy(p, out, sizeof(out));
        }
    }
    // With a vertexOffset of 40, index 3 becomes 43; sums must stay below 65536 to fit the 16-bit
    // output.
    for (int i = 0; i < geometry.indexCount; ++i)
        destIndices[i] = (UInt16)(geometry.indices[i] + vertexOffset);
}
}

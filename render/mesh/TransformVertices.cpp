/*
 * Moves a mesh's vertices into world space and packs them tightly into one output buffer.
 * TransformVertices works out the output stride and the direction scale, then takes one of two
 * routes. If FitsKernels accepts the source layout, a kernel picked from a table handles the whole
 * vertex range and a second pass rescales the directions; otherwise a loop gathers each vertex
 * channel by channel. Both routes write position, normal, colour, uv, uv2, tangent in that order,
 * so the stride from OutputStride holds for either.
 */
#include "render/mesh/TransformVertices.h"

#include <cmath>
#include <cstring>

#include "foundation/math/Matrix4x4.h"
#include "foundation/math/VertexKernels.h"

namespace
{
// 1 / the length of the matrix's first column, or 1 when that length is not above 1e-6.
float DirectionScale(const Matrix4x4f& m)
{
    const float length = std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]);
    // A uniform scale of 2 gives length 2 and factor 0.5, so unit normals keep unit length. The
    // bound prevents a division by zero when the first column has collapsed.
    return length > 1e-6f ? 1.0f / length : 1.0f;
}

// col0·x + col1·y + col2·z, in the kernels' order of operations.
void TransformDirectionInto(const Matrix4x4f& m, const float* in, float scale, float* out)
{
    const float x = in[0], y = in[1], z = in[2];
    out[0] = (m[0] * x + m[4] * y + m[8] * z) * scale;
    out[1] = (m[1] * x + m[5] * y + m[9] * z) * scale;
    out[2] = (m[2] * x + m[6] * y + m[10] * z) * scale;
}

// With all six channels present this is 12 + 12 + 4 + 8 + 8 + 16 = 60 bytes. The sizes must match
// what both routes of TransformVertices write.
int OutputStride(const TransformVertexSources& s)
{
    return 12 + (s.normal.address ? 12 : 0) + (s.color.address ? 4 : 0) + (s.uv.address ? 8 : 0) +
           (s.uv2.address ? 8 : 0) + (s.tangent.address ? 16 : 0);
}

// The kernels read the normal right after the position and the copied words back to back from the
// first extra channel, every channel with the position's stride.
bool FitsKernels(const TransformVertexSources& s, const UInt8*& copyFrom, int& copyBytes)
{
    // After a false result copyFrom and copyBytes may be partly filled, so the caller uses them
    // only after true.
    const UInt8* base = s.position.address;
    const UInt8 stride = s.position.stride;
    const UInt8* next = base + 12;
    if (s.normal.address)
    {
        if (s.normal.address != next || s.normal.stride != stride)
            return false;
        next += 12;
    }
    else if (s.tangent.address)
        return false;  // the tangent kernels need normals
    copyFrom = nullptr;
    copyBytes = 0;
    const StridedPointer* extras[3] = {&s.color, &s.uv, &s.uv2};
    const int sizes[3] = {4, 8, 8};
    bool ended = false;
    for (int k = 0; k < 3; ++k)
    {
        if (!extras[k]->address)
        {
            // A missing channel closes the run only once the run has started: uv and uv2 without
            // colour still pass, with 16 bytes to copy.
            ended = copyFrom != nullptr;
            continue;
        }
        if (ended || extras[k]->stride != stride)
            return false;  // a gap (colour and uv2 without uv), or another stream
        if (!copyFrom)
            copyFrom = extras[k]->address;
        else if (extras[k]->address != copyFrom + copyBytes)
            return false;
        copyBytes += sizes[k];
    }
    if (copyFrom && s.normal.address && copyFrom < next)
        return false;
    if (s.tangent.address && s.tangent.stride != stride)
        return false;
    return true;
}
}  // namespace

int TransformVertices(const TransformVertexSources& s, void* out, const Matrix4x4f& m, int count, bool general)
{
    const int outStride = OutputStride(s);
    // Nothing is written here, yet the stride is still valid for the caller.
    if (count <= 0 || !s.position.address)
        return outStride;
    const float scale = DirectionScale(m);
    const UInt8* copyFrom = nullptr;
    int copyBytes = 0;
    if (!general && FitsKernels(s, copyFrom, copyBytes))
    {
        const int set = !s.normal.address ? kKernelPosition : s.tangent.address ? kKernelPositionNormalTangent : kKernelPositionNormal;
        const UInt8* begin = s.position.address;
        const UInt8* end = begin + (size_t)count * s.position.stride;
        // Each channel set has six table entries, chosen by the number of 4-byte words copied.
        // Colour and uv are 12 bytes, hence entry 3 of the set. With nothing to copy, begin stands
        // in for the null copyFrom.
        TransformVertexKernelTable[6 * set + copyBytes / 4](begin, end, copyFrom ? copyFrom : begin, m, out,
                                                            s.position.stride, s.tangent.address);
        if (s.normal.address && scale != 1.0f)
        {
            // The kernels transform directions by the plain 3×3 part: bring them to the scaled one.
            UInt8* o = static_cast<UInt8*>(out);
            // The tangent follows position, normal and the copied words: with colour and uv it
            // sits at 24 + 12 = 36, and its 16 bytes end at the stride of 52.
            const int tangentAt = 24 + copyBytes;
            for (int v = 0; v < count; ++v, o += outStride)
            {
                float* n = reinterpret_cast<float*>(o + 12);
                n[0] *= scale, n[1] *= scale, n[2] *= scale;
                if (s.tangent.address)
                {
                    float* t = reinterpret_cast<float*>(o + tangentAt);
                    t[0] *= scale, t[1] *= scale, t[2] *= scale;
                }
            }
        }
        return outStride;
    }
    // Per vertex (the scale is applied after the 3×3 product, like the kernel path above).
    UInt8* o = static_cast<UInt8*>(out);
    for (int v = 0; v < count; ++v)
    {
        const float* p = reinterpret_cast<const float*>(s.position.address + (size_t)v * s.position.stride);
        float q[3] = {m[0] * p[0] + m[4] * p[1] + m[8] * p[2] + m[12], m[1] * p[0] + m[5] * p[1] + m[9] * p[2] + m[13],
                      m[2] * p[0] + m[6] * p[1] + m[10] * p[2] + m[14]};
        std::memcpy(o, q, 12);
        o += 12;
        if (s.normal.address)
        {
            float n[3];
            // Passing 1 and scaling afterwards keeps the rounding the same as on the kernel route,
            // which also multiplies finished products.
            TransformDirectionInto(m, reinterpret_cast<const float*>(s.normal.address + (size_t)v * s.normal.stride), 1.0f, n);
            if (scale != 1.0f)
                n[0] *= scale, n[1] *= scale, n[2] *= scale;
            std::memcpy(o, n, 12);
            o += 12;
        }
        const StridedPointer* extras[3] = {&s.color, &s.uv, &s.uv2};
        const int sizes[3] = {4, 8, 8};
        for (int k = 0; k < 3; ++k)
            if (extras[k]->address)
            {
                std::memcpy(o, extras[k]->address + (size_t)v * extras[k]->stride, (size_t)sizes[k]);
                o += sizes[k];
            }
        if (s.tangent.address)
        {
            const float* t = reinterpret_cast<const float*>(s.tangent.address + (size_t)v * s.tangent.stride);
            float d[4];
            TransformDirectionInto(m, t, 1.0f, d);
            if (scale != 1.0f)
                d[0] *= scale, d[1] *= scale, d[2] *= scale;
            // w is not part of the direction, so neither the matrix nor the scale touches it.
            d[3] = t[3];
            std::memcpy(o, d, 16);
            o += 16;
        }
    }
    return outStride;
}

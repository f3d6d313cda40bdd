// The portable forms of the vertex and matrix kernels. They define the results: the vector forms
// perform the same multiplications and additions in the same order, so both give the same bits.

#include <cstring>

#include "foundation/math/Matrix4x4.h"
#include "foundation/math/VertexKernels.h"

namespace scalar
{
namespace
{
// out = c0·v.x + c1·v.y + c2·v.z (+ c3 for a point), summed left to right.
inline void TransformPoint(const float* m, const float* v, float* out)
{
    // Matrices are stored by column, so m[4 + r] is row r of the second column. Row 3 is never
    // computed and nothing is divided by w. With an identity matrix whose m[12] is 5, v = (1, 2,
    // 3) gives out[0] = 1 + 0 + 0 + 5 = 6. out must not overlap v: out[0] is written before rows 1
    // and 2 read v[0].
    for (int r = 0; r < 3; ++r)
        out[r] = ((m[r] * v[0] + m[4 + r] * v[1]) + m[8 + r] * v[2]) + m[12 + r];
}

// The fourth column is left out, so translation does not move a direction. The result is not
// renormalised: a matrix scaling by 2 turns (0, 0, 1) into (0, 0, 2).
inline void TransformDirection(const float* m, const float* v, float* out)
{
    for (int r = 0; r < 3; ++r)
        out[r] = (m[r] * v[0] + m[4 + r] * v[1]) + m[8 + r] * v[2];
}

// Reads the influence record of one vertex, returns the blended matrix (the palette entry itself
// for one bone) and advances the record pointer.
template <int Bones>
inline const float* BlendBones(const Matrix4x4f* palette, const unsigned char*& influence, float* blended)
{
    if constexpr (Bones == 1)
    {
        // A one-bone record is a bare index with no weight. It is copied out bytewise because the
        // record pointer carries no alignment promise.
        int32_t index;
        std::memcpy(&index, influence, sizeof(index));
        influence += sizeof(int32_t);
        // The result points into the palette and blended stays unwritten, so callers must use the
        // returned pointer and not their buffer.
        return palette[index].m_Data;
    }
    else if constexpr (Bones == 2)
    {
        BoneInfluence2 b;
        std::memcpy(&b, influence, sizeof(b));
        influence += sizeof(BoneInfluence2);
        const float* m0 = palette[b.boneIndex[0]].m_Data;
        const float* m1 = palette[b.boneIndex[1]].m_Data;
        // Weights are used as stored, without normalising. Weights 0.25 and 0.75 on elements 4 and
        // 8 give 1 + 6 = 7.
        for (int i = 0; i < 16; ++i)
            blended[i] = b.weight[0] * m0[i] + b.weight[1] * m1[i];
        return blended;
    }
    else
    {
        // Without this check any other bone count would compile here and be read as a four-bone
        // record.
        static_assert(Bones == 4, "skinning uses 1, 2 or 4 bones per vertex");
        BoneInfluence b;
        std::memcpy(&b, influence, sizeof(b));
        influence += sizeof(BoneInfluence);
        const float* m0 = palette[b.boneIndex[0]].m_Data;
        const float* m1 = palette[b.boneIndex[1]].m_Data;
        const float* m2 = palette[b.boneIndex[2]].m_Data;
        const float* m3 = palette[b.boneIndex[3]].m_Data;
        // Float addition is not associative, so regrouping these sums could change the last bits.
        // A bone of weight zero is still read, so its index must be a valid palette entry too.
        for (int i = 0; i < 16; ++i)
            blended[i] = ((b.weight[0] * m0[i] + b.weight[1] * m1[i]) + b.weight[2] * m2[i]) + b.weight[3] * m3[i];
        return blended;
    }
}

inline void Multiply(const float* lhs, const float* rhs, float* out)
{
    // The product is built aside so that out may be lhs or rhs.
    float result[16];
    // Column c of the result is lhs applied to column c of rhs. For c = 1, r = 2: result[6] =
    // lhs[2]·rhs[4] + lhs[6]·rhs[5] + lhs[10]·rhs[6] + lhs[14]·rhs[7].
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            result[c * 4 + r] = ((lhs[r] * rhs[c * 4 + 0] + lhs[4 + r] * rhs[c * 4 + 1]) + lhs[8 + r] * rhs[c * 4 + 2]) +
                                lhs[12 + r] * rhs[c * 4 + 3];
    std::memcpy(out, result, sizeof(result));
}
}  // namespace

void CopyMatrix4x4(const Matrix4x4f* source, Matrix4x4f* destination)
{
    std::memmove(destination->m_Data, source->m_Data, sizeof(float) * 16);
}

void TransposeMatrix4x4(const Matrix4x4f* source, Matrix4x4f* destination)
{
    // Transposing in place needs the temporary: element 1 takes element 4 and the reverse, so a
    // direct write would lose one of them.
    float result[16];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            result[r * 4 + c] = source->m_Data[c * 4 + r];
    std::memcpy(destination->m_Data, result, sizeof(result));
}

void MultiplyMatrices4x4(const Matrix4x4f* lhs, const Matrix4x4f* rhs, Matrix4x4f* out)
{
    Multiply(lhs->m_Data, rhs->m_Data, out->m_Data);
}

void MultiplyMatrixArray4x4(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out, int count)
{
    // out may be a or b itself, since each product is finished before it is stored. A count of
    // zero or less does nothing.
    for (int i = 0; i < count; ++i)
        Multiply(a[i].m_Data, b[i].m_Data, out[i].m_Data);
}

void MultiplyMatrixArrayWithBase(const Matrix4x4f* base, const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out,
                                 int count)
{
    // Computes base·(a·b), in that grouping, which the matching bits depend on. base is read again
    // for every element, so an output that overwrites it would change the later products.
    for (int i = 0; i < count; ++i)
    {
        float t[16];
        Multiply(a[i].m_Data, b[i].m_Data, t);
        Multiply(base->m_Data, t, out[i].m_Data);
    }
}

template <int Bones, int Channels>
void SkinKernel(const Matrix4x4f* palette, const void* inBegin, const void* inEnd, const void* influences, void* out)
{
    // Floats per vertex, tightly packed: position 3, normal 3, tangent 4, hence 3, 6 or 10.
    constexpr int kFloats = Channels == kKernelPosition ? 3 : Channels == kKernelPositionNormal ? 6 : 10;
    const float* in = (const float*)inBegin;
    const float* end = (const float*)inEnd;
    const unsigned char* influence = (const unsigned char*)influences;
    float* o = (float*)out;

    // Only the input range sets the vertex count; influences must hold one record per vertex,
    // which BlendBones steps through.
    for (; in < end; in += kFloats, o += kFloats)
    {
        float blended[16];
        const float* m = BlendBones<Bones>(palette, influence, blended);
        float v[kFloats];
        std::memcpy(v, in, sizeof(v));  // the output may be the input
        TransformPoint(m, v, o);
        if constexpr (Channels >= kKernelPositionNormal)
            TransformDirection(m, v + 3, o + 3);
        if constexpr (Channels == kKernelPositionNormalTangent)
        {
            TransformDirection(m, v + 6, o + 6);
            // The tangent's fourth component is carried over untransformed.
            o[9] = v[9];
        }
    }
}

// Input is strided, output is packed in the order position, normal, copied bytes, tangent. With
// all channels and CopyBytes 8 a vertex takes 12 + 12 + 8 + 16 = 48 bytes. The copy and tangent
// pointers advance by the same inStride as the positions, and each is read only when its channel
// is compiled in. inStride must be positive or the loop would not end.
template <int Channels, int CopyBytes>
void TransformVertexKernel(const void* inBegin, const void* inEnd, const void* copySrc, const Matrix4x4f& matrix,
                           void* out, int inStride, const void* tangentSrc)
{
    const float* m = matrix.m_Data;
    const unsigned char* in = (const unsigned char*)inBegin;
    const unsigned char* end = (const unsigned char*)inEnd;
    const unsigned char* copy = (const unsigned char*)copySrc;
    const unsigned char* tangent = (const unsigned char*)tangentSrc;
    unsigned char* o = (unsigned char*)out;

    for (; in < end; in += inStride)
    {
        float v[6];
        float r[4];
        // The normal must directly follow the position in the input. Without normals only 12 bytes
        // are read, and v[3] to v[5] stay unset and unused.
        std::memcpy(v, in, Channels >= kKernelPositionNormal ? 24 : 12);
        TransformPoint(m, v, r);
        std::memcpy(o, r, 12);
        o += 12;
        if constexpr (Channels >= kKernelPositionNormal)
        {
            TransformDirection(m, v + 3, r);
            std::memcpy(o, r, 12);
            o += 12;
        }
        if constexpr (CopyBytes > 0)
        {
            std::memcpy(o, copy, CopyBytes);
            o += CopyBytes;
            copy += inStride;
        }
        if constexpr (Channels == kKernelPositionNormalTangent)
        {
            float t[4];
            std::memcpy(t, tangent, sizeof(t));
            TransformDirection(m, t, r);
            r[3] = t[3];
            std::memcpy(o, r, 16);
            o += 16;
            tangent += inStride;
        }
    }
}

// Each output vertex is 24 bytes: position at 0, the one shared colour at 12, texture coordinates
// at 16.
void TransformSpriteVertices(const void* inBegin, const void* inEnd, const void* uvSrc, const Matrix4x4f& matrix,
                             void* out, int inStride, uint32_t color)
{
    const float* m = matrix.m_Data;
    const unsigned char* in = (const unsigned char*)inBegin;
    const unsigned char* end = (const unsigned char*)inEnd;
    const unsigned char* uv = (const unsigned char*)uvSrc;
    unsigned char* o = (unsigned char*)out;

    for (; in < end; in += inStride, uv += inStride, o += 24)
    {
        float p[3], r[3];
        std::memcpy(p, in, sizeof(p));
        TransformPoint(m, p, r);
        std::memcpy(o, r, 12);
        std::memcpy(o + 12, &color, 4);
        std::memmove(o + 16, uv, 8);
    }
}

#include "foundation/math/detail/VertexKernelInstances.h"
}  // namespace scalar

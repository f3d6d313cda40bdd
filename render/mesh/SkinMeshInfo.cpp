/*
 * Deforms mesh vertices on the CPU as described by a SkinMeshInfo record. DeformSkinnedMesh drives
 * the work: blend shapes are added into a temporary copy, that copy stands in for the input, and
 * skinning then writes the output through the vector kernels or, when the layout does not suit
 * them, through the portable templates. The record's matrices and weights share one block that has
 * to be allocated after the counts are set and released when the work is done.
 * CalculateSmoothNormals stands apart and needs no record.
 */
#include "render/mesh/SkinMeshInfo.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "foundation/Memory.h"
#include "foundation/math/VertexKernels.h"
#include "render/mesh/Mesh.h"

// Zeroes the pointers without freeing anything, so a record that holds a block needs
// ReleaseBuffers first. It also readies records placed in raw memory, where no constructor has
// run.
void SkinMeshInfo::Clear() { std::memset(static_cast<void*>(this), 0, sizeof(*this)); }

void SkinMeshInfo::AllocateBuffers()
{
    // Negative counts are taken as 0. For 50 bones and 10 weights this is 10 * 4 + 50 * 64 = 3240
    // bytes.
    const size_t size = (size_t)std::max(blendshapeCount, 0) * sizeof(float) +
                        (size_t)std::max(boneCount, 0) * sizeof(Matrix4x4f);
    // A block from an earlier call is forgotten here, not freed; release it before allocating
    // again.
    block = nullptr;
    cachedPose = nullptr;
    blendshapeWeights = nullptr;
    if (size == 0)
        return;
    block = QUARN_MALLOC_ALIGNED(kMemTempAlloc, size, 64);
    UInt8* bytes = static_cast<UInt8*>(block);
    if (boneCount > 0)
        cachedPose = reinterpret_cast<Matrix4x4f*>(bytes);
    // The weights follow the matrices, so the matrices get the 64-byte alignment of the block
    // while the floats need only their own.
    if (blendshapeCount > 0)
        blendshapeWeights = reinterpret_cast<float*>(bytes + (size_t)std::max(boneCount, 0) * sizeof(Matrix4x4f));
}

void SkinMeshInfo::ReleaseBuffers()
{
    // Calling this twice is harmless, because the first call leaves a null block behind.
    if (block != nullptr)
        QUARN_FREE(kMemTempAlloc, block);
    block = nullptr;
    cachedPose = nullptr;
    blendshapeWeights = nullptr;
}

// ----- Blend shapes

void ApplyBlendShapeOffsetsPNT(const BlendShapeVertex* records, int count, float weight, int normalOffset,
                               int tangentOffset, int stride, uint8_t* dst)
{
    for (int i = 0; i < count; ++i)
    {
        const BlendShapeVertex& r = records[i];
        // The records are sparse: each names the vertex it moves, and several records for one
        // vertex add up. The index is not checked against the vertex count here.
        uint8_t* p = dst + (size_t)r.index * stride;
        Vector3f& position = *reinterpret_cast<Vector3f*>(p);
        Vector3f& normal = *reinterpret_cast<Vector3f*>(p + normalOffset);
        // Only the first three floats of the tangent change; its fourth stays as copied from the
        // input.
        Vector3f& tangent = *reinterpret_cast<Vector3f*>(p + tangentOffset);
        position = position + r.vertex * weight;
        normal = normal + r.normal * weight;
        tangent = tangent + r.tangent * weight;
    }
}

void ApplyBlendShapeOffsetsPN(const BlendShapeVertex* records, int count, float weight, int normalOffset, int stride,
                              uint8_t* dst)
{
    for (int i = 0; i < count; ++i)
    {
        const BlendShapeVertex& r = records[i];
        uint8_t* p = dst + (size_t)r.index * stride;
        Vector3f& position = *reinterpret_cast<Vector3f*>(p);
        Vector3f& normal = *reinterpret_cast<Vector3f*>(p + normalOffset);
        position = position + r.vertex * weight;
        normal = normal + r.normal * weight;
    }
}

void ApplyBlendShapeOffsetsP(const BlendShapeVertex* records, int count, float weight, int stride, uint8_t* dst)
{
    for (int i = 0; i < count; ++i)
    {
        const BlendShapeVertex& r = records[i];
        Vector3f& position = *reinterpret_cast<Vector3f*>(dst + (size_t)r.index * stride);
        position = position + r.vertex * weight;
    }
}

void ApplyBlendShapeFrame(const MeshBlendShape& shape, const BlendShapeData& data, float weight,
                          const SkinMeshInfo& info, uint8_t* dst)
{
    // This also drops the lower frame of a pair when its share is 0 or negative, as happens for a
    // weight at or beyond the last full weight.
    if (weight <= 0.0001f)
        return;
    weight = std::min(weight, 1.0f);
    // A loaded mesh's frames were checked against its vertex list; a frame outside it adds nothing.
    if ((size_t)shape.firstVertex + shape.vertexCount > data.vertices.size())
        return;
    const BlendShapeVertex* records = data.vertices.data() + shape.firstVertex;
    const int count = (int)shape.vertexCount;
    // The richest form that both the stream and the shape support is used. A shape with tangents
    // but no normals moves positions only.
    if (info.hasNormals && info.hasTangents && shape.hasNormals && shape.hasTangents)
        ApplyBlendShapeOffsetsPNT(records, count, weight, info.normalOffset, info.tangentOffset, info.inStride, dst);
    else if (info.hasNormals && shape.hasNormals)
        ApplyBlendShapeOffsetsPN(records, count, weight, info.normalOffset, info.inStride, dst);
    else
        ApplyBlendShapeOffsetsP(records, count, weight, info.inStride, dst);
}

void ApplyBlendShapes(const SkinMeshInfo& info, uint8_t* dst)
{
    // The whole input is copied first because the records touch only some of the vertices. dst
    // must hold vertexCount * inStride bytes and not overlap the input.
    std::memcpy(dst, info.input, (size_t)info.vertexCount * info.inStride);
    const BlendShapeData& data = *info.blendshapes;
    const int channelCount = std::min(info.blendshapeCount, (int)data.channels.size());
    for (int c = 0; c < channelCount; ++c)
    {
        const float w = info.blendshapeWeights[c];
        // Written as a negated comparison so that a weight that is not a number is skipped too.
        if (!(w > 0.0001f))
            continue;
        const MeshBlendShapeChannel& channel = data.channels[c];
        const int f = channel.frameIndex, n = channel.frameCount;
        if (n <= 0 || f < 0 || (size_t)f + n > data.shapes.size() || (size_t)f + n > data.fullWeights.size())
            continue;
        const float* full = data.fullWeights.data() + f;
        // Below the first full weight the first frame is scaled from the undeformed shape: weight
        // 25 with a full weight of 50 applies half of it. A lone frame whose full weight is 0
        // gives infinity, which ApplyBlendShapeFrame clamps to 1.
        if (w < full[0] || n == 1)
        {
            ApplyBlendShapeFrame(data.shapes[f], data, w / full[0], info, dst);
            continue;
        }
        int k = 1;
        // The search stops at the last frame, so larger weights stay in the last pair. With full
        // weights 50 and 100, weight 75 gives t = 0.5; weight 120 gives t = 1.4, which is clamped
        // to 1 while the lower frame's -0.4 is dropped.
        while (k < n - 1 && !(w <= full[k]))
            ++k;
        // Two frames of the same full weight would divide by zero: the upper frame takes it all.
        const float span = full[k] - full[k - 1];
        const float t = span != 0.0f ? (w - full[k - 1]) / span : 1.0f;
        ApplyBlendShapeFrame(data.shapes[f + k - 1], data, 1.0f - t, info, dst);
        ApplyBlendShapeFrame(data.shapes[f + k], data, t, info, dst);
    }
}

// ----- Skinning

namespace
{
// The blended matrix of one vertex (element by element over all sixteen values).
template <int Bones>
inline void BlendMatrix(const SkinMeshInfo& info, int vertex, Matrix4x4f& out)
{
    // Bones decides how the influences pointer is read, so it has to match the array stored in the
    // record. Bone indices are used unchecked, and weights are not rescaled to sum to 1.
    const Matrix4x4f* m = info.cachedPose;
    if constexpr (Bones == 1)
    {
        out = m[static_cast<const int32_t*>(info.influences)[vertex]];
    }
    else if constexpr (Bones == 2)
    {
        const BoneInfluence2& b = static_cast<const BoneInfluence2*>(info.influences)[vertex];
        const float* a0 = m[b.boneIndex[0]].m_Data;
        const float* a1 = m[b.boneIndex[1]].m_Data;
        for (int e = 0; e < 16; ++e)
            out.m_Data[e] = a0[e] * b.weight[0] + a1[e] * b.weight[1];
    }
    else
    {
        const BoneInfluence& b = static_cast<const BoneInfluence*>(info.influences)[vertex];
        const float* a0 = m[b.boneIndex[0]].m_Data;
        const float* a1 = m[b.boneIndex[1]].m_Data;
        const float* a2 = m[b.boneIndex[2]].m_Data;
        const float* a3 = m[b.boneIndex[3]].m_Data;
        for (int e = 0; e < 16; ++e)
            out.m_Data[e] = a0[e] * b.weight[0] + a1[e] * b.weight[1] + a2[e] * b.weight[2] + a3[e] * b.weight[3];
    }
}

inline Vector3f TransformPoint(const Matrix4x4f& s, const Vector3f& v)
{
    // Matrices are stored by column, with the translation in elements 12 to 14. The bottom row is
    // taken as (0, 0, 0, 1), so there is no division by w.
    const float* d = s.m_Data;
    return Vector3f(d[0] * v.x + d[4] * v.y + d[8] * v.z + d[12], d[1] * v.x + d[5] * v.y + d[9] * v.z + d[13],
                    d[2] * v.x + d[6] * v.y + d[10] * v.z + d[14]);
}

inline Vector3f TransformDirection(const Matrix4x4f& s, const Vector3f& v)
{
    // Directions leave out the translation. The result is not brought back to unit length.
    const float* d = s.m_Data;
    return Vector3f(d[0] * v.x + d[4] * v.y + d[8] * v.z, d[1] * v.x + d[5] * v.y + d[9] * v.z,
                    d[2] * v.x + d[6] * v.y + d[10] * v.z);
}
}  // namespace

template <int Bones, int Channels>
void SkinVertices(const SkinMeshInfo& info)
{
    const uint8_t* in = static_cast<const uint8_t*>(info.input);
    uint8_t* out = static_cast<uint8_t*>(info.output);
    Matrix4x4f s;
    for (int i = 0; i < info.vertexCount; ++i)
    {
        const uint8_t* src = in + (size_t)i * info.inStride;
        uint8_t* dst = out + (size_t)i * info.outStride;
        BlendMatrix<Bones>(info, i, s);
        Vector3f position;
        // Each value is loaded into a local before it is written, so this path also works in place
        // when both strides are equal. Bytes outside the chosen channels are not copied to the
        // output.
        std::memcpy(&position, src, sizeof(position));
        position = TransformPoint(s, position);
        if constexpr (Channels >= 1)
        {
            Vector3f normal;
            std::memcpy(&normal, src + info.normalOffset, sizeof(normal));
            normal = TransformDirection(s, normal);
            std::memcpy(dst + info.normalOffset, &normal, sizeof(normal));
        }
        if constexpr (Channels == 2)
        {
            float tangent[4];
            std::memcpy(tangent, src + info.tangentOffset, sizeof(tangent));
            const Vector3f t = TransformDirection(s, Vector3f(tangent[0], tangent[1], tangent[2]));
            // The fourth component holds the handedness of the tangent frame, not a direction, so
            // it passes through unchanged.
            const float w = tangent[3];
            const float written[4] = {t.x, t.y, t.z, w};
            std::memcpy(dst + info.tangentOffset, written, sizeof(written));
        }
        std::memcpy(dst, &position, sizeof(position));
    }
}

// The template body is visible only in this source file, so each combination that others link
// against has to be instantiated here.
template void SkinVertices<1, 0>(const SkinMeshInfo&);
template void SkinVertices<1, 1>(const SkinMeshInfo&);
template void SkinVertices<1, 2>(const SkinMeshInfo&);
template void SkinVertices<2, 0>(const SkinMeshInfo&);
template void SkinVertices<2, 1>(const SkinMeshInfo&);
template void SkinVertices<2, 2>(const SkinMeshInfo&);
template void SkinVertices<4, 0>(const SkinMeshInfo&);
template void SkinVertices<4, 1>(const SkinMeshInfo&);
template void SkinVertices<4, 2>(const SkinMeshInfo&);

namespace
{
int ChannelSet(const SkinMeshInfo& info)
{
    // Tangents count only together with normals; without normals just the positions are skinned.
    if (!info.hasNormals)
        return kKernelPosition;
    return info.hasTangents ? kKernelPositionNormalTangent : kKernelPositionNormal;
}

template <int Bones>
void GenericFor(const SkinMeshInfo& info, int channels)
{
    switch (channels)
    {
        case kKernelPosition: SkinVertices<Bones, 0>(info); break;
        case kKernelPositionNormal: SkinVertices<Bones, 1>(info); break;
        default: SkinVertices<Bones, 2>(info); break;
    }
}

template <int Bones>
void VectorFor(const SkinMeshInfo& info, int channels)
{
    const uint8_t* begin = static_cast<const uint8_t*>(info.input);
    // The kernels take the input as a begin and end pointer, not as a vertex count.
    const uint8_t* end = begin + (size_t)info.vertexCount * info.inStride;
    switch (channels)
    {
        case kKernelPosition:
            SkinKernel<Bones, kKernelPosition>(info.cachedPose, begin, end, info.influences, info.output);
            break;
        case kKernelPositionNormal:
            SkinKernel<Bones, kKernelPositionNormal>(info.cachedPose, begin, end, info.influences, info.output);
            break;
        default:
            SkinKernel<Bones, kKernelPositionNormalTangent>(info.cachedPose, begin, end, info.influences, info.output);
            break;
    }
}
}  // namespace

void SkinMeshGeneric(const SkinMeshInfo& info)
{
    if (info.vertexCount <= 0)
        return;
    const int channels = ChannelSet(info);
    switch (info.bonesPerVertex)
    {
        case 1: GenericFor<1>(info, channels); break;
        case 2: GenericFor<2>(info, channels); break;
        case 4: GenericFor<4>(info, channels); break;
        default: break;
    }
}

bool SkinMeshVectorized(const SkinMeshInfo& info)
{
    if (info.hasTangents && !info.hasNormals)
        return false;
    const int channels = ChannelSet(info);
    // The vector kernels read and write the packed first stream of a skinned mesh only.
    static const int kPackedStride[3] = {12, 24, 40};
    // The channel set doubles as the index: 3 floats make 12 bytes, 6 make 24 and 10 make 40.
    const int stride = kPackedStride[channels];
    if (info.inStride != stride || info.outStride != stride || (info.hasNormals && info.normalOffset != 12) ||
        (info.hasTangents && info.tangentOffset != 24))
        return false;
    // An empty mesh counts as handled, so the caller does not fall back to the portable path.
    if (info.vertexCount <= 0)
        return true;
    const char* matrices = reinterpret_cast<const char*>(info.cachedPose);
    // Prefetching stops after 4096 bytes, the size of 64 matrices, and never goes past the bones
    // in use.
    const size_t matrixBytes = std::min((size_t)std::max(info.boneCount, 0) * sizeof(Matrix4x4f), (size_t)4096);
    for (size_t at = 0; at < matrixBytes; at += 32)
        __builtin_prefetch(matrices + at);
    const char* vertices = static_cast<const char*>(info.input) + info.inStride;
    // The loop starts at the second vertex, so one vertex less remains to be covered.
    const size_t vertexBytes = std::min((size_t)(info.vertexCount - 1) * info.inStride, (size_t)512);
    for (size_t at = 0; at < vertexBytes; at += 32)
        __builtin_prefetch(vertices + at);
    switch (info.bonesPerVertex)
    {
        case 1: VectorFor<1>(info, channels); break;
        case 2: VectorFor<2>(info, channels); break;
        case 4: VectorFor<4>(info, channels); break;
        default: break;
    }
    return true;
}

void DeformSkinnedMesh(SkinMeshInfo& info)
{
    const size_t bytes = (size_t)std::max(info.vertexCount, 0) * std::max(info.inStride, 0);
    if (info.boneCount == 0 && info.blendshapeCount == 0)
    {
        // memmove allows the output to overlap the input; the later copies come from a separate
        // temporary buffer and need no such care.
        if (bytes != 0)
            std::memmove(info.output, info.input, bytes);
        return;
    }
    void* blended = nullptr;
    // The record's input is replaced for the duration of skinning and has to be put back, since
    // the temporary copy is freed before returning.
    const void* originalInput = info.input;
    if (info.blendshapeCount > 0 && info.blendshapes != nullptr && info.blendshapeWeights != nullptr)
    {
        blended = QUARN_MALLOC_ALIGNED(kMemTempAlloc, bytes != 0 ? bytes : 16, 16);
        ApplyBlendShapes(info, static_cast<uint8_t*>(blended));
        if (info.boneCount == 0)
        {
            std::memcpy(info.output, blended, bytes);
            QUARN_FREE(kMemTempAlloc, blended);
            return;
        }
        info.input = blended;
    }
    if (info.boneCount > 0 && info.cachedPose != nullptr && info.influences != nullptr)
    {
        // A refusal by the vector path has written nothing, so the portable path can start from
        // the untouched input.
        if (!SkinMeshVectorized(info))
            SkinMeshGeneric(info);
    }
    else if (blended != nullptr)
        std::memcpy(info.output, blended, bytes);
    info.input = originalInput;
    if (blended != nullptr)
        QUARN_FREE(kMemTempAlloc, blended);
}

int DeformSkinnedMeshJob(SkinMeshInfo* info)
{
    DeformSkinnedMesh(*info);
    return 0;
}

void CalculateSmoothNormals(const Vector3f* positions, int positionStride, const int32_t* triangles, int vertexCount,
                            int triangleCount, Vector3f* normals, int normalStride)
{
    auto p = [&](int i) -> const Vector3f& {
        return *reinterpret_cast<const Vector3f*>(reinterpret_cast<const char*>(positions) + (size_t)i * positionStride);
    };
    auto n = [&](int i) -> Vector3f& {
        return *reinterpret_cast<Vector3f*>(reinterpret_cast<char*>(normals) + (size_t)i * normalStride);
    };
    // Faces are accumulated into the normals, so they have to start at zero. Positions and normals
    // may be interleaved in one buffer, since each has its own byte stride.
    for (int i = 0; i < vertexCount; ++i)
        n(i) = Vector3f(0, 0, 0);
    for (int t = 0; t < triangleCount; ++t)
    {
        const int i0 = triangles[t * 3], i1 = triangles[t * 3 + 1], i2 = triangles[t * 3 + 2];
        // The cross product is twice as long as the triangle's area, which gives the weighting:
        // legs of 2 and 2 give a length of 4 for an area of 2.
        const Vector3f face = Cross(p(i1) - p(i0), p(i2) - p(i0));
        n(i0) = n(i0) + face;
        n(i1) = n(i1) + face;
        n(i2) = n(i2) + face;
    }
    for (int i = 0; i < vertexCount; ++i)
    {
        Vector3f& v = n(i);
        const float s = v.x * v.x + v.y * v.y + v.z * v.z;
        // A vertex with no triangles, or whose faces cancel out, keeps its zero normal instead of
        // dividing by zero.
        if (s != 0.0f)
            v = v * (1.0f / std::sqrt(s));
    }
}

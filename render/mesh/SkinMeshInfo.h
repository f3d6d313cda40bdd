#pragma once

#include <cstdint>

#include "foundation/math/Matrix4x4.h"
#include "foundation/math/Vector3.h"

struct BlendShapeData;
struct BlendShapeVertex;
struct MeshBlendShape;

// One skinning job: where the source vertices are, where the deformed ones go, the skin
// matrices, the influences and the blend-shape weights to apply. The matrices and weights live
// in one block the record owns (AllocateBuffers / ReleaseBuffers). The position is at byte 0 of
// every vertex; input and output share the normal and tangent offsets. Plain data: the device
// copies records byte for byte.
struct SkinMeshInfo
{
    int32_t bonesPerVertex;    // 1, 2 or 4
    const void* influences;    // int32 index (1), BoneInfluence2 (2) or BoneInfluence (4) per vertex
    int32_t boneCount;         // 0 = no skinning
    const void* input;
    void* output;
    int32_t inStride;
    int32_t outStride;
    int32_t normalOffset;
    int32_t tangentOffset;
    bool hasNormals;
    bool hasTangents;
    int32_t vertexCount;
    void* block;               // holds the matrices, then the weights (label TempAlloc, 64-byte aligned)
    Matrix4x4f* cachedPose;    // boneCount skin matrices
    float* blendshapeWeights;  // blendshapeCount weights
    int32_t blendshapeCount;   // channels 0 ... count - 1 are applied
    const BlendShapeData* blendshapes;
    bool skinOnGPU;
    void* gpuSkin;

    SkinMeshInfo() { Clear(); }
    void Clear();
    // One block of blendshapeCount × 4 + boneCount × 64 bytes; nothing when that is 0. It comes
    // from the calling thread's temporary allocator, so a frame's records cost no heap call:
    // release it on the thread that allocated it (the skinning pass allocates and releases on the
    // main thread; the jobs only read and write through it).
    void AllocateBuffers();
    // Frees the block (when there is one) and forgets the pointers into it.
    void ReleaseBuffers();
};

// Deforms the record's vertices into its output: blend shapes first (into a temporary copy),
// then skinning; a plain copy when there is neither. Pure computation: any thread.
void DeformSkinnedMesh(SkinMeshInfo& info);
// The job-scheduler entry: DeformSkinnedMesh of the record; 0.
int DeformSkinnedMeshJob(SkinMeshInfo* info);

// Copies the input into dst, then adds the weighted frames of every channel whose weight is
// above 0.0001 (interpolating between the two frames around the weight).
void ApplyBlendShapes(const SkinMeshInfo& info, uint8_t* dst);
// Adds one frame (shape) at a weight (clamped to 1; nothing at or below 0.0001).
void ApplyBlendShapeFrame(const MeshBlendShape& shape, const BlendShapeData& data, float weight,
                          const SkinMeshInfo& info, uint8_t* dst);
// The three forms: positions, normals and tangents / positions and normals / positions.
void ApplyBlendShapeOffsetsPNT(const BlendShapeVertex* records, int count, float weight, int normalOffset,
                               int tangentOffset, int stride, uint8_t* dst);
void ApplyBlendShapeOffsetsPN(const BlendShapeVertex* records, int count, float weight, int normalOffset,
                              int stride, uint8_t* dst);
void ApplyBlendShapeOffsetsP(const BlendShapeVertex* records, int count, float weight, int stride, uint8_t* dst);

// The vector path over the packed first stream (position 0, normal 12, tangent 24; strides 12,
// 24 or 40 on both sides). False (nothing written) when it cannot take the record: tangents
// without normals, or another layout.
bool SkinMeshVectorized(const SkinMeshInfo& info);
// The portable path for any stride: one of the nine kernels by bones per vertex and channel set.
void SkinMeshGeneric(const SkinMeshInfo& info);
// A kernel: Bones 1, 2 or 4; Channels 0 positions, 1 with normals, 2 with normals and tangents.
template <int Bones, int Channels>
void SkinVertices(const SkinMeshInfo& info);

// Per-vertex normals from triangles (area-weighted face normals, normalised; a vertex no
// triangle uses gets (0, 0, 0)). Indices are vertex numbers below vertexCount.
void CalculateSmoothNormals(const Vector3f* positions, int positionStride, const int32_t* triangles, int vertexCount,
                            int triangleCount, Vector3f* normals, int normalStride);

#pragma once

#include <cstdint>

// Loops over whole matrices and vertex buffers for the processor's four-lane float unit (SSE on
// x86_64). Every kernel has a portable scalar twin in namespace `scalar` with the same arguments;
// the scalar form defines the results and the vector form produces the same bits (both use the
// same operations in the same order, without fused multiply-add).
//
// The kernels work on caller-owned memory: no allocation, no locking, no failure reporting. They
// trust their arguments: bone indices lie within the palette, vertex ranges are whole multiples of
// the vertex size or stride, counts are at least 1 (an empty range simply returns).
//
// Matrices are column-major (element (r, c) at index c·4 + r); a point is transformed as
// col0·x + col1·y + col2·z + col3, a direction as col0·x + col1·y + col2·z. No kernel normalises
// or divides.

class Matrix4x4f;

// Vertex influence of two-bone skinning: 16 bytes.
struct BoneInfluence2
{
    float weight[2];
    int32_t boneIndex[2];
};

// Vertex influence of four-bone skinning: 32 bytes.
struct BoneInfluence
{
    float weight[4];
    int32_t boneIndex[4];
};

static_assert(sizeof(BoneInfluence2) == 16, "BoneInfluence2 is 16 bytes");
static_assert(sizeof(BoneInfluence) == 32, "BoneInfluence is 32 bytes");

// Channel sets of the skinning and transform kernels.
enum VertexKernelChannels
{
    kKernelPosition = 0,                 // position
    kKernelPositionNormal = 1,           // position, normal
    kKernelPositionNormalTangent = 2,    // position, normal, tangent (w passed through)
};

// Transform kernel signature: vertices from inBegin until the input pointer reaches inEnd; copySrc
// and tangentSrc (read only by the tangent members) advance by the same inStride. The position is
// at the start of each input vertex and the normal, when present, follows it directly. The output
// is tightly packed: position (12 bytes), normal (12), the copied bytes, tangent (16).
typedef void (*TransformVertexKernelFunc)(const void* inBegin, const void* inEnd, const void* copySrc,
                                          const Matrix4x4f& matrix, void* out, int inStride, const void* tangentSrc);

// The vector forms (the scalar forms on a processor without a vector unit).

// destination = source.
void CopyMatrix4x4(const Matrix4x4f* source, Matrix4x4f* destination);
// destination = sourceᵀ; the two may be the same matrix.
void TransposeMatrix4x4(const Matrix4x4f* source, Matrix4x4f* destination);
// out = lhs·rhs; all inputs are read before out is written, so out may be lhs or rhs.
void MultiplyMatrices4x4(const Matrix4x4f* lhs, const Matrix4x4f* rhs, Matrix4x4f* out);
// out[i] = a[i]·b[i] for i < count; entry i of the inputs is read before entry i of out is written.
void MultiplyMatrixArray4x4(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out, int count);
// out[i] = base·(a[i]·b[i]) for i < count; out may be the same array as a or b.
void MultiplyMatrixArrayWithBase(const Matrix4x4f* base, const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out,
                                 int count);

// Skinning with Bones (1, 2 or 4) bones per vertex over the channel set Channels. Input and output
// vertices share one packed layout: position (3 floats), normal (3), tangent (4, w last): 12, 24 or
// 40 bytes. influences holds one record per vertex: an int32 bone index (1 bone), a BoneInfluence2
// (2 bones) or a BoneInfluence (4 bones). The blended matrix is the weighted sum of the bones'
// matrices, weight 0 first; one bone uses its matrix unweighted. Positions are transformed as
// points, normals and tangents as directions (not normalised), the tangent's w is copied. Exactly
// one output vertex is written per input vertex, nothing beyond it.
template <int Bones, int Channels>
void SkinKernel(const Matrix4x4f* palette, const void* inBegin, const void* inEnd, const void* influences, void* out);

// Transform kernel of channel set Channels that copies CopyBytes (0, 4, 8, 12, 16 or 20) bytes
// from copySrc after the normal; see TransformVertexKernelFunc.
template <int Channels, int CopyBytes>
void TransformVertexKernel(const void* inBegin, const void* inEnd, const void* copySrc, const Matrix4x4f& matrix,
                           void* out, int inStride, const void* tangentSrc);

// The eighteen transform kernels at index 6·channelSet + copyBytes/4.
extern const TransformVertexKernelFunc TransformVertexKernelTable[18];

// Sprite vertices: the transformed position (12 bytes), the colour value as given (4 bytes), then
// 8 bytes copied from uvSrc: 24 bytes per vertex. uvSrc advances by inStride.
void TransformSpriteVertices(const void* inBegin, const void* inEnd, const void* uvSrc, const Matrix4x4f& matrix,
                             void* out, int inStride, uint32_t color);

// The four-lane forms of the matrix-array products and of four-bone skinning, behind the ones
// above on a processor without the 512-bit unit (where it exists they use it); same contracts and
// the same bits. Only the four-bone skinning kernels exist in this form.
namespace sse2
{
void MultiplyMatrixArray4x4(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out, int count);
void MultiplyMatrixArrayWithBase(const Matrix4x4f* base, const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out,
                                 int count);
template <int Bones, int Channels>
void SkinKernel(const Matrix4x4f* palette, const void* inBegin, const void* inEnd, const void* influences, void* out);
}  // namespace sse2

// The portable forms that define the results; same contracts as above.
namespace scalar
{
void CopyMatrix4x4(const Matrix4x4f* source, Matrix4x4f* destination);
void TransposeMatrix4x4(const Matrix4x4f* source, Matrix4x4f* destination);
void MultiplyMatrices4x4(const Matrix4x4f* lhs, const Matrix4x4f* rhs, Matrix4x4f* out);
void MultiplyMatrixArray4x4(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out, int count);
void MultiplyMatrixArrayWithBase(const Matrix4x4f* base, const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out,
                                 int count);
template <int Bones, int Channels>
void SkinKernel(const Matrix4x4f* palette, const void* inBegin, const void* inEnd, const void* influences, void* out);
template <int Channels, int CopyBytes>
void TransformVertexKernel(const void* inBegin, const void* inEnd, const void* copySrc, const Matrix4x4f& matrix,
                           void* out, int inStride, const void* tangentSrc);
extern const TransformVertexKernelFunc TransformVertexKernelTable[18];
void TransformSpriteVertices(const void* inBegin, const void* inEnd, const void* uvSrc, const Matrix4x4f& matrix,
                             void* out, int inStride, uint32_t color);
}  // namespace scalar

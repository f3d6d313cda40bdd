// Detail patch meshes: the objects of one patch and render mode placed at reproducible random
// positions on the terrain, sized and coloured by a noise field, in one mesh.
#include "terrain/DetailPatchMesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <emmintrin.h>
#include <type_traits>
#include <vector>

#include "core/ClassRegistry.h"
#include "foundation/DynamicArray.h"
#include "foundation/PerlinNoise.h"
#include "foundation/math/Matrix4x4.h"
#include "foundation/math/Quaternion.h"
#include "foundation/math/Vector4.h"
#include "render/mesh/Mesh.h"
#include "terrain/TerrainData.h"

namespace
{
// Bayer matrix, read at (column mod 8) × 8 + (row mod 8).
constexpr uint8_t kDither[64] = {1,  49, 13, 61, 4,  52, 16, 64, 33, 17, 45, 29, 36, 20, 48, 32,
                                 9,  57, 5,  53, 12, 60, 8,  56, 41, 25, 37, 21, 44, 28, 40, 24,
                                 3,  51, 15, 63, 2,  50, 14, 62, 35, 19, 47, 31, 34, 18, 46, 30,
                                 11, 59, 7,  55, 10, 58, 6,  54, 43, 27, 39, 23, 42, 26, 38, 22};
constexpr uint32_t kSeedStride = 1013;
constexpr float kNoiseOffset = 0.69f;
constexpr float kNoiseRange = 1.483f;
constexpr float kPatchTwoPi = 6.2831855f;
constexpr int kPatchHideFlags = 13;
// Objects a step of the patch build takes at once.
constexpr int kRun = 32;

// Densities outside 0..1 (and NaN) would place more objects than the count allows for.
float ClampDensity(float density)
{
    return density > 0.0f ? std::min(density, 1.0f) : 0.0f;
}

// Whether a layer's prototype contributes to the render mode: it must have geometry with a
// coordinate and colour per vertex, and billboards are four-corner quads (the tangent corner list
// has four entries).
bool DrawsInMode(const DetailPrototype& prototype, int renderMode)
{
    const size_t count = prototype.vertices.size();
    return prototype.renderMode == renderMode && count != 0 && prototype.uvs.size() == count &&
           prototype.colors.size() == count && (renderMode != 0 || count == 4);
}

// Heightmap::GetInterpolatedHeight and GetInterpolatedNormal under one patch: the corner normals
// of the cells under the patch computed once each, and the last cell's corner heights and normals
// kept, as the objects of one detail sample mostly fall in one cell. The same corners, weights
// and operations as the height map's, so the results are the same to the bit. Corners outside the
// patch's cells are computed directly.
class PatchSurface
{
public:
    PatchSurface(const Heightmap& heightmap, float u0, float u1, float v0, float v1) : m_Map(heightmap)
    {
        m_Valid = heightmap.HasAllSamples();
        if (!m_Valid)
            return;
        m_Width1 = (float)(heightmap.GetWidth() - 1);
        m_Height1 = (float)(heightmap.GetHeight() - 1);
        m_X0 = Cell(u0 * m_Width1) - 1;
        m_Z0 = Cell(v0 * m_Height1) - 1;
        const int x1 = Cell(u1 * m_Width1) + 2;
        const int z1 = Cell(v1 * m_Height1) + 2;
        const long long area = (long long)(x1 - m_X0 + 1) * (long long)(z1 - m_Z0 + 1);
        if (x1 < m_X0 || z1 < m_Z0 || area > (1 << 20))
            return;
        m_W = x1 - m_X0 + 1;
        m_H = z1 - m_Z0 + 1;
        m_Normals.resize((size_t)area);
        m_Known.assign((size_t)area, 0);
    }

    // GetInterpolatedHeight(u, v); leaves the cell and the weights for Blend at the same point.
    float Height(float u, float v)
    {
        if (!m_Valid)
            return 0.0f;
        const float fx = u * m_Width1;
        const float fz = v * m_Height1;
        const int ix = Cell(fx);
        const int iz = Cell(fz);
        m_DX = fx - (float)ix;
        m_DZ = fz - (float)iz;
        if (!m_HasCell || ix != m_CellX || iz != m_CellZ)
        {
            m_HasCell = true;
            m_CellNormals = false;
            m_CellX = ix;
            m_CellZ = iz;
            m_H00 = m_Map.GetHeight(ix, iz);
            m_H10 = m_Map.GetHeight(ix + 1, iz);
            m_H01 = m_Map.GetHeight(ix, iz + 1);
            m_H11 = m_Map.GetHeight(ix + 1, iz + 1);
        }
        // Each cell is two triangles split along its (0,0)-(1,1) diagonal; ties take the second.
        if (m_DX > m_DZ)
            return m_H00 + (m_H10 - m_H00) * m_DX + (m_H11 - m_H10) * m_DZ;
        return m_H00 + (m_H01 - m_H00) * m_DZ + (m_H11 - m_H01) * m_DX;
    }

    // GetInterpolatedNormal at the point of the last Height call before it is scaled to unit length
    // (NormalizeRun; the height map's up axis without samples, which keeps its length).
    Vector3f Blend()
    {
        if (!m_Valid)
            return Vector3f(0.0f, 1.0f, 0.0f);
        if (!m_CellNormals)
        {
            m_CellNormals = true;
            m_N00 = Corner(m_CellX, m_CellZ);
            m_N10 = Corner(m_CellX + 1, m_CellZ);
            m_N01 = Corner(m_CellX, m_CellZ + 1);
            m_N11 = Corner(m_CellX + 1, m_CellZ + 1);
        }
        const float dx = m_DX, dz = m_DZ;
        const Vector3f bottom = m_N00 * (1.0f - dx) + m_N10 * dx;
        const Vector3f top = m_N01 * (1.0f - dx) + m_N11 * dx;
        return top * dz + bottom * (1.0f - dz);
    }

private:
    // The height map's cell of a sample coordinate (NaN gives 0; clamped to ±1e9).
    static int Cell(float f)
    {
        if (!(f == f))
            return 0;
        return (int)std::min(std::max(f, -1.0e9f), 1.0e9f);
    }
    Vector3f Corner(int x, int z)
    {
        const long long i = (long long)x - m_X0, j = (long long)z - m_Z0;
        if (i < 0 || j < 0 || i >= m_W || j >= m_H)
            return m_Map.ComputeNormal(x, z);
        const size_t at = (size_t)(j * m_W + i);
        if (!m_Known[at])
        {
            m_Normals[at] = m_Map.ComputeNormal(x, z);
            m_Known[at] = 1;
        }
        return m_Normals[at];
    }

    const Heightmap& m_Map;
    bool m_Valid = false;
    float m_Width1 = 0.0f, m_Height1 = 0.0f;
    int m_X0 = 0, m_Z0 = 0, m_W = 0, m_H = 0;
    std::vector<Vector3f> m_Normals;
    std::vector<uint8_t> m_Known;
    // The cell of the last Height call, its corners and the point's weights in it.
    bool m_HasCell = false, m_CellNormals = false;
    int m_CellX = 0, m_CellZ = 0;
    float m_H00 = 0.0f, m_H10 = 0.0f, m_H01 = 0.0f, m_H11 = 0.0f;
    Vector3f m_N00, m_N10, m_N01, m_N11;
    float m_DX = 0.0f, m_DZ = 0.0f;
};

// The placement of a mesh object: Matrix4x4f::SetTRS with the rotation (0, sin, 0, cos) about the
// up axis, written out with the same operations (the zero parts included, so every signed zero is
// the same) and kept in registers instead of a call and a matrix in memory.
struct UpRotationTRS
{
    float m[12];
    UpRotationTRS(const Vector3f& pos, const Quaternionf& q, float width, float height)
    {
        const float x = q.x, y = q.y, z = q.z, w = q.w;
        m[0] = (1.0f - 2.0f * (y * y + z * z)) * width;
        m[1] = (2.0f * (x * y + z * w)) * width;
        m[2] = (2.0f * (x * z - y * w)) * width;
        m[3] = (2.0f * (x * y - z * w)) * height;
        m[4] = (1.0f - 2.0f * (x * x + z * z)) * height;
        m[5] = (2.0f * (y * z + x * w)) * height;
        m[6] = (2.0f * (x * z + y * w)) * width;
        m[7] = (2.0f * (y * z - x * w)) * width;
        m[8] = (1.0f - 2.0f * (x * x + y * y)) * width;
        m[9] = pos.x;
        m[10] = pos.y;
        m[11] = pos.z;
    }
    Vector3f MultiplyPoint3(const Vector3f& p) const
    {
        return Vector3f(m[0] * p.x + m[3] * p.y + m[6] * p.z + m[9], m[1] * p.x + m[4] * p.y + m[7] * p.z + m[10],
                        m[2] * p.x + m[5] * p.y + m[8] * p.z + m[11]);
    }
};

// The build's scratch arrays, kept between builds (main thread) so a rebuild reuses their pages.
struct PatchScratch
{
    dynamic_array<Vector3f> positions{kMemTerrain}, normals{kMemTerrain};
    dynamic_array<Vector2f> uvs{kMemTerrain}, uvs2{kMemTerrain};
    dynamic_array<PackedColorRGBA> colors{kMemTerrain};
    dynamic_array<Vector4f> tangents{kMemTerrain};
    dynamic_array<uint16_t> indices{kMemTerrain};
};

PatchScratch& Scratch()
{
    static thread_local PatchScratch scratch;
    return scratch;
}

// ModulateColors, inline in the patch build.
inline void ModulateInto(const PackedColorRGBA* prototypeColors, PackedColorRGBA instance, int count,
                         PackedColorRGBA* out)
{
    const uint32_t r = instance.r + 1u, g = instance.g + 1u, b = instance.b + 1u, a = instance.a + 1u;
    for (int i = 0; i < count; ++i)
    {
        const PackedColorRGBA c = prototypeColors[i];
        out[i] = PackedColorRGBA((uint8_t)((r * c.r) >> 8), (uint8_t)((g * c.g) >> 8), (uint8_t)((b * c.b) >> 8),
                                 (uint8_t)((a * c.a) >> 8));
    }
}

Vector3f Rotate(const Quaternionf& q, const Vector3f& v)
{
    // v + 2w (u × v) + 2 u × (u × v), u the vector part.
    const Vector3f u(q.x, q.y, q.z);
    const Vector3f t = Cross(u, v) * 2.0f;
    return v + t * q.w + Cross(u, t);
}
// GetInterpolatedNormal's scaling of count blends (x, y, z) to unit length, four at a time: the same
// square root of the same sum and the same three divisions in each lane, zero where the length
// is not above zero.
void NormalizeRun(const float* x, const float* y, const float* z, int count, float* outX, float* outY, float* outZ)
{
    int i = 0;
    const __m128 zero = _mm_setzero_ps();
    for (; i + 4 <= count; i += 4)
    {
        const __m128 vx = _mm_loadu_ps(x + i), vy = _mm_loadu_ps(y + i), vz = _mm_loadu_ps(z + i);
        const __m128 length = _mm_sqrt_ps(
            _mm_add_ps(_mm_add_ps(_mm_mul_ps(vx, vx), _mm_mul_ps(vy, vy)), _mm_mul_ps(vz, vz)));
        const __m128 positive = _mm_cmpgt_ps(length, zero);
        _mm_storeu_ps(outX + i, _mm_and_ps(_mm_div_ps(vx, length), positive));
        _mm_storeu_ps(outY + i, _mm_and_ps(_mm_div_ps(vy, length), positive));
        _mm_storeu_ps(outZ + i, _mm_and_ps(_mm_div_ps(vz, length), positive));
    }
    for (; i < count; ++i)
    {
        const Vector3f blend(x[i], y[i], z[i]);
        const float length = Magnitude(blend);
        const Vector3f normal = length > 0.0f ? blend / length : Vector3f(0.0f, 0.0f, 0.0f);
        outX[i] = normal.x;
        outY[i] = normal.y;
        outZ[i] = normal.z;
    }
}

// The interleaved vertex of the mesh's one stream when every channel is in its full-precision
// format: position, normal, colour, the two coordinate sets, then the billboards' tangent.
constexpr size_t kNormalOffset = 12, kColorOffset = 24, kUVOffset = 28, kUV2Offset = 36, kTangentOffset = 44;
constexpr size_t kPackedStride = 44, kPackedBillboardStride = 60;

// A four-corner, six-index prototype laid out for the packed writes: its corners' coordinates by
// component, its coordinates two corners a vector, its colours and its indices.
struct QuadPrototype
{
    typedef float Lanes __attribute__((vector_size(16)));
    Lanes vx, vy, vz;
    __m128 uv01, uv23;
    __m128i colors;
    __m128i triangles;

    void Set(const Vector3f* vertices, const Vector2f* uvs, const PackedColorRGBA* colors4, const uint16_t* indices)
    {
        for (int v = 0; v < 4; ++v)
        {
            vx[v] = vertices[v].x;
            vy[v] = vertices[v].y;
            vz[v] = vertices[v].z;
        }
        uv01 = _mm_setr_ps(uvs[0].x, uvs[0].y, uvs[1].x, uvs[1].y);
        uv23 = _mm_setr_ps(uvs[2].x, uvs[2].y, uvs[3].x, uvs[3].y);
        uint32_t packed[4];
        std::memcpy(packed, colors4, sizeof(packed));
        colors = _mm_loadu_si128(reinterpret_cast<const __m128i*>(packed));
        uint16_t six[8] = {indices[0], indices[1], indices[2], indices[3], indices[4], indices[5], 0, 0};
        triangles = _mm_loadu_si128(reinterpret_cast<const __m128i*>(six));
    }

    // ModulateColors of the four colours by the instance colour: each byte times the instance's
    // byte plus one (at most 256 × 255, which 16 bits hold), shifted down by 8.
    __m128i Modulated(PackedColorRGBA instance) const
    {
        const short r = (short)(instance.r + 1), g = (short)(instance.g + 1), b = (short)(instance.b + 1),
                    a = (short)(instance.a + 1);
        const __m128i scale = _mm_setr_epi16(r, g, b, a, r, g, b, a);
        const __m128i zero = _mm_setzero_si128();
        const __m128i low = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(colors, zero), scale), 8);
        const __m128i high = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(colors, zero), scale), 8);
        return _mm_packus_epi16(low, high);
    }

    // The six indices plus the object's first vertex, 16-bit, into out[0..5].
    void WriteIndices(uint16_t* out, int first) const
    {
        const __m128i sum = _mm_add_epi16(triangles, _mm_set1_epi16((short)first));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out), sum);
        const int last = _mm_cvtsi128_si32(_mm_srli_si128(sum, 8));
        std::memcpy(out + 4, &last, 4);
    }
};

// Corner V of a packed object: its position (the fourth lane is overwritten by the next store),
// its normal and colour, its coordinates and the object's second coordinates, and (for billboards)
// its tangent. Every value is the one the channel writes would store.
template <int V>
inline void WritePackedCorner(uint8_t* vertex, __m128 position, __m128 normal, __m128 colors, __m128 uvPair,
                              __m128 uv2)
{
    _mm_storeu_ps(reinterpret_cast<float*>(vertex), position);
    const __m128 zc = _mm_shuffle_ps(normal, colors, _MM_SHUFFLE(V, V, 2, 2));
    _mm_storeu_ps(reinterpret_cast<float*>(vertex + kNormalOffset), _mm_shuffle_ps(normal, zc, _MM_SHUFFLE(2, 0, 1, 0)));
    constexpr int kLow = (V & 1) * 2;
    _mm_storeu_ps(reinterpret_cast<float*>(vertex + kUVOffset),
                  _mm_shuffle_ps(uvPair, uv2, _MM_SHUFFLE(1, 0, kLow + 1, kLow)));
}
}  // namespace

int DetailObjectCount(int n, float density, int k, int j)
{
    const int dither = kDither[(k & 7) * 8 + (j & 7)];
    return (int)((float)n * density + ((float)dither - 0.5f) / 64.0f);
}

void ModulateColors(const PackedColorRGBA* prototypeColors, PackedColorRGBA instance, int count,
                    PackedColorRGBA* out)
{
    ModulateInto(prototypeColors, instance, count, out);
}

void DetailDatabase::CountPatchGeometry(const DetailPatch& patch, int renderMode, float density, int& vertexCount,
                                        int& indexCount) const
{
    vertexCount = 0;
    indexCount = 0;
    if (!IsPatchUsable(patch))
        return;
    density = ClampDensity(density);
    const int s = m_PatchSamples;
    for (size_t i = 0; i < patch.layerIndices.size(); ++i)
    {
        const DetailPrototype& prototype = m_DetailPrototypes[patch.layerIndices[i]];
        if (!DrawsInMode(prototype, renderMode))
            continue;
        const uint8_t* counts = &patch.numberOfObjects[i * (size_t)s * (size_t)s];
        unsigned sum = 0;
        for (int j = 0; j < s; ++j)
            for (int k = 0; k < s; ++k)
                if (const int n = counts[j * s + k])
                    sum += (unsigned)std::max(DetailObjectCount(n, density, k, j), 0);
        const unsigned perObject = (unsigned)prototype.vertices.size();
        sum = std::min(sum, (unsigned)(kDetailPatchVertexLimit - vertexCount) / perObject);
        vertexCount += (int)(sum * perObject);
        indexCount += (int)(sum * prototype.triangles.size());
    }
}

Mesh* DetailDatabase::CreatePatchMesh(int x, int y, const Vector3f& terrainSize, int renderMode, float density)
{
    if (m_Owner == nullptr || IsPatchEmpty(x, y))
        return nullptr;
    int vertexCount = 0, indexCount = 0;
    CountPatchGeometry(m_Patches[(size_t)x + (size_t)y * (size_t)m_PatchCount], renderMode, density, vertexCount,
                       indexCount);
    if (vertexCount == 0 || indexCount == 0)
        return nullptr;
    Mesh* mesh = static_cast<Mesh*>(CreateObjectOfClass(Mesh::kClassID, 0, kMemTerrain, kCreateObjectDefault));
    if (mesh == nullptr)
        return nullptr;
    mesh->ResetDefaults();
    mesh->OnAfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    mesh->SetHideFlags(kPatchHideFlags);
    BuildPatchMesh(*mesh, x, y, terrainSize, renderMode, density, vertexCount, indexCount);
    return mesh;
}

// The build of a patch's mesh, in its phases: the count of what it makes, where the channels are
// written, the objects of every sample, the channels handed to the mesh and the billboards' bounds.

// What a build may make: the density, and the caller's counts of vertices and indices.
struct PatchBudget
{
    float density;
    int vertexCount;
    int indexCount;
};

// The objects a sample of a layer gets: its share at the density, cut at the vertex limit; the
// count bounds what is built, the caller's counts only keep smaller counts safe.
static inline int SampleObjects(const PatchBudget& budget, int perObject, int indicesPerObject, int n, int k, int j,
                                int vertices, int written)
{
    n = std::min(n, (kDetailPatchVertexLimit - vertices) / perObject);
    int objects = DetailObjectCount(n, budget.density, k, j);
    objects = std::min(objects, (budget.vertexCount - vertices) / perObject);
    if (indicesPerObject > 0)
        objects = std::min(objects, (budget.indexCount - written) / indicesPerObject);
    return objects;
}

// The vertices and indices the build makes, so the mesh is sized before the objects are written.
static inline void CountBuiltGeometry(const DetailDatabase& db, const DetailPatch& patch, int renderMode,
                                      const PatchBudget& budget, int& vertices, int& written)
{
    const int s = db.m_PatchSamples;
    for (size_t i = 0; i < patch.layerIndices.size(); ++i)
    {
        const DetailPrototype& prototype = db.m_DetailPrototypes[patch.layerIndices[i]];
        if (!DrawsInMode(prototype, renderMode))
            continue;
        const int perObject = (int)prototype.vertices.size();
        const int indicesPerObject = (int)prototype.triangles.size();
        const uint8_t* counts = &patch.numberOfObjects[i * (size_t)s * (size_t)s];
        for (int j = 0; j < s; ++j)
            for (int k = 0; k < s; ++k)
                if (const int n = counts[j * s + k])
                {
                    const int objects = SampleObjects(budget, perObject, indicesPerObject, n, k, j, vertices, written);
                    if (objects <= 0)
                        continue;
                    vertices += objects * perObject;
                    written += objects * indicesPerObject;
                }
    }
}

constexpr int kChannels = 6;
constexpr int kChannelIds[kChannels] = {kVertexChannelPosition, kVertexChannelNormal, kVertexChannelColor,
                                        kVertexChannelUV,       kVertexChannelUV2,    kVertexChannelTangent};

struct Sink
{
    uint8_t* at = nullptr;
    size_t stride = 0;
};

// Where a build writes each channel, and how.
struct PatchSinks
{
    Sink sinks[kChannels];
    int channelCount = 0;
    // Straight into the mesh's vertex data.
    bool direct = false;
    // And in one stream in the channels' order.
    bool packed = false;
    size_t packedStride = 0;
};

// Where the channels are written: straight into the mesh's vertex data when it holds each of them
// in the full-precision format (what the setters would copy unchanged), else into the scratch
// arrays handed to the setters.
static inline PatchSinks SelectSinks(Mesh& mesh, int vertices, bool billboards, UInt32 mask, PatchScratch& scratch)
{
    PatchSinks result;
    Sink* const sinks = result.sinks;
    result.channelCount = billboards ? 6 : 5;
    const VertexData& vertexData = mesh.GetVertexData();
    bool direct = vertices > 0 && mesh.GetStreamCompression() == 0 && (vertexData.currentChannels & mask) == mask;
    for (int c = 0; c < result.channelCount && direct; ++c)
    {
        const int channel = kChannelIds[c];
        const StridedPointer p = vertexData.GetChannel(channel);
        direct = p.address != nullptr && vertexData.channels[channel].format == GetDefaultChannelFormat(channel);
        sinks[c] = Sink{p.address, p.stride};
    }
    // The channels packed in one stream in their order, as the mesh lays them out: the four-corner
    // objects are then written a vertex at a time in wide stores.
    const size_t packedStride = billboards ? kPackedBillboardStride : kPackedStride;
    bool packed = direct;
    const size_t offsets[kChannels] = {0, kNormalOffset, kColorOffset, kUVOffset, kUV2Offset, kTangentOffset};
    for (int c = 0; c < result.channelCount && packed; ++c)
        packed = sinks[c].at == sinks[0].at + offsets[c] && sinks[c].stride == packedStride;
    if (!direct)
    {
        scratch.positions.resize_uninitialized((size_t)vertices);
        scratch.normals.resize_uninitialized((size_t)vertices);
        scratch.colors.resize_uninitialized((size_t)vertices);
        scratch.uvs.resize_uninitialized((size_t)vertices);
        scratch.uvs2.resize_uninitialized((size_t)vertices);
        if (billboards)
            scratch.tangents.resize_uninitialized((size_t)vertices);
        sinks[0] = Sink{reinterpret_cast<uint8_t*>(scratch.positions.data()), sizeof(Vector3f)};
        sinks[1] = Sink{reinterpret_cast<uint8_t*>(scratch.normals.data()), sizeof(Vector3f)};
        sinks[2] = Sink{reinterpret_cast<uint8_t*>(scratch.colors.data()), sizeof(PackedColorRGBA)};
        sinks[3] = Sink{reinterpret_cast<uint8_t*>(scratch.uvs.data()), sizeof(Vector2f)};
        sinks[4] = Sink{reinterpret_cast<uint8_t*>(scratch.uvs2.data()), sizeof(Vector2f)};
        sinks[5] = Sink{reinterpret_cast<uint8_t*>(scratch.tangents.data()), sizeof(Vector4f)};
    }
    result.direct = direct;
    result.packed = packed;
    result.packedStride = packedStride;
    return result;
}

namespace
{
// What the objects' build reads: the database (its prototypes, samples and random numbers), the
// patch and where it lies, the budget, the sinks, the terrain's surface under the patch and the
// index array.
struct PatchBuild
{
    DetailDatabase& db;
    const DetailPatch& patch;
    const Vector3f& terrainSize;
    const PatchBudget& budget;
    const PatchSinks& sinks;
    PatchSurface& surface;
    uint16_t* indices;
    int x, y, renderMode;
    float patches, cell;
};
}  // namespace

// The build of every sample's objects, with the render mode's choices (0 billboards, 2 meshes lit
// by the terrain's normal, else meshes with their own rotated normals) fixed per build.
template <int kMode>
static inline void BuildPatchObjects(const PatchBuild& b, float& largestHalfWidth, float& largestHeight)
{
    constexpr bool kBillboards = kMode == 0;
    constexpr bool kSurfaceNormal = kMode == 0 || kMode == 2;
    // The build's inputs and the channels' addresses and strides in locals, which the byte writes
    // cannot change.
    const DetailPatch& patch = b.patch;
    const std::vector<DetailPrototype>& prototypes = b.db.m_DetailPrototypes;
    DetailRandom& random = b.db.m_Random;
    PatchSurface& surface = b.surface;
    uint16_t* const indices = b.indices;
    const int x = b.x, y = b.y, s = b.db.m_PatchSamples, patchCount = b.db.m_PatchCount, renderMode = b.renderMode;
    const float patches = b.patches, cell = b.cell;
    const bool packed = b.sinks.packed;
    const size_t packedStride = b.sinks.packedStride;
    const Sink* const sinks = b.sinks.sinks;
    uint8_t* const positionAt = sinks[0].at;
    uint8_t* const normalAt = sinks[1].at;
    uint8_t* const colorAt = sinks[2].at;
    uint8_t* const uvAt = sinks[3].at;
    uint8_t* const uv2At = sinks[4].at;
    uint8_t* const tangentAt = sinks[5].at;
    const size_t positionStride = sinks[0].stride, normalStride = sinks[1].stride, colorStride = sinks[2].stride,
                 uvStride = sinks[3].stride, uv2Stride = sinks[4].stride, tangentStride = sinks[5].stride;
    const float sizeX = b.terrainSize.x, sizeZ = b.terrainSize.z;
    int built = 0, builtIndices = 0;
    // One four-corner object in the packed layout: what the channel writes below store, the
    // positions of the four corners on lanes (each lane MultiplyPoint3's operations).
    const auto WriteQuad = [&](const QuadPrototype& q, uint8_t* vertex, int first, uint16_t* out,
                               const Vector3f& p, PackedColorRGBA instance, float normalX, float normalY,
                               float normalZ, const Vector2f& uv2, float halfWidth, float height,
                               const UpRotationTRS& matrix) __attribute__((always_inline)) {
        typedef QuadPrototype::Lanes Lanes;
        const __m128 colors = _mm_castsi128_ps(q.Modulated(instance));
        const __m128 normal = _mm_setr_ps(normalX, normalY, normalZ, 0.0f);
        const __m128 second = _mm_setr_ps(uv2.x, uv2.y, uv2.x, uv2.y);
        __m128 c0, c1, c2, c3;
        if constexpr (kBillboards)
        {
            c0 = c1 = c2 = c3 = _mm_setr_ps(p.x, p.y, p.z, 0.0f);
            // Vector4f corners (-w, 0), (-w, h), (w, h), (w, 0), as the channel writes give them.
            _mm_storeu_ps(reinterpret_cast<float*>(vertex + kTangentOffset), _mm_setr_ps(-halfWidth, 0.0f, 0.0f, 0.0f));
            _mm_storeu_ps(reinterpret_cast<float*>(vertex + packedStride + kTangentOffset),
                          _mm_setr_ps(-halfWidth, height, 0.0f, 0.0f));
            _mm_storeu_ps(reinterpret_cast<float*>(vertex + 2 * packedStride + kTangentOffset),
                          _mm_setr_ps(halfWidth, height, 0.0f, 0.0f));
            _mm_storeu_ps(reinterpret_cast<float*>(vertex + 3 * packedStride + kTangentOffset),
                          _mm_setr_ps(halfWidth, 0.0f, 0.0f, 0.0f));
            largestHalfWidth = std::max(largestHalfWidth, halfWidth);
            largestHeight = std::max(largestHeight, height);
        }
        else
        {
            const float* m = matrix.m;
            const auto splat = [](float v) { return Lanes{v, v, v, v}; };
            const Lanes px = splat(m[0]) * q.vx + splat(m[3]) * q.vy + splat(m[6]) * q.vz + splat(m[9]);
            const Lanes py = splat(m[1]) * q.vx + splat(m[4]) * q.vy + splat(m[7]) * q.vz + splat(m[10]);
            const Lanes pz = splat(m[2]) * q.vx + splat(m[5]) * q.vy + splat(m[8]) * q.vz + splat(m[11]);
            c0 = (__m128)px;
            c1 = (__m128)py;
            c2 = (__m128)pz;
            c3 = _mm_setzero_ps();
            _MM_TRANSPOSE4_PS(c0, c1, c2, c3);
        }
        WritePackedCorner<0>(vertex, c0, normal, colors, q.uv01, second);
        WritePackedCorner<1>(vertex + packedStride, c1, normal, colors, q.uv01, second);
        WritePackedCorner<2>(vertex + 2 * packedStride, c2, normal, colors, q.uv23, second);
        WritePackedCorner<3>(vertex + 3 * packedStride, c3, normal, colors, q.uv23, second);
        q.WriteIndices(out, first);
    };
    for (size_t i = 0; i < patch.layerIndices.size(); ++i)
    {
        const DetailPrototype& prototype = prototypes[patch.layerIndices[i]];
        if (!DrawsInMode(prototype, renderMode))
            continue;
        const int perObject = (int)prototype.vertices.size();
        const int indicesPerObject = (int)prototype.triangles.size();
        // The prototype's values in locals too.
        const Vector3f* const protoVertices = prototype.vertices.data();
        const Vector3f* const protoNormals = prototype.normals.data();
        const size_t protoNormalCount = prototype.normals.size();
        const Vector2f* const protoUVs = prototype.uvs.data();
        const PackedColorRGBA* const protoColors = prototype.colors.data();
        const uint16_t* const protoTriangles = prototype.triangles.data();
        const float noiseSpread = prototype.noiseSpread;
        const ColorRGBAf dry = prototype.dryColor, healthy = prototype.healthyColor;
        const float minWidth = prototype.minWidth, maxWidth = prototype.maxWidth;
        const float minHeight = prototype.minHeight, maxHeight = prototype.maxHeight;
        const uint8_t* counts = &patch.numberOfObjects[i * (size_t)s * (size_t)s];
        // Four-corner, six-index objects of the surface-normal modes go out in wide stores.
        const bool quad = kSurfaceNormal && packed && perObject == 4 && indicesPerObject == 6;
        // Zeroed: only the quad writes read it, and only when it is set, but g++ cannot follow
        // `quad` through the generic lambdas and warns of an uninitialised read.
        QuadPrototype quadPrototype{};
        if (quad)
            quadPrototype.Set(protoVertices, protoUVs, protoColors, protoTriangles);
        for (int j = 0; j < s; ++j)
        {
            for (int k = 0; k < s; ++k)
            {
                const int n = counts[j * s + k];
                if (n == 0)
                    continue;
                random.Seed((uint32_t)(x * patchCount + y) * kSeedStride + (uint32_t)((i * s + j) * s + k));
                const int objects = SampleObjects(b.budget, perObject, indicesPerObject, n, k, j, built, builtIndices);
                if (objects <= 0)
                    continue;
                // The objects of a sample in runs of up to kRun, each step over the whole run
                // (the draws in the generator's order, then the surface, the noise and the
                // writes), so the steps of different objects overlap instead of waiting on
                // each other's divisions and square roots. Every object gets the operations it
                // got one at a time.
                const float baseX = (float)x / patches + (float)k / cell;
                const float baseZ = (float)y / patches + (float)j / cell;
                for (int start = 0; start < objects; start += kRun)
                {
                    const int run = std::min(kRun, objects - start);
                    float px[kRun], pz[kRun], py[kRun], ts[kRun], angles[kRun];
                    float blendX[kRun], blendY[kRun], blendZ[kRun], normalX[kRun], normalY[kRun], normalZ[kRun];
                    for (int o = 0; o < run; ++o)
                    {
                        const float r1 = random.GetFloat();
                        const float r2 = random.GetFloat();
                        px[o] = baseX + r1 / cell;
                        pz[o] = baseZ + r2 / cell;
                        if constexpr (!kBillboards)
                            angles[o] = random.GetFloat() * kPatchTwoPi;
                    }
                    for (int o = 0; o < run; ++o)
                    {
                        py[o] = surface.Height(px[o], pz[o]);
                        if constexpr (kSurfaceNormal)
                        {
                            const Vector3f blend = surface.Blend();
                            blendX[o] = blend.x;
                            blendY[o] = blend.y;
                            blendZ[o] = blend.z;
                        }
                    }
                    if constexpr (kSurfaceNormal)
                        NormalizeRun(blendX, blendY, blendZ, run, normalX, normalY, normalZ);
                    // The rotations' halves, the run's calls back to back.
                    float sines[kRun], cosines[kRun];
                    if constexpr (!kBillboards)
                        for (int o = 0; o < run; ++o)
                        {
                            sines[o] = std::sin(angles[o] * 0.5f);
                            cosines[o] = std::cos(angles[o] * 0.5f);
                        }
                    float noiseX[kRun], noiseZ[kRun];
                    for (int o = 0; o < run; ++o)
                    {
                        noiseX[o] = px[o] * sizeX * noiseSpread;
                        noiseZ[o] = pz[o] * sizeZ * noiseSpread;
                    }
                    PerlinNoise2DBatch(noiseX, noiseZ, run, ts);
                    for (int o = 0; o < run; ++o)
                        ts[o] = (ts[o] + kNoiseOffset) / kNoiseRange;
                    for (int o = 0; o < run; ++o)
                    {
                        const int first = built + (start + o) * perObject;
                        const float nx = px[o], nz = pz[o], t = ts[o];
                        const Vector3f p(nx * sizeX, py[o], nz * sizeZ);
                        const ColorRGBAf tint(dry.r * (1.0f - t) + healthy.r * t,
                                              dry.g * (1.0f - t) + healthy.g * t,
                                              dry.b * (1.0f - t) + healthy.b * t,
                                              dry.a * (1.0f - t) + healthy.a * t);
                        // ModulateColors of the prototype's colours by the tint.
                        const PackedColorRGBA instance(tint);
                        const uint32_t cr = instance.r + 1u, cg = instance.g + 1u, cb = instance.b + 1u,
                                       ca = instance.a + 1u;
                        const Vector2f uv2(nx, nz);
                        if constexpr (kSurfaceNormal)
                        {
                            if (quad)
                            {
                                uint16_t* const out = indices + builtIndices + (size_t)(start + o) * 6;
                                uint8_t* const vertex = positionAt + (size_t)first * packedStride;
                                if constexpr (kBillboards)
                                {
                                    const float halfWidth = minWidth * 0.5f + (maxWidth - minWidth) * 0.5f * t;
                                    const float height = minHeight + (maxHeight - minHeight) * t;
                                    WriteQuad(quadPrototype, vertex, first, out, p, instance, normalX[o],
                                              normalY[o], normalZ[o], uv2, halfWidth, height,
                                              UpRotationTRS(p, Quaternionf(0.0f, 0.0f, 0.0f, 1.0f), 1.0f, 1.0f));
                                }
                                else
                                {
                                    const Quaternionf rotation(0.0f, sines[o], 0.0f, cosines[o]);
                                    const float width = minWidth * (1.0f - t) + maxWidth * t;
                                    const float height = minHeight * (1.0f - t) + maxHeight * t;
                                    WriteQuad(quadPrototype, vertex, first, out, p, instance, normalX[o],
                                              normalY[o], normalZ[o], uv2, 0.0f, 0.0f,
                                              UpRotationTRS(p, rotation, width, height));
                                }
                                continue;
                            }
                        }
                        for (int v = 0; v < perObject; ++v)
                        {
                            const size_t at = (size_t)(first + v);
                            const PackedColorRGBA c = protoColors[v];
                            const PackedColorRGBA modulated((uint8_t)((cr * c.r) >> 8), (uint8_t)((cg * c.g) >> 8),
                                                            (uint8_t)((cb * c.b) >> 8), (uint8_t)((ca * c.a) >> 8));
                            std::memcpy(colorAt + at * colorStride, &modulated, sizeof(modulated));
                            std::memcpy(uv2At + at * uv2Stride, &uv2, sizeof(uv2));
                            std::memcpy(uvAt + at * uvStride, &protoUVs[v], sizeof(Vector2f));
                        }
                        if constexpr (kBillboards)
                        {
                            const float halfWidth = minWidth * 0.5f + (maxWidth - minWidth) * 0.5f * t;
                            const float height = minHeight + (maxHeight - minHeight) * t;
                            const Vector3f normal(normalX[o], normalY[o], normalZ[o]);
                            const Vector4f corners[4] = {Vector4f(-halfWidth, 0.0f, 0.0f, 0.0f),
                                                         Vector4f(-halfWidth, height, 0.0f, 0.0f),
                                                         Vector4f(halfWidth, height, 0.0f, 0.0f),
                                                         Vector4f(halfWidth, 0.0f, 0.0f, 0.0f)};
                            for (int v = 0; v < 4; ++v)
                            {
                                const size_t at = (size_t)(first + v);
                                std::memcpy(positionAt + at * positionStride, &p, sizeof(p));
                                std::memcpy(tangentAt + at * tangentStride, &corners[v], sizeof(Vector4f));
                                std::memcpy(normalAt + at * normalStride, &normal, sizeof(normal));
                            }
                            largestHalfWidth = std::max(largestHalfWidth, halfWidth);
                            largestHeight = std::max(largestHeight, height);
                        }
                        else
                        {
                            const Quaternionf rotation(0.0f, sines[o], 0.0f, cosines[o]);
                            const float width = minWidth * (1.0f - t) + maxWidth * t;
                            const float height = minHeight * (1.0f - t) + maxHeight * t;
                            const UpRotationTRS matrix(p, rotation, width, height);
                            for (int v = 0; v < perObject; ++v)
                            {
                                const Vector3f point = matrix.MultiplyPoint3(protoVertices[v]);
                                const size_t at = (size_t)(first + v);
                                std::memcpy(positionAt + at * positionStride, &point, sizeof(point));
                            }
                            if constexpr (kSurfaceNormal)
                            {
                                const Vector3f normal(normalX[o], normalY[o], normalZ[o]);
                                for (int v = 0; v < perObject; ++v)
                                    std::memcpy(normalAt + (size_t)(first + v) * normalStride, &normal,
                                                sizeof(normal));
                            }
                            else
                            {
                                // Texture prototypes carry no normals of their own: they face up.
                                for (int v = 0; v < perObject; ++v)
                                {
                                    const Vector3f normal =
                                        Rotate(rotation, (size_t)v < protoNormalCount ? protoNormals[v]
                                                                                      : Vector3f(0.0f, 1.0f, 0.0f));
                                    std::memcpy(normalAt + (size_t)(first + v) * normalStride, &normal,
                                                sizeof(normal));
                                }
                            }
                        }
                        uint16_t* out = indices + builtIndices + (size_t)(start + o) * indicesPerObject;
                        for (int e = 0; e < indicesPerObject; ++e)
                            out[e] = (uint16_t)(protoTriangles[e] + first);
                    }
                }
                built += objects * perObject;
                builtIndices += objects * indicesPerObject;
            }
        }
    }
}

// The written channels handed to the mesh: marked as the setters mark them when written in place,
// else copied from the scratch arrays by the setters.
static inline void HandChannelsToMesh(Mesh& mesh, const PatchSinks& sinks, PatchScratch& scratch, int vertices,
                                      bool billboards)
{
    if (sinks.direct)
    {
        // What the setters mark after their copies, in their order.
        for (int c = 0; c < sinks.channelCount; ++c)
            mesh.SetChannelsDirty(1u << kChannelIds[c], false);
    }
    else
    {
        mesh.SetVertices(scratch.positions.data(), (size_t)vertices);
        mesh.SetNormals(scratch.normals.data(), (size_t)vertices);
        mesh.SetColors32(scratch.colors.data(), (size_t)vertices);
        mesh.SetUV(0, scratch.uvs.data(), (size_t)vertices);
        mesh.SetUV(1, scratch.uvs2.data(), (size_t)vertices);
        if (billboards)
            mesh.SetTangents(scratch.tangents.data(), (size_t)vertices);
    }
}

// The shader moves each billboard corner by its tangent: the box widened by the largest one.
static inline void WidenBillboardBounds(Mesh& mesh, float largestHalfWidth, float largestHeight)
{
    const float reach = std::max(largestHalfWidth, largestHeight);
    AABB bounds = mesh.GetBounds();
    bounds.m_Center.y += largestHeight * 0.5f;
    bounds.m_Extent += Vector3f(reach, largestHeight * 0.5f, reach);
    mesh.SetBounds(bounds);
}

void DetailDatabase::BuildPatchMesh(Mesh& mesh, int x, int y, const Vector3f& terrainSize, int renderMode,
                                    float density, int vertexCount, int indexCount)
{
    if (m_Owner == nullptr || IsPatchEmpty(x, y) || vertexCount <= 0 || indexCount <= 0)
        return;
    const DetailPatch& patch = m_Patches[(size_t)x + (size_t)y * (size_t)m_PatchCount];
    const Heightmap& heightmap = m_Owner->GetHeightmap();
    const PatchBudget budget{ClampDensity(density), vertexCount, indexCount};
    const bool billboards = renderMode == 0;

    int vertices = 0, written = 0;
    CountBuiltGeometry(*this, patch, renderMode, budget, vertices, written);

    const UInt32 mask = billboards ? 0x3Fu : 0x1Fu;
    mesh.Clear(true);
    mesh.ResizeVertices(vertices, mask, mesh.SelectStreamLayout(), mesh.SelectChannelFormats());
    PatchScratch& scratch = Scratch();
    const PatchSinks sinks = SelectSinks(mesh, vertices, billboards, mask, scratch);
    scratch.indices.resize_uninitialized((size_t)written);
    uint16_t* const indices = scratch.indices.data();

    const float patches = (float)m_PatchCount;
    const float cell = patches * (float)m_PatchSamples;
    PatchSurface surface(heightmap, (float)x / patches, (float)(x + 1) / patches, (float)y / patches,
                         (float)(y + 1) / patches);
    float largestHalfWidth = 0.0f, largestHeight = 0.0f;
    if (vertices > 0)
    {
        const PatchBuild build{*this, patch, terrainSize, budget, sinks, surface, indices, x, y, renderMode, patches, cell};
        if (billboards)
            BuildPatchObjects<0>(build, largestHalfWidth, largestHeight);
        else if (renderMode == 2)
            BuildPatchObjects<2>(build, largestHalfWidth, largestHeight);
        else
            BuildPatchObjects<1>(build, largestHalfWidth, largestHeight);
        HandChannelsToMesh(mesh, sinks, scratch, vertices, billboards);
    }
    mesh.SetIndicesWithOptions(indices, (size_t)written, 0, 0, Mesh::kSetIndices16Bit);
    mesh.SetChannelsDirty(mask, true);
    mesh.RecalculateBounds();
    if (billboards)
        WidenBillboardBounds(mesh, largestHalfWidth, largestHeight);
}

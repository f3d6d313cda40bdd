// The physics library stand-in over Bullet (see PhysicsLibrary.h).
#include "platform/physics/PhysicsLibrary.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <new>
#include <utility>
#include <vector>

#include <btBulletCollisionCommon.h>
#include <BulletDynamics/ConstraintSolver/btSequentialImpulseConstraintSolver.h>
#include <BulletSoftBody/btSoftBodyRigidBodyCollisionConfiguration.h>
#include <BulletSoftBody/btSoftRigidDynamicsWorld.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <LinearMath/btConvexHullComputer.h>

#include "platform/physics/detail/ClothAccess.h"
#include "platform/physics/detail/RayShapes.h"
#include "platform/physics/detail/SceneAccess.h"

namespace
{
NxUserAllocator* g_Allocator = nullptr;
NxPhysicsSDK* g_SDK = nullptr;
NxUserOutputStream* g_CookingOutput = nullptr;
bool g_CookingReady = false;

// Every block Bullet gets starts 16 bytes into the allocator's block, after its usable size, so a
// scene's step can keep the blocks it frees and hand them out again (StepBlockCache).
constexpr size_t kBlockHeader = 16;

void* BulletAlloc(size_t size)
{
    if (nxdetail::StepBlockCache* cache = nxdetail::CurrentStepCache())
        if (void* block = cache->Take(size))
            return block;
    uint8_t* raw = static_cast<uint8_t*>(g_Allocator->malloc(size + kBlockHeader));
    if (raw == nullptr)
        return nullptr;
    std::memcpy(raw, &size, sizeof size);
    return raw + kBlockHeader;
}

void BulletFree(void* memory)
{
    if (memory == nullptr)
        return;
    uint8_t* raw = static_cast<uint8_t*>(memory) - kBlockHeader;
    if (nxdetail::StepBlockCache* cache = nxdetail::CurrentStepCache())
    {
        size_t size;
        std::memcpy(&size, raw, sizeof size);
        if (cache->Keep(raw, size))
            return;
    }
    g_Allocator->free(raw);
}

thread_local nxdetail::StepBlockCache* t_StepCache = nullptr;

using nxdetail::Delete;
using nxdetail::New;
}  // namespace

nxdetail::StepBlockCache* nxdetail::CurrentStepCache()
{
    return t_StepCache;
}

void* nxdetail::StepBlockCache::Take(size_t size)
{
    int best = -1;
    for (int i = 0; i < count; ++i)
        if (sizes[i] >= size && (best < 0 || sizes[i] < sizes[best]))
            best = i;
    if (best < 0)
        return nullptr;
    uint8_t* raw = static_cast<uint8_t*>(blocks[best]);
    --count;
    blocks[best] = blocks[count];
    sizes[best] = sizes[count];
    return raw + kBlockHeader;
}

bool nxdetail::StepBlockCache::Keep(void* raw, size_t size)
{
    if (count == kBlocks)
        return false;
    blocks[count] = raw;
    sizes[count] = size;
    ++count;
    return true;
}

nxdetail::StepBlockCache::~StepBlockCache()
{
    for (int i = 0; i < count; ++i)
        g_Allocator->free(blocks[i]);
    count = 0;
}

nxdetail::StepScope::StepScope(StepBlockCache& cache) : m_Previous(t_StepCache)
{
    t_StepCache = &cache;
}

nxdetail::StepScope::~StepScope()
{
    t_StepCache = m_Previous;
}

namespace
{

void Report(NxUserOutputStream* output, const char* message)
{
    if (output != nullptr)
        output->reportError(NXE_INVALID_PARAMETER, message, __FILE__, __LINE__);
}

bool IsFinite(const NxVec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

btVector3 ToBt(const NxVec3& v)
{
    return btVector3(v.x, v.y, v.z);
}

NxVec3 FromBt(const btVector3& v)
{
    return NxVec3{v.x(), v.y(), v.z()};
}

btTransform ToBt(const NxMat34& m)
{
    btMatrix3x3 basis(m.M[0], m.M[1], m.M[2], m.M[3], m.M[4], m.M[5], m.M[6], m.M[7], m.M[8]);
    return btTransform(basis, ToBt(m.t));
}

NxMat34 Multiply(const NxMat34& a, const NxMat34& b)
{
    NxMat34 r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r.M[i * 3 + j] = a.M[i * 3 + 0] * b.M[0 * 3 + j] + a.M[i * 3 + 1] * b.M[1 * 3 + j] + a.M[i * 3 + 2] * b.M[2 * 3 + j];
    r.t.x = a.M[0] * b.t.x + a.M[1] * b.t.y + a.M[2] * b.t.z + a.t.x;
    r.t.y = a.M[3] * b.t.x + a.M[4] * b.t.y + a.M[5] * b.t.z + a.t.y;
    r.t.z = a.M[6] * b.t.x + a.M[7] * b.t.y + a.M[8] * b.t.z + a.t.z;
    return r;
}

NxMat34 InverseRigid(const NxMat34& a)
{
    NxMat34 r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r.M[i * 3 + j] = a.M[j * 3 + i];
    r.t.x = -(r.M[0] * a.t.x + r.M[1] * a.t.y + r.M[2] * a.t.z);
    r.t.y = -(r.M[3] * a.t.x + r.M[4] * a.t.y + r.M[5] * a.t.z);
    r.t.z = -(r.M[6] * a.t.x + r.M[7] * a.t.y + r.M[8] * a.t.z);
    return r;
}

constexpr NxU32 kTriangleMeshMagic = 0x49525451;  // "QTRI"
constexpr NxU32 kConvexMeshMagic = 0x58564351;    // "QCVX"
constexpr NxU32 kMeshFormatVersion = 1;
}  // namespace

// ---- Poses and descriptors -----------------------------------------------------------------------

NxMat34 NxMat34::FromQuat(const NxQuat& q, const NxVec3& t)
{
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    NxMat34 m;
    m.M[0] = 1 - 2 * (y * y + z * z);
    m.M[1] = 2 * (x * y - w * z);
    m.M[2] = 2 * (x * z + w * y);
    m.M[3] = 2 * (x * y + w * z);
    m.M[4] = 1 - 2 * (x * x + z * z);
    m.M[5] = 2 * (y * z - w * x);
    m.M[6] = 2 * (x * z - w * y);
    m.M[7] = 2 * (y * z + w * x);
    m.M[8] = 1 - 2 * (x * x + y * y);
    m.t = t;
    return m;
}

bool NxMat34::IsFinite() const
{
    for (float value : M)
        if (!std::isfinite(value))
            return false;
    return ::IsFinite(t);
}

bool NxShapeDesc::isValid() const
{
    return localPose.IsFinite() && group < 32 && (int)type <= 9 && materialIndex != 0xFFFF &&
           (skinWidth == -1 || skinWidth >= 0);
}

bool NxBoxShapeDesc::isValid() const
{
    return NxShapeDesc::isValid() && IsFinite(dimensions) && dimensions.x >= 0 && dimensions.y >= 0 &&
           dimensions.z >= 0;
}

bool NxSphereShapeDesc::isValid() const
{
    return NxShapeDesc::isValid() && std::isfinite(radius) && radius > 0;
}

bool NxCapsuleShapeDesc::isValid() const
{
    return NxShapeDesc::isValid() && std::isfinite(radius) && radius > 0 && std::isfinite(height) && height > 0;
}

bool NxConvexShapeDesc::isValid() const
{
    return NxShapeDesc::isValid() && meshData != nullptr;
}

bool NxTriangleMeshShapeDesc::isValid() const
{
    return NxShapeDesc::isValid() && meshData != nullptr;
}

bool NxHeightFieldShapeDesc::isValid() const
{
    return NxShapeDesc::isValid() && heightField != nullptr && std::isfinite(heightScale) && heightScale >= 0 &&
           std::isfinite(rowScale) && rowScale > 0 && std::isfinite(columnScale) && columnScale > 0;
}

bool NxHeightFieldDesc::isValid() const
{
    return nbRows >= 2 && nbColumns >= 2 && format == 1 && sampleStride >= 4 && samples != nullptr &&
           (uint64_t)nbRows * nbColumns <= 0x10000000u;
}

// ---- Meshes --------------------------------------------------------------------------------------

struct NxTriangleMesh::Impl
{
    std::vector<NxVec3> vertices;
    std::vector<NxU32> indices;
    btTriangleIndexVertexArray* array = nullptr;
    btBvhTriangleMeshShape* shape = nullptr;
    btVector3 localMin, localMax;

    ~Impl()
    {
        Delete(shape);
        Delete(array);
    }
};

struct NxShapeImpl;

// A height field's samples as stored (row-major), its flag bytes, and Bullet's copy (column after
// column: Bullet reads sample (x, z) at z × width + x). The shapes made over it are listed so that
// a reload rebuilds them; a field released while it has shapes goes away with the last one.
struct NxHeightField::Impl
{
    NxU32 rows = 0, columns = 0;
    std::vector<int16_t> heights;
    std::vector<uint8_t> cells;          // per sample: its flag byte and its second material byte
    uint64_t materialsUsed[2] = {0, 0};  // bit m: some triangle has material m
    bool allMainDiagonal = true;         // every cell split along its (0, 0)-(1, 1) diagonal
    int onlyMaterial = -1;               // the 7-bit material of every triangle; -1: mixed
    std::vector<short> bullet;
    int16_t minHeight = 0, maxHeight = 0;
    std::vector<NxShapeImpl*> users;
    NxHeightField* field = nullptr;
    bool released = false;

    // Whether some triangle is a hole for that hole material (0 marks none; a hole material no
    // triangle has costs nothing).
    bool HasHoles(NxMaterialIndex hole) const
    {
        return hole != 0 && hole < 128 && ((materialsUsed[hole >> 6] >> (hole & 63)) & 1) != 0;
    }
    // The 7-bit material of triangle k (0, 1) of the cell whose first sample is (row, column).
    uint8_t TriangleMaterial(size_t row, size_t column, int k) const
    {
        if (onlyMaterial >= 0)
            return (uint8_t)onlyMaterial;
        return cells[2 * (row * columns + column) + (size_t)k] & 0x7F;
    }

    void Load(const NxHeightFieldDesc& desc)
    {
        rows = desc.nbRows;
        columns = desc.nbColumns;
        const size_t count = (size_t)rows * columns;
        heights.resize(count);
        cells.resize(2 * count);
        materialsUsed[0] = materialsUsed[1] = 0;
        allMainDiagonal = true;
        bullet.resize(count);
        const uint8_t* bytes = static_cast<const uint8_t*>(desc.samples);
        minHeight = 32767;
        maxHeight = -32768;
        for (size_t r = 0; r < rows; ++r)
            for (size_t c = 0; c < columns; ++c)
            {
                const uint8_t* sample = bytes + (r * columns + c) * desc.sampleStride;
                int16_t h;
                std::memcpy(&h, sample, 2);
                heights[r * columns + c] = h;
                cells[2 * (r * columns + c)] = sample[2];
                cells[2 * (r * columns + c) + 1] = sample[3];
                const uint8_t first = sample[2] & 0x7F, second = sample[3] & 0x7F;
                // The last row and column start no cell.
                if (r + 1 < rows && c + 1 < columns)
                {
                    materialsUsed[first >> 6] |= 1ull << (first & 63);
                    materialsUsed[second >> 6] |= 1ull << (second & 63);
                    allMainDiagonal = allMainDiagonal && (sample[2] & 0x80) != 0;
                }
                bullet[c * rows + r] = h;
                minHeight = std::min(minHeight, h);
                maxHeight = std::max(maxHeight, h);
            }
        onlyMaterial = -1;
        if (__builtin_popcountll(materialsUsed[0]) + __builtin_popcountll(materialsUsed[1]) == 1)
            onlyMaterial = materialsUsed[0] != 0 ? __builtin_ctzll(materialsUsed[0]) : 64 + __builtin_ctzll(materialsUsed[1]);
    }
};

struct NxConvexMesh::Impl
{
    std::vector<NxVec3> vertices;
    std::vector<RayPlane> planes;
    btConvexHullShape* shape = nullptr;
    float localMin[3], localMax[3];

    ~Impl() { Delete(shape); }
};

NxU32 NxTriangleMesh::getNbVertices() const
{
    return (NxU32)m_Impl->vertices.size();
}
NxU32 NxTriangleMesh::getNbTriangles() const
{
    return (NxU32)m_Impl->indices.size() / 3;
}
const NxVec3* NxTriangleMesh::getVertices() const
{
    return m_Impl->vertices.data();
}
const NxU32* NxTriangleMesh::getTriangles() const
{
    return m_Impl->indices.data();
}
NxU32 NxConvexMesh::getNbVertices() const
{
    return (NxU32)m_Impl->vertices.size();
}
const NxVec3* NxConvexMesh::getVertices() const
{
    return m_Impl->vertices.data();
}
NxU32 NxConvexMesh::getNbPlanes() const
{
    return (NxU32)m_Impl->planes.size();
}

namespace
{
// The hull of the points: its vertices and its face planes (outward normals). False when the
// points span no hull with at least two faces.
bool ComputeHull(const float* points, int stride, int count, std::vector<NxVec3>& vertices, std::vector<RayPlane>& planes)
{
    if (count < 3)
        return false;
    btConvexHullComputer hull;
    hull.compute(points, stride, count, 0, 0);
    if (hull.vertices.size() < 3 || hull.faces.size() < 2)
        return false;
    vertices.clear();
    for (int i = 0; i < hull.vertices.size(); ++i)
        vertices.push_back(FromBt(hull.vertices[i]));
    planes.clear();
    for (int f = 0; f < hull.faces.size(); ++f)
    {
        // Newell's normal over the face loop.
        const btConvexHullComputer::Edge* first = &hull.edges[hull.faces[f]];
        const btConvexHullComputer::Edge* edge = first;
        double n[3] = {0, 0, 0}, c[3] = {0, 0, 0};
        int corners = 0;
        do
        {
            const btVector3& a = hull.vertices[edge->getSourceVertex()];
            const btVector3& b = hull.vertices[edge->getTargetVertex()];
            n[0] += ((double)a.y() - b.y()) * ((double)a.z() + b.z());
            n[1] += ((double)a.z() - b.z()) * ((double)a.x() + b.x());
            n[2] += ((double)a.x() - b.x()) * ((double)a.y() + b.y());
            c[0] += a.x();
            c[1] += a.y();
            c[2] += a.z();
            ++corners;
            edge = edge->getNextEdgeOfFace();
        } while (edge != first && corners < 1 << 20);
        const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        if (!(length > 0))
            continue;
        RayPlane plane;
        for (int i = 0; i < 3; ++i)
            plane.n[i] = n[i] / length;
        plane.d = (plane.n[0] * c[0] + plane.n[1] * c[1] + plane.n[2] * c[2]) / corners;
        planes.push_back(plane);
    }
    return planes.size() >= 2;
}

bool ReadHeader(const NxStream& stream, NxU32 magic)
{
    if (stream.remaining() < 8)
        return false;
    const NxU32 readMagic = stream.readDword();
    const NxU32 version = stream.readDword();
    return readMagic == magic && version == kMeshFormatVersion;
}

bool ReadVertices(const NxStream& stream, NxU32 count, std::vector<NxVec3>& out)
{
    if ((uint64_t)count * 12 > stream.remaining())
        return false;
    out.resize(count);
    if (count != 0)
        stream.readBuffer(out.data(), count * 12);
    for (const NxVec3& v : out)
        if (!IsFinite(v))
            return false;
    return true;
}
}  // namespace

// ---- Cooking -------------------------------------------------------------------------------------

bool NxInitCooking(NxUserAllocator* allocator, NxUserOutputStream* outputStream)
{
    g_CookingOutput = outputStream;
    g_CookingReady = true;
    return true;
}

void NxCloseCooking()
{
    g_CookingOutput = nullptr;
    g_CookingReady = false;
}

namespace
{
bool GatherPoints(const void* points, NxU32 count, NxU32 stride, std::vector<NxVec3>& out)
{
    if (points == nullptr || stride < 12)
        return false;
    out.resize(count);
    const NxU8* bytes = static_cast<const NxU8*>(points);
    for (NxU32 i = 0; i < count; ++i)
    {
        std::memcpy(&out[i], bytes + (size_t)i * stride, 12);
        if (!IsFinite(out[i]))
            return false;
    }
    return true;
}
}  // namespace

bool NxCookTriangleMesh(const NxTriangleMeshDesc& desc, NxStream& stream)
{
    if (!g_CookingReady)
        return false;
    std::vector<NxVec3> vertices;
    if (desc.numVertices == 0 || desc.numTriangles == 0 || desc.triangles == nullptr ||
        !GatherPoints(desc.points, desc.numVertices, desc.pointStrideBytes, vertices))
    {
        Report(g_CookingOutput, "Cooking a triangle mesh failed: no vertices, no triangles or a non-finite vertex.");
        return false;
    }
    const bool sixteenBit = (desc.flags & NX_MF_16_BIT_INDICES) != 0;
    const NxU32 indexSize = sixteenBit ? 2 : 4;
    if (desc.triangleStrideBytes < indexSize * 3)
    {
        Report(g_CookingOutput, "Cooking a triangle mesh failed: the triangle stride is too small.");
        return false;
    }
    std::vector<NxU32> indices((size_t)desc.numTriangles * 3);
    const NxU8* bytes = static_cast<const NxU8*>(desc.triangles);
    for (NxU32 t = 0; t < desc.numTriangles; ++t)
        for (int k = 0; k < 3; ++k)
        {
            const NxU8* at = bytes + (size_t)t * desc.triangleStrideBytes + k * indexSize;
            NxU32 index;
            if (sixteenBit)
            {
                NxU16 narrow;
                std::memcpy(&narrow, at, 2);
                index = narrow;
            }
            else
                std::memcpy(&index, at, 4);
            if (index >= desc.numVertices)
            {
                Report(g_CookingOutput, "Cooking a triangle mesh failed: an index is outside the vertex range.");
                return false;
            }
            indices[(size_t)t * 3 + k] = index;
        }
    if (desc.flags & NX_MF_FLIPNORMALS)
        for (size_t t = 0; t < indices.size(); t += 3)
            std::swap(indices[t + 1], indices[t + 2]);

    stream.storeDword(kTriangleMeshMagic).storeDword(kMeshFormatVersion);
    stream.storeDword(desc.numVertices).storeDword(desc.numTriangles);
    stream.storeBuffer(vertices.data(), (NxU32)(vertices.size() * 12));
    stream.storeBuffer(indices.data(), (NxU32)(indices.size() * 4));
    return true;
}

bool NxCookConvexMesh(const NxConvexMeshDesc& desc, NxStream& stream)
{
    if (!g_CookingReady)
        return false;
    std::vector<NxVec3> points, hull;
    std::vector<RayPlane> planes;
    if (desc.numVertices == 0 || !GatherPoints(desc.points, desc.numVertices, desc.pointStrideBytes, points))
    {
        Report(g_CookingOutput, "Cooking a convex mesh failed: no vertices or a non-finite vertex.");
        return false;
    }
    if (!ComputeHull(reinterpret_cast<const float*>(points.data()), 12, (int)points.size(), hull, planes))
    {
        Report(g_CookingOutput, "Cooking a convex mesh failed: the vertices span no hull.");
        return false;
    }
    stream.storeDword(kConvexMeshMagic).storeDword(kMeshFormatVersion);
    stream.storeDword((NxU32)hull.size());
    stream.storeBuffer(hull.data(), (NxU32)(hull.size() * 12));
    return true;
}

// ---- Shapes --------------------------------------------------------------------------------------

// Bullet's height field without the hole triangles: the triangles handed to collision are sorted
// into their cells by their centres (Bullet's vertices are centred on the field's box and scaled),
// and those carrying the hole material are dropped. Bullet splits every cell along its
// (0, 0)-(1, 1) diagonal (flipQuadEdges), the first triangle holding sample (row + 1, column).
class HeightFieldWithHoles : public btHeightfieldTerrainShape
{
public:
    HeightFieldWithHoles(const NxHeightField::Impl& field, NxMaterialIndex hole, NxReal heightScale)
        : btHeightfieldTerrainShape((int)field.rows, (int)field.columns, field.bullet.data(), heightScale,
                                    field.minHeight * heightScale, field.maxHeight * heightScale, 1, true),
          m_Field(field),
          m_Hole(hole)
    {
    }

    void processAllTriangles(btTriangleCallback* callback, const btVector3& aabbMin, const btVector3& aabbMax) const override
    {
        if (!m_Field.HasHoles(m_Hole))
        {
            btHeightfieldTerrainShape::processAllTriangles(callback, aabbMin, aabbMax);
            return;
        }
        struct Filter : btTriangleCallback
        {
            btTriangleCallback* inner;
            const HeightFieldWithHoles* shape;
            void processTriangle(btVector3* triangle, int partId, int triangleIndex) override
            {
                if (!shape->IsHole(triangle))
                    inner->processTriangle(triangle, partId, triangleIndex);
            }
        } filter;
        filter.inner = callback;
        filter.shape = this;
        btHeightfieldTerrainShape::processAllTriangles(&filter, aabbMin, aabbMax);
    }

    bool IsHole(const btVector3* triangle) const
    {
        const btVector3& scaling = getLocalScaling();
        const btVector3 centre = (triangle[0] + triangle[1] + triangle[2]) / 3;
        const double row = centre.x() / scaling.x() + (m_Field.rows - 1) * 0.5;
        const double column = centre.z() / scaling.z() + (m_Field.columns - 1) * 0.5;
        const int r = std::min(std::max((int)std::floor(row), 0), (int)m_Field.rows - 2);
        const int c = std::min(std::max((int)std::floor(column), 0), (int)m_Field.columns - 2);
        const int k = row - r > column - c ? 0 : 1;
        return m_Field.TriangleMaterial((size_t)r, (size_t)c, k) == m_Hole;
    }

private:
    const NxHeightField::Impl& m_Field;
    NxMaterialIndex m_Hole;
};

struct NxShapeImpl
{
    NxWheelShape shape;
    NxActor* actor = nullptr;
    NxScene* scene = nullptr;
    NxShapeType type;
    NxU32 flags = 0;
    NxCollisionGroup group = 0;
    NxMaterialIndex material = 0;
    NxCCDSkeleton* ccd = nullptr;
    // A body's solid shapes take the body's pose when they are read (Refresh): the step moves the
    // body alone.
    mutable NxMat34 actorPose = NxMat34::Identity();
    NxMat34 localPose = NxMat34::Identity();
    mutable NxMat34 worldPose = NxMat34::Identity();
    NxVec3 halfExtents = {0, 0, 0};
    NxReal radius = 0, height = 0;
    NxU32 capsuleFlags = 0;  // NX_SWEPT_SHAPE: a ray, which adds nothing to its body's mass
    NxU32 meshFlags = 0;
    NxTriangleMesh* triangleMesh = nullptr;
    NxConvexMesh* convexMesh = nullptr;
    NxHeightField* heightField = nullptr;
    NxReal heightScale = 1, rowScale = 1, columnScale = 1;
    NxMaterialIndex materialHighBits = 0, holeMaterial = 0;
    btCollisionShape* ownShape = nullptr;  // primitives and height fields; meshes share the mesh's shape
    // The shape's own object: the whole collision object of a static shape, the overlap object of
    // a trigger on a body, and only a ray-query proxy for a body's solid shape (the body's
    // compound collides in its place).
    btCollisionObject object;
    NxBodyImpl* body = nullptr;
    uint64_t serial = 0;  // creation order in the scene
    nxdetail::NxWheelImpl* wheel = nullptr;  // a wheel's suspension, tires and axle (radius above)

    bool IsTrigger() const { return (flags & NX_TRIGGER_ENABLE) != 0; }
    bool IsWheel() const { return type == NX_SHAPE_WHEEL; }
    // A body's solid shape: part of the body's compound, its own object pairs with nothing. A
    // wheel is neither: it touches the world through its own ray alone.
    bool InCompound() const { return body != nullptr && !IsTrigger() && !IsWheel(); }

    explicit NxShapeImpl(NxShapeType t) : shape(this), type(t) {}
    ~NxShapeImpl();

    // Brings a body's solid shape to the body's current pose.
    void Refresh() const;

    // A height field's record for the ray tests, made whenever its pose or samples change (a
    // height field is never part of a body, so nothing else moves it): rays onto a terrain read
    // it as it stands instead of building one each.
    RayShape fieldGeometry;

    // The record for the ray tests: a height field's own, others' built as asked.
    RayShape Geometry() const { return type == NX_SHAPE_HEIGHTFIELD ? fieldGeometry : BuildGeometry(); }
    void RefreshFieldGeometry()
    {
        if (type == NX_SHAPE_HEIGHTFIELD)
            fieldGeometry = BuildGeometry();
    }

    // Every field is written once, from one branch per kind: a record whose fields are all set
    // needs no clearing first.
    RayShape BuildGeometry() const
    {
        if (InCompound())
            Refresh();
        RayShape g;
        // A wheel's box is that of its sphere.
        g.kind = type == NX_SHAPE_BOX                             ? RayShape::kBox
                 : type == NX_SHAPE_SPHERE || type == NX_SHAPE_WHEEL ? RayShape::kSphere
                 : type == NX_SHAPE_CAPSULE ? RayShape::kCapsule
                 : type == NX_SHAPE_CONVEX  ? RayShape::kConvex
                 : type == NX_SHAPE_HEIGHTFIELD ? RayShape::kHeightField
                                            : RayShape::kMesh;
        std::memcpy(g.rotation, worldPose.M, sizeof g.rotation);
        g.position[0] = worldPose.t.x;
        g.position[1] = worldPose.t.y;
        g.position[2] = worldPose.t.z;
        g.halfExtents[0] = halfExtents.x;
        g.halfExtents[1] = halfExtents.y;
        g.halfExtents[2] = halfExtents.z;
        g.radius = radius;
        g.halfHeight = height * 0.5f;
        const NxConvexMesh::Impl* hull = convexMesh != nullptr ? convexMesh->impl() : nullptr;
        const NxTriangleMesh::Impl* mesh = triangleMesh != nullptr ? triangleMesh->impl() : nullptr;
        const NxHeightField::Impl* field = heightField != nullptr ? heightField->impl() : nullptr;
        g.planes = hull != nullptr ? hull->planes.data() : nullptr;
        g.planeCount = hull != nullptr ? (int)hull->planes.size() : 0;
        g.meshShape = mesh != nullptr ? mesh->shape : nullptr;
        g.vertices = mesh != nullptr ? &mesh->vertices[0].x : nullptr;
        g.indices = mesh != nullptr ? mesh->indices.data() : nullptr;
        // The local box: a triangle mesh's over a hull's; a height field's last.
        float lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
        if (hull != nullptr)
            for (int i = 0; i < 3; ++i)
            {
                lo[i] = hull->localMin[i];
                hi[i] = hull->localMax[i];
            }
        if (mesh != nullptr)
            for (int i = 0; i < 3; ++i)
            {
                lo[i] = mesh->localMin[i];
                hi[i] = mesh->localMax[i];
            }
        if (field != nullptr)
        {
            const bool holes = field->HasHoles(holeMaterial);
            g.heights = field->heights.data();
            g.cells = holes || !field->allMainDiagonal ? field->cells.data() : nullptr;
            g.holeMaterial = holes ? holeMaterial : -1;
            g.rows = (int)field->rows;
            g.columns = (int)field->columns;
            g.heightScale = heightScale;
            g.rowScale = rowScale;
            g.columnScale = columnScale;
            lo[0] = 0;
            lo[1] = field->minHeight * heightScale;
            lo[2] = 0;
            hi[0] = (float)(field->rows - 1) * rowScale;
            hi[1] = field->maxHeight * heightScale;
            hi[2] = (float)(field->columns - 1) * columnScale;
        }
        else
        {
            g.heights = nullptr;
            g.cells = nullptr;
            g.holeMaterial = -1;
            g.rows = g.columns = 0;
            g.heightScale = g.rowScale = g.columnScale = 1;
        }
        for (int i = 0; i < 3; ++i)
        {
            g.meshMin[i] = lo[i];
            g.meshMax[i] = hi[i];
        }
        if (g.kind == RayShape::kHeightField)
            SetWideFrame(g);
        return g;
    }

    // The collision object's transform: the shape's world pose, moved for a height field by the
    // centre of its box, because Bullet centres a height field on its own origin while sample
    // (0, 0) sits at the shape's origin here.
    btTransform ObjectTransform() const
    {
        btTransform transform = ToBt(worldPose);
        if (heightField != nullptr)
        {
            const NxHeightField::Impl* field = heightField->impl();
            const btVector3 centre((float)(field->rows - 1) * 0.5f * rowScale,
                                   ((float)field->minHeight + (float)field->maxHeight) * 0.5f * heightScale,
                                   (float)(field->columns - 1) * 0.5f * columnScale);
            transform = transform * btTransform(btMatrix3x3::getIdentity(), centre);
        }
        return transform;
    }

    btCollisionShape* BulletShape() const
    {
        if (triangleMesh != nullptr)
            return triangleMesh->impl()->shape;
        if (convexMesh != nullptr)
            return convexMesh->impl()->shape;
        return ownShape;
    }

    void RebuildPrimitive()
    {
        btCollisionShape* made = nullptr;
        if (type == NX_SHAPE_BOX)
        {
            btBoxShape* box = New<btBoxShape>(ToBt(halfExtents));
            // Bullet keeps the margin inside the box: a box with a zero extent gets none.
            box->setMargin(std::min(0.04f, std::min(halfExtents.x, std::min(halfExtents.y, halfExtents.z))));
            made = box;
        }
        else if (type == NX_SHAPE_SPHERE)
            made = New<btSphereShape>(radius);
        else if (type == NX_SHAPE_CAPSULE)
            made = New<btCapsuleShape>(radius, height);
        else if (type == NX_SHAPE_HEIGHTFIELD && heightField != nullptr)
        {
            const NxHeightField::Impl* field = heightField->impl();
            // flipQuadEdges: Bullet's cells then split along the same diagonal as the ray test's.
            btHeightfieldTerrainShape* terrain = New<HeightFieldWithHoles>(*field, holeMaterial, heightScale);
            terrain->setLocalScaling(btVector3(rowScale, 1, columnScale));
            made = terrain;
        }
        if (made == nullptr)
            return;
        object.setCollisionShape(made);
        Delete(ownShape);
        ownShape = made;
    }

    void UpdateWorld();
    // After a change of pose, dimensions or flags: the world object and the owning body.
    void Changed();
    void ApplyObjectFlags();
};

NxShapeType NxShape::getType() const
{
    return m_Impl->type;
}
NxActor& NxShape::getActor() const
{
    return *m_Impl->actor;
}
NxWheelShape* NxShape::isWheel()
{
    return m_Impl->IsWheel() ? &m_Impl->shape : nullptr;
}
const NxWheelShape* NxShape::isWheel() const
{
    return m_Impl->IsWheel() ? &m_Impl->shape : nullptr;
}
void NxShape::setGroup(NxCollisionGroup group)
{
    if (group < 32)
    {
        m_Impl->group = group;
        m_Impl->Changed();
    }
}
NxCollisionGroup NxShape::getGroup() const
{
    return m_Impl->group;
}
void NxShape::setFlag(NxShapeFlag flag, bool value)
{
    const bool wasTrigger = m_Impl->IsTrigger();
    m_Impl->flags = value ? (m_Impl->flags | flag) : (m_Impl->flags & ~(NxU32)flag);
    if (wasTrigger != m_Impl->IsTrigger())
    {
        m_Impl->ApplyObjectFlags();
        m_Impl->Changed();
    }
}
bool NxShape::getFlag(NxShapeFlag flag) const
{
    return (m_Impl->flags & flag) == (NxU32)flag;
}
NxU32 NxShape::getFlags() const
{
    return m_Impl->flags;
}
void NxShape::setMaterial(NxMaterialIndex index)
{
    m_Impl->material = index;
}
NxMaterialIndex NxShape::getMaterial() const
{
    return m_Impl->material;
}
void NxShape::setLocalPose(const NxMat34& pose)
{
    if (!pose.IsFinite())
        return;
    m_Impl->localPose = pose;
    m_Impl->Changed();
}
NxMat34 NxShape::getLocalPose() const
{
    return m_Impl->localPose;
}
void NxShape::setGlobalPose(const NxMat34& pose)
{
    if (!pose.IsFinite())
        return;
    m_Impl->Refresh();
    m_Impl->localPose = Multiply(InverseRigid(m_Impl->actorPose), pose);
    m_Impl->Changed();
}
NxMat34 NxShape::getGlobalPose() const
{
    m_Impl->Refresh();
    return m_Impl->worldPose;
}
void NxShape::getWorldBounds(NxBounds3& bounds) const
{
    float lo[3], hi[3];
    RayShapeBounds(m_Impl->Geometry(), lo, hi);
    bounds.min = NxVec3{lo[0], lo[1], lo[2]};
    bounds.max = NxVec3{hi[0], hi[1], hi[2]};
}
void NxShape::setCCDSkeleton(NxCCDSkeleton* skeleton)
{
    m_Impl->ccd = skeleton;
}
NxCCDSkeleton* NxShape::getCCDSkeleton() const
{
    return m_Impl->ccd;
}
void NxShape::setDimensions(const NxVec3& halfExtents)
{
    if (m_Impl->type != NX_SHAPE_BOX || !IsFinite(halfExtents) || halfExtents.x < 0 || halfExtents.y < 0 ||
        halfExtents.z < 0)
        return;
    m_Impl->halfExtents = halfExtents;
    m_Impl->RebuildPrimitive();
    m_Impl->Changed();
}
NxVec3 NxShape::getDimensions() const
{
    return m_Impl->halfExtents;
}
void NxShape::setRadius(NxReal radius)
{
    if ((m_Impl->type != NX_SHAPE_SPHERE && m_Impl->type != NX_SHAPE_CAPSULE && m_Impl->type != NX_SHAPE_WHEEL) ||
        !std::isfinite(radius) || radius <= 0)
        return;
    m_Impl->radius = radius;
    m_Impl->RebuildPrimitive();
    m_Impl->Changed();
}
NxReal NxShape::getRadius() const
{
    return m_Impl->radius;
}
void NxShape::setHeight(NxReal height)
{
    if (m_Impl->type != NX_SHAPE_CAPSULE || !std::isfinite(height) || height <= 0)
        return;
    m_Impl->height = height;
    m_Impl->RebuildPrimitive();
    m_Impl->Changed();
}
NxReal NxShape::getHeight() const
{
    return m_Impl->height;
}
NxTriangleMesh* NxShape::getTriangleMesh() const
{
    return m_Impl->triangleMesh;
}
NxConvexMesh* NxShape::getConvexMesh() const
{
    return m_Impl->convexMesh;
}
NxU32 NxShape::getMeshFlags() const
{
    return m_Impl->meshFlags;
}
NxHeightField* NxShape::getHeightField() const
{
    return m_Impl->heightField;
}
NxReal NxShape::getHeightScale() const
{
    return m_Impl->heightScale;
}
NxReal NxShape::getRowScale() const
{
    return m_Impl->rowScale;
}
NxReal NxShape::getColumnScale() const
{
    return m_Impl->columnScale;
}

bool NxShape::raycast(const NxRay& ray, NxReal maxDist, NxU32 hintFlags, NxRaycastHit& hit, bool firstHit) const
{
    if (m_Impl->IsWheel())
        return false;  // a wheel touches the world through its own ray alone
    RayHit result;
    const bool found = m_Impl->type == NX_SHAPE_HEIGHTFIELD
                           ? RaycastShape(m_Impl->fieldGeometry, ray.orig.x, ray.orig.y, ray.orig.z, ray.dir.x, ray.dir.y,
                                          ray.dir.z, maxDist, firstHit, result)
                           : RaycastShape(m_Impl->BuildGeometry(), ray.orig.x, ray.orig.y, ray.orig.z, ray.dir.x,
                                          ray.dir.y, ray.dir.z, maxDist, firstHit, result);
    if (!found)
        return false;
    // The result is read field by field, as it was written: wider loads over the just-stored
    // floats (the compiler merges neighbouring ones) would wait for the stores on every ray.
    const volatile RayHit& r = result;
    hit.shape = const_cast<NxShape*>(this);
    hit.distance = r.distance;
    hit.worldImpact = NxVec3{r.point[0], r.point[1], r.point[2]};
    hit.worldNormal = NxVec3{r.normal[0], r.normal[1], r.normal[2]};
    hit.faceID = r.face;
    hit.u = r.u;
    hit.v = r.v;
    hit.materialIndex = m_Impl->material;
    if (m_Impl->heightField != nullptr)
    {
        const NxHeightField::Impl* field = m_Impl->heightField->impl();
        int material = field->onlyMaterial;
        if (material < 0)
        {
            const size_t cell = hit.faceID / 2, cellsPerRow = field->columns - 1;
            material = field->TriangleMaterial(cell / cellsPerRow, cell % cellsPerRow, (int)(hit.faceID & 1));
        }
        hit.materialIndex = (NxMaterialIndex)((m_Impl->materialHighBits << 7) | material);
    }
    hit.flags = NX_RAYCAST_SHAPE | NX_RAYCAST_IMPACT | NX_RAYCAST_NORMAL | NX_RAYCAST_DISTANCE | NX_RAYCAST_FACE_INDEX |
                NX_RAYCAST_UV | NX_RAYCAST_MATERIAL;
    return true;
}

// ---- Scenes --------------------------------------------------------------------------------------

// A dynamic actor's body: a btRigidBody over a compound of the actor's solid shapes. Bullet's
// body frame is the centre-of-mass frame; the actor's frame is kept apart from it through
// massLocalPose (actor pose = body transform x inverse(massLocalPose)).
struct NxBodyImpl
{
    NxActor* actor = nullptr;
    NxSceneImpl* scene = nullptr;
    btCompoundShape compound{false};
    btEmptyShape empty;
    btRigidBody rigid;
    NxMat34 massLocalPose = NxMat34::Identity();
    NxVec3 inertia = {1, 1, 1};
    NxReal mass = 1;
    NxU32 flags = 0;
    NxCollisionGroup group = 0;  // of the first solid shape: the compound's shape group
    bool hasTarget = false;
    btTransform target;
    bool inWorld = false;
    NxU32 solverIterations = 4;
    // Smooth impulses waiting for the next step, which spreads each over its time as a force.
    btVector3 smoothImpulse{0, 0, 0};
    btVector3 smoothAngularImpulse{0, 0, 0};
    std::vector<NxShapeImpl*> children;  // the compound's child shapes, by child index

    explicit NxBodyImpl(const btRigidBody::btRigidBodyConstructionInfo& info) : rigid(info) {}

    bool Kinematic() const { return (flags & NX_BF_KINEMATIC) != 0; }
    NxMat34 ActorPose() const;
    void SetActorPose(const NxMat34& pose, bool teleport);
    void Rebuild();
    void ApplyMass();
    void ApplyFactors();
    void ApplyGravity();
    void AddToWorld();
    void RemoveFromWorld();
    void SyncShapes();
};

namespace
{
enum ObjectKind
{
    kShapeObject = 1,
    kBodyObject = 2,
};

// Pairs are considered by the broadphase only when the group table allows them; a body's solid
// shapes pair through its compound only, triggers never pair with triggers, and an actor never
// pairs with itself.
struct GroupFilter : btOverlapFilterCallback
{
    const NxU32* table;

    // A cloth has no actor: it pairs with every shape and cloth its group allows.
    static bool Describe(const btCollisionObject* object, NxCollisionGroup& group, const NxActor*& actor, bool& trigger)
    {
        if (object->getUserIndex() == nxdetail::kClothObjectKind)
        {
            group = nxdetail::ClothGroup(static_cast<const NxClothImpl*>(object->getUserPointer()));
            actor = nullptr;
            trigger = false;
            return group < 32;
        }
        if (object->getUserIndex() == kBodyObject)
        {
            const NxBodyImpl* body = static_cast<const NxBodyImpl*>(object->getUserPointer());
            if (body->compound.getNumChildShapes() == 0)
                return false;
            group = body->group;
            actor = body->actor;
            trigger = false;
            return true;
        }
        const NxShapeImpl* shape = static_cast<const NxShapeImpl*>(object->getUserPointer());
        if (shape == nullptr || shape->InCompound())
            return false;
        group = shape->group;
        actor = shape->actor;
        trigger = shape->IsTrigger();
        return true;
    }

    bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override
    {
        NxCollisionGroup ga, gb;
        const NxActor *aa, *ab;
        bool ta, tb;
        if (!Describe(static_cast<btCollisionObject*>(a->m_clientObject), ga, aa, ta) ||
            !Describe(static_cast<btCollisionObject*>(b->m_clientObject), gb, ab, tb))
            return false;
        if (aa == nullptr || ab == nullptr)
            return !(ta || tb) && ((table[ga] >> gb) & 1);
        if (aa == ab || (ta && tb) || (!aa->isDynamic() && !ab->isDynamic()))
            return false;
        return (table[ga] >> gb) & 1;
    }
};

// Bullet's pools hold 4,096 contact manifolds and 4,096 pair algorithms by default (4.6 MB a
// scene, made whether the scene is used or not); pairs beyond the pools are allocated one by one,
// so a scene holds room for 512 of each.
btDefaultCollisionConstructionInfo ScenePools()
{
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 512;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 512;
    return info;
}
}  // namespace

struct NxSceneImpl
{
    // First, so it goes last: the world returns its blocks before the cache frees the ones it kept.
    nxdetail::StepBlockCache stepCache;
    btSoftBodyRigidBodyCollisionConfiguration configuration{ScenePools()};
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btSoftRigidDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
    GroupFilter filter;
    NxU32 groupTable[32];
    NxU32 pairFlags[32][32] = {};
    std::vector<NxActor*> actors;
    std::vector<NxBodyImpl*> bodies;
    std::vector<NxMaterial*> materials;
    std::vector<NxJointImpl*> joints;
    std::vector<nxdetail::NxWheelImpl*> wheels;
    std::vector<NxClothImpl*> cloths;
    NxVec3 gravity = {0, 0, 0};
    NxReal maxTimestep = 1.0f / 60.0f;
    NxU32 maxIter = 8, timeStepMethod = 0;
    void* triggerReport = nullptr;
    void* contactReport = nullptr;
    void* notify = nullptr;
    NxScene scene{this};
    uint64_t nextSerial = 1;

    // The touching pairs of the last report, by the serials of their actors or shapes.
    struct ContactState
    {
        NxActor* actors[2];
        std::vector<NxContactPoint> points;
        NxVec3 normalForce = {0, 0, 0};
        bool touching = false;
        bool seen = false;
    };
    struct TriggerState
    {
        NxShapeImpl* trigger;
        NxShapeImpl* other;
        bool entered = false;
        bool seen = false;
    };
    std::map<std::pair<uint64_t, uint64_t>, ContactState> contacts;
    std::map<std::pair<uint64_t, uint64_t>, TriggerState> triggers;

    NxSceneImpl()
    {
        for (NxU32& row : groupTable)
            row = 0xFFFFFFFFu;
        filter.table = groupTable;
        world.getPairCache()->setOverlapFilterCallback(&filter);
    }

    ~NxSceneImpl()
    {
        triggerReport = nullptr;  // a scene going away reports no leaves
        for (NxClothImpl* cloth : cloths)
            nxdetail::DeleteCloth(cloth);
        cloths.clear();
        nxdetail::JointsSceneReleased(scene);
        for (NxActor* actor : actors)
            ReleaseActor(actor);
        for (NxMaterial* material : materials)
            Delete(material);
    }

    // A released shape's trigger pairs that had entered leave now, while both shapes still exist;
    // the report only records them (the receivers are told after the next step).
    void ForgetShape(NxShapeImpl* shape)
    {
        nxdetail::WheelsShapeReleased(scene, &shape->shape);
        NxUserTriggerReport* callback = static_cast<NxUserTriggerReport*>(triggerReport);
        for (auto it = triggers.begin(); it != triggers.end();)
        {
            TriggerState& state = it->second;
            if (state.trigger != shape && state.other != shape)
            {
                ++it;
                continue;
            }
            if (callback != nullptr && state.entered && (state.trigger->flags & NX_TRIGGER_ON_LEAVE))
                callback->onTrigger(state.trigger->shape, state.other->shape, NX_TRIGGER_ON_LEAVE);
            it = triggers.erase(it);
        }
        for (auto& entry : contacts)
            for (NxContactPoint& point : entry.second.points)
                for (NxShape*& side : point.shapes)
                    if (side == &shape->shape)
                        side = nullptr;
    }

    void ForgetActor(NxActor* actor)
    {
        for (auto& entry : contacts)
            for (NxActor*& side : entry.second.actors)
                if (side == actor)
                    side = nullptr;
    }

    // The actor of a manifold side, and whether the side is a trigger's object; null for others.
    static const NxActor* ActorOf(const btCollisionObject* object, bool& trigger)
    {
        if (object->getUserIndex() == kBodyObject)
            return static_cast<const NxBodyImpl*>(object->getUserPointer())->actor;
        if (object->getUserIndex() != kShapeObject)
            return nullptr;
        const NxShapeImpl* shape = static_cast<const NxShapeImpl*>(object->getUserPointer());
        trigger = shape->IsTrigger();
        return shape->actor;
    }

    // The shape a manifold side stands for: a shape object, or a body's compound child.
    static NxShapeImpl* ShapeOf(const btCollisionObject* object, int childIndex)
    {
        if (object->getUserIndex() == kShapeObject)
            return static_cast<NxShapeImpl*>(object->getUserPointer());
        if (object->getUserIndex() != kBodyObject)
            return nullptr;
        const NxBodyImpl* body = static_cast<const NxBodyImpl*>(object->getUserPointer());
        if (body->children.empty())
            return nullptr;
        return body->children[childIndex >= 0 && childIndex < (int)body->children.size() ? childIndex : 0];
    }

    void Report(NxReal dt);

    void ReleaseActor(NxActor* actor)
    {
        nxdetail::JointsActorReleased(scene, actor);
        for (size_t i = 0; i < actor->m_NbShapes; ++i)
        {
            NxShapeImpl* shape = actor->m_Shapes[i]->impl();
            ForgetShape(shape);
            world.removeCollisionObject(&shape->object);
            Delete(shape);
        }
        ForgetActor(actor);
        actor->m_NbShapes = 0;
        if (NxBodyImpl* body = actor->m_Body)
        {
            body->RemoveFromWorld();
            bodies.erase(std::find(bodies.begin(), bodies.end(), body));
            Delete(body);
        }
        btAlignedFree(actor->m_Shapes);
        Delete(actor);
    }

    static bool Accepts(const NxShapeImpl& shape, NxShapesType type, NxU32 groups)
    {
        const NxShapesType kind = shape.actor != nullptr && shape.actor->isDynamic() ? NX_DYNAMIC_SHAPES : NX_STATIC_SHAPES;
        return (type & kind) != 0 && ((groups >> shape.group) & 1) != 0;
    }

    // Kinematic targets become the bodies' poses before a step (Bullet derives their velocity
    // from the move).
    // Before a step of dt: kinematic targets, the smooth impulses as forces over the step, and the
    // solver's iteration count (the world has one: the largest any body in it asks for).
    void BeforeStep(NxReal dt)
    {
        int iterations = 0;
        for (NxBodyImpl* body : bodies)
        {
            if (body->hasTarget)
            {
                body->rigid.setWorldTransform(body->target);
                body->hasTarget = false;
                if (body->inWorld)
                    world.updateSingleAabb(&body->rigid);
            }
            if (!body->smoothImpulse.isZero())
            {
                body->rigid.applyCentralForce(body->smoothImpulse / dt);
                body->smoothImpulse.setZero();
            }
            if (!body->smoothAngularImpulse.isZero())
            {
                body->rigid.applyTorque(body->smoothAngularImpulse / dt);
                body->smoothAngularImpulse.setZero();
            }
            if (body->inWorld && (int)body->solverIterations > iterations)
                iterations = (int)body->solverIterations;
        }
        if (iterations > 0)
            world.getSolverInfo().m_numIterations = iterations;
        nxdetail::WheelsBeforeStep(scene, dt);
        nxdetail::JointsBeforeStep(scene, dt);
        nxdetail::ClothsBeforeStep(scene, dt);
    }

    void AfterStep()
    {
        // Only trigger shapes have objects of their own to move (SyncShapes).
        for (NxBodyImpl* body : bodies)
            if ((body->rigid.isActive() || body->Kinematic()) && body->children.size() != body->actor->getNbShapes())
                body->SyncShapes();
    }

    // Calls visit(shape) for every shape whose broadphase box the ray touches within [0, maxDist],
    // after clipping the ray to the scene's bounds; visit answers false to stop.
    template <class Visit>
    void VisitRayCandidates(const NxRay& ray, NxReal maxDist, NxShapesType type, NxU32 groups, Visit&& visit) const
    {
        if (actors.empty() || !(maxDist >= 0))
            return;
        // The broadphase's box (what btDbvtBroadphase::getBroadphaseAabb answers: both sets'
        // root boxes merged), read here without the call.
        const btDbvt& moving = broadphase.m_sets[0];
        const btDbvt& fixed = broadphase.m_sets[1];
        btDbvtVolume bounds;
        if (!moving.empty() && !fixed.empty())
            Merge(moving.m_root->volume, fixed.m_root->volume, bounds);
        else if (!moving.empty() || !fixed.empty())
            bounds = (moving.empty() ? fixed : moving).m_root->volume;
        else
            bounds = btDbvtVolume::FromCR(btVector3(0, 0, 0), 0);
        const btVector3 lo = bounds.Mins(), hi = bounds.Maxs();
        double t0 = 0, t1 = maxDist;
        const float o[3] = {ray.orig.x, ray.orig.y, ray.orig.z};
        const float d[3] = {ray.dir.x, ray.dir.y, ray.dir.z};
        for (int i = 0; i < 3; ++i)
        {
            const double pad = 1.0 + 1e-5 * std::max(std::fabs((double)lo[i]), std::fabs((double)hi[i]));
            const double a = lo[i] - pad, b = hi[i] + pad;
            if (d[i] == 0)
            {
                if (o[i] < a || o[i] > b)
                    return;
                continue;
            }
            // Along an axis (d +-1) the quotients are exact without a division.
            double ta = a - o[i], tb = b - o[i];
            if (d[i] == -1)
            {
                ta = -ta;
                tb = -tb;
            }
            else if (d[i] != 1)
            {
                ta /= d[i];
                tb /= d[i];
            }
            if (ta > tb)
                std::swap(ta, tb);
            t0 = std::max(t0, ta);
            t1 = std::min(t1, tb);
        }
        if (t0 > t1)
            return;
        const btVector3 from(float(o[0] + d[0] * t0), float(o[1] + d[1] * t0), float(o[2] + d[2] * t0));
        const btVector3 to(float(o[0] + d[0] * t1), float(o[1] + d[1] * t1), float(o[2] + d[2] * t1));

        // A candidate's shapes: a body's solid shapes through its compound's object, or the shape
        // whose object it is. False once visit asked to stop.
        auto consider = [&](const NxShapeImpl* shape) {
            if (shape == nullptr || !Accepts(*shape, type, groups) || (shape->flags & NX_SF_DISABLE_RAYCASTING))
                return true;
            return (bool)visit(*shape);
        };
        auto process = [&](const btDbvtNode* leaf) {
            const btBroadphaseProxy* proxy = static_cast<const btBroadphaseProxy*>(leaf->data);
            const btCollisionObject* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            if (object->getUserIndex() == kBodyObject)
            {
                for (const NxShapeImpl* child : static_cast<const NxBodyImpl*>(object->getUserPointer())->children)
                    if (!consider(child))
                        return false;
                return true;
            }
            return consider(object->getUserIndex() == kShapeObject ? static_cast<const NxShapeImpl*>(object->getUserPointer())
                                                                   : nullptr);
        };
        btVector3 direction(d[0], d[1], d[2]);
        btVector3 inverse;
        for (int i = 0; i < 3; ++i)
            inverse[i] = direction[i] == 0                           ? btScalar(BT_LARGE_FLOAT)
                         : direction[i] == 1 || direction[i] == -1 ? direction[i]
                                                                   : 1 / direction[i];
        const unsigned int signs[3] = {inverse[0] < 0, inverse[1] < 0, inverse[2] < 0};
        const btScalar lambdaMax = direction.dot(to - from);
        // Each proxy's box grown a little: a ray running exactly along a face of a box without a
        // margin (a height field's edge, a mesh's side) is otherwise lost to the slab test's zero
        // interval. The exact tests of the candidates decide.
        btScalar reach = 0;
        for (int i = 0; i < 3; ++i)
            reach = std::max(reach, std::max(std::fabs(lo[i]), std::fabs(hi[i])));
        const btScalar grow = 1e-3f + 1e-6f * reach;
        const btVector3 growMin(-grow, -grow, -grow), growMax(grow, grow, grow);
        // The broadphase's own ray walk (btDbvtBroadphase::rayTest: the moving set's tree, then
        // the fixed set's, each depth first, second child first, with the same slab test), done
        // here with the stack on this frame and the candidates taken directly: the same proxies
        // in the same order, without a call through the broadphase and its callback per ray.
        for (const btDbvt& tree : broadphase.m_sets)
            if (tree.m_root != nullptr && !WalkRayTree(tree.m_root, from, inverse, signs, lambdaMax, growMin, growMax, process))
                return;
    }

    // Calls process(leaf) for the leaves of the tree under root whose box, grown by -aabbMin and
    // aabbMax, the ray from `from` meets within lambdaMax (as btDbvt::rayTestInternal visits
    // them); false when process answered false.
    template <class Process>
    static bool WalkRayTree(const btDbvtNode* root, const btVector3& from, const btVector3& inverse,
                            const unsigned int signs[3], btScalar lambdaMax, const btVector3& aabbMin,
                            const btVector3& aabbMax, Process&& process)
    {
        const btDbvtNode* fixed[64];
        btAlignedObjectArray<const btDbvtNode*> spilled;  // a deeper tree's stack
        const btDbvtNode** stack = fixed;
        int capacity = 64;
        int depth = 1;
        stack[0] = root;
        do
        {
            const btDbvtNode* node = stack[--depth];
            const btVector3 bounds[2] = {node->volume.Mins() - aabbMax, node->volume.Maxs() - aabbMin};
            btScalar tmin = 1.f;
            if (!btRayAabb2(from, inverse, signs, bounds, tmin, 0.f, lambdaMax))
                continue;
            if (node->isleaf())
            {
                if (!process(node))
                    return false;
                continue;
            }
            if (depth + 2 > capacity)
            {
                spilled.resize(capacity * 2);
                if (stack == fixed)
                    for (int i = 0; i < depth; ++i)
                        spilled[i] = fixed[i];
                stack = &spilled[0];
                capacity = spilled.size();
            }
            stack[depth++] = node->childs[0];
            stack[depth++] = node->childs[1];
        } while (depth > 0);
        return true;
    }
};

void NxShapeImpl::UpdateWorld()
{
    worldPose = Multiply(actorPose, localPose);
    RefreshFieldGeometry();
    object.setWorldTransform(ObjectTransform());
    if (scene != nullptr && object.getBroadphaseHandle() != nullptr)
        scene->impl()->world.updateSingleAabb(&object);
}

void NxScene::setGravity(const NxVec3& gravity)
{
    m_Impl->gravity = gravity;
    m_Impl->world.setGravity(ToBt(gravity));
}
void NxScene::getGravity(NxVec3& gravity) const
{
    gravity = m_Impl->gravity;
}
void NxScene::setTiming(NxReal maxTimestep, NxU32 maxIter, NxU32 method)
{
    m_Impl->maxTimestep = maxTimestep;
    m_Impl->maxIter = maxIter;
    m_Impl->timeStepMethod = method;
}

void NxShapeImpl::Changed()
{
    UpdateWorld();
    if (body != nullptr)
        body->Rebuild();
}

NxShapeImpl::~NxShapeImpl()
{
    if (wheel != nullptr)
    {
        std::vector<nxdetail::NxWheelImpl*>& wheels = scene->impl()->wheels;
        wheels.erase(std::find(wheels.begin(), wheels.end(), wheel));
        nxdetail::DeleteWheel(wheel);
    }
    Delete(ownShape);
    if (heightField != nullptr)
    {
        NxHeightField::Impl* field = heightField->impl();
        field->users.erase(std::remove(field->users.begin(), field->users.end(), this), field->users.end());
        if (field->released && field->users.empty())
        {
            Delete(field->field);
            Delete(field);
        }
    }
}

void NxShapeImpl::ApplyObjectFlags()
{
    if (IsWheel())
        return;  // no object in the world
    int collisionFlags = body != nullptr ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    if (IsTrigger() || InCompound())
        collisionFlags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    object.setCollisionFlags(collisionFlags);
    // A body's solid shape has no object of its own in the world: the body's compound collides
    // for it and ray and box queries reach it through the body.
    btCollisionWorld& collisionWorld = scene->impl()->world;
    const bool inWorld = object.getBroadphaseHandle() != nullptr;
    if (InCompound() && inWorld)
        collisionWorld.removeCollisionObject(&object);
    else if (!InCompound() && !inWorld)
        collisionWorld.addCollisionObject(&object, btBroadphaseProxy::StaticFilter,
                                          btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
}

void NxScene::simulate(NxReal elapsedTime)
{
    nxdetail::StepScope scope(m_Impl->stepCache);
    if (elapsedTime > 0)
    {
        m_Impl->BeforeStep(elapsedTime);
        m_Impl->world.stepSimulation(elapsedTime, 0);
        m_Impl->AfterStep();
        nxdetail::JointsAfterStep(*this, elapsedTime);
        nxdetail::ClothsAfterStep(*this, elapsedTime);
    }
    else
        m_Impl->world.performDiscreteCollisionDetection();
    m_Impl->Report(elapsedTime);
}

void NxSceneImpl::Report(NxReal dt)
{
    for (auto& entry : contacts)
    {
        entry.second.seen = false;
        entry.second.points.clear();
        entry.second.normalForce = NxVec3{0, 0, 0};
    }
    for (auto& entry : triggers)
        entry.second.seen = false;

    btDispatcher* dispatch = world.getDispatcher();
    for (int m = 0; m < dispatch->getNumManifolds(); ++m)
    {
        const btPersistentManifold* manifold = dispatch->getManifoldByIndexInternal(m);
        // A pair of solid objects that nobody listens to and that has no state is passed without
        // reading its points.
        if (contacts.empty() && manifold->getNumContacts() > 0)
        {
            bool trigger0 = false, trigger1 = false;
            const NxActor* actor0 = ActorOf(manifold->getBody0(), trigger0);
            const NxActor* actor1 = ActorOf(manifold->getBody1(), trigger1);
            if (actor0 != nullptr && actor1 != nullptr && !trigger0 && !trigger1)
            {
                const NxCollisionGroup g0 = actor0->getGroup(), g1 = actor1->getGroup();
                if (g0 >= 32 || g1 >= 32 || pairFlags[g0][g1] == 0)
                    continue;
            }
        }
        ContactState* state = nullptr;
        bool wanted = false;
        for (int c = 0; c < manifold->getNumContacts(); ++c)
        {
            const btManifoldPoint& point = manifold->getContactPoint(c);
            if (point.getDistance() > 0)
                continue;
            NxShapeImpl* a = ShapeOf(manifold->getBody0(), point.m_index0);
            NxShapeImpl* b = ShapeOf(manifold->getBody1(), point.m_index1);
            if (a == nullptr || b == nullptr || a->actor == b->actor)
                continue;
            if (a->IsTrigger() || b->IsTrigger())
            {
                if (a->IsTrigger() && b->IsTrigger())
                    continue;
                NxShapeImpl* trigger = a->IsTrigger() ? a : b;
                NxShapeImpl* other = trigger == a ? b : a;
                TriggerState& overlap = triggers[{trigger->serial, other->serial}];
                overlap.trigger = trigger;
                overlap.other = other;
                overlap.seen = true;
                break;  // one touching point is enough for an overlap
            }
            btVector3 normal = point.m_normalWorldOnB;  // from b towards a
            if (a->actor->m_Serial > b->actor->m_Serial)
            {
                std::swap(a, b);
                normal = -normal;
            }
            // One manifold is one pair of actors: its state is looked up once. A pair nobody
            // listens to keeps no state (it starts touching when someone starts listening), unless
            // it has one from a step when someone did, which then ends in time.
            if (state == nullptr)
            {
                const NxCollisionGroup g0 = a->actor->getGroup(), g1 = b->actor->getGroup();
                wanted = g0 < 32 && g1 < 32 && pairFlags[g0][g1] != 0;
                const std::pair<uint64_t, uint64_t> key{a->actor->m_Serial, b->actor->m_Serial};
                if (wanted)
                    state = &contacts[key];
                else if (!contacts.empty())
                {
                    auto found = contacts.find(key);
                    state = found != contacts.end() ? &found->second : nullptr;
                }
                if (state == nullptr)
                    break;
                state->actors[0] = a->actor;
                state->actors[1] = b->actor;
                state->seen = true;
            }
            if (!wanted)
                continue;  // nobody listens now: the pair's touching state is all that is kept
            ContactState& contact = *state;
            const btVector3 at = (point.getPositionWorldOnA() + point.getPositionWorldOnB()) * 0.5f;
            contact.points.push_back(NxContactPoint{{&a->shape, &b->shape}, FromBt(at), FromBt(normal), point.getDistance()});
            if (dt > 0)
            {
                const btVector3 force = normal * (point.getAppliedImpulse() / dt);
                contact.normalForce = NxVec3{contact.normalForce.x + force.x(), contact.normalForce.y + force.y(),
                                             contact.normalForce.z + force.z()};
            }
        }
    }

    NxUserTriggerReport* triggerCallback = static_cast<NxUserTriggerReport*>(triggerReport);
    for (auto it = triggers.begin(); it != triggers.end();)
    {
        TriggerState& state = it->second;
        const NxU32 flags = state.trigger->flags;
        NxShapeFlag status = !state.seen ? NX_TRIGGER_ON_LEAVE : state.entered ? NX_TRIGGER_ON_STAY : NX_TRIGGER_ON_ENTER;
        if (triggerCallback != nullptr && (flags & status))
            triggerCallback->onTrigger(state.trigger->shape, state.other->shape, status);
        state.entered = true;
        it = state.seen ? std::next(it) : triggers.erase(it);
    }

    NxUserContactReport* contactCallback = static_cast<NxUserContactReport*>(contactReport);
    for (auto it = contacts.begin(); it != contacts.end();)
    {
        ContactState& state = it->second;
        NxU32 events = 0;
        if (state.seen)
            events = state.touching ? NX_NOTIFY_ON_TOUCH : (NX_NOTIFY_ON_START_TOUCH | NX_NOTIFY_ON_TOUCH);
        else if (state.touching)
            events = NX_NOTIFY_ON_END_TOUCH;
        const NxCollisionGroup g0 = state.actors[0] != nullptr ? state.actors[0]->getGroup() : 0;
        const NxCollisionGroup g1 = state.actors[1] != nullptr ? state.actors[1]->getGroup() : 0;
        events &= (g0 < 32 && g1 < 32) ? pairFlags[g0][g1] : 0;
        if (contactCallback != nullptr && events != 0)
        {
            NxContactPair pair{{state.actors[0], state.actors[1]}, state.normalForce, {0, 0, 0}, state.points.data(),
                               (NxU32)state.points.size()};
            contactCallback->onContactNotify(pair, events);
        }
        state.touching = state.seen;
        it = state.seen ? std::next(it) : contacts.erase(it);
    }
}

bool NxScene::fetchResults(NxU32, bool)
{
    return true;
}

namespace
{
NxShapeImpl* MakeShape(NxScene* scene, const NxShapeDesc& shapeDesc, const NxMat34& actorPose)
{
    NxShapeImpl* shape = New<NxShapeImpl>(shapeDesc.type);
    shape->scene = scene;
    shape->flags = shapeDesc.shapeFlags;
    shape->group = shapeDesc.group;
    shape->material = shapeDesc.materialIndex;
    shape->ccd = shapeDesc.ccdSkeleton;
    shape->shape.userData = shapeDesc.userData;
    shape->actorPose = actorPose;
    shape->localPose = shapeDesc.localPose;
    switch (shapeDesc.type)
    {
    case NX_SHAPE_BOX:
        shape->halfExtents = static_cast<const NxBoxShapeDesc&>(shapeDesc).dimensions;
        break;
    case NX_SHAPE_SPHERE:
        shape->radius = static_cast<const NxSphereShapeDesc&>(shapeDesc).radius;
        break;
    case NX_SHAPE_CAPSULE:
        shape->radius = static_cast<const NxCapsuleShapeDesc&>(shapeDesc).radius;
        shape->height = static_cast<const NxCapsuleShapeDesc&>(shapeDesc).height;
        shape->capsuleFlags = static_cast<const NxCapsuleShapeDesc&>(shapeDesc).flags;
        break;
    case NX_SHAPE_CONVEX:
        shape->convexMesh = static_cast<const NxConvexShapeDesc&>(shapeDesc).meshData;
        shape->meshFlags = static_cast<const NxConvexShapeDesc&>(shapeDesc).meshFlags;
        break;
    case NX_SHAPE_MESH:
        shape->triangleMesh = static_cast<const NxTriangleMeshShapeDesc&>(shapeDesc).meshData;
        shape->meshFlags = static_cast<const NxTriangleMeshShapeDesc&>(shapeDesc).meshFlags;
        break;
    case NX_SHAPE_HEIGHTFIELD:
    {
        const NxHeightFieldShapeDesc& field = static_cast<const NxHeightFieldShapeDesc&>(shapeDesc);
        shape->heightField = field.heightField;
        shape->heightScale = field.heightScale;
        shape->rowScale = field.rowScale;
        shape->columnScale = field.columnScale;
        shape->materialHighBits = field.materialIndexHighBits;
        shape->holeMaterial = field.holeMaterial;
        shape->meshFlags = field.meshFlags;
        field.heightField->impl()->users.push_back(shape);
        break;
    }
    case NX_SHAPE_WHEEL:
        shape->radius = static_cast<const NxWheelShapeDesc&>(shapeDesc).radius;
        shape->wheel = nxdetail::MakeWheel(static_cast<const NxWheelShapeDesc&>(shapeDesc), &shape->shape);
        scene->impl()->wheels.push_back(shape->wheel);
        break;
    }
    shape->RebuildPrimitive();
    if (shape->ownShape == nullptr)
        shape->object.setCollisionShape(shape->BulletShape());
    shape->object.setUserPointer(shape);
    shape->object.setUserIndex(kShapeObject);
    shape->serial = scene->impl()->nextSerial++;
    shape->worldPose = Multiply(shape->actorPose, shape->localPose);
    shape->RefreshFieldGeometry();
    shape->object.setWorldTransform(shape->ObjectTransform());
    return shape;
}

void AddShapeObject(NxSceneImpl*, NxShapeImpl* shape)
{
    shape->ApplyObjectFlags();
}
}  // namespace

void NxActor::Attach(NxShape* shape)
{
    if (m_NbShapes == m_Capacity)
    {
        const size_t capacity = m_Capacity == 0 ? 1 : m_Capacity * 2;
        NxShape** grown = static_cast<NxShape**>(btAlignedAlloc(sizeof(NxShape*) * capacity, 16));
        if (m_NbShapes != 0)
            std::memcpy(grown, m_Shapes, sizeof(NxShape*) * m_NbShapes);
        btAlignedFree(m_Shapes);
        m_Shapes = grown;
        m_Capacity = capacity;
    }
    m_Shapes[m_NbShapes++] = shape;
    shape->impl()->actor = this;
}

NxActor* NxScene::createActor(const NxActorDesc& desc)
{
    if (!desc.globalPose.IsFinite() || (desc.shape != nullptr && !desc.shape->isValid()))
        return nullptr;
    if (desc.body == nullptr ? desc.shape == nullptr : !desc.body->isValid())
        return nullptr;
    if (desc.body != nullptr && desc.shape != nullptr && desc.shape->type == NX_SHAPE_HEIGHTFIELD)
        return nullptr;  // height fields are static
    NxActor* actor = New<NxActor>(this);
    actor->userData = desc.userData;
    actor->m_Group = desc.group;
    actor->m_Serial = m_Impl->nextSerial++;
    m_Impl->actors.push_back(actor);
    if (desc.body == nullptr)
    {
        NxShapeImpl* shape = MakeShape(this, *desc.shape, desc.globalPose);
        actor->Attach(&shape->shape);
        AddShapeObject(m_Impl, shape);
        return actor;
    }

    const NxBodyDesc& b = *desc.body;
    btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, nullptr, btVector3(0, 0, 0));
    NxBodyImpl* body = New<NxBodyImpl>(info);
    body->actor = actor;
    body->scene = m_Impl;
    body->flags = b.flags;
    body->mass = b.mass;
    body->inertia = b.massSpaceInertia;
    body->massLocalPose = b.massLocalPose;
    body->rigid.setUserPointer(body);
    body->rigid.setUserIndex(kBodyObject);
    body->rigid.setCollisionShape(&body->empty);
    body->rigid.setDamping(b.linearDamping, b.angularDamping);
    body->rigid.setLinearVelocity(ToBt(b.linearVelocity));
    body->rigid.setAngularVelocity(ToBt(b.angularVelocity));
    body->rigid.setRestitution(0);
    body->rigid.setFriction(0.6f);
    body->solverIterations = b.solverIterationCount < 1 ? 1 : b.solverIterationCount > 255 ? 255 : b.solverIterationCount;
    // Negative sleep velocities take the SDK's defaults (held squared).
    const NxReal linearSleep = b.sleepLinearVelocity >= 0 ? b.sleepLinearVelocity
                                                          : std::sqrt(g_SDK != nullptr ? g_SDK->getParameter(NX_DEFAULT_SLEEP_LIN_VEL_SQUARED) : 0.0225f);
    const NxReal angularSleep = b.sleepAngularVelocity >= 0 ? b.sleepAngularVelocity
                                                            : std::sqrt(g_SDK != nullptr ? g_SDK->getParameter(NX_DEFAULT_SLEEP_ANG_VEL_SQUARED) : 0.0196f);
    body->rigid.setSleepingThresholds(linearSleep, angularSleep);
    actor->m_Body = body;
    m_Impl->bodies.push_back(body);
    body->SetActorPose(desc.globalPose, true);
    if (desc.shape != nullptr)
        actor->createShape(*desc.shape);
    body->Rebuild();
    body->ApplyMass();
    body->AddToWorld();
    if (b.wakeUpCounter <= 0)
        actor->putToSleep();
    return actor;
}

bool NxBodyDesc::isValid() const
{
    return massLocalPose.IsFinite() && IsFinite(massSpaceInertia) && std::isfinite(mass) && mass >= 0 &&
           IsFinite(linearVelocity) && IsFinite(angularVelocity) && linearDamping >= 0 && angularDamping >= 0;
}

NxShape* NxActor::createShape(const NxShapeDesc& desc)
{
    if (m_Body == nullptr || !desc.isValid() || desc.type == NX_SHAPE_HEIGHTFIELD)
        return nullptr;
    NxShapeImpl* shape = MakeShape(m_Scene, desc, m_Body->ActorPose());
    shape->body = m_Body;
    Attach(&shape->shape);
    AddShapeObject(m_Scene->impl(), shape);
    m_Body->Rebuild();
    return &shape->shape;
}

void NxActor::releaseShape(NxShape& shape)
{
    auto end = m_Shapes + m_NbShapes;
    auto at = std::find(m_Shapes, end, &shape);
    if (m_Body == nullptr || at == end)
        return;
    std::move(at + 1, end, at);
    --m_NbShapes;
    NxShapeImpl* impl = shape.impl();
    m_Scene->impl()->ForgetShape(impl);
    m_Scene->impl()->world.removeCollisionObject(&impl->object);
    impl->body = nullptr;
    Delete(impl);
    m_Body->Rebuild();
}

void NxScene::releaseActor(NxActor& actor)
{
    auto& actors = m_Impl->actors;
    auto at = std::find(actors.begin(), actors.end(), &actor);
    if (at == actors.end())
        return;
    actors.erase(at);
    m_Impl->ReleaseActor(&actor);
}

NxU32 NxScene::getNbJoints() const
{
    return (NxU32)m_Impl->joints.size();
}

namespace
{
// Closest-hit capsule sweep over the scene's colliding objects, filtered as SweepCapsule says.
struct CapsuleSweep : btCollisionWorld::ClosestConvexResultCallback
{
    const NxActor* ignore;
    NxU32 groups;
    int childIndex = 0;

    CapsuleSweep(const btVector3& from, const btVector3& to, const NxActor* ignored, NxU32 groupBits)
        : ClosestConvexResultCallback(from, to), ignore(ignored), groups(groupBits)
    {
    }

    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        NxCollisionGroup group;
        const NxActor* actor;
        bool trigger;
        if (!GroupFilter::Describe(static_cast<btCollisionObject*>(proxy->m_clientObject), group, actor, trigger))
            return false;
        return actor != nullptr && actor != ignore && !trigger && ((groups >> group) & 1) != 0;
    }

    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normalInWorldSpace) override
    {
        if (result.m_hitFraction <= m_closestHitFraction)
            childIndex = result.m_localShapeInfo != nullptr ? result.m_localShapeInfo->m_triangleIndex : 0;
        return ClosestConvexResultCallback::addSingleResult(result, normalInWorldSpace);
    }
};
}  // namespace

bool nxdetail::SweepCapsule(NxScene& scene, const NxActor* ignore, NxU32 groups, NxReal radius, NxReal height,
                            const NxVec3& from, const NxVec3& to, SweepHit& hit)
{
    btCapsuleShape capsule(radius, height);
    const btVector3 a = ToBt(from), b = ToBt(to);
    if ((b - a).length2() < 1e-12f)
        return false;
    CapsuleSweep sweep(a, b, ignore, groups);
    scene.impl()->world.convexSweepTest(&capsule, btTransform(btQuaternion::getIdentity(), a),
                                        btTransform(btQuaternion::getIdentity(), b), sweep, 0);
    if (!sweep.hasHit())
        return false;
    hit.fraction = sweep.m_closestHitFraction;
    hit.normal = FromBt(sweep.m_hitNormalWorld.normalized());
    hit.point = FromBt(sweep.m_hitPointWorld);
    NxShapeImpl* shape = NxSceneImpl::ShapeOf(sweep.m_hitCollisionObject, sweep.childIndex);
    hit.shape = shape != nullptr ? &shape->shape : nullptr;
    return true;
}

std::vector<nxdetail::NxWheelImpl*>& nxdetail::WheelsOf(NxScene& scene)
{
    return scene.impl()->wheels;
}

nxdetail::NxWheelImpl* nxdetail::WheelOf(const NxShape& shape)
{
    return shape.impl()->wheel;
}

NxShape* nxdetail::RaycastSolid(NxScene& scene, const NxActor* ignore, NxU32 groups, const NxRay& ray, NxReal maxDist,
                                NxRaycastHit& hit)
{
    bool found = false;
    NxReal limit = maxDist;
    scene.impl()->VisitRayCandidates(ray, maxDist, NX_ALL_SHAPES, groups, [&](const NxShapeImpl& shape) {
        NxRaycastHit candidate;
        if (shape.actor != ignore && !shape.IsTrigger() && !shape.IsWheel() &&
            shape.shape.raycast(ray, limit, 0xFFFFFFFF, candidate, false) && (!found || candidate.distance < hit.distance))
        {
            hit = candidate;
            limit = candidate.distance;
            found = true;
        }
        return true;
    });
    return found ? hit.shape : nullptr;
}

btRigidBody* nxdetail::RigidOf(NxActor* actor)
{
    return actor != nullptr && actor->body() != nullptr ? &actor->body()->rigid : nullptr;
}

NxMat34 nxdetail::MassPoseOf(NxActor* actor)
{
    return actor != nullptr && actor->body() != nullptr ? actor->body()->massLocalPose : NxMat34::Identity();
}

btDiscreteDynamicsWorld& nxdetail::WorldOf(NxScene& scene)
{
    return scene.impl()->world;
}

std::vector<NxJointImpl*>& nxdetail::JointsOf(NxScene& scene)
{
    return scene.impl()->joints;
}

std::vector<NxClothImpl*>& nxdetail::ClothsOf(NxScene& scene)
{
    return scene.impl()->cloths;
}

NxUserOutputStream* nxdetail::CookingOutput()
{
    return g_CookingOutput;
}

bool nxdetail::CookingReady()
{
    return g_CookingReady;
}

NxU32 NxScene::getNbActors() const
{
    return (NxU32)m_Impl->actors.size();
}
NxU32 NxScene::getNbStaticShapes() const
{
    NxU32 count = 0;
    for (const NxActor* actor : m_Impl->actors)
        if (!actor->isDynamic())
            count += actor->getNbShapes();
    return count;
}

// ---- Bodies --------------------------------------------------------------------------------------

namespace
{
NxMat34 FromBt(const btTransform& t)
{
    NxMat34 m;
    const btMatrix3x3& basis = t.getBasis();
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            m.M[row * 3 + column] = basis[row][column];
    m.t = FromBt(t.getOrigin());
    return m;
}

NxQuat ToQuat(const NxMat34& m)
{
    btMatrix3x3 basis(m.M[0], m.M[1], m.M[2], m.M[3], m.M[4], m.M[5], m.M[6], m.M[7], m.M[8]);
    btQuaternion q;
    basis.getRotation(q);
    return NxQuat{q.x(), q.y(), q.z(), q.w()};
}

// The volume a shape's share of its body's mass follows.
double ShapeVolume(const NxShapeImpl& shape)
{
    switch (shape.type)
    {
    case NX_SHAPE_BOX:
        return 8.0 * shape.halfExtents.x * shape.halfExtents.y * shape.halfExtents.z;
    case NX_SHAPE_SPHERE:
        return 4.0 / 3.0 * M_PI * shape.radius * shape.radius * shape.radius;
    case NX_SHAPE_CAPSULE:
        return M_PI * shape.radius * shape.radius * (shape.height + 4.0 / 3.0 * shape.radius);
    default:
    {
        btVector3 lo, hi;
        shape.BulletShape()->getAabb(btTransform::getIdentity(), lo, hi);
        const btVector3 size = hi - lo;
        return (double)size.x() * size.y() * size.z();
    }
    }
}
}  // namespace

namespace
{
bool IsIdentity(const btTransform& t)
{
    const btMatrix3x3& m = t.getBasis();
    return t.getOrigin() == btVector3(0, 0, 0) && m[0] == btVector3(1, 0, 0) && m[1] == btVector3(0, 1, 0) &&
           m[2] == btVector3(0, 0, 1);
}
}  // namespace

NxMat34 NxBodyImpl::ActorPose() const
{
    // Most bodies have their centre of mass at the actor's origin, unrotated.
    static const NxMat34 kIdentity = NxMat34::Identity();
    const NxMat34 body = FromBt(rigid.getWorldTransform());
    if (std::memcmp(&massLocalPose, &kIdentity, sizeof kIdentity) == 0)
        return body;
    return Multiply(body, InverseRigid(massLocalPose));
}

void NxBodyImpl::SetActorPose(const NxMat34& pose, bool teleport)
{
    const btTransform t = ToBt(Multiply(pose, massLocalPose));
    rigid.setWorldTransform(t);
    if (teleport)
        rigid.setInterpolationWorldTransform(t);
    if (inWorld)
        scene->world.updateSingleAabb(&rigid);
    SyncShapes();
}

void NxShapeImpl::Refresh() const
{
    if (!InCompound())
        return;
    actorPose = body->ActorPose();
    worldPose = Multiply(actorPose, localPose);
}

void NxBodyImpl::SyncShapes()
{
    // Solid shapes read the body's pose when asked (Refresh); triggers have broadphase objects of
    // their own to move.
    bool computed = false;
    NxMat34 pose;
    for (NxU32 i = 0; i < actor->getNbShapes(); ++i)
    {
        NxShapeImpl* shape = actor->getShapes()[i]->impl();
        if (shape->InCompound())
            continue;
        if (!computed)
            pose = ActorPose();
        computed = true;
        shape->actorPose = pose;
        shape->UpdateWorld();
    }
}

void NxBodyImpl::Rebuild()
{
    while (compound.getNumChildShapes() > 0)
        compound.removeChildShapeByIndex(compound.getNumChildShapes() - 1);
    const NxMat34 toMass = InverseRigid(massLocalPose);
    children.clear();
    bool first = true;
    for (NxU32 i = 0; i < actor->getNbShapes(); ++i)
    {
        const NxShapeImpl* shape = actor->getShapes()[i]->impl();
        if (!shape->InCompound())
            continue;
        if (first)
            group = shape->group;
        first = false;
        compound.addChildShape(ToBt(Multiply(toMass, shape->localPose)), shape->BulletShape());
        children.push_back(const_cast<NxShapeImpl*>(shape));
    }
    // Bullet keeps its broadphase proxy; the new geometry only changes its box. A lone solid shape
    // whose frame is the centre-of-mass frame collides as itself: the compound would only add a
    // level of pair processing.
    btCollisionShape* geometry = &empty;
    if (children.size() == 1 && IsIdentity(compound.getChildTransform(0)))
        geometry = children[0]->BulletShape();
    else if (compound.getNumChildShapes() > 0)
        geometry = &compound;
    rigid.setCollisionShape(geometry);
    if (inWorld)
    {
        scene->world.updateSingleAabb(&rigid);
        scene->world.getBroadphase()->getOverlappingPairCache()->cleanProxyFromPairs(rigid.getBroadphaseHandle(),
                                                                                    scene->world.getDispatcher());
    }
}

void NxBodyImpl::ApplyMass()
{
    if (Kinematic())
    {
        rigid.setMassProps(0, btVector3(0, 0, 0));
        rigid.setCollisionFlags((rigid.getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                                btCollisionObject::CF_KINEMATIC_OBJECT);
        rigid.setActivationState(DISABLE_DEACTIVATION);
    }
    else
    {
        rigid.setCollisionFlags(rigid.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
        rigid.setMassProps(mass > 0 ? mass : 1e-7f, ToBt(inertia));
        if (rigid.getActivationState() == DISABLE_DEACTIVATION)
            rigid.forceActivationState(ACTIVE_TAG);
    }
    rigid.updateInertiaTensor();
    ApplyFactors();
    ApplyGravity();
}

void NxBodyImpl::ApplyFactors()
{
    rigid.setLinearFactor(btVector3((flags & NX_BF_FROZEN_POS_X) ? 0 : 1, (flags & NX_BF_FROZEN_POS_Y) ? 0 : 1,
                                    (flags & NX_BF_FROZEN_POS_Z) ? 0 : 1));
    rigid.setAngularFactor(btVector3((flags & NX_BF_FROZEN_ROT_X) ? 0 : 1, (flags & NX_BF_FROZEN_ROT_Y) ? 0 : 1,
                                     (flags & NX_BF_FROZEN_ROT_Z) ? 0 : 1));
}

void NxBodyImpl::ApplyGravity()
{
    if ((flags & NX_BF_DISABLE_GRAVITY) || Kinematic())
    {
        rigid.setFlags(rigid.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        rigid.setGravity(btVector3(0, 0, 0));
    }
    else
    {
        rigid.setFlags(rigid.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        rigid.setGravity(scene->world.getGravity());
    }
}

void NxBodyImpl::AddToWorld()
{
    if (inWorld)
        return;
    scene->world.addRigidBody(&rigid, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    inWorld = true;
    ApplyGravity();
}

void NxBodyImpl::RemoveFromWorld()
{
    if (!inWorld)
        return;
    scene->world.removeRigidBody(&rigid);
    inWorld = false;
}

void NxActor::setGlobalPose(const NxMat34& pose)
{
    if (m_Body != nullptr && pose.IsFinite())
        m_Body->SetActorPose(pose, true);
}
void NxActor::setGlobalPosition(const NxVec3& position)
{
    NxMat34 pose = getGlobalPose();
    pose.t = position;
    setGlobalPose(pose);
}
void NxActor::setGlobalOrientationQuat(const NxQuat& rotation)
{
    setGlobalPose(NxMat34::FromQuat(rotation, getGlobalPosition()));
}
NxMat34 NxActor::getGlobalPose() const
{
    if (m_Body != nullptr)
        return m_Body->ActorPose();
    return m_NbShapes != 0 ? m_Shapes[0]->impl()->actorPose : NxMat34::Identity();
}
NxVec3 NxActor::getGlobalPosition() const
{
    return getGlobalPose().t;
}
NxQuat NxActor::getGlobalOrientationQuat() const
{
    return ToQuat(getGlobalPose());
}
void NxActor::moveGlobalPose(const NxMat34& pose)
{
    if (m_Body == nullptr || !pose.IsFinite() || !m_Body->Kinematic())
        return;
    m_Body->target = ToBt(Multiply(pose, m_Body->massLocalPose));
    m_Body->hasTarget = true;
}
void NxActor::moveGlobalPosition(const NxVec3& position)
{
    NxMat34 pose = m_Body != nullptr && m_Body->hasTarget ? Multiply(FromBt(m_Body->target), InverseRigid(m_Body->massLocalPose))
                                                          : getGlobalPose();
    pose.t = position;
    moveGlobalPose(pose);
}
void NxActor::moveGlobalOrientationQuat(const NxQuat& rotation)
{
    const NxVec3 position = m_Body != nullptr && m_Body->hasTarget
                                ? Multiply(FromBt(m_Body->target), InverseRigid(m_Body->massLocalPose)).t
                                : getGlobalPosition();
    moveGlobalPose(NxMat34::FromQuat(rotation, position));
}

void NxActor::addForce(const NxVec3& force, NxForceMode mode, bool wakeup)
{
    if (m_Body == nullptr || !IsFinite(force) || m_Body->Kinematic())
        return;
    btRigidBody& rigid = m_Body->rigid;
    const btVector3 f = ToBt(force);
    switch (mode)
    {
    case NX_FORCE:
        rigid.applyCentralForce(f);
        break;
    case NX_ACCELERATION:
        rigid.applyCentralForce(f * (rigid.getInvMass() > 0 ? 1 / rigid.getInvMass() : 0));
        break;
    case NX_IMPULSE:
        rigid.applyCentralImpulse(f);
        break;
    case NX_SMOOTH_IMPULSE:
        m_Body->smoothImpulse += f;
        break;
    case NX_VELOCITY_CHANGE:
        rigid.setLinearVelocity(rigid.getLinearVelocity() + f * rigid.getLinearFactor());
        break;
    case NX_SMOOTH_VELOCITY_CHANGE:
        if (rigid.getInvMass() > 0)
            m_Body->smoothImpulse += f / rigid.getInvMass();
        break;
    }
    if (wakeup)
        wakeUp();
}
void NxActor::addLocalForce(const NxVec3& force, NxForceMode mode, bool wakeup)
{
    const NxMat34 pose = getGlobalPose();
    addForce(NxVec3{pose.M[0] * force.x + pose.M[1] * force.y + pose.M[2] * force.z,
                    pose.M[3] * force.x + pose.M[4] * force.y + pose.M[5] * force.z,
                    pose.M[6] * force.x + pose.M[7] * force.y + pose.M[8] * force.z},
             mode, wakeup);
}
void NxActor::addTorque(const NxVec3& torque, NxForceMode mode, bool wakeup)
{
    if (m_Body == nullptr || !IsFinite(torque) || m_Body->Kinematic())
        return;
    btRigidBody& rigid = m_Body->rigid;
    const btVector3 t = ToBt(torque);
    switch (mode)
    {
    case NX_FORCE:
        rigid.applyTorque(t);
        break;
    case NX_ACCELERATION:
    {
        const btMatrix3x3& inverse = rigid.getInvInertiaTensorWorld();
        if (inverse.determinant() != 0)
            rigid.applyTorque(inverse.inverse() * t);
        break;
    }
    case NX_IMPULSE:
        rigid.applyTorqueImpulse(t);
        break;
    case NX_SMOOTH_IMPULSE:
        m_Body->smoothAngularImpulse += t;
        break;
    case NX_VELOCITY_CHANGE:
        rigid.setAngularVelocity(rigid.getAngularVelocity() + t * rigid.getAngularFactor());
        break;
    case NX_SMOOTH_VELOCITY_CHANGE:
    {
        const btMatrix3x3& inverse = rigid.getInvInertiaTensorWorld();
        if (inverse.determinant() != 0)
            m_Body->smoothAngularImpulse += inverse.inverse() * t;
        break;
    }
    }
    if (wakeup)
        wakeUp();
}
void NxActor::addLocalTorque(const NxVec3& torque, NxForceMode mode, bool wakeup)
{
    const NxMat34 pose = getGlobalPose();
    addTorque(NxVec3{pose.M[0] * torque.x + pose.M[1] * torque.y + pose.M[2] * torque.z,
                     pose.M[3] * torque.x + pose.M[4] * torque.y + pose.M[5] * torque.z,
                     pose.M[6] * torque.x + pose.M[7] * torque.y + pose.M[8] * torque.z},
              mode, wakeup);
}

void NxActor::setLinearVelocity(const NxVec3& velocity)
{
    if (m_Body != nullptr && IsFinite(velocity))
        m_Body->rigid.setLinearVelocity(ToBt(velocity));
}
NxVec3 NxActor::getLinearVelocity() const
{
    return m_Body != nullptr ? FromBt(m_Body->rigid.getLinearVelocity()) : NxVec3{0, 0, 0};
}
void NxActor::setAngularVelocity(const NxVec3& velocity)
{
    if (m_Body != nullptr && IsFinite(velocity))
        m_Body->rigid.setAngularVelocity(ToBt(velocity));
}
NxVec3 NxActor::getAngularVelocity() const
{
    return m_Body != nullptr ? FromBt(m_Body->rigid.getAngularVelocity()) : NxVec3{0, 0, 0};
}
void NxActor::setLinearDamping(NxReal damping)
{
    if (m_Body != nullptr && damping >= 0)
        m_Body->rigid.setDamping(damping, m_Body->rigid.getAngularDamping());
}
NxReal NxActor::getLinearDamping() const
{
    return m_Body != nullptr ? m_Body->rigid.getLinearDamping() : 0;
}
void NxActor::setAngularDamping(NxReal damping)
{
    if (m_Body != nullptr && damping >= 0)
        m_Body->rigid.setDamping(m_Body->rigid.getLinearDamping(), damping);
}
NxReal NxActor::getAngularDamping() const
{
    return m_Body != nullptr ? m_Body->rigid.getAngularDamping() : 0;
}

void NxActor::raiseBodyFlag(NxBodyFlag flag)
{
    if (m_Body == nullptr)
        return;
    m_Body->flags |= flag;
    m_Body->ApplyMass();
}
void NxActor::clearBodyFlag(NxBodyFlag flag)
{
    if (m_Body == nullptr)
        return;
    m_Body->flags &= ~(NxU32)flag;
    m_Body->ApplyMass();
}
bool NxActor::readBodyFlag(NxBodyFlag flag) const
{
    return m_Body != nullptr && (m_Body->flags & flag) == (NxU32)flag;
}

void NxActor::setMass(NxReal mass)
{
    if (m_Body == nullptr || !(mass > 0) || !std::isfinite(mass))
        return;
    m_Body->mass = mass;
    m_Body->ApplyMass();
}
NxReal NxActor::getMass() const
{
    return m_Body != nullptr ? m_Body->mass : 0;
}
void NxActor::setCMassOffsetLocalPosition(const NxVec3& position)
{
    if (m_Body == nullptr || !IsFinite(position))
        return;
    const NxMat34 pose = getGlobalPose();
    m_Body->massLocalPose.t = position;
    m_Body->Rebuild();
    m_Body->SetActorPose(pose, false);
}
NxMat34 NxActor::getCMassLocalPose() const
{
    return m_Body != nullptr ? m_Body->massLocalPose : NxMat34::Identity();
}
void NxActor::setMassSpaceInertiaTensor(const NxVec3& inertia)
{
    if (m_Body == nullptr || !IsFinite(inertia) || inertia.x < 0 || inertia.y < 0 || inertia.z < 0)
        return;
    m_Body->inertia = inertia;
    m_Body->ApplyMass();
}
NxVec3 NxActor::getMassSpaceInertiaTensor() const
{
    return m_Body != nullptr ? m_Body->inertia : NxVec3{0, 0, 0};
}

bool NxActor::updateMassFromShapes(NxReal density, NxReal totalMass)
{
    if (m_Body == nullptr)
        return false;
    // The solid shapes in the actor's frame, then Bullet's principal axes of their masses.
    btCompoundShape shapes(false);
    std::vector<double> volumes;
    double sum = 0;
    for (size_t i = 0; i < m_NbShapes; ++i)
    {
        const NxShapeImpl* shape = m_Shapes[i]->impl();
        if (!shape->InCompound() || (shape->capsuleFlags & NX_SWEPT_SHAPE))
            continue;
        shapes.addChildShape(ToBt(shape->localPose), shape->BulletShape());
        volumes.push_back(ShapeVolume(*shape));
        sum += volumes.back();
    }
    if (volumes.empty())
        return false;
    const double total = totalMass > 0 ? totalMass : density * sum;
    if (!(total > 0))
        return false;
    std::vector<btScalar> masses(volumes.size());
    for (size_t i = 0; i < volumes.size(); ++i)
        masses[i] = (btScalar)(sum > 0 ? total * volumes[i] / sum : total / volumes.size());
    btTransform principal;
    btVector3 inertia;
    shapes.calculatePrincipalAxisTransform(masses.data(), principal, inertia);
    const NxMat34 pose = getGlobalPose();
    m_Body->massLocalPose = FromBt(principal);
    m_Body->mass = (NxReal)total;
    m_Body->inertia = FromBt(inertia);
    m_Body->Rebuild();
    m_Body->SetActorPose(pose, false);
    m_Body->ApplyMass();
    return true;
}

void NxActor::wakeUp(NxReal)
{
    if (m_Body == nullptr || m_Body->Kinematic())
        return;
    m_Body->rigid.forceActivationState(ACTIVE_TAG);
    m_Body->rigid.setDeactivationTime(0);
}
void NxActor::putToSleep()
{
    if (m_Body == nullptr || m_Body->Kinematic())
        return;
    m_Body->rigid.forceActivationState(ISLAND_SLEEPING);
    m_Body->rigid.setLinearVelocity(btVector3(0, 0, 0));
    m_Body->rigid.setAngularVelocity(btVector3(0, 0, 0));
}
bool NxActor::isSleeping() const
{
    return m_Body != nullptr && m_Body->rigid.getActivationState() == ISLAND_SLEEPING;
}

bool NxActor::saveBodyToDesc(NxBodyDesc& desc) const
{
    if (m_Body == nullptr)
        return false;
    desc.massLocalPose = m_Body->massLocalPose;
    desc.massSpaceInertia = m_Body->inertia;
    desc.mass = m_Body->mass;
    desc.linearVelocity = getLinearVelocity();
    desc.angularVelocity = getAngularVelocity();
    desc.wakeUpCounter = isSleeping() ? 0 : 0.4f;
    desc.linearDamping = getLinearDamping();
    desc.angularDamping = getAngularDamping();
    desc.flags = m_Body->flags;
    desc.solverIterationCount = m_Body->solverIterations;
    desc.sleepLinearVelocity = m_Body->rigid.getLinearSleepingThreshold();
    desc.sleepAngularVelocity = m_Body->rigid.getAngularSleepingThreshold();
    return true;
}

NxMaterial* NxScene::createMaterial(const NxMaterialDesc& desc)
{
    auto& materials = m_Impl->materials;
    size_t index = 1;
    while (index < materials.size() && materials[index] != nullptr)
        ++index;
    if (index >= 0xFFFF)
        return nullptr;
    if (index >= materials.size())
        materials.resize(index + 1, nullptr);
    materials[index] = New<NxMaterial>((NxMaterialIndex)index, desc);
    return materials[index];
}

void NxScene::releaseMaterial(NxMaterial& material)
{
    const NxMaterialIndex index = material.getMaterialIndex();
    if (index == 0 || index >= m_Impl->materials.size() || m_Impl->materials[index] != &material)
        return;  // the default material stays
    Delete(&material);
    m_Impl->materials[index] = nullptr;
}

NxMaterial* NxScene::getMaterialFromIndex(NxMaterialIndex index)
{
    return index < m_Impl->materials.size() ? m_Impl->materials[index] : nullptr;
}

NxU32 NxScene::getNbMaterials() const
{
    NxU32 count = 0;
    for (NxMaterial* material : m_Impl->materials)
        count += material != nullptr;
    return count;
}

void NxScene::setGroupCollisionFlag(NxCollisionGroup a, NxCollisionGroup b, bool enable)
{
    if (a >= 32 || b >= 32)
        return;
    NxU32* table = m_Impl->groupTable;
    table[a] = enable ? (table[a] | (1u << b)) : (table[a] & ~(1u << b));
    table[b] = enable ? (table[b] | (1u << a)) : (table[b] & ~(1u << a));
}

bool NxScene::getGroupCollisionFlag(NxCollisionGroup a, NxCollisionGroup b) const
{
    return a < 32 && b < 32 && ((m_Impl->groupTable[a] >> b) & 1) != 0;
}

void NxScene::setActorGroupPairFlags(NxCollisionGroup a, NxCollisionGroup b, NxU32 flags)
{
    if (a >= 32 || b >= 32)
        return;
    m_Impl->pairFlags[a][b] = flags;
    m_Impl->pairFlags[b][a] = flags;
}

NxU32 NxScene::getActorGroupPairFlags(NxCollisionGroup a, NxCollisionGroup b) const
{
    return a < 32 && b < 32 ? m_Impl->pairFlags[a][b] : 0;
}

void NxScene::setUserTriggerReport(void* callback)
{
    m_Impl->triggerReport = callback;
}
void* NxScene::getUserTriggerReport() const
{
    return m_Impl->triggerReport;
}
void NxScene::setUserContactReport(void* callback)
{
    m_Impl->contactReport = callback;
}
void* NxScene::getUserContactReport() const
{
    return m_Impl->contactReport;
}
void NxScene::setUserNotify(void* callback)
{
    m_Impl->notify = callback;
}
void* NxScene::getUserNotify() const
{
    return m_Impl->notify;
}

NxShape* NxScene::raycastClosestShape(const NxRay& ray, NxShapesType type, NxRaycastHit& hit, NxU32 groups,
                                      NxReal maxDist, NxU32 hintFlags) const
{
    // Candidates land in the caller's hit and one other record by turns, the nearer one kept, so
    // that no record is copied per candidate. A shape's raycast leaves the record alone on a miss:
    // the caller's hit is written only when something is hit.
    NxRaycastHit other;
    NxRaycastHit* best = nullptr;
    NxRaycastHit* next = &hit;
    NxReal limit = maxDist;
    m_Impl->VisitRayCandidates(ray, maxDist, type, groups, [&](const NxShapeImpl& shape) {
        if (shape.shape.raycast(ray, limit, hintFlags, *next, false) && (best == nullptr || next->distance < best->distance))
        {
            best = next;
            next = best == &hit ? &other : &hit;
            limit = best->distance;
        }
        return true;
    });
    if (best == nullptr)
        return nullptr;
    if (best != &hit)
        hit = *best;
    return hit.shape;
}

bool NxScene::raycastAnyShape(const NxRay& ray, NxShapesType type, NxU32 groups, NxReal maxDist) const
{
    bool found = false;
    m_Impl->VisitRayCandidates(ray, maxDist, type, groups, [&](const NxShapeImpl& shape) {
        NxRaycastHit candidate;
        found = shape.shape.raycast(ray, maxDist, 0, candidate, true);
        return !found;
    });
    return found;
}

NxU32 NxScene::raycastAllShapes(const NxRay& ray, NxUserRaycastReport& report, NxShapesType type, NxU32 groups,
                                NxReal maxDist, NxU32 hintFlags) const
{
    NxU32 count = 0;
    m_Impl->VisitRayCandidates(ray, maxDist, type, groups, [&](const NxShapeImpl& shape) {
        NxRaycastHit candidate;
        if (!shape.shape.raycast(ray, maxDist, hintFlags, candidate, false))
            return true;
        ++count;
        return report.onHit(candidate);
    });
    return count;
}

NxU32 NxScene::overlapAABBShapes(const NxBounds3& worldBounds, NxShapesType type, NxU32 nbShapes, NxShape** shapes,
                                 NxU32 groups) const
{
    struct Callback : btBroadphaseAabbCallback
    {
        NxShapesType type;
        NxU32 groups, capacity, count = 0;
        NxShape** out;
        NxBounds3 box;
        bool process(const btBroadphaseProxy* proxy) override
        {
            const btCollisionObject* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            if (object->getUserIndex() == kBodyObject)
            {
                for (const NxShapeImpl* child : static_cast<const NxBodyImpl*>(object->getUserPointer())->children)
                    Consider(child);
                return count < capacity;
            }
            Consider(object->getUserIndex() == kShapeObject ? static_cast<const NxShapeImpl*>(object->getUserPointer()) : nullptr);
            return count < capacity;
        }
        void Consider(const NxShapeImpl* shape)
        {
            if (count >= capacity || shape == nullptr || !NxSceneImpl::Accepts(*shape, type, groups))
                return;
            NxBounds3 b;
            shape->shape.getWorldBounds(b);
            if (b.min.x > box.max.x || b.max.x < box.min.x || b.min.y > box.max.y || b.max.y < box.min.y ||
                b.min.z > box.max.z || b.max.z < box.min.z)
                return;
            out[count++] = const_cast<NxWheelShape*>(&shape->shape);
        }
    } callback;
    callback.type = type;
    callback.groups = groups;
    callback.capacity = nbShapes;
    callback.out = shapes;
    callback.box = worldBounds;
    if (nbShapes == 0 || shapes == nullptr)
        return 0;
    m_Impl->broadphase.aabbTest(ToBt(worldBounds.min), ToBt(worldBounds.max), callback);
    return callback.count;
}

// ---- SDK -----------------------------------------------------------------------------------------

NxPhysicsSDK::NxPhysicsSDK(NxUserAllocator* allocator, NxUserOutputStream* output)
    : m_Allocator(allocator), m_Output(output)
{
    for (NxReal& value : m_Parameters)
        value = 0;
    m_Parameters[NX_SKIN_WIDTH] = 0.025f;
    m_Parameters[NX_DEFAULT_SLEEP_LIN_VEL_SQUARED] = 0.15f * 0.15f;
    m_Parameters[NX_DEFAULT_SLEEP_ANG_VEL_SQUARED] = 0.14f * 0.14f;
    m_Parameters[NX_BOUNCE_THRESHOLD] = -2;
    m_Parameters[NX_MAX_ANGULAR_VELOCITY] = 7;
    m_Parameters[NX_CCD_EPSILON] = 0.01f;
}

NxPhysicsSDK* NxCreatePhysicsSDK(NxU32 version, NxUserAllocator* allocator, NxUserOutputStream* outputStream,
                                 const NxPhysicsSDKDesc&)
{
    if (version != NX_PHYSICS_SDK_VERSION || allocator == nullptr || g_SDK != nullptr)
        return nullptr;
    g_Allocator = allocator;
    btAlignedAllocSetCustom(&BulletAlloc, &BulletFree);
    g_SDK = New<NxPhysicsSDK>(allocator, outputStream);
    return g_SDK;
}

NxUserAllocator* NxGetAllocator()
{
    return g_Allocator;
}

void NxPhysicsSDK::release()
{
    if (g_SDK != this)
        return;
    Delete(this);
    g_SDK = nullptr;
    btAlignedAllocSetCustom(nullptr, nullptr);
    g_Allocator = nullptr;
}

bool NxPhysicsSDK::setParameter(NxParameter parameter, NxReal value)
{
    if ((unsigned)parameter >= NX_PARAMS_NUM_VALUES)
        return false;
    m_Parameters[parameter] = value;
    return true;
}

NxReal NxPhysicsSDK::getParameter(NxParameter parameter) const
{
    return (unsigned)parameter < NX_PARAMS_NUM_VALUES ? m_Parameters[parameter] : 0;
}

NxScene* NxPhysicsSDK::createScene(const NxSceneDesc& desc)
{
    NxSceneImpl* impl = New<NxSceneImpl>();
    impl->scene.setGravity(desc.gravity);
    impl->scene.setTiming(desc.maxTimestep, desc.maxIter, desc.timeStepMethod);
    NxMaterialDesc defaults;
    defaults.dynamicFriction = 0.5f;
    defaults.staticFriction = 0.5f;
    impl->materials.push_back(New<NxMaterial>((NxMaterialIndex)0, defaults));
    return &impl->scene;
}

void NxPhysicsSDK::releaseScene(NxScene& scene)
{
    Delete(scene.impl());
}

NxTriangleMesh* NxPhysicsSDK::createTriangleMesh(const NxStream& stream)
{
    NxTriangleMesh::Impl* impl = New<NxTriangleMesh::Impl>();
    bool ok = ReadHeader(stream, kTriangleMeshMagic) && stream.remaining() >= 8;
    NxU32 vertexCount = 0, triangleCount = 0;
    if (ok)
    {
        vertexCount = stream.readDword();
        triangleCount = stream.readDword();
        ok = vertexCount != 0 && triangleCount != 0 && ReadVertices(stream, vertexCount, impl->vertices) &&
             (uint64_t)triangleCount * 12 <= stream.remaining();
    }
    if (ok)
    {
        impl->indices.resize((size_t)triangleCount * 3);
        stream.readBuffer(impl->indices.data(), triangleCount * 12);
        for (NxU32 index : impl->indices)
            ok = ok && index < vertexCount;
    }
    if (!ok)
    {
        Report(m_Output, "The stream holds no valid triangle mesh.");
        Delete(impl);
        return nullptr;
    }
    impl->array = New<btTriangleIndexVertexArray>((int)triangleCount, reinterpret_cast<int*>(impl->indices.data()),
                                                  12, (int)vertexCount, &impl->vertices[0].x, 12);
    impl->shape = New<btBvhTriangleMeshShape>(impl->array, true, true);
    impl->shape->getAabb(btTransform::getIdentity(), impl->localMin, impl->localMax);
    ++m_TriangleMeshes;
    return New<NxTriangleMesh>(impl);
}

void NxPhysicsSDK::releaseTriangleMesh(NxTriangleMesh& mesh)
{
    Delete(mesh.impl());
    Delete(&mesh);
    --m_TriangleMeshes;
}

NxConvexMesh* NxPhysicsSDK::createConvexMesh(const NxStream& stream)
{
    NxConvexMesh::Impl* impl = New<NxConvexMesh::Impl>();
    std::vector<NxVec3> points;
    bool ok = ReadHeader(stream, kConvexMeshMagic) && stream.remaining() >= 4;
    if (ok)
    {
        const NxU32 count = stream.readDword();
        ok = ReadVertices(stream, count, points) && ComputeHull(reinterpret_cast<const float*>(points.data()), 12, (int)count, impl->vertices, impl->planes);
    }
    if (!ok)
    {
        Report(m_Output, "The stream holds no valid convex mesh.");
        Delete(impl);
        return nullptr;
    }
    for (int i = 0; i < 3; ++i)
    {
        impl->localMin[i] = INFINITY;
        impl->localMax[i] = -INFINITY;
    }
    for (const NxVec3& v : impl->vertices)
    {
        const float p[3] = {v.x, v.y, v.z};
        for (int i = 0; i < 3; ++i)
        {
            impl->localMin[i] = std::min(impl->localMin[i], p[i]);
            impl->localMax[i] = std::max(impl->localMax[i], p[i]);
        }
    }
    impl->shape = New<btConvexHullShape>(&impl->vertices[0].x, (int)impl->vertices.size(), 12);
    impl->shape->setMargin(0);
    ++m_ConvexMeshes;
    return New<NxConvexMesh>(impl);
}

void NxPhysicsSDK::releaseConvexMesh(NxConvexMesh& mesh)
{
    Delete(mesh.impl());
    Delete(&mesh);
    --m_ConvexMeshes;
}

NxU32 NxPhysicsSDK::getNbTriangleMeshes() const
{
    return m_TriangleMeshes;
}

NxU32 NxPhysicsSDK::getNbConvexMeshes() const
{
    return m_ConvexMeshes;
}

NxHeightField* NxPhysicsSDK::createHeightField(const NxHeightFieldDesc& desc)
{
    if (!desc.isValid())
    {
        Report(m_Output, "The height field descriptor is invalid.");
        return nullptr;
    }
    NxHeightField::Impl* impl = New<NxHeightField::Impl>();
    impl->Load(desc);
    impl->field = New<NxHeightField>(impl);
    ++m_HeightFields;
    return impl->field;
}

void NxPhysicsSDK::releaseHeightField(NxHeightField& field)
{
    NxHeightField::Impl* impl = field.impl();
    if (impl->released)
        return;
    impl->released = true;
    --m_HeightFields;
    if (impl->users.empty())
    {
        Delete(&field);
        Delete(impl);
    }
}

NxU32 NxPhysicsSDK::getNbHeightFields() const
{
    return m_HeightFields;
}

NxU32 NxHeightField::getNbRows() const
{
    return m_Impl->rows;
}

NxU32 NxHeightField::getNbColumns() const
{
    return m_Impl->columns;
}

NxReal NxHeightField::getHeight(NxU32 row, NxU32 column) const
{
    if (row >= m_Impl->rows || column >= m_Impl->columns)
        return 0;
    return m_Impl->heights[(size_t)row * m_Impl->columns + column];
}

bool NxHeightField::loadFromDesc(const NxHeightFieldDesc& desc)
{
    if (!desc.isValid())
        return false;
    m_Impl->Load(desc);
    // Bullet's shapes keep the sizes and the height range they were made with: remake them.
    for (NxShapeImpl* shape : m_Impl->users)
    {
        shape->RebuildPrimitive();
        shape->UpdateWorld();
    }
    return true;
}

NxCCDSkeleton* NxPhysicsSDK::createCCDSkeleton(const NxSimpleTriangleMesh& mesh)
{
    if (mesh.numVertices == 0 || mesh.points == nullptr)
        return nullptr;
    return New<NxCCDSkeleton>(mesh.numVertices);
}

void NxPhysicsSDK::releaseCCDSkeleton(NxCCDSkeleton& skeleton)
{
    Delete(&skeleton);
}

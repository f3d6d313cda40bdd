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
#include "platform/physics/detail/LibraryObjects.h"

namespace nxdetail
{
// Set by NxCreatePhysicsSDK and cleared by NxPhysicsSDK::release. Bullet's allocation hooks and
// the step caches use it without a null check, so neither may run outside that span.
NxUserAllocator* g_Allocator = nullptr;
NxPhysicsSDK* g_SDK = nullptr;
NxUserOutputStream* g_CookingOutput = nullptr;
bool g_CookingReady = false;

// A null output is allowed and drops the message; the caller still learns of the failure from the
// null it gets back.
void Report(NxUserOutputStream* output, const char* message)
{
    if (output != nullptr)
        output->reportError(NXE_INVALID_PARAMETER, message, __FILE__, __LINE__);
}
}  // namespace nxdetail

namespace
{
// Every block Bullet gets starts 16 bytes into the allocator's block, after its usable size, so a
// scene's step can keep the blocks it frees and hand them out again (StepBlockCache).
constexpr size_t kBlockHeader = 16;

// Tries the current step's cache first and falls back to the user's allocator when there is no
// cache or nothing in it is large enough. A reused block keeps the header it was first given: a
// 96-byte block handed out for 80 bytes still says 96, so its full size is known when it is freed
// again.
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

// Steps back over the header to the block the allocator really returned; freeing the pointer
// Bullet holds would be wrong by 16 bytes. The layout is the same with or without a cache, so a
// block taken during a step may be freed after it and the other way round.
void BulletFree(void* memory)
{
    if (memory == nullptr)
        return;
    uint8_t* raw = static_cast<uint8_t*>(memory) - kBlockHeader;
    if (nxdetail::StepBlockCache* cache = nxdetail::CurrentStepCache())
    {
        size_t size;
        std::memcpy(&size, raw, sizeof size);
        // Keep refuses once its slots are full; the block then goes back to the allocator below.
        if (cache->Keep(raw, size))
            return;
    }
    g_Allocator->free(raw);
}

// One pointer per thread, so a step on one thread does not divert Bullet's allocations on another.
// The cache itself has no lock.
thread_local nxdetail::StepBlockCache* t_StepCache = nullptr;

using nxdetail::Delete;
using nxdetail::New;
}  // namespace

nxdetail::StepBlockCache* nxdetail::CurrentStepCache()
{
    return t_StepCache;
}

// Best fit: the smallest kept block that holds the request, the first one on a tie. With sizes 96,
// 64 and 200, a request for 80 takes slot 0; the last entry (200) then moves into slot 0 and the
// count drops to 2. Order does not matter, so filling the gap this way avoids shifting the rest.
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

// The entries are raw blocks, header included, so they go to the allocator without an offset. This
// must happen while g_Allocator is still set, that is, before the SDK is released.
nxdetail::StepBlockCache::~StepBlockCache()
{
    for (int i = 0; i < count; ++i)
        g_Allocator->free(blocks[i]);
    count = 0;
}

// Remembers the cache that was current before, so scopes can nest; they must end in reverse order,
// as locals do.
nxdetail::StepScope::StepScope(StepBlockCache& cache) : m_Previous(t_StepCache)
{
    t_StepCache = &cache;
}

nxdetail::StepScope::~StepScope()
{
    t_StepCache = m_Previous;
}


// ---- Poses and descriptors -----------------------------------------------------------------------

NxMat34 NxMat34::FromQuat(const NxQuat& q, const NxVec3& t)
{
    // Expects a unit quaternion, as nothing is normalised here. M is stored row by row for column
    // vectors: a quarter turn about z (z = w = 0.7071) gives M[0] = 0, M[1] = -1 and M[3] = 1,
    // which takes the x axis to y.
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
    // The leading :: is needed because this member function hides the free IsFinite for vectors.
    return ::IsFinite(t);
}

bool NxShapeDesc::isValid() const
{
    // A skin width of -1 is the one negative value let through. NaN fails both comparisons and is
    // rejected.
    return localPose.IsFinite() && group < 32 && (int)type <= 9 && materialIndex != 0xFFFF &&
           (skinWidth == -1 || skinWidth >= 0);
}

bool NxBoxShapeDesc::isValid() const
{
    // Zero dimensions pass here, unlike the radius of a sphere or capsule, which must be above
    // zero.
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
    // The product is taken in 64 bits: 65536 x 65536 would wrap to 0 in 32 bits and slip under the
    // limit. Two rows and two columns are the least that enclose a cell.
    return nbRows >= 2 && nbColumns >= 2 && format == 1 && sampleStride >= 4 && samples != nullptr &&
           (uint64_t)nbRows * nbColumns <= 0x10000000u;
}

// ---- SDK -----------------------------------------------------------------------------------------

NxPhysicsSDK::NxPhysicsSDK(NxUserAllocator* allocator, NxUserOutputStream* output)
    : m_Allocator(allocator), m_Output(output)
{
    // Parameters not listed below read as 0 until they are set.
    for (NxReal& value : m_Parameters)
        value = 0;
    m_Parameters[NX_SKIN_WIDTH] = 0.025f;
    // Both sleep thresholds are squared speeds: 0.15 gives 0.0225, 0.14 gives 0.0196.
    m_Parameters[NX_DEFAULT_SLEEP_LIN_VEL_SQUARED] = 0.15f * 0.15f;
    m_Parameters[NX_DEFAULT_SLEEP_ANG_VEL_SQUARED] = 0.14f * 0.14f;
    m_Parameters[NX_BOUNCE_THRESHOLD] = -2;
    m_Parameters[NX_MAX_ANGULAR_VELOCITY] = 7;
    m_Parameters[NX_CCD_EPSILON] = 0.01f;
}

NxPhysicsSDK* NxCreatePhysicsSDK(NxU32 version, NxUserAllocator* allocator, NxUserOutputStream* outputStream,
                                 const NxPhysicsSDKDesc&)
{
    // Only one SDK can exist at a time; a second call returns null until the first is released.
    if (version != NX_PHYSICS_SDK_VERSION || allocator == nullptr || g_SDK != nullptr)
        return nullptr;
    // The allocator has to be in place before the hooks, since BulletAlloc uses it on its first
    // call.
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
    // The object goes first, while the allocator and Bullet's hooks still work; after this line
    // only globals may be touched. Passing nulls brings back Bullet's default functions, which
    // cannot free a block from BulletAlloc, so whatever holds Bullet memory must be gone by now.
    Delete(this);
    g_SDK = nullptr;
    btAlignedAllocSetCustom(nullptr, nullptr);
    g_Allocator = nullptr;
}

bool NxPhysicsSDK::setParameter(NxParameter parameter, NxReal value)
{
    // The cast turns a negative value into a huge one, so one comparison covers both ends.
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
    // The default material has to be the first one added, so that its place in the list matches
    // its index 0.
    impl->materials.push_back(New<NxMaterial>((NxMaterialIndex)0, defaults));
    return &impl->scene;
}

void NxPhysicsSDK::releaseScene(NxScene& scene)
{
    // The scene is a member of its implementation object, so deleting that object ends the scene
    // too.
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
        // The 64-bit product keeps a huge count from wrapping: 357913942 x 12 would become 8 in 32
        // bits and pass. The check precedes the resize, so a bad count cannot cause a large
        // allocation.
        ok = vertexCount != 0 && triangleCount != 0 && ReadVertices(stream, vertexCount, impl->vertices) &&
             (uint64_t)triangleCount * 12 <= stream.remaining();
    }
    if (ok)
    {
        impl->indices.resize((size_t)triangleCount * 3);
        stream.readBuffer(impl->indices.data(), triangleCount * 12);
        // An index past the vertices would make Bullet read outside the array when it builds the
        // tree.
        for (NxU32 index : impl->indices)
            ok = ok && index < vertexCount;
    }
    if (!ok)
    {
        Report(m_Output, "The stream holds no valid triangle mesh.");
        Delete(impl);
        return nullptr;
    }
    // Bullet keeps pointers into both vectors instead of copying them, so they must not be resized
    // or freed while the shape lives. Each 12 is a stride in bytes: three indices, then three
    // floats.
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
        // The bounds start inside out, so the first vertex replaces both.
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
    // Bullet's default margin would make the hull larger than its vertices.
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
    // Fetched before anything is deleted, because the field cannot be asked for it afterwards.
    NxHeightField::Impl* impl = field.impl();
    if (impl->released)
        return;
    // The count drops at the release, even if shapes still use the field. In that case both
    // objects stay alive for them, and the flag keeps a repeated release from counting twice.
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
    // Heights lie row by row: with 3 columns, row 2, column 1 is element 7.
    return m_Impl->heights[(size_t)row * m_Impl->columns + column];
}

bool NxHeightField::loadFromDesc(const NxHeightFieldDesc& desc)
{
    if (!desc.isValid())
        return false;
    // Loading comes before the loop so that the remade shapes see the new data. An invalid
    // descriptor has already returned, leaving field and shapes as they were.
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
    // Only the vertex count is passed on; the points are merely checked for null.
    return New<NxCCDSkeleton>(mesh.numVertices);
}

void NxPhysicsSDK::releaseCCDSkeleton(NxCCDSkeleton& skeleton)
{
    Delete(&skeleton);
}

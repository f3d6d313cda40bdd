#pragma once

// The objects behind the physics library's handles and the conversions between our types and
// Bullet's, shared by the library's files: PhysicsLibrary.cpp (the allocator, poses, descriptors
// and the SDK), PhysicsMeshes.cpp (meshes and cooking), PhysicsShapes.cpp, PhysicsScenes.cpp and
// PhysicsBodies.cpp. Internal to platform/physics.

#include <algorithm>
#include <array>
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
#include "platform/physics/PhysicsLibrary.h"

namespace nxdetail
{
// The SDK, its allocator and the cooking state (PhysicsLibrary.cpp).
extern NxUserAllocator* g_Allocator;
extern NxPhysicsSDK* g_SDK;
extern NxUserOutputStream* g_CookingOutput;
extern bool g_CookingReady;

// Reports an invalid parameter to the output stream, when there is one.
void Report(NxUserOutputStream* output, const char* message);

inline bool IsFinite(const NxVec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

inline btVector3 ToBt(const NxVec3& v)
{
    return btVector3(v.x, v.y, v.z);
}

inline NxVec3 FromBt(const btVector3& v)
{
    return NxVec3{v.x(), v.y(), v.z()};
}

inline btTransform ToBt(const NxMat34& m)
{
    btMatrix3x3 basis(m.M[0], m.M[1], m.M[2], m.M[3], m.M[4], m.M[5], m.M[6], m.M[7], m.M[8]);
    return btTransform(basis, ToBt(m.t));
}

inline NxMat34 Multiply(const NxMat34& a, const NxMat34& b)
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

inline NxMat34 InverseRigid(const NxMat34& a)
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

inline constexpr NxU32 kTriangleMeshMagic = 0x49525451;  // "QTRI"
inline constexpr NxU32 kConvexMeshMagic = 0x58564351;    // "QCVX"
inline constexpr NxU32 kMeshFormatVersion = 1;

// The hull of the points, a mesh stream's header and vertices (PhysicsMeshes.cpp).
bool ComputeHull(const float* points, int stride, int count, std::vector<NxVec3>& vertices, std::vector<RayPlane>& planes);
bool ReadHeader(const NxStream& stream, NxU32 magic);
bool ReadVertices(const NxStream& stream, NxU32 count, std::vector<NxVec3>& out);

}  // namespace nxdetail

// Only the library's own files include this header: they use its helpers unqualified.
using namespace nxdetail;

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

namespace nxdetail
{
// The key of a box's Bullet shape: its half extents and margin, bit for bit.
using BoxKey = std::array<uint32_t, 4>;
BoxKey KeyOfBox(const NxVec3& halfExtents, btScalar margin);
// The scene's one Bullet box of that size (made on first use), with one more user; and one user
// fewer (the shape goes with its last user).
btBoxShape* TakeSharedBox(NxScene& scene, const BoxKey& key);
void ReleaseSharedBox(NxScene& scene, const BoxKey& key);
bool SharesBoxes(NxScene& scene);
}  // namespace nxdetail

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
    // A box's ownShape is the scene's shared one of its size (boxKey); other kinds own theirs.
    bool sharedBox = false;
    nxdetail::BoxKey boxKey = {};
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
        bool madeShared = false;
        nxdetail::BoxKey madeKey = {};
        if (type == NX_SHAPE_BOX)
        {
            // Bullet keeps the margin inside the box: a box with a zero extent gets none. A box's
            // shape never changes once made (a new size makes a new one), so boxes of one size
            // share one: Bullet reads each pair's shapes every step, and a thousand boxes then
            // read one shape instead of a thousand scattered ones.
            const btScalar margin = std::min(0.04f, std::min(halfExtents.x, std::min(halfExtents.y, halfExtents.z)));
            if (nxdetail::SharesBoxes(*scene))
            {
                madeKey = nxdetail::KeyOfBox(halfExtents, margin);
                made = nxdetail::TakeSharedBox(*scene, madeKey);
                madeShared = true;
            }
            else
            {
                btBoxShape* box = New<btBoxShape>(ToBt(halfExtents));
                box->setMargin(margin);
                made = box;
            }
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
        ReleaseOwnShape();
        ownShape = made;
        sharedBox = madeShared;
        boxKey = madeKey;
    }

    void ReleaseOwnShape()
    {
        if (sharedBox)
            nxdetail::ReleaseSharedBox(*scene, boxKey);
        else
            Delete(ownShape);
        ownShape = nullptr;
        sharedBox = false;
    }

    void UpdateWorld();
    // After a change of pose, dimensions or flags: the world object and the owning body.
    void Changed();
    void ApplyObjectFlags();
};

// A dynamic actor's body: a btRigidBody over a compound of the actor's solid shapes. Bullet's
// body frame is the centre-of-mass frame; the actor's frame is kept apart from it through
// massLocalPose (actor pose = body transform x inverse(massLocalPose)).
struct NxBodyImpl
{
    // What every step reads of every body lies first, on adjacent lines: the actor, the group and
    // the compound's child count (the broadphase's filter, for every pair it is asked about), what
    // the scene's step reads before and after Bullet's (BeforeStep, AfterStep), and the
    // centre-of-mass frame (the write-back's pose).
    NxActor* actor = nullptr;
    NxCollisionGroup group = 0;  // of the first solid shape: the compound's shape group
    bool hasTarget = false;
    bool inWorld = false;
    // Some shape of the actor is outside the compound (a trigger, a wheel): counted by the scene
    // (bodiesWithOutsideShapes), whose step then moves those shapes after Bullet's (AfterStep).
    bool outsideShapes = false;
    NxU32 solverIterations = 4;
    NxU32 flags = 0;
    // Smooth impulses waiting for the next step, which spreads each over its time as a force.
    btVector3 smoothImpulse{0, 0, 0};
    btVector3 smoothAngularImpulse{0, 0, 0};
    std::vector<NxShapeImpl*> children;  // the compound's child shapes, by child index
    NxMat34 massLocalPose = NxMat34::Identity();  // read with every reading of the actor's pose
    btCompoundShape compound{false};
    NxSceneImpl* scene = nullptr;
    btEmptyShape empty;
    btRigidBody rigid;
    NxVec3 inertia = {1, 1, 1};
    NxReal mass = 1;
    btTransform target;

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

namespace nxdetail
{
// Where a scene's bodies lie: next to each other, cut from blocks of their own. The solver and the
// write-back walk every awake body each step; bodies made one after the other among the shapes,
// actors, broadphase records and the engine's objects made between them lie pages apart, cut
// from a block they share lines and pages. A released body's slot is the next one handed out;
// the blocks (4 bodies, then twice as many each time up to 64) go with the scene.
class BodyBlocks
{
public:
    BodyBlocks() = default;
    BodyBlocks(const BodyBlocks&) = delete;
    BodyBlocks& operator=(const BodyBlocks&) = delete;
    ~BodyBlocks()
    {
        for (void* block : m_Blocks)
            btAlignedFree(block);
    }

    // Room for one body (16-byte aligned), or null when the allocator refuses a new block.
    void* Take()
    {
        if (m_Free != nullptr)
        {
            Slot* slot = m_Free;
            m_Free = slot->next;
            return slot;
        }
        if (m_Cut == m_BlockSlots)
        {
            const size_t slots = m_Blocks.empty() ? kFirstBlockSlots : std::min(m_BlockSlots * 2, kLargestBlockSlots);
            void* block = btAlignedAlloc((int)(slots * kSlotBytes), 16);
            if (block == nullptr)
                return nullptr;
            m_Blocks.push_back(block);
            m_BlockSlots = slots;
            m_Cut = 0;
        }
        return static_cast<char*>(m_Blocks.back()) + kSlotBytes * m_Cut++;
    }

    // A slot back (its body already destroyed).
    void Give(void* room)
    {
        Slot* slot = static_cast<Slot*>(room);
        slot->next = m_Free;
        m_Free = slot;
    }

    size_t GetBlockCount() const { return m_Blocks.size(); }

private:
    struct Slot
    {
        Slot* next;
    };
    static constexpr size_t kSlotBytes = (sizeof(NxBodyImpl) + 15) & ~(size_t)15;
    static constexpr size_t kFirstBlockSlots = 4;
    static constexpr size_t kLargestBlockSlots = 64;

    std::vector<void*> m_Blocks;
    size_t m_BlockSlots = 0;
    size_t m_Cut = 0;
    Slot* m_Free = nullptr;
};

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
        // Two bodies (most pairs the broadphase asks about): the actor of a body in the world is
        // dynamic and has that one body, so only their shapes and groups decide, and the actors'
        // own records are not read. The answer is Decide's.
        const btCollisionObject* oa = static_cast<btCollisionObject*>(a->m_clientObject);
        const btCollisionObject* ob = static_cast<btCollisionObject*>(b->m_clientObject);
        if (oa->getUserIndex() == kBodyObject && ob->getUserIndex() == kBodyObject)
        {
            const NxBodyImpl* ba = static_cast<const NxBodyImpl*>(oa->getUserPointer());
            const NxBodyImpl* bb = static_cast<const NxBodyImpl*>(ob->getUserPointer());
            if (ba->compound.getNumChildShapes() == 0 || bb->compound.getNumChildShapes() == 0 || ba->actor == bb->actor)
                return false;
            return (table[ba->group] >> bb->group) & 1;
        }
        return Decide(a, b);
    }

    // The rule for any two objects.
    bool Decide(btBroadphaseProxy* a, btBroadphaseProxy* b) const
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
inline btDefaultCollisionConstructionInfo ScenePools()
{
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 512;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 512;
    return info;
}

// A scene's collision dispatcher whose manifold and pair-algorithm pools grow. Once the
// configuration's pool of either (ScenePools) is full, further blocks come from chunks of the
// same size, made as they are needed and kept until the scene goes: a scene with many touching
// pairs keeps them side by side in a few blocks instead of one allocation each, and a small scene
// holds no more than before. Bullet's own code does the work; each call is pointed at the chunk
// with room (or the one that holds the block) for its duration.
class SceneDispatcher : public btCollisionDispatcher
{
public:
    explicit SceneDispatcher(btCollisionConfiguration* configuration);
    ~SceneDispatcher() override;
    SceneDispatcher(const SceneDispatcher&) = delete;
    SceneDispatcher& operator=(const SceneDispatcher&) = delete;

    btPersistentManifold* getNewManifold(const btCollisionObject* body0, const btCollisionObject* body1) override;
    void releaseManifold(btPersistentManifold* manifold) override;
    void* allocateCollisionAlgorithm(int size) override;
    void freeCollisionAlgorithm(void* block) override;

    // The chunks made beyond the configuration's pools (for tests).
    int GetManifoldChunkCount() const { return m_Chunks != nullptr ? (int)m_Chunks->manifolds.size() : 0; }
    int GetAlgorithmChunkCount() const { return m_Chunks != nullptr ? (int)m_Chunks->algorithms.size() : 0; }

    // Off: blocks past the configuration's pools are allocated one by one, as Bullet does (the
    // tests compare the two); blocks already in chunks still go back to them. On at first.
    void SetGrowing(bool grow);
    bool IsGrowing() const { return m_Chunks == nullptr || m_Chunks->growing; }

private:
    struct Chunks
    {
        std::vector<btPoolAllocator*> manifolds, algorithms;
        bool growing = true;
    };
    Chunks& TheChunks();
    // The first of the configuration's pool and the chunks with a free block, a new chunk when
    // none has one.
    static btPoolAllocator* WithRoom(btPoolAllocator* pool, std::vector<btPoolAllocator*>& chunks);
    // The one of them the block lies in; null for none.
    static btPoolAllocator* Holding(btPoolAllocator* pool, const Chunks* chunks, bool manifolds, void* block);

    // Made with the first chunk (or when growth is turned off), so a scene that never fills its
    // pools holds one pointer more than Bullet's dispatcher. Outside these calls the base's pool
    // pointers are the configuration's pools again.
    Chunks* m_Chunks = nullptr;
};
}  // namespace nxdetail

struct NxSceneImpl
{
    // First, so it goes last: the world returns its blocks before the cache frees the ones it kept.
    nxdetail::StepBlockCache stepCache;
    btSoftBodyRigidBodyCollisionConfiguration configuration{nxdetail::ScenePools()};
    nxdetail::SceneDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btSoftRigidDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
    GroupFilter filter;
    NxU32 groupTable[32];
    NxU32 pairFlags[32][32] = {};
    std::vector<NxActor*> actors;
    std::vector<NxBodyImpl*> bodies;
    nxdetail::BodyBlocks bodyBlocks;
    // The bodies with a shape outside their compound (NxBodyImpl::outsideShapes).
    size_t bodiesWithOutsideShapes = 0;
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
    // The boxes' shared Bullet shapes by size, with their users (TakeSharedBox).
    struct SharedBox
    {
        btBoxShape* shape;
        int users;
    };
    std::map<nxdetail::BoxKey, SharedBox> sharedBoxes;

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

    // Kept current as actors and shapes come, go and change, for the report: the actors in each
    // contact-report group (an actor of group 32 or more is never reported) and the trigger shapes.
    // With no trigger shape, no pair state and no pair of present groups reported, the report's
    // walk over the manifolds would find nothing (NobodyListens) and is not made.
    NxU32 actorsInGroup[32] = {};
    NxU32 triggerShapes = 0;
    // Off: the report walks the manifolds every step (the tests compare the two); the count of
    // the walks not made.
    bool skipQuietWalks = true;
    // Off: each box makes a shape of its own, as before the sharing (the tests compare the two).
    // (The switches lie beside other narrow fields, where they take no room of their own.)
    bool shareBoxes = true;
    uint64_t quietWalksSkipped = 0;
    // Kept current for the step's visit of the bodies (BeforeStep): whether a kinematic target or
    // a smooth impulse may be waiting (set as one is given, cleared by the step that applies it),
    // and the bodies in the world by their solver iteration count (fixed when a body is made).
    // With nothing waiting, the step takes the largest count from these and visits no body.
    bool bodiesPending = false;
    // Off: the step visits every body (the tests compare the two).
    bool skipQuietBodies = true;
    // Off: a step of a world without a single object runs the library's whole pipeline (the
    // tests compare the two; a step that made only the broadphase's pass leaves the solver's
    // step length as it was).
    bool skipEmptySteps = true;
    NxU32 inWorldByIterations[256] = {};

    void CountActor(NxCollisionGroup group, int change)
    {
        if (group < 32)
            actorsInGroup[group] += (NxU32)change;
    }
    void CountTrigger(const NxShapeImpl* shape, int change)
    {
        if (shape->IsTrigger())
            triggerShapes += (NxU32)change;
    }
    bool NobodyListens() const
    {
        if (triggerShapes != 0 || !contacts.empty())
            return false;
        NxU32 present = 0;
        for (NxU32 g = 0; g < 32; ++g)
            present |= actorsInGroup[g] != 0 ? 1u << g : 0u;
        for (NxU32 g = 0; g < 32; ++g)
            if ((present >> g) & 1)
                for (NxU32 h = 0; h < 32; ++h)
                    if (((present >> h) & 1) && pairFlags[g][h] != 0)
                        return false;
        return true;
    }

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
            CountTrigger(shape, -1);
            Delete(shape);
        }
        ForgetActor(actor);
        CountActor(actor->m_Group, -1);
        actor->m_NbShapes = 0;
        if (NxBodyImpl* body = actor->m_Body)
        {
            body->RemoveFromWorld();
            bodies.erase(std::find(bodies.begin(), bodies.end(), body));
            bodiesWithOutsideShapes -= body->outsideShapes ? 1 : 0;
            body->~NxBodyImpl();
            bodyBlocks.Give(body);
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
        if (!bodiesPending && skipQuietBodies)
        {
            for (int n = 255; n > 0 && iterations == 0; --n)
                iterations = inWorldByIterations[n] != 0 ? n : 0;
        }
        else
        {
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
        }
        bodiesPending = false;
        if (iterations > 0)
            world.getSolverInfo().m_numIterations = iterations;
        nxdetail::WheelsBeforeStep(scene, dt);
        nxdetail::JointsBeforeStep(scene, dt);
        nxdetail::ClothsBeforeStep(scene, dt);
    }

    void AfterStep()
    {
        // Only trigger shapes have objects of their own to move (SyncShapes); without any the
        // bodies (and their actors) are not read at all.
        if (bodiesWithOutsideShapes == 0)
            return;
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

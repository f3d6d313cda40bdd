#pragma once

// Cloth of the physics library stand-in: cloth meshes (cooked from points and 16-bit or 32-bit
// triangles into our own "QCLT" stream), the cloth descriptor with its receive buffers, and the live
// cloth in a scene.
//
// Over Bullet's soft body (btSoftBodyHelpers::CreateFromTriMesh, no randomised constraints) in the
// scene's soft-rigid world: one node per mesh point (mass = density x the point's share of the
// triangles' area), one link per triangle edge (stiffness = stretching), with bending stiffness a
// second set of links across each pair of neighbouring triangles. Soft-rigid collisions use the
// signed-distance fields of Bullet, with the thickness as the margin (at most 1e6, the reach of
// those fields); self-collision the node-face test. Pressure (Bullet's) acts only on a closed mesh,
// one whose every edge joins two triangles: an open one encloses no volume to press on.
//
// After each step of its scene the layer's own pass runs per cloth, in creation order:
// - tearing (tearable cloths): a link stretched beyond tear factor x its rest length splits its
//   second node: the triangles around it on the first node's side move to a new node (half the mass
//   each), whose parent is recorded; a cloth never grows beyond its receive buffer;
// - the skinned constraints: a node with a constrain position stays within its maximum distance of
//   it and outside its collision sphere (radius r, centred collisionSphereDistance behind the
//   constrain position along the constrain normal);
// - attachments: torn ones let go, held nodes follow their shape;
// - the copy into the receive buffers: positions, node normals, the triangles' indices, the parents
//   of the torn nodes and the counts.
// Attachments: attachToShape takes every node inside the shape (box, sphere, capsule; anything else
// by its world bounds) grown by the cloth's thickness. With NX_CLOTH_ATTACHMENT_TWOWAY on a dynamic
// body the node is anchored to it (Bullet's anchor: the body feels the cloth); otherwise the node
// is held at its place in the shape's frame. Tearable attachments let go of a held node when one of
// its links is stretched beyond attachment tear factor x its rest length, and of an anchored node
// farther than attachment tear factor x thickness from its anchor.
//
// Sleeping: a sleeping cloth is not stepped (its buffers keep the last results); wakeUp counts the
// wake counter down by each step's time but never puts a cloth to sleep itself.
//
// Allocation: a cloth's node and link arrays are reserved for the receive buffer's capacity when it
// is created, so tearing reallocates nothing; the scratch blocks Bullet's own step allocates and
// frees come from the scene's kept blocks after its first step. A cloth without collisions takes no
// broadphase pairs (overlapping cloths of one scene would grow the pair cache during a step).

#include "platform/physics/PhysicsCore.h"

class NxScene;
class NxShape;
class NxStream;
struct NxClothImpl;

enum NxClothFlag
{
    NX_CLF_PRESSURE = 1 << 0,
    NX_CLF_STATIC = 1 << 1,
    NX_CLF_DISABLE_COLLISION = 1 << 2,
    NX_CLF_SELFCOLLISION = 1 << 3,
    NX_CLF_VISUALIZATION = 1 << 4,
    NX_CLF_GRAVITY = 1 << 5,
    NX_CLF_BENDING = 1 << 6,
    NX_CLF_DAMPING = 1 << 8,
    NX_CLF_COLLISION_TWOWAY = 1 << 9,
    NX_CLF_TEARABLE = 1 << 12,
};

enum NxClothMeshFlag
{
    NX_CLOTH_MESH_16_BIT_INDICES = 1 << 1,
    NX_CLOTH_MESH_TEARABLE = 1 << 8,
};

enum NxClothAttachmentFlag
{
    NX_CLOTH_ATTACHMENT_TWOWAY = 1 << 0,
    NX_CLOTH_ATTACHMENT_TEARABLE = 1 << 1,
};

enum NxMeshDataFlags
{
    NX_MDF_16_BIT_INDICES = 1 << 0,
};

struct NxClothMeshDesc
{
    NxU32 numVertices = 0;
    NxU32 numTriangles = 0;
    NxU32 pointStrideBytes = 12;
    NxU32 triangleStrideBytes = 12;
    const void* points = nullptr;
    const void* triangles = nullptr;
    NxU32 flags = 0;
};

// Cooks into the stream; refused (false, a message through the cooking output) for no vertices or
// triangles, non-finite points, an index outside the vertex range or a degenerate stride.
bool NxCookClothMesh(const NxClothMeshDesc& desc, NxStream& stream);

class NxClothMesh
{
public:
    NxU32 getNbVertices() const;
    NxU32 getNbTriangles() const;
    NxU32 getFlags() const;
    // Cloths made from the mesh and still alive.
    NxU32 getReferenceCount() const;
    struct Impl;
    Impl* impl() const { return m_Impl; }
    explicit NxClothMesh(Impl* impl) : m_Impl(impl) {}

private:
    Impl* m_Impl;
};

// Where the library writes a cloth's state after each step. Counts are written through the
// pointers (when set); nothing is written past a maximum.
struct NxMeshData
{
    void* verticesPosBegin = nullptr;
    void* verticesNormalBegin = nullptr;
    NxU32 verticesPosByteStride = 0;
    NxU32 verticesNormalByteStride = 0;
    NxU32 maxVertices = 0;
    NxU32* numVerticesPtr = nullptr;
    void* indicesBegin = nullptr;
    NxU32 indicesByteStride = 0;
    NxU32 maxIndices = 0;
    NxU32* numIndicesPtr = nullptr;
    void* parentIndicesBegin = nullptr;
    NxU32 parentIndicesByteStride = 0;
    NxU32 maxParentIndices = 0;
    NxU32* numParentIndicesPtr = nullptr;
    NxU32 flags = 0;
};

struct NxClothDesc
{
    NxClothMesh* clothMesh = nullptr;
    NxMat34 globalPose = NxMat34::Identity();
    NxReal thickness = 0.01f;
    NxReal selfCollisionThickness = 0.2f;
    NxReal density = 1;
    NxReal bendingStiffness = 1;
    NxReal stretchingStiffness = 1;
    NxReal hardStretchLimitationFactor = 1;
    NxReal dampingCoefficient = 0.5f;
    NxReal friction = 0.5f;
    NxReal pressure = 1;
    NxReal tearFactor = 1.5f;
    NxReal collisionResponseCoefficient = 0.2f;
    NxReal attachmentResponseCoefficient = 0.2f;
    NxReal attachmentTearFactor = 1.5f;
    NxReal toFluidResponseCoefficient = 1;
    NxReal fromFluidResponseCoefficient = 1;
    NxReal minAdhereVelocity = 1;
    NxU32 solverIterations = 5;
    NxU32 hierarchicalSolverIterations = 2;
    NxVec3 externalAcceleration = {0, 0, 0};
    NxVec3 windAcceleration = {0, 0, 0};
    NxReal wakeUpCounter = 0.4f;
    NxReal sleepLinearVelocity = -1;
    NxMeshData meshData;
    NxCollisionGroup collisionGroup = 0;
    NxU32 groupsMask[4] = {0, 0, 0, 0};
    NxU16 forceFieldMaterial = 0;
    NxBounds3 validBounds = {{NX_MAX_REAL, NX_MAX_REAL, NX_MAX_REAL}, {-NX_MAX_REAL, -NX_MAX_REAL, -NX_MAX_REAL}};
    NxReal relativeGridSpacing = 0.25f;
    NxU32 flags = NX_CLF_GRAVITY;
    void* userData = nullptr;
    const char* name = nullptr;
    void* compartment = nullptr;

    // A mesh; thickness, density and stretching stiffness above 0; bending and stretching
    // stiffness, damping, friction and both response coefficients in [0, 1]; tear factors of 1 or more;
    // a finite pose; at least one solver iteration; receive buffers for the mesh's vertices and
    // indices with strides of at least 12 (positions, normals) and 2 or 4 (indices).
    bool isValid() const;
};

// Per-vertex constraints of a skinned cloth (stride 16 in setConstrainCoefficients).
struct NxClothConstrainCoefficients
{
    NxReal maxDistance;
    NxReal maxDistanceBias;
    NxReal collisionSphereRadius;
    NxReal collisionSphereDistance;
};

class NxCloth
{
public:
    void* userData = nullptr;

    NxScene& getScene() const;
    NxClothMesh* getClothMesh() const;
    NxU32 getNumberOfParticles() const;
    NxMeshData getMeshData() const;

    void setFlags(NxU32 flags);
    NxU32 getFlags() const;
    void setThickness(NxReal value);
    NxReal getThickness() const;
    void setSelfCollisionThickness(NxReal value);
    NxReal getSelfCollisionThickness() const;
    NxReal getDensity() const;
    void setBendingStiffness(NxReal value);
    NxReal getBendingStiffness() const;
    void setStretchingStiffness(NxReal value);
    NxReal getStretchingStiffness() const;
    void setDampingCoefficient(NxReal value);
    NxReal getDampingCoefficient() const;
    void setFriction(NxReal value);
    NxReal getFriction() const;
    void setPressure(NxReal value);
    NxReal getPressure() const;
    void setCollisionResponseCoefficient(NxReal value);
    NxReal getCollisionResponseCoefficient() const;
    void setTearFactor(NxReal value);
    NxReal getTearFactor() const;
    void setAttachmentTearFactor(NxReal value);
    NxReal getAttachmentTearFactor() const;
    void setAttachmentResponseCoefficient(NxReal value);
    NxReal getAttachmentResponseCoefficient() const;
    void setExternalAcceleration(const NxVec3& acceleration);
    NxVec3 getExternalAcceleration() const;

    void wakeUp(NxReal wakeCounterValue = 0.4f);
    void putToSleep();
    bool isSleeping() const;
    NxReal getSleepWakeCounter() const;

    // Attaches the nodes inside the shape (NxClothAttachmentFlag); the number of nodes attached.
    NxU32 attachToShape(const NxShape* shape, NxU32 attachmentFlags);
    NxU32 getNbAttachedNodes() const;

    // Node arrays of getNumberOfParticles() elements at the byte stride (at least 12; coefficients
    // 16). setPositions moves the nodes (velocities kept); the constrain arrays are copied.
    void setPositions(const void* buffer, NxU32 byteStride = 12);
    void setConstrainPositions(const void* buffer, NxU32 byteStride = 12);
    void setConstrainNormals(const void* buffer, NxU32 byteStride = 12);
    void setConstrainCoefficients(const NxClothConstrainCoefficients* coefficients, NxU32 byteStride = 16);
    // Copies up to max of the coefficients last set (none before); the number copied.
    NxU32 getConstrainCoefficients(NxClothConstrainCoefficients* out, NxU32 max) const;

    NxClothImpl* impl() const { return m_Impl; }
    explicit NxCloth(NxClothImpl* impl) : m_Impl(impl) {}

private:
    NxClothImpl* m_Impl;
};

#pragma once

// The core of the physics library stand-in (PhysicsLibrary.h describes the whole and includes every
// part): the basic records (vectors, poses, bounds, rays, springs), the allocator and output stream, the
// streams, materials, shape descriptors and shapes, bodies and actors, contact and trigger reports,
// scenes, triangle and convex meshes, height fields, cooking and the SDK. The joints
// (PhysicsJoints.h), wheels (PhysicsWheels.h) and cloth (PhysicsCloth.h) build on it; it names
// their types only as declared classes.

#include <cstddef>
#include <cstdint>

typedef uint32_t NxU32;
typedef uint16_t NxU16;
typedef uint8_t NxU8;
typedef float NxReal;

constexpr NxU32 NX_PHYSICS_SDK_VERSION = 0x02080300;
constexpr NxReal NX_MAX_REAL = 3.40282347e+38f;

struct NxVec3
{
    NxReal x, y, z;
};

struct NxQuat
{
    NxReal x, y, z, w;
};

// A rigid pose: a 3 x 3 rotation (row-major: M[row * 3 + column]) and a translation.
struct NxMat34
{
    NxReal M[9];
    NxVec3 t;

    static NxMat34 Identity() { return NxMat34{{1, 0, 0, 0, 1, 0, 0, 0, 1}, {0, 0, 0}}; }
    // The rotation of a unit quaternion and the translation.
    static NxMat34 FromQuat(const NxQuat& q, const NxVec3& t);
    bool IsFinite() const;
};

struct NxBounds3
{
    NxVec3 min, max;
};

struct NxRay
{
    NxVec3 orig;
    NxVec3 dir;  // unit length
};

// A spring toward a target: the joints' springs and the wheels' suspension.
struct NxSpringDesc
{
    NxReal spring = 0;
    NxReal damper = 0;
    NxReal targetValue = 0;
};

// ---- SDK callbacks supplied by the engine ------------------------------------------------------

class NxUserAllocator
{
public:
    virtual ~NxUserAllocator() {}
    virtual void* mallocDebug(size_t size, const char* fileName, int line) = 0;
    virtual void* mallocDebug(size_t size, const char* fileName, int line, const char* className, int type) = 0;
    virtual void* malloc(size_t size) = 0;
    virtual void* malloc(size_t size, int type) = 0;
    virtual void* realloc(void* memory, size_t size) = 0;
    virtual void free(void* memory) = 0;
    virtual void check() = 0;
};

class NxUserOutputStream
{
public:
    virtual ~NxUserOutputStream() {}
    virtual void reportError(int code, const char* message, const char* file, int line) = 0;
    // 0: continue.
    virtual int reportAssertViolation(const char* message, const char* file, int line) = 0;
    virtual void print(const char* message) = 0;
};

// Error codes of reportError.
enum NxErrorCode
{
    NXE_INVALID_PARAMETER = 1,
    NXE_INVALID_OPERATION = 2,
    NXE_OUT_OF_MEMORY = 3,
    NXE_INTERNAL_ERROR = 4,
    NXE_DB_WARNING = 206,
};

// The byte stream cooking writes into and mesh creation reads from.
class NxStream
{
public:
    virtual ~NxStream() {}
    virtual NxU8 readByte() const = 0;
    virtual NxU16 readWord() const = 0;
    virtual NxU32 readDword() const = 0;
    virtual float readFloat() const = 0;
    virtual double readDouble() const = 0;
    // Copies nothing (leaving the destination as it is) when fewer than size bytes remain.
    virtual void readBuffer(void* buffer, NxU32 size) const = 0;
    virtual NxStream& storeByte(NxU8 b) = 0;
    virtual NxStream& storeWord(NxU16 w) = 0;
    virtual NxStream& storeDword(NxU32 d) = 0;
    virtual NxStream& storeFloat(NxReal f) = 0;
    virtual NxStream& storeDouble(double f) = 0;
    virtual NxStream& storeBuffer(const void* buffer, NxU32 size) = 0;
    // Bytes that can still be read; streams that cannot tell answer the largest value.
    virtual NxU32 remaining() const { return 0xFFFFFFFFu; }
};

// ---- Parameters, materials, shapes ---------------------------------------------------------------

enum NxParameter
{
    NX_SKIN_WIDTH = 1,
    NX_DEFAULT_SLEEP_LIN_VEL_SQUARED = 2,
    NX_DEFAULT_SLEEP_ANG_VEL_SQUARED = 3,
    NX_BOUNCE_THRESHOLD = 4,
    NX_MAX_ANGULAR_VELOCITY = 7,
    NX_CONTINUOUS_CD = 8,
    NX_CCD_EPSILON = 73,
    NX_ASYNCHRONOUS_MESH_CREATION = 98,
    NX_PARAMS_NUM_VALUES = 128,
};

enum NxShapeType
{
    NX_SHAPE_SPHERE = 1,
    NX_SHAPE_BOX = 2,
    NX_SHAPE_CAPSULE = 3,
    NX_SHAPE_WHEEL = 4,
    NX_SHAPE_CONVEX = 5,
    NX_SHAPE_MESH = 6,
    NX_SHAPE_HEIGHTFIELD = 7,
};

enum NxShapeFlag
{
    NX_TRIGGER_ON_ENTER = 1 << 0,
    NX_TRIGGER_ON_LEAVE = 1 << 1,
    NX_TRIGGER_ON_STAY = 1 << 2,
    NX_TRIGGER_ENABLE = NX_TRIGGER_ON_ENTER | NX_TRIGGER_ON_LEAVE | NX_TRIGGER_ON_STAY,
    NX_SF_VISUALIZATION = 1 << 3,
    NX_SF_DISABLE_RAYCASTING = 1 << 6,
    NX_SF_DYNAMIC_DYNAMIC_CCD = 1 << 13,
};

// The library's default shape flags (visualisation and the flags it keeps for itself).
constexpr NxU32 NX_SHAPE_DEFAULT_FLAGS = 0x120008;

enum NxShapesType
{
    NX_STATIC_SHAPES = 1,
    NX_DYNAMIC_SHAPES = 2,
    NX_ALL_SHAPES = 3,
};

typedef NxU16 NxMaterialIndex;
typedef NxU16 NxCollisionGroup;

struct NxMaterialDesc
{
    NxReal dynamicFriction = 0;
    NxReal staticFriction = 0;
    NxReal restitution = 0;
    NxReal dynamicFrictionV = 0;
    NxReal staticFrictionV = 0;
    NxVec3 dirOfAnisotropy = {1, 0, 0};
    NxU32 flags = 0;  // 1 anisotropic, 16 friction disabled
    int frictionCombineMode = 0;
    int restitutionCombineMode = 0;
};

class NxMaterial
{
public:
    NxMaterialIndex getMaterialIndex() const { return m_Index; }
    void loadFromDesc(const NxMaterialDesc& desc) { m_Desc = desc; }
    void saveToDesc(NxMaterialDesc& desc) const { desc = m_Desc; }
    void setDirOfAnisotropy(const NxVec3& v) { m_Desc.dirOfAnisotropy = v; }
    void setFlags(NxU32 flags) { m_Desc.flags = flags; }
    NxU32 getFlags() const { return m_Desc.flags; }

    NxMaterial(NxMaterialIndex index, const NxMaterialDesc& desc) : m_Index(index), m_Desc(desc) {}

private:
    NxMaterialIndex m_Index;
    NxMaterialDesc m_Desc;
};

class NxTriangleMesh;
class NxConvexMesh;
class NxCCDSkeleton;

// The common part of every shape descriptor; the library's defaults.
struct NxShapeDesc
{
    explicit NxShapeDesc(NxShapeType t) : type(t) {}
    virtual ~NxShapeDesc() {}

    NxShapeType type;
    NxMat34 localPose = NxMat34::Identity();
    NxU32 shapeFlags = NX_SHAPE_DEFAULT_FLAGS;
    NxCollisionGroup group = 0;
    NxMaterialIndex materialIndex = 0;
    NxCCDSkeleton* ccdSkeleton = nullptr;
    NxReal density = 1;
    NxReal mass = -1;
    NxReal skinWidth = -1;
    void* userData = nullptr;
    const char* name = nullptr;

    // The checks the library makes before creating a shape.
    virtual bool isValid() const;
};

struct NxBoxShapeDesc : NxShapeDesc
{
    NxBoxShapeDesc() : NxShapeDesc(NX_SHAPE_BOX) {}
    NxVec3 dimensions = {1, 1, 1};  // half extents
    bool isValid() const override;
};

struct NxSphereShapeDesc : NxShapeDesc
{
    NxSphereShapeDesc() : NxShapeDesc(NX_SHAPE_SPHERE) {}
    NxReal radius = 1;
    bool isValid() const override;
};

// Along the local Y axis: height is the length of the cylindrical part.
// Capsule flags: a swept shape (a ray of the capsule's length) adds nothing to its body's mass.
enum NxCapsuleShapeFlag
{
    NX_SWEPT_SHAPE = 1 << 0,
};

struct NxCapsuleShapeDesc : NxShapeDesc
{
    NxCapsuleShapeDesc() : NxShapeDesc(NX_SHAPE_CAPSULE) {}
    NxReal radius = 1;
    NxReal height = 1;
    NxU32 flags = 0;
    bool isValid() const override;
};

struct NxConvexShapeDesc : NxShapeDesc
{
    NxConvexShapeDesc() : NxShapeDesc(NX_SHAPE_CONVEX) {}
    NxConvexMesh* meshData = nullptr;
    NxU32 meshFlags = 0;
    bool isValid() const override;
};

struct NxTriangleMeshShapeDesc : NxShapeDesc
{
    NxTriangleMeshShapeDesc() : NxShapeDesc(NX_SHAPE_MESH) {}
    NxTriangleMesh* meshData = nullptr;
    NxU32 meshFlags = 0;
    bool isValid() const override;
};

class NxHeightField;

// A height field on a static actor (a dynamic actor refuses it). Sample (row, column) of the field
// lies at (row × rowScale, height × heightScale, column × columnScale) in the shape's frame, so
// sample (0, 0) sits at the shape's origin; each cell is two triangles split along its
// (0, 0)-(1, 1) diagonal when the sample's tessellation bit is set, along the other one when it
// is clear. The cell's first triangle is the one holding sample (row + 1, column) (with the other
// diagonal: (row, column)); its material is the sample's first material byte, the second
// triangle's the second byte. Triangle materials are those 7-bit indices with
// materialIndexHighBits above them (ray hits report them). A triangle whose 7-bit material equals
// holeMaterial (when not 0) is a hole: rays pass through it and nothing touches it. Scales must be finite, the
// row and column scales positive, the height scale not negative.
struct NxHeightFieldShapeDesc : NxShapeDesc
{
    NxHeightFieldShapeDesc() : NxShapeDesc(NX_SHAPE_HEIGHTFIELD) {}
    NxHeightField* heightField = nullptr;
    NxReal heightScale = 1;
    NxReal rowScale = 1;
    NxReal columnScale = 1;
    NxMaterialIndex materialIndexHighBits = 0;
    NxMaterialIndex holeMaterial = 0;  // compared with the 7-bit sample materials; 0: no holes
    NxU32 meshFlags = 0;
    bool isValid() const override;
};

// Flags of a ray-cast hit's valid fields.
enum NxRaycastBit
{
    NX_RAYCAST_SHAPE = 1 << 0,
    NX_RAYCAST_IMPACT = 1 << 1,
    NX_RAYCAST_NORMAL = 1 << 2,
    NX_RAYCAST_FACE_INDEX = 1 << 3,
    NX_RAYCAST_DISTANCE = 1 << 4,
    NX_RAYCAST_UV = 1 << 5,
    NX_RAYCAST_FACE_NORMAL = 1 << 6,
    NX_RAYCAST_MATERIAL = 1 << 7,
};

class NxShape;

struct NxRaycastHit
{
    NxShape* shape = nullptr;
    NxVec3 worldImpact = {0, 0, 0};
    NxVec3 worldNormal = {0, 0, 0};
    NxU32 faceID = 0;
    NxReal distance = 0;
    NxReal u = 0, v = 0;
    // The shape's material; on a height field the material of the triangle hit.
    NxMaterialIndex materialIndex = 0;
    NxU32 flags = 0;
};

class NxUserRaycastReport
{
public:
    virtual ~NxUserRaycastReport() {}
    // True: go on with further hits.
    virtual bool onHit(const NxRaycastHit& hit) = 0;
};

class NxActor;
class NxScene;
class NxJoint;
class NxCloth;
class NxClothMesh;
struct NxClothDesc;
struct NxClothImpl;
class NxWheelShape;
struct NxJointDesc;
struct NxShapeImpl;

// One collision shape of an actor; its pose in the world is the actor's pose times the local pose.
class NxShape
{
public:
    NxShapeType getType() const;
    NxActor& getActor() const;
    // This shape as a wheel (PhysicsWheels.h); null for other kinds.
    NxWheelShape* isWheel();
    const NxWheelShape* isWheel() const;
    void* userData = nullptr;

    void setGroup(NxCollisionGroup group);
    NxCollisionGroup getGroup() const;
    void setFlag(NxShapeFlag flag, bool value);
    bool getFlag(NxShapeFlag flag) const;
    NxU32 getFlags() const;
    void setMaterial(NxMaterialIndex index);
    NxMaterialIndex getMaterial() const;
    void setLocalPose(const NxMat34& pose);
    NxMat34 getLocalPose() const;
    void setGlobalPose(const NxMat34& pose);
    NxMat34 getGlobalPose() const;
    void getWorldBounds(NxBounds3& bounds) const;
    void setCCDSkeleton(NxCCDSkeleton* skeleton);
    NxCCDSkeleton* getCCDSkeleton() const;

    // Box, sphere and capsule dimensions (ignored by other kinds); invalid values are refused.
    void setDimensions(const NxVec3& halfExtents);
    NxVec3 getDimensions() const;
    void setRadius(NxReal radius);
    NxReal getRadius() const;
    void setHeight(NxReal height);
    NxReal getHeight() const;
    // Mesh kinds: the mesh and the mesh flags.
    NxTriangleMesh* getTriangleMesh() const;
    NxConvexMesh* getConvexMesh() const;
    NxU32 getMeshFlags() const;
    // Height fields: the field and the three scales (ignored by other kinds).
    NxHeightField* getHeightField() const;
    NxReal getHeightScale() const;
    NxReal getRowScale() const;
    NxReal getColumnScale() const;

    // This shape alone; a hit within maxDist fills the hit (shape, impact, normal, distance, face
    // and barycentric coordinates). firstHit answers with any hit of a mesh, not the closest.
    bool raycast(const NxRay& ray, NxReal maxDist, NxU32 hintFlags, NxRaycastHit& hit, bool firstHit) const;

    NxShapeImpl* impl() const { return m_Impl; }

    // Made by the scene with its actor.
    explicit NxShape(NxShapeImpl* impl) : m_Impl(impl) {}

private:
    NxShapeImpl* m_Impl;
};

// Body flags: gravity off, frozen position and rotation axes, kinematic, and the flags the library
// keeps for itself (visualisation, energy sleep test).
enum NxBodyFlag
{
    NX_BF_DISABLE_GRAVITY = 1 << 0,
    NX_BF_FROZEN_POS_X = 1 << 1,
    NX_BF_FROZEN_POS_Y = 1 << 2,
    NX_BF_FROZEN_POS_Z = 1 << 3,
    NX_BF_FROZEN_ROT_X = 1 << 4,
    NX_BF_FROZEN_ROT_Y = 1 << 5,
    NX_BF_FROZEN_ROT_Z = 1 << 6,
    NX_BF_FROZEN = 0x7E,
    NX_BF_KINEMATIC = 1 << 7,
    NX_BF_VISUALIZATION = 1 << 8,
    NX_BF_ENERGY_SLEEP_TEST = 1 << 11,
};

// How a force acts: a force (over the step), an impulse, a change of velocity, or an acceleration.
// The smooth kinds change nothing at once: the next step spreads the impulse (or the impulse the
// change of velocity takes) over its time as a force.
enum NxForceMode
{
    NX_FORCE = 0,
    NX_IMPULSE = 1,
    NX_VELOCITY_CHANGE = 2,
    NX_SMOOTH_IMPULSE = 3,
    NX_SMOOTH_VELOCITY_CHANGE = 4,
    NX_ACCELERATION = 5,
};

// A dynamic actor's body. massLocalPose is the centre-of-mass frame in the actor's frame;
// massSpaceInertia the diagonal inertia in that frame. The body sleeps once it moved slower than
// its sleep velocities for two seconds (negative: the SDK's default sleep parameters); the
// scene's solver runs as many iterations as the most any of its bodies asks for (1 to 255). The
// energy sleep test, the sleep energy threshold and damping and the maximum angular velocity are
// kept but play no part.
struct NxBodyDesc
{
    NxMat34 massLocalPose = NxMat34::Identity();
    NxVec3 massSpaceInertia = {0, 0, 0};
    NxReal mass = 0;
    NxVec3 linearVelocity = {0, 0, 0};
    NxVec3 angularVelocity = {0, 0, 0};
    NxReal wakeUpCounter = 0.4f;
    NxReal linearDamping = 0;
    NxReal angularDamping = 0.05f;
    NxReal maxAngularVelocity = -1;
    NxReal CCDMotionThreshold = 0;
    NxU32 flags = NX_BF_VISUALIZATION | NX_BF_ENERGY_SLEEP_TEST;
    NxReal sleepLinearVelocity = -1;
    NxReal sleepAngularVelocity = -1;
    NxU32 solverIterationCount = 4;
    NxReal sleepEnergyThreshold = -1;
    NxReal sleepDamping = 0;
    NxReal contactReportThreshold = NX_MAX_REAL;

    bool isValid() const;
};

struct NxActorDesc
{
    NxMat34 globalPose = NxMat34::Identity();
    const NxBodyDesc* body = nullptr;  // null: a static actor
    NxShapeDesc* shape = nullptr;  // the first shape (a static actor needs one)
    void* userData = nullptr;
    NxCollisionGroup group = 0;  // contact-report group
};

struct NxBodyImpl;

// An actor: static (one shape, fixed pose) or dynamic (a body; any number of shapes, added and
// removed while it lives). A dynamic actor's non-trigger shapes form its collision geometry; its
// trigger shapes follow it and report overlaps only. The body operations do nothing on a static
// actor.
class NxActor
{
public:
    void* userData = nullptr;
    NxU32 getNbShapes() const { return (NxU32)m_NbShapes; }
    NxShape* const* getShapes() const { return m_Shapes; }
    bool isDynamic() const { return m_Body != nullptr; }
    void setGroup(NxCollisionGroup group);
    NxCollisionGroup getGroup() const { return m_Group; }
    NxScene& getScene() const { return *m_Scene; }

    // Dynamic actors: another shape (null for an invalid descriptor) and its release.
    NxShape* createShape(const NxShapeDesc& desc);
    void releaseShape(NxShape& shape);

    void setGlobalPose(const NxMat34& pose);
    void setGlobalPosition(const NxVec3& position);
    void setGlobalOrientationQuat(const NxQuat& rotation);
    NxMat34 getGlobalPose() const;
    NxVec3 getGlobalPosition() const;
    NxQuat getGlobalOrientationQuat() const;
    // Both of the above from one reading of the pose.
    void getGlobalPositionAndOrientationQuat(NxVec3& position, NxQuat& orientation) const;
    // Kinematic targets, reached in the next step.
    void moveGlobalPose(const NxMat34& pose);
    void moveGlobalPosition(const NxVec3& position);
    void moveGlobalOrientationQuat(const NxQuat& rotation);

    void addForce(const NxVec3& force, NxForceMode mode = NX_FORCE, bool wakeup = true);
    void addLocalForce(const NxVec3& force, NxForceMode mode = NX_FORCE, bool wakeup = true);
    void addTorque(const NxVec3& torque, NxForceMode mode = NX_FORCE, bool wakeup = true);
    void addLocalTorque(const NxVec3& torque, NxForceMode mode = NX_FORCE, bool wakeup = true);
    void setLinearVelocity(const NxVec3& velocity);
    NxVec3 getLinearVelocity() const;
    void setAngularVelocity(const NxVec3& velocity);
    NxVec3 getAngularVelocity() const;
    void setLinearDamping(NxReal damping);
    NxReal getLinearDamping() const;
    void setAngularDamping(NxReal damping);
    NxReal getAngularDamping() const;

    void raiseBodyFlag(NxBodyFlag flag);
    void clearBodyFlag(NxBodyFlag flag);
    bool readBodyFlag(NxBodyFlag flag) const;

    void setMass(NxReal mass);
    NxReal getMass() const;
    void setCMassOffsetLocalPosition(const NxVec3& position);
    NxMat34 getCMassLocalPose() const;
    void setMassSpaceInertiaTensor(const NxVec3& inertia);
    NxVec3 getMassSpaceInertiaTensor() const;
    // Mass, centre and inertia from the non-trigger shapes other than swept capsules and wheels: totalMass
    // spread by shape volume (a positive totalMass wins over density). False without such shapes.
    bool updateMassFromShapes(NxReal density, NxReal totalMass);

    void wakeUp(NxReal wakeCounter = 0.4f);
    void putToSleep();
    bool isSleeping() const;
    // Starts fetching what isSleeping and getGlobalPose read, for a caller about to ask.
    void prefetchPose() const;
    // The body state (pose-free) to carry into another actor.
    bool saveBodyToDesc(NxBodyDesc& desc) const;

    NxBodyImpl* body() const { return m_Body; }

    // Made by the scene.
    explicit NxActor(NxScene* scene) : m_Scene(scene) {}

private:
    friend class NxScene;
    friend struct NxSceneImpl;
    friend struct NxBodyImpl;
    void Attach(NxShape* shape);
    NxScene* m_Scene;
    NxShape** m_Shapes = nullptr;
    size_t m_NbShapes = 0, m_Capacity = 0;
    NxBodyImpl* m_Body = nullptr;
    NxCollisionGroup m_Group = 0;
    uint64_t m_Serial = 0;  // creation order in the scene: the order of a contact pair's actors
};

// A pair of actors in a contact report. Actor 0 is the one created first in the scene, so a
// pair's order never changes while both live.
enum NxContactPairFlag
{
    NX_NOTIFY_ON_START_TOUCH = 1 << 1,
    NX_NOTIFY_ON_END_TOUCH = 1 << 2,
    NX_NOTIFY_ON_TOUCH = 1 << 3,
};

struct NxContactPoint
{
    NxShape* shapes[2];  // null once a shape went away
    NxVec3 point;
    NxVec3 normal;  // from actor 1 towards actor 0
    NxReal separation;
};

struct NxContactPair
{
    NxActor* actors[2];  // null once an actor went away (end-of-touch reports)
    NxVec3 sumNormalForce;
    NxVec3 sumFrictionForce;
    const NxContactPoint* points;
    NxU32 nbPoints;
};

class NxUserContactReport
{
public:
    virtual ~NxUserContactReport() {}
    virtual void onContactNotify(NxContactPair& pair, NxU32 events) = 0;
};

class NxUserTriggerReport
{
public:
    virtual ~NxUserTriggerReport() {}
    // status: NX_TRIGGER_ON_ENTER, NX_TRIGGER_ON_LEAVE or NX_TRIGGER_ON_STAY.
    virtual void onTrigger(NxShape& triggerShape, NxShape& otherShape, NxShapeFlag status) = 0;
};

struct NxSceneDesc
{
    NxVec3 gravity = {0, 0, 0};
    NxReal maxTimestep = 1.0f / 60.0f;
    NxU32 maxIter = 8;
    NxU32 timeStepMethod = 0;
    NxU32 flags = 0x40;
    NxU32 subdivisionLevel = 5;
    NxU32 staticStructure = 4;
    NxU32 dynamicTreeRebuildRateHint = 100;
};

struct NxSceneImpl;

class NxScene
{
public:
    void setGravity(const NxVec3& gravity);
    void getGravity(NxVec3& gravity) const;
    void setTiming(NxReal maxTimestep, NxU32 maxIter, NxU32 method);
    void simulate(NxReal elapsedTime);
    void flushStream() {}
    void flushCaches() {}
    bool fetchResults(NxU32 status, bool block);

    // Static actors with one shape; null for an invalid descriptor.
    NxActor* createActor(const NxActorDesc& desc);
    void releaseActor(NxActor& actor);
    NxU32 getNbActors() const;
    NxU32 getNbStaticShapes() const;
    // Joints (PhysicsJoints.h): null for an invalid descriptor.
    NxJoint* createJoint(const NxJointDesc& desc);
    void releaseJoint(NxJoint& joint);
    NxU32 getNbJoints() const;
    // Cloths (PhysicsCloth.h): null for an invalid descriptor; in creation order.
    NxCloth* createCloth(const NxClothDesc& desc);
    void releaseCloth(NxCloth& cloth);
    NxU32 getNbCloths() const;
    NxCloth* getCloth(NxU32 index) const;

    // The table's materials: index 0 is the scene's default, new ones take the next index.
    NxMaterial* createMaterial(const NxMaterialDesc& desc);
    void releaseMaterial(NxMaterial& material);
    // Null for an index never created (or released).
    NxMaterial* getMaterialFromIndex(NxMaterialIndex index);
    NxU32 getNbMaterials() const;

    void setGroupCollisionFlag(NxCollisionGroup group1, NxCollisionGroup group2, bool enable);
    bool getGroupCollisionFlag(NxCollisionGroup group1, NxCollisionGroup group2) const;
    void setActorGroupPairFlags(NxCollisionGroup group1, NxCollisionGroup group2, NxU32 flags);
    NxU32 getActorGroupPairFlags(NxCollisionGroup group1, NxCollisionGroup group2) const;

    // Report callbacks (NxUserTriggerReport, NxUserContactReport, NxUserNotify for broken joints). After each step, and after simulate(0), the touching shape pairs
    // (a contact point at a distance of 0 or less) are compared with the previous step's: a
    // trigger pair reports enter, stay and leave per the trigger shape's flags; an actor pair
    // reports start, touch and end of touch as the pair flags of the two actors' groups ask. A pair
    // whose actor or shape goes away ends with the next report (its actor null). A trigger pair
    // that had entered leaves at once when one of its shapes is released (releaseShape,
    // releaseActor), reported from inside the release while both shapes still exist; releasing
    // the scene reports nothing. Pairs come in the order of their actors' creation.
    void setUserTriggerReport(void* callback);
    void* getUserTriggerReport() const;
    void setUserContactReport(void* callback);
    void* getUserContactReport() const;
    void setUserNotify(void* callback);
    void* getUserNotify() const;

    // Ray queries over the shapes whose group bit is set in groups and that do not carry
    // NX_SF_DISABLE_RAYCASTING. maxDist may be NX_MAX_REAL (the whole scene).
    NxShape* raycastClosestShape(const NxRay& ray, NxShapesType type, NxRaycastHit& hit, NxU32 groups = 0xFFFFFFFF,
                                 NxReal maxDist = NX_MAX_REAL, NxU32 hintFlags = 0xFFFFFFFF) const;
    bool raycastAnyShape(const NxRay& ray, NxShapesType type, NxU32 groups = 0xFFFFFFFF,
                         NxReal maxDist = NX_MAX_REAL) const;
    // Every hit goes to the report, in broadphase order, until it answers false. Returns the
    // number of shapes hit.
    NxU32 raycastAllShapes(const NxRay& ray, NxUserRaycastReport& report, NxShapesType type,
                           NxU32 groups = 0xFFFFFFFF, NxReal maxDist = NX_MAX_REAL,
                           NxU32 hintFlags = 0xFFFFFFFF) const;
    // The shapes whose world bounds overlap the box (touching counts), at most nbShapes of them,
    // filtered by groups. Returns the number written.
    NxU32 overlapAABBShapes(const NxBounds3& worldBounds, NxShapesType type, NxU32 nbShapes, NxShape** shapes,
                            NxU32 groups = 0xFFFFFFFF) const;

    NxSceneImpl* impl() const { return m_Impl; }

    // Made by the SDK.
    explicit NxScene(NxSceneImpl* impl) : m_Impl(impl) {}

private:
    NxSceneImpl* m_Impl;
};

// ---- Meshes and cooking --------------------------------------------------------------------------

enum NxMeshFlags
{
    NX_MF_FLIPNORMALS = 1 << 0,
    NX_MF_16_BIT_INDICES = 1 << 1,
    NX_CF_COMPUTE_CONVEX = 1 << 2,
};

struct NxTriangleMeshDesc
{
    NxU32 numVertices = 0;
    NxU32 numTriangles = 0;
    NxU32 pointStrideBytes = 12;
    NxU32 triangleStrideBytes = 12;
    const void* points = nullptr;
    const void* triangles = nullptr;
    NxU32 flags = 0;
    NxU32 heightFieldVerticalAxis = 255;
    NxReal convexEdgeThreshold = 0.001f;
};

struct NxConvexMeshDesc
{
    NxU32 numVertices = 0;
    NxU32 pointStrideBytes = 12;
    const void* points = nullptr;
    NxU32 flags = 0;
};

class NxTriangleMesh
{
public:
    NxU32 getNbVertices() const;
    NxU32 getNbTriangles() const;
    const NxVec3* getVertices() const;
    const NxU32* getTriangles() const;
    struct Impl;
    Impl* impl() const { return m_Impl; }

    // Made by the SDK from a stream.
    explicit NxTriangleMesh(Impl* impl) : m_Impl(impl) {}

private:
    Impl* m_Impl;
};

class NxConvexMesh
{
public:
    NxU32 getNbVertices() const;
    const NxVec3* getVertices() const;
    NxU32 getNbPlanes() const;
    struct Impl;
    Impl* impl() const { return m_Impl; }

    // Made by the SDK from a stream.
    explicit NxConvexMesh(Impl* impl) : m_Impl(impl) {}

private:
    Impl* m_Impl;
};

// The samples of a height field: nbRows × nbColumns samples of sampleStride bytes, row after row
// (sample (row, column) at row × nbColumns + column). Format 1: a signed 16-bit height, then a
// byte with the first triangle's material in its low 7 bits and the tessellation flag in bit 7,
// then a byte with the second triangle's material in its low 7 bits. The library copies them.
struct NxHeightFieldDesc
{
    NxU32 nbRows = 0;
    NxU32 nbColumns = 0;
    NxU32 format = 1;
    NxU32 sampleStride = 4;
    const void* samples = nullptr;
    NxReal verticalExtent = 0;
    NxReal thickness = 0;
    NxReal convexEdgeThreshold = 0;
    NxU32 flags = 0;

    // At least 2 × 2 samples of format 1 with a stride of 4 bytes or more.
    bool isValid() const;
};

class NxHeightField
{
public:
    NxU32 getNbRows() const;
    NxU32 getNbColumns() const;
    // The stored height of a sample; 0 outside the field.
    NxReal getHeight(NxU32 row, NxU32 column) const;
    // Refills the field from the descriptor (any size); the shapes made over it follow at once.
    // False, the field unchanged, for an invalid descriptor.
    bool loadFromDesc(const NxHeightFieldDesc& desc);
    struct Impl;
    Impl* impl() const { return m_Impl; }

    // Made by the SDK.
    explicit NxHeightField(Impl* impl) : m_Impl(impl) {}

private:
    Impl* m_Impl;
};

// A swept-shape skeleton for continuous collision; kept and handed back, not used in queries.
struct NxSimpleTriangleMesh
{
    NxU32 numVertices = 0;
    NxU32 numTriangles = 0;
    NxU32 pointStrideBytes = 12;
    NxU32 triangleStrideBytes = 12;
    const void* points = nullptr;
    const void* triangles = nullptr;
    NxU32 flags = 0;
};

class NxCCDSkeleton
{
public:
    NxU32 getNbVertices() const { return m_VertexCount; }

    // Made by the SDK.
    explicit NxCCDSkeleton(NxU32 count) : m_VertexCount(count) {}

private:
    NxU32 m_VertexCount;
};

// Cooking writes our mesh format ("QTRI"/"QCVX", version 1, 32-bit indices) into the stream. A
// mesh with no vertices, no triangles, non-finite positions or indices outside the vertex range
// is refused with a message through the output stream given to NxInitCooking. Without
// NxInitCooking, cooking fails.
bool NxInitCooking(NxUserAllocator* allocator, NxUserOutputStream* outputStream);
void NxCloseCooking();
bool NxCookTriangleMesh(const NxTriangleMeshDesc& desc, NxStream& stream);
bool NxCookConvexMesh(const NxConvexMeshDesc& desc, NxStream& stream);

// ---- SDK -----------------------------------------------------------------------------------------

struct NxPhysicsSDKDesc
{
    NxU32 words[7] = {65536, 256, 2048, 0, 0x80000000u, 128, 0xFFFFFFFFu};
};

class NxPhysicsSDK
{
public:
    bool setParameter(NxParameter parameter, NxReal value);
    NxReal getParameter(NxParameter parameter) const;

    NxScene* createScene(const NxSceneDesc& desc);
    void releaseScene(NxScene& scene);

    // Null (with a message through the output stream) for a stream that does not hold a valid
    // mesh of that kind.
    NxTriangleMesh* createTriangleMesh(const NxStream& stream);
    void releaseTriangleMesh(NxTriangleMesh& mesh);
    NxConvexMesh* createConvexMesh(const NxStream& stream);
    void releaseConvexMesh(NxConvexMesh& mesh);
    NxU32 getNbTriangleMeshes() const;
    NxU32 getNbConvexMeshes() const;
    // Null (with a message through the output stream) for an invalid descriptor. A field released
    // while shapes still use it goes away with the last of them.
    NxHeightField* createHeightField(const NxHeightFieldDesc& desc);
    void releaseHeightField(NxHeightField& field);
    NxU32 getNbHeightFields() const;

    // Cloth meshes from NxCookClothMesh's stream (null with a message for another stream). A mesh
    // released while cloths use it goes away with the last of them.
    NxClothMesh* createClothMesh(const NxStream& stream);
    void releaseClothMesh(NxClothMesh& mesh);
    NxU32 getNbClothMeshes() const;

    NxCCDSkeleton* createCCDSkeleton(const NxSimpleTriangleMesh& mesh);
    void releaseCCDSkeleton(NxCCDSkeleton& skeleton);

    // Releases the SDK (its scenes and meshes must have been released).
    void release();

    NxUserOutputStream* getOutputStream() const { return m_Output; }

    // Made by NxCreatePhysicsSDK.
    NxPhysicsSDK(NxUserAllocator* allocator, NxUserOutputStream* output);

private:
    NxUserAllocator* m_Allocator;
    NxUserOutputStream* m_Output;
    NxReal m_Parameters[NX_PARAMS_NUM_VALUES];
    NxU32 m_TriangleMeshes = 0;
    NxU32 m_ConvexMeshes = 0;
    NxU32 m_HeightFields = 0;
};

// Null for another interface version, a missing allocator or when an SDK already exists.
NxPhysicsSDK* NxCreatePhysicsSDK(NxU32 version, NxUserAllocator* allocator, NxUserOutputStream* outputStream,
                                 const NxPhysicsSDKDesc& desc);
// The SDK's allocator while one exists (the layer's own objects come from it); null otherwise.
NxUserAllocator* NxGetAllocator();

#pragma once

#include <cstdint>
#include <vector>

#include "core/ClassIDs.h"
#include "core/PPtr.h"
#include "core/serialize/ValueTypeTransfers.h"
#include "foundation/IntrusiveListLink.h"
#include "foundation/math/AABB.h"
#include "foundation/math/Vector2.h"
#include "particles/CollisionPlaneCache.h"
#include "particles/EmissionModules.h"
#include "player/ModuleInterfaces.h"

// The particle modules besides emission and start values: their settings, field walks and load
// clamps. Each walk is "enabled", align, then the module's own fields; the clamps run after a read.
// What they do to particles is in VelocityModules.cpp, ShapeModule.cpp, CollisionModule.cpp and
// AppearanceModules.cpp; the sub-emitter module's work is the system's (ParticleSystem.cpp).

class ParticleSystem;
class ParticleBuffer;
class Transform;
struct ParticleSystemSettings;
struct ParticleRuntimeState;
class Matrix4x4f;
class Mesh;
class Object;

// The per-particle random fractions of the velocity-type modules: the first three values of a
// generator seeded with the particle's seed plus the module's salt.
constexpr uint32_t kVelocityModuleSalt = 0xE0FBD834u;
constexpr uint32_t kForceModuleSalt = 0x12460F3Bu;
constexpr uint32_t kClampVelocityModuleSalt = 0x13371337u;
// The appearance modules' salts.
constexpr uint32_t kColorModuleSalt = 0x591BC05Cu;
constexpr uint32_t kColorBySpeedModuleSalt = 0x40EB95E4u;
constexpr uint32_t kSizeModuleSalt = 0x8D2C8431u;
constexpr uint32_t kSizeBySpeedModuleSalt = 0xF3857F6Fu;
constexpr uint32_t kRotationModuleSalt = 0x6AED452Eu;
constexpr uint32_t kRotationBySpeedModuleSalt = 0xDEC4AEA1u;
constexpr uint32_t kUVModuleCurveSalt = 0x13740583u;
constexpr uint32_t kUVModuleRowSalt = 0xAF502044u;

// A particle's speed |velocity + animatedVelocity| as a fraction of a speed range, clamped to
// [0, 1] (not a number gives 0).
float SpeedFraction(const ParticleBuffer& particles, size_t i, const Vector2f& range);
// Per-channel product ((a + 1) * b) >> 8 of two packed colours.
PackedColorRGBA MultiplyPackedColor(PackedColorRGBA a, PackedColorRGBA b);

// One collision plane of a frame: inside where normal . p + distance >= 0.
struct ParticleCollisionPlane
{
    Vector3f normal;
    float distance;
};

// One particle's hit of a collision pass; distance FLT_MAX while there is none.
struct CollisionHitRecord
{
    Vector3f normal;
    float distance;
    bool direct;
    int32_t colliderID;
    int32_t bodyID;
};

// One wind zone as the particle jobs see it, captured on the main thread when a frame is prepared.
struct ParticleWindZoneRecord
{
    Vector3f position;
    Vector3f axis;  // the zone's z axis with its scale
    int32_t mode;   // 0 directional, 1 spherical
    float radius;
    float strength;  // pulsed main strength
};

// Stands for the mesh class in the shape module's serialized reference, so that this header does
// not pull in the mesh's; ShapeModule::Awake resolves the reference to the mesh itself.
struct ParticleShapeMeshRef
{
    static constexpr int kClassID = kMeshClassID;
};

// One vertex of the shape module's mesh cache: white without mesh colours, a zero normal without
// mesh normals.
struct ShapeMeshVertex
{
    Vector3f position;
    Vector3f normal;
    PackedColorRGBA color;
};

// One triangle of the mesh cache, with its area.
struct ShapeMeshTriangle
{
    float area;
    uint16_t index[3];
};

// What the shape module keeps of its mesh: the mesh while the cache is valid, the vertices, the
// triangles sorted by area (largest first), their total area, sub-mesh 0's local box, and the
// module's entry in the mesh's user list (its owner is the particle system, which forwards the
// mesh's change and deletion messages). A copy is an empty cache, outside any list: only the
// module that joined the mesh's users may point at the mesh.
struct ShapeMeshCache
{
    Mesh* mesh = nullptr;
    std::vector<ShapeMeshVertex> vertices;
    std::vector<ShapeMeshTriangle> triangles;
    float totalArea = 0.0f;
    AABB bounds;
    IntrusiveListLink<Object> userNode;

    ShapeMeshCache() = default;
    ShapeMeshCache(const ShapeMeshCache&) {}
    ShapeMeshCache& operator=(const ShapeMeshCache&) { return *this; }
    void Clear();
};

// Where particles are born and in which direction they start.
class ShapeModule : public ParticleSystemModule
{
public:
    enum
    {
        kSphere = 0,
        kSphereShell = 1,
        kHemiSphere = 2,
        kHemiSphereShell = 3,
        kCone = 4,
        kBox = 5,
        kMesh = 6,
        kConeShell = 7,
        kConeVolume = 8,
        kConeVolumeShell = 9,
    };

    int32_t type;
    float radius;
    float angle;
    float length;
    float boxX, boxY, boxZ;
    int32_t placementMode;
    PPtr<ParticleShapeMeshRef> m_Mesh;
    bool randomDirection;
    XorShift128 random;  // not serialised

    ShapeMeshCache meshCache;  // not serialised

    ShapeModule();
    void Reseed(uint32_t systemSeed) { ReseedParticleRandom(random, systemSeed); }
    // After load: joins the user list of the mesh m_Mesh names (leaving the previous one), builds
    // the caches and reseeds. `owner` receives the mesh's messages.
    void Awake(Object& owner, uint32_t systemSeed);
    // The caches from the cached mesh: sub-mesh 0's triangles (a list or a strip; any other
    // topology drops the mesh) and every vertex. Main thread.
    void BuildMeshCache();
    // The mesh is going away: it is forgotten and its user list left.
    void OnMeshDeleted();
    void CheckConsistency();
    // Moves the new particles [fromIndex, count) off the emitter and gives them their start
    // directions (keeping each velocity's length).
    void Start(const ParticleRuntimeState& state, ParticleBuffer& particles, const Matrix4x4f& emitMatrix,
               size_t fromIndex);
    // The shape's share of the bounds over a whole life: the shape's box (times the emitter's
    // scale) swept by the start directions between the nearest (largest lifetime times smallest
    // start speed) and the farthest travel.
    void CalculateBounds(MinMaxAABB& box, const Vector3f& scale, float nearest, float farthest) const;

    static const char* GetTypeString() { return "ShapeModule"; }
    static constexpr bool kMightContainPPtr = true;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
        transfer.SetVersion(2);
        transfer.Transfer(type, "type");
        transfer.Transfer(radius, "radius");
        transfer.Transfer(angle, "angle");
        transfer.Transfer(length, "length");
        transfer.Transfer(boxX, "boxX");
        transfer.Transfer(boxY, "boxY");
        transfer.Transfer(boxZ, "boxZ");
        transfer.Transfer(placementMode, "placementMode");
        transfer.Transfer(m_Mesh, "m_Mesh");
        transfer.Transfer(randomDirection, "randomDirection");
        transfer.Align();
        if constexpr (TransferFunction::kIsReading)
            CheckConsistency();
    }
};

// Colour over lifetime: the render colours times the gradient at the particle's age.
class ColorModule : public ParticleSystemModule
{
public:
    MinMaxGradient gradient;
    ColorModule() : ParticleSystemModule(false) {}
    void CheckConsistency() {}
    void Update(const ParticleBuffer& particles, PackedColorRGBA* colors, size_t first, size_t end) const;
    static const char* GetTypeString() { return "ColorModule"; }
    static constexpr bool kMightContainPPtr = false;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
        transfer.Transfer(gradient, "gradient");
    }
};

class ColorBySpeedModule : public ParticleSystemModule
{
public:
    MinMaxGradient gradient;
    Vector2f range;
    ColorBySpeedModule() : ParticleSystemModule(false), range(0.0f, 1.0f) {}
    void CheckConsistency();
    void Update(const ParticleBuffer& particles, PackedColorRGBA* colors, size_t first, size_t end) const;
    static const char* GetTypeString() { return "ColorBySpeedModule"; }
    static constexpr bool kMightContainPPtr = false;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
        transfer.Transfer(gradient, "gradient");
        transfer.Transfer(range, "range", 0x200000);
        if constexpr (TransferFunction::kIsReading)
            CheckConsistency();
    }
};

// Size or rotation over lifetime: one curve.
class SizeModule : public ParticleSystemModule
{
public:
    MinMaxCurve curve;
    SizeModule() : ParticleSystemModule(false) {}
    void CheckConsistency() {}
    // Render sizes times the curve at the particle's age, never below 0.
    void Update(const ParticleBuffer& particles, float* sizes, size_t first, size_t end);
    static const char* GetTypeString() { return "SizeModule"; }
    static constexpr bool kMightContainPPtr = false;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
        transfer.Transfer(curve, "curve");
    }
};

class RotationModule : public ParticleSystemModule
{
public:
    MinMaxCurve curve;
    RotationModule() : ParticleSystemModule(false) {}
    void CheckConsistency() {}
    // Adds the curve at each particle's age to its angular velocity (a step).
    void Update(ParticleBuffer& particles, size_t first, size_t end);
    // The closed form: each particle's rotation grows by its start lifetime times the curve's
    // integral from 0 to its age.
    void UpdateProcedural(ParticleBuffer& particles) const;
    static const char* GetTypeString() { return "RotationModule"; }
    static constexpr bool kMightContainPPtr = false;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
        transfer.Transfer(curve, "curve");
    }
};

// Size or rotation by speed: one curve over a speed range.
class SizeBySpeedModule : public ParticleSystemModule
{
public:
    MinMaxCurve curve;
    Vector2f range;
    SizeBySpeedModule() : ParticleSystemModule(false), range(0.0f, 1.0f) {}
    void CheckConsistency();
    void Update(const ParticleBuffer& particles, float* sizes, size_t first, size_t end);
    static const char* GetTypeString() { return "SizeBySpeedModule"; }
    static constexpr bool kMightContainPPtr = false;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
        transfer.Transfer(curve, "curve");
        transfer.Transfer(range, "range", 0x200000);
        if constexpr (TransferFunction::kIsReading)
            CheckConsistency();
    }
};

class RotationBySpeedModule : public ParticleSystemModule
{
public:
    MinMaxCurve curve;
    Vector2f range;
    RotationBySpeedModule() : ParticleSystemModule(false), range(0.0f, 1.0f) {}
    void CheckConsistency();
    void Update(ParticleBuffer& particles, size_t first, size_t end);
    static const char* GetTypeString() { return "RotationBySpeedModule"; }
    static constexpr bool kMightContainPPtr = false;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
        transfer.Transfer(curve, "curve");
        transfer.Transfer(range, "range", 0x200000);
        if constexpr (TransferFunction::kIsReading)
            CheckConsistency();
    }
};

// Texture-sheet animation.
class UVModule : public ParticleSystemModule
{
public:
    MinMaxCurve frameOverTime;
    int32_t tilesX;
    int32_t tilesY;
    int32_t animationType;  // 0 whole sheet, 1 single row
    int32_t rowIndex;
    float cycles;
    bool randomRow;

    UVModule();
    // Each particle's sheet frame value in [0, 1) (frame floor(value * tilesX * tilesY)).
    void Update(const ParticleBuffer& particles, float* frames, size_t first, size_t end);
    void GetNumTiles(int& x, int& y) const
    {
        x = tilesX;
        y = tilesY;
    }
    void CheckConsistency();
    static const char* GetTypeString() { return "UVModule"; }
    static constexpr bool kMightContainPPtr = false;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
        transfer.Transfer(frameOverTime, "frameOverTime");
        transfer.Transfer(tilesX, "tilesX");
        transfer.Transfer(tilesY, "tilesY");
        transfer.Transfer(animationType, "animationType");
        transfer.Transfer(rowIndex, "rowIndex");
        transfer.Transfer(cycles, "cycles");
        transfer.Transfer(randomRow, "randomRow");
        transfer.Align();
        if constexpr (TransferFunction::kIsReading)
            CheckConsistency();
    }
};

// Velocity over lifetime.
class VelocityModule : public ParticleSystemModule
{
public:
    MinMaxCurve x, y, z;
    bool inWorldSpace;
    VelocityModule() : ParticleSystemModule(false), inWorldSpace(false) {}
    void CheckConsistency() {}
    void Update(const ParticleSystemSettings& settings, const ParticleRuntimeState& state, ParticleBuffer& particles,
                size_t from, size_t to);
    // The closed form over every particle: each moves by its start lifetime times the curves'
    // integral up to its age, and carries the curves' velocity at that age.
    void UpdateProcedural(const ParticleSystemSettings& settings, const ParticleRuntimeState& state,
                          ParticleBuffer& particles);
    // The displacement box over a whole life of `lifetime` seconds, in the emitter's space
    // (emitter: its position-rotation matrix).
    void CalculateBounds(MinMaxAABB& box, const Matrix4x4f& emitter, float lifetime) const;
    bool CurvesFitSegmentedForm() const
    {
        return x.FitsSegmentedForm() && y.FitsSegmentedForm() && z.FitsSegmentedForm();
    }
    static const char* GetTypeString() { return "VelocityModule"; }
    static constexpr bool kMightContainPPtr = false;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
        transfer.Transfer(inWorldSpace, "inWorldSpace");
        transfer.Align();
    }
};

// Force over lifetime.
class ForceModule : public ParticleSystemModule
{
public:
    MinMaxCurve x, y, z;
    bool inWorldSpace;
    bool randomizePerFrame;
    XorShift128 random;  // not serialised, never reseeded

    ForceModule() : ParticleSystemModule(false), inWorldSpace(false), randomizePerFrame(false) {}
    void CheckConsistency() {}
    void Update(const ParticleSystemSettings& settings, const ParticleRuntimeState& state, ParticleBuffer& particles,
                size_t from, size_t to, float dt);
    // The closed form over every particle: position grows by lifetime^2 times the curves' double
    // integral up to its age, velocity by lifetime times their integral.
    void UpdateProcedural(const ParticleSystemSettings& settings, const ParticleRuntimeState& state,
                          ParticleBuffer& particles);
    // The displacement box over a whole life: lifetime^2 times the double integral's range.
    void CalculateBounds(MinMaxAABB& box, const Matrix4x4f& emitter, float lifetime) const;
    bool CurvesFitSegmentedForm() const
    {
        return x.FitsSegmentedForm() && y.FitsSegmentedForm() && z.FitsSegmentedForm();
    }
    static const char* GetTypeString() { return "ForceModule"; }
    static constexpr bool kMightContainPPtr = false;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
        transfer.Transfer(inWorldSpace, "inWorldSpace");
        transfer.Transfer(randomizePerFrame, "randomizePerFrame");
        transfer.Align();
    }
};

// Wind zones acting on the particles.
class ExternalForcesModule : public ParticleSystemModule
{
public:
    float multiplier;
    ExternalForcesModule() : ParticleSystemModule(false), multiplier(1.0f) {}
    void CheckConsistency() {}
    // The frame's snapshot of the wind-zone list (main thread), and its release at frame end.
    void CaptureWindZones(ParticleRuntimeState& state) const;
    static void ReleaseWindZones(ParticleRuntimeState& state);
    void Update(const ParticleSystemSettings& settings, const ParticleRuntimeState& state, ParticleBuffer& particles,
                size_t from, size_t to, float dt) const;
    static const char* GetTypeString() { return "ExternalForcesModule"; }
    static constexpr bool kMightContainPPtr = false;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
        transfer.Transfer(multiplier, "multiplier");
    }
};

// Limit velocity over lifetime.
class ClampVelocityModule : public ParticleSystemModule
{
public:
    MinMaxCurve x, y, z, magnitude;
    bool separateAxis;
    bool inWorldSpace;
    float dampen;

    ClampVelocityModule() : ParticleSystemModule(false), separateAxis(false), inWorldSpace(false), dampen(1.0f) {}
    void CheckConsistency();
    void Update(const ParticleSystemSettings& settings, const ParticleRuntimeState& state, ParticleBuffer& particles,
                size_t from, size_t to);
    static const char* GetTypeString() { return "ClampVelocityModule"; }
    static constexpr bool kMightContainPPtr = false;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
        transfer.Transfer(magnitude, "magnitude");
        transfer.Transfer(separateAxis, "separateAxis");
        transfer.Transfer(inWorldSpace, "inWorldSpace");
        transfer.Align();
        transfer.Transfer(dampen, "dampen");
        if constexpr (TransferFunction::kIsReading)
            CheckConsistency();
    }
};

// Collisions with planes or with the world.
class CollisionModule : public ParticleSystemModule
{
public:
    static constexpr int kMaxPlanes = 6;
    enum
    {
        kPlanes = 0,
        kWorld = 1,
    };

    int32_t type;
    PPtr<Transform> planes[kMaxPlanes];
    float dampen;
    float bounce;
    float energyLossOnCollision;
    float minKillSpeed;
    float particleRadius;
    BitField collidesWith;
    int32_t quality;  // 0 high, 1 medium, 2 low
    float voxelSize;
    bool collisionMessages;

    CollisionModule();
    bool IsWorldCollision() const { return enabled && type == kWorld; }
    void CheckConsistency();
    // The frame's planes from the plane objects (main thread), and their release at frame end.
    void PreparePlanes(const ParticleSystemSettings& settings, ParticleRuntimeState& state) const;
    static void ReleasePlanes(ParticleRuntimeState& state);
    // The collision pass over [from, count) of the system's step.
    void Update(ParticleSystem& system, ParticleBuffer& particles, size_t from, float dt);
    CollisionPlaneCache& GetPlaneCache() { return m_PlaneCache; }
    // Running totals of the world passes: rays cast, cache look-ups and look-ups that found a plane.
    struct Counts
    {
        uint64_t rays = 0, lookups = 0, cacheHits = 0;
    };
    const Counts& GetCounts() const { return m_Counts; }
    static const char* GetTypeString() { return "CollisionModule"; }
    static constexpr bool kMightContainPPtr = true;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
        transfer.Transfer(type, "type");
        transfer.Transfer(planes[0], "plane0");
        transfer.Transfer(planes[1], "plane1");
        transfer.Transfer(planes[2], "plane2");
        transfer.Transfer(planes[3], "plane3");
        transfer.Transfer(planes[4], "plane4");
        transfer.Transfer(planes[5], "plane5");
        transfer.Transfer(dampen, "dampen");
        transfer.Transfer(bounce, "bounce");
        transfer.Transfer(energyLossOnCollision, "energyLossOnCollision");
        transfer.Transfer(minKillSpeed, "minKillSpeed");
        transfer.Transfer(particleRadius, "particleRadius");
        transfer.Align();
        transfer.Transfer(collidesWith, "collidesWith");
        transfer.Transfer(quality, "quality");
        transfer.Align();
        transfer.Transfer(voxelSize, "voxelSize");
        transfer.Transfer(collisionMessages, "collisionMessages");
        if constexpr (TransferFunction::kIsReading)
            CheckConsistency();
    }

private:
    CollisionPlaneCache m_PlaneCache;  // world mode above quality 0; never cleared
    Counts m_Counts;
    // The pass's scratch, kept between steps so the pass allocates only when its system grows
    // (one system's job uses it at a time).
    std::vector<CollisionHitRecord> m_Hits;
    std::vector<RaycastSegment> m_Segments;
    std::vector<RaycastSegmentHit> m_Found;
    std::vector<uint64_t> m_Keys;
};

// Systems fed by this one's particles at birth, collision and death.
class SubModule : public ParticleSystemModule
{
public:
    PPtr<ParticleSystem> subEmitterBirth;
    PPtr<ParticleSystem> subEmitterBirth1;
    PPtr<ParticleSystem> subEmitterCollision;
    PPtr<ParticleSystem> subEmitterCollision1;
    PPtr<ParticleSystem> subEmitterDeath;
    PPtr<ParticleSystem> subEmitterDeath1;

    SubModule() : ParticleSystemModule(false) {}
    void CheckConsistency() {}
    static const char* GetTypeString() { return "SubModule"; }
    static constexpr bool kMightContainPPtr = true;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
        transfer.Transfer(subEmitterBirth, "subEmitterBirth");
        transfer.Transfer(subEmitterBirth1, "subEmitterBirth1");
        transfer.Transfer(subEmitterCollision, "subEmitterCollision");
        transfer.Transfer(subEmitterCollision1, "subEmitterCollision1");
        transfer.Transfer(subEmitterDeath, "subEmitterDeath");
        transfer.Transfer(subEmitterDeath1, "subEmitterDeath1");
    }
};

#pragma once

#include <vector>

#include <cstdint>

#include "core/Component.h"
#include "foundation/DynamicArray.h"
#include "foundation/math/Matrix4x4.h"
#include "foundation/math/Vector3.h"
#include "particles/EmissionModules.h"
#include "particles/ParticleBuffer.h"
#include "particles/ParticleSystemModules.h"

class JobScheduler;

// The values edited at the top of a system, serialised flat inside the component.
struct ParticleSystemSettings
{
    float lengthInSec = 5.0f;  // one emission cycle
    float startDelay = 0.0f;
    float speed = 1.0f;        // scales every frame's delta time
    uint32_t randomSeed = 0;   // 0: the automatic seed counter
    bool looping = true;
    bool prewarm = false;
    bool playOnAwake = true;
    bool moveWithTransform = true;  // true: particles live in the emitter's local space

    // The largest speed the engine simulates. A frame's scaled time is cut into sub-steps of at
    // most 0.03 s, each of which updates every particle (and ray-casts them when the collision
    // module hits the world), so a frame's cost grows with the speed; a loaded speed above this is
    // held to it with a warning (particles/README.md says why this value).
    static constexpr float kMaxSpeed = 1000.0f;

    // Clamps after a read.
    void CheckConsistency();
};

class ParticleSystem;
class ParticleSystemRenderer;

// The per-draw colours, sizes and sheet frame values of the particles of one draw (count
// entries each; frames only while a drawn system's texture-sheet module is on, else null).
struct ParticleRenderValues
{
    PackedColorRGBA* colors = nullptr;
    float* sizes = nullptr;
    float* frames = nullptr;
    size_t count = 0;
};

// One sub-emitter system of a frame, with the copy of its emission settings the parent's
// particles emit by.
struct SubEmitterDescriptor
{
    EmissionModule emission;
    float subStartLifetime = 0.0f;
    float subStartDelay = 0.0f;
    float subDuration = 0.0f;  // the cycle, or the largest float when the sub-system loops
    ParticleSystem* subSystem = nullptr;
};

enum SubEmitterKind
{
    kSubEmitterBirth = 0,
    kSubEmitterCollision = 1,
    kSubEmitterDeath = 2,
    kSubEmitterKindCount = 3,
};

// One emission request from a parent particle to a sub-system, carried out on the main thread.
struct SubEmissionRecord
{
    EmissionAccumulator accumulator;
    Vector3f position;  // world space
    Vector3f velocity;  // world space
    int kind;
    int index;          // within its kind (0 or 1)
    int count;
    int rateCount;
    float step;
    float time;         // sub-system cycle time of the emission
    float age;          // time simulated since the request
};

// The component's runtime state; never serialised.
struct ParticleRuntimeState
{
    float pendingTime = 0.0f;
    float delayRemaining = 0.0f;
    bool playing = false;
    bool needRestart = true;
    bool stopEmitting = false;
    int raycastBudgetThisUpdate = 0;
    int raycastCursor = 0;
    bool isSubEmitter = false;
    bool inFrameUpdate = false;
    bool supportsProcedural = true;
    bool proceduralInvalid = false;
    bool culled = false;
    double culledAtTime = 0.0;
    bool proceduralThisFrame = false;  // CanSimulateProcedurally when the frame was prepared
    // The renderer's stretched-billboard scales when the frame was prepared (the bounds reach
    // back along each particle's velocity).
    bool stretchedThisFrame = false;
    float stretchedVelocityScale = 0.0f;
    float stretchedLengthScale = 0.0f;
    int loopCount = 0;
    Matrix4x4f localToWorld;
    Matrix4x4f worldToLocal;
    // The matrix worldToLocal was last inverted from, when inverseValid: a frame whose emitter
    // matrix has the same bits keeps the inverse.
    Matrix4x4f invertedFrom;
    bool inverseValid = false;
    Vector3f emitterVelocity;
    Vector3f emitterScale;
    Vector3f boundsMin;
    Vector3f boundsMax;
    float cycleTime = 0.0f;
    dynamic_array<EmitReplayRecord> replayRecords;
    EmissionAccumulator emissionAccumulator;
    // Rebuilt every frame: the sub-emitters by kind, and the queued requests with their room.
    dynamic_array<SubEmitterDescriptor> subEmitters[kSubEmitterKindCount];
    dynamic_array<SubEmissionRecord> records;
    size_t recordCapacity = 0;
    // Captured when the frame is prepared, freed when it is finished.
    dynamic_array<ParticleWindZoneRecord> windZones;
    dynamic_array<ParticleCollisionPlane> collisionPlanes;

    ParticleRuntimeState();
};

// The particle system component (class 198): the particles, the sixteen modules that create,
// move, colour and kill them, the play states, the frame step and the per-frame job pass over
// every playing system. Main thread, except AdvanceTime, which runs as the system's job between
// BeginUpdateAll and the frame's first SyncJobs; every main-thread reader or writer of particle
// state calls SyncJobs first.
class ParticleSystem : public Quarn::Component
{
public:
    QUARN_CLASS_PREAMBLE(ParticleSystem, Quarn::Component)

    ParticleSystem(MemoryLabel label, ObjectCreationMode mode);
    ~ParticleSystem() override;

    void OnAfterLoad(AwakeFromLoadMode mode) override;
    void Reset() override;
    void Deactivate(int deactivateOperation) override;
    QUARN_DECLARE_SERIALIZE(ParticleSystem)

    // ----- Play states
    void Play(bool allowPrewarm = true);
    bool IsAlive() const;
    // Empties both buffers and the replay records; a stopping system stops and leaves the list.
    void Clear(bool finishFrame = true);
    void StopEmittingKeepAlive();
    bool IsPlaying() const { return m_State->playing; }

    // ----- The script-facing settings
    void SetEmissionEnabled(bool enabled);
    float GetStartSpeed() const { return m_Initial.startSpeed.scalar; }
    void SetStartSpeed(float value);
    float GetStartSize() const { return m_Initial.startSize.scalar; }
    void SetStartSize(float value);
    float GetGravityModifier() const { return m_Initial.gravityModifier; }
    void SetGravityModifier(float value);

    ParticleBuffer& GetParticles() { return m_Particles; }
    ParticleBuffer& GetPendingParticles() { return m_PendingParticles; }
    size_t GetParticleCount() const { return m_Particles.GetParticleCount(); }
    void GetRenderTextureSheetSize(int& tilesX, int& tilesY) const;
    // The render colours and sizes of particles [first, end) of `particles` (this system's, or its
    // range of a draw's combined buffer): the stored values changed by the colour and size
    // modules; the sheet frames by the texture-sheet module (the frame array made on first use,
    // with room for the whole draw and zero before `first`), or zero when it is off.
    void ComputeRenderValues(const ParticleBuffer& particles, ParticleRenderValues& values, size_t first, size_t end);

    // ----- Visibility, from the renderer
    // Out of every camera's view: a system that can be replayed in closed form stops simulating.
    void OnBecameInvisible();
    // Back in view: a culled system is fast-forwarded over the time it spent culled and plays on.
    void OnBecameVisible();
    void Cull();
    bool IsCulled() const { return m_State->culled; }

    // ----- The step
    // Emitter matrices and velocity, pending merge, optional arrays; main thread.
    void PrepareFrame(float dt, bool fixedStep);
    // The frame simulation (the job body).
    void AdvanceTime(float dt, bool fixedStep, bool procedural, int raycastBudget);
    // Main thread, after the job: pending merge, per-frame data freed.
    void FinishFrame();
    // Prepare, advance and finish at once on the main thread.
    void UpdateFrame(float dt, bool fixedStep, bool procedural, int raycastBudget);
    // Simulates t seconds at once: without restart from where the system is, with restart from a
    // fresh start (prewarm, un-culling). The system is left paused.
    void FastForward(float t, bool restart);
    void ComputeBounds();
    void MergePending();
    // Emits a request's particles into this (sub-)system: into pendingParticles with toPending,
    // else into the live buffer; the new particles catch up with the request's age.
    void EmitFromRecord(SubEmissionRecord& record, bool toPending);
    bool CanSimulateProcedurally() const;
    // The same with the system's renderer already looked up (null when it has none).
    bool CanSimulateProcedurally(const ParticleSystemRenderer* renderer) const;
    void ComputeProceduralSupport();
    // The closed-form path: a step's emission kept as a replay record (within the particle cap),
    // and the live particles rebuilt from every record that still has living particles.
    void RecordEmission(float t, float step, int rateCount, int n);
    void ProceduralUpdate();
    // The physics gravity times the gravity modifier, in the simulation space (zero without
    // physics).
    Vector3f GetGravity() const;

    // Frame steps of at most 0.03 s (with fixedStep the time manager's fixed step).
    static float GetStepDeltaTime(bool fixedStep, float dt);

    // ----- The per-frame pass over every listed system (player-loop steps)
    static void BeginUpdateAll();
    // The same with the frame's delta time given.
    static void BeginUpdateAll(float dt);
    static void EndUpdateAll();
    static void SyncJobs();
    // Between the class's initialisation and its clean-up (outside it the internal calls answer 0
    // and false and change nothing).
    static bool IsClassInitialized();
    // Player-loop step that belongs to the timed particle list; nothing to do here.
    static void UpdateTimedParticleList() {}
    // The list of systems simulated every frame (order not stable).
    static dynamic_array<ParticleSystem*>& GetActiveSystems();
    // The scheduler the pass submits to; null (the default) means the engine's. With neither,
    // jobs run at once on the main thread.
    static void SetJobSchedulerOverride(JobScheduler* scheduler);
    // Distributes the world-collision raycast budget (part of BeginUpdateAll).
    static void DistributeRaycastBudget(int qualityBudget);

    int GetActiveIndex() const { return m_ActiveIndex; }
    void AddToActiveList();
    void RemoveFromActiveList();

    // Fields as the modules and tests reach them.
    ParticleSystemSettings& GetSettings() { return *m_Settings; }
    ParticleRuntimeState& GetState() { return *m_State; }
    const ParticleRuntimeState& GetState() const { return *m_State; }
    InitialModule& GetInitialModule() { return m_Initial; }
    EmissionModule& GetEmissionModule() { return m_Emission; }
    ShapeModule& GetShapeModule() { return m_Shape; }
    CollisionModule& GetCollisionModule() { return *m_Collision; }
    VelocityModule& GetVelocityModule() { return *m_Velocity; }
    ForceModule& GetForceModule() { return *m_Force; }
    ExternalForcesModule& GetExternalForcesModule() { return *m_ExternalForces; }
    ClampVelocityModule& GetClampVelocityModule() { return *m_ClampVelocity; }
    SubModule& GetSubModule() { return *m_Sub; }
    RotationModule& GetRotationModule() { return *m_Rotation; }
    RotationBySpeedModule& GetRotationBySpeedModule() { return *m_RotationBySpeed; }
    UVModule& GetUVModule() { return *m_UV; }
    ColorModule& GetColorModule() { return *m_Color; }
    ColorBySpeedModule& GetColorBySpeedModule() { return *m_ColorBySpeed; }
    SizeModule& GetSizeModule() { return *m_Size; }
    SizeBySpeedModule& GetSizeBySpeedModule() { return *m_SizeBySpeed; }

    // The per-frame raycast bookkeeping.
    float jobDeltaTime = 1.0f;
    int raycastQualityCached = 0;
    int raycastSkipFrames = 0;
    int raycastFrameCountdown = 0;
    int raycastBudget = 0;

private:
    friend class CollisionModule;  // kills particles and fires the collision sub-emitters
    // The emission transform: identity in local simulation, localToWorld in world simulation.
    const Matrix4x4f& GetEmitMatrix() const;
    void StepLoop(float step, bool procedural);
    void EmitParticles(int n, int rateCount, float t, float step, int remainingSteps);
    void SpawnParticles(ParticleBuffer& ps, const EmissionAccumulator& accumulator, const Vector3f& emitterVelocity,
                        const Matrix4x4f& emitMatrix, size_t from, float step, float t, int rateCount,
                        int remainingSteps);
    void UpdateParticles(ParticleBuffer& ps, size_t from, float dt);
    // The step modules on [from, to) (gravity and the per-step resets).
    void UpdateModules(ParticleBuffer& ps, size_t from, size_t to, float dt);
    void UpdateModules(ParticleBuffer& ps, size_t from, size_t to, float dt, const Vector3f& gravity);
    // Whether a module beyond gravity and the resets changes particles in UpdateModules.
    bool HasStepModules() const;
    void KillParticle(ParticleBuffer& ps, size_t i, size_t& count);
    // Birth sub-emission of the particles [from, end) over a step of dt.
    void UpdateBirthSubEmitters(ParticleBuffer& ps, size_t from, size_t end, float dt);
    // A parent particle's emission request to a sub-emitter.
    void SubEmit(EmissionAccumulator& accumulator, const SubEmitterDescriptor& descriptor, ParticleBuffer& ps,
                 int kind, int index, size_t i, float previousTime, float step, float duration);
    // The sub-emitter descriptors of the frame and the record room.
    void PrepareSubEmitters(float dt, bool fixedStep);
    void ReleaseFrameData();
    // The sub-system the SubModule names for a kind and index, or null.
    ParticleSystem* GetSubEmitter(int kind, int index) const;
    // The longest lifetime through sub-emitter chains below this system.
    // `path` holds the systems above on the current chain; a system already on it is not entered
    // again, so cycles (A -> B -> A) end.
    float ChainLifetime(float lifetime, std::vector<const ParticleSystem*>& path) const;
    int EmitCount(int& rateCount, float tPrev, float tNow, float dt);
    // The window of a fast-forward; false when it cannot be simulated.
    bool ComputeFastForwardWindow(float t, float& window);
    bool NeedsRaycasts() const;
    // CanSimulateProcedurally as the bounds ask for it (from the job: the frame's prepared answer).
    bool ProceduralBounds() const;

    ParticleBuffer m_Particles;
    ParticleBuffer m_PendingParticles;
    ParticleSystemSettings* m_Settings;
    ParticleRuntimeState* m_State;
    InitialModule m_Initial;
    ShapeModule m_Shape;
    EmissionModule m_Emission;
    SizeModule* m_Size;
    RotationModule* m_Rotation;
    ColorModule* m_Color;
    UVModule* m_UV;
    VelocityModule* m_Velocity;
    ForceModule* m_Force;
    ExternalForcesModule* m_ExternalForces;
    ClampVelocityModule* m_ClampVelocity;
    SizeBySpeedModule* m_SizeBySpeed;
    RotationBySpeedModule* m_RotationBySpeed;
    ColorBySpeedModule* m_ColorBySpeed;
    CollisionModule* m_Collision;
    SubModule* m_Sub;
    int m_ActiveIndex = -1;

    static int RunJob(void* system);
};

template <class TransferFunction>
void ParticleSystem::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    ParticleSystemSettings& settings = *m_Settings;
    transfer.Transfer(settings.lengthInSec, "lengthInSec");
    transfer.Transfer(settings.startDelay, "startDelay");
    transfer.Transfer(settings.speed, "speed");
    transfer.Transfer(settings.randomSeed, "randomSeed");
    transfer.Transfer(settings.looping, "looping");
    transfer.Transfer(settings.prewarm, "prewarm");
    transfer.Transfer(settings.playOnAwake, "playOnAwake");
    transfer.Transfer(settings.moveWithTransform, "moveWithTransform");
    transfer.Transfer(m_Initial, "InitialModule");
    transfer.Transfer(m_Shape, "ShapeModule");
    transfer.Transfer(m_Emission, "EmissionModule");
    transfer.Transfer(*m_Size, "SizeModule");
    transfer.Transfer(*m_Rotation, "RotationModule");
    transfer.Transfer(*m_Color, "ColorModule");
    transfer.Transfer(*m_UV, "UVModule");
    transfer.Transfer(*m_Velocity, "VelocityModule");
    transfer.Transfer(*m_Force, "ForceModule");
    transfer.Transfer(*m_ExternalForces, "ExternalForcesModule");
    transfer.Transfer(*m_ClampVelocity, "ClampVelocityModule");
    transfer.Transfer(*m_SizeBySpeed, "SizeBySpeedModule");
    transfer.Transfer(*m_RotationBySpeed, "RotationBySpeedModule");
    transfer.Transfer(*m_ColorBySpeed, "ColorBySpeedModule");
    transfer.Transfer(*m_Collision, "CollisionModule");
    transfer.Transfer(*m_Sub, "SubModule");
    if constexpr (TransferFunction::kIsReading)
    {
        settings.CheckConsistency();
        ComputeProceduralSupport();
        m_State->proceduralInvalid = true;
    }
}

// Registers the internal calls of QuarnEngine.ParticleSystem (ParticleSystemBindings.cpp); the
// module's binding step.
void RegisterParticleSystemBindings();

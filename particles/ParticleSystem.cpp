/*
 * Advances particle systems, either once a frame through a shared active list or on demand through
 * UpdateFrame and FastForward. In the frame pass, BeginUpdateAll prepares the listed systems and
 * submits their jobs, SyncJobs waits and applies the results through FinishFrame, and EndUpdateAll
 * sends collision messages and unlists finished systems. Within a system, AdvanceTime splits time
 * into steps that age, move and emit particles, or, in procedural mode, records emissions and
 * rebuilds the particles from them. During the frame pass, sub-emissions are queued as records and
 * reach the other systems when the frame is finished.
 */
#include "particles/ParticleSystem.h"

#include <cstring>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "core/LiveObject.h"
#include "core/EngineClasses.h"
#include "core/GameManager.h"
#include "core/EngineMessages.h"
#include "core/GameObject.h"
#include "core/MessageHandler.h"
#include "core/Transform.h"
#include "player/IPhysics.h"
#include "foundation/JobScheduler.h"
#include "foundation/ModuleTable.h"
#include "foundation/Log.h"
#include "foundation/Memory.h"
#include "foundation/StringUtils.h"
#include "foundation/math/AABB.h"
#include "foundation/math/Quaternion.h"
#include "particles/ParticleSystemRenderer.h"
#include "player/ComponentRequirements.h"
#include "player/LevelSwitching.h"
#include "player/PlayerLoop.h"
#include "player/QualitySettings.h"
#include "player/TimeManager.h"

namespace
{
// The longest step of a variable-step update; GetStepDeltaTime splits a longer time into equal
// parts.
constexpr float kMaxStep = 0.03f;
constexpr float kMinStep = 1e-5f;
// Frames shorter than this skip the whole pass. The same limit guards the division by dt that
// gives the emitter's velocity.
constexpr float kMinFrameDelta = 1e-4f;
// Compared with a squared length, so a velocity change shorter than 1e-4 in one step is skipped.
// It is not saved up for a later step.
constexpr float kGravityThreshold = 1e-8f;
const float kSystemInfinity = std::numeric_limits<float>::infinity();

// The columns a particle walk writes, held in locals: a particle store could otherwise write the
// buffer's own pointers, and each particle would load them again. Taken again after a kill, since
// a death sub-emitter may add particles to this very buffer.
struct WalkColumns
{
    Vector3f* position;
    Vector3f* velocity;
    Vector3f* animatedVelocity;
    float* lifetime;

    explicit WalkColumns(ParticleBuffer& ps) { Take(ps); }
    void Take(ParticleBuffer& ps)
    {
        position = ps.position.data();
        velocity = ps.velocity.data();
        animatedVelocity = ps.animatedVelocity.data();
        lifetime = ps.lifetime.data();
    }
};

// Holds plain pointers it does not own. A listed system keeps its own slot in m_ActiveIndex, so
// code that moves an entry must update that index too.
dynamic_array<ParticleSystem*>* g_ActiveSystems = nullptr;
// Set by BeginUpdateAll and cleared by SyncJobs. In between, a job may be writing a listed
// system's particles, so code that changes or frees such data calls SyncJobs first.
bool g_JobsPending = false;
float g_FrameDeltaTime = 0.0f;  // of the frame whose jobs are pending
// Systems with a raycast budget go into the collision group, which BeginUpdateAll waits for
// itself. The others go into the plain group, which may run on until SyncJobs. A value of -1 means
// there is no group to wait for.
int g_CollisionJobGroup = -1;
int g_PlainJobGroup = -1;
JobScheduler* g_SchedulerOverride = nullptr;

// Without a time manager the result is 0, which is below kMinFrameDelta, so BeginUpdateAll skips
// the frame.
float FrameDeltaTime()
{
    TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetDeltaTime() : 0.0f;
}

float FixedDeltaTime()
{
    TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetFixedDeltaTime() : 0.02f;
}

JobScheduler* Scheduler()
{
    return g_SchedulerOverride != nullptr ? g_SchedulerOverride : GetJobScheduler();
}

void CreateActiveList()
{
    if (g_ActiveSystems == nullptr)
    {
        g_ActiveSystems = new dynamic_array<ParticleSystem*>(kMemDynamicArray);
        g_ActiveSystems->reserve(32);
    }
}

ParticleSystem& System(Object& object)
{
    return static_cast<ParticleSystem&>(object);
}

// Between the class's initialisation and its clean-up.
bool g_ClassInitialized = false;

void RegisterParticlesModule()
{
    // The class comes in through the engine class table; the binding step registers the internal
    // calls of the managed particle system (ParticleSystemBindings.cpp).
    RegisterModuleCallbacks(ModuleCallbacks{nullptr, &RegisterParticleSystemBindings});
}

// A namespace-scope initialiser run for its side effect: the module is installed during static
// initialisation, and the integer only gives the call a place to live.
const int s_ParticlesModuleInstalled = [] {
    InstallModuleRegistration(kModuleParticles, &RegisterParticlesModule);
    return 1;
}();

// The shape module's mesh tells its users of changes and of its deletion; no job may be reading
// the caches meanwhile.
void OnShapeMeshChanged(void* receiver, int, MessageData&)
{
    ParticleSystem::SyncJobs();
    System(*static_cast<Quarn::Component*>(receiver)).GetShapeModule().BuildMeshCache();
}

void OnShapeMeshDeleted(void* receiver, int, MessageData&)
{
    ParticleSystem::SyncJobs();
    System(*static_cast<Quarn::Component*>(receiver)).GetShapeModule().OnMeshDeleted();
}

// The pass joins the frame around the late update, and the level loader's update of a new scene.
// The frame's particle jobs start (they run during the late update).
void BeginUpdateAllStep()
{
    ParticleSystem::BeginUpdateAll();
}

void InitializeParticleSystemClass()
{
    CreateActiveList();
    RegisterMessageHandler(ParticleSystem::kClassID, kDidModifyMesh, &OnShapeMeshChanged, 0);
    RegisterMessageHandler(ParticleSystem::kClassID, kDidDeleteMesh, &OnShapeMeshDeleted, 0);
    g_ClassInitialized = true;
    InstallPlayerLoopStep(PlayerLoopSlot::ParticlesBeginUpdate, "particles", &BeginUpdateAllStep);
    InstallPlayerLoopStep(PlayerLoopSlot::TimedParticles, "particles", &ParticleSystem::UpdateTimedParticleList);
    InstallPlayerLoopStep(PlayerLoopSlot::ParticlesEndUpdate, "particles", &ParticleSystem::EndUpdateAll);
    // The level loader's update has no late update between begin and end, so the jobs are waited
    // for at once. Renderers come last, after FinishFrame has given them their new bounds.
    GetLevelSwitchingHooks().updateParticlesAndRenderers = [] {
        ParticleSystem::BeginUpdateAll();
        ParticleSystem::EndUpdateAll();
        ParticleSystem::UpdateTimedParticleList();
        RunPlayerLoopSlot(PlayerLoopSlot::UpdateRenderers);
    };
}

// The emitter's matrix and its inverse; the inverse is a function of the matrix's bits alone, so an
// emitter that has not moved keeps it.
void SetEmitterMatrix(ParticleRuntimeState& state, const Matrix4x4f& localToWorld)
{
    state.localToWorld = localToWorld;
    // The comparison is by bytes, so 0 and -0 count as different. That costs one needless
    // inversion but cannot keep a stale inverse.
    if (state.inverseValid && std::memcmp(&state.invertedFrom, &localToWorld, sizeof(Matrix4x4f)) == 0)
        return;
    InvertMatrix3DAffine(localToWorld, state.worldToLocal);
    state.invertedFrom = localToWorld;
    state.inverseValid = true;
}

// Only the list is freed, not the systems in it. A later call to GetActiveSystems would create a
// new, empty list.
void CleanupParticleSystemClass()
{
    g_ClassInitialized = false;
    delete g_ActiveSystems;
    g_ActiveSystems = nullptr;
}
}  // namespace

// ---- Settings and state ----

void ParticleSystemSettings::CheckConsistency()
{
    // The length divides times elsewhere, so it must stay above 0. The comparison is written so
    // that NaN fails it and gives the minimum: 0 and NaN both become 0.1, and 200000 becomes
    // 100000. The next two lines turn NaN and negative values into 0 in the same way.
    lengthInSec = lengthInSec >= 0.1f ? std::min(lengthInSec, 100000.0f) : 0.1f;
    startDelay = startDelay >= 0.0f ? startDelay : 0.0f;
    speed = speed >= 0.0f ? speed : 0.0f;
    if (speed > kMaxSpeed)
    {
        WarningString(FormatString("Particle system speed %g is above the engine's limit of %g and is held to it",
                                   (double)speed, (double)kMaxSpeed)
                          .c_str());
        speed = kMaxSpeed;
    }
}

// The bounds start inverted, with the minimum at +infinity and the maximum at -infinity, so they
// describe no volume until ComputeBounds has run.
ParticleRuntimeState::ParticleRuntimeState()
    : emitterVelocity(0.0f, 0.0f, 0.0f), emitterScale(1.0f, 1.0f, 1.0f), boundsMin(kSystemInfinity, kSystemInfinity, kSystemInfinity),
      boundsMax(-kSystemInfinity, -kSystemInfinity, -kSystemInfinity), replayRecords(kMemDynamicArray)
{
    localToWorld.SetIdentity();
    worldToLocal.SetIdentity();
}

// ---- Construction ----

ParticleSystem::ParticleSystem(MemoryLabel label, ObjectCreationMode mode)
    : Super(label, mode), m_Settings(new ParticleSystemSettings), m_State(new ParticleRuntimeState),
      m_Size(new SizeModule), m_Rotation(new RotationModule), m_Color(new ColorModule), m_UV(new UVModule),
      m_Velocity(new VelocityModule), m_Force(new ForceModule), m_ExternalForces(new ExternalForcesModule),
      m_ClampVelocity(new ClampVelocityModule), m_SizeBySpeed(new SizeBySpeedModule),
      m_RotationBySpeed(new RotationBySpeedModule), m_ColorBySpeed(new ColorBySpeedModule),
      m_Collision(new CollisionModule), m_Sub(new SubModule)
{
}

ParticleSystem::~ParticleSystem()
{
    // A system destroyed while listed must not be reached by the pass again.
    if (m_ActiveIndex >= 0)
    {
        // The wait comes before unlisting and freeing: a running job still uses the state and
        // modules, and SyncJobs finishes the frame for the systems in the list, this one included.
        SyncJobs();
        RemoveFromActiveList();
    }
    delete m_State;
    delete m_Settings;
    delete m_Size;
    delete m_Rotation;
    delete m_Color;
    delete m_UV;
    delete m_Velocity;
    delete m_Force;
    delete m_ExternalForces;
    delete m_ClampVelocity;
    delete m_SizeBySpeed;
    delete m_RotationBySpeed;
    delete m_ColorBySpeed;
    delete m_Collision;
    delete m_Sub;
}

void ParticleSystem::OnAfterLoad(AwakeFromLoadMode mode)
{
    Super::OnAfterLoad(mode);
    m_Initial.Reseed(m_Settings->randomSeed);
    m_Shape.Awake(*this, m_Settings->randomSeed);
    // An inactive system, or one loaded in the default mode, is only reseeded. It takes its matrix
    // and starts playing on a later call, once it is active.
    if (mode == kDefaultAwakeFromLoad || !IsActive())
        return;
    if (Transform* transform = GetGameObject().QueryTransform())
    {
        // The matrix must be set before anything plays, because PrepareFrame measures the
        // emitter's velocity from the stored position. Otherwise a new system placed at x = 10
        // would seem to have jumped there from the origin within its first frame.
        SetEmitterMatrix(*m_State, transform->GetLocalToWorldMatrixNoScale());
    }
    m_State->proceduralInvalid = false;
    if (IsApplicationPlaying() && m_Settings->playOnAwake)
        Play(true);
    // Covers a system switched off in mid-play: Deactivate takes it off the list but does not
    // itself clear its playing flag or its particles. Adding a system that Play has already listed
    // does nothing.
    if (m_State->playing || m_Particles.GetParticleCount() > 0)
        AddToActiveList();
}

// Gives the game object a renderer if it has none, since the system itself does not draw. A
// failure is logged and leaves the system without one.
void ParticleSystem::Reset()
{
    Super::Reset();
    Quarn::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || Quarn::FindComponentOfClass(*gameObject, kParticleSystemRendererClassID) != nullptr)
        return;
    std::string error;
    Component* added = AddComponentToGameObject(*gameObject, kParticleSystemRendererClassID, nullptr, &error);
    if (added == nullptr)
    {
        LogMessage(error.c_str(), 0, "", __LINE__, kLogModeLog, GetInstanceID(), 0);
        return;
    }
    // The renderer starts without a material.
    ParticleSystemRenderer* renderer = static_cast<ParticleSystemRenderer*>(added);
    if (renderer->GetMaterialCount() == 0)
        renderer->SetMaterialCount(1);
    renderer->SetMaterial(PPtr<Material>(), 0);
}

void ParticleSystem::Deactivate(int deactivateOperation)
{
    Super::Deactivate(deactivateOperation);
    // The frame has to be finished while the system is still listed. SyncJobs visits only listed
    // systems, so one removed earlier would miss FinishFrame and keep inFrameUpdate set.
    SyncJobs();
    RemoveFromActiveList();
}

// ---- The active list ----

dynamic_array<ParticleSystem*>& ParticleSystem::GetActiveSystems()
{
    CreateActiveList();
    return *g_ActiveSystems;
}

void ParticleSystem::AddToActiveList()
{
    if (m_ActiveIndex >= 0)
        return;
    dynamic_array<ParticleSystem*>& list = GetActiveSystems();
    m_ActiveIndex = (int)list.size();
    list.push_back(this);
}

// Removal takes constant time by moving the last entry into the freed slot, so the list's order is
// not kept. With [A, B, C], removing A gives [C, B] and C gets index 0. A loop that removes the
// system it is visiting must look at the same index again instead of advancing.
void ParticleSystem::RemoveFromActiveList()
{
    if (m_ActiveIndex < 0)
        return;
    dynamic_array<ParticleSystem*>& list = GetActiveSystems();
    ParticleSystem* last = list.back();
    list[m_ActiveIndex] = last;
    last->m_ActiveIndex = m_ActiveIndex;
    list.pop_back();
    // Must come last: if this system is itself the last entry, the index written through `last`
    // above is its own and has to be overwritten here.
    m_ActiveIndex = -1;
}

// Null goes back to the engine's own scheduler.
void ParticleSystem::SetJobSchedulerOverride(JobScheduler* scheduler)
{
    g_SchedulerOverride = scheduler;
}

// ---- Play states ----

void ParticleSystem::Play(bool allowPrewarm)
{
    ParticleRuntimeState& state = *m_State;
    // A sub-emitter does not play by itself. Its particles come from the records of the system
    // that uses it, and PrepareSubEmitters sets the flag tested here.
    if (!IsActive() || state.isSubEmitter)
        return;
    state.stopEmitting = false;
    state.playing = true;
    // Without needRestart, playing goes on from the current cycle time and none of the state below
    // is reset.
    if (state.needRestart)
    {
        // A prewarming system gets no start delay, and it is run forward only if it loops.
        // FastForward calls Play(false) itself, so allowPrewarm is what stops the two from calling
        // each other without end.
        if (!m_Settings->prewarm)
            state.delayRemaining = m_Settings->startDelay;
        else if (allowPrewarm && m_Settings->looping)
            FastForward(0.0f, true);
        // Repeated here because FastForward leaves the system not playing. The clock then starts
        // at 0 with the prewarmed particles already in place.
        state.playing = true;
        state.cycleTime = 0.0f;
        state.loopCount = 0;
        state.proceduralInvalid = false;
        state.pendingTime = 0.0f;
        state.emissionAccumulator = EmissionAccumulator();
    }
    // Culled systems stay out of the list while they can be replayed in closed form.
    if (state.culled && CanSimulateProcedurally())
        return;
    AddToActiveList();
}

// A successful FastForward leaves playing and needRestart both false, so a system held at that
// point counts as alive even when it has no particles.
bool ParticleSystem::IsAlive() const
{
    return m_State->playing || !m_State->needRestart || m_Particles.GetParticleCount() > 0;
}

// Live particles, pending particles and replay records have to go together. A record left behind
// would bring its particles back in the next ProceduralUpdate.
void ParticleSystem::Clear(bool finishFrame)
{
    m_Particles.SetParticleCount(0);
    m_PendingParticles.SetParticleCount(0);
    m_State->replayRecords.clear();
    // A system that no longer emits has nothing left to simulate once it is empty, so it stops at
    // once instead of waiting for EndUpdateAll to notice.
    if (m_State->stopEmitting)
    {
        m_State->playing = false;
        RemoveFromActiveList();
    }
    if (finishFrame)
    {
        ComputeBounds();
        FinishFrame();
    }
}

// Keeps a system in the frame pass so that its particles age and move, but without emission of its
// own. EmitFromRecord uses it when a sub-emitter gets its first particles, and EndUpdateAll
// unlists the system when the last one has died.
void ParticleSystem::StopEmittingKeepAlive()
{
    if (!IsActive())
        return;
    m_State->playing = true;
    m_State->stopEmitting = true;
    AddToActiveList();
}

void ParticleSystem::SetEmissionEnabled(bool enabled)
{
    m_Emission.enabled = enabled;
    m_State->proceduralInvalid = true;
}

// ProceduralUpdate works out the positions of old particles from the current start speed, so a new
// value would shift particles already in flight. The flag rules out the closed form until a
// restart in Play, or a load, clears it.
void ParticleSystem::SetStartSpeed(float value)
{
    m_Initial.startSpeed.SetScalar(value);
    m_State->proceduralInvalid = true;
}

void ParticleSystem::SetStartSize(float value)
{
    // Size does not move particles: a closed-form replay stays valid.
    m_Initial.startSize.SetScalar(value);
}

void ParticleSystem::SetGravityModifier(float value)
{
    m_Initial.gravityModifier = value;
    m_State->proceduralInvalid = true;
}

void ParticleSystem::GetRenderTextureSheetSize(int& tilesX, int& tilesY) const
{
    tilesX = tilesY = 1;
    if (m_UV->enabled)
        m_UV->GetNumTiles(tilesX, tilesY);
}

// ---- Procedural support ----

void ParticleSystem::ComputeProceduralSupport()
{
    // The closed form needs particles whose state follows from their own age and seed. Simulating
    // in the emitter's space keeps the emitter's motion out of it, and modules that react to
    // current speed, to surroundings or to other systems rule it out. The answer is cached, so a
    // change to these settings takes effect only when this runs again.
    const int lifetimeMode = m_Initial.startLifetime.minMaxState;
    bool supported = m_Settings->moveWithTransform && (lifetimeMode == kMMCScalar || lifetimeMode == kMMCCurve) &&
                     m_Emission.m_Type != EmissionModule::kDistance && !m_ExternalForces->enabled &&
                     !m_ClampVelocity->enabled && !m_RotationBySpeed->enabled && !m_Collision->enabled &&
                     !m_Sub->enabled;
    // An enabled rotation, velocity or force module is allowed only if its curves fit the
    // segmented form that the closed-form updates work on. A force randomised per frame would also
    // depend on how many steps were taken, which a replay does not repeat.
    if (supported && m_Rotation->enabled)
        supported = m_Rotation->curve.FitsSegmentedForm();
    if (supported && m_Velocity->enabled)
        supported = m_Velocity->CurvesFitSegmentedForm();
    if (supported && m_Force->enabled)
        supported = m_Force->CurvesFitSegmentedForm() && !m_Force->randomizePerFrame;
    m_State->supportsProcedural = supported;
}

bool ParticleSystem::CanSimulateProcedurally() const
{
    // Looks up the renderer on the game object. PrepareFrame, which already has it, uses the other
    // overload and avoids a second lookup.
    return CanSimulateProcedurally(GetParticleSystemRenderer(const_cast<ParticleSystem&>(*this)));
}

bool ParticleSystem::CanSimulateProcedurally(const ParticleSystemRenderer* renderer) const
{
    // Stretched billboards' bounds follow the particles' velocity, which the replay does not keep.
    if (renderer != nullptr && renderer->GetRenderMode() == ParticleSystemRenderer::kStretched)
        return false;
    return m_State->supportsProcedural && !m_State->proceduralInvalid;
}

bool ParticleSystem::ProceduralBounds() const
{
    // The job does not walk the game object's components: the frame's answer was taken when the
    // frame was prepared.
    return m_State->inFrameUpdate ? m_State->proceduralThisFrame : CanSimulateProcedurally();
}

// ---- Render values ----

void ParticleSystem::ComputeRenderValues(const ParticleBuffer& ps, ParticleRenderValues& values, size_t first,
                                         size_t end)
{
    // `ps` is indexed like the draw's arrays (the system's own buffer, or the combined one).
    for (size_t i = first; i < end; ++i)
    {
        // The modules below change these values in place, so they must first hold the particles'
        // own colours and sizes. The by-speed modules run after the others and work on their
        // results.
        values.colors[i] = ps.color[i];
        values.sizes[i] = ps.size[i];
    }
    if (m_Color->enabled)
        m_Color->Update(ps, values.colors, first, end);
    if (m_ColorBySpeed->enabled)
        m_ColorBySpeed->Update(ps, values.colors, first, end);
    if (m_Size->enabled)
        m_Size->Update(ps, values.sizes, first, end);
    if (m_SizeBySpeed->enabled)
        m_SizeBySpeed->Update(ps, values.sizes, first, end);
    if (m_UV->enabled)
    {
        // Allocated for the whole draw and not just this range, since one set of values may be
        // filled range by range for several systems. Zeroing gives frame 0 to ranges filled
        // earlier without a texture sheet; the else branch does the same for later ones. The
        // maximum keeps the request above zero bytes.
        if (values.frames == nullptr)
        {
            values.frames = (float*)QUARN_MALLOC(kMemTempAlloc, std::max<size_t>(1, values.count) * sizeof(float));
            std::memset(values.frames, 0, values.count * sizeof(float));
        }
        m_UV->Update(ps, values.frames, first, end);
    }
    else if (values.frames != nullptr)
        for (size_t i = first; i < end; ++i)
            values.frames[i] = 0.0f;
}

// ---- Visibility ----

void ParticleSystem::OnBecameInvisible()
{
    ParticleSystemRenderer* renderer = GetParticleSystemRenderer(*this);
    // Only a system that can be replayed is culled, because culling throws its particles away and
    // OnBecameVisible has to rebuild them from time alone.
    if (renderer == nullptr || !renderer->IsInScene() || m_State->culled || !CanSimulateProcedurally())
        return;
    Cull();
}

void ParticleSystem::Cull()
{
    if (!IsApplicationPlaying())
        return;
    ParticleRuntimeState& state = *m_State;
    // After culling, only the clock is kept: the cycle time, the loop count and the moment of
    // culling tell OnBecameVisible how far to run forward.
    state.culled = true;
    Clear(false);
    TimeManager* time = GetTimeManagerPtr();
    state.culledAtTime = time != nullptr ? time->GetCurTime() : 0.0;
    RemoveFromActiveList();
}

void ParticleSystem::OnBecameVisible()
{
    ParticleRuntimeState& state = *m_State;
    if (!state.culled)
        return;
    state.culled = false;
    if (state.stopEmitting || !state.playing || !IsApplicationPlaying() || !CanSimulateProcedurally())
        return;
    TimeManager* time = GetTimeManagerPtr();
    const double now = time != nullptr ? time->GetCurTime() : state.culledAtTime;
    // The time to rebuild to. For example, 1.5 s into the third cycle of a 5 s loop, then 3 s out
    // of view, gives 1.5 + 2 * 5 + 3 = 14.5 s.
    const float t = state.cycleTime + (float)state.loopCount * m_Settings->lengthInSec + (float)(now - state.culledAtTime);
    // FastForward ends with the system unlisted and not playing, so Play must follow. It also
    // leaves needRestart false when it succeeds, and Play then carries on from the rebuilt state
    // instead of restarting.
    FastForward(t, true);
    Play(true);
}

// ---- The step ----

float ParticleSystem::GetStepDeltaTime(bool fixedStep, float dt)
{
    if (fixedStep)
        return FixedDeltaTime();
    if (dt <= kMaxStep)
        return dt;
    // Rounding the number of parts up keeps each one within kMaxStep: 0.1 / 0.03 is 3.33, so the
    // time is split into 4 steps of 0.025.
    return dt / std::ceil(dt / kMaxStep);
}

namespace
{
const Matrix4x4f& IdentityMatrix()
{
    static const Matrix4x4f identity = [] {
        Matrix4x4f m;
        m.SetIdentity();
        return m;
    }();
    return identity;
}
}  // namespace

// Particles that move with the transform are stored in the emitter's space, where the emitter is
// the identity. The others are stored in world space and need the emitter's matrix when they are
// born.
const Matrix4x4f& ParticleSystem::GetEmitMatrix() const
{
    if (m_Settings->moveWithTransform)
        return IdentityMatrix();
    return m_State->localToWorld;
}

// Collects what the step needs from the scene before any job starts: the transform, the renderer's
// settings, the sub-emitters, the wind zones and the collision planes. AdvanceTime then works from
// the stored state, since it may run on another thread.
void ParticleSystem::PrepareFrame(float dt, bool fixedStep)
{
    (void)fixedStep;
    ParticleRuntimeState& state = *m_State;
    // Read before SetEmitterMatrix overwrites it, because the velocity below is the difference
    // between the two positions.
    const Vector3f previous = state.localToWorld.GetPosition();
    if (Quarn::GameObject* gameObject = GetGameObjectPtr())
        if (Transform* transform = gameObject->QueryTransform())
        {
            SetEmitterMatrix(state, transform->GetLocalToWorldMatrixNoScale());
            state.emitterScale = transform->GetLossyScale();
        }
    // A frame too short to divide by leaves the previous velocity in place. Moving 0.5 units in
    // 0.02 s gives 25 units per second. In the emitter's own space it is 0, because the transform
    // already carries the particles along.
    if (state.playing && dt > kMinFrameDelta)
    {
        if (m_Settings->moveWithTransform)
            state.emitterVelocity = Vector3f(0.0f, 0.0f, 0.0f);
        else
            state.emitterVelocity = (state.localToWorld.GetPosition() - previous) * (1.0f / dt);
    }
    // Particles that sub-emissions left in the pending buffer join now, so they are part of this
    // frame's counts and steps.
    MergePending();
    // The renderer is looked up once for both of the frame's answers.
    ParticleSystemRenderer* renderer = GetParticleSystemRenderer(*this);
    state.proceduralThisFrame = CanSimulateProcedurally(renderer);
    state.stretchedThisFrame = false;
    if (renderer != nullptr)
        if (renderer->GetRenderMode() == ParticleSystemRenderer::kStretched)
        {
            state.stretchedThisFrame = true;
            state.stretchedVelocityScale = renderer->GetVelocityScale();
            state.stretchedLengthScale = renderer->GetLengthScale();
        }
    // Both buffers get the column, because MergePending copies particles from one to the other. It
    // is added here, before the jobs, and is not removed when the modules are switched off again.
    if (m_Rotation->enabled || m_RotationBySpeed->enabled)
    {
        if (!m_Particles.hasAngularVelocity)
            m_Particles.EnableAngularVelocity();
        if (!m_PendingParticles.hasAngularVelocity)
            m_PendingParticles.EnableAngularVelocity();
    }
    PrepareSubEmitters(dt, fixedStep);
    if (m_ExternalForces->enabled)
        m_ExternalForces->CaptureWindZones(state);
    if (m_Collision->enabled)
        m_Collision->PreparePlanes(*m_Settings, state);
}

ParticleSystem* ParticleSystem::GetSubEmitter(int kind, int index) const
{
    const SubModule& sub = *m_Sub;
    // The rows are indexed by kind, so their order must match the values of the kind constants.
    const PPtr<ParticleSystem>* slots[kSubEmitterKindCount][2] = {
        {&sub.subEmitterBirth, &sub.subEmitterBirth1},
        {&sub.subEmitterCollision, &sub.subEmitterCollision1},
        {&sub.subEmitterDeath, &sub.subEmitterDeath1},
    };
    if (kind < 0 || kind >= kSubEmitterKindCount || index < 0 || index > 1)
        return nullptr;
    return slots[kind][index]->Dereference();
}

// Takes a snapshot of each sub-emitter's settings, so that a job need not read another system
// while that one is being advanced. It also turns the sub-systems passive, and it sizes the queue
// that the job may fill with requests.
void ParticleSystem::PrepareSubEmitters(float dt, bool fixedStep)
{
    ParticleRuntimeState& state = *m_State;
    size_t descriptors = 0;
    for (int kind = 0; kind < kSubEmitterKindCount; ++kind)
    {
        // Cleared even when the module is off, so that descriptors from an earlier frame cannot go
        // on emitting.
        state.subEmitters[kind].clear();
        if (!m_Sub->enabled)
            continue;
        for (int index = 0; index < 2; ++index)
        {
            ParticleSystem* subSystem = GetSubEmitter(kind, index);
            if (subSystem == nullptr)
                continue;
            SubEmitterDescriptor descriptor;
            descriptor.emission = subSystem->m_Emission;
            descriptor.subStartLifetime = subSystem->m_Initial.startLifetime.scalar;
            descriptor.subStartDelay = subSystem->m_Settings->startDelay;
            // A looping sub-system has no end, and the largest float lets it pass the duration
            // test at any age.
            descriptor.subDuration = subSystem->m_Settings->looping ? std::numeric_limits<float>::max()
                                                                    : subSystem->m_Settings->lengthInSec;
            descriptor.subSystem = subSystem;
            state.subEmitters[kind].push_back(descriptor);
            // From here on the sub-system emits only on request: it stops its own emission, Play
            // refuses to start it, and it is no longer replayed in closed form, since its
            // particles do not come from its own records.
            subSystem->m_State->stopEmitting = true;
            subSystem->m_State->proceduralInvalid = true;
            subSystem->m_State->isSubEmitter = true;
        }
        descriptors += state.subEmitters[kind].size();
    }
    const int births = (int)state.subEmitters[kSubEmitterBirth].size();
    if (births > 0)
    {
        // A particle keeps one emission carry per birth sub-emitter, so both buffers need the same
        // number of columns before particles are stepped or merged.
        m_Particles.SetBirthAccumulatorCount(births);
        m_PendingParticles.SetBirthAccumulatorCount(births);
    }
    state.records.clear();
    state.recordCapacity = 0;
    // Outside the frame pass SubEmit hands its requests straight to the sub-system, so no queue is
    // needed.
    if (!state.inFrameUpdate || descriptors == 0)
        return;
    // Room for the requests of the frame: the particle steps the frame will take, estimated from
    // the emission counts of its step windows on a scratch carry.
    const ParticleSystemSettings& settings = *m_Settings;
    const float s = std::max(0.0f, settings.speed) * dt;
    const float step = GetStepDeltaTime(fixedStep, s);
    size_t estimate = 5;
    if (step >= kMinStep)
    {
        // EmitCount changes the system's own accumulator. It is saved here and put back after the
        // estimate, or the real steps would emit from a carry that had already been used.
        const EmissionAccumulator saved = state.emissionAccumulator;
        size_t running = m_Particles.GetParticleCount();
        size_t sum = 0;
        float t = state.cycleTime;
        const float fit = (state.pendingTime + s) / step;
        // The comparison also keeps a huge value from overflowing the cast to int.
        const int steps = fit < 1024.0f ? (int)fit : 1024;
        for (int k = 0; k < steps; ++k)
        {
            const float t0 = t;
            t += step;
            if (settings.looping && t > settings.lengthInSec)
                t -= settings.lengthInSec;
            if (!settings.looping)
                t = std::min(t, settings.lengthInSec);
            int rateCount = 0;
            running += (size_t)std::max(0, EmitCount(rateCount, t0, t, step));
            sum += running;
        }
        state.emissionAccumulator = saved;
        // With 10 particles, 2 steps and no new emission, sum is 10 + 10 and the estimate is 10 +
        // 20 + 5 = 35. Two descriptors then ask for room for 70 records.
        estimate = running + sum + 5;
    }
    // The capacity is a hard limit: SubEmit drops requests beyond it, so the array does not grow
    // inside a job.
    state.recordCapacity = std::min(descriptors * estimate, (size_t)1024);
    state.records.reserve(state.recordCapacity);
}

// Advances the system's accumulator as a side effect, so a stretch of time must be asked for only
// once. Of the total returned, the first rateCount particles are spread over the step by
// SpawnParticles; the rest start at its end.
int ParticleSystem::EmitCount(int& rateCount, float tPrev, float tNow, float dt)
{
    rateCount = 0;
    if (!m_Emission.enabled)
        return 0;
    int total = 0;
    m_Emission.Emit(m_State->emissionAccumulator, total, rateCount, m_State->emitterVelocity, tPrev, tNow, dt,
                    m_Settings->lengthInSec);
    return total;
}

void ParticleSystem::AdvanceTime(float dt, bool fixedStep, bool procedural, int raycastBudgetForUpdate)
{
    ParticleRuntimeState& state = *m_State;
    const ParticleSystemSettings& settings = *m_Settings;
    state.raycastBudgetThisUpdate = raycastBudgetForUpdate;
    const float s = std::max(0.0f, settings.speed) * dt;
    const float step = GetStepDeltaTime(fixedStep, s);
    // Written as a negation so that NaN is turned away too. A speed of 0 in a variable-step update
    // also ends here, leaving particles and bounds as they were.
    if (!(step >= kMinStep))
        return;
    if (state.playing)
    {
        // Time is collected here and used up in whole steps by StepLoop. The remainder waits for
        // the next frame.
        state.pendingTime += s;
        // Distance emission is worked out once for the whole update, from the emitter's velocity
        // over the frame, and not once per step. StepLoop therefore leaves this type out.
        if (m_Emission.m_Type == EmissionModule::kDistance && !state.stopEmitting)
        {
            float t1 = state.cycleTime + s;
            t1 = settings.looping ? std::fmod(t1, settings.lengthInSec) : std::min(settings.lengthInSec, t1);
            int rateCount = 0;
            const int n = EmitCount(rateCount, state.cycleTime, t1, s);
            EmitParticles(n, rateCount, t1, s, 0);
        }
        StepLoop(step, procedural);
        // In procedural mode the steps only recorded emissions and aged the records. The particles
        // are built once, for the final time.
        if (procedural)
            ProceduralUpdate();
    }
    ComputeBounds();
}

void ParticleSystem::StepLoop(float step, bool procedural)
{
    ParticleRuntimeState& state = *m_State;
    const ParticleSystemSettings& settings = *m_Settings;
    // The start delay uses up time before any step does. A delay of 0.5 with 0.2 pending leaves a
    // delay of 0.3 and nothing to simulate; a delay of 0.1 with 0.3 pending leaves 0.2 to
    // simulate.
    if (state.delayRemaining > 0.0f)
    {
        const float d = state.delayRemaining - state.pendingTime;
        state.delayRemaining = std::max(0.0f, d);
        state.pendingTime = d > 0.0f ? 0.0f : -d;
    }
    if (state.pendingTime < step)
        return;
    const float steps = state.pendingTime / step;
    // The number of steps still to come after the first. With 1.0 pending and a step of 0.25 it is
    // 3, so particles born in the first step are told that 3 more follow, and those born in the
    // last are told 0. The limit keeps the cast within int range.
    const int further = steps < 1e9f ? (int)steps - 1 : 1000000000;
    for (int k = 0; state.pendingTime >= step; ++k)
    {
        // A time so large that one step no longer changes it cannot be consumed step by step
        // (a huge speed from data): the frame's time is dropped.
        if (state.pendingTime - step == state.pendingTime)
        {
            state.pendingTime = 0.0f;
            break;
        }
        const float t0 = state.cycleTime;
        state.cycleTime += step;
        // Requests queued in earlier steps of this frame grow older with it, so that
        // EmitFromRecord can let their particles catch up.
        for (SubEmissionRecord& record : state.records)
            record.age += step;
        // Subtracting the length, instead of setting 0, keeps the overshoot, so cycles do not
        // drift.
        if (settings.looping && state.cycleTime > settings.lengthInSec)
        {
            state.cycleTime -= settings.lengthInSec;
            state.loopCount += 1;
        }
        if (!settings.looping)
            state.cycleTime = std::min(state.cycleTime, settings.lengthInSec);
        const float t1 = state.cycleTime;
        // The cycle has run out: the next Play starts over, while particles still alive go on
        // ageing in later steps.
        if (!settings.looping && t1 >= settings.lengthInSec)
        {
            state.needRestart = true;
            state.stopEmitting = true;
        }
        // Existing particles are stepped before new ones are emitted. SpawnParticles already gives
        // a newborn its part of this step, so with the order reversed it would move twice.
        if (!procedural)
            UpdateParticles(m_Particles, 0, step);
        else
            for (EmitReplayRecord& record : state.replayRecords)
                record.age += step;
        if (m_Emission.m_Type != EmissionModule::kDistance && !state.stopEmitting)
        {
            int rateCount = 0;
            const int n = EmitCount(rateCount, t0, t1, step);
            if (procedural)
                RecordEmission(t1, step, rateCount, n);
            else
                EmitParticles(n, rateCount, t1, step, further - k);
        }
        state.pendingTime -= step;
        MergePending();
        if (!procedural && state.pendingTime >= step && m_ExternalForces->enabled)
            ComputeBounds();
    }
}

// Applies the particle maximum across all records together. With a maximum of 100, 95 already
// recorded and 10 more wanted, the new record holds 5. A step that adds nothing leaves no record.
// The sum is kept in 64 bits so that adding n cannot overflow.
void ParticleSystem::RecordEmission(float t, float step, int rateCount, int n)
{
    ParticleRuntimeState& state = *m_State;
    long long total = 0;
    for (const EmitReplayRecord& record : state.replayRecords)
        total += record.count;
    const long long allowed = std::min<long long>(std::max(0, m_Initial.maxNumParticles), total + std::max(0, n));
    if (allowed <= total)
        return;
    const EmitReplayRecord record = {t,
                                     0.0f,
                                     state.emissionAccumulator.carry,
                                     step * state.emissionAccumulator.interval,
                                     (int)(allowed - total),
                                     rateCount,
                                     0};
    state.replayRecords.push_back(record);
}

void ParticleSystem::ProceduralUpdate()
{
    ParticleRuntimeState& state = *m_State;
    const ParticleSystemSettings& settings = *m_Settings;
    ParticleBuffer& ps = m_Particles;
    // The buffer is rebuilt from nothing on each call, so the records, and not the particles,
    // carry the state from step to step.
    ps.SetParticleCount(0);
    const Matrix4x4f& emitMatrix = GetEmitMatrix();
    const Vector3f g = GetGravity();
    dynamic_array<EmitReplayRecord>& records = state.replayRecords;
    for (size_t r = 0; r < records.size();)
    {
        const EmitReplayRecord& record = records[r];
        const size_t first = ps.GetParticleCount();
        m_Initial.StartFromRecord(ps, emitMatrix, record, settings.lengthInSec);
        const size_t count = ps.GetParticleCount();
        if (count == first)
        {
            // Everything this record made has died: it is dropped.
            records[r] = records.back();
            records.pop_back();
            continue;
        }
        if (m_Shape.enabled)
            m_Shape.Start(state, ps, emitMatrix, first);
        // The point in the cycle at which the record was made, as a fraction, so the start-speed
        // curve is read as it stood at birth and not as it stands now.
        const float s = record.time / settings.lengthInSec;
        for (size_t i = first; i < count; ++i)
        {
            // Uses the same seed and salt as SpawnParticles, so a given particle gets the same
            // start speed whether it is stepped or replayed.
            const float speed =
                m_Initial.startSpeed.Evaluate(s, RandomFromSeed(ps.randomSeed[i], kParticleStartSpeedSalt));
            // The age the record gave this particle (its lifetime so far).
            const float age = ps.startLifetime[i] - ps.lifetime[i];
            // Until this point the velocity holds only the direction set at the start. The lines
            // below are constant-acceleration motion: with v = 4, g = -10 and an age of 2, the
            // particle has moved 8 - 20 = -12 and its velocity is -16.
            const Vector3f v = ps.velocity[i] * speed;
            ps.position[i] = ps.position[i] + v * age + g * (age * age * 0.5f);
            ps.velocity[i] = v + g * age;
        }
        ++r;
    }
    if (m_Rotation->enabled)
        m_Rotation->UpdateProcedural(ps);
    if (m_Velocity->enabled)
        m_Velocity->UpdateProcedural(settings, state, ps);
    if (m_Force->enabled)
        m_Force->UpdateProcedural(settings, state, ps);
}

// Without a physics module there is no gravity. For particles kept in the emitter's space the
// vector is turned into that space, so a tilted emitter's particles still fall along the world's
// gravity.
Vector3f ParticleSystem::GetGravity() const
{
    Vector3f gravity(0.0f, 0.0f, 0.0f);
    if (IPhysics* physics = GetIPhysics())
    {
        gravity = physics->GetGravity() * m_Initial.gravityModifier;
        if (m_Settings->moveWithTransform)
            gravity = m_State->worldToLocal.MultiplyVector3(gravity);
    }
    return gravity;
}

void ParticleSystem::EmitParticles(int n, int rateCount, float t, float step, int remainingSteps)
{
    if (n <= 0)
        return;
    const size_t old = m_Particles.GetParticleCount();
    const size_t cap = (size_t)std::max(0, m_Initial.maxNumParticles);
    // With 50 particles, 10 wanted and a maximum of 55, 5 are made. If the maximum has dropped to
    // 40, the buffer is cut to 40 and nothing is spawned.
    const size_t count = std::min(cap, old + (size_t)n);
    m_Particles.SetParticleCount(count);
    const size_t from = std::min(count, old);
    if (from >= count)
        return;
    SpawnParticles(m_Particles, m_State->emissionAccumulator, m_State->emitterVelocity, GetEmitMatrix(), from, step, t,
                   rateCount, remainingSteps);
}

void ParticleSystem::SpawnParticles(ParticleBuffer& ps, const EmissionAccumulator& accumulator, const Vector3f& v,
                                    const Matrix4x4f& emitMatrix, size_t from, float step, float t, int rateCount,
                                    int remainingSteps)
{
    // The range from `from` to the end must already be in the buffer. Start and the shape come
    // first because they set the positions and directions that the start speed then scales.
    m_Initial.Start(ps, emitMatrix, from, t, m_Settings->lengthInSec);
    if (m_Shape.enabled)
        m_Shape.Start(*m_State, ps, emitMatrix, from);
    const float s = t / m_Settings->lengthInSec;
    size_t count = ps.GetParticleCount();
    // The settings the walks read are taken once: the particle stores could otherwise write them,
    // and each particle would load them again.
    MinMaxCurve& startSpeed = m_Initial.startSpeed;
    const Vector3f inherited = v * m_Initial.inheritVelocity;
    // A constant speed needs no random value, so the generator is not seeded once per particle.
    if (startSpeed.minMaxState == kMMCScalar)
    {
        const float speed = startSpeed.scalar;
        for (size_t i = from; i < count; ++i)
            ps.velocity[i] = ps.velocity[i] * speed + inherited;
    }
    else
        for (size_t i = from; i < count; ++i)
        {
            const float speed = startSpeed.Evaluate(s, RandomFromSeed(ps.randomSeed[i], kParticleStartSpeedSalt));
            ps.velocity[i] = ps.velocity[i] * speed + inherited;
        }
    const Vector3f emitterVelocity = v;
    const float carry = accumulator.carry, interval = accumulator.interval;
    const Vector3f gravity = GetGravity();
    // Without a step module, UpdateModules would only add the gravity and reset the animated and
    // angular velocities: that is done here, with the same operations, instead of a call per
    // particle that asks every module whether it is on.
    const bool stepModules = HasStepModules();
    if (!stepModules && !m_Sub->enabled)
    {
        // The same walk with the arrays and settings in locals (a particle store could otherwise
        // write any of them, and each particle would load them again).
        const bool turning = ps.hasAngularVelocity;
        const Vector3f still(0.0f, 0.0f, 0.0f);
        WalkColumns c(ps);
        const float rest = (float)remainingSteps;
        for (size_t i = from; i < count;)
        {
            // g is the part of the step that the particle has already lived. With a carry of 0.5
            // and an interval of 0.25, the first four get 0.125, 0.375, 0.625 and 0.875, which
            // spreads them evenly instead of in clumps. Particles beyond rateCount get 0 and start
            // at the end of the step.
            const size_t j = i - from;
            const float g =
                j < (size_t)rateCount ? std::min(1.0f, std::max(0.0f, ((float)j + carry) * interval)) : 0.0f;
            const float h = g * step;
            const Vector3f dv = gravity * h;
            if (SqrMagnitude(dv) >= kGravityThreshold)
                c.velocity[i] = c.velocity[i] + dv;
            c.animatedVelocity[i] = still;
            if (turning)
                ps.angularVelocity[i] = 0.0f;
            // The emit matrix is the one at the end of the frame, so the particle is moved back to
            // where the emitter was at its birth. At 10 units per second, a step of 0.02, g = 0.5
            // and 2 steps to follow, that is 10 * 2.5 * 0.02 = 0.5 units.
            c.position[i] = c.position[i] - emitterVelocity * ((g + rest) * step);
            c.lifetime[i] -= h;
            if (c.lifetime[i] < 0.0f)
            {
                // The last particle now fills slot i and has not been handled yet, so i is not
                // advanced.
                KillParticle(ps, i, count);
                c.Take(ps);
                continue;
            }
            c.position[i] = c.position[i] + (c.velocity[i] + still) * h;
            if (turning)
                ps.rotation[i] += ps.angularVelocity[i] * h;
            ++i;
        }
        ps.SetParticleCount(count);
        return;
    }
    for (size_t i = from; i < count;)
    {
        const size_t j = i - from;
        const float g =
            j < (size_t)rateCount ? std::min(1.0f, std::max(0.0f, ((float)j + carry) * interval)) : 0.0f;
        const float h = g * step;
        // Modules are run for one particle at a time here, because each newborn has its own part h
        // of the step.
        if (stepModules)
            UpdateModules(ps, i, i + 1, h, gravity);
        else
        {
            const Vector3f dv = gravity * h;
            if (SqrMagnitude(dv) >= kGravityThreshold)
                ps.velocity[i] = ps.velocity[i] + dv;
            ps.animatedVelocity[i] = Vector3f(0.0f, 0.0f, 0.0f);
            if (ps.hasAngularVelocity)
                ps.angularVelocity[i] = 0.0f;
        }
        ps.position[i] = ps.position[i] - emitterVelocity * ((g + (float)remainingSteps) * step);
        ps.lifetime[i] -= h;
        if (ps.lifetime[i] < 0.0f)
        {
            KillParticle(ps, i, count);
            continue;
        }
        ps.position[i] = ps.position[i] + (ps.velocity[i] + ps.animatedVelocity[i]) * h;
        if (ps.hasAngularVelocity)
            ps.rotation[i] += ps.angularVelocity[i] * h;
        // A newborn can itself trigger birth sub-emitters, for the part of the step it has lived.
        // This comes after the move, so they start from its new position.
        if (m_Sub->enabled)
            UpdateBirthSubEmitters(ps, i, i + 1, h);
        ++i;
    }
    ps.SetParticleCount(count);
}

void ParticleSystem::UpdateModules(ParticleBuffer& ps, size_t from, size_t to, float dt)
{
    UpdateModules(ps, from, to, dt, GetGravity());
}

// Must name the same modules that UpdateModules runs. One left out here would be ignored whenever
// the others are off, since the simpler walks then replace UpdateModules.
bool ParticleSystem::HasStepModules() const
{
    return m_Rotation->enabled || m_Velocity->enabled || m_Force->enabled || m_ExternalForces->enabled ||
           m_ClampVelocity->enabled || m_RotationBySpeed->enabled;
}

// Changes velocities only; the caller ages and moves the particles afterwards. Gravity and other
// lasting changes build up in velocity, while the animated and angular velocities are reset and
// written afresh in each step. Clamping and rotation by speed come after the modules that change
// velocity, so they see this step's result.
void ParticleSystem::UpdateModules(ParticleBuffer& ps, size_t from, size_t to, float dt, const Vector3f& gravity)
{
    const Vector3f dv = gravity * dt;
    if (SqrMagnitude(dv) >= kGravityThreshold)
        for (size_t i = from; i < to; ++i)
            ps.velocity[i] = ps.velocity[i] + dv;
    for (size_t i = from; i < to; ++i)
        ps.animatedVelocity[i] = Vector3f(0.0f, 0.0f, 0.0f);
    if (ps.hasAngularVelocity)
        for (size_t i = from; i < to; ++i)
            ps.angularVelocity[i] = 0.0f;
    const ParticleSystemSettings& settings = *m_Settings;
    const ParticleRuntimeState& state = *m_State;
    if (m_Rotation->enabled)
        m_Rotation->Update(ps, from, to);
    if (m_Velocity->enabled)
        m_Velocity->Update(settings, state, ps, from, to);
    if (m_Force->enabled)
        m_Force->Update(settings, state, ps, from, to, dt);
    if (m_ExternalForces->enabled)
        m_ExternalForces->Update(settings, state, ps, from, to, dt);
    if (m_ClampVelocity->enabled)
        m_ClampVelocity->Update(settings, state, ps, from, to);
    if (m_RotationBySpeed->enabled)
        m_RotationBySpeed->Update(ps, from, to);
}

void ParticleSystem::UpdateBirthSubEmitters(ParticleBuffer& ps, size_t from, size_t end, float dt)
{
    const dynamic_array<SubEmitterDescriptor>& births = m_State->subEmitters[kSubEmitterBirth];
    // Bounded by both counts, so a buffer with fewer carry columns than there are descriptors is
    // not read past its end.
    const size_t n = std::min(births.size(), (size_t)ps.birthAccumulatorCount);
    for (size_t k = 0; k < n; ++k)
    {
        const SubEmitterDescriptor& descriptor = births[k];
        for (size_t i = from; i < end; ++i)
        {
            // The particle's age at the start of this step, counted from the end of the
            // sub-emitter's delay. A lifetime of 5 with 3 left, a step of 0.5 and a delay of 1
            // gives 5 - 3 - 0.5 - 1 = 0.5. Negative values mean the delay is still running.
            const float age = std::max(0.0f, ps.startLifetime[i] - ps.lifetime[i] - dt) - descriptor.subStartDelay;
            if (!(age >= 0.0f && age < descriptor.subDuration))
                continue;
            // The carry is kept per particle, so a rate too low to give a whole particle in one
            // step still adds up over several.
            EmissionAccumulator accumulator;
            accumulator.carry = ps.birthAccumulators[k][i];
            SubEmit(accumulator, descriptor, ps, kSubEmitterBirth, (int)k, i, age, dt, descriptor.subDuration);
            ps.birthAccumulators[k][i] = accumulator.carry;
        }
    }
}

// Takes one of three walks, depending on whether deaths emit and whether step modules are on. They
// share one order: velocities first, then ageing, then the move of the survivors.
void ParticleSystem::UpdateParticles(ParticleBuffer& ps, size_t from, float dt)
{
    size_t count = ps.GetParticleCount();
    const bool turning = ps.hasAngularVelocity;
    const bool stepModules = HasStepModules();
    if (m_State->subEmitters[kSubEmitterDeath].empty())
    {
        // Nothing is emitted where a particle dies, so the walk needs no kill branch: every
        // particle is aged and moved, and the dead are removed after, in the same order.
        ParticleStepValues values;
        values.dt = dt;
        values.resetStep = !stepModules;
        if (stepModules)
            UpdateModules(ps, from, count, dt);
        else
        {
            values.velocityStep = GetGravity() * dt;
            values.falling = SqrMagnitude(values.velocityStep) >= kGravityThreshold;
        }
        count = AgeAndMoveParticles(ps, from, values);
    }
    else if (stepModules)
    {
        UpdateModules(ps, from, count, dt);
        // Ageing, kills and integration in one walk: a dying particle is replaced by the last one,
        // which is then aged and moved in its new slot, so every survivor moves exactly once.
        for (size_t i = from; i < count;)
        {
            ps.lifetime[i] -= dt;
            if (ps.lifetime[i] < 0.0f)
            {
                KillParticle(ps, i, count);
                continue;
            }
            ps.position[i] = ps.position[i] + (ps.velocity[i] + ps.animatedVelocity[i]) * dt;
            if (turning)
                ps.rotation[i] += ps.angularVelocity[i] * dt;
            ++i;
        }
    }
    else
    {
        // Gravity and the per-step resets are all UpdateModules would do, so they join the same
        // walk: each particle gets them once, before its ageing (a particle moved into a dead slot
        // gets them there), with the same operations as the two passes.
        const Vector3f dv = GetGravity() * dt;
        const bool falling = SqrMagnitude(dv) >= kGravityThreshold;
        const Vector3f still(0.0f, 0.0f, 0.0f);
        WalkColumns c(ps);
        for (size_t i = from; i < count;)
        {
            if (falling)
                c.velocity[i] = c.velocity[i] + dv;
            c.animatedVelocity[i] = still;
            if (turning)
                ps.angularVelocity[i] = 0.0f;
            c.lifetime[i] -= dt;
            if (c.lifetime[i] < 0.0f)
            {
                KillParticle(ps, i, count);
                c.Take(ps);
                continue;
            }
            c.position[i] = c.position[i] + (c.velocity[i] + still) * dt;
            if (turning)
                ps.rotation[i] += 0.0f * dt;
            ++i;
        }
    }
    ps.SetParticleCount(count);
    // Birth sub-emitters and collision work on the positions after the move and on survivors only.
    // The lifetimes are already reduced by dt here, which is why the age calculation for births
    // takes dt off again.
    if (m_Sub->enabled)
        UpdateBirthSubEmitters(ps, from, count, dt);
    if (m_Collision->enabled)
        m_Collision->Update(*this, ps, from, dt);
}

// Removes particle i by putting the last one in its place. The buffer keeps its size: only the
// caller's count drops, and the caller must pass it to SetParticleCount after its walk and handle
// slot i again.
void ParticleSystem::KillParticle(ParticleBuffer& ps, size_t i, size_t& count)
{
    const dynamic_array<SubEmitterDescriptor>& deaths = m_State->subEmitters[kSubEmitterDeath];
    // Death emissions need the dying particle's position and velocity, so they come before its
    // slot is overwritten.
    for (size_t k = 0; k < deaths.size(); ++k)
    {
        EmissionAccumulator accumulator;
        SubEmit(accumulator, deaths[k], ps, kSubEmitterDeath, (int)k, i, 0.0f, 1e-4f, 1.0f);
    }
    ps.MoveParticle(i, count - 1);
    count -= 1;
}

void ParticleSystem::SubEmit(EmissionAccumulator& accumulator, const SubEmitterDescriptor& descriptor,
                             ParticleBuffer& ps, int kind, int index, size_t i, float previousTime, float step,
                             float duration)
{
    ParticleRuntimeState& state = *m_State;
    Vector3f position = ps.position[i];
    Vector3f velocity = ps.velocity[i] + ps.animatedVelocity[i];
    // Requests are kept in world space, because the receiving system may simulate in a different
    // space from this one.
    if (m_Settings->moveWithTransform)
    {
        position = state.localToWorld.MultiplyPoint3(position);
        velocity = state.localToWorld.MultiplyVector3(velocity);
    }
    EmissionModule emission = descriptor.emission;
    int total = 0, rateCount = 0;
    emission.Emit(accumulator, total, rateCount, velocity, previousTime, std::min(duration, previousTime + step), step,
                  duration);
    if (total <= 0)
        return;
    SubEmissionRecord record{accumulator, position, velocity, kind, index, total, rateCount, step, previousTime, 0.0f};
    // A direct emission goes to the pending buffer because the sub-system may be this very system,
    // whose main buffer is being walked. In the frame pass the request waits for FinishFrame, and
    // is dropped if the queue is full.
    if (!state.inFrameUpdate)
        descriptor.subSystem->EmitFromRecord(record, true);
    else if (state.records.size() < state.recordCapacity)
        state.records.push_back(record);
}

void ParticleSystem::EmitFromRecord(SubEmissionRecord& record, bool toPending)
{
    if (record.count < 1)
        return;
    ParticleRuntimeState& state = *m_State;
    const float speed = Magnitude(record.velocity);
    const Vector3f direction = speed > 1e-5f ? record.velocity * (1.0f / speed) : Vector3f(0.0f, 0.0f, 0.0f);
    const float dz = std::fabs(direction.z);
    Quaternionf rotation(0.0f, 0.0f, 0.0f, 1.0f);
    // Turns the emitter to face along the parent's velocity. The up vector changes with the
    // direction so that the two are not parallel: a direction along z gets up = (0, 1, 0), and one
    // along y gets up = (0, 0, 1). A parent almost at rest gives a zero direction, and the
    // rotation starts as the identity.
    LookDirectionToQuaternion(direction, Vector3f(0.0f, dz, 1.0f - dz), rotation);
    Matrix4x4f emitMatrix;
    emitMatrix.SetTR(record.position, rotation);
    Vector3f velocity = record.velocity;
    if (m_Settings->moveWithTransform)
    {
        Matrix4x4f local;
        MultiplyMatrices3x4(state.worldToLocal, emitMatrix, local);
        emitMatrix = local;
        velocity = state.worldToLocal.MultiplyVector3(velocity);
    }
    // With fixedStep true the second argument has no effect: catching up uses the fixed time step
    // whatever the age.
    const float step = GetStepDeltaTime(true, record.age);
    const float t = m_Settings->looping ? std::fmod(record.time, m_Settings->lengthInSec) : record.time;
    ParticleBuffer& target = toPending ? m_PendingParticles : m_Particles;
    const size_t old = target.GetParticleCount();
    const size_t cap = (size_t)std::max(0, m_Initial.maxNumParticles);
    const size_t count = std::min(cap, old + (size_t)record.count);
    target.SetParticleCount(count);
    const size_t from = std::min(count, old);
    if (from < count)
        SpawnParticles(target, record.accumulator, velocity, emitMatrix, from, record.step, t, record.rateCount, 0);
    // The buffer was empty before, so the sub-system may have been unlisted; it is put back so
    // that the new particles are updated.
    if (from == 0)
        StopEmittingKeepAlive();
    // Lets the new particles live through the time since the request was made. An age of 0.05 with
    // a step of 0.02 gives two steps, and the remaining 0.01 is not simulated. The check on step
    // keeps a zero step from looping without end.
    if (step > 1e-4f)
        while (record.age >= step)
        {
            UpdateParticles(target, from, step);
            record.age -= step;
        }
}

void ParticleSystem::ReleaseFrameData()
{
    ParticleRuntimeState& state = *m_State;
    for (dynamic_array<SubEmitterDescriptor>& descriptors : state.subEmitters)
        descriptors.clear();
    state.records.clear();
    state.recordCapacity = 0;
    ExternalForcesModule::ReleaseWindZones(state);
    CollisionModule::ReleasePlanes(state);
}

void ParticleSystem::MergePending()
{
    const size_t pending = m_PendingParticles.GetParticleCount();
    if (pending == 0)
        return;
    const size_t at = m_Particles.GetParticleCount();
    // The main buffer is enlarged first, because CopyRange writes into places that must already
    // exist.
    m_Particles.SetParticleCount(at + pending);
    ParticleBuffer::CopyRange(m_Particles, m_PendingParticles, at);
    m_PendingParticles.SetParticleCount(0);
}

// Completes a frame after the step: queued requests go to the sub-systems, the frame's temporary
// data is released, and the renderer gets its new bounds. Requests write directly into the other
// systems' main buffers, so SyncJobs waits for the plain jobs before it calls this.
void ParticleSystem::FinishFrame()
{
    ParticleRuntimeState& state = *m_State;
    for (SubEmissionRecord& record : state.records)
        if (ParticleSystem* subSystem = GetSubEmitter(record.kind, record.index))
            subSystem->EmitFromRecord(record, false);
    ReleaseFrameData();
    MergePending();
    if (ParticleSystemRenderer* renderer = GetParticleSystemRenderer(*this))
    {
        MinMaxAABB box;
        renderer->CombineBounds(*this, box, true);
        renderer->SetLocalBounds(AABB(box.GetCenter(), box.GetExtent()));
    }
}

void ParticleSystem::UpdateFrame(float dt, bool fixedStep, bool procedural, int raycastBudgetForUpdate)
{
    // Everything runs at once on the calling thread, so sub-emissions are delivered directly and
    // ProceduralBounds asks the renderer itself instead of using the prepared answer.
    m_State->inFrameUpdate = false;
    PrepareFrame(dt, fixedStep);
    AdvanceTime(dt, fixedStep, procedural, raycastBudgetForUpdate);
    FinishFrame();
}

// ---- Fast-forward and prewarm ----

bool ParticleSystem::ComputeFastForwardWindow(float t, float& window)
{
    // Chooses the stretch before time t that must really be simulated. Particles born earlier than
    // the longest lifetime are dead by t, so the rest can be skipped. With t = 10.25, a lifetime
    // of 2 and a fixed step of 0.5, the window is 2.25 and starts at 8; in a 5 s cycle that is
    // cycle time 3.
    ParticleRuntimeState& state = *m_State;
    const ParticleSystemSettings& settings = *m_Settings;
    const float F = FixedDeltaTime();
    const float L = m_Initial.startLifetime.GetRange().second;
    // A system that does not loop has lost its last particle by this time, and the caller clears
    // it.
    if (!settings.looping && t > L + settings.lengthInSec)
        return false;
    std::vector<const ParticleSystem*> path;
    const float W = std::max(L, m_Sub->enabled ? ChainLifetime(L, path) : 0.0f);
    const float rem = std::fmod(t, F);
    float w = W + rem;
    float S = t - W - rem;
    float D;
    float sign = 1.0f;
    if (settings.prewarm)
    {
        // A prewarmed system behaves as if it had always been running, so its window may start
        // before 0 and is moved forward by whole cycles. With t = 0, a lifetime of 7 and a length
        // of 5, S is -7 and becomes 3; 7 s later the cycle is back at 0. The loop below catches
        // what rounding leaves.
        sign = S >= 0.0f ? 1.0f : -1.0f;
        D = std::fabs(S);
        // A start far below 0 would need too many cycles to count up from.
        if (S < 0.0f)
            S += std::ceil(-S / settings.lengthInSec) * settings.lengthInSec;
        while (S < 0.0f)
            S += settings.lengthInSec;
    }
    else
    {
        // Without prewarm there is nothing before time 0, so the window is no longer than t.
        w = std::min(t, w);
        S = std::max(0.0f, S);
        D = S;
    }
    state.cycleTime = std::fmod(S, settings.lengthInSec);
    // If adding a fixed step no longer changes the float, the loop below could not end. Near
    // 1000000, neighbouring floats are 0.0625 apart, so adding 0.02 is lost.
    if (!(S + F > S) || !((S + D) + F > S + D))
    {
        LogMessage("Precision issue while prewarming particle system - 'Duration' or 'Start Lifetime' is likely a too "
                   "large value.",
                   0, "", __LINE__, kLogModeError, GetInstanceID(), 0);
        return false;
    }
    // Emission is counted here on a scratch accumulator without making any particles. Only the
    // carry it leaves is used, so that the window does not begin with a fresh one.
    EmissionAccumulator scratch;
    const float end = S + D;
    while (S + 1e-4f < end)
    {
        int total = 0, rateCount = 0;
        m_Emission.Emit(scratch, total, rateCount, Vector3f(0.0f, 0.0f, 0.0f), std::fmod(S, settings.lengthInSec),
                        std::fmod(S + F, settings.lengthInSec), F, settings.lengthInSec);
        S += F;
    }
    float c = scratch.carry;
    if (sign <= 0.0f)
        c = 1.0f - c;
    state.emissionAccumulator.carry = c + 1e-4f;
    window = w;
    return true;
}

// Returns the longest time that a particle and its descendants can last together. A lifetime of 2
// whose sub-emitter lives 3 and has a sub-emitter living 1 gives 6. The path holds the systems
// above this one, so a system that leads back to itself is not followed for ever; popping it lets
// the same system count again in another branch.
float ParticleSystem::ChainLifetime(float lifetime, std::vector<const ParticleSystem*>& path) const
{
    float longest = 0.0f;
    if (!m_Sub->enabled)
        return longest;
    path.push_back(this);
    for (int kind = 0; kind < kSubEmitterKindCount; ++kind)
        for (int index = 0; index < 2; ++index)
        {
            const ParticleSystem* subSystem = GetSubEmitter(kind, index);
            if (subSystem == nullptr || std::find(path.begin(), path.end(), subSystem) != path.end())
                continue;
            const float c = lifetime + subSystem->m_Initial.startLifetime.GetRange().second;
            longest = std::max(longest, std::max(c, subSystem->ChainLifetime(c, path)));
        }
    path.pop_back();
    return longest;
}

void ParticleSystem::FastForward(float t, bool restart)
{
    ParticleRuntimeState& state = *m_State;
    // Without a restart, the system is advanced by t from where it stands, in fixed steps, and
    // then left paused with its particles.
    if (!restart)
    {
        state.playing = true;
        UpdateFrame(t, true, false, 0);
        state.playing = false;
        state.needRestart = false;
        RemoveFromActiveList();
        return;
    }
    // Both generators go back to the system's seed, so running forward to the same time starts
    // from the same random sequence.
    m_Initial.Reseed(m_Settings->randomSeed);
    m_Shape.Reseed(m_Settings->randomSeed);
    // needRestart makes Play below reset the clock, and stopEmitting makes Clear take the system
    // off the list and stop it first.
    state.needRestart = true;
    state.stopEmitting = true;
    Clear(true);
    Play(false);
    // The start delay is taken out of the requested time: a delay of 1 and t = 3 leave 2 to
    // simulate.
    if (state.delayRemaining > 0.0f)
    {
        const float delay = state.delayRemaining;
        state.delayRemaining = std::max(0.0f, delay - t);
        t = std::max(0.0f, t - delay);
    }
    float window = 0.0f;
    if (!ComputeFastForwardWindow(t, window))
    {
        // There is nothing to show, either because the run is over or because the time is too
        // large, so the system is left as one that has ended.
        state.needRestart = true;
        state.stopEmitting = true;
        Clear(true);
        return;
    }
    UpdateFrame(window, true, CanSimulateProcedurally(), 0);
    state.playing = false;
    state.needRestart = false;
    RemoveFromActiveList();
}

// ---- Bounds ----

void ParticleSystem::ComputeBounds()
{
    ParticleRuntimeState& state = *m_State;
    const ParticleBuffer& ps = m_Particles;
    const size_t count = ps.GetParticleCount();
    if (count == 0)
    {
        state.boundsMin = state.boundsMax = Vector3f(0.0f, 0.0f, 0.0f);
        return;
    }
    MinMaxAABB box;
    if (ProceduralBounds())
    {
        // A box that holds the particles over their whole life.
        const float l = m_Initial.startLifetime.GetRange().second;
        const std::pair<float, float> speeds = m_Initial.startSpeed.GetRange();
        // The distances covered along z at the lowest and highest start speed. A lifetime of 2
        // with speeds from 1 to 5 gives 2 and 10.
        const float nearest = l * speeds.first, farthest = l * speeds.second;
        box.Encapsulate(Vector3f(0.0f, 0.0f, 0.0f));
        box.Encapsulate(Vector3f(0.0f, 0.0f, nearest));
        box.Encapsulate(Vector3f(0.0f, 0.0f, farthest));
        if (m_Shape.enabled)
        {
            MinMaxAABB shape;
            m_Shape.CalculateBounds(shape, state.emitterScale, nearest, farthest);
            MinMaxAABB::Union(box, box, shape);
        }
        const Vector3f fall = GetGravity() * (l * l * 0.5f);
        // A fall widens the box on one side only. With gravity -10 along y and a lifetime of 2,
        // the fall is -20: the minimum goes down by 20 and the maximum stays.
        box.m_Max = box.m_Max + Vector3f(std::max(0.0f, fall.x), std::max(0.0f, fall.y), std::max(0.0f, fall.z));
        box.m_Min = box.m_Min + Vector3f(std::min(0.0f, fall.x), std::min(0.0f, fall.y), std::min(0.0f, fall.z));
        if (m_Velocity->enabled)
        {
            // Displacements from the velocity and force modules add to the particle's own path, so
            // minimum is added to minimum and maximum to maximum instead of forming a union.
            MinMaxAABB moved;
            m_Velocity->CalculateBounds(moved, state.localToWorld, l);
            box.m_Min = box.m_Min + moved.m_Min;
            box.m_Max = box.m_Max + moved.m_Max;
        }
        if (m_Force->enabled)
        {
            MinMaxAABB pushed;
            m_Force->CalculateBounds(pushed, state.localToWorld, l);
            box.m_Min = box.m_Min + pushed.m_Min;
            box.m_Max = box.m_Max + pushed.m_Max;
        }
    }
    else
    {
        for (size_t i = 0; i < count; ++i)
            box.Encapsulate(ps.position[i]);
        // A stretched particle reaches back along its velocity.
        if (state.stretchedThisFrame)
            for (size_t i = 0; i < count; ++i)
            {
                const Vector3f v = ps.velocity[i] + ps.animatedVelocity[i];
                const float speedSquared = SqrMagnitude(v);
                // Slow particles are left out, which also avoids dividing by a speed of 0 below.
                if (!(speedSquared > 1e-5f))
                    continue;
                const Vector3f unit = v * (1.0f / std::sqrt(speedSquared));
                box.Encapsulate(ps.position[i] - v * state.stretchedVelocityScale -
                                unit * (state.stretchedLengthScale * ps.size[i]));
            }
    }
    // The box so far holds only centres, so it grows by a margin based on the largest size. A
    // start size of 2 with a size curve reaching 1.5 gives 2 * 0.71 * 1.5 = 2.13 on each side. A
    // negative or NaN margin becomes 0, so the box cannot shrink.
    float b = m_Initial.startSize.GetRange().second * 0.71f;
    if (m_Size->enabled)
        b *= m_Size->curve.GetRange().second;
    if (m_SizeBySpeed->enabled)
        b *= m_SizeBySpeed->curve.GetRange().second;
    b = b > 0.0f ? b : 0.0f;
    state.boundsMin = box.m_Min - Vector3f(b, b, b);
    state.boundsMax = box.m_Max + Vector3f(b, b, b);
}

// ---- The per-frame pass ----

int ParticleSystem::RunJob(void* userData)
{
    ParticleSystem* system = static_cast<ParticleSystem*>(userData);
    // Frame jobs step the particles with the procedural mode off; FastForward is what asks for the
    // closed form.
    system->AdvanceTime(system->jobDeltaTime, false, false, system->raycastBudget);
    return 0;
}

bool ParticleSystem::NeedsRaycasts() const
{
    return IsActive() && m_Collision->IsWorldCollision() && raycastFrameCountdown == 0;
}

void ParticleSystem::DistributeRaycastBudget(int qualityBudget)
{
    dynamic_array<ParticleSystem*>& list = GetActiveSystems();
    int sharing = 0;
    for (ParticleSystem* system : list)
    {
        const int q = system->m_Collision->quality;
        if (q != system->raycastQualityCached)
        {
            // Quality 2 casts rays only in every fifth frame: the countdown runs 4, 3, 2, 1, 0 and
            // rays are cast at 0. A change of quality starts the countdown again.
            system->raycastSkipFrames = q == 2 ? 4 : 0;
            system->raycastFrameCountdown = system->raycastSkipFrames;
            system->raycastQualityCached = q;
        }
        system->raycastBudget = 0;
        if (system->NeedsRaycasts())
        {
            // Below quality 1 a system gets one ray per particle, and this is not taken from the
            // shared budget.
            if (q < 1)
                system->raycastBudget = (int)system->GetParticleCount();
            else
                ++sharing;
        }
    }
    if (sharing > 0)
    {
        int budget = qualityBudget;
        // An equal share comes first, then what is left over goes out in list order. With a budget
        // of 100 and systems of 10 and 200 particles, the share is 50: they get 10 and 50, and the
        // remaining 40 raise the second to 90.
        const int share = std::max(0, budget / sharing);
        auto isSharing = [](ParticleSystem* system) {
            return system->NeedsRaycasts() && system->m_Collision->quality >= 1;
        };
        for (ParticleSystem* system : list)
            if (isSharing(system))
            {
                system->raycastBudget = std::min(share, (int)system->GetParticleCount());
                budget = std::max(0, budget - system->raycastBudget);
            }
        for (ParticleSystem* system : list)
            if (isSharing(system))
            {
                const int extra = std::min((int)system->GetParticleCount() - system->raycastBudget, budget);
                system->raycastBudget += extra;
                budget -= extra;
            }
    }
    // The countdown moves only after the budget is given out, because NeedsRaycasts reads it in
    // the loops above.
    for (ParticleSystem* system : list)
        system->raycastFrameCountdown =
            system->raycastFrameCountdown != 0 ? system->raycastFrameCountdown - 1 : system->raycastSkipFrames;
}

void ParticleSystem::BeginUpdateAll()
{
    BeginUpdateAll(FrameDeltaTime());
}

void ParticleSystem::BeginUpdateAll(float dt)
{
    if (!(dt >= kMinFrameDelta))
        return;
    g_FrameDeltaTime = dt;
    dynamic_array<ParticleSystem*>& list = GetActiveSystems();
    for (size_t i = 0; i < list.size();)
    {
        ParticleSystem* system = list[i];
        Quarn::GameObject* gameObject = system->GetGameObjectPtr();
        if (gameObject == nullptr || !gameObject->IsActiveInHierarchy())
        {
            system->RemoveFromActiveList();
            continue;
        }
        // Set before PrepareFrame, because PrepareSubEmitters makes room for queued requests only
        // when this flag is on.
        system->m_State->inFrameUpdate = true;
        system->PrepareFrame(dt, false);
        ++i;
    }
    g_JobsPending = true;
    QualitySettings* quality = GetQualitySettingsPtr();
    // Must follow the loop above: shares depend on particle counts, and those include the pending
    // particles that PrepareFrame has just merged.
    DistributeRaycastBudget(quality != nullptr ? quality->GetCurrent().particleRaycastBudget : 0);

    JobScheduler* scheduler = Scheduler();
    // The group sizes must match the number of jobs submitted to each below, so both places sort
    // systems by the same test, a budget of at least 1.
    int withBudget = 0;
    for (ParticleSystem* system : list)
        withBudget += system->raycastBudget > 0 ? 1 : 0;
    g_CollisionJobGroup = scheduler != nullptr ? scheduler->BeginGroup(withBudget) : -1;
    g_PlainJobGroup = scheduler != nullptr ? scheduler->BeginGroup((int)list.size() - withBudget) : -1;
    for (ParticleSystem* system : list)
    {
        system->jobDeltaTime = dt;
        const int group = system->raycastBudget >= 1 ? g_CollisionJobGroup : g_PlainJobGroup;
        // Without a scheduler (or a group) the job runs at once on this thread.
        if (group < 0 || !scheduler->SubmitJob(group, &RunJob, system, nullptr))
            RunJob(system);
    }
    // Jobs with a raycast budget have finished by the time this returns. Only the plain group may
    // still be running while the frame goes on.
    if (scheduler != nullptr && g_CollisionJobGroup >= 0)
        scheduler->WaitForGroup(g_CollisionJobGroup);
    g_CollisionJobGroup = -1;
}

bool ParticleSystem::IsClassInitialized()
{
    return g_ClassInitialized;
}

void ParticleSystem::SyncJobs()
{
    if (!g_JobsPending)
        return;
    JobScheduler* scheduler = Scheduler();
    if (scheduler != nullptr && g_PlainJobGroup >= 0)
        scheduler->WaitForGroup(g_PlainJobGroup);
    // Both are reset before the frames are finished, so a nested call to SyncJobs returns at once
    // instead of waiting or finishing twice.
    g_PlainJobGroup = -1;
    g_JobsPending = false;
    if (g_FrameDeltaTime < kMinFrameDelta)
        return;
    for (ParticleSystem* system : GetActiveSystems())
    {
        system->FinishFrame();
        system->m_State->inFrameUpdate = false;
    }
}

void ParticleSystem::EndUpdateAll()
{
    SyncJobs();
    dynamic_array<ParticleSystem*>& list = GetActiveSystems();
    // The collision messages reach scripts, which may destroy any system (this one with its game
    // object included) or the other object, or change the list: once a message is about to go out,
    // the systems still to visit are taken by ID and each found again, and a system's events end
    // once it is gone. Until then no script has run and the list is walked as it is.
    dynamic_array<int32_t> collidingSystems(kMemTempAlloc);
    bool byID = false;
    size_t nextID = 0;
    for (size_t visited = 0;; ++visited)
    {
        ParticleSystem* system;
        if (!byID)
        {
            if (visited >= list.size())
                break;
            system = list[visited];
        }
        else
        {
            if (nextID >= collidingSystems.size())
                break;
            system = dynamic_cast<ParticleSystem*>(FindObjectInIDMap(collidingSystems[nextID++]));
        }
        Quarn::GameObject* gameObject = system != nullptr ? system->GetGameObjectPtr() : nullptr;
        if (gameObject == nullptr || !gameObject->IsActiveInHierarchy() || !system->m_Collision->enabled ||
            !system->m_Collision->collisionMessages)
            continue;
        if (!byID)
        {
            // The systems after this one, in the list's order, for after the first message.
            for (size_t k = visited + 1; k < list.size(); ++k)
                collidingSystems.push_back(list[k]->GetInstanceID());
            byID = true;
        }
        const LiveObject alive(*system);
        ParticleBuffer& ps = system->m_Particles;
        // Events sit in two lists used in turn. New collisions go to the other, emptied list,
        // while the filled one stays unchanged as the messages go out.
        const int filled = ps.collisionEventList;
        ps.collisionEventList = (filled + 1) % 2;
        dynamic_array<ParticleCollisionEvent>& next = ps.collisionEvents[ps.collisionEventList];
        next.clear();
        next.shrink_to_fit();
        int lastID = -1;
        for (const ParticleCollisionEvent& event : ps.collisionEvents[filled])
        {
            // Several events in a row with the same body give one message. The order A, A, B, A
            // gives three, because only the previous ID is remembered.
            if (event.rigidBodyInstanceID == lastID)
                continue;
            lastID = event.rigidBodyInstanceID;
            Object* other = FindObjectInIDMap(lastID);
            Component* component = dynamic_cast<Component*>(other);
            Quarn::GameObject* otherObject = component != nullptr ? component->GetGameObjectPtr() : nullptr;
            if (otherObject == nullptr)
                continue;
            MessageData toSelf;
            toSelf.SetObject(otherObject, kGameObjectClassID);
            gameObject->SendMessage(kParticleCollisionEvent, toSelf);
            if (!alive.IsAlive())
                break;
            // The first message may have destroyed the other body, so it is looked up again by ID
            // before its game object is used.
            component = dynamic_cast<Component*>(FindObjectInIDMap(lastID));
            otherObject = component != nullptr ? component->GetGameObjectPtr() : nullptr;
            if (otherObject == nullptr)
                continue;
            MessageData toOther;
            toOther.SetObject(gameObject, kGameObjectClassID);
            otherObject->SendMessage(kParticleCollisionEvent, toOther);
            if (!alive.IsAlive())
                break;
        }
    }
    // Comes after the messages, since scripts may have changed the list by then. The systems
    // dropped here have stopped emitting and lost their last particle. After a removal the same
    // index holds another system, so i advances only when nothing was removed.
    for (size_t i = 0; i < list.size();)
    {
        ParticleSystem* system = list[i];
        ParticleRuntimeState& state = *system->m_State;
        if (system->GetParticleCount() == 0 && state.playing && state.stopEmitting)
        {
            state.playing = false;
            system->RemoveFromActiveList();
            continue;
        }
        ++i;
    }
}

QUARN_IMPLEMENT_SERIALIZE(ParticleSystem)
QUARN_IMPLEMENT_ENGINE_CLASS(ParticleSystem, &InitializeParticleSystemClass, nullptr, &CleanupParticleSystemClass);

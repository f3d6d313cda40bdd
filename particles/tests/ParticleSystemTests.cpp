// The particle system component: play states, the active list, load clamps, the frame step with
// its sub-steps, delay, speed, cap and prewarm, and the per-frame pass with its raycast budget.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/GameObject.h"
#include "core/Transform.h"
#include "player/IPhysics.h"
#include "foundation/JobScheduler.h"
#include "foundation/tests/ConsoleCapture.h"
#include "particles/ParticleRandom.h"
#include "particles/ParticleSystem.h"
#include "particles/tests/ParticleTestSupport.h"
#include "player/GameObjectUtility.h"

namespace
{
class ParticleSystems : public ::testing::Test
{
protected:
    void TearDown() override
    {
        for (Quarn::GameObject* gameObject : m_Objects)
            DestroyObjectImmediate(gameObject);
        ParticleSystem::SetJobSchedulerOverride(nullptr);
    }

    // A system on its own active game object: rate 10, cycle 5 s, one-second lifetime, seed 7.
    ParticleSystem* Make()
    {
        ConsoleCapture quiet;  // the renderer the reset asks for is not there yet
        Quarn::GameObject* gameObject = CreateGameObjectWithComponents("ps", {"Transform", "ParticleSystem"});
        m_Objects.push_back(gameObject);
        ParticleSystem* system =
            static_cast<ParticleSystem*>(Quarn::FindComponentOfClass(*gameObject, ParticleSystem::kClassID));
        // Added from code, it played on awake: stopped again, it waits for the test's Play.
        EXPECT_TRUE(system->IsAlive());
        system->GetState().stopEmitting = true;
        system->Clear(false);
        system->GetSettings().randomSeed = 7;
        // The generators took automatic seeds at awake; they restart from the fixed seed.
        system->GetInitialModule().Reseed(7);
        system->GetShapeModule().Reseed(7);
        system->GetEmissionModule().rate.SetScalar(10.0f);
        return system;
    }

    // A world-collision system of n particles with the quality.
    ParticleSystem* Colliding(int n, int quality)
    {
        ParticleSystem* system = Make();
        system->GetCollisionModule().enabled = true;
        system->GetCollisionModule().type = CollisionModule::kWorld;
        system->GetCollisionModule().quality = quality;
        system->GetParticles().SetParticleCount(n);
        system->AddToActiveList();
        return system;
    }

    std::vector<Quarn::GameObject*> m_Objects;
};

TEST_F(ParticleSystems, PlayStatesAndAliveness)
{
    ParticleSystem* system = Make();
    EXPECT_FALSE(system->IsAlive());
    EXPECT_EQ(system->GetActiveIndex(), -1);
    system->Play();
    EXPECT_TRUE(system->IsAlive());
    EXPECT_EQ(system->GetActiveIndex(), 0);

    // Play on an inactive game object or on a sub-emitter changes nothing.
    ParticleSystem* inactive = Make();
    inactive->GetGameObject().Deactivate(0);
    inactive->Play();
    EXPECT_FALSE(inactive->IsAlive());
    ParticleSystem* sub = Make();
    sub->GetState().isSubEmitter = true;
    sub->Play();
    EXPECT_FALSE(sub->IsAlive());
}

TEST_F(ParticleSystems, RemovingFromTheMiddleMovesTheLastSystemIntoItsSlot)
{
    ParticleSystem* a = Make();
    ParticleSystem* b = Make();
    ParticleSystem* c = Make();
    a->Play();
    b->Play();
    c->Play();
    b->RemoveFromActiveList();
    ASSERT_EQ(ParticleSystem::GetActiveSystems().size(), 2u);
    EXPECT_EQ(ParticleSystem::GetActiveSystems()[1], c);
    EXPECT_EQ(c->GetActiveIndex(), 1);
    EXPECT_EQ(b->GetActiveIndex(), -1);
}

TEST_F(ParticleSystems, LoadClampsSettingsAndModules)
{
    ParticleSystem* system = Make();
    system->GetSettings().lengthInSec = 0.0f;
    system->GetSettings().speed = -2.0f;
    system->GetSettings().startDelay = -1.0f;
    system->GetInitialModule().startLifetime.scalar = 0.01f;
    system->GetInitialModule().maxNumParticles = -5;
    system->GetEmissionModule().m_BurstCount = 9;
    system->GetUVModule().tilesX = 0;
    system->GetUVModule().cycles = 2.7f;
    system->GetUVModule().tilesY = 3;
    system->GetUVModule().rowIndex = 9;
    system->GetRotationBySpeedModule().range = Vector2f(2.0f, 1.0f);
    EXPECT_TRUE(ReadParticleValue(*system, WriteParticleValue(*system)));
    EXPECT_FLOAT_EQ(system->GetSettings().lengthInSec, 0.1f);
    EXPECT_EQ(system->GetSettings().speed, 0.0f);
    EXPECT_EQ(system->GetSettings().startDelay, 0.0f);
    EXPECT_FLOAT_EQ(system->GetInitialModule().startLifetime.scalar, 0.05f);
    EXPECT_EQ(system->GetInitialModule().maxNumParticles, 0);
    EXPECT_EQ(system->GetEmissionModule().m_BurstCount, 4);
    EXPECT_EQ(system->GetUVModule().tilesX, 1);
    EXPECT_EQ(system->GetUVModule().cycles, 2.0f);
    EXPECT_EQ(system->GetUVModule().rowIndex, 2);
    EXPECT_FLOAT_EQ(system->GetRotationBySpeedModule().range.y, 2.001f);
    EXPECT_TRUE(system->GetState().proceduralInvalid);

    system->GetSettings().lengthInSec = 1e9f;
    EXPECT_TRUE(ReadParticleValue(*system, WriteParticleValue(*system)));
    EXPECT_EQ(system->GetSettings().lengthInSec, 100000.0f);
}

// A loaded speed is simulated as stored up to the engine's limit; above it (infinity included) it
// is held to the limit with a warning naming both, since every sub-step of a frame costs a pass
// over the particles.
TEST_F(ParticleSystems, ALoadedSpeedAboveTheLimitIsHeldToItWithAWarning)
{
    const float limit = ParticleSystemSettings::kMaxSpeed;
    const struct
    {
        float stored;
        float loaded;
        bool warns;
    } cases[] = {{1.0f, 1.0f, false},       {250.0f, 250.0f, false}, {limit, limit, false},
                 {10000.0f, limit, true}, {1e6f, limit, true},     {INFINITY, limit, true},
                 {-3.0f, 0.0f, false}};
    for (const auto& k : cases)
    {
        ParticleSystem* system = Make();
        system->GetSettings().speed = k.stored;
        ConsoleCapture console;
        EXPECT_TRUE(ReadParticleValue(*system, WriteParticleValue(*system)));
        EXPECT_EQ(k.loaded, system->GetSettings().speed) << k.stored;
        EXPECT_EQ(k.warns ? 1u : 0u, console.CountContaining("is above the engine's limit of 1000 and is held to it"))
            << k.stored;
    }
}

// The step's cases in one table: each row plays a fresh system through frames of one length and
// checks where its clock, carry and particles end.
TEST_F(ParticleSystems, StepTable)
{
    EXPECT_FLOAT_EQ(ParticleSystem::GetStepDeltaTime(false, 0.1f), 0.025f);
    EXPECT_FLOAT_EQ(ParticleSystem::GetStepDeltaTime(false, 0.03f), 0.03f);

    struct Row
    {
        const char* name;
        float delay, speed, frame;
        int frames, maxParticles;
        float cycleTime, pendingTime, carry;
        int count;
    };
    const Row rows[] = {
        // 0.2 and 0.1 s of delay use up the first two frames; the third simulates three steps of
        // 0.2 / 7 s and carries the rest.
        {"delay", 0.5f, 1.0f, 0.2f, 3, 1000, 3 * 0.2f / 7, 0.1f - 3 * 0.2f / 7, 3 * 0.2f / 7 * 10, 0},
        // Speed 0: no step at all.
        {"speed 0", 0.0f, 0.0f, 0.1f, 3, 1000, 0.0f, 0.0f, 0.0f, 0},
        // At the cap nothing is born, while the carry goes on.
        {"cap", 0.0f, 1.0f, 0.03f, 2, 0, 0.06f, 0.0f, 0.6f, 0},
        // 0.1 s frames: four steps of 0.025 s each; rate 10 gives one particle a frame.
        {"steps", 0.0f, 1.0f, 0.1f, 3, 1000, 0.3f, 0.0f, 0.0f, 3},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        ParticleSystem* system = Make();
        system->GetSettings().startDelay = row.delay;
        system->GetSettings().speed = row.speed;
        system->GetInitialModule().maxNumParticles = row.maxParticles;
        system->Play();
        for (int f = 0; f < row.frames; ++f)
            system->UpdateFrame(row.frame, false, false, 0);
        const ParticleRuntimeState& state = system->GetState();
        EXPECT_NEAR(state.cycleTime, row.cycleTime, 1e-5f);
        EXPECT_NEAR(state.pendingTime, row.pendingTime, 1e-5f);
        EXPECT_NEAR(state.emissionAccumulator.carry, row.carry, 1e-4f);
        EXPECT_EQ((int)system->GetParticleCount(), row.count);
    }
}

TEST_F(ParticleSystems, SpeedZeroLeavesTheBoundsAlone)
{
    ParticleSystem* system = Make();
    system->GetSettings().speed = 0.0f;
    system->Play();
    system->UpdateFrame(0.1f, false, false, 0);
    EXPECT_TRUE(std::isinf(system->GetState().boundsMin.x));
}

// A speed so large that one step no longer changes the pending time ends the frame instead of
// stepping forever.
TEST_F(ParticleSystems, AHugeSpeedDropsTheFrameInsteadOfHanging)
{
    ParticleSystem* system = Make();
    system->GetSettings().speed = 1e30f;
    system->Play();
    system->UpdateFrame(0.05f, false, false, 0);
    EXPECT_EQ(system->GetState().pendingTime, 0.0f);
}

TEST_F(ParticleSystems, ANonLoopingSystemStopsEmittingAtTheEndOfItsCycle)
{
    ParticleSystem* system = Make();
    system->GetSettings().looping = false;
    system->GetSettings().lengthInSec = 0.3f;
    system->GetInitialModule().startLifetime.SetScalar(5.0f);
    system->Play();
    for (int f = 0; f < 20; ++f)
        system->UpdateFrame(0.03f, false, false, 0);
    EXPECT_TRUE(system->GetState().stopEmitting);
    EXPECT_TRUE(system->GetState().needRestart);
    EXPECT_FLOAT_EQ(system->GetState().cycleTime, 0.3f);
    // The step that reaches the end stops emission before it counts: nine steps of 0.3 particles.
    EXPECT_EQ(system->GetParticleCount(), 2u);
}

TEST_F(ParticleSystems, PrewarmStartsWithAFullSet)
{
    ParticleSystem* system = Make();
    system->GetSettings().prewarm = true;
    system->GetInitialModule().startLifetime.SetScalar(2.0f);
    system->Play();
    // Cycle time 3 -> 5 (= 0) simulated in fixed steps: rate 10 over 2 s of lifetime.
    EXPECT_TRUE(system->GetState().playing);
    EXPECT_EQ(system->GetState().cycleTime, 0.0f);
    EXPECT_GE(system->GetParticleCount(), 18u);
    EXPECT_LE(system->GetParticleCount(), 20u);
}

TEST_F(ParticleSystems, AFastForwardTooFarLogsThePrecisionIssue)
{
    ParticleSystem* system = Make();
    system->Play();
    ConsoleCapture console;
    system->FastForward(1e9f, true);
    EXPECT_EQ(console.CountContaining("Precision issue while prewarming particle system - 'Duration' or 'Start "
                                      "Lifetime' is likely a too large value."),
              1u);
    EXPECT_FALSE(system->IsAlive());
    EXPECT_EQ(system->GetParticleCount(), 0u);
}

TEST_F(ParticleSystems, SameSeedSameParticles)
{
    ParticleSystem* a = Make();
    ParticleSystem* b = Make();
    a->GetInitialModule().startSpeed.minMaxState = kMMCTwoConstants;
    b->GetInitialModule().startSpeed.minMaxState = kMMCTwoConstants;
    a->GetInitialModule().Reseed(7);
    b->GetInitialModule().Reseed(7);
    a->Play();
    b->Play();
    for (int f = 0; f < 10; ++f)
    {
        a->UpdateFrame(0.05f, false, false, 0);
        b->UpdateFrame(0.05f, false, false, 0);
    }
    ASSERT_EQ(a->GetParticleCount(), b->GetParticleCount());
    ASSERT_GT(a->GetParticleCount(), 0u);
    for (size_t i = 0; i < a->GetParticleCount(); ++i)
        EXPECT_EQ(a->GetParticles().position[i], b->GetParticles().position[i]);
}

// A physics module whose gravity is (0, -10, 0).
class StubPhysics : public IPhysics
{
public:
    PhysicsCollisionMesh* CreateCollisionMesh(Mesh*, CollisionMeshKind) override { return nullptr; }
    PhysicsCookedMesh* CookCollisionMesh(Mesh*, CollisionMeshKind) override { return nullptr; }
    PhysicsCollisionMesh* CreateCollisionMeshFromCooked(CollisionMeshKind, PhysicsCookedMesh*) override
    {
        return nullptr;
    }
    void ReleaseTriangleMesh(PhysicsCollisionMesh*) override {}
    void ReleaseConvexMesh(PhysicsCollisionMesh*) override {}
    void ReleaseCookedData(PhysicsCookedMesh*) override {}
    Vector3f GetGravity() override { return Vector3f(0.0f, -10.0f, 0.0f); }
};

// Gravity times the modifier pulls the particles; a local-space system upside down sees it
// pointing up its own y axis, a world-space one keeps it down.
TEST_F(ParticleSystems, GravityFollowsTheSimulationSpace)
{
    StubPhysics physics;
    IPhysics* previous = GetIPhysics();
    SetIPhysics(&physics);
    for (bool local : {true, false})
    {
        SCOPED_TRACE(local ? "local" : "world");
        ParticleSystem* system = Make();
        system->GetSettings().moveWithTransform = local;
        system->GetInitialModule().startSpeed.SetScalar(0.0f);
        system->GetInitialModule().gravityModifier = 0.5f;
        system->GetGameObject().QueryTransform()->SetRotation(Quaternionf(0.0f, 0.0f, 1.0f, 0.0f));
        system->Play();
        for (int frame = 0; frame < 5; ++frame)
            system->UpdateFrame(0.1f, false, false, 0);
        ASSERT_GT(system->GetParticleCount(), 0u);
        // The first particle has fallen for about 0.4 s at 5 units per second squared.
        const float vy = system->GetParticles().velocity[0].y;
        EXPECT_NEAR(std::fabs(vy), 2.0f, 0.3f);
        EXPECT_EQ(vy > 0.0f, local);
    }
    SetIPhysics(previous);
}

// The emitter's inverse is kept while the emitter's matrix keeps its bits: over a walk of poses
// (moved, turned, held, back to an earlier one), each frame's inverse is the one the frame's
// matrix gives.
TEST_F(ParticleSystems, TheEmitterInverseFollowsTheTransform)
{
    ParticleSystem* system = Make();
    system->Play();
    Transform* transform = system->GetGameObject().QueryTransform();
    struct Pose
    {
        Vector3f position;
        Quaternionf rotation;
    };
    const Pose poses[] = {
        {Vector3f(0.0f, 0.0f, 0.0f), Quaternionf(0.0f, 0.0f, 0.0f, 1.0f)},
        {Vector3f(3.0f, -1.0f, 2.0f), Quaternionf(0.0f, 0.0f, 0.0f, 1.0f)},
        {Vector3f(3.0f, -1.0f, 2.0f), Quaternionf(0.0f, 0.0f, 0.0f, 1.0f)},
        {Vector3f(3.0f, -1.0f, 2.0f), Quaternionf(0.0f, 0.7071068f, 0.0f, 0.7071068f)},
        {Vector3f(0.0f, 0.0f, 0.0f), Quaternionf(0.0f, 0.0f, 0.0f, 1.0f)},
        {Vector3f(-0.0f, 0.0f, 0.0f), Quaternionf(0.0f, 0.0f, 1.0f, 0.0f)},
    };
    for (size_t k = 0; k < sizeof(poses) / sizeof(poses[0]); ++k)
    {
        SCOPED_TRACE(k);
        transform->SetPosition(poses[k].position);
        transform->SetRotation(poses[k].rotation);
        system->UpdateFrame(0.1f, false, false, 0);
        const ParticleRuntimeState& state = system->GetState();
        Matrix4x4f expected;
        InvertMatrix3DAffine(state.localToWorld, expected);
        EXPECT_EQ(std::memcmp(&expected, &state.worldToLocal, sizeof(Matrix4x4f)), 0);
        const Matrix4x4f now = transform->GetLocalToWorldMatrixNoScale();
        EXPECT_EQ(std::memcmp(&now, &state.localToWorld, sizeof(Matrix4x4f)), 0);
    }
}

// A system with no step module beyond gravity steps its particles in one fused walk; with one
// (here the rotation module, which touches only the angular velocity) gravity and the resets are
// a pass of their own before the walk. Both must leave the same particles in the same slots, to
// the bit, over random seeds, gravity scales, lifetimes, rates and frame times.
TEST_F(ParticleSystems, TheFusedStepMatchesTheModulePasses)
{
    StubPhysics physics;
    IPhysics* previous = GetIPhysics();
    SetIPhysics(&physics);
    XorShift128 random(2024);
    auto uniform = [&](float lo, float hi) { return lo + (hi - lo) * (float)(random.Get() % 100000u) / 100000.0f; };
    for (int trial = 0; trial < 40; ++trial)
    {
        SCOPED_TRACE(trial);
        ParticleSystem* fused = Make();
        ParticleSystem* passes = Make();
        const uint32_t seed = random.Get();
        const float gravity = trial % 5 == 0 ? 0.0f : uniform(-2.0f, 3.0f);
        const float lifeLo = uniform(0.05f, 0.6f), lifeHi = lifeLo + uniform(0.0f, 1.0f);
        const float rate = uniform(20.0f, 400.0f);
        const bool local = trial % 2 == 0;
        for (ParticleSystem* system : {fused, passes})
        {
            system->GetSettings().randomSeed = seed;
            system->GetSettings().moveWithTransform = local;
            system->GetInitialModule().Reseed(seed);
            system->GetShapeModule().Reseed(seed);
            system->GetInitialModule().gravityModifier = gravity;
            MinMaxCurve& life = system->GetInitialModule().startLifetime;
            life.minMaxState = kMMCTwoConstants;
            life.minCurve.m_Curve[0].value = lifeLo;
            life.maxCurve.m_Curve[0].value = lifeHi;
            system->GetEmissionModule().rate.SetScalar(rate);
        }
        passes->GetRotationModule().enabled = true;
        fused->Play();
        passes->Play();
        for (int frame = 0; frame < 30; ++frame)
        {
            const float dt = uniform(0.001f, 0.09f);
            fused->UpdateFrame(dt, false, false, 0);
            passes->UpdateFrame(dt, false, false, 0);
        }
        const ParticleBuffer& a = fused->GetParticles();
        const ParticleBuffer& b = passes->GetParticles();
        ASSERT_EQ(a.GetParticleCount(), b.GetParticleCount());
        const size_t n = a.GetParticleCount();
        EXPECT_EQ(std::memcmp(a.position.data(), b.position.data(), n * sizeof(Vector3f)), 0);
        EXPECT_EQ(std::memcmp(a.velocity.data(), b.velocity.data(), n * sizeof(Vector3f)), 0);
        EXPECT_EQ(std::memcmp(a.animatedVelocity.data(), b.animatedVelocity.data(), n * sizeof(Vector3f)), 0);
        EXPECT_EQ(std::memcmp(a.lifetime.data(), b.lifetime.data(), n * sizeof(float)), 0);
        EXPECT_EQ(std::memcmp(a.randomSeed.data(), b.randomSeed.data(), n * sizeof(uint32_t)), 0);
    }
    SetIPhysics(previous);
}

// A fast-forward in closed form rebuilds what the stepped window makes: the same particles, each
// as far along its start direction as its age carried it, risen by the velocity module's curve and
// turned by the rotation module's. Only the closed form keeps replay records.
TEST_F(ParticleSystems, ClosedFormReplayMatchesTheSteppedWindow)
{
    struct Case
    {
        const char* name;
        bool velocity;
        bool rotation;
    };
    for (const Case& c : {Case{"plain", false, false}, Case{"velocity", true, false}, Case{"rotation", false, true}})
    {
        SCOPED_TRACE(c.name);
        std::vector<std::vector<Vector3f>> runs;  // per path: (z, y, rotation), sorted
        for (bool closedForm : {true, false})
        {
            ParticleSystem* system = Make();
            system->GetShapeModule().enabled = false;
            system->GetInitialModule().startLifetime.SetScalar(1.01f);
            system->GetInitialModule().startSpeed.SetScalar(2.0f);
            if (c.velocity)
            {
                VelocityModule& velocity = system->GetVelocityModule();
                velocity.enabled = true;
                velocity.x.SetScalar(0.0f);
                velocity.z.SetScalar(0.0f);
                velocity.y.minMaxState = kMMCCurve;
                velocity.y.maxCurve = AnimationCurve();
                velocity.y.maxCurve.AddKey(Keyframe(0.0f, 0.0f, 3.0f, 3.0f));
                velocity.y.maxCurve.AddKey(Keyframe(1.0f, 3.0f, 3.0f, 3.0f));
                velocity.y.isOptimized = velocity.y.BuildOptimizedForm();
            }
            system->GetRotationModule().enabled = c.rotation;
            // A wind module without zones moves nothing but rules the closed form out.
            system->GetExternalForcesModule().enabled = !closedForm;
            system->ComputeProceduralSupport();
            ASSERT_EQ(system->CanSimulateProcedurally(), closedForm);
            system->Play();
            system->FastForward(2.5f, true);
            EXPECT_EQ(system->GetState().replayRecords.empty(), !closedForm);
            EXPECT_FALSE(system->GetState().playing);
            std::vector<Vector3f> run;
            const ParticleBuffer& ps = system->GetParticles();
            for (size_t i = 0; i < ps.GetParticleCount(); ++i)
                run.push_back(Vector3f(ps.position[i].z, ps.position[i].y, ps.rotation[i]));
            std::sort(run.begin(), run.end(), [](const Vector3f& a, const Vector3f& b) { return a.x < b.x; });
            runs.push_back(run);
        }
        ASSERT_EQ(runs[0].size(), runs[1].size());
        ASSERT_GE(runs[0].size(), 9u);
        for (size_t i = 0; i < runs[0].size(); ++i)
        {
            const Vector3f& closed = runs[0][i];
            const Vector3f& stepped = runs[1][i];
            EXPECT_NEAR(closed.x, stepped.x, 1e-3f);
            // The curve's 1.5 a^2 rise: stepped in 0.02 s steps it trails by up to 3 / 2 x 0.02 x age.
            EXPECT_NEAR(closed.y, stepped.y, c.velocity ? 0.035f : 1e-4f);
            EXPECT_NEAR(closed.z, stepped.z, 1e-3f);
            const float age = closed.x / 2.0f;
            if (c.velocity)
            {
                EXPECT_NEAR(closed.y, 1.01f * 1.5f * (age / 1.01f) * (age / 1.01f), 1e-4f);
            }
            EXPECT_NEAR(closed.z, c.rotation ? 1.0f + age : 1.0f, 1e-4f);
        }
    }
}

// The bounds a replayable system keeps hold every particle of its life, for every shape, with
// random directions, an emitter stretched along x, velocity and force curves and gravity.
TEST_F(ParticleSystems, ClosedFormBoundsHoldEveryParticle)
{
    StubPhysics physics;
    IPhysics* previous = GetIPhysics();
    SetIPhysics(&physics);
    for (int type = 0; type <= 9; ++type)
        for (bool randomDirection : {false, true})
        {
            if (type == ShapeModule::kMesh)
                continue;
            SCOPED_TRACE(testing::Message() << "type " << type << (randomDirection ? " random" : ""));
            ParticleSystem* system = Make();
            system->GetGameObject().QueryTransform()->SetLocalScale(Vector3f(2.0f, 1.0f, 1.0f));
            system->GetEmissionModule().rate.SetScalar(40.0f);
            InitialModule& initial = system->GetInitialModule();
            initial.startLifetime.SetScalar(1.5f);
            initial.startSpeed.SetScalar(3.0f);
            initial.startSize.SetScalar(0.1f);
            initial.gravityModifier = 0.3f;
            ShapeModule& shape = system->GetShapeModule();
            shape.type = type;
            shape.radius = 0.5f;
            shape.angle = 40.0f;
            shape.length = 2.0f;
            shape.boxX = 1.0f;
            shape.boxY = 2.0f;
            shape.boxZ = 0.5f;
            shape.randomDirection = randomDirection;
            VelocityModule& velocity = system->GetVelocityModule();
            velocity.enabled = true;
            velocity.x.minMaxState = kMMCCurve;
            velocity.x.maxCurve = AnimationCurve();
            velocity.x.maxCurve.AddKey(Keyframe(0.0f, -2.0f, 0.0f, 0.0f));
            velocity.x.maxCurve.AddKey(Keyframe(0.4f, 3.0f, 0.0f, 0.0f));
            velocity.x.maxCurve.AddKey(Keyframe(1.0f, -1.0f, 0.0f, 0.0f));
            velocity.x.isOptimized = velocity.x.BuildOptimizedForm();
            velocity.y.SetScalar(0.5f);
            velocity.z.SetScalar(0.0f);
            ForceModule& force = system->GetForceModule();
            force.enabled = true;
            force.x.SetScalar(0.0f);
            force.y.SetScalar(2.0f);
            force.z.SetScalar(-4.0f);
            system->ComputeProceduralSupport();
            ASSERT_TRUE(system->CanSimulateProcedurally());
            system->Play();
            size_t checked = 0;
            for (int frame = 0; frame < 60; ++frame)
            {
                system->UpdateFrame(0.05f, false, false, 0);
                const ParticleRuntimeState& state = system->GetState();
                const ParticleBuffer& ps = system->GetParticles();
                for (size_t i = 0; i < ps.GetParticleCount(); ++i, ++checked)
                    for (int k = 0; k < 3; ++k)
                    {
                        ASSERT_GE(ps.position[i][k], state.boundsMin[k]) << "axis " << k;
                        ASSERT_LE(ps.position[i][k], state.boundsMax[k]) << "axis " << k;
                    }
            }
            EXPECT_GT(checked, 1000u);
        }
    SetIPhysics(previous);
}

// The size margin grows with the largest start size and the size modules' largest factors.
TEST_F(ParticleSystems, BoundsMarginFollowsTheSizeModules)
{
    ParticleSystem* system = Make();
    system->GetExternalForcesModule().enabled = true;  // the exact box of the positions
    system->ComputeProceduralSupport();
    system->GetInitialModule().startSize.SetScalar(2.0f);
    system->GetSizeModule().enabled = true;
    system->GetSizeModule().curve.SetScalar(3.0f);
    system->GetSizeBySpeedModule().enabled = true;
    system->GetSizeBySpeedModule().curve.SetScalar(0.5f);
    ParticleBuffer& ps = system->GetParticles();
    ps.SetParticleCount(1);
    ps.position[0] = Vector3f(1.0f, 2.0f, 3.0f);
    system->ComputeBounds();
    const float b = 2.0f * 0.71f * 3.0f * 0.5f;
    EXPECT_FLOAT_EQ(system->GetState().boundsMin.x, 1.0f - b);
    EXPECT_FLOAT_EQ(system->GetState().boundsMax.z, 3.0f + b);
}

TEST_F(ParticleSystems, AFrameWithoutTimeSchedulesNothing)
{
    ParticleSystem* system = Make();
    system->Play();
    ParticleSystem::BeginUpdateAll(0.0f);
    ParticleSystem::EndUpdateAll();
    EXPECT_EQ(system->GetState().cycleTime, 0.0f);
    EXPECT_EQ(system->GetParticleCount(), 0u);
}

TEST_F(ParticleSystems, MediumSystemsShareTheBudget)
{
    ParticleSystem* a = Colliding(10, 1);
    ParticleSystem* b = Colliding(50, 1);
    ParticleSystem* c = Colliding(100, 1);
    ParticleSystem* high = Colliding(70, 0);
    ParticleSystem::DistributeRaycastBudget(100);
    EXPECT_EQ(a->raycastBudget, 10);
    EXPECT_EQ(b->raycastBudget, 50);
    EXPECT_EQ(c->raycastBudget, 40);
    EXPECT_EQ(high->raycastBudget, 70);
}

TEST_F(ParticleSystems, ALoneLowQualitySystemGetsBudgetEveryFifthFrame)
{
    ParticleSystem* system = Colliding(30, 2);
    std::vector<int> budgets;
    for (int frame = 0; frame < 10; ++frame)
    {
        ParticleSystem::DistributeRaycastBudget(100);
        budgets.push_back(system->raycastBudget);
    }
    EXPECT_EQ(budgets, (std::vector<int>{0, 0, 0, 0, 30, 0, 0, 0, 0, 30}));
}

// Dying particles of a parent fire the death sub-emitter's burst at time 0: the requests queued
// in the job are emitted on the main thread, and the sub-system is kept alive without emitting on
// its own. Without the frame pass (directly on the main thread) they land in its pending buffer.
TEST_F(ParticleSystems, DeathSubEmittersReceiveTheirBursts)
{
    for (bool framePass : {true, false})
    {
        SCOPED_TRACE(framePass ? "frame pass" : "direct");
        ParticleSystem* parent = Make();
        ParticleSystem* sub = Make();
        sub->GetEmissionModule().rate.SetScalar(0.0f);
        sub->GetEmissionModule().m_BurstCount = 1;
        sub->GetEmissionModule().count[0] = 5;
        sub->GetInitialModule().startLifetime.SetScalar(10.0f);
        parent->GetEmissionModule().rate.SetScalar(100.0f);
        parent->GetInitialModule().startLifetime.SetScalar(0.05f);
        parent->GetSubModule().enabled = true;
        parent->GetSubModule().subEmitterDeath = PPtr<ParticleSystem>(sub);
        parent->Play();
        for (int frame = 0; frame < 10; ++frame)
        {
            if (framePass)
            {
                ParticleSystem::BeginUpdateAll(1.0f / 60.0f);
                ParticleSystem::EndUpdateAll();
            }
            else
                parent->UpdateFrame(1.0f / 60.0f, false, false, 0);
        }
        EXPECT_TRUE(sub->GetState().isSubEmitter);
        EXPECT_TRUE(sub->GetState().stopEmitting);
        EXPECT_TRUE(sub->IsAlive());
        sub->MergePending();
        EXPECT_GT(sub->GetParticleCount(), 0u);
        EXPECT_EQ(sub->GetParticleCount() % 5, 0u);
        sub->GetState().playing = false;
        sub->Play();
        EXPECT_FALSE(sub->GetState().playing);  // a sub-emitter ignores Play
        parent->GetState().stopEmitting = true;
        parent->Clear(false);
        sub->GetState().stopEmitting = true;
        sub->Clear(false);
    }
}

// A one-shot system run by the per-frame pass, inline and on three workers: both give the same
// particles, and once the last one died the system leaves the list and is no longer alive.
TEST_F(ParticleSystems, AFinishedOneShotSystemLeavesTheList)
{
    JobScheduler workers(3);
    std::vector<std::vector<Vector3f>> runs;
    for (JobScheduler* scheduler : {(JobScheduler*)nullptr, &workers})
    {
        ParticleSystem::SetJobSchedulerOverride(scheduler);
        ParticleSystem* system = Make();
        system->GetSettings().looping = false;
        system->GetSettings().lengthInSec = 0.2f;
        system->GetEmissionModule().rate.SetScalar(100.0f);
        system->GetInitialModule().startLifetime.SetScalar(0.3f);
        system->Play();
        std::vector<Vector3f> positions;
        int frames = 0;
        while (system->GetActiveIndex() >= 0 && frames < 100)
        {
            ParticleSystem::BeginUpdateAll(1.0f / 60.0f);
            ParticleSystem::EndUpdateAll();
            for (size_t i = 0; i < system->GetParticleCount(); ++i)
                positions.push_back(system->GetParticles().position[i]);
            ++frames;
        }
        EXPECT_LT(frames, 100);
        EXPECT_FALSE(system->IsAlive());
        EXPECT_FALSE(positions.empty());
        runs.push_back(positions);
    }
    EXPECT_EQ(runs[0], runs[1]);
}
}  // namespace

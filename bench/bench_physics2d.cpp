// The 2D physics components against the Box2D world they stand on.
//
// Bodies: 500 unit boxes in a 25 x 20 grid of touching columns (about 2,000 contacts with the
// neighbours and the ground) settling on a static ground box for 600 steps of 0.02; one run each,
// reported per step.
//   BM_EngineBodies2D      Rigidbody2D and BoxCollider2D components, Physics2DManager::FixedUpdate
//                          (the step, the pose write-back and the contact reports)
//   BM_BareBox2DBodies     the same bodies in a bare b2World, b2World::Step alone (the baseline;
//                          goal: the engine within 1.3x)
//
// Queries: 100 static boxes on a 10 x 10 grid at z from 0 to 9, a camera ray from z -10 along +z
// through each in turn.
//   BM_RayIntersectionNonAlloc  Physics2DQueries::GetRayIntersectionNonAlloc, reported per call
#include <benchmark/benchmark.h>

#include <vector>

#include <box2d/box2d.h>

#include "core/EngineRuntime.h"
#include "core/GameManager.h"
#include "core/GameObject.h"
#include "core/Transform.h"
#include "foundation/math/Ray.h"
#include "physics2d/Collider2D.h"
#include "physics2d/Physics2DQueries.h"
#include "physics2d/Physics2DSettings.h"
#include "player/GameObjectUtility.h"
#include "player/TimeManager.h"

namespace
{
constexpr int kColumns = 25;
constexpr int kRows = 20;
constexpr int kSteps = 600;
constexpr float kStep = 0.02f;

b2Vec2 BoxPosition(int i)
{
    return b2Vec2((i % kColumns) * 1.0f - kColumns / 2, 0.5f + (i / kColumns) * 1.0f);
}

void EnsureSteppedRuntime()
{
    static bool started = [] {
        StartEngineRuntime();
        return true;
    }();
    (void)started;
    if (GetTimeManagerPtr() == nullptr)
    {
        TimeManager* time = static_cast<TimeManager*>(CreateObjectOfClass(TimeManager::kClassID, 0, kMemManager, kCreateObjectDefault));
        time->ResetDefaults();
        SetManagerAt(kTimeManager, time);
    }
    GetTimeManager().SetFixedDeltaTime(kStep);
}

Quarn::GameObject* MakeBox(const Vector3f& position, const char* components2)
{
    std::vector<const char*> components = {"Transform", "BoxCollider2D"};
    if (components2 != nullptr)
        components.push_back(components2);
    Quarn::GameObject* gameObject = CreateGameObjectWithComponentsAndFlags("box", false, 0, components);
    gameObject->QueryTransform()->SetPosition(position);
    gameObject->Activate();
    return gameObject;
}

// `count` boxes dropped in rows of kColumns onto a ground box, stepped kSteps times.
void EngineBodies2D(benchmark::State& state, int count)
{
    EnsureSteppedRuntime();
    std::vector<Quarn::GameObject*> made;
    Quarn::GameObject* ground = MakeBox(Vector3f(0, -0.5f, 0), nullptr);
    static_cast<BoxCollider2D*>(Quarn::FindComponentOfClass(*ground, kBoxCollider2DClassID))->SetSize(Vector2f(100, 1));
    made.push_back(ground);
    for (int i = 0; i < count; ++i)
    {
        const b2Vec2 p = BoxPosition(i);
        made.push_back(MakeBox(Vector3f(p.x, p.y, 0), "Rigidbody2D"));
    }
    for (auto _ : state)
        for (int step = 0; step < kSteps; ++step)
            GetPhysics2DManager()->FixedUpdate();
    state.counters["contacts"] = GetPhysics2DWorld()->GetContactCount();
    state.counters["seconds_per_step"] =
        benchmark::Counter(kSteps, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    for (Quarn::GameObject* gameObject : made)
        DestroyObjectImmediate(gameObject);
}
void BM_EngineBodies2D(benchmark::State& state)
{
    EngineBodies2D(state, kColumns * kRows);
}
BENCHMARK(BM_EngineBodies2D)->Unit(benchmark::kMillisecond)->Iterations(1);

void BareBox2DBodies(benchmark::State& state, int count)
{
    b2World world(b2Vec2(0, -9.81f));
    b2BodyDef groundDefinition;
    groundDefinition.position = b2Vec2(0, -0.5f);
    b2PolygonShape groundShape;
    groundShape.SetAsBox(50, 0.5f);
    world.CreateBody(&groundDefinition)->CreateFixture(&groundShape, 1);
    b2PolygonShape box;
    box.SetAsBox(0.5f, 0.5f);
    for (int i = 0; i < count; ++i)
    {
        b2BodyDef definition;
        definition.type = b2_dynamicBody;
        definition.position = BoxPosition(i);
        definition.angularDamping = 0.05f;
        b2FixtureDef fixture;
        fixture.shape = &box;
        fixture.density = 1;
        fixture.friction = 0.4f;
        world.CreateBody(&definition)->CreateFixture(&fixture);
    }
    for (auto _ : state)
        for (int step = 0; step < kSteps; ++step)
            world.Step(kStep, 8, 3);
    state.counters["contacts"] = world.GetContactCount();
    state.counters["seconds_per_step"] =
        benchmark::Counter(kSteps, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
void BM_BareBox2DBodies(benchmark::State& state)
{
    BareBox2DBodies(state, kColumns * kRows);
}
BENCHMARK(BM_BareBox2DBodies)->Unit(benchmark::kMillisecond)->Iterations(1);

// The same pair at 10, 100 and 1,000 boxes (bench/peers/scaling.py: the cost per body as the
// world grows).
void BM_EngineBodies2DScaling(benchmark::State& state)
{
    EngineBodies2D(state, (int)state.range(0));
}
BENCHMARK(BM_EngineBodies2DScaling)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_BareBox2DBodiesScaling(benchmark::State& state)
{
    BareBox2DBodies(state, (int)state.range(0));
}
BENCHMARK(BM_BareBox2DBodiesScaling)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_RayIntersectionNonAlloc(benchmark::State& state)
{
    EnsureSteppedRuntime();
    std::vector<Quarn::GameObject*> made;
    for (int i = 0; i < 100; ++i)
        made.push_back(MakeBox(Vector3f((i % 10) * 2.0f, (i / 10) * 2.0f, (float)(i % 10)), nullptr));
    RaycastHit2D hits[4];
    int i = 0;
    int found = 0;
    for (auto _ : state)
    {
        const Ray ray(Vector3f((i % 10) * 2.0f, ((i / 10) % 10) * 2.0f, -10), Vector3f(0, 0, 1));
        found += Physics2DQueries::GetRayIntersectionNonAlloc(ray, 100, -1, hits, 4);
        ++i;
    }
    benchmark::DoNotOptimize(found);
    for (Quarn::GameObject* gameObject : made)
        DestroyObjectImmediate(gameObject);
}
BENCHMARK(BM_RayIntersectionNonAlloc)->Unit(benchmark::kMicrosecond);
}  // namespace

BENCHMARK_MAIN();

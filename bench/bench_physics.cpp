// Closest-hit ray casts of the physics components against the physics library they stand on.
//
// The scene: 256 unit boxes on a 16 x 16 grid (2 apart) and a 2,000-triangle mesh (a 40 x 25 grid
// of quads) below them, as box colliders and a mesh collider on static actors. 10,000 rays from
// above in fixed pseudo-random directions, 200 long.
//   BM_EngineRaycast      PhysicsManager::Raycast per ray (what scripts and the UI kits call)
//   BM_BareBulletRayTest  the same rays through a bare Bullet collision world's rayTest with the
//                         same shapes (the baseline; goal: the engine within 1.5x)
//   BM_RaycastSeparate    IRaycast::Raycast per segment (what a caller without the batch does)
//   BM_RaycastBatch       the same segments as one IRaycast::RaycastBatch (must beat the above)
//
// Rigid bodies: 1,000 unit boxes (a 10 x 10 x 10 grid, 1.5 apart, from y 1) settling on a static
// floor for 600 steps of 0.02; one run each, reported per step.
//   BM_EngineBodiesSettle      Rigidbody components over the physics layer, with the pose
//                              write-back and the reports (PhysicsManager::FixedUpdate)
//   BM_BareBulletBodiesSettle  the same bodies in a bare Bullet dynamics world (the baseline; goal:
//                              the engine within 1.15x)
//
// Joints: a chain of 100 bars (1 x 0.2 x 0.2, 1 kg) along x, each hinged about z at its left end to
// the one before it and the first to the world, swinging down under gravity for 600 steps of 0.02;
// one run each, reported per step.
//   BM_EngineHingeChain      HingeJoint components over the layer's joints (PhysicsManager::FixedUpdate)
//   BM_BareBulletHingeChain  the same bodies and btGeneric6DofSpring2Constraint hinges in a bare
//                            Bullet dynamics world (the baseline; goal: the engine within 1.2x)
//
// Character controller: a capsule (radius 0.5, height 2) walking on a floor among 64 boxes on an
// 8 x 8 grid (3 apart, 0.2 high steps and 2 high blocks in turn), each move 0.1 sideways and 0.05
// down, turning every 100 moves; reported per move.
//   BM_ControllerMove  CharacterController::Move (the layer's collide-and-slide, the hit dispatch
//                      and the Transform's move)
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include "bench/BenchEngineSupport.h"
#include "core/EngineRuntime.h"
#include "core/GameObject.h"
#include "core/Transform.h"
#include "foundation/math/Ray.h"
#include "physics/PhysicsManager.h"
#include "physics/Rigidbody.h"
#include "physics/character/CharacterController.h"
#include "physics/joints/HingeJoint.h"
#include "player/TimeManager.h"
#include "physics/colliders/MeshCollider.h"
#include "physics/colliders/PrimitiveColliders.h"
#include "player/GameObjectUtility.h"
#include "player/ModuleInterfaces.h"
#include "render/mesh/Mesh.h"

namespace
{
constexpr int kRayCount = 10000;
constexpr float kRayLength = 200;

struct Grid
{
    std::vector<Vector3f> vertices;
    std::vector<uint32_t> indices;
};

// 40 x 25 quads (2,000 triangles) at height -1, 1.5 apart, centred on the box grid.
Grid MakeGrid()
{
    Grid grid;
    const int columns = 40, rows = 25;
    for (int z = 0; z <= rows; ++z)
        for (int x = 0; x <= columns; ++x)
            grid.vertices.push_back(Vector3f(-30 + x * 1.5f, -1 + 0.25f * std::sin(x * 0.7f + z), -20 + z * 1.6f));
    for (int z = 0; z < rows; ++z)
        for (int x = 0; x < columns; ++x)
        {
            const uint32_t a = z * (columns + 1) + x, b = a + 1, c = a + columns + 1, d = c + 1;
            grid.indices.insert(grid.indices.end(), {a, c, b, b, c, d});
        }
    return grid;
}

Vector3f BoxPosition(int i)
{
    return Vector3f(-16 + (i % 16) * 2.0f, 0, -16 + (i / 16) * 2.0f);
}

// Rays from above the scene, aimed down at fixed pseudo-random points.
std::vector<Ray> MakeRays()
{
    std::vector<Ray> rays;
    uint32_t state = 12345;
    auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) * (1.0f / 16777216.0f);
    };
    for (int i = 0; i < kRayCount; ++i)
    {
        const Vector3f origin(-25 + 50 * next(), 20, -20 + 40 * next());
        const Vector3f target(-30 + 60 * next(), -1, -20 + 40 * next());
        Vector3f d = target - origin;
        const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        rays.push_back(Ray(origin, d / length));
    }
    return rays;
}

struct EngineScene
{
    std::vector<Ray> rays = MakeRays();
    std::vector<RaycastSegment> segments;
    Grid grid = MakeGrid();

    EngineScene()
    {
        StartBenchRuntimeWithMessages();
        for (int i = 0; i < 256; ++i)
        {
            Quarn::GameObject* box = CreateGameObjectWithComponents("box", {"Transform", "BoxCollider"});
            box->QueryTransform()->SetPosition(BoxPosition(i));
            static_cast<BoxCollider*>(Quarn::FindComponentOfClass(*box, BoxCollider::kClassID))->SetSize(Vector3f(1, 1, 1));
        }
        Mesh* mesh = static_cast<Mesh*>(CreateObjectOfClass(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        mesh->SetVertices(grid.vertices.data(), grid.vertices.size());
        mesh->SetIndices(grid.indices.data(), grid.indices.size(), 0, kPrimitiveTriangles);
        Quarn::GameObject* ground = CreateGameObjectWithComponents("ground", {"Transform", "MeshCollider"});
        static_cast<MeshCollider*>(Quarn::FindComponentOfClass(*ground, MeshCollider::kClassID))->SetSharedMesh(PPtr<Mesh>(mesh));
        for (const Ray& ray : rays)
            segments.push_back(RaycastSegment{0, ray.origin, ray.origin + ray.direction * kRayLength});
    }
};

EngineScene& Scene()
{
    static EngineScene scene;
    return scene;
}

struct BareBulletWorld
{
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btCollisionWorld world{&dispatcher, &broadphase, &configuration};
    btBoxShape box{btVector3(0.5f, 0.5f, 0.5f)};
    btTriangleIndexVertexArray* array;
    btBvhTriangleMeshShape* mesh;
    std::vector<btCollisionObject*> objects;

    BareBulletWorld(const Grid& grid)
    {
        for (int i = 0; i < 256; ++i)
        {
            btCollisionObject* object = new btCollisionObject();
            object->setCollisionShape(&box);
            const Vector3f p = BoxPosition(i);
            object->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z)));
            world.addCollisionObject(object);
            objects.push_back(object);
        }
        array = new btTriangleIndexVertexArray((int)grid.indices.size() / 3, (int*)grid.indices.data(), 12,
                                               (int)grid.vertices.size(), (btScalar*)grid.vertices.data(), 12);
        mesh = new btBvhTriangleMeshShape(array, true, true);
        btCollisionObject* ground = new btCollisionObject();
        ground->setCollisionShape(mesh);
        world.addCollisionObject(ground);
        objects.push_back(ground);
        world.updateAabbs();
    }

    ~BareBulletWorld()
    {
        for (btCollisionObject* object : objects)
        {
            world.removeCollisionObject(object);
            delete object;
        }
        delete mesh;
        delete array;
    }
};

void BM_EngineRaycast(benchmark::State& state)
{
    EngineScene& scene = Scene();
    int hits = 0;
    for (auto _ : state)
    {
        hits = 0;
        RaycastHit hit;
        for (const Ray& ray : scene.rays)
            hits += PhysicsManager::Raycast(ray, kRayLength, hit, -1);
        benchmark::DoNotOptimize(hits);
    }
    state.counters["hits"] = hits;
    state.SetItemsProcessed(state.iterations() * kRayCount);
}
BENCHMARK(BM_EngineRaycast)->Unit(benchmark::kMillisecond);

void BM_BareBulletRayTest(benchmark::State& state)
{
    EngineScene& scene = Scene();
    BareBulletWorld bullet(scene.grid);
    int hits = 0;
    for (auto _ : state)
    {
        hits = 0;
        for (const Ray& ray : scene.rays)
        {
            const btVector3 from(ray.origin.x, ray.origin.y, ray.origin.z);
            const Vector3f end = ray.origin + ray.direction * kRayLength;
            const btVector3 to(end.x, end.y, end.z);
            btCollisionWorld::ClosestRayResultCallback callback(from, to);
            bullet.world.rayTest(from, to, callback);
            hits += callback.hasHit();
        }
        benchmark::DoNotOptimize(hits);
    }
    state.counters["hits"] = hits;
    state.SetItemsProcessed(state.iterations() * kRayCount);
}
BENCHMARK(BM_BareBulletRayTest)->Unit(benchmark::kMillisecond);

void BM_RaycastSeparate(benchmark::State& state)
{
    EngineScene& scene = Scene();
    IRaycast* raycast = GetIRaycast();
    int hits = 0;
    for (auto _ : state)
    {
        hits = 0;
        RaycastSegmentHit hit;
        for (const Ray& ray : scene.rays)
            hits += raycast->Raycast(ray.origin, ray.direction, kRayLength, -1, hit);
        benchmark::DoNotOptimize(hits);
    }
    state.counters["hits"] = hits;
    state.SetItemsProcessed(state.iterations() * kRayCount);
}
BENCHMARK(BM_RaycastSeparate)->Unit(benchmark::kMillisecond);

void BM_RaycastBatch(benchmark::State& state)
{
    EngineScene& scene = Scene();
    IRaycast* raycast = GetIRaycast();
    std::vector<RaycastSegmentHit> hits;
    hits.reserve(kRayCount);
    for (auto _ : state)
    {
        hits.clear();
        raycast->RaycastBatch(scene.segments.data(), (int)scene.segments.size(), hits, -1, false);
        benchmark::DoNotOptimize(hits.data());
    }
    state.counters["hits"] = (double)hits.size();
    state.SetItemsProcessed(state.iterations() * kRayCount);
}
BENCHMARK(BM_RaycastBatch)->Unit(benchmark::kMillisecond);
constexpr int kBodyCount = 1000;
constexpr int kSettleSteps = 600;
constexpr float kStep = 0.02f;

Vector3f BodyPosition(int i)
{
    return Vector3f(1000 + (i % 10) * 1.5f, 1 + ((i / 10) % 10) * 1.5f, (i / 100) * 1.5f);
}

// The runtime with a time manager stepping kStep.
void EnsureSteppedRuntime()
{
    StartBenchRuntimeWithMessages();
    if (GetTimeManagerPtr() == nullptr)
    {
        TimeManager* time = static_cast<TimeManager*>(CreateObjectOfClass(TimeManager::kClassID, 0, kMemManager, kCreateObjectDefault));
        time->ResetDefaults();
        SetManagerAt(kTimeManager, time);
    }
    GetTimeManager().SetFixedDeltaTime(kStep);
}

// `count` unit boxes in layers of 10 x 10 over a floor box, stepped kSettleSteps times.
void EngineBodiesSettle(benchmark::State& state, int count)
{
    EnsureSteppedRuntime();
    std::vector<Quarn::GameObject*> made;
    Quarn::GameObject* floor = CreateGameObjectWithComponents("floor", {"Transform", "BoxCollider"});
    floor->QueryTransform()->SetPosition(Vector3f(1007, -0.5f, 7));
    static_cast<BoxCollider*>(Quarn::FindComponentOfClass(*floor, BoxCollider::kClassID))->SetSize(Vector3f(100, 1, 100));
    made.push_back(floor);
    for (int i = 0; i < count; ++i)
    {
        Quarn::GameObject* box = CreateGameObjectWithComponents("body", {"Transform", "BoxCollider", "Rigidbody"});
        box->QueryTransform()->SetPosition(BodyPosition(i));
        made.push_back(box);
    }
    for (auto _ : state)
        for (int step = 0; step < kSettleSteps; ++step)
            PhysicsManager::FixedUpdate();
    state.counters["seconds_per_step"] = benchmark::Counter(kSettleSteps, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    for (Quarn::GameObject* gameObject : made)
        DestroyObjectImmediate(gameObject);
}
void BM_EngineBodiesSettle(benchmark::State& state)
{
    EngineBodiesSettle(state, kBodyCount);
}
BENCHMARK(BM_EngineBodiesSettle)->Unit(benchmark::kMillisecond)->Iterations(1);

// A bare Bullet dynamics world with the engine's gravity and the manager's 6 solver iterations.
struct BareWorld
{
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};

    BareWorld()
    {
        world.setGravity(btVector3(0, -9.81f, 0));
        world.getSolverInfo().m_numIterations = 6;
    }

    void Step(benchmark::State& state)
    {
        for (auto _ : state)
            for (int step = 0; step < kSettleSteps; ++step)
                world.stepSimulation(kStep, 0);
        state.counters["seconds_per_step"] =
            benchmark::Counter(kSettleSteps, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    }
};

void BareBulletBodiesSettle(benchmark::State& state, int count)
{
    BareWorld bare;
    btDiscreteDynamicsWorld& world = bare.world;
    // The engine's bodies: its default sleep velocities, the friction of our layer's static shapes
    // and bodies.
    btBoxShape floorShape(btVector3(50, 0.5f, 50));
    floorShape.setMargin(0.04f);
    btRigidBody floor(0, nullptr, &floorShape);
    floor.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(1007, -0.5f, 7)));
    floor.setFriction(0.5f);  // what a static shape of our layer has
    world.addRigidBody(&floor);
    btBoxShape boxShape(btVector3(0.5f, 0.5f, 0.5f));
    btVector3 inertia;
    boxShape.calculateLocalInertia(1, inertia);
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    for (int i = 0; i < count; ++i)
    {
        bodies.push_back(std::make_unique<btRigidBody>(1, nullptr, &boxShape, inertia));
        const Vector3f p = BodyPosition(i);
        bodies.back()->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z)));
        bodies.back()->setDamping(0, 0.05f);
        bodies.back()->setSleepingThresholds(0.15f, 0.14f);
        bodies.back()->setFriction(0.6f);
        world.addRigidBody(bodies.back().get());
    }
    bare.Step(state);
    for (auto& body : bodies)
        world.removeRigidBody(body.get());
    world.removeRigidBody(&floor);
}
void BM_BareBulletBodiesSettle(benchmark::State& state)
{
    BareBulletBodiesSettle(state, kBodyCount);
}
BENCHMARK(BM_BareBulletBodiesSettle)->Unit(benchmark::kMillisecond)->Iterations(1);

// The same pair at 10, 100 and 1,000 bodies (bench/peers/scaling.py: the cost per body as the
// world grows).
void BM_EngineBodiesSettleScaling(benchmark::State& state)
{
    EngineBodiesSettle(state, (int)state.range(0));
}
BENCHMARK(BM_EngineBodiesSettleScaling)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_BareBulletBodiesSettleScaling(benchmark::State& state)
{
    BareBulletBodiesSettle(state, (int)state.range(0));
}
BENCHMARK(BM_BareBulletBodiesSettleScaling)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);

constexpr int kChainLength = 100;

void BM_EngineHingeChain(benchmark::State& state)
{
    EnsureSteppedRuntime();
    std::vector<Quarn::GameObject*> made;
    Rigidbody* previous = nullptr;
    for (int i = 0; i < kChainLength; ++i)
    {
        Quarn::GameObject* bar = CreateGameObjectWithComponents("bar", {"Transform", "BoxCollider", "Rigidbody", "HingeJoint"});
        bar->QueryTransform()->SetPosition(Vector3f(2000 + i + 0.5f, 0, 0));
        static_cast<BoxCollider*>(Quarn::FindComponentOfClass(*bar, BoxCollider::kClassID))->SetSize(Vector3f(1, 0.2f, 0.2f));
        auto* hinge = static_cast<Quarn::HingeJoint*>(Quarn::FindComponentOfClass(*bar, Quarn::HingeJoint::kClassID));
        hinge->SetConnectedBody(previous);
        hinge->SetAnchor(Vector3f(-0.5f, 0, 0));
        hinge->SetAxis(Vector3f(0, 0, 1));
        hinge->ReleaseJoint();
        hinge->Create();
        previous = static_cast<Rigidbody*>(Quarn::FindComponentOfClass(*bar, Rigidbody::kClassID));
        made.push_back(bar);
    }
    for (auto _ : state)
        for (int step = 0; step < kSettleSteps; ++step)
            PhysicsManager::FixedUpdate();
    state.counters["seconds_per_step"] = benchmark::Counter(kSettleSteps, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    for (auto it = made.rbegin(); it != made.rend(); ++it)
        DestroyObjectImmediate(*it);
}
BENCHMARK(BM_EngineHingeChain)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_BareBulletHingeChain(benchmark::State& state)
{
    BareWorld bare;
    btDiscreteDynamicsWorld& world = bare.world;
    btBoxShape barShape(btVector3(0.5f, 0.1f, 0.1f));
    btVector3 inertia;
    barShape.calculateLocalInertia(1, inertia);
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    std::vector<std::unique_ptr<btGeneric6DofSpring2Constraint>> hinges;
    btRigidBody ground(0, nullptr, nullptr);
    // The joint frame: x along the hinge axis (z), y along x.
    const btMatrix3x3 basis(0, 1, 0, 0, 0, 1, 1, 0, 0);
    for (int i = 0; i < kChainLength; ++i)
    {
        bodies.push_back(std::make_unique<btRigidBody>(1, nullptr, &barShape, inertia));
        bodies.back()->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(2000 + i + 0.5f, 0, 0)));
        bodies.back()->setDamping(0, 0.05f);
        bodies.back()->setSleepingThresholds(0.15f, 0.14f);
        world.addRigidBody(bodies.back().get());
        btRigidBody& other = i == 0 ? ground : *bodies[i - 1];
        const btVector3 otherAnchor = i == 0 ? btVector3(2000, 0, 0) : btVector3(0.5f, 0, 0);
        hinges.push_back(std::make_unique<btGeneric6DofSpring2Constraint>(
            *bodies.back(), other, btTransform(basis, btVector3(-0.5f, 0, 0)), btTransform(basis, otherAnchor), RO_XYZ));
        btGeneric6DofSpring2Constraint& hinge = *hinges.back();
        hinge.setLinearLowerLimit(btVector3(0, 0, 0));
        hinge.setLinearUpperLimit(btVector3(0, 0, 0));
        hinge.setAngularLowerLimit(btVector3(1, 0, 0));
        hinge.setAngularUpperLimit(btVector3(-1, 0, 0));
        world.addConstraint(&hinge, true);
    }
    bare.Step(state);
    for (auto& hinge : hinges)
        world.removeConstraint(hinge.get());
    for (auto& body : bodies)
        world.removeRigidBody(body.get());
}
BENCHMARK(BM_BareBulletHingeChain)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ControllerMove(benchmark::State& state)
{
    EnsureSteppedRuntime();
    std::vector<Quarn::GameObject*> made;
    auto box = [&](const Vector3f& at, const Vector3f& size) {
        Quarn::GameObject* gameObject = CreateGameObjectWithComponents("box", {"Transform", "BoxCollider"});
        gameObject->QueryTransform()->SetPosition(at);
        static_cast<BoxCollider*>(Quarn::FindComponentOfClass(*gameObject, BoxCollider::kClassID))->SetSize(size);
        made.push_back(gameObject);
    };
    const Vector3f origin(-3000, 0, 0);
    box(origin + Vector3f(0, -0.5f, 0), Vector3f(60, 1, 60));
    for (int i = 0; i < 64; ++i)
    {
        const float height = i % 2 == 0 ? 0.2f : 2.0f;
        box(origin + Vector3f((i % 8 - 3.5f) * 3, height * 0.5f, (i / 8 - 3.5f) * 3), Vector3f(1, height, 1));
    }
    Quarn::GameObject* walker = CreateGameObjectWithComponents("walker", {"Transform", "CharacterController"});
    made.push_back(walker);
    walker->QueryTransform()->SetPosition(origin + Vector3f(-1.5f, 1.1f, -1.5f));
    auto* controller = static_cast<CharacterController*>(Quarn::FindComponentOfClass(*walker, CharacterController::kClassID));
    controller->SetRadius(0.5f);
    controller->SetHeight(2);
    const Vector3f directions[] = {Vector3f(0.1f, -0.05f, 0.03f), Vector3f(-0.03f, -0.05f, 0.1f),
                                   Vector3f(-0.1f, -0.05f, -0.03f), Vector3f(0.03f, -0.05f, -0.1f)};
    int moves = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(controller->Move(directions[(moves / 100) % 4]));
        ++moves;
    }
    state.SetItemsProcessed(moves);
    for (auto it = made.rbegin(); it != made.rend(); ++it)
        DestroyObjectImmediate(*it);
}
BENCHMARK(BM_ControllerMove)->Unit(benchmark::kMicrosecond);
}  // namespace

BENCHMARK_MAIN();

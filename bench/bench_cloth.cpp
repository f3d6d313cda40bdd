// A 32 x 32 cloth (33 x 33 nodes, 1 apart in the xz plane) hung at two corners from static boxes,
// falling under gravity for 300 steps of 1/60; one run each, reported per step.
//   BM_LayerClothStep       the physics layer's cloth (NxScene::simulate with the layer's
//                           post-step pass: attachments, the copy into the receive buffers)
//   BM_BareBulletClothStep  the same mesh as a bare Bullet soft body in a soft-rigid world, the
//                           two corners pinned (the baseline; goal: the layer within 1.2x)
// And 8 skinned cloths of 1,000 vertices (SkinnedCloth components, each on its own skinned mesh
// renderer's grid), one frame's cloth step each iteration: the vertex exchange the renderer's
// cloth pass makes, then PhysicsManager::ClothStep (one job per cloth scene, the write-back into
// the exchanged buffer), on a scheduler of 0 and of 3 workers:
//   BM_SkinnedClothStep/0, BM_SkinnedClothStep/3
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include <BulletSoftBody/btDefaultSoftBodySolver.h>
#include <BulletSoftBody/btSoftBodyHelpers.h>
#include <BulletSoftBody/btSoftBodyRigidBodyCollisionConfiguration.h>
#include <BulletSoftBody/btSoftRigidDynamicsWorld.h>
#include <btBulletDynamicsCommon.h>

#include "bench/BenchEngineSupport.h"
#include "core/EngineRuntime.h"
#include "core/GameObject.h"
#include "foundation/JobScheduler.h"
#include "physics/PhysicsManager.h"
#include "physics/cloth/SkinnedCloth.h"
#include "platform/physics/PhysicsLibrary.h"
#include "platform/physics/testsupport/LayerTestSupport.h"
#include "player/GameObjectUtility.h"
#include "player/TimeManager.h"
#include "render/mesh/Mesh.h"
#include "render/mesh/SkinnedMeshRenderer.h"

namespace
{
// Quads along one side, so a row has 33 nodes and the sheet 33 * 33 = 1089 nodes and 2 * 32 * 32 =
// 2048 triangles.
constexpr int kQuads = 32;
constexpr int kSteps = 300;

// One mesh with its triangle list in two widths: 16-bit for the layer's cooking, int for Bullet's
// helper. Both lists are filled in the same order, so the two benchmarks simulate the same
// triangles. The highest node index, 1088, fits in 16 bits.
struct Sheet
{
    std::vector<float> points;
    std::vector<NxU16> triangles;
    std::vector<int> wide;
    Sheet()
    {
        // Node r * 33 + c lies at (c, 10, r). The corners that both benchmarks hold are therefore
        // node 0 at (0, 10, 0) and node 32 at (32, 10, 0).
        for (int r = 0; r <= kQuads; ++r)
            for (int c = 0; c <= kQuads; ++c)
                points.insert(points.end(), {(float)c, 10.0f, (float)r});
        for (int r = 0; r < kQuads; ++r)
            for (int c = 0; c < kQuads; ++c)
            {
                // For r = 1, c = 2: a = 35, b = 36, d = 68, e = 69, which gives the triangles (35,
                // 68, 36) and (36, 68, 69).
                const int a = r * (kQuads + 1) + c, b = a + 1, d = a + kQuads + 1, e = d + 1;
                for (int i : {a, d, b, b, d, e})
                {
                    triangles.push_back((NxU16)i);
                    wide.push_back(i);
                }
            }
    }
};

// Drops every report, so no output is written during the timed steps; a setup error shows no
// message here either.
class Quiet : public NxUserOutputStream
{
public:
    void reportError(int, const char*, const char*, int) override {}
    int reportAssertViolation(const char*, const char*, int) override { return 0; }
    void print(const char*) override {}
};

void BM_LayerClothStep(benchmark::State& state)
{
    const Sheet sheet;
    // The allocator and the output stream are handed to each SDK by pointer, so they are declared
    // outside the loop and outlive all of them.
    CountingAllocator allocator;
    Quiet quiet;
    for (auto _ : state)
    {
        // Everything is rebuilt with the timer stopped, so each iteration times the same fall from
        // the flat sheet and none of the cooking or creation.
        state.PauseTiming();
        NxPhysicsSDK* sdk = NxCreatePhysicsSDK(NX_PHYSICS_SDK_VERSION, &allocator, &quiet, NxPhysicsSDKDesc());
        NxInitCooking(&allocator, &quiet);
        NxSceneDesc sceneDesc;
        sceneDesc.gravity = NxVec3{0, -9.81f, 0};
        NxScene* scene = sdk->createScene(sceneDesc);
        NxShape* hooks[2];
        for (int i = 0; i < 2; ++i)
        {
            NxBoxShapeDesc box;
            box.dimensions = NxVec3{0.2f, 0.2f, 0.2f};
            // The box centres coincide with sheet nodes 0 and 32. Nodes are 1 apart and the boxes
            // only 0.2 in size, so just the corner node lies inside each box.
            box.localPose.t = NxVec3{i == 0 ? 0.0f : (float)kQuads, 10, 0};
            NxActorDesc actor;
            actor.shape = &box;
            hooks[i] = scene->createActor(actor)->getShapes()[0];
        }
        NxClothMeshDesc meshDesc;
        meshDesc.numVertices = (NxU32)sheet.points.size() / 3;
        meshDesc.numTriangles = (NxU32)sheet.triangles.size() / 3;
        meshDesc.points = sheet.points.data();
        meshDesc.triangles = sheet.triangles.data();
        // Three 16-bit indices make 6 bytes; the stride and the index flag must both change if the
        // element type of Sheet::triangles does.
        meshDesc.triangleStrideBytes = 6;
        meshDesc.flags = NX_CLOTH_MESH_16_BIT_INDICES;
        ByteStream stream;
        NxCookClothMesh(meshDesc, stream);
        NxClothDesc desc;
        desc.clothMesh = sdk->createClothMesh(stream);
        std::vector<NxVec3> positions(meshDesc.numVertices), normals(meshDesc.numVertices);
        std::vector<NxU16> indices(sheet.triangles.size());
        NxU32 vertexCount = 0, indexCount = 0;
        // The descriptor takes raw pointers to these vectors and to the two counters, and the
        // layer writes through them after a step. They must not be resized or go out of scope
        // before releaseCloth.
        desc.meshData.verticesPosBegin = positions.data();
        desc.meshData.verticesNormalBegin = normals.data();
        desc.meshData.verticesPosByteStride = desc.meshData.verticesNormalByteStride = 12;
        desc.meshData.maxVertices = meshDesc.numVertices;
        desc.meshData.numVerticesPtr = &vertexCount;
        desc.meshData.indicesBegin = indices.data();
        desc.meshData.indicesByteStride = 2;
        desc.meshData.maxIndices = (NxU32)indices.size();
        desc.meshData.numIndicesPtr = &indexCount;
        desc.meshData.flags = NX_MDF_16_BIT_INDICES;
        desc.thickness = 0.05f;
        NxCloth* cloth = scene->createCloth(desc);
        cloth->attachToShape(hooks[0], 0);
        cloth->attachToShape(hooks[1], 0);
        state.ResumeTiming();
        // Only this loop is timed. Each simulate is completed by a blocking fetchResults before
        // the next one starts, so a step's whole cost falls inside the measurement.
        for (int i = 0; i < kSteps; ++i)
        {
            scene->simulate(1.0f / 60.0f);
            scene->fetchResults(0, true);
        }
        state.PauseTiming();
        benchmark::DoNotOptimize(positions[500].y);
        // The mesh is reached through the cloth, so its pointer is fetched before the cloth is
        // released. Release then runs from user to owner: cloth, mesh, scene, cooking, SDK.
        NxClothMesh* mesh = cloth->getClothMesh();
        scene->releaseCloth(*cloth);
        sdk->releaseClothMesh(*mesh);
        sdk->releaseScene(*scene);
        NxCloseCooking();
        sdk->release();
        state.ResumeTiming();
    }
    // Counts steps rather than runs: 3 iterations give 900 items, so items per second reads as
    // steps per second, while the time column covers a whole run of 300 steps.
    state.SetItemsProcessed(state.iterations() * kSteps);
}

void BM_BareBulletClothStep(benchmark::State& state)
{
    const Sheet sheet;
    for (auto _ : state)
    {
        state.PauseTiming();
        // The world keeps pointers to these four objects. Being declared after them, it is
        // destroyed first.
        btSoftBodyRigidBodyCollisionConfiguration configuration;
        btCollisionDispatcher dispatcher(&configuration);
        btDbvtBroadphase broadphase;
        btSequentialImpulseConstraintSolver solver;
        btSoftRigidDynamicsWorld world(&dispatcher, &broadphase, &solver, &configuration);
        world.setGravity(btVector3(0, -9.81f, 0));
        // Soft bodies take their gravity from the world info, not from the value given to
        // setGravity, so both have to be set for the sheet to fall.
        world.getWorldInfo().m_gravity = btVector3(0, -9.81f, 0);
        btBoxShape box(btVector3(0.2f, 0.2f, 0.2f));
        btCollisionObject hooks[2];
        for (int i = 0; i < 2; ++i)
        {
            // The hooks share one shape and are only obstacles to collide with; the corners are
            // held by their zero mass below, not by an attachment.
            hooks[i].setCollisionShape(&box);
            hooks[i].getWorldTransform().setOrigin(btVector3(i == 0 ? 0.0f : (float)kQuads, 10, 0));
            world.addCollisionObject(&hooks[i]);
        }
        // The last argument turns off constraint shuffling, so each run solves the constraints in
        // the same order. The helper allocates the body and the caller has to delete it.
        btSoftBody* body = btSoftBodyHelpers::CreateFromTriMesh(world.getWorldInfo(), sheet.points.data(), sheet.wide.data(),
                                                                (int)sheet.wide.size() / 3, false);
        // The same 0.05 as the layer cloth's thickness.
        body->getCollisionShape()->setMargin(0.05f);
        // The number of position solver passes in each step; the cost of a step grows with it, so
        // changing it shifts the baseline.
        body->m_cfg.piterations = 5;
        body->m_cfg.kDP = 0.5f;
        // A mass of 0 gives a node an inverse mass of 0, which neither gravity nor constraints can
        // move. Nodes 0 and kQuads are the two ends of the first row.
        body->setMass(0, 0);
        body->setMass(kQuads, 0);
        world.addSoftBody(body);
        // Three position floats per node become six with the normal: 1089 * 6 = 6534.
        std::vector<float> out(sheet.points.size() * 2);
        state.ResumeTiming();
        for (int i = 0; i < kSteps; ++i)
        {
            // With 0 substeps Bullet advances once by exactly the time passed in, without
            // accumulating or interpolating, so one call is one step.
            world.stepSimulation(1.0f / 60.0f, 0);
            // What a caller reads back every step: positions and normals.
            for (int n = 0; n < body->m_nodes.size(); ++n)
            {
                const btSoftBody::Node& node = body->m_nodes[n];
                out[n * 6 + 0] = node.m_x.x(), out[n * 6 + 1] = node.m_x.y(), out[n * 6 + 2] = node.m_x.z();
                out[n * 6 + 3] = node.m_n.x(), out[n * 6 + 4] = node.m_n.y(), out[n * 6 + 5] = node.m_n.z();
            }
        }
        state.PauseTiming();
        benchmark::DoNotOptimize(out[500]);
        // The body leaves the world before it is deleted, since the world would otherwise keep a
        // dangling pointer to it.
        world.removeSoftBody(body);
        delete body;
        for (btCollisionObject& hook : hooks)
            world.removeCollisionObject(&hook);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kSteps);
}

// 40 x 25 vertices 0.05 apart in the xy plane, hanging down from y 0, normals (0, 0, -1).
constexpr int kSkinnedColumns = 40;
constexpr int kSkinnedRows = 25;
constexpr int kSkinnedCloths = 8;

// Simulated time in seconds. Only SkinnedScene::Advance moves it, so the frame length does not
// depend on how fast the benchmark runs.
double g_Clock = 0;
double ReadClock()
{
    return g_Clock;
}

// Holds the eight cloths and the vertex buffers they exchange; buffers[i] belongs to cloths[i].
// Frame plays the renderer's part, so nothing is skinned or drawn.
struct SkinnedScene
{
    TimeManager* time = nullptr;
    std::vector<Quarn::SkinnedCloth*> cloths;
    std::vector<std::vector<float>> buffers;  // position and normal per vertex, as a skinned buffer

    SkinnedScene()
    {
        StartBenchRuntimeWithMessages();
        // Frames of 1/60 s (the first two of a fresh clock keep and then fix the time).
        time = static_cast<TimeManager*>(CreateObjectOfClass(TimeManager::kClassID, 0, kMemManager, kCreateObjectDefault));
        time->ResetDefaults();
        time->SetClock(&ReadClock);
        time->ResetTime();
        SetManagerAt(kTimeManager, time);
        Advance();
        Advance();
        std::vector<Vector3f> vertices, normals;
        std::vector<UInt32> indices;
        for (int r = 0; r < kSkinnedRows; ++r)
            for (int c = 0; c < kSkinnedColumns; ++c)
            {
                vertices.push_back(Vector3f(0.05f * (float)c, -0.05f * (float)r, 0));
                normals.push_back(Vector3f(0, 0, -1));
            }
        for (int r = 0; r + 1 < kSkinnedRows; ++r)
            for (int c = 0; c + 1 < kSkinnedColumns; ++c)
            {
                // For r = 0, c = 0: a = 0, b = 1, d = 40, e = 41, giving (40, 41, 0) and (0, 41,
                // 1). The loops stop one row and one column early because each quad reaches to the
                // next.
                const UInt32 a = (UInt32)(r * kSkinnedColumns + c), b = a + 1, d = a + kSkinnedColumns, e = d + 1;
                indices.insert(indices.end(), {d, e, a, a, e, b});
            }
        Mesh* mesh = static_cast<Mesh*>(CreateObjectOfClass(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        mesh->SetVertices(vertices.data(), vertices.size());
        mesh->SetNormals(normals.data(), normals.size());
        mesh->SetIndices(indices.data(), indices.size(), 0, kPrimitiveTriangles);
        // The top row held, the rest free to swing 0.3 from its skinned place.
        std::vector<ClothConstrainCoefficients> coefficients(vertices.size(), ClothConstrainCoefficients{0.3f, 0, 0, 0});
        // Row 0 is pushed first, so the first 40 coefficients are those of the top edge at y 0.
        for (int c = 0; c < kSkinnedColumns; ++c)
            coefficients[(size_t)c].maxDistance = 0;
        for (int i = 0; i < kSkinnedCloths; ++i)
        {
            Quarn::GameObject* gameObject =
                CreateGameObjectWithComponents("skinned", {"Transform", "SkinnedMeshRenderer", "SkinnedCloth"});
            static_cast<SkinnedMeshRenderer*>(Quarn::FindComponentOfClass(*gameObject, SkinnedMeshRenderer::kClassID))
                ->SetMesh(mesh);
            Quarn::SkinnedCloth* cloth =
                static_cast<Quarn::SkinnedCloth*>(Quarn::FindComponentOfClass(*gameObject, Quarn::SkinnedCloth::kClassID));
            // One coefficient per mesh vertex, in mesh order, assigned before Create so that the
            // cloth is built with them.
            cloth->m_Coefficients = coefficients;
            cloth->Create();
            cloths.push_back(cloth);
            std::vector<float> buffer;
            // Six floats per vertex, position then normal: the 24-byte stride and the offset of 3
            // floats that Frame passes rely on this layout.
            for (size_t v = 0; v < vertices.size(); ++v)
                buffer.insert(buffer.end(), {vertices[v].x, vertices[v].y, vertices[v].z, 0, 0, -1});
            buffers.push_back(buffer);
        }
    }

    void Advance()
    {
        g_Clock += 1.0 / 60.0;
        time->Update();
    }

    // The order matters: time moves on first, then each cloth updates and receives its buffer, and
    // only then does ClothStep simulate. It writes its results into those buffers, so they must
    // stay in place until it returns.
    void Frame()
    {
        Advance();
        for (size_t i = 0; i < cloths.size(); ++i)
        {
            cloths[i]->LateUpdate();
            cloths[i]->SetSkinnedVertices(buffers[i].data(), buffers[i].data() + 3, nullptr, 24);
        }
        PhysicsManager::ClothStep();
    }
};

void BM_SkinnedClothStep(benchmark::State& state)
{
    // Built on first entry and kept for later calls, so the runtime starts once and both worker
    // counts step the same cloths.
    static SkinnedScene scene;
    JobScheduler scheduler((int)state.range(0));
    PhysicsManager::SetClothJobSchedulerOverride(&scheduler);
    scene.Frame();  // a scene's first step runs on the main thread
    for (auto _ : state)
        scene.Frame();
    // The scheduler is a local, so the override is cleared before it is destroyed.
    PhysicsManager::SetClothJobSchedulerOverride(nullptr);
    benchmark::DoNotOptimize(scene.buffers[0][500]);
    state.counters["cloths"] = kSkinnedCloths;
    // Empty slots in the list are skipped. As each cloth scene is one job, this number limits how
    // many workers a step can use.
    state.counters["scenes"] = [] {
        int n = 0;
        for (NxScene* s : PhysicsManager::GetClothScenes())
            n += s != nullptr ? 1 : 0;
        return n;
    }();
}

BENCHMARK(BM_LayerClothStep)->Unit(benchmark::kMillisecond)->Iterations(3);
// Wall-clock time is used because work done on the workers would not appear in the main thread's
// CPU time.
BENCHMARK(BM_SkinnedClothStep)->Arg(0)->Arg(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BareBulletClothStep)->Unit(benchmark::kMillisecond)->Iterations(3);
}  // namespace

BENCHMARK_MAIN();

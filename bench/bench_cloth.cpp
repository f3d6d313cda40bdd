// A 32 x 32 cloth (33 x 33 nodes, 1 apart in the xz plane) hung at two corners from static boxes,
// falling under gravity for 300 steps of 1/60; one run each, reported per step.
//   BM_LayerClothStep       the physics layer's cloth (NxScene::simulate with the layer's
//                           post-step pass: attachments, the copy into the receive buffers)
//   BM_BareBulletClothStep  the same mesh as a bare Bullet soft body in a soft-rigid world, the
//                           two corners pinned (the baseline; goal: the layer within 1.2x)
#include <benchmark/benchmark.h>

#include <vector>

#include <BulletSoftBody/btDefaultSoftBodySolver.h>
#include <BulletSoftBody/btSoftBodyHelpers.h>
#include <BulletSoftBody/btSoftBodyRigidBodyCollisionConfiguration.h>
#include <BulletSoftBody/btSoftRigidDynamicsWorld.h>
#include <btBulletDynamicsCommon.h>

#include "platform/physics/PhysicsLibrary.h"
#include "platform/physics/testsupport/LayerTestSupport.h"

namespace
{
constexpr int kQuads = 32;
constexpr int kSteps = 300;

struct Sheet
{
    std::vector<float> points;
    std::vector<NxU16> triangles;
    std::vector<int> wide;
    Sheet()
    {
        for (int r = 0; r <= kQuads; ++r)
            for (int c = 0; c <= kQuads; ++c)
                points.insert(points.end(), {(float)c, 10.0f, (float)r});
        for (int r = 0; r < kQuads; ++r)
            for (int c = 0; c < kQuads; ++c)
            {
                const int a = r * (kQuads + 1) + c, b = a + 1, d = a + kQuads + 1, e = d + 1;
                for (int i : {a, d, b, b, d, e})
                {
                    triangles.push_back((NxU16)i);
                    wide.push_back(i);
                }
            }
    }
};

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
    CountingAllocator allocator;
    Quiet quiet;
    for (auto _ : state)
    {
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
        meshDesc.triangleStrideBytes = 6;
        meshDesc.flags = NX_CLOTH_MESH_16_BIT_INDICES;
        ByteStream stream;
        NxCookClothMesh(meshDesc, stream);
        NxClothDesc desc;
        desc.clothMesh = sdk->createClothMesh(stream);
        std::vector<NxVec3> positions(meshDesc.numVertices), normals(meshDesc.numVertices);
        std::vector<NxU16> indices(sheet.triangles.size());
        NxU32 vertexCount = 0, indexCount = 0;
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
        for (int i = 0; i < kSteps; ++i)
        {
            scene->simulate(1.0f / 60.0f);
            scene->fetchResults(0, true);
        }
        state.PauseTiming();
        benchmark::DoNotOptimize(positions[500].y);
        NxClothMesh* mesh = cloth->getClothMesh();
        scene->releaseCloth(*cloth);
        sdk->releaseClothMesh(*mesh);
        sdk->releaseScene(*scene);
        NxCloseCooking();
        sdk->release();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kSteps);
}

void BM_BareBulletClothStep(benchmark::State& state)
{
    const Sheet sheet;
    for (auto _ : state)
    {
        state.PauseTiming();
        btSoftBodyRigidBodyCollisionConfiguration configuration;
        btCollisionDispatcher dispatcher(&configuration);
        btDbvtBroadphase broadphase;
        btSequentialImpulseConstraintSolver solver;
        btSoftRigidDynamicsWorld world(&dispatcher, &broadphase, &solver, &configuration);
        world.setGravity(btVector3(0, -9.81f, 0));
        world.getWorldInfo().m_gravity = btVector3(0, -9.81f, 0);
        btBoxShape box(btVector3(0.2f, 0.2f, 0.2f));
        btCollisionObject hooks[2];
        for (int i = 0; i < 2; ++i)
        {
            hooks[i].setCollisionShape(&box);
            hooks[i].getWorldTransform().setOrigin(btVector3(i == 0 ? 0.0f : (float)kQuads, 10, 0));
            world.addCollisionObject(&hooks[i]);
        }
        btSoftBody* body = btSoftBodyHelpers::CreateFromTriMesh(world.getWorldInfo(), sheet.points.data(), sheet.wide.data(),
                                                                (int)sheet.wide.size() / 3, false);
        body->getCollisionShape()->setMargin(0.05f);
        body->m_cfg.piterations = 5;
        body->m_cfg.kDP = 0.5f;
        body->setMass(0, 0);
        body->setMass(kQuads, 0);
        world.addSoftBody(body);
        std::vector<float> out(sheet.points.size() * 2);
        state.ResumeTiming();
        for (int i = 0; i < kSteps; ++i)
        {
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
        world.removeSoftBody(body);
        delete body;
        for (btCollisionObject& hook : hooks)
            world.removeCollisionObject(&hook);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kSteps);
}

BENCHMARK(BM_LayerClothStep)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BareBulletClothStep)->Unit(benchmark::kMillisecond)->Iterations(3);
}  // namespace

BENCHMARK_MAIN();

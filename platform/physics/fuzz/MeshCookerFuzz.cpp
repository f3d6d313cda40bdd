// Random meshes for the cooker and random bytes for the mesh-stream reader: cooking must refuse
// what it cannot use with a message and never read outside the given arrays; whatever it accepts
// must load back and answer ray casts.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/physics/PhysicsLibrary.h"
#include "platform/physics/testsupport/LayerTestSupport.h"

namespace
{
class Quiet : public NxUserOutputStream
{
public:
    void reportError(int, const char*, const char*, int) override {}
    int reportAssertViolation(const char*, const char*, int) override { return 0; }
    void print(const char*) override {}
};

CountingAllocator g_Allocator;
Quiet g_Quiet;
NxPhysicsSDK* g_SDK = nullptr;
NxScene* g_Scene = nullptr;

void CastAt(NxTriangleMesh* triangles, NxConvexMesh* convex)
{
    NxActor* actors[2] = {nullptr, nullptr};
    if (triangles != nullptr)
    {
        NxTriangleMeshShapeDesc desc;
        desc.meshData = triangles;
        NxActorDesc actor;
        actor.shape = &desc;
        actors[0] = g_Scene->createActor(actor);
    }
    if (convex != nullptr)
    {
        NxConvexShapeDesc desc;
        desc.meshData = convex;
        NxActorDesc actor;
        actor.shape = &desc;
        actors[1] = g_Scene->createActor(actor);
    }
    NxRaycastHit hit;
    for (const NxRay& ray : {NxRay{{0, 0, -100}, {0, 0, 1}}, NxRay{{0.5f, 0.5f, 100}, {0, 0, -1}}, NxRay{{-50, 0.1f, 0.2f}, {1, 0, 0}}})
        g_Scene->raycastClosestShape(ray, NX_ALL_SHAPES, hit);
    for (NxActor* actor : actors)
        if (actor != nullptr)
            g_Scene->releaseActor(*actor);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (g_SDK == nullptr)
    {
        g_SDK = NxCreatePhysicsSDK(NX_PHYSICS_SDK_VERSION, &g_Allocator, &g_Quiet, NxPhysicsSDKDesc());
        NxInitCooking(&g_Allocator, &g_Quiet);
        g_Scene = g_SDK->createScene(NxSceneDesc());
    }
    if (size < 4)
        return 0;
    // Byte 0: 16- or 32-bit indices and flipped normals; byte 1: vertex count; byte 2: triangle
    // count; then the vertices (small integers and halves, so that meshes are often valid), then
    // the indices (bytes, so that some fall outside the vertex range).
    const uint8_t flags = data[0];
    const NxU32 vertexCount = data[1] % 64;
    const NxU32 triangleCount = data[2] % 64;
    size_t at = 3;
    std::vector<float> points;
    for (NxU32 i = 0; i < vertexCount * 3 && at < size; ++i)
        points.push_back(((int)data[at++] - 128) * 0.5f);
    std::vector<NxU32> indices32;
    std::vector<NxU16> indices16;
    for (NxU32 i = 0; i < triangleCount * 3 && at < size; ++i)
    {
        indices32.push_back(data[at] % 80);
        indices16.push_back(data[at++] % 80);
    }

    NxTriangleMesh* triangles = nullptr;
    NxConvexMesh* convex = nullptr;
    ByteStream cookedTriangles, cookedConvex;
    NxTriangleMeshDesc desc;
    desc.numVertices = (NxU32)points.size() / 3;
    desc.numTriangles = (NxU32)indices32.size() / 3;
    desc.points = points.empty() ? nullptr : points.data();
    desc.flags = (flags & 1 ? NX_MF_16_BIT_INDICES : 0) | (flags & 2 ? NX_MF_FLIPNORMALS : 0);
    desc.triangles = flags & 1 ? (const void*)indices16.data() : (const void*)indices32.data();
    desc.triangleStrideBytes = flags & 1 ? 6 : 12;
    if (NxCookTriangleMesh(desc, cookedTriangles))
        triangles = g_SDK->createTriangleMesh(cookedTriangles);
    NxConvexMeshDesc convexDesc;
    convexDesc.numVertices = desc.numVertices;
    convexDesc.points = desc.points;
    if (NxCookConvexMesh(convexDesc, cookedConvex))
        convex = g_SDK->createConvexMesh(cookedConvex);
    CastAt(triangles, convex);
    if (triangles != nullptr)
        g_SDK->releaseTriangleMesh(*triangles);
    if (convex != nullptr)
        g_SDK->releaseConvexMesh(*convex);

    // The whole input as a cooked stream of either kind.
    for (int kind = 0; kind < 2; ++kind)
    {
        ByteStream raw;
        raw.storeBuffer(data, (NxU32)size);
        if (kind == 0)
        {
            if (NxTriangleMesh* mesh = g_SDK->createTriangleMesh(raw))
                g_SDK->releaseTriangleMesh(*mesh);
        }
        else if (NxConvexMesh* mesh = g_SDK->createConvexMesh(raw))
            g_SDK->releaseConvexMesh(*mesh);
    }
    return 0;
}

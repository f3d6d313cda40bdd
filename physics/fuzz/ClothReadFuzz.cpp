// libFuzzer target: an interactive cloth (the cloth settings, the mesh reference, the seven
// interactive settings and the attachment vector) read from arbitrary bytes as from a file, onto
// a game object with a small grid mesh; then the stored settings are applied through the setters
// (out-of-range values are replaced), the cloth is created in the main scene just above a box
// collider, stepped five times and its delivery processed. Then a skinned cloth (the cloth
// settings, the two scales and the coefficient vector) is read from the same bytes onto a game
// object whose skinned mesh renderer draws the grid, created in a cloth scene, handed the grid as
// its skinned vertices and stepped three times through the cloth step, writing back into that
// buffer. The settings must end in range, the coefficients must cover the simulated vertices, and
// nothing may read or write outside the data or the cloths' buffers.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "core/ClassRegistry.h"
#include "core/EngineRuntime.h"
#include "core/GameObject.h"
#include "core/Transform.h"
#include "core/serialize/BinaryReadTransfer.h"
#include "core/serialize/CacheReader.h"
#include "foundation/Log.h"
#include "physics/PhysicsManager.h"
#include "physics/cloth/InteractiveCloth.h"
#include "physics/cloth/SkinnedCloth.h"
#include "physics/colliders/PrimitiveColliders.h"
#include "render/mesh/SkinnedMeshRenderer.h"
#include "player/GameObjectUtility.h"
#include "render/mesh/Mesh.h"

namespace
{
int QuietConsole(int, const char*, va_list)
{
    return 0;
}

// A broken invariant names its line, then aborts, so a crash input says which one failed.
void CheckAt(bool condition, int line)
{
    if (!condition)
    {
        std::fprintf(stderr, "ClothReadFuzz: check at line %d failed\n", line);
        std::abort();
    }
}
#define Check(condition) CheckAt((condition), __LINE__)

Mesh* g_Mesh = nullptr;
std::vector<Vector3f> g_Vertices;

template <class T>
void ReadFrom(T& object, const uint8_t* data, size_t size)
{
    const size_t blockSize = (size + 3) & ~size_t(3);
    std::vector<uint8_t> bytes(blockSize + 4, 0);
    std::copy(data, data + size, bytes.begin());
    uint8_t* block = bytes.data();
    MemoryCacherReadBlocks reader(&block, size, blockSize + 4);
    BinaryReadTransfer transfer(kReadWriteFromSerializedFile);
    transfer.GetCursor().Init(reader, 0, size);
    object.SerializeRead(transfer);
    transfer.GetCursor().Finish();
}

void SkinnedFromBytes(const uint8_t* data, size_t size)
{
    Quarn::GameObject* gameObject =
        CreateGameObjectWithComponents("skinned", {"Transform", "SkinnedMeshRenderer", "SkinnedCloth"});
    SkinnedMeshRenderer* renderer =
        static_cast<SkinnedMeshRenderer*>(Quarn::FindComponentOfClass(*gameObject, SkinnedMeshRenderer::kClassID));
    renderer->SetMesh(g_Mesh);
    Quarn::SkinnedCloth* cloth =
        static_cast<Quarn::SkinnedCloth*>(Quarn::FindComponentOfClass(*gameObject, Quarn::SkinnedCloth::kClassID));
    ReadFrom(*cloth, data, size);
    cloth->SetGameObjectInternal(gameObject);
    cloth->OnAfterLoad(kDefaultAwakeFromLoad);
    Check(cloth->m_Thickness > 0 && cloth->m_StretchingStiffness > 0 && cloth->m_StretchingStiffness <= 1);
    if (cloth->GetLibraryCloth() != nullptr)
    {
        Check(cloth->m_Coefficients.size() == cloth->m_SimulatedVertexCount);
        // Position, normal and tangent per vertex, as the renderer's skinned buffer holds them.
        std::vector<float> buffer;
        for (const Vector3f& v : g_Vertices)
            buffer.insert(buffer.end(), {v.x, v.y, v.z, 0, 0, -1, 1, 0, 0, 1});
        for (int i = 0; i < 3; ++i)
        {
            cloth->LateUpdate();
            cloth->SetSkinnedVertices(buffer.data(), buffer.data() + 3, buffer.data() + 6, 40);
            PhysicsManager::ClothStep();
        }
    }
    DestroyObjectImmediate(gameObject);
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SetConsolePrintHook(&QuietConsole);
    EngineRuntimeOptions options;
    options.initMessageTable = true;
    options.buildMessageTable = true;
    StartEngineRuntime(options);
    // A floor whose top is a little below the grid's lowest row, so the cloth's collisions run.
    Quarn::GameObject* floor = CreateGameObjectWithComponents("floor", {"Transform", "BoxCollider"});
    floor->QueryTransform()->SetPosition(Vector3f(1.5f, -3.6f, 0));
    static_cast<BoxCollider*>(Quarn::FindComponentOfClass(*floor, BoxCollider::kClassID))->SetSize(Vector3f(8, 1, 8));
    // A 3 x 3 grid of quads.
    std::vector<Vector3f> vertices, normals;
    std::vector<UInt32> indices;
    for (int r = 0; r <= 3; ++r)
        for (int c = 0; c <= 3; ++c)
        {
            vertices.push_back(Vector3f((float)c, -(float)r, 0));
            normals.push_back(Vector3f(0, 0, -1));
        }
    for (UInt32 r = 0; r < 3; ++r)
        for (UInt32 c = 0; c < 3; ++c)
        {
            const UInt32 a = r * 4 + c, b = a + 1, d = a + 4, e = d + 1;
            indices.insert(indices.end(), {d, e, a, a, e, b});
        }
    g_Vertices = vertices;
    g_Mesh = static_cast<Mesh*>(CreateObjectOfClass(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    g_Mesh->SetVertices(vertices.data(), vertices.size());
    g_Mesh->SetNormals(normals.data(), normals.size());
    g_Mesh->SetIndices(indices.data(), indices.size(), 0, kPrimitiveTriangles);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Quarn::GameObject* gameObject = CreateGameObjectWithComponents("cloth", {"Transform", "InteractiveCloth"});
    Quarn::InteractiveCloth* cloth = static_cast<Quarn::InteractiveCloth*>(
        Quarn::FindComponentOfClass(*gameObject, Quarn::InteractiveCloth::kClassID));

    ReadFrom(*cloth, data, size);
    cloth->SetGameObjectInternal(gameObject);

    cloth->m_Mesh = g_Mesh;
    cloth->Create();
    cloth->OnAfterLoad(kDefaultAwakeFromLoad);
    Check(cloth->m_Thickness > 0 && cloth->m_StretchingStiffness > 0 && cloth->m_StretchingStiffness <= 1);
    Check(cloth->m_BendingStiffness >= 0 && cloth->m_BendingStiffness <= 1);
    Check(cloth->m_Density > 0 && cloth->m_Friction >= 0 && cloth->m_Friction <= 1);
    Check(cloth->m_TearFactor >= 0 && cloth->m_AttachmentTearFactor >= 0 && cloth->m_Pressure >= 0);
    if (NxScene* scene = PhysicsManager::GetScene())
        for (int i = 0; i < 5; ++i)
        {
            cloth->FixedUpdate();
            scene->simulate(1.0f / 60.0f);
            scene->fetchResults(0, true);
            cloth->UpdateMeshData();
            cloth->m_ReportedVertexCount = 0;
            Check(cloth->m_DrawVertexCount <= cloth->m_DrawPositions->size());
        }
    DestroyObjectImmediate(gameObject);
    SkinnedFromBytes(data, size);
    return 0;
}

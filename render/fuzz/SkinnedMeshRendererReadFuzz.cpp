// Reads arbitrary bytes as a skinned mesh renderer's stored form, then skins it once: whatever the
// read accepts (any quality, weight list, bone list, bounds) is baked over a fixed two-bone strip
// with blend shapes, and must write and read again, without touching memory outside the data.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/ClassRegistry.h"
#include "core/EngineRuntime.h"
#include "core/GameObject.h"
#include "core/Object.h"
#include "core/serialize/BinaryReadTransfer.h"
#include "core/serialize/CacheReader.h"
#include "core/serialize/MemoryCacheObjectData.h"
#include "foundation/Log.h"
#include "player/GameObjectUtility.h"
#include "render/mesh/SkinnedMeshRenderer.h"

namespace
{
int QuietConsole(int, const char*, va_list) { return 0; }

// The byte count handed to the reader is the true size, while the buffer behind it is padded with
// zeros to a multiple of four. The buffer and the block pointer are locals, so the transfer must
// finish before this returns.
void ReadInto(Object& object, const uint8_t* data, size_t size, uint32_t options)
{
    // Rounds up to a multiple of four: 5 becomes 8, and 8 stays 8.
    const size_t blockSize = (size + 3) & ~size_t(3);
    std::vector<uint8_t> bytes(blockSize, 0);
    std::copy(data, data + size, bytes.begin());
    uint8_t* block = bytes.data();
    MemoryCacherReadBlocks reader(&block, size, blockSize);
    BinaryReadTransfer transfer(options);
    transfer.GetCursor().Init(reader, 0, size);
    object.SerializeRead(transfer);
    transfer.GetCursor().Finish();
}

// A unit square in the z = 0 plane made of two triangles, with two bind poses and one blend shape
// channel of two frames.
Mesh* MakeStrip()
{
    Mesh* mesh = static_cast<Mesh*>(CreateObjectOfClass(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    const Vector3f v[4] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(1, 1, 0)};
    mesh->SetVertices(v, 4);
    const UInt32 indices[6] = {0, 2, 1, 1, 2, 3};
    mesh->SetIndices(indices, 6, 0, kPrimitiveTriangles);
    Matrix4x4f bind[2];
    bind[0].SetIdentity();
    bind[1].SetTranslate(Vector3f(0, -1, 0));
    mesh->SetBindposes(bind, 2);
    // Four weights, then four bone indices per vertex. Each row's weights add up to 1 and each
    // index is 0 or 1, within the two bind poses. The third vertex names both bones twice.
    BoneInfluence w[4] = {{{1, 0, 0, 0}, {0, 0, 0, 0}}, {{0.5f, 0.5f, 0, 0}, {0, 1, 0, 0}},
                          {{0.25f, 0.25f, 0.25f, 0.25f}, {1, 0, 1, 0}}, {{1, 0, 0, 0}, {1, 0, 0, 0}}};
    mesh->SetBoneWeights(w, 4);
    mesh->GetBoneNameHashes() = {1, 2};
    BlendShapeData& shapes = mesh->GetBlendShapes();
    // Shape k holds one entry, for mesh vertex k, stored at position k of the shared vertex list.
    // Both frames get full weight 50, so the step between them has zero width.
    for (int k = 0; k < 2; ++k)
    {
        BlendShapeVertex bv;
        bv.vertex = Vector3f(0, 0, 1);
        bv.index = (UInt32)k;
        MeshBlendShape s;
        s.firstVertex = (UInt32)k;
        s.vertexCount = 1;
        shapes.vertices.push_back(bv);
        shapes.shapes.push_back(s);
        shapes.fullWeights.push_back(50.0f);
    }
    MeshBlendShapeChannel channel;
    channel.name = "Both";
    channel.frameCount = 2;
    shapes.channels.push_back(channel);
    // Comes after the vertices, skin and shapes are in place, so that layout and bounds are worked
    // out from the finished data.
    mesh->RefreshVertexLayout();
    mesh->RecalculateBounds();
    return mesh;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SetConsolePrintHook(&QuietConsole);
    EngineRuntimeOptions options;
    options.initMessageTable = true;
    options.buildMessageTable = true;
    StartEngineRuntime(options);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4)
        return 0;
    // Built on the first input that passes the size check and shared by later runs, so a run must
    // neither change nor delete it.
    static Mesh* strip = MakeStrip();
    GameObject* go = CreateGameObjectWithComponents("fuzz", {"Transform"});
    SkinnedMeshRenderer* renderer = static_cast<SkinnedMeshRenderer*>(
        Quarn::AddComponentByClassID(*go, SkinnedMeshRenderer::kClassID, nullptr, nullptr, 0));
    ReadInto(*renderer, data, size, kReadWriteFromSerializedFile);
    // The checks run on the raw values first, before the load step uses them.
    renderer->CheckConsistency();
    renderer->OnAfterLoad(kDefaultAwakeFromLoad);
    // Set after the load step, so the strip is the mesh in use whatever mesh reference the bytes
    // held.
    renderer->SetMesh(strip);
    (void)renderer->GetLocalAABB();
    // The strip has a single channel, so index 1 asks for a weight beyond it.
    for (uint32_t i = 0; i < 2; ++i)
        (void)renderer->GetBlendShapeWeight(i);
    // The bake goes into a mesh of its own, which leaves the shared strip as it was for the next
    // run.
    Mesh* baked = static_cast<Mesh*>(CreateObjectOfClass(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    renderer->BakeMesh(*baked);

    dynamic_array<uint8_t> again(kMemTempAlloc);
    WriteObjectToVector(*renderer, again, 0);
    Object* copy = CreateObjectOfClass(SkinnedMeshRenderer::kClassID, 0, kMemBaseObject, kCreateObjectDefault);
    // Options 0 match the options the bytes were written with just above.
    ReadInto(*copy, again.data(), again.size(), 0);
    DeleteObject(copy);
    DeleteObject(baked);
    DestroyObjectImmediate(go);
    return 0;
}

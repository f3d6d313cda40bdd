// libFuzzer target: a whole particle system (settings, all sixteen modules with their curve keys
// and gradients) read from arbitrary bytes as from a file, then played and stepped ten frames. Its
// sub-emitter slots name a second system (which names the first back: a cycle) and its first
// collision plane a transform, so the modules the data switches on all run. The bytes after the
// system are read as its renderer, whose geometry of the stepped particles is then built on a
// device that keeps each dynamic-buffer chunk in an array of exactly the size asked for (into a
// caller's block as the batch path does, and in the renderer's own chunks), under an orthographic
// camera; mesh mode draws a small mesh, and the shape module places on the same mesh when its type
// asks for it. After the ten frames one more frame runs in closed form (emission kept as replay
// records, the particles rebuilt from them). The load clamps must hold and nothing may read or
// write outside the data, the particle arrays or the chunks.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "core/ClassRegistry.h"
#include "core/EngineRuntime.h"
#include "core/Object.h"
#include "core/serialize/BinaryReadTransfer.h"
#include "core/serialize/CacheReader.h"
#include "core/GameObject.h"
#include "core/Transform.h"
#include "foundation/Log.h"
#include "gfx/device/BuiltinShaderParams.h"
#include "gfx/gles20/GfxDeviceGLES20.h"
#include "gfx/gles20/GraphicsCaps.h"
#include "gfx/gles20/HeadlessGLContext.h"
#include "gfx/tests/TestGLDevice.h"
#include "particles/ParticleGeometry.h"
#include "particles/ParticleSystem.h"
#include "particles/ParticleSystemRenderer.h"
#include "player/GameObjectUtility.h"
#include "render/camera/Camera.h"
#include "render/camera/CameraManager.h"
#include "render/mesh/Mesh.h"

namespace
{
int QuietConsole(int, const char*, va_list)
{
    return 0;
}

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

// Each chunk lives in arrays of exactly the bytes asked for; the released counts stay within them.
class ChunkVBO : public DynamicVBO
{
public:
    bool GetChunk(UInt32 mask, UInt32 maxVertices, UInt32 maxIndices, DynamicVBORenderMode, void** vb,
                  void** ib) override
    {
        m_Vertices.assign((size_t)GetDefaultVertexStride(mask) * maxVertices, 0);
        m_Indices.assign(maxIndices, 0);
        m_MaxVertices = maxVertices;
        m_MaxIndices = maxIndices;
        *vb = m_Vertices.data();
        if (ib != nullptr)
            *ib = m_Indices.data();
        return true;
    }
    void ReleaseChunk(UInt32 vertices, UInt32 indices) override
    {
        Check(vertices <= m_MaxVertices && indices <= m_MaxIndices);
        for (UInt32 i = 0; i < indices; ++i)
            Check(m_Indices[i] < vertices);
    }
    void DrawChunk(const ChannelAssigns&) override {}

private:
    std::vector<UInt8> m_Vertices;
    std::vector<UInt16> m_Indices;
    UInt32 m_MaxVertices = 0, m_MaxIndices = 0;
};

class ChunkDevice : public GfxDeviceGLES20
{
public:
    DynamicVBO& GetDynamicVBO() override { return m_VBO; }

private:
    ChunkVBO m_VBO;
};

Mesh* g_Mesh = nullptr;
ChannelAssigns g_Channels;

// Reads the component's fields from the bytes as from a file; answers the bytes the read took. No
// game object: the file's reference resolves to none, and the component works without one.
size_t ReadObject(Quarn::Component& component, const uint8_t* data, size_t size)
{
    const size_t blockSize = (size + 3) & ~size_t(3);
    std::vector<uint8_t> bytes(blockSize + 4, 0);
    std::copy(data, data + size, bytes.begin());
    uint8_t* block = bytes.data();
    MemoryCacherReadBlocks reader(&block, size, blockSize + 4);
    BinaryReadTransfer transfer(kReadWriteFromSerializedFile);
    transfer.GetCursor().Init(reader, 0, size);
    component.SerializeRead(transfer);
    const size_t read = std::min(transfer.GetCursor().Finish(), size);
    component.SetGameObjectInternal(nullptr);
    return read;
}

// The renderer's settings from the bytes at `data`, then the geometry of the system's particles.
void BuildRendererGeometry(ParticleSystem& system, const uint8_t* data, size_t size)
{
    ParticleSystemRenderer* renderer = static_cast<ParticleSystemRenderer*>(
        CreateObjectOfClass(ParticleSystemRenderer::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    ReadObject(*renderer, data, size);
    Check(renderer->GetMaxParticleSize() >= 0.0f);
    Check(renderer->GetNormalDirection() >= 0.0f && renderer->GetNormalDirection() <= 1.0f);
    renderer->SetMesh(0, PPtr<Mesh>(g_Mesh));
    renderer->CacheMeshes();

    const size_t count = system.GetParticleCount();
    if (count > 0)
    {
        std::vector<ParticleQuadVertex> external(4 * count);
        ParticleSystemRenderer::BuildGeometry(system, *renderer, g_Channels, external.data(), count);
        ParticleSystemRenderer::BuildGeometry(system, *renderer, g_Channels, nullptr, count);
    }
    DeleteObject(renderer);
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzGLContext(16, 16);
    SetConsolePrintHook(&QuietConsole);
    EngineRuntimeOptions options;
    options.initMessageTable = true;
    options.buildMessageTable = true;
    StartEngineRuntime(options);
    InitGraphicsCapsGLES20(gGraphicsCaps);
    SetGfxDevice(new ChunkDevice());
    g_Channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    g_Channels.Bind(kShaderChannelNormal, kVertexCompNormal);
    g_Channels.Bind(kShaderChannelColor, kVertexCompColor);
    g_Channels.Bind(kShaderChannelTexCoord0, kVertexCompTexCoord);
    g_Channels.Bind(kShaderChannelTangent, kVertexCompTexCoord1);
    // An orthographic camera of size 8 on a 16 x 16 window, current for the screen-size limit.
    GetCameraManager().SetWindowRect(Rectf(0, 0, 16, 16));
    Quarn::GameObject* cameraObject = CreateGameObjectWithComponents("camera", {"Transform", "Camera"});
    Camera* camera = static_cast<Camera*>(Quarn::FindComponentOfClass(*cameraObject, Camera::kClassID));
    camera->SetOrthographic(true);
    camera->SetOrthographicSize(8.0f);
    GetCameraManager().SetCurrentCamera(camera);
    GetGfxDevice().SetViewMatrix(camera->GetWorldToCameraMatrix());
    // A quad for mesh mode.
    g_Mesh = static_cast<Mesh*>(CreateObjectOfClass(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    const Vector3f vertices[] = {{-1, -1, 0}, {1, -1, 0}, {-1, 1, 0}, {1, 1, 0}};
    const Vector3f normals[] = {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, -1}};
    const UInt32 indices[] = {0, 1, 2, 2, 1, 3};
    g_Mesh->SetVertices(vertices, 4);
    g_Mesh->SetNormals(normals, 4);
    g_Mesh->SetIndices(indices, 6, 0, kPrimitiveTriangles);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ParticleSystem* system = static_cast<ParticleSystem*>(
        CreateObjectOfClass(ParticleSystem::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    const size_t systemBytes = ReadObject(*system, data, size);
    ParticleSystem* other = static_cast<ParticleSystem*>(
        CreateObjectOfClass(ParticleSystem::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    other->SetGameObjectInternal(nullptr);
    Transform* plane =
        static_cast<Transform*>(CreateObjectOfClass(Transform::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    SubModule& sub = system->GetSubModule();
    sub.subEmitterBirth = sub.subEmitterCollision = sub.subEmitterDeath1 = PPtr<ParticleSystem>(other);
    other->GetSubModule().enabled = true;
    other->GetSubModule().subEmitterDeath = PPtr<ParticleSystem>(system);
    system->GetCollisionModule().planes[0] = PPtr<Transform>(plane);
    system->GetShapeModule().m_Mesh.SetInstanceID(g_Mesh->GetInstanceID());
    system->GetShapeModule().Awake(*system, system->GetSettings().randomSeed);

    const ParticleSystemSettings& settings = system->GetSettings();
    Check(settings.lengthInSec >= 0.1f && settings.lengthInSec <= 100000.0f);
    Check(settings.speed >= 0.0f && settings.startDelay >= 0.0f);
    Check(system->GetInitialModule().maxNumParticles >= 0);
    Check(system->GetEmissionModule().m_BurstCount <= EmissionModule::kMaxBursts);
    Check(system->GetUVModule().tilesX >= 1 && system->GetUVModule().tilesY >= 1);

    // The speed is simulated as loaded: the engine holds it to its own limit. Large particle caps
    // are legal data; the cap here keeps one run short.
    Check(settings.speed <= ParticleSystemSettings::kMaxSpeed);
    InitialModule& initial = system->GetInitialModule();
    if (initial.maxNumParticles > 2000)
        initial.maxNumParticles = 2000;
    system->GetState().playing = true;
    for (int frame = 0; frame < 10; ++frame)
    {
        system->UpdateFrame(0.05f, false, false, 0);
        Check(system->GetParticleCount() <= (size_t)initial.maxNumParticles);
    }
    system->UpdateFrame(0.3f, true, true, 0);
    Check(system->GetParticleCount() <= (size_t)initial.maxNumParticles);
    Check(other->GetParticleCount() <= (size_t)std::max(0, other->GetInitialModule().maxNumParticles));
    BuildRendererGeometry(*system, data + systemBytes, size - systemBytes);
    DeleteObject(system);
    DeleteObject(other);
    DeleteObject(plane);
    return 0;
}

/*
 * Keeps a list of glow records and draws them as one triangle strip for the current camera. Owners
 * add a record, then update or delete it through its handle; loading registers the manager with
 * the camera manager, and destruction takes it out again. When drawn, it reserves dynamic vertex
 * space for the worst case, lets WriteHaloVertices cull, fade and expand the records in camera
 * space, and submits what was written under an identity view matrix.
 */
#include "render/halo/HaloManager.h"

#include <cmath>

#include "core/EngineClasses.h"
#include "gfx/device/GfxDevice.h"
#include "gfx/device/VBO.h"
#include "gfx/material/Material.h"
#include "gfx/shader/ScriptMapper.h"
#include "gfx/shader/Shader.h"
#include "render/camera/Camera.h"
#include "render/camera/CullResults.h"
#include "render/loops/RenderLoop.h"

namespace
{
PPtr<Material> s_HaloMaterial;

// Advances the caller's pointer by one vertex, so successive calls fill the strip in order.
void Emit(HaloVertex*& out, float x, float y, float z, const uint8_t colour[4], float u, float v)
{
    HaloVertex& vertex = *out++;
    vertex.x = x;
    vertex.y = y;
    vertex.z = z;
    for (int i = 0; i < 4; ++i)
        vertex.colour[i] = colour[i];
    vertex.u = u;
    vertex.v = v;
}
}  // namespace

QUARN_IMPLEMENT_ENGINE_CLASS(HaloManager, nullptr, nullptr, nullptr);

HaloManager* GetHaloManager()
{
    return static_cast<HaloManager*>(GetManagerPtrAt(kHaloManager));
}

HaloManager::HaloManager(MemoryLabel label, ObjectCreationMode mode)
    : LevelGameManager(label, mode), m_Halos(kMemDynamicArray)
{
}

HaloManager::~HaloManager()
{
    // The camera manager was given this object's pointer, so it must drop it before the memory
    // goes.
    if (CameraManager* manager = GetCameraManagerPtr())
        manager->RemoveRenderable(this);
}

void HaloManager::OnAfterLoad(AwakeFromLoadMode mode)
{
    LevelGameManager::OnAfterLoad(mode);
    CameraManager* manager = GetCameraManagerPtr();
    // The flag keeps a repeated load from registering twice. Without a camera manager it stays
    // false, so a later load can still register.
    if (manager != nullptr && !m_Registered)
    {
        manager->AddRenderable(this, kRenderQueue);
        m_Registered = true;
    }
}

template <class TransferFunction>
void HaloManager::Transfer(TransferFunction&)
{
    // Only the manager bases' fields, which are none.
}

QUARN_IMPLEMENT_SERIALIZE(HaloManager)

int HaloManager::AddHalo()
{
    // Records stay in rising handle order, so the last handle + 1 is unused among live records.
    // With 1, 2 and 3 in the list, deleting 3 makes the next handle 3 again; a deleted handle must
    // therefore not be kept.
    const int handle = m_Halos.empty() ? 1 : m_Halos.back().handle + 1;
    Halo& halo = m_Halos.emplace_back();
    halo = Halo();
    halo.handle = handle;
    return handle;
}

void HaloManager::UpdateHalo(int handle, const Vector3f& position, const uint8_t colour[4], float size, int layers)
{
    // A linear search; an unknown handle changes nothing.
    for (Halo& halo : m_Halos)
        if (halo.handle == handle)
        {
            halo.position = position;
            for (int i = 0; i < 4; ++i)
                halo.colour[i] = colour[i];
            halo.size = size;
            halo.layers = layers;
            return;
        }
}

void HaloManager::DeleteHalo(int handle)
{
    for (size_t i = 0; i < m_Halos.size(); ++i)
        if (m_Halos[i].handle == handle)
        {
            // Closes the gap without reordering, which AddHalo's handle rule depends on.
            m_Halos.erase(m_Halos.begin() + i);
            return;
        }
}

int WriteHaloVertices(const Halo* halos, int count, const Matrix4x4f& view, uint32_t cullingMask, HaloVertex* out,
                      int maxHalos)
{
    // The limit applies before culling: records past it are not looked at even when earlier ones
    // are skipped.
    if (count > maxHalos)
        count = maxHalos;
    int written = 0;
    for (int i = 0; i < count; ++i)
    {
        const Halo& halo = halos[i];
        const float s = halo.size;
        // A halo of no size (a negative halo strength) has nothing to draw.
        if (!(s > 0.0f))
            continue;
        const Vector3f p = view.MultiplyPoint3(halo.position);
        // The camera looks along negative z. With size 2, a halo at z = -1 is dropped, one at -3
        // is faded and one at -4 or beyond keeps its full colour.
        if (p.z > -s || (halo.layers & cullingMask) == 0)
            continue;
        uint8_t colour[4];
        if (p.z <= -2.0f * s)
            for (int k = 0; k < 4; ++k)
                colour[k] = halo.colour[k];
        else
        {
            // Fades from black at distance s to full colour at 2s. With s = 2 and z = -3, u is
            // 382.5 - 255 + 0.5 = 128, so a channel of 200 becomes (200 * 129) >> 8 = 100.
            const float u = -255.0f * p.z / s - 255.0f + 0.5f;
            const int w = (int)std::floor(u);
            for (int k = 0; k < 4; ++k)
                colour[k] = (uint8_t)(((int)halo.colour[k] * (w + 1)) >> 8);
        }
        // Adding to z moves the centre a third of the size nearer the camera than the rim, giving
        // a shallow cone.
        const float cz = p.z + 0.333f * s;
        struct Rim
        {
            float dx, dy, u, v;
        };
        // The first rim point is repeated at the end to close the loop. Texture coordinates are (d
        // + 1) / 2, so -1, 0 and 1 give 0, 0.5 and 1.
        static const Rim kRim[9] = {{-1, 0, 0, 0.5f}, {-1, -1, 0, 0}, {0, -1, 0.5f, 0}, {1, -1, 1, 0},  {1, 0, 1, 0.5f},
                                    {1, 1, 1, 1},     {0, 1, 0.5f, 1}, {-1, 1, 0, 1},   {-1, 0, 0, 0.5f}};
        // Two centres, nine rim and centre pairs and a last centre make 2 + 18 + 1 = 21 vertices.
        // The doubled centres at both ends yield triangles without area, so one strip can run from
        // halo to halo with nothing visible between them.
        Emit(out, p.x, p.y, cz, colour, 0.5f, 0.5f);
        Emit(out, p.x, p.y, cz, colour, 0.5f, 0.5f);
        for (const Rim& r : kRim)
        {
            Emit(out, p.x + r.dx * s, p.y + r.dy * s, p.z, colour, r.u, r.v);
            Emit(out, p.x, p.y, cz, colour, 0.5f, 0.5f);
        }
        Emit(out, p.x, p.y, cz, colour, 0.5f, 0.5f);
        ++written;
    }
    return written;
}

void HaloManager::RenderRenderable(const CullResults& cullResults)
{
    if (m_Halos.empty() || cullResults.replacementShader != nullptr)
        return;
    Material* material = GetHiddenShaderMaterial("Hidden/Internal-Halo", s_HaloMaterial);
    if (material == nullptr)
        return;
    CameraManager* manager = GetCameraManagerPtr();
    Camera* camera = manager != nullptr ? manager->GetCurrentCameraPtr() : nullptr;
    if (camera == nullptr)
        return;
    // Space is reserved as if no halo were culled; ReleaseChunk then reports the count really
    // written.
    const int n = (int)m_Halos.size() < kMaxHalos ? (int)m_Halos.size() : kMaxHalos;
    GfxDevice& device = GetGfxDevice();
    DynamicVBO& vbo = device.GetDynamicVBO();
    void* vertices = nullptr;
    const UInt32 channels = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0);
    if (!vbo.GetChunk(channels, (UInt32)(n * kVerticesPerHalo), 0, kDrawTriangleStrip, &vertices, nullptr))
        return;
    const int drawn = WriteHaloVertices(m_Halos.data(), n, camera->GetWorldToCameraMatrix(), camera->GetCullingMask(),
                                        static_cast<HaloVertex*>(vertices), kMaxHalos);
    vbo.ReleaseChunk((UInt32)(drawn * kVerticesPerHalo), 0);
    const Matrix4x4f savedView = device.GetViewMatrix();
    const Matrix4x4f savedWorld = device.GetWorldMatrix();
    Matrix4x4f identity;
    identity.SetIdentity();
    // The vertices are already in camera space, so the camera's view matrix would transform them a
    // second time.
    device.SetViewMatrix(identity);
    // If the pass can't be set nothing is drawn, but the matrices below are still put back.
    if (const ChannelAssigns* assigns = material->SetPassWithShader(0, material->GetShader(), 0))
        vbo.DrawChunk(*assigns);
    device.SetViewMatrix(savedView);
    device.SetWorldMatrix(savedWorld);
}

/*
 * Keeps the flares of lights, fades each one in and out per camera, and draws them as textured
 * quads. A light takes a handle, refreshes its entry through it and frees it at the end; the
 * handle indexes both the entry array and each registered camera's fade array, so the two must
 * keep the same length. Drawing first steps the current camera's fades from screen position and a
 * ray cast, then writes the quads in camera space into the dynamic vertex buffer. A camera that is
 * not registered draws nothing.
 */
#include "render/flare/FlareManager.h"

#include <cmath>

#include "core/GameManager.h"
#include "gfx/device/GfxDevice.h"
#include "gfx/device/VBO.h"
#include "gfx/material/Material.h"
#include "gfx/material/PropertySheet.h"
#include "gfx/shader/PropertyLookup.h"
#include "gfx/shader/ScriptMapper.h"
#include "gfx/shader/Shader.h"
#include "textures/Texture.h"
#include "player/ModuleInterfaces.h"
#include "player/TimeManager.h"
#include "render/camera/Camera.h"
#include "render/camera/CameraManager.h"
#include "render/lights/RenderSettings.h"
#include "render/loops/RenderLoop.h"

namespace
{
PPtr<Material> s_FlareMaterial;

Material* FlareMaterial()
{
    return GetHiddenShaderMaterial("Hidden/Internal-Flare", s_FlareMaterial);
}

uint8_t ToByte(float c)
{
    // Clamping comes first because converting an out-of-range float to a byte is undefined. The
    // added 0.5 rounds, so 0.5 becomes 128.
    c = c < 0.0f ? 0.0f : (c > 1.0f ? 1.0f : c);
    return (uint8_t)(c * 255.0f + 0.5f);
}

struct TexRect
{
    float uMin, uMax, vMin, vMax;
};

TexRect ElementRect(int layout, int i, float hx, float hy)
{
    if (layout == 0)
    {
        if (i == 0)
            return {hx, 1 - hx, hy, 0.5f - hy};
        // Images 1 to 4 fill the other half in two columns and two rows: i = 4 gives c = 1 and r =
        // 1, so u 0.5 to 1 and v 0.75 to 1, less an inset that keeps filtering off the
        // neighbouring images.
        const int c = (i - 1) % 2, r = (i - 1) / 2;
        return {0.5f * c + hx, 0.5f * (c + 1) - hx, 0.5f + 0.25f * r + hy, 0.5f + 0.25f * (r + 1) - hy};
    }
    if (layout == 1)
    {
        if (i == 0)
            return {0, 1 - hx, 0, 0.5f - hy};
        if (i == 1)
            return {0, 0.5f - hx, 0.5f, 0.75f - hy};
        if (i == 2)
            return {0, 0.5f - hx, 0.75f, 1 - hy};
        const int c = (i - 3) % 2, r = (i - 3) / 2;
        return {0.5f + 0.25f * c + hx, 0.5f + 0.25f * (c + 1) - hx, 0.5f + 0.125f * r + hy,
                0.5f + 0.125f * (r + 1) - hy};
    }
    // Layouts from 2 up are n by n grids. Layout 5 gives n = 4, where image 6 is column 2, row 1:
    // u 0.5 to 0.75 and v 0.25 to 0.5 before the inset.
    const int n = layout - 1;
    const float s = 1.0f / (float)n;
    const int c = i % n, r = i / n;
    return {c * s + hx, (c + 1) * s - hx, r * s + hy, (r + 1) * s - hy};
}
}  // namespace

namespace
{
FlareManager& Manager()
{
    static FlareManager s_Manager;
    return s_Manager;
}
}

FlareManager& GetFlareManager()
{
    FlareMaterial();
    return Manager();
}

void ReleaseFlareManager()
{
    Manager().Release();
}

int FlareManager::AddFlare()
{
    // A freed slot is reused before the array grows. Each camera's fade at that index is reset, or
    // the new flare would start as bright as the old one was. The slot's other fields keep their
    // values until UpdateFlare.
    for (size_t i = 0; i < m_Entries.size(); ++i)
        if (!m_Entries[i].used)
        {
            m_Entries[i].used = true;
            for (auto& fades : m_Fades)
                fades.second[i] = 0.0f;
            return (int)i;
        }
    // A new entry ignores all layers (-1), so Update skips it until UpdateFlare has set others.
    // Each fade array grows with the entries, which keeps index i valid in both.
    m_Entries.emplace_back() = FlareEntry();
    for (auto& fades : m_Fades)
        fades.second.push_back(0.0f);
    return (int)m_Entries.size() - 1;
}

void FlareManager::UpdateFlare(int handle, const FlareAsset* flare, const Vector3f& position, bool directional,
                               float brightness, const ColorRGBAf& colour, float fadeSpeed, int layers, int ignoreLayers)
{
    if (handle < 0 || handle >= (int)m_Entries.size())
        return;
    FlareEntry& e = m_Entries[handle];
    // The asset is held by pointer, so it must stay alive while the entry can be drawn.
    e.flare = flare;
    e.position = position;
    e.directional = directional;
    e.brightness = brightness;
    e.colour = colour;
    e.fadeSpeed = fadeSpeed;
    e.layers = layers;
    e.ignoreLayers = ignoreLayers;
}

void FlareManager::DeleteFlare(int handle)
{
    // The slot is only marked free; erasing it would shift the other flares' handles.
    if (handle >= 0 && handle < (int)m_Entries.size())
        m_Entries[handle].used = false;
}

void FlareManager::Release()
{
    m_Entries.clear_dealloc();
    m_Fades.clear();
}

void FlareManager::RegisterCamera(const Camera& camera)
{
    dynamic_array<float>& fades = m_Fades[camera.GetInstanceID()];
    fades.clear();
    fades.resize_initialized(m_Entries.size(), 0.0f);
}

void FlareManager::UnregisterCamera(const Camera& camera)
{
    m_Fades.erase(camera.GetInstanceID());
}

dynamic_array<float>* FlareManager::GetFades(int cameraInstanceID)
{
    auto it = m_Fades.find(cameraInstanceID);
    return it != m_Fades.end() ? &it->second : nullptr;
}

void FlareManager::Update(float dt)
{
    CameraManager* manager = GetCameraManagerPtr();
    Camera* camera = manager != nullptr ? manager->GetCurrentCameraPtr() : nullptr;
    if (camera == nullptr)
        return;
    dynamic_array<float>* fades = GetFades(camera->GetInstanceID());
    if (fades == nullptr)
        return;
    const Vector3f eye = camera->GetPosition();
    IRaycast* raycast = GetIRaycast();
    for (size_t i = 0; i < m_Entries.size() && i < fades->size(); ++i)
    {
        const FlareEntry& e = m_Entries[i];
        // Layers 6 with ignoreLayers 4 leaves 2 and goes on; 4 with 4 leaves 0, and the fade stays
        // where it is.
        if (!e.used || (e.layers & ~e.ignoreLayers) == 0)
            continue;
        bool onScreen;
        Vector3f v;
        if (e.directional)
        {
            v = camera->WorldToViewportPoint(eye - e.position);
            onScreen = true;
        }
        else
        {
            // A point behind the camera projects mirrored onto the screen: it is not on it.
            v = camera->WorldToViewportPoint(e.position);
            onScreen = v.z > 0.0f && v.z < camera->GetFar();
        }
        onScreen = onScreen && v.x > 0.0f && v.x < 1.0f && v.y > 0.0f && v.y < 1.0f;
        float target = 0.0f;
        if (onScreen)
        {
            target = 1.0f;
            if (raycast != nullptr)
            {
                Vector3f direction;
                float distance;
                if (e.directional)
                {
                    direction = -e.position;
                    distance = 10000.0f;
                }
                else
                {
                    direction = e.position - eye;
                    distance = Magnitude(direction);
                }
                const float length = Magnitude(direction);
                // With the eye exactly at the light there is no direction to normalise, and the
                // flare counts as visible.
                if (length > 0.0f)
                {
                    RaycastSegmentHit hit;
                    if (raycast->Raycast(eye, direction / length, distance, ~e.ignoreLayers, hit))
                        target = 0.0f;
                }
            }
        }
        // Fading out runs at half speed. At fadeSpeed 3 and dt 0.1 the fade rises by 0.3 or drops
        // by 0.15; with dt 1 either step reaches its end at once.
        const float step = e.fadeSpeed * dt;
        float& fade = (*fades)[i];
        if (target > fade)
            fade = fade + step > 1.0f ? 1.0f : fade + step;
        else if (target < fade)
            fade = fade - 0.5f * step < 0.0f ? 0.0f : fade - 0.5f * step;
    }
}

int WriteFlareVertices(FlareAsset& flare, const Vector3f& p, float intensity, const ColorRGBAf& entryColour,
                       float fogFactor, FlareVertex* out)
{
    Texture* texture = flare.texture.Dereference();
    // -1 marks the inset as not computed yet. The result is stored in the asset, which is why
    // flare is not const.
    if (flare.halfTexel[0] == -1.0f)
    {
        flare.halfTexel[0] = texture != nullptr ? 0.5f * texture->GetTexelSizeX() : 0.0f;
        flare.halfTexel[1] = texture != nullptr ? 0.5f * texture->GetTexelSizeY() : 0.0f;
    }
    float dx = 1.0f, dy = 0.0f;
    const float lengthSq = p.x * p.x + p.y * p.y;
    if (lengthSq > 0.00001f)
    {
        const float length = std::sqrt(lengthSq);
        dx = p.x / length;
        dy = p.y / length;
    }
    if (flare.useFog)
        intensity *= 1.0f - fogFactor;
    int written = 0;
    for (const FlareElement& element : flare.elements)
    {
        const TexRect t = ElementRect(flare.textureLayout, element.imageIndex, flare.halfTexel[0], flare.halfTexel[1]);
        // Growing with depth cancels the shrinking of a perspective view: size 10 gives h 0.5 at
        // p.z 5 and 1 at p.z 10.
        float h = element.size * p.z * 0.01f;
        if (element.zoom)
            h *= intensity;
        // Unrotated, a and b equal h and the corners form an upright square. Rotated, the third
        // corner points along (dx, dy), and 1.4, about the root of 2, keeps the square's size:
        // direction (1, 0) puts that corner 1.4 h along x.
        const float a = element.rotate ? dy * 1.4f * h : h;
        const float b = element.rotate ? dx * 1.4f * h : h;
        // A position above 1 lands beyond the screen centre: p.x 4 with position 1.5 gives -2.
        const float cx = p.x * (1.0f - element.position), cy = p.y * (1.0f - element.position);
        ColorRGBAf c = element.colour;
        // An element in the light's colour but without fade keeps its full colour as intensity
        // falls; only zoom then makes it react.
        if (element.useLightColour)
        {
            c = ColorRGBAf(c.r * entryColour.r, c.g * entryColour.g, c.b * entryColour.b, c.a * entryColour.a);
            if (element.fade)
                c = ColorRGBAf(c.r * intensity, c.g * intensity, c.b * intensity, c.a * intensity);
        }
        else
            c = ColorRGBAf(c.r * intensity, c.g * intensity, c.b * intensity, c.a * intensity);
        const uint8_t colour[4] = {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)};
        const float corners[4][4] = {{cx - b, cy - a, t.uMax, 1 - t.vMin},
                                     {cx + a, cy - b, t.uMin, 1 - t.vMin},
                                     {cx + b, cy + a, t.uMin, 1 - t.vMax},
                                     {cx - a, cy + b, t.uMax, 1 - t.vMax}};
        for (const auto& corner : corners)
        {
            FlareVertex& v = out[written++];
            v.x = corner[0];
            v.y = corner[1];
            v.z = p.z;
            for (int k = 0; k < 4; ++k)
                v.colour[k] = colour[k];
            v.u = corner[2];
            v.v = corner[3];
        }
    }
    return written;
}

void FlareManager::RenderFlares()
{
    Material* material = FlareMaterial();
    CameraManager* manager = GetCameraManagerPtr();
    Camera* camera = manager != nullptr ? manager->GetCurrentCameraPtr() : nullptr;
    if (material == nullptr || material->GetShader() == nullptr || camera == nullptr)
        return;
    TimeManager* time = GetTimeManagerPtr();
    Update(IsApplicationPlaying() && time != nullptr ? time->GetDeltaTime() : 1.0f);
    dynamic_array<float>* fades = GetFades(camera->GetInstanceID());
    if (fades == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    const Matrix4x4f savedView = device.GetViewMatrix();
    const Matrix4x4f savedWorld = device.GetWorldMatrix();
    Matrix4x4f identity;
    identity.SetIdentity();
    // The vertices are already in camera space, hence the identity view. Until the matrices are
    // restored after the loop, leave an iteration with continue, not return.
    device.SetViewMatrix(identity);
    const Matrix4x4f& view = camera->GetWorldToCameraMatrix();
    RenderSettings* settings = GetRenderSettingsPtr();
    static const FastPropertyName s_FlareTexture("_FlareTexture");
    Texture* lastTexture = nullptr;
    const ChannelAssigns* channels = nullptr;
    for (size_t i = 0; i < m_Entries.size() && i < fades->size(); ++i)
    {
        const FlareEntry& e = m_Entries[i];
        const float fade = (*fades)[i];
        if (!e.used || !(fade > 0.0f) || e.flare == nullptr)
            continue;
        FlareAsset& flare = const_cast<FlareAsset&>(*e.flare);
        Texture* texture = flare.texture.Dereference();
        if (texture == nullptr || flare.elements.empty())
            continue;
        // The texture is set globally before the pass is applied, so that the pass can pick it up.
        // Consecutive flares with the same texture reuse the pass and its channels; a null result
        // skips them as well.
        if (texture != lastTexture)
        {
            if (Glimmer::PropertySheet* global = Glimmer::GetGlobalPropertySheet())
                global->SetTexture(s_FlareTexture, texture);
            channels = material->SetPassWithShader(0, material->GetShader(), 0);
            lastTexture = texture;
        }
        if (channels == nullptr)
            continue;
        // A directional light has no place, so its anchor lies twice the near distance towards it:
        // 0.6 away for near 0.3 and a unit direction. MultiplyVector3 leaves the camera's position
        // out.
        const Vector3f p = e.directional ? view.MultiplyVector3(-e.position * (2.0f * camera->GetNear()))
                                         : view.MultiplyPoint3(e.position);
        DynamicVBO& vbo = device.GetDynamicVBO();
        void* vertices = nullptr;
        const UInt32 count = (UInt32)flare.elements.size() * 4;
        // These channels must match the fields of FlareVertex, which is written straight into the
        // chunk.
        const UInt32 mask = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0);
        if (!vbo.GetChunk(mask, count, 0, kDrawQuads, &vertices, nullptr))
            continue;
        const float fog = settings != nullptr && flare.useFog ? settings->CalcFogFactor(p.z) : 0.0f;
        WriteFlareVertices(flare, p, e.brightness * fade, e.colour, fog, static_cast<FlareVertex*>(vertices));
        // The count must equal what WriteFlareVertices wrote, 4 per element: 5 elements make 20.
        vbo.ReleaseChunk(count, 0);
        vbo.DrawChunk(*channels);
    }
    device.SetViewMatrix(savedView);
    device.SetWorldMatrix(savedWorld);
}

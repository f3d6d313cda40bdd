// The camera's render sequence: target and viewport, matrices and built-in camera values, the
// clear, the render loop of its path and the script messages around it.
#include <cmath>

#include "core/EngineMessages.h"
#include "core/GameObject.h"
#include "core/LiveObject.h"
#include "core/Transform.h"
#include "foundation/Log.h"
#include "gfx/shader/GraphicsHelper.h"
#include "gfx/device/GfxDevice.h"
#include "gfx/gles20/GraphicsCaps.h"
#include "gfx/material/Material.h"
#include "gfx/material/PropertySheet.h"
#include "gfx/shader/FastPropertyName.h"
#include "gfx/shader/PropertyLookup.h"
#include "gfx/shader/RuntimeShader.h"
#include "gfx/shader/ScriptMapper.h"
#include "gfx/shader/Shader.h"
#include "gfx/shader/ShaderKeywords.h"
#include "textures/RenderTexture.h"
#include "textures/TempRenderTexturePool.h"
#include "player/PlayerSettings.h"
#include "player/QualitySettings.h"
#include "player/TimeManager.h"
#include "render/camera/Camera.h"
#include "render/camera/CameraGUIHook.h"
#include "render/camera/CameraManager.h"
#include "render/camera/CullResults.h"
#include "render/imagefilters/ImageFilters.h"
#include "render/lights/RenderSettings.h"
#include "render/loops/RenderLoop.h"
#include "render/loops/Skybox.h"

namespace
{
// The sRGB to linear curve for one channel: 0.5 gives about 0.214. Values from 1 upwards use a
// plain power, which meets the middle branch at 1 and carries on for brighter colours, so 2 gives
// about 5.28.
float Linear(float c)
{
    if (c <= 0.04045f)
        return c / 12.92f;
    if (c < 1.0f)
        return std::pow((c + 0.055f) / 1.055f, 2.4f);
    return std::pow(c, 2.4f);
}

// The camera's built-in parameters, their indices looked up by name once: the names and their
// indices are fixed, and the lookups by name were a string search each, twenty a camera a frame.
enum CameraVector
{
    kCameraPosition,
    kClipPlane0,
    // Planes 1 to 5 have no enumerator of their own and are reached as kClipPlane0 + i. Skipping
    // six places puts kTimeVector at 7, which is where "_Time" stands in the name table.
    kTimeVector = kClipPlane0 + 6,
    kSinTime,
    kCosTime,
    kPiTime,
    kDeltaTime,
    kProjectionParams,
    kScreenParams,
    kZBufferParams,
    kColorSpaceGrey,
    kCameraVectorCount
};
// Indexed by CameraVector, so the order here must follow the enumerators. A name inserted in only
// one of the two would shift every later parameter onto a wrong value.
const char* const kCameraVectorNames[kCameraVectorCount] = {
    "_WorldSpaceCameraPos",         "quarn_CameraWorldClipPlanes0", "quarn_CameraWorldClipPlanes1",
    "quarn_CameraWorldClipPlanes2", "quarn_CameraWorldClipPlanes3", "quarn_CameraWorldClipPlanes4",
    "quarn_CameraWorldClipPlanes5", "_Time",                        "_SinTime",
    "_CosTime",                     "_PiTime",                      "quarn_DeltaTime",
    "_ProjectionParams",            "_ScreenParams",                "_ZBufferParams",
    "quarn_ColorSpaceGrey"};
enum CameraMatrix
{
    kWorldToCamera,
    kCameraToWorld,
    kCameraMatrixCount
};
const char* const kCameraMatrixNames[kCameraMatrixCount] = {"_WorldToCamera", "_CameraToWorld"};

struct CameraParamIndices
{
    int vectors[kCameraVectorCount];
    int matrices[kCameraMatrixCount];
};

// The lookups run on the first call, when the local static is initialised; later calls return the
// same table.
const CameraParamIndices& CameraParams()
{
    static const CameraParamIndices indices = [] {
        CameraParamIndices p{};
        for (int i = 0; i < kCameraVectorCount; ++i)
            p.vectors[i] = BuiltinVectorIndex(kCameraVectorNames[i]);
        for (int i = 0; i < kCameraMatrixCount; ++i)
            p.matrices[i] = BuiltinMatrixIndex(kCameraMatrixNames[i]);
        return p;
    }();
    return indices;
}

// Takes an int because the clip planes are addressed by adding to kClipPlane0. A negative index
// from the name lookup means there is nothing to set, and the value is dropped.
void SetCameraVector(int which, const Vector4f& value)
{
    const int index = CameraParams().vectors[which];
    if (index >= 0)
        GetGfxDevice().GetBuiltinParamValues().SetVectorParam(index, value);
}

void SetCameraMatrix(CameraMatrix which, const Matrix4x4f& value)
{
    const int index = CameraParams().matrices[which];
    if (index >= 0)
        GetGfxDevice().GetBuiltinParamValues().SetMatrixParam(index, value);
}

// The six planes (left, right, bottom, top, near, far) of a clip matrix, normalised.
void ClipPlanes(const Matrix4x4f& m, Vector4f out[6])
{
    for (int i = 0; i < 6; ++i)
    {
        // A point is inside when -w <= x <= w, and likewise for y and z, so each plane is the
        // matrix's last row plus or minus one of the others. For i = 3 this is row 1 with a minus
        // sign, the top plane.
        const int row = i / 2;
        const float sign = (i % 2) == 0 ? 1.0f : -1.0f;
        Vector4f p(m.Get(3, 0) + sign * m.Get(row, 0), m.Get(3, 1) + sign * m.Get(row, 1),
                   m.Get(3, 2) + sign * m.Get(row, 2), m.Get(3, 3) + sign * m.Get(row, 3));
        const float length = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
        // Dividing w along with the normal makes the plane equation yield a true distance. A plane
        // whose normal has no length is passed on as it is, which avoids a division by zero.
        if (length > 0.0f)
            p = Vector4f(p.x / length, p.y / length, p.z / length, p.w / length);
        out[i] = p;
    }
}

// Keeps the inverse that SetCameraShaderProps computes finite: a delta of 0 becomes 0.005 with an
// inverse of 200, and a long frame of 0.5 becomes 0.2 with an inverse of 5.
float ClampDelta(float dt)
{
    return dt < 0.005f ? 0.005f : (dt > 0.2f ? 0.2f : dt);
}

Transform* TransformOf(Camera& camera)
{
    GameObject* go = camera.GetGameObjectPtr();
    return go != nullptr ? static_cast<Transform*>(FindComponentWithExactClassID(*go, Transform::kClassID)) : nullptr;
}

int RenderQualityAntiAliasing()
{
    QualitySettings* quality = GetQualitySettingsPtr();
    return quality != nullptr ? quality->GetCurrent().antiAliasing : 0;
}

bool MultisampledBackBuffer()
{
    return gGraphicsCaps.hasMultiSample && RenderQualityAntiAliasing() > 1;
}

// Only a target texture outside the deferred path passes on its own sample count. Cameras without
// a target texture get 1 here, even when the back buffer is multisampled.
int GetTargetAntiAliasing(Camera& camera)
{
    RenderTexture* target = camera.GetTargetTexture();
    if (target != nullptr && gGraphicsCaps.hasMultiSample && camera.CalculateRenderingPath() != kRenderPathPrePass)
        return target->GetAntiAliasing();
    return 1;
}

// Whether the camera renders into the filters' intermediate texture even without a final filter.
bool WantsFilterTexture(Camera& camera)
{
    if (camera.CalculateRenderingPath() == kRenderPathPrePass)
        return true;
    // With a multisampled back buffer the camera goes on drawing there even if it has after-opaque
    // filters, and NeedsBackBufferCopy then has the pixels copied for them.
    if (MultisampledBackBuffer())
        return false;
    return GetCameraImageFilters(camera).HasOpaqueFilters();
}

// Whether the back buffer's contents must be copied into the filters' input (the camera draws
// straight into the back buffer and keeps what is there).
// firstColor is the camera's first target colour surface (the back buffer's without target buffers).
bool NeedsBackBufferCopy(Camera& camera, bool wantsFilterTexture, RenderSurfaceHandle firstColor)
{
    if (wantsFilterTexture || camera.GetTargetTexture() != nullptr)
        return false;
    if (!firstColor.IsValid() || firstColor != GetGfxDevice().GetBackBufferColorSurface())
        return false;
    if (MultisampledBackBuffer())
        return true;
    // A camera that clears only depth, or nothing, draws over what earlier cameras left, and a
    // separate texture would lack those pixels. Skybox and solid colour replace the colour anyway,
    // so such a camera can draw into the filters' texture.
    return camera.GetClearFlags() != kCameraClearSkybox && camera.GetClearFlags() != kCameraClearSolidColor;
}
// One depth texture of the camera's pixel size, drawn with the shader's "RenderType" subshaders
// and published as the global texture `property`.
void RenderDepthTexture(Camera& camera, CullResults& results, RenderTexture*& texture, Shader& shader, int format,
                        const ColorRGBAf& clearColor, const char* property)
{
    TempRenderTexturePool* pool = GetTempRenderTexturePool();
    if (pool == nullptr)
        return;
    // The parameter refers to the render loop's own pointer, so a texture still held from before
    // goes back to the pool first and is not lost when the pointer is overwritten.
    if (texture != nullptr)
        pool->Release(texture);
    const Rectf rect = camera.GetPixelRect();
    texture = pool->GetTempBuffer((int)std::lround(rect.width), (int)std::lround(rect.height), 1, format, 0,
                                  kTempBufferLinear, 1);
    if (texture == nullptr)
        return;
    RenderTexture::SetActive(texture);
    GraphicsHelper::ClearActiveTarget(7, clearColor, 1.0f, 0);
    // Flags of 0 set the matrices and camera parameters but bind no target, so the depth texture
    // made active above stays the one drawn into.
    camera.SetupRender(0);
    RenderVisibleNodesWithReplacement(camera, results, &shader, "RenderType");
    GetGfxDevice().SetWorldScaleFlags(0, false);
    if (Glimmer::PropertySheet* global = Glimmer::GetGlobalPropertySheet())
        global->SetTexture(FastPropertyName(property), texture);
}

// Null covers a missing mapper, an unknown name and a shader the device cannot run. The callers
// then skip that one texture and the render continues.
Shader* SupportedShader(const char* name)
{
    ScriptMapper* mapper = GetScriptMapperPtr();
    Shader* shader = mapper != nullptr ? mapper->FindShader(name) : nullptr;
    return shader != nullptr && shader->IsSupported() ? shader : nullptr;
}

// The depth textures the camera's depth texture mode asks for, before the camera draws.
void RenderDepthTextures(Camera& camera, CullResults& results)
{
    static const int s_SoftParticles = GetShaderKeywordIndex("SOFTPARTICLES_ON");
    ShaderKeywordSet& keywords = GetEnabledShaderKeywords();
    // The keyword set is shared by all cameras. Switching the keyword off first keeps the previous
    // camera's setting from surviving the early returns below.
    keywords.Disable(s_SoftParticles);
    int mode = camera.GetDepthTextureMode();
    QualitySettings* quality = GetQualitySettingsPtr();
    const bool soft = quality != nullptr && quality->GetCurrent().softParticles;
    // A deferred camera's loop publishes its target's depth (when the device samples packed
    // depth-stencil textures) and combines its own depth-normals texture.
    if (camera.CalculateRenderingPath() == kRenderPathPrePass)
    {
        if (soft)
            keywords.Enable(s_SoftParticles);
        // Bit 1 asks for the depth texture and bit 2 for the depth-normals texture. A deferred
        // camera with mode 3 ends up with 0 where depth-stencil textures can be sampled, and with
        // 1 where they cannot.
        if (gGraphicsCaps.hasDepthStencilTexture)
            mode &= ~1;
        else
            mode |= 1;
        mode &= ~2;
    }
    // The OpenGL ES 2.0 device's shader level is 20.
    if (mode == 0 || !RenderTexture::IsEnabled() || !gGraphicsCaps.supportsRenderTextureFormat[kRTFormatDepth])
        return;
    if (soft && (mode & 1) != 0)
        keywords.Enable(s_SoftParticles);
    if (!camera.IsValidToRender())
        return;
    CameraRenderLoop& loop = camera.GetRenderLoop();
    if ((mode & 1) != 0)
        if (Shader* shader = SupportedShader("Hidden/Camera-DepthTexture"))
            RenderDepthTexture(camera, results, loop.depthTexture, *shader, kRTFormatDepth, ColorRGBAf(1, 1, 1, 1),
                               "_CameraDepthTexture");
    if ((mode & 2) != 0)
        if (Shader* shader = SupportedShader("Hidden/Camera-DepthNormalTexture"))
            RenderDepthTexture(camera, results, loop.depthNormalsTexture, *shader, kRTFormatARGB32,
                               ColorRGBAf(0.5f, 0.5f, 1, 1), "_CameraDepthNormalsTexture");
    // The OpenGL ES device loses its target to the depth textures: the camera's comes back.
    RenderTexture::SetActive(camera.GetCurrentTargetTexture());
}

void ReleaseDepthTextures(CameraRenderLoop& loop)
{
    TempRenderTexturePool* pool = GetTempRenderTexturePool();
    // Works on the addresses of the loop's fields so that the fields themselves become null;
    // otherwise the next RenderDepthTexture would release the same texture a second time.
    for (RenderTexture** texture : {&loop.depthTexture, &loop.depthNormalsTexture})
    {
        if (*texture != nullptr && pool != nullptr)
            pool->Release(*texture);
        *texture = nullptr;
    }
}
}  // namespace

// The loop state is created on first use and kept for later renders, so the reference is valid as
// long as the camera keeps that state.
CameraRenderLoop& Camera::GetRenderLoop()
{
    if (m_RenderLoop == nullptr)
        m_RenderLoop = CreateCameraRenderLoop(*this);
    return *m_RenderLoop;
}

Rectf Camera::GetRenderRectangle()
{
    // An active texture other than the camera's own target, such as a filter texture or a depth
    // texture, is covered completely. Otherwise the camera's viewport rectangle applies. The
    // answer therefore depends on what is bound at the time of the call.
    RenderTexture* active = RenderTexture::GetActive();
    if (active != nullptr && active != GetTargetTexture())
        return Rectf(0.0f, 0.0f, (float)active->GetWidth(), (float)active->GetHeight());
    return GetScreenViewportRect(false);
}

void (*g_CameraGUILayerHook)(Camera& camera) = nullptr;

void Camera::Render(CullResults& cullResults, int flags)
{
    if (!IsValidToRender())
        return;
    // A script called during the render can ask the same camera to render again. This return comes
    // before any state changes and leaves the flag set, because it belongs to the outer render.
    if (m_IsRendering)
    {
        LogMessage("Attempting to render from a camera that is currently rendering. Create a copy of the camera "
                            "(Camear.CopyFrom) if you wish to do this.",
                   0, "", __LINE__, kLogModeWarning, GetInstanceID(), 0);
        return;
    }
    m_IsRendering = true;

    const Vector3f position = GetPosition();
    // Movement since the last render times the inverse frame time: 0.5 units at 60 frames a second
    // is a velocity of 30. The position is stored even without a time manager, so the next
    // difference starts from here.
    if (TimeManager* time = GetTimeManagerPtr())
        m_Velocity = (position - m_LastPosition) * time->GetInvDeltaTime();
    m_LastPosition = position;
    CameraManager* manager = GetCameraManagerPtr();
    if (manager != nullptr)
        manager->SetCurrentCamera(this);

    // Every script call below ("OnPreRender", the render loop's after-opaque "OnRenderImage",
    // "OnPostRender", "OnRenderObject", the final "OnRenderImage", the GUI layer's scripts) may
    // destroy this camera or its game object: the render then ends at once without reading it.
    const LiveObject alive(*this);
    RenderDepthTextures(*this, cullResults);
    // Follows the depth textures because drawing them changes the active target and the camera
    // parameters. Bit 4 prepares the image filters, which has to happen once per render and before
    // their textures are asked for.
    SetupRender(flags | 4);
    // Bit 32 silences the pre-render and post-render messages and also leaves out the GUI layer.
    const bool messages = (flags & 32) == 0;
    MessageData data;
    if (messages)
    {
        SendMessage(kPreRender, data);
        if (!alive.IsAlive())
            return EndRenderOfDestroyedCamera();
    }
    // The path comes from the cull results and not from the camera, so the loop matches the path
    // the objects were culled for even if a script has changed the camera since.
    const int path = cullResults.sceneCullParameters.renderPath;
    DoRenderLoop(GetRenderLoop(), path, cullResults, false);
    if (!alive.IsAlive())
        return EndRenderOfDestroyedCamera();
    if (messages)
    {
        SendMessage(kPostRender, data);
        if (!alive.IsAlive())
            return EndRenderOfDestroyedCamera();
    }
    GetGfxDevice().SetWorldScaleFlags(0, false);

    // Enabled is read again here because a script may have switched the camera off during the
    // render. Bit 1 lets a disabled camera finish these steps as well.
    if ((flags & 1) != 0 || GetEnabled())
    {
        if (cullResults.replacementShader == nullptr && manager != nullptr)
        {
            manager->InvokeOnRenderObjectCallbacks();
            if (!alive.IsAlive())
                return EndRenderOfDestroyedCamera();
        }
        // The final filters run after the script-drawn objects, which they therefore affect, and
        // before the GUI layer, which stays unfiltered.
        RenderImageFilters(GetTargetTexture(), false);
        if (!alive.IsAlive())
            return EndRenderOfDestroyedCamera();
        if (messages && g_CameraGUILayerHook != nullptr)
        {
            g_CameraGUILayerHook(*this);
            if (!alive.IsAlive())
                return EndRenderOfDestroyedCamera();
        }
    }
    // Filters may have left one of their own textures here. The field returns to the camera's
    // target before the temporary textures are given back, so it does not keep pointing at one of
    // them.
    m_CurrentTargetTexture = GetTargetTexture();
    m_IsRendering = false;

    m_IntermediateRenderers.Clear(0);
    GetRenderLoop().ReleaseTemporaryTextures();
    Glimmer::ReleaseGrabTextures();
    ReleaseDepthTextures(GetRenderLoop());
}

void Camera::EndRenderOfDestroyedCamera()
{
    // Static: the camera is gone, and its render loop state gave its textures back to the pool as
    // it went. What is left is the device's: the back buffer becomes the target again for whatever
    // draws next.
    GetGfxDevice().SetWorldScaleFlags(0, false);
    Glimmer::ReleaseGrabTextures();
    RenderTexture::SetActive(nullptr);
}

RenderSurfaceHandle Camera::FirstTargetColorSurface() const
{
    // Only slot 0 decides. With no buffers set, or an invalid first one, the camera counts as
    // drawing to the back buffer, the same rule SetupRender applies when it binds surfaces.
    if (m_TargetColorBufferCount > 0 && m_TargetColorBuffer[0].IsValid())
        return m_TargetColorBuffer[0];
    return GetGfxDevice().GetBackBufferColorSurface();
}

// Bit 2 binds the target and sets the viewport, bit 4 prepares the filters, and bit 16 picks the
// filters' result texture instead of their source. Without bit 2 the chosen texture is only
// recorded in m_CurrentTargetTexture, and the device keeps its current target.
void Camera::SetupRender(int flags)
{
    GfxDevice& device = GetGfxDevice();
    m_UsingHDR = IsHDREnabled();
    const bool wantsFilterTexture = WantsFilterTexture(*this);
    ImageFilters& filters = GetCameraImageFilters(*this);
    if ((flags & 4) != 0)
        filters.Prepare(wantsFilterTexture, m_UsingHDR, GetTargetAntiAliasing(*this));
    // With filters (or an intermediate texture) the camera draws into the filters' texture, unless
    // it draws straight into the back buffer whose contents the filters then copy.
    m_CurrentTargetTexture = nullptr;
    if (!NeedsBackBufferCopy(*this, wantsFilterTexture, FirstTargetColorSurface()))
    {
        m_CurrentTargetTexture = (flags & 16) != 0 ? filters.GetResultTexture() : filters.GetSourceTexture();
        if (m_CurrentTargetTexture == nullptr)
            m_CurrentTargetTexture = GetTargetTexture();
    }
    CameraManager* manager = GetCameraManagerPtr();
    const RectInt pixelRect = RoundRectToPixels(GetScreenViewportRect(false));
    if (manager != nullptr)
        manager->SetCurrentPixelRect(pixelRect);

    if ((flags & 2) != 0)
    {
        RenderTexture* texture = m_CurrentTargetTexture;
        if (texture != nullptr && !RenderTexture::IsEnabled())
            texture = nullptr;
        // A texture that cannot be created counts as no texture, so drawing falls back to the
        // camera's target buffers or the back buffer.
        if (texture != nullptr && !texture->IsCreated() && !texture->Create())
            texture = nullptr;
        m_CurrentTargetTexture = texture;
        bool backBuffer = false;
        if (texture != nullptr)
        {
            RenderSurfaceHandle color = texture->GetColorSurfaceHandle();
            RenderTexture::SetActiveSurfaces(1, &color, texture->GetDepthSurfaceHandle(), texture, 0,
                                             texture->GetDimension() == kTexDimCUBE ? m_TargetCubeFace : -1, 1);
        }
        else
        {
            RenderSurfaceHandle colors[4];
            int count = m_TargetColorBufferCount;
            for (int i = 0; i < count; ++i)
                colors[i] = m_TargetColorBuffer[i];
            RenderSurfaceHandle depth = m_TargetDepthBuffer;
            // Depth is replaced together with colour, so that a depth buffer set on the camera is
            // not paired with the back buffer's colour surface.
            if (count == 0 || !colors[0].IsValid())
            {
                count = 1;
                colors[0] = device.GetBackBufferColorSurface();
                depth = device.GetBackBufferDepthSurface();
            }
            RenderTexture::SetActiveSurfaces(count, colors, depth, m_TargetBuffersOriginatedFrom, 0, -1, 1);
            m_CurrentTargetTexture = m_TargetBuffersOriginatedFrom;
            backBuffer = colors[0] == device.GetBackBufferColorSurface();
        }
        // GetRenderRectangle looks at the active texture, so the surfaces must be bound before
        // this line. For the back buffer the camera's own screen rectangle is used directly.
        const RectInt viewport = backBuffer ? pixelRect : RoundRectToPixels(GetRenderRectangle());
        device.SetViewport(viewport.x, viewport.y, viewport.width, viewport.height);
    }
    // Both matrices go to the device before SetCameraShaderProps, which reads them back to build
    // the clip planes.
    device.SetProjectionMatrix(GetProjectionMatrix());
    device.SetViewMatrix(GetWorldToCameraMatrix());
    SetCameraShaderProps();
}

void Camera::SetCameraShaderProps()
{
    GfxDevice& device = GetGfxDevice();
    const Vector3f position = GetPosition();
    SetCameraVector(kCameraPosition, Vector4f(position.x, position.y, position.z, 0.0f));
    // A camera without a Transform leaves the two matrices at whatever was set before.
    if (Transform* t = TransformOf(*this))
    {
        SetCameraMatrix(kWorldToCamera, t->GetWorldToLocalMatrixNoScale());
        const Matrix4x4f cameraToWorld = t->GetLocalToWorldMatrixNoScale();
        SetCameraMatrix(kCameraToWorld, cameraToWorld);
    }
    // Projection times view leads from world space to clip space, so the planes taken from it are
    // in world space.
    Matrix4x4f clip = device.GetProjectionMatrix();
    clip.MultiplyInPlace(device.GetViewMatrix());
    Vector4f planes[6];
    ClipPlanes(clip, planes);
    for (int i = 0; i < 6; ++i)
        SetCameraVector(kClipPlane0 + i, planes[i]);

    float t = 0.0f, dt = 0.005f, sdt = 0.005f;
    if (TimeManager* time = GetTimeManagerPtr())
    {
        t = (float)time->GetTimeSinceLevelLoad();
        dt = ClampDelta(time->GetDeltaTime());
        sdt = dt;
    }
    const float pi = 3.14159265358979f;
    // Scaled copies of the time since the level was loaded: at t = 10 this is (0.5, 10, 20, 30).
    SetCameraVector(kTimeVector, Vector4f(t / 20.0f, t, t * 2.0f, t * 3.0f));
    SetCameraVector(kSinTime, Vector4f(std::sin(t / 8.0f), std::sin(t / 4.0f), std::sin(t / 2.0f), std::sin(t)));
    SetCameraVector(kCosTime, Vector4f(std::cos(t / 8.0f), std::cos(t / 4.0f), std::cos(t / 2.0f), std::cos(t)));
    // Multiples of the time wrapped at pi: at t = 4 about (0.86, 1.72, 2.58, 0.29). The wrap keeps
    // the values small however long the level runs.
    SetCameraVector(kPiTime, Vector4f(std::fmod(t, pi), std::fmod(2 * t, pi), std::fmod(3 * t, pi), std::fmod(4 * t, pi)));
    SetCameraVector(kDeltaTime, Vector4f(dt, 1.0f / dt, sdt, 1.0f / sdt));
    const float nearPlane = GetProjectionNear(), farPlane = GetProjectionFar();
    SetCameraVector(kProjectionParams, Vector4f(1.0f, nearPlane, farPlane, 1.0f / farPlane));
    const Rectf screen = GetScreenViewportRect(true);
    // The last two are one plus the size of a pixel: 800 by 600 gives (800, 600, 1.00125,
    // 1.00167).
    SetCameraVector(kScreenParams, Vector4f(screen.width, screen.height, 1.0f + 1.0f / screen.width,
                                            1.0f + 1.0f / screen.height));
    const float ratio = farPlane / nearPlane;
    // Lets a shader turn a depth d into distance over far plane as 1 / (x * d + y). With near 1
    // and far 100 the vector is (-99, 100, -0.99, 1): d = 0 gives 0.01 and d = 1 gives 1.
    SetCameraVector(kZBufferParams, Vector4f(1.0f - ratio, ratio, (1.0f - ratio) / farPlane, ratio / farPlane));
    const float grey = GetActiveColorSpace() == 1 ? 0.214041f : 0.5f;
    SetCameraVector(kColorSpaceGrey, Vector4f(grey, grey, grey, 0.5f));
}

void Camera::Clear(bool colourOnly)
{
    // Bit 1 is colour and 6 holds the rest. A colour-only clear on a camera that clears just depth
    // leaves 6 & 1 = 0, and nothing is touched.
    unsigned bits = m_ClearFlags == kCameraClearDepth ? 6u : (m_ClearFlags == kCameraClearNothing ? 0u : 7u);
    if (colourOnly)
        bits &= 1u;
    if (bits == 0)
        return;
    ColorRGBAf color = m_BackGroundColor;
    if (GetActiveColorSpace() == 1)
        color = ColorRGBAf(Linear(color.r), Linear(color.g), Linear(color.b), color.a);
    const RectInt rect = RoundRectToPixels(GetRenderRectangle());
    GfxDevice& device = GetGfxDevice();
    // The scissor confines the clear to the camera's rectangle; without it, a camera covering part
    // of the target would wipe what others drew beside it. It is switched off again so that later
    // draws are not cut.
    device.SetScissorRect(rect.x, rect.y, rect.width, rect.height);
    const UInt64 start = GfxGetAbsoluteTicks();
    GraphicsHelper::ClearActiveTarget(bits, color, 1.0f, 0);
    device.GetFrameStats().clearTime += GfxGetAbsoluteTicks() - start;
    device.DisableScissor();
}

void Camera::RenderSkybox()
{
    if (m_ClearFlags != kCameraClearSkybox)
        return;
    RenderSettings* settings = GetRenderSettingsPtr();
    if (settings == nullptr)
        return;
    // With no skybox material the background stays the plain colour, since Clear fills colour for
    // the skybox setting too.
    Material* skybox = PPtr<Material>(settings->GetSkyboxMaterialID()).Dereference();
    if (skybox != nullptr)
        ::RenderSkybox(skybox, *this);
}

void Camera::RenderImageFilters(RenderTexture* target, bool afterOpaque)
{
    ImageFilters& filters = GetCameraImageFilters(*this);
    const bool wantsFilterTexture = WantsFilterTexture(*this);
    // Repeats the test SetupRender made when it chose the target, because the copy is needed
    // exactly when the camera drew into the back buffer. Both calls must see the same inputs to
    // agree.
    const bool needsCopy = NeedsBackBufferCopy(*this, wantsFilterTexture, FirstTargetColorSurface());
    if (filters.HasOpaqueFilters() || filters.HasFinalFilters())
    {
        if (needsCopy)
        {
            // The camera drew into the back buffer: its pixels become the chain's input.
            RenderTexture* input =
                afterOpaque ? filters.GetSourceTexture() : filters.GetRenderTarget(wantsFilterTexture, true);
            if (input != nullptr)
            {
                // Only the camera's own rectangle is copied, so pixels of other cameras beside it
                // stay out of the filters. The flip sign is recorded on the texture for whoever
                // samples it.
                const RectInt rect = RoundRectToPixels(GetScreenViewportRect(false));
                input->GrabPixels(rect.x, rect.y, rect.width, rect.height);
                SetVerticalFlipSign(input, -1.0f);
            }
        }
    }
    // When Run reports false, the current target stays as it was and the transparent pass goes on
    // drawing there.
    if (!filters.Run(target, wantsFilterTexture, afterOpaque, needsCopy, m_UsingHDR, *this))
        return;
    // The transparent pass draws into what the after-opaque filters wrote.
    if (afterOpaque && !needsCopy)
        m_CurrentTargetTexture = filters.GetRenderTarget(wantsFilterTexture, false);
}

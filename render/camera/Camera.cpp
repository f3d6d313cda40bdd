/*
 * Turns camera settings into view, projection and clip matrices, converts points between world,
 * viewport and screen space, and runs culling. Matrices are cached behind dirty flags: an implicit
 * one is rebuilt on demand from the transform or lens values, an explicit one stands until it is
 * reset. Cull and CullWithReplacement both go through CustomCull, which sends the pre-cull
 * message, lets the terrains submit, fills the cull parameters and then calls CullScene. The free
 * functions at the end load pixel or unit-square matrices into the device, and two scope objects
 * put its matrices back.
 */
#include "render/camera/Camera.h"

#include <cmath>
#include <cstring>

#include "core/EngineClasses.h"
#include "core/EngineMessages.h"
#include "core/GameObject.h"
#include "core/LiveObject.h"
#include "core/MessageHandler.h"
#include "core/Transform.h"
#include "core/serialize/ConversionRegistry.h"
#include "core/serialize/ValueTypeTransfers.h"
#include "foundation/math/Frustum.h"
#include "foundation/Log.h"
#include "foundation/Memory.h"
#include "textures/RenderTexture.h"
#include "gfx/device/GfxDevice.h"
#include "gfx/gles20/GraphicsCaps.h"
#include "player/ModuleInterfaces.h"
#include "player/PlayerSettings.h"
#include "player/QualitySettings.h"
#include "render/camera/CameraManager.h"
#include "render/camera/RendererScene.h"
#include "render/lights/RenderSettings.h"
#include "render/loops/RenderLoop.h"
#include "render/misc/LODGroupManager.h"
#include "render/renderers/TerrainManagerInterface.h"

namespace
{
void CleanupCameraClass()
{
    CleanupRenderLoops();
}
}

QUARN_IMPLEMENT_ENGINE_CLASS(Camera, &Camera::InitializeClass, nullptr, &CleanupCameraClass);

namespace
{
void OnCameraTransformChanged(void* receiver, int, MessageData&)
{
    // The void pointer is taken back to Behaviour first and then down to Camera; the message
    // system must therefore hand over a Behaviour pointer.
    static_cast<Camera*>(static_cast<Behaviour*>(receiver))->MarkTransformDirty();
}

// Returns x, y and z undivided and w apart, so the caller can reject a w near zero before
// dividing.
Vector3f Multiply4(const Matrix4x4f& m, const Vector3f& p, float& outW)
{
    const float x = m.Get(0, 0) * p.x + m.Get(0, 1) * p.y + m.Get(0, 2) * p.z + m.Get(0, 3);
    const float y = m.Get(1, 0) * p.x + m.Get(1, 1) * p.y + m.Get(1, 2) * p.z + m.Get(1, 3);
    const float z = m.Get(2, 0) * p.x + m.Get(2, 1) * p.y + m.Get(2, 2) * p.z + m.Get(2, 3);
    outW = m.Get(3, 0) * p.x + m.Get(3, 1) * p.y + m.Get(3, 2) * p.z + m.Get(3, 3);
    return Vector3f(x, y, z);
}

unsigned RoundEdge(float v)
{
    // A negative edge becomes 0, since converting a float below the unsigned range is undefined.
    // An edge at 10.6 gives 11.
    const float t = v + 0.5f;
    return t < 0.0f ? 0u : (unsigned)t;
}
}

RectInt RoundRectToPixels(const Rectf& rect)
{
    RectInt r;
    r.x = (int)std::floor(rect.x + 0.5f);
    r.y = (int)std::floor(rect.y + 0.5f);
    // The far edges are rounded and the size taken from them, not rounded by itself, so
    // neighbouring rectangles meet without a gap. For x 0.4 and width 10.2 the right edge 10.6
    // rounds to 11 and the width is 11; a neighbour starting at 10.6 also begins at 11.
    r.width = (int)RoundEdge(rect.x + rect.width) - r.x;
    r.height = (int)RoundEdge(rect.y + rect.height) - r.y;
    return r;
}

void Camera::InitializeClass()
{
    // Moving the transform reaches the camera through this message, which is what makes the cached
    // view matrix go stale.
    RegisterMessageHandler(kClassID, kTransformChanged, &OnCameraTransformChanged, kIntMessageParameter);
    // Data that carries the spaced field name is read into the "orthographic" field of Transfer.
    RegisterFieldNameConversion("Camera", "is ortho graphic", "orthographic");
}

Camera::Camera(MemoryLabel label, ObjectCreationMode mode)
    : Behaviour(label, mode), m_ClearFlags(kCameraClearSkybox),
      m_BackGroundColor(49.0f / 255.0f, 77.0f / 255.0f, 121.0f / 255.0f, 5.0f / 255.0f),
      m_NormalizedViewPortRect(0, 0, 1, 1), m_NearClip(0.3f), m_FarClip(1000.0f), m_FieldOfView(60.0f),
      m_Orthographic(false), m_OrthographicSize(5.0f), m_Depth(0.0f), m_CullingMask(0xffffffffu),
      m_RenderingPath(kRenderPathUsePlayerSettings), m_HDR(false), m_OcclusionCulling(true),
      m_TargetColorBufferCount(1), m_TargetBuffersOriginatedFrom(nullptr), m_IntermediateRenderers(label),
      m_EventMask(0xffffffffu), m_LayerCullSpherical(false), m_Aspect(1.0f), m_SortMode(0), m_TargetCubeFace(-1),
      m_DepthTextureMode(0), m_DirtyWorldToCamera(true), m_DirtyProjection(true), m_DirtyWorldToClip(true),
      m_ImplicitWorldToCameraMatrix(true), m_ImplicitProjectionMatrix(true), m_ImplicitAspect(true),
      m_UsingHDR(false), m_IsRendering(false), m_ReplacementShader(nullptr)
{
    // The three matrices hold identity until first asked for; the dirty flags set above make the
    // getters build real ones.
    m_WorldToCameraMatrix.SetIdentity();
    m_ProjectionMatrix.SetIdentity();
    m_WorldToClipMatrix.SetIdentity();
    // A distance of 0 means the layer has none of its own; planar culling then falls back to the
    // far clip distance.
    std::memset(m_LayerCullDistances, 0, sizeof m_LayerCullDistances);
    // A camera may be constructed before there is a device, and the surface handles then keep
    // their default values.
    if (GfxDevice* device = GetGfxDevicePointer())
    {
        m_TargetColorBuffer[0] = device->GetActiveRenderColorSurface(0);
        m_TargetDepthBuffer = device->GetActiveRenderDepthSurface();
    }
}

Camera::~Camera()
{
    // Both the camera's own intermediate renderers and its render loop are released here, so
    // neither outlives it.
    m_IntermediateRenderers.Clear(0);
    DestroyCameraRenderLoop(m_RenderLoop);
}

void Camera::ResetDefaults()
{
    Super::ResetDefaults();
    m_ClearFlags = kCameraClearSkybox;
    m_BackGroundColor = ColorRGBAf(49.0f / 255.0f, 77.0f / 255.0f, 121.0f / 255.0f, 5.0f / 255.0f);
    m_NormalizedViewPortRect = Rectf(0, 0, 1, 1);
    m_Depth = 0.0f;
    m_NearClip = 0.3f;
    m_FarClip = 1000.0f;
    m_RenderingPath = kRenderPathUsePlayerSettings;
    m_Aspect = 1.0f;
    m_Orthographic = false;
    m_HDR = false;
    m_SortMode = 0;
    m_OrthographicSize = 5.0f;
    m_FieldOfView = 60.0f;
    // The lens values were replaced directly, without the setters that mark the projection, so the
    // caches are invalidated by hand.
    m_DirtyWorldToCamera = m_DirtyProjection = m_DirtyWorldToClip = true;
}

void Camera::CheckConsistency()
{
    Super::CheckConsistency();
    // The stored path is forced into -1 to 2.
    if (m_RenderingPath < -1)
        m_RenderingPath = -1;
    if (m_RenderingPath > 2)
        m_RenderingPath = 2;
    // A perspective camera needs a near plane in front of it; an orthographic one may keep a zero
    // or negative value.
    if (!m_Orthographic && m_NearClip < 0.01f)
        m_NearClip = 0.01f;
    // Runs after the near plane is settled, because the far plane is measured from it: a
    // perspective camera loaded with 0 and 0 ends with 0.01 and 0.02.
    if (m_FarClip < m_NearClip + 0.01f)
        m_FarClip = m_NearClip + 0.01f;
}

void Camera::OnAfterLoad(AwakeFromLoadMode mode)
{
    Super::OnAfterLoad(mode);
    // With bit 0 of the mode set, or for a camera that is not registered, the manager's list is
    // left alone.
    if ((mode & 1) == 0 && IsAddedToManager() && GetCameraManagerPtr() != nullptr)
    {
        GetCameraManager().RemoveCamera(this);
        GetCameraManager().AddCamera(this);
    }
    m_DirtyWorldToCamera = m_DirtyProjection = m_DirtyWorldToClip = true;
    // An aspect set by hand survives loading; an implicit one is worked out again from the loaded
    // viewport and target.
    if (m_ImplicitAspect)
        ResetAspect();
    if (m_HDR)
        CheckHDRSupport();
}

namespace
{
int QualityAntiAliasing()
{
    QualitySettings* quality = GetQualitySettingsPtr();
    // Missing quality settings count as antialiasing off.
    return quality != nullptr ? quality->GetCurrent().antiAliasing : 0;
}

bool HDRFormatSupported()
{
    GfxDevice* device = GetGfxDevicePointer();
    if (device == nullptr)
        return false;
    const int format = device->GetDefaultHDRRTFormat();
    // The format is range-checked before it indexes the capability table, so a value outside it
    // reads as unsupported.
    return format >= 0 && format < kRTFormatCount && gGraphicsCaps.supportsRenderTextureFormat[format];
}
}  // namespace

bool Camera::IsHDREnabled() const
{
    // The flag alone is not enough: the device needs the format, and antialiasing must be off
    // unless the resolved path is the pre-pass one.
    return m_HDR && HDRFormatSupported() && (QualityAntiAliasing() == 0 || CalculateRenderingPath() == kRenderPathPrePass);
}

void Camera::CheckHDRSupport() const
{
    // Only warns; m_HDR stays as it was set, and IsHDREnabled makes the decision whenever it is
    // asked.
    if (QualityAntiAliasing() > 0 && CalculateRenderingPath() == kRenderPathForward)
        LogMessage("HDR and MultisampleAntiAliasing (in Forward Rendering Path) is not supported. This camera will "
                   "render without HDR buffers. Disable Antialiasing in the Quality settings if you want to use HDR.",
                   0, "", 0, kLogModeWarning, GetInstanceID(), 0);
    if (!HDRFormatSupported())
        LogMessage("HDR RenderTexture format is not supported on this platform. This camera will render without HDR "
                   "buffers.",
                   0, "", 0, kLogModeWarning, GetInstanceID(), 0);
}

void Camera::AddToManager()
{
    if (GetCameraManagerPtr() != nullptr)
        GetCameraManager().AddCamera(this);
    if (m_ImplicitAspect)
        ResetAspect();
    // Motion starts afresh from the current position, so a camera enabled somewhere else does not
    // carry an old velocity over.
    m_Velocity = Vector3f(0, 0, 0);
    m_LastPosition = GetPosition();
}

void Camera::RemoveFromManager()
{
    if (GetCameraManagerPtr() != nullptr)
        GetCameraManager().RemoveCamera(this);
}

// ----- Matrices

const Matrix4x4f& Camera::GetWorldToCameraMatrix()
{
    // An explicit matrix is returned untouched even while the dirty flag is up.
    if (m_DirtyWorldToCamera && m_ImplicitWorldToCameraMatrix)
    {
        Matrix4x4f flip;
        // The transform looks along +Z but view space looks along -Z, hence the flip: a point 5
        // units ahead has local z 5 and view z -5.
        flip.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
        Matrix4x4f worldToLocal;
        worldToLocal.SetIdentity();
        // Without a game object or transform the camera sits at the world origin with no rotation.
        if (GameObject* go = GetGameObjectPtr())
            if (Transform* t = static_cast<Transform*>(FindComponentWithExactClassID(*go, Transform::kClassID)))
                worldToLocal = t->GetWorldToLocalMatrixNoScale();
        m_WorldToCameraMatrix = Matrix4x4f(flip).MultiplyInPlace(worldToLocal);
        m_DirtyWorldToCamera = false;
    }
    return m_WorldToCameraMatrix;
}

Matrix4x4f Camera::GetCameraToWorldMatrix()
{
    Matrix4x4f out;
    // The inverse carries the view's Z flip, so its Z axis points backwards; code here that needs
    // the viewing direction negates it.
    InvertMatrix4x4Full(GetWorldToCameraMatrix(), out);
    return out;
}

Matrix4x4f Camera::GetImplicitProjectionMatrix(float nearPlane, float farPlane)
{
    Matrix4x4f m;
    if (!m_Orthographic)
    {
        m.SetPerspective(m_FieldOfView, m_Aspect, nearPlane, farPlane);
        return m;
    }
    std::memset(m.GetPtr(), 0, sizeof(float) * 16);
    const float s = m_OrthographicSize;
    // m_OrthographicSize is half the visible height. Size 5 with aspect 2 shows 20 by 10 units,
    // giving scales of 0.1 and 0.2.
    const float w = s * m_Aspect;
    m.Get(0, 0) = 1.0f / w;
    m.Get(1, 1) = 1.0f / s;
    // Together with the next term this sends view z = -near to -1 and z = -far to 1. With near 1
    // and far 3 the pair is -1 and -2, so z -1 gives -1 and z -3 gives 1.
    m.Get(2, 2) = -2.0f / (farPlane - nearPlane);
    m.Get(2, 3) = -(farPlane + nearPlane) / (farPlane - nearPlane);
    m.Get(3, 3) = 1.0f;
    return m;
}

Matrix4x4f Camera::GetImplicitProjectionMatrix(float nearPlane)
{
    return GetImplicitProjectionMatrix(nearPlane, m_FarClip);
}

const Matrix4x4f& Camera::GetProjectionMatrix()
{
    if (m_DirtyProjection && m_ImplicitProjectionMatrix)
    {
        m_ProjectionMatrix = GetImplicitProjectionMatrix(m_NearClip, m_FarClip);
        m_DirtyProjection = false;
    }
    return m_ProjectionMatrix;
}

const Matrix4x4f& Camera::GetWorldToClipMatrix()
{
    // The flags of both inputs are tested too, so a stale view or projection forces a rebuild. The
    // getters then refresh their own matrices and lower their flags if they are implicit.
    if (m_DirtyWorldToClip || m_DirtyProjection || m_DirtyWorldToCamera)
    {
        m_WorldToClipMatrix = Matrix4x4f(GetProjectionMatrix()).MultiplyInPlace(GetWorldToCameraMatrix());
        m_DirtyWorldToClip = false;
    }
    return m_WorldToClipMatrix;
}

void Camera::SetProjectionMatrix(const Matrix4x4f& m)
{
    m_ProjectionMatrix = m;
    // From here on, lens setters still change their fields but not the matrix in use, until
    // ResetProjectionMatrix is called.
    m_ImplicitProjectionMatrix = false;
    m_DirtyWorldToClip = true;
}

void Camera::ResetProjectionMatrix()
{
    m_ImplicitProjectionMatrix = true;
    MarkProjectionDirty();
}

void Camera::SetWorldToCameraMatrix(const Matrix4x4f& m)
{
    m_WorldToCameraMatrix = m;
    m_ImplicitWorldToCameraMatrix = false;
    m_DirtyWorldToClip = true;
}

void Camera::ResetWorldToCameraMatrix()
{
    m_ImplicitWorldToCameraMatrix = true;
    // The clip flag is raised as well because GetWorldToCameraMatrix, called on its own, lowers
    // the view flag and would leave the clip matrix stale.
    m_DirtyWorldToCamera = m_DirtyWorldToClip = true;
}

namespace
{
// The near (sign 1) or far (sign -1) distance of an explicit projection from the sum or difference
// of its third and fourth rows; whether the clip planes hold instead is the caller's test.
float ProjectionPlaneDistance(const Matrix4x4f& m, float sign)
{
    const Vector3f n(m.Get(3, 0) + sign * m.Get(2, 0), m.Get(3, 1) + sign * m.Get(2, 1),
                     m.Get(3, 2) + sign * m.Get(2, 2));
    // For an orthographic matrix with near 1 and far 3 the third row ends in -1, -2. Sign 1 gives
    // -(-2 + 1) / 1 = 1, and sign -1 gives (2 + 1) / 1 = 3.
    return -sign * (sign * m.Get(2, 3) + m.Get(3, 3)) / Magnitude(n);
}

bool HasOffDiagonal3x3(const Matrix4x4f& m)
{
    return m.Get(0, 1) != 0 || m.Get(0, 2) != 0 || m.Get(1, 0) != 0 || m.Get(1, 2) != 0 || m.Get(2, 0) != 0 ||
           m.Get(2, 1) != 0;
}
}

float Camera::GetProjectionNear()
{
    const Matrix4x4f& m = GetProjectionMatrix();
    // An explicit projection with terms off the diagonal of its upper 3x3, such as an off-centre
    // one, answers with the stored clip distance instead of a derived one.
    return m_ImplicitProjectionMatrix || HasOffDiagonal3x3(m) ? m_NearClip : ProjectionPlaneDistance(m, 1.0f);
}

float Camera::GetProjectionFar()
{
    const Matrix4x4f& m = GetProjectionMatrix();
    return m_ImplicitProjectionMatrix || HasOffDiagonal3x3(m) ? m_FarClip : ProjectionPlaneDistance(m, -1.0f);
}

Vector3f Camera::GetPosition()
{
    if (GameObject* go = GetGameObjectPtr())
        if (Transform* t = static_cast<Transform*>(FindComponentWithExactClassID(*go, Transform::kClassID)))
            return t->GetPosition();
    return Vector3f(0, 0, 0);
}

// ----- Viewport and aspect

Rectf Camera::GetScreenViewportRect(bool relativeToWindow)
{
    Rectf target;
    RenderTexture* texture = GetTargetTexture();
    // A camera set to loose buffers has no target texture; the texture those buffers came from
    // then supplies the size.
    if (texture == nullptr)
        texture = m_TargetBuffersOriginatedFrom;
    if (texture != nullptr)
        target = Rectf(0, 0, (float)texture->GetWidth(), (float)texture->GetHeight());
    else if (CameraManager* manager = GetCameraManagerPtr())
    {
        target = manager->GetWindowRect();
        // Drops the window's own offset, so the result counts from the window's corner. Texture
        // targets start at 0 either way.
        if (relativeToWindow)
            target.x = target.y = 0.0f;
    }
    else
        target = Rectf(0, 0, 128, 128);
    const Rectf& v = m_NormalizedViewPortRect;
    // The normalized rectangle may reach past the target, so it is scaled first and clipped after.
    // On an 800 by 600 target, x 0.5 with width 1 gives 400 to 1200, cut to 400 to 800.
    Rectf r(v.x * target.width + target.x, v.y * target.height + target.y, v.width * target.width,
            v.height * target.height);
    const float right = std::min(r.x + r.width, target.x + target.width);
    const float top = std::min(r.y + r.height, target.y + target.height);
    r.x = std::max(r.x, target.x);
    r.y = std::max(r.y, target.y);
    // The lower bound of 0 covers a viewport lying wholly outside the target, whose clipped right
    // edge falls left of its x.
    r.width = std::max(0.0f, right - r.x);
    r.height = std::max(0.0f, top - r.y);
    return r;
}

void Camera::ResetAspect()
{
    const Rectf r = GetScreenViewportRect(true);
    // A viewport without height gets aspect 1 instead of a division by zero; 800 by 400 gives 2.
    m_Aspect = r.height != 0.0f ? r.width / r.height : 1.0f;
    m_ImplicitAspect = true;
    MarkProjectionDirty();
}

void Camera::SetAspect(float aspect)
{
    m_Aspect = aspect;
    // Turns off the automatic aspect, so later viewport changes and loads keep this value until
    // ResetAspect.
    m_ImplicitAspect = false;
    MarkProjectionDirty();
}

void Camera::SetNormalizedViewportRect(const Rectf& rect)
{
    m_NormalizedViewPortRect = rect;
    // The aspect follows the viewport's shape unless it was set by hand.
    if (m_ImplicitAspect)
        ResetAspect();
}

bool Camera::IsValidToRender() const
{
    // Rejects a viewport with almost no area or wholly outside the target, clip planes out of
    // order, and lens values that would make the projection divide by zero. CustomCull returns at
    // once on a false answer.
    const Rectf& v = m_NormalizedViewPortRect;
    if (v.width <= 0.00001f || v.height <= 0.00001f)
        return false;
    if (v.x >= 1.0f || v.x + v.width <= 0.0f || v.y >= 1.0f || v.y + v.height <= 0.0f)
        return false;
    if (m_NearClip >= m_FarClip)
        return false;
    if (!m_Orthographic && (m_NearClip <= 0.0f || std::fabs(m_FieldOfView) < 0.000001f))
        return false;
    if (m_Orthographic && std::fabs(m_OrthographicSize) < 0.000001f)
        return false;
    return true;
}

// ----- Setters

void Camera::SetFieldOfView(float fov)
{
    m_FieldOfView = fov;
    MarkProjectionDirty();
}

void Camera::SetOrthographicSize(float size)
{
    m_OrthographicSize = size;
    MarkProjectionDirty();
}

void Camera::SetOrthographic(bool orthographic)
{
    m_Orthographic = orthographic;
    MarkProjectionDirty();
}

void Camera::SetNear(float nearPlane)
{
    // Stored without clamping. CheckConsistency holds the limits, and IsValidToRender refuses a
    // near plane that reaches the far one.
    m_NearClip = nearPlane;
    MarkProjectionDirty();
}

void Camera::SetFar(float farPlane)
{
    m_FarClip = farPlane;
    MarkProjectionDirty();
}

void Camera::SetDepth(float depth)
{
    m_Depth = depth;
}

void Camera::SetLayerCullDistances(const float distances[32])
{
    // The parameter is really a pointer, so the size is taken from the member; the caller must
    // supply that many floats.
    std::memcpy(m_LayerCullDistances, distances, sizeof m_LayerCullDistances);
}

// ----- Target

RenderTexture* Camera::GetTargetTexture() const
{
    return m_TargetTexture.Dereference();
}

void Camera::SetTargetBuffers(RenderTexture* texture, int colorCount, const RenderSurfaceHandle* colors,
                              RenderSurfaceHandle depth, RenderTexture* bufferTexture)
{
    RenderTexture* current = GetTargetTexture();
    if (texture == current)
    {
        // Setting the same texture again is a no-op, whatever surfaces are passed with it. With no
        // texture on either side, the surfaces decide.
        if (texture != nullptr)
            return;
        // The counts are compared first, and the loop stops at the first difference, so colors is
        // read only while everything still matches.
        bool same = colorCount == m_TargetColorBufferCount && depth == m_TargetDepthBuffer &&
                    bufferTexture == m_TargetBuffersOriginatedFrom;
        for (int i = 0; same && i < colorCount; ++i)
            same = colors[i] == m_TargetColorBuffer[i];
        if (same)
            return;
    }
    CameraManager* manager = GetCameraManagerPtr();
    // Both facts are noted before the fields change and before the camera leaves the manager,
    // since neither could be told afterwards.
    const bool wasCurrent = manager != nullptr && manager->GetCurrentCameraPtr() == this;
    const bool drewToScreen = current == nullptr && m_TargetBuffersOriginatedFrom == nullptr;
    m_TargetTexture = PPtr<RenderTexture>(texture);
    m_TargetColorBufferCount = colorCount;
    // Slots past colorCount are reset, so no handle of the previous target lingers. There are four
    // slots, so colorCount must not exceed 4.
    for (int i = 0; i < 4; ++i)
        m_TargetColorBuffer[i] = i < colorCount ? colors[i] : RenderSurfaceHandle();
    m_TargetDepthBuffer = depth;
    m_TargetBuffersOriginatedFrom = bufferTexture;
    if (IsAddedToManager() && manager != nullptr)
    {
        // Removed and added again with the new target already in place, so the manager takes it in
        // as it now is.
        manager->RemoveCamera(this);
        manager->AddCamera(this);
    }
    // Made current again only when both the old and the new target are off-screen. wasCurrent can
    // be true only with a manager, so the pointer needs no further test.
    if (wasCurrent && !drewToScreen && (texture != nullptr || bufferTexture != nullptr))
        manager->SetCurrentCamera(this);
}

void Camera::SetTargetTexture(RenderTexture* texture)
{
    RenderSurfaceHandle color, depth;
    if (texture != nullptr)
    {
        color = texture->GetColorSurfaceHandle();
        depth = texture->GetDepthSurfaceHandle();
    }
    else if (GfxDevice* device = GetGfxDevicePointer())
    {
        // No texture means the surfaces the device has active at this moment, taken once and
        // stored.
        color = device->GetActiveRenderColorSurface(0);
        depth = device->GetActiveRenderDepthSurface();
    }
    SetTargetBuffers(texture, 1, &color, depth, nullptr);
}

// ----- Coordinates

Vector3f Camera::WorldToScreenPoint(const Vector3f& p, bool* canProject)
{
    const RectInt r = RoundRectToPixels(GetScreenViewportRect(true));
    float w;
    const Vector3f clip = Multiply4(GetWorldToClipMatrix(), p, w);
    // The point lies in the plane through the camera where the perspective divide has no answer. A
    // point behind the camera still projects, with a negative z in the result.
    if (std::fabs(w) <= 0.0000001f)
    {
        if (canProject)
            *canProject = false;
        return Vector3f(0, 0, 0);
    }
    if (canProject)
        *canProject = true;
    const Matrix4x4f c2w = GetCameraToWorldMatrix();
    const Vector3f forward = -c2w.GetAxisZ();
    // Clip -1 to 1 is mapped onto the viewport, so 0 on an 800 pixel wide one at x 0 lands at 400.
    // The returned z is the distance in world units along the viewing direction, not a depth
    // buffer value.
    return Vector3f(r.x + (clip.x / w + 1.0f) * r.width * 0.5f, r.y + (clip.y / w + 1.0f) * r.height * 0.5f,
                    Dot(forward, p - c2w.GetPosition()));
}

Vector3f Camera::ScreenToWorldPoint(const Vector3f& p, bool* canProject)
{
    const RectInt r = RoundRectToPixels(GetScreenViewportRect(true));
    Matrix4x4f clipToWorld;
    InvertMatrix4x4Full(GetWorldToClipMatrix(), clipToWorld);
    const float nx = (p.x - r.x) * 2.0f / r.width - 1.0f;
    const float ny = (p.y - r.y) * 2.0f / r.height - 1.0f;
    float w;
    // Any depth inside the clip volume would give a point on the pixel's line of sight; the real
    // distance is applied afterwards, so 0.95 does not show in the result.
    Vector3f q = Multiply4(clipToWorld, Vector3f(nx, ny, 0.95f), w);
    // Starts as failure and turns true only once both the divide and the distance along the view
    // have proved usable.
    if (canProject)
        *canProject = false;
    if (std::fabs(w) <= 0.0000001f)
        return Vector3f(0, 0, 0);
    q = q * (1.0f / w);
    const Matrix4x4f c2w = GetCameraToWorldMatrix();
    const Vector3f position = c2w.GetPosition();
    const Vector3f forward = -c2w.GetAxisZ();
    // How far the trial point lies in front of the camera; p.z is measured the same way.
    const float g = Dot(forward, q - position);
    if (std::fabs(g) < 0.000001f)
        return Vector3f(0, 0, 0);
    if (canProject)
        *canProject = true;
    // The inverse of an orthographic clip matrix keeps the last row 0, 0, 0, 1. Anything else
    // means lines of sight that converge.
    const bool perspective = clipToWorld.Get(3, 0) != 0 || clipToWorld.Get(3, 1) != 0 ||
                             clipToWorld.Get(3, 2) != 0 || clipToWorld.Get(3, 3) != 1;
    // Perspective scales the offset from the camera: a trial point 10 units ahead with p.z 5 is
    // brought halfway back.
    if (perspective)
        return position + (q - position) * (p.z / g);
    // Parallel lines of sight are followed along the viewing direction, here by the missing
    // distance.
    return q + forward * (p.z - g);
}

Vector3f Camera::WorldToViewportPoint(const Vector3f& p)
{
    const Vector3f s = WorldToScreenPoint(p);
    // Goes through pixels, so the distance in z passes along unchanged and the viewport's offset
    // is taken out again.
    return ScreenToViewportPoint(s);
}

Vector3f Camera::ScreenToViewportPoint(const Vector3f& p)
{
    const Rectf r = GetScreenViewportRect(true);
    return Vector3f((p.x - r.x) / r.width, (p.y - r.y) / r.height, p.z);
}

Vector3f Camera::ViewportToWorldPoint(const Vector3f& p)
{
    const Rectf r = GetScreenViewportRect(true);
    return ScreenToWorldPoint(Vector3f(r.width * p.x + r.x, r.height * p.y + r.y, p.z));
}

Vector3f Camera::ViewportToCameraPoint(const Vector3f& p)
{
    // The viewport point's line of sight is the line through its points on the near and far clip
    // planes (clip depths -1 and 1), taken back through the inverse projection; the answer is
    // where it is p.z in front of the camera. Feeding p.z's place between the planes in as a clip
    // depth instead would give x and y of another distance under a perspective projection, whose
    // clip depth is not linear in the distance.
    Matrix4x4f inverse;
    InvertMatrix4x4Full(GetProjectionMatrix(), inverse);
    const float nx = 2.0f * p.x - 1.0f, ny = 2.0f * p.y - 1.0f;
    float nearW, farW;
    Vector3f a = Multiply4(inverse, Vector3f(nx, ny, -1.0f), nearW);
    Vector3f b = Multiply4(inverse, Vector3f(nx, ny, 1.0f), farW);
    // When either end cannot be divided through, the answer is the point straight ahead at the
    // asked distance.
    if (std::fabs(nearW) <= 0.0000001f || std::fabs(farW) <= 0.0000001f)
        return Vector3f(0, 0, -p.z);
    a = a * (1.0f / nearW);
    b = b * (1.0f / farW);
    const float depth = b.z - a.z;
    if (std::fabs(depth) <= 0.0000001f)
        return Vector3f(0, 0, -p.z);
    // Camera space looks along -Z, so the target is z = -p.z. With a near point at -1, a far point
    // at -11 and p.z 6, t is (-6 + 1) / -10 = 0.5.
    const float t = (-p.z - a.z) / depth;
    return Vector3f(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, -p.z);
}

float Camera::GetFarPlaneWorldWidth()
{
    const Rectf r = GetScreenViewportRect(true);
    const float farPlane = GetFar();
    // The two lower corners of the viewport are taken out to the far distance. If neither can be
    // unprojected both are zero, and so is the width.
    const Vector3f left = ScreenToWorldPoint(Vector3f(r.x, r.y, farPlane));
    const Vector3f right = ScreenToWorldPoint(Vector3f(r.x + r.width, r.y, farPlane));
    return Magnitude(right - left);
}

Ray Camera::ScreenPointToRay(const Vector2f& p)
{
    const float nearPlane = GetNear();
    bool nearOk = false, farOk = false;
    const Vector3f from = ScreenToWorldPoint(Vector3f(p.x, p.y, nearPlane), &nearOk);
    // A second point one unit deeper on the same pixel gives the direction, which works for
    // perspective and orthographic cameras alike.
    const Vector3f to = ScreenToWorldPoint(Vector3f(p.x, p.y, nearPlane + 1.0f), &farOk);
    const Vector3f d = to - from;
    const float length = Magnitude(d);
    // Written as a negated comparison so that a NaN length also takes the fallback, a ray from the
    // camera along world +Z.
    if (!nearOk || !farOk || !(length > 0.0f))
        return Ray(GetCameraToWorldMatrix().GetPosition(), Vector3f(0, 0, 1));
    return Ray(from, d / length);
}

// ----- Culling

int Camera::CalculateRenderingPath() const
{
    int path = m_RenderingPath;
    // Resolves the stored choice to a usable path; the player setting goes through the same
    // capability test below, and without settings the path is forward.
    if (path == kRenderPathUsePlayerSettings)
    {
        PlayerSettings* settings = GetPlayerSettingsPtr();
        path = settings != nullptr ? settings->GetMobileRenderingPath() : kRenderPathForward;
    }
    // Without the device's deferred lighting support such cameras render forward.
    if (path == kRenderPathPrePass && !gGraphicsCaps.hasDeferredLighting)
        path = kRenderPathForward;
    return path;
}

void Camera::CalculateFrustumPlanes(Plane planes[6], const Matrix4x4f& worldToClip, float farDistance,
                                    float& outBaseFarDistance, bool implicitNearFar)
{
    // Fills all six planes; with an implicit view the near and far ones are then replaced.
    ExtractProjectionPlanes(worldToClip, planes);
    if (implicitNearFar)
    {
        const Matrix4x4f c2w = GetCameraToWorldMatrix();
        Vector3f f = -c2w.GetAxisZ();
        const float length = Magnitude(f);
        f = length > 0.00001f ? f * (1.0f / length) : Vector3f(0, 0, 0);
        const Vector3f p = GetPosition();
        // Near and far are built from the camera's position and direction. At z 10 looking along
        // +Z, with near 0.3 and far 1000, the distances are -10.3 and 1010, and the base is 10.
        planes[4] = Plane(f, -Dot(f, p) - m_NearClip);
        planes[5] = Plane(-f, Dot(f, p) + farDistance);
        outBaseFarDistance = Dot(f, p);
    }
    else
        outBaseFarDistance = planes[5].distance - farDistance;
}

void Camera::CalculateCullingParameters(SceneCullParameters& params)
{
    const Matrix4x4f& worldToClip = GetWorldToClipMatrix();
    float baseFar = 0.0f;
    // The base far distance lets the layer loop below place further planes parallel to the far
    // one.
    CalculateFrustumPlanes(params.cullingPlanes, worldToClip, m_FarClip, baseFar, m_ImplicitWorldToCameraMatrix);
    const Vector3f position = GetPosition();
    params.lodPosition = position;
    params.lodFieldOfView = m_FieldOfView;
    params.lodOrthoSize = m_OrthographicSize;
    params.lodPixelHeight = GetScreenViewportRect(false).height;
    params.cullingPlaneCount = 6;
    params.layerCullMode = kLayerCullNone;
    params.isOrthographic = m_Orthographic;
    params.cullingMask = m_CullingMask;
    params.worldToClipMatrix = worldToClip;
    params.position = position;
    if (m_LayerCullSpherical)
    {
        // Spherical distances go over as they are, zeros included, since they are not plane
        // offsets.
        std::memcpy(params.layerCullDistances, m_LayerCullDistances, sizeof m_LayerCullDistances);
        params.layerCullMode = kLayerCullSpherical;
    }
    else
    {
        // Each layer gets the offset of its own far plane. With a base of 10 and a far clip of
        // 1000, a layer distance of 50 gives 60 and a distance of 0 gives 1010.
        for (int i = 0; i < kNumLayers; ++i)
            params.layerCullDistances[i] = baseFar + (m_LayerCullDistances[i] != 0.0f ? m_LayerCullDistances[i] : m_FarClip);
        params.layerCullMode = kLayerCullPlanar;
    }
}

void Camera::Cull(CullResults& results)
{
    CameraCullRequest request;
    request.camera = this;
    request.cullFlags = kCullFlagNeedsLighting | (m_OcclusionCulling ? kCullFlagOcclusionCull : 0);
    CustomCull(request, results);
}

void Camera::CullWithReplacement(Shader* shader, int tagID, bool tagSet, CullResults& results)
{
    CameraCullRequest request;
    request.camera = this;
    request.cullFlags = kCullFlagForceEvenIfCameraIsNotActive | kCullFlagNeedsLighting |
                        (m_OcclusionCulling ? kCullFlagOcclusionCull : 0);
    // With a null shader the request stays empty, and CustomCull falls back to the camera's own
    // replacement shader if it has one.
    if (shader != nullptr)
    {
        request.replacementShader = shader;
        request.replacementTagID = tagID;
        request.replacementTagSet = tagSet;
    }
    CustomCull(request, results);
}

namespace
{
void PrepareCullResults(Camera& camera, const CameraCullRequest& request, CullResults& results)
{
    SceneCullParameters& params = results.sceneCullParameters;
    RendererScene* scene = GetRendererScenePtr();
    const OcclusionData* staticData = nullptr;
    const OcclusionData* dynamicData = nullptr;
    if ((request.cullFlags & kCullFlagOcclusionCull) != 0 && scene != nullptr)
    {
        staticData = scene->GetStaticOcclusionData();
        dynamicData = scene->GetDynamicOcclusionData();
    }
    if (scene != nullptr)
    {
        const int staticCount = scene->GetStaticCount();
        // The scene keeps static renderers first and dynamic ones straight after them in the same
        // arrays, so the dynamic entry is the same pointers moved on by staticCount.
        params.nodes[kStaticRenderers] = CullNodes{scene->GetBounds(), scene->GetNodes(), staticCount};
        params.nodes[kDynamicRenderers] =
            CullNodes{scene->GetBounds() + staticCount, scene->GetNodes() + staticCount, scene->GetDynamicCount()};
        IntermediateRendererList& frame = scene->GetFrameList();
        params.nodes[kSceneIntermediate] = CullNodes{frame.GetBounds(), frame.GetNodes(), frame.Size()};
    }
    IntermediateRendererList& own = camera.GetIntermediateRenderers();
    params.nodes[kCameraIntermediate] = CullNodes{own.GetBounds(), own.GetNodes(), own.Size()};
    // The terrains' mesh trees of this camera (chosen by their last render for it).
    if (ITerrainManager* terrains = GetITerrainManager(); terrains != nullptr && camera.GetCullingMask() != 0)
        terrains->CollectTreeRenderers(results.treeSceneNodes, results.treeBoundingBoxes);
    // The pointers are taken after the terrains have filled the arrays, because growing an array
    // can move its storage.
    params.nodes[kTreeRenderers] = CullNodes{results.treeBoundingBoxes.data(), results.treeSceneNodes.data(),
                                             (int)results.treeBoundingBoxes.size()};
    results.InitLists();
    camera.CalculateCullingParameters(params);

    // Asking for occlusion culling is not enough; there must also be static or dynamic data to
    // test against.
    params.useOcclusionCulling =
        (request.cullFlags & kCullFlagOcclusionCull) != 0 && (staticData != nullptr || dynamicData != nullptr);
    params.useStaticOcclusion = params.useOcclusionCulling && staticData != nullptr;
    params.useShadowCasterOcclusion = params.useStaticOcclusion;
    params.occlusionParameters[0] = request.occlusionParameters[0];
    params.occlusionParameters[1] = request.occlusionParameters[1];
    params.staticOcclusionData = staticData;
    params.dynamicOcclusionData = dynamicData;
    params.occlusionQuery = scene != nullptr ? scene->GetOcclusionQuery() : nullptr;
    params.cullLights = (request.cullFlags & kCullFlagNeedsLighting) != 0;
    const int path = camera.CalculateRenderingPath();
    // The lightmap settings and deferred shader passes come with the render loops: every path
    // asks for per-object lights, and dual lightmaps stay off.
    params.fullLightingForDualLightmaps = path == kRenderPathForward;
    params.needsPerObjectLights = true;
    params.renderPath = path;

    // Comes after CalculateCullingParameters, which sets the position, field of view and pixel
    // height that the LOD choice is handed.
    if (LODGroupManager* lod = GetLODGroupManagerPtr())
    {
        const int rows = lod->GetLODGroupCount();
        // One row per LOD group, cleared before CalculateLODMasks writes into it.
        results.lodMasks.resize_initialized((size_t)rows, 0);
        results.lodFades.resize_initialized((size_t)rows, 0.0f);
        lod->CalculateLODMasks(params, results.lodMasks.data(), results.lodFades.data());
    }
    // Set outside the block so that without a LOD manager the count still matches the results'
    // array.
    params.lodMasks = results.lodMasks.data();
    params.lodMaskCount = (int)results.lodMasks.size();
}
}

void Camera::CustomCull(const CameraCullRequest& request, CullResults& results)
{
    // Returns with the results untouched, before any message is sent.
    if (!IsValidToRender())
        return;
    MessageData data;
    // Has to exist before the message goes out, as it watches for the camera's destruction during
    // the callback.
    const LiveObject alive(*this);
    SendMessage(kPreCull, data);
    // "OnPreCull" may have destroyed the camera or its game object: nothing of it is read again.
    if (!alive.IsAlive())
        return;
    GameObject* go = GetGameObjectPtr();
    // Read after the message, so a callback that disables the camera stops an ordinary cull; the
    // force flag lets a replacement cull go on.
    const bool active = go != nullptr && go->IsActiveInHierarchy() && GetEnabled();
    if (!active && (request.cullFlags & kCullFlagForceEvenIfCameraIsNotActive) == 0)
        return;
    // The terrains submit this camera's patches into its own intermediate list before the scene
    // is culled; they read the camera as the manager's current one.
    if (ITerrainManager* terrains = GetITerrainManager(); terrains != nullptr && m_CullingMask != 0)
    {
        if (CameraManager* manager = GetCameraManagerPtr())
            manager->SetCurrentCamera(this);
        terrains->CullAllTerrains(m_CullingMask);
    }
    if (RendererScene* scene = GetRendererScenePtr())
        scene->UpdateDirtyBounds();
    // Records list pointers and counts, so it must follow the terrain submissions and the bounds
    // update.
    PrepareCullResults(*this, request, results);
    // A shader given with the request wins over the one set on the camera.
    if (request.replacementShader != nullptr)
    {
        results.replacementShader = request.replacementShader;
        results.replacementTagID = request.replacementTagID;
        results.replacementTagSet = request.replacementTagSet;
    }
    else if (m_ReplacementShader != nullptr)
        results.replacementShader = m_ReplacementShader;
    // The shadow data is made from the prepared results and must be in place before CullScene
    // runs.
    if ((request.cullFlags & kCullFlagNeedsLighting) != 0 && GetCullingLightHooks().setupShadowCullData != nullptr)
        results.shadowCullData = GetCullingLightHooks().setupShadowCullData(*this, results);
    CullScene(results);
}

template <class TransferFunction>
void Camera::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    // The order and the names of these calls define the stored layout, so a reordered or renamed
    // field no longer matches existing data.
    transfer.Transfer(m_ClearFlags, "m_ClearFlags", 2048);
    transfer.Transfer(m_BackGroundColor, "m_BackGroundColor", 2048);
    transfer.Transfer(m_NormalizedViewPortRect, "m_NormalizedViewPortRect");
    transfer.Transfer(m_NearClip, "near clip plane");
    transfer.Transfer(m_FarClip, "far clip plane");
    transfer.Transfer(m_FieldOfView, "field of view", 2048);
    transfer.Transfer(m_Orthographic, "orthographic");
    // Realigns the stream after the single bool, before the float that follows.
    transfer.Align();
    transfer.Transfer(m_OrthographicSize, "orthographic size");
    transfer.Transfer(m_Depth, "m_Depth");
    // The mask travels through a temporary and is copied back, so the same code serves both
    // reading and writing.
    BitField mask(m_CullingMask);
    transfer.Transfer(mask, "m_CullingMask");
    m_CullingMask = mask.m_Bits;
    transfer.Transfer(m_RenderingPath, "m_RenderingPath");
    transfer.Transfer(m_TargetTexture, "m_TargetTexture");
    transfer.Transfer(m_HDR, "m_HDR");
    transfer.Transfer(m_OcclusionCulling, "m_OcclusionCulling");
}

QUARN_IMPLEMENT_SERIALIZE(Camera)

Matrix4x4f BuildPixelOrthoMatrix(const Rectf& rect)
{
    Matrix4x4f m;
    // The rectangle's edges become the clip edges, so one unit equals one pixel when the viewport
    // has the same size.
    m.SetOrtho(rect.x, rect.x + rect.width, rect.y, rect.y + rect.height, -1.0f, 100.0f);
    return m;
}

void LoadPixelMatrix(const Rectf& rect, GfxDevice& device, bool setIdentityView)
{
    device.SetProjectionMatrix(BuildPixelOrthoMatrix(rect));
    // Without the flag the view already on the device stays in force.
    if (setIdentityView)
    {
        Matrix4x4f identity;
        device.SetViewMatrix(identity.SetIdentity());
    }
}

void LoadFullScreenOrthoMatrix(float nearPlane, float farPlane, GfxDevice& device)
{
    Matrix4x4f m;
    // The unit square fills the viewport, whatever its size in pixels.
    m.SetOrtho(0.0f, 1.0f, 0.0f, 1.0f, nearPlane, farPlane);
    device.SetProjectionMatrix(m);
    device.SetViewMatrix(m.SetIdentity());
}

void SetDeviceViewportRect(const Rectf& rect)
{
    const RectInt r = RoundRectToPixels(rect);
    GetGfxDevice().SetViewport(r.x, r.y, r.width, r.height);
}

void SetupPixelCorrectCoordinates()
{
    // Without a camera manager a rectangle of one pixel stands in for the window.
    const Rectf window = GetCameraManagerPtr() != nullptr ? GetCameraManager().GetWindowRect() : Rectf(0, 0, 1, 1);
    SetDeviceViewportRect(window);
    LoadPixelMatrix(window, GetGfxDevice(), true);
}

void SetClipPlaneShaderValues(GfxDevice& device)
{
    static const char* const kPlaneNames[6] = {"quarn_CameraWorldClipPlanes0", "quarn_CameraWorldClipPlanes1",
                                               "quarn_CameraWorldClipPlanes2", "quarn_CameraWorldClipPlanes3",
                                               "quarn_CameraWorldClipPlanes4", "quarn_CameraWorldClipPlanes5"};
    // Works on a copy of the device's projection. Multiplied by the view it gives the planes in
    // world space, so both matrices must be set beforehand.
    Matrix4x4f clip = device.GetProjectionMatrix();
    clip.MultiplyInPlace(device.GetViewMatrix());
    Plane planes[6];
    ExtractProjectionPlanes(clip, planes);
    for (int i = 0; i < 6; ++i)
    {
        const int index = BuiltinVectorIndex(kPlaneNames[i]);
        // A name that is not among the built-in vectors yields a negative index and is skipped.
        if (index >= 0)
            device.GetBuiltinParamValues().SetVectorParam(
                index, Vector4f(planes[i].normal.x, planes[i].normal.y, planes[i].normal.z, planes[i].distance));
    }
}

DeviceMVPMatricesState::DeviceMVPMatricesState()
{
    // Takes the matrices at construction; the destructor puts them back when the scope ends, on
    // early returns too.
    GfxDevice& device = GetGfxDevice();
    m_World = device.GetWorldMatrix();
    m_View = device.GetViewMatrix();
    m_Projection = device.GetProjectionMatrix();
}

DeviceMVPMatricesState::~DeviceMVPMatricesState()
{
    GfxDevice& device = GetGfxDevice();
    device.SetViewMatrix(m_View);
    device.SetWorldMatrix(m_World);
    device.SetProjectionMatrix(m_Projection);
    // Comes last, because the planes are computed from the view and projection just restored.
    SetClipPlaneShaderValues(device);
}

DeviceViewProjMatricesState::DeviceViewProjMatricesState()
{
    // The world matrix is not saved here, so a change to it inside the scope is not undone by this
    // object.
    GfxDevice& device = GetGfxDevice();
    m_View = device.GetViewMatrix();
    m_Projection = device.GetProjectionMatrix();
}

DeviceViewProjMatricesState::~DeviceViewProjMatricesState()
{
    GfxDevice& device = GetGfxDevice();
    device.SetViewMatrix(m_View);
    device.SetProjectionMatrix(m_Projection);
    SetClipPlaneShaderValues(device);
}

#pragma once

#include <cstdint>

#include "core/Behaviour.h"
#include "core/ClassIDs.h"
#include "core/PPtr.h"
#include "core/serialize/SerializeMacros.h"
#include "foundation/math/ColorRGBA.h"
#include "foundation/math/Matrix4x4.h"
#include "foundation/math/Ray.h"
#include "foundation/math/Rect.h"
#include "foundation/math/Vector2.h"
#include "foundation/math/Vector3.h"
#include "gfx/device/GfxDeviceTypes.h"
#include "render/camera/CullResults.h"
#include "render/renderers/IntermediateRendererList.h"

class GfxDevice;
class RenderTexture;
class Shader;
struct CameraRenderLoop;

// An integer rectangle in pixels.
struct RectInt
{
    int x = 0, y = 0, width = 0, height = 0;
};

// Rounds to pixels: x' = floor(x + 0.5), width' = E(x + width) - x' with E truncating v + 0.5 to an
// unsigned integer (0 for negative values); the same for y and height.
RectInt RoundRectToPixels(const Rectf& rect);

enum CameraClearFlags
{
    kCameraClearSkybox = 1,
    kCameraClearSolidColor = 2,
    kCameraClearDepth = 3,
    kCameraClearNothing = 4,
};

enum RenderingPath
{
    kRenderPathUsePlayerSettings = -1,
    kRenderPathVertex = 0,
    kRenderPathForward = 1,
    kRenderPathPrePass = 2,
};

// Bits of a cull request.
enum CullFlags
{
    kCullFlagForceEvenIfCameraIsNotActive = 1,
    kCullFlagOcclusionCull = 2,
    kCullFlagNeedsLighting = 4,
};

struct CameraCullRequest
{
    Camera* camera = nullptr;
    Shader* replacementShader = nullptr;
    int replacementTagID = 0;
    bool replacementTagSet = false;
    int cullFlags = 0;
    int occlusionParameters[2] = {0, 0};
};

// The component that looks at the scene (class 20): view and projection, the viewport inside the
// screen or a render texture, clear settings, the layers it sees, its place in the render order
// and its rendering path. Matrices are cached under dirty flags; the world-to-camera matrix, the
// projection and the aspect follow the transform and the parameters while "implicit". Main thread.
class Camera : public Behaviour
{
public:
    QUARN_CLASS_PREAMBLE(Camera, Behaviour)

    Camera(MemoryLabel label, ObjectCreationMode mode);
    ~Camera() override;

    void OnAfterLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void ResetDefaults() override;
    void AddToManager() override;
    void RemoveFromManager() override;
    QUARN_DECLARE_SERIALIZE(Camera)

    static void InitializeClass();

    // ----- Matrices
    const Matrix4x4f& GetWorldToCameraMatrix();
    Matrix4x4f GetCameraToWorldMatrix();
    const Matrix4x4f& GetProjectionMatrix();
    Matrix4x4f GetImplicitProjectionMatrix(float nearPlane, float farPlane);
    Matrix4x4f GetImplicitProjectionMatrix(float nearPlane);
    const Matrix4x4f& GetWorldToClipMatrix();
    void SetProjectionMatrix(const Matrix4x4f& m);
    void ResetProjectionMatrix();
    void SetWorldToCameraMatrix(const Matrix4x4f& m);
    void ResetWorldToCameraMatrix();
    float GetProjectionNear();
    float GetProjectionFar();
    Vector3f GetPosition();
    bool IsImplicitWorldToCameraMatrix() const { return m_ImplicitWorldToCameraMatrix; }

    // ----- Viewport and aspect
    Rectf GetScreenViewportRect(bool relativeToWindow = false);
    Rectf GetPixelRect() { return GetScreenViewportRect(true); }
    // Whether the render of the moment draws with HDR buffers (set up by SetupRender).
    bool IsUsingHDR() const { return m_UsingHDR; }
    void ResetAspect();
    void SetAspect(float aspect);
    float GetAspect() const { return m_Aspect; }
    bool IsImplicitAspect() const { return m_ImplicitAspect; }
    const Rectf& GetNormalizedViewportRect() const { return m_NormalizedViewPortRect; }
    void SetNormalizedViewportRect(const Rectf& rect);
    bool IsValidToRender() const;

    // ----- Setters
    void SetFieldOfView(float fov);
    void SetOrthographicSize(float size);
    void SetOrthographic(bool orthographic);
    void SetNear(float nearPlane);
    void SetFar(float farPlane);
    void SetDepth(float depth);
    void SetClearFlags(int flags) { m_ClearFlags = (uint32_t)flags; }
    void SetBackgroundColor(const ColorRGBAf& color) { m_BackGroundColor = color; }
    void SetCullingMask(uint32_t mask) { m_CullingMask = mask; }
    void SetEventMask(uint32_t mask) { m_EventMask = mask; }
    void SetTransparencySortMode(int mode) { m_SortMode = mode; }
    void SetRenderingPath(int path) { m_RenderingPath = path; }
    void SetOcclusionCulling(bool v) { m_OcclusionCulling = v; }
    void SetLayerCullDistances(const float distances[32]);
    void SetLayerCullSpherical(bool v) { m_LayerCullSpherical = v; }

    float GetFieldOfView() const { return m_FieldOfView; }
    float GetOrthographicSize() const { return m_OrthographicSize; }
    bool GetOrthographic() const { return m_Orthographic; }
    float GetNear() const { return m_NearClip; }
    float GetFar() const { return m_FarClip; }
    // The world velocity measured over the last rendered frame.
    const Vector3f& GetVelocity() const { return m_Velocity; }
    float GetDepth() const { return m_Depth; }
    int GetClearFlags() const { return (int)m_ClearFlags; }
    const ColorRGBAf& GetBackgroundColor() const { return m_BackGroundColor; }
    uint32_t GetCullingMask() const { return m_CullingMask; }
    uint32_t GetEventMask() const { return m_EventMask; }
    int GetRenderingPath() const { return m_RenderingPath; }
    bool GetOcclusionCulling() const { return m_OcclusionCulling; }
    bool GetHDR() const { return m_HDR; }
    void SetHDR(bool hdr) { m_HDR = hdr; }
    // m_HDR, render textures of the device's HDR format are supported, and the quality level has
    // no anti-aliasing or the camera renders deferred (path 2).
    bool IsHDREnabled() const;
    // Warns (with the camera as context) when HDR buffers cannot be used: anti-aliasing in the
    // forward path, then a missing HDR render-texture format. Runs after load when m_HDR is set.
    void CheckHDRSupport() const;
    const float* GetLayerCullDistances() const { return m_LayerCullDistances; }

    // ----- Target
    RenderTexture* GetTargetTexture() const;
    void SetTargetTexture(RenderTexture* texture);
    void SetTargetBuffers(RenderTexture* texture, int colorCount, const RenderSurfaceHandle* colors,
                          RenderSurfaceHandle depth, RenderTexture* bufferTexture);
    RenderTexture* GetTargetBufferTexture() const { return m_TargetBuffersOriginatedFrom; }

    // ----- Coordinates (screen points in pixels, origin bottom-left; z the distance in front)
    Vector3f WorldToScreenPoint(const Vector3f& p, bool* canProject = nullptr);
    Vector3f ScreenToWorldPoint(const Vector3f& p, bool* canProject = nullptr);
    Vector3f WorldToViewportPoint(const Vector3f& p);
    Vector3f ScreenToViewportPoint(const Vector3f& p);
    Vector3f ViewportToWorldPoint(const Vector3f& p);
    // The camera-space point on the line of sight of viewport point (x, y) at distance z in front
    // of the camera (camera space looks down -z, so its z is -z); (0, 0, -z) when the projection
    // cannot be inverted there.
    Vector3f ViewportToCameraPoint(const Vector3f& p);
    // The world width of the bottom edge of the camera's rectangle at the far clip distance.
    float GetFarPlaneWorldWidth();
    // The ray from the near plane through the screen point (x, y; z is ignored), its direction
    // normalized; from the camera's position along world +z when the point cannot be unprojected.
    Ray ScreenPointToRay(const Vector2f& p);

    // ----- Culling
    // Flags 4, or 6 with m_OcclusionCulling.
    void Cull(CullResults& results);
    // Flags 5, or 7 with occlusion culling; the shader and tag when a shader is given.
    void CullWithReplacement(Shader* shader, int tagID, bool tagSet, CullResults& results);
    void CustomCull(const CameraCullRequest& request, CullResults& results);
    // The camera's actual rendering path (the player setting for -1).
    int CalculateRenderingPath() const;
    void CalculateCullingParameters(SceneCullParameters& params);
    void CalculateFrustumPlanes(Plane planes[6], const Matrix4x4f& worldToClip, float farDistance,
                                float& outBaseFarDistance, bool implicitNearFar);

    IntermediateRendererList& GetIntermediateRenderers() { return m_IntermediateRenderers; }
    // The camera's own replacement shader (set by script-driven renders; none by default).
    Shader* GetReplacementShader() const { return m_ReplacementShader; }

    void MarkTransformDirty() { m_DirtyWorldToCamera = m_DirtyWorldToClip = true; }

    // ----- Rendering (CameraRender.cpp)
    // Renders the culled scene: target, viewport, matrices and built-in camera values,
    // "OnPreRender", the render loop of the path, "OnPostRender", the "OnRenderObject" scripts and
    // the final image filters. Flags: bit 0 render even when disabled, bit 1 bind the target,
    // bit 2 prepare the image filters, bit 4 draw into the filters' result, bit 5 no messages.
    void Render(CullResults& cullResults, int flags);
    void SetupRender(int flags);
    void SetCameraShaderProps();
    // Clears the render rectangle by the clear flags (only colour with colourOnly).
    void Clear(bool colourOnly);
    void RenderSkybox();
    void RenderImageFilters(RenderTexture* target, bool afterOpaque);
    Rectf GetRenderRectangle();
    bool IsRendering() const { return m_IsRendering; }
    int GetTransparencySortMode() const { return m_SortMode; }
    // Bit 0 a depth texture ("_CameraDepthTexture"), bit 1 a depth-normals texture.
    int GetDepthTextureMode() const { return m_DepthTextureMode; }
    void SetDepthTextureMode(int mode) { m_DepthTextureMode = mode; }
    RenderTexture* GetCurrentTargetTexture() const { return m_CurrentTargetTexture; }
    CameraRenderLoop& GetRenderLoop();
    // The first target colour surface: the back buffer's while no target buffers are set.
    RenderSurfaceHandle FirstTargetColorSurface() const;

private:
    // The end of a render whose camera a script destroyed: only the device's state is put back.
    static void EndRenderOfDestroyedCamera();
    void MarkProjectionDirty() { m_DirtyProjection = m_DirtyWorldToClip = true; }

    uint32_t m_ClearFlags;
    ColorRGBAf m_BackGroundColor;
    Rectf m_NormalizedViewPortRect;
    float m_NearClip;
    float m_FarClip;
    float m_FieldOfView;
    bool m_Orthographic;
    float m_OrthographicSize;
    float m_Depth;
    uint32_t m_CullingMask;
    int m_RenderingPath;
    PPtr<RenderTexture> m_TargetTexture;
    bool m_HDR;
    bool m_OcclusionCulling;

    Matrix4x4f m_WorldToCameraMatrix;
    Matrix4x4f m_ProjectionMatrix;
    Matrix4x4f m_WorldToClipMatrix;
    RenderSurfaceHandle m_TargetColorBuffer[4];
    int m_TargetColorBufferCount;
    RenderSurfaceHandle m_TargetDepthBuffer;
    RenderTexture* m_TargetBuffersOriginatedFrom;
    IntermediateRendererList m_IntermediateRenderers;
    uint32_t m_EventMask;
    Vector3f m_Velocity;
    Vector3f m_LastPosition;
    float m_LayerCullDistances[32];
    bool m_LayerCullSpherical;
    float m_Aspect;
    int m_SortMode;
    int m_TargetCubeFace;
    int m_DepthTextureMode;
    bool m_DirtyWorldToCamera;
    bool m_DirtyProjection;
    bool m_DirtyWorldToClip;
    bool m_ImplicitWorldToCameraMatrix;
    bool m_ImplicitProjectionMatrix;
    bool m_ImplicitAspect;
    bool m_UsingHDR;
    bool m_IsRendering;
    Shader* m_ReplacementShader;
    CameraRenderLoop* m_RenderLoop = nullptr;
    RenderTexture* m_CurrentTargetTexture = nullptr;
};

// ----- Drawing in pixel and unit coordinates (GUI, blits, shadow blur)

// The orthographic projection over the rectangle (x .. x + width, y .. y + height) with near -1
// and far 100.
Matrix4x4f BuildPixelOrthoMatrix(const Rectf& rect);
// Sets BuildPixelOrthoMatrix(rect) as the device projection and, with setIdentityView, an identity
// view matrix.
void LoadPixelMatrix(const Rectf& rect, GfxDevice& device, bool setIdentityView);
// The orthographic projection of the unit square 0..1 with the given near and far planes, and an
// identity view matrix.
void LoadFullScreenOrthoMatrix(float nearPlane, float farPlane, GfxDevice& device);
// The window rectangle (rounded to pixels) as the viewport and LoadPixelMatrix over it.
void SetupPixelCorrectCoordinates();
// The rectangle rounded to pixels as the device viewport.
void SetDeviceViewportRect(const Rectf& rect);
// The built-in camera clip-plane values (quarn_CameraWorldClipPlanes0..5) from the device's
// current view and projection.
void SetClipPlaneShaderValues(GfxDevice& device);

// Saves the device's world, view and projection matrices and restores all three when it ends;
// the clip-plane values are derived again from the restored matrices.
class DeviceMVPMatricesState
{
public:
    DeviceMVPMatricesState();
    ~DeviceMVPMatricesState();
    DeviceMVPMatricesState(const DeviceMVPMatricesState&) = delete;
    DeviceMVPMatricesState& operator=(const DeviceMVPMatricesState&) = delete;

private:
    Matrix4x4f m_World, m_View, m_Projection;
};

// The same for the view and projection matrices only.
class DeviceViewProjMatricesState
{
public:
    DeviceViewProjMatricesState();
    ~DeviceViewProjMatricesState();
    DeviceViewProjMatricesState(const DeviceViewProjMatricesState&) = delete;
    DeviceViewProjMatricesState& operator=(const DeviceViewProjMatricesState&) = delete;

private:
    Matrix4x4f m_View, m_Projection;
};

#pragma once

#include <vector>

#include "core/Component.h"
#include "gfx/device/GfxDeviceTypes.h"

class Material;
class RenderTexture;
class Texture;

// One post-processing step registered on a camera by a script with "OnRenderImage".
typedef void (*ImageFilterCallback)(Component* component, RenderTexture* source, RenderTexture* destination);

struct ImageFilter
{
    Component* component = nullptr;
    ImageFilterCallback callback = nullptr;
    bool transformsToLDR = false;  // "ImageEffectTransformsToLDR"
    bool afterOpaque = false;      // "ImageEffectOpaque"
};

// The filters of one camera: those that run right after opaque geometry and those that run after
// the whole camera, each in the order of their components on the game object. The camera renders
// into sourceTexture (Prepare) and the chains ping-pong between temporaries. Main thread.
class ImageFilters
{
public:
    ImageFilters() = default;
    ~ImageFilters();

    void Add(const ImageFilter& filter);
    // Removes every entry with the filter's component and callback.
    void Remove(const ImageFilter& filter);
    bool HasOpaqueFilters() const { return !m_OpaqueFilters.empty(); }
    bool HasFinalFilters() const { return !m_FinalFilters.empty(); }
    const std::vector<ImageFilter>& GetOpaqueFilters() const { return m_OpaqueFilters; }
    const std::vector<ImageFilter>& GetFinalFilters() const { return m_FinalFilters; }

    // Before the camera renders: the temporary textures of this render (none without filters and
    // without a forced intermediate texture). Sizes come from the current camera.
    void Prepare(bool intermediateForced, bool hdr, int antiAliasing);
    // One chain: the opaque phase (after opaque geometry) or the final one, into destination
    // (null: the back buffer). False when a filter's script destroyed the camera, whose lists
    // these are: the chain stopped there and nothing of them may be read any more.
    bool Run(RenderTexture* destination, bool intermediateForced, bool opaquePhase, bool keepsTargetContents,
             bool hdr, const Object& camera);
    // The texture the camera renders into.
    RenderTexture* GetRenderTarget(bool intermediateForced, bool keepsTargetContents) const;
    RenderTexture* GetSourceTexture() const { return m_SourceTexture; }
    RenderTexture* GetResultTexture() const { return m_ResultTexture; }

private:
    void ReleaseTexture(RenderTexture*& texture);

    std::vector<ImageFilter> m_OpaqueFilters;
    std::vector<ImageFilter> m_FinalFilters;
    RenderTexture* m_SourceTexture = nullptr;
    RenderTexture* m_SecondTexture = nullptr;
    RenderTexture* m_ResultTexture = nullptr;
};

// A temporary render texture of the current camera's pixel size (depth format 2 with depth).
RenderTexture* GetImageFilterTexture(bool withDepth, bool hdr, bool linear, int antiAliasing);

// The surfaces to bind for texture (null: the back buffer's). While a filter runs and texture is the
// chain's destination of the chain source's size, the depth is the source's (the scene's depth).
void GetTargetSurfaces(RenderTexture* texture, RenderSurfaceHandle& color, RenderSurfaceHandle& depth);

namespace Graphics
{
// Draws source (any texture: a render texture, or a texture standing for a GL texture of the
// shell's) into destination (null: the back buffer) through a screen-filling quad with the
// material; pass -1 draws every pass; another pass outside the material logs
// "Invalid pass number for Graphics.Blit" and draws nothing.
void Blit(Texture* source, RenderTexture* destination, Material* material, int pass, bool setTarget);
}

// The engine's material of the "Hidden/BlitCopy" shader, made on first use (hide flags 13); null,
// logged, while the shader name map has no such shader.
Material* GetBlitCopyMaterial();
// Graphics::Blit with the material of "Hidden/BlitCopy", every pass.
void BlitCopy(RenderTexture* source, RenderTexture* destination);

class Camera;

// The filter lists of a camera, kept in its render loop state (they go with the camera).
// Camera::Render reads them (Prepare, Run, GetRenderTarget); scripts with "OnRenderImage" add and
// remove their filters through AddCameraImageFilter and RemoveCameraImageFilter.
ImageFilters& GetCameraImageFilters(const Camera& camera);
void AddCameraImageFilter(const Camera& camera, const ImageFilter& filter);
void RemoveCameraImageFilter(const Camera& camera, const ImageFilter& filter);

// Marks the texture's rows as running bottom to top (sign > 0) or top to bottom (sign < 0, a
// copy of the back buffer): the sign of its vertical texel size, which Blit reads.
void SetVerticalFlipSign(RenderTexture* texture, float sign);

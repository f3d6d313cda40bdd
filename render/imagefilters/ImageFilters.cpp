/*
 * Runs a camera's full-screen filters as a chain, each step reading one texture and writing
 * another. Filters sit in two lists, after-opaque and final, ordered by their component's place on
 * its game object. Prepare takes the pooled textures, GetRenderTarget says which one holds the
 * picture, and Run calls the filters: the opaque phase comes first if used, and the final phase
 * gives the textures back. During a callback the shared running state tells Blit and
 * GetTargetSurfaces which chain they serve, so that depth can be shared and the camera's viewport
 * kept.
 */
#include "render/imagefilters/ImageFilters.h"

#include <algorithm>
#include <cmath>

#include "core/GameObject.h"
#include "core/LiveObject.h"
#include "foundation/Log.h"
#include "gfx/device/GfxDevice.h"
#include "gfx/gles20/GraphicsCaps.h"
#include "gfx/material/Material.h"
#include "gfx/shader/FastPropertyName.h"
#include "gfx/shader/ScriptMapper.h"
#include "textures/RenderTexture.h"
#include "textures/TempRenderTexturePool.h"
#include "player/PlayerSettings.h"
#include "render/camera/Camera.h"
#include "render/camera/CameraManager.h"
#include "render/loops/RenderLoop.h"

namespace
{
// What the filter that is running reads and writes; saved and restored around each chain so that
// a filter which renders another camera sees that camera's chain.
struct RunningFilterState
{
    bool running = false;
    // The ends of the whole chain, not of the step being run.
    RenderTexture* chainSource = nullptr;
    RenderTexture* chainDestination = nullptr;
    // The chain writes the camera's own target (null: the screen): set while a chain's output is it.
    bool intoCameraTarget = false;
    // Null is a real value here, the screen, so it can't also mean "no chain"; the flag above
    // tells the two apart.
    RenderTexture* cameraTarget = nullptr;
};
RunningFilterState g_Running;

// The current camera's viewport within its target, in pixels.
void SetCurrentCameraViewport(GfxDevice& device)
{
    // Without a current camera the viewport is left as it is.
    CameraManager* manager = GetCameraManagerPtr();
    Camera* camera = manager != nullptr ? manager->GetCurrentCameraPtr() : nullptr;
    if (camera == nullptr)
        return;
    const RectInt rect = RoundRectToPixels(camera->GetScreenViewportRect(false));
    device.SetViewport(rect.x, rect.y, rect.width, rect.height);
}

FastPropertyName& MainTexName()
{
    static FastPropertyName name("_MainTex");
    return name;
}

bool RenderTexturesUsable()
{
    return RenderTexture::IsEnabled() && gGraphicsCaps.npotRT != 0;
}

bool IsLinear()
{
    return GetActiveColorSpace() == 1;
}

// A negative vertical texel size marks a texture whose rows run top to bottom.
bool IsFlipped(const Texture* texture)
{
    return texture->GetTexelSizeY() < 0.0f;
}

int ComponentIndex(Component* component)
{
    // A null component, or one without a game object, counts as index 0.
    GameObject* go = component ? component->GetGameObjectPtr() : nullptr;
    return go ? go->GetComponentIndex(component) : 0;
}

void Insert(std::vector<ImageFilter>& list, const ImageFilter& filter)
{
    // Indices are read at insertion, so a later change of component order doesn't sort the list
    // again. Equal indices keep the order of adding: a new 2 in a list of 0, 2, 5 goes between 2
    // and 5.
    const int index = ComponentIndex(filter.component);
    // After the last entry (from the back) whose component index is not above the new one's.
    size_t at = list.size();
    while (at > 0 && ComponentIndex(list[at - 1].component) > index)
        --at;
    list.insert(list.begin() + at, filter);
}

void EraseMatching(std::vector<ImageFilter>& list, const ImageFilter& filter)
{
    // Component and callback identify a filter; the afterOpaque and transformsToLDR flags are not
    // compared.
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](const ImageFilter& f) {
                                  return f.component == filter.component && f.callback == filter.callback;
                              }),
               list.end());
}

void DrawFullScreenQuad(bool flipped)
{
    GfxDevice& device = GetGfxDevice();
    // A flipped source swaps the two v values, so the bottom edge samples v = 1 and the top edge v
    // = 0.
    const float v0 = flipped ? 1.0f : 0.0f, v1 = flipped ? 0.0f : 1.0f;
    device.ImmediateBegin(kPrimitiveQuads);
    device.ImmediateColor(1, 1, 1, 1);
    device.ImmediateTexCoordAll(0, v0, 0);
    device.ImmediateVertex(0, 0, 0.1f);
    device.ImmediateTexCoordAll(0, v1, 0);
    device.ImmediateVertex(0, 1, 0.1f);
    device.ImmediateTexCoordAll(1, v1, 0);
    device.ImmediateVertex(1, 1, 0.1f);
    device.ImmediateTexCoordAll(1, v0, 0);
    device.ImmediateVertex(1, 0, 0.1f);
    device.ImmediateEnd();
}

// x and y map as 2t - 1, so 0 gives -1 and 1 gives 1. The quad's z of 0.1 lands at about -0.982,
// inside the clip range.
Matrix4x4f FullScreenOrtho()
{
    // The unit square, near -1, far 100.
    const float n = -1.0f, f = 100.0f;
    Matrix4x4f m;
    m.SetIdentity();
    m.Get(0, 0) = 2.0f;
    m.Get(0, 3) = -1.0f;
    m.Get(1, 1) = 2.0f;
    m.Get(1, 3) = -1.0f;
    m.Get(2, 2) = -2.0f / (f - n);
    m.Get(2, 3) = -(f + n) / (f - n);
    return m;
}

}  // namespace

void SetVerticalFlipSign(RenderTexture* texture, float sign)
{
    // Works from the absolute value, so setting the same sign twice does not flip it back. A sign
    // of 0 counts as positive.
    texture->SetTexelSize(texture->GetTexelSizeX(), std::fabs(texture->GetTexelSizeY()) * (sign < 0 ? -1.0f : 1.0f));
}

ImageFilters::~ImageFilters()
{
    // Covers textures taken by Prepare whose final phase never finished, as when a filter destroys
    // the camera.
    ReleaseTexture(m_SourceTexture);
    ReleaseTexture(m_SecondTexture);
}

void ImageFilters::Add(const ImageFilter& filter)
{
    Insert(filter.afterOpaque ? m_OpaqueFilters : m_FinalFilters, filter);
}

void ImageFilters::Remove(const ImageFilter& filter)
{
    // Both lists are searched, so the caller's afterOpaque flag need not match the one used when
    // adding.
    EraseMatching(m_OpaqueFilters, filter);
    EraseMatching(m_FinalFilters, filter);
}

// Clears the caller's pointer too, so a second call on it does nothing. If the pool is already
// gone, clearing the pointer is all that happens.
void ImageFilters::ReleaseTexture(RenderTexture*& texture)
{
    if (texture && GetTempRenderTexturePool())
        GetTempRenderTexturePool()->Release(texture);
    texture = nullptr;
}

RenderTexture* GetImageFilterTexture(bool withDepth, bool hdr, bool linear, int antiAliasing)
{
    TempRenderTexturePool* pool = GetTempRenderTexturePool();
    if (!pool)
        return nullptr;
    int width = 0, height = 0;
    if (CameraManager* manager = GetCameraManagerPtr())
        if (Camera* camera = manager->GetCurrentCameraPtr())
        {
            const Rectf rect = camera->GetPixelRect();
            width = (int)std::lround(rect.width);
            height = (int)std::lround(rect.height);
        }
    GfxDevice& device = GetGfxDevice();
    const int colorFormat = hdr ? device.GetDefaultHDRRTFormat() : device.GetDefaultRTFormat();
    // sRGB conversion is asked for just when the project is in linear space and the texture isn't
    // HDR.
    const int readWrite = linear && !hdr ? kTempBufferSRGB : kTempBufferLinear;
    RenderTexture* texture =
        pool->GetTempBuffer(width, height, withDepth ? 2 : 0, colorFormat, 0, readWrite, antiAliasing);
    // A new intermediate must start as not flipped, since Blit picks its texture coordinates from
    // this sign.
    if (texture)
        SetVerticalFlipSign(texture, 1.0f);
    return texture;
}

// With no filters and no forced intermediate nothing is taken, and the camera goes on drawing to
// its usual target. The two pointers are overwritten without a release, so the final phase of the
// last chain must have run first.
void ImageFilters::Prepare(bool intermediateForced, bool hdr, int antiAliasing)
{
    if (m_OpaqueFilters.empty() && m_FinalFilters.empty() && !intermediateForced)
        return;
    if (!RenderTexturesUsable())
    {
        // Reported once per process rather than on every frame.
        static bool reported = false;
        if (!reported)
            ErrorString("can't use image filters (npot-RT are not supported or RT are disabled completely)");
        reported = true;
        return;
    }
    const bool linear = IsLinear();
    m_SourceTexture = GetImageFilterTexture(true, hdr, linear, antiAliasing);
    // The second texture receives the opaque chain's output, so one opaque filter that turns the
    // picture to LDR makes it LDR. It has no depth of its own; GetTargetSurfaces lends it the
    // source's.
    bool secondHDR = hdr;
    for (const ImageFilter& f : m_OpaqueFilters)
        if (f.transformsToLDR)
            secondHDR = false;
    m_SecondTexture = GetImageFilterTexture(false, secondHDR, linear, antiAliasing);
}

RenderTexture* ImageFilters::GetRenderTarget(bool intermediateForced, bool keepsTargetContents) const
{
    // Must agree with the output Run picks for the opaque phase: the second texture when an
    // intermediate is forced, or when final filters follow and the target's contents need not be
    // kept. If they differed, the final phase would read a texture the opaque phase had not
    // written.
    if (!m_OpaqueFilters.empty() && (!m_FinalFilters.empty() || intermediateForced) &&
        (intermediateForced || !keepsTargetContents))
        return m_SecondTexture;
    return m_SourceTexture;
}

void GetTargetSurfaces(RenderTexture* texture, RenderSurfaceHandle& color, RenderSurfaceHandle& depth)
{
    GfxDevice& device = GetGfxDevice();
    if (!texture)
    {
        // No texture is the screen. The active surfaces would be the chain's own input while a
        // filter writes the camera's final image.
        color = device.GetBackBufferColorSurface();
        depth = device.GetBackBufferDepthSurface();
        return;
    }
    // The surface handles are read next, so the texture is created first if needed.
    if (!texture->IsCreated())
        texture->Create();
    color = texture->GetColorSurfaceHandle();
    depth = texture->GetDepthSurfaceHandle();
    // A filter writing the chain's destination gets the depth of the chain's input, so it can
    // still test against the scene. The sizes must match, because colour and depth are bound
    // together.
    RenderTexture* source = g_Running.chainSource;
    if (g_Running.running && texture == g_Running.chainDestination && source &&
        source->GetWidth() == texture->GetWidth() && source->GetHeight() == texture->GetHeight())
    {
        if (!source->IsCreated())
            source->Create();
        depth = source->GetDepthSurfaceHandle();
    }
}

// Returns false just when a filter destroyed the camera. This object may then be gone as well, so
// the caller must not touch it. True also covers the case where render textures can't be used and
// nothing ran.
bool ImageFilters::Run(RenderTexture* destination, bool intermediateForced, bool opaquePhase,
                       bool keepsTargetContents, bool hdr, const Object& camera)
{
    if (!RenderTexturesUsable())
        return true;
    GfxDevice& device = GetGfxDevice();
    // The result stays the active texture unless a step below writes the output.
    m_ResultTexture = device.GetActiveRenderTexture();
    // A copy, because a callback may add or remove filters, or destroy the lists, during the loop.
    const std::vector<ImageFilter> filters = opaquePhase ? m_OpaqueFilters : m_FinalFilters;

    RenderTexture* input;
    RenderTexture* output;
    if (opaquePhase)
    {
        input = m_SourceTexture;
        // The opaque phase writes straight to the destination when no final filter follows or the
        // target's contents must be kept, unless an intermediate is forced.
        output = (m_FinalFilters.empty() || keepsTargetContents) && !intermediateForced ? destination : m_SecondTexture;
    }
    else
    {
        input = GetRenderTarget(intermediateForced, keepsTargetContents);
        output = destination;
    }

    // Put back on both ways out below, so a camera rendered from inside a filter leaves the outer
    // chain's state intact.
    const RunningFilterState saved = g_Running;
    g_Running.chainSource = input;
    g_Running.chainDestination = output;
    g_Running.running = false;
    g_Running.intoCameraTarget = output == destination;
    g_Running.cameraTarget = destination;

    const bool linear = IsLinear();
    bool chainHDR = hdr;
    // Source and spare trade places after each step. With three filters, the first goes from the
    // input to a temporary, the second from that temporary back into the input, and the third from
    // the input to the output. A single filter needs no temporary.
    RenderTexture* source = input;
    RenderTexture* spare = nullptr;
    std::vector<RenderTexture*> temporaries;
    const size_t n = filters.size();
    // A filter's script may destroy the camera (and these lists with it) or another filter's
    // component: each is looked up again after every call.
    const LiveObject owner(camera);
    // Taken before the first callback, while the components can still be dereferenced.
    std::vector<LiveObject> components;
    components.reserve(n);
    for (const ImageFilter& filter : filters)
        components.emplace_back(*filter.component);
    for (size_t i = 0; i < n; ++i)
    {
        const ImageFilter& filter = filters[i];
        RenderTexture* target = output;
        if (i + 1 < n)
        {
            // The first filter that leaves HDR, if it isn't the last, writes to a new LDR texture
            // even when an HDR spare is free. Later steps then ask for LDR as well.
            if (filter.transformsToLDR && chainHDR)
            {
                spare = GetImageFilterTexture(false, false, linear, 1);
                temporaries.push_back(spare);
                chainHDR = false;
            }
            else if (!spare)
            {
                spare = GetImageFilterTexture(false, chainHDR, linear, 1);
                temporaries.push_back(spare);
            }
            target = spare;
        }
        g_Running.running = true;
        RenderSurfaceHandle color, depth;
        GetTargetSurfaces(target, color, depth);
        // The step is expected to overwrite its target, so old contents need not be loaded. The
        // screen's surfaces are exempt, and so is depth shared with the chain's input, which
        // filters may still read.
        if (color.IsValid() && color != device.GetBackBufferColorSurface())
            device.DiscardContents(color);
        const bool inputDepth = input && depth == input->GetDepthSurfaceHandle();
        if (depth.IsValid() && !inputDepth && depth != device.GetBackBufferDepthSurface())
            device.DiscardContents(depth);
        if (components[i].IsAlive())
            filter.callback(filter.component, source, target);
        else
            BlitCopy(source, target);  // destroyed by an earlier filter: its step passes the picture on
        g_Running.running = false;
        // From here on just locals and globals may be used. The temporaries go back to the pool
        // directly; the two member textures are left to the destructor.
        if (!owner.IsAlive())
        {
            if (TempRenderTexturePool* pool = GetTempRenderTexturePool())
                for (RenderTexture* t : temporaries)
                    pool->Release(t);
            device.SetSRGBWrite(false);
            g_Running = saved;
            return false;
        }
        RenderTexture* previous = source;
        // Take a plain filter, an LDR one and two more on an HDR chain: the second step leaves an
        // HDR temporary behind, which is released here, so the third step gets a new LDR one. The
        // chain's input is exempt because the object itself releases it.
        if (filter.transformsToLDR && hdr && !chainHDR && previous != input && previous != nullptr)
        {
            // An HDR source the chain left behind is not reused as an LDR spare.
            temporaries.erase(std::remove(temporaries.begin(), temporaries.end(), previous), temporaries.end());
            ReleaseTexture(previous);
            previous = nullptr;
        }
        else if (previous)
        {
            // The texture just read becomes the next target, so any flip sign left on it is
            // cleared.
            SetVerticalFlipSign(previous, 1.0f);
        }
        source = target;
        spare = previous;
    }

    bool produced = n > 0;
    // A forced intermediate without final filters still holds the picture, so it has to be copied
    // to the destination.
    if (!opaquePhase && intermediateForced && m_FinalFilters.empty())
    {
        BlitCopy(input, output);
        produced = true;
    }
    if (produced)
        m_ResultTexture = output;

    // The member textures have their own release below, and releasing one here as well would
    // return it to the pool twice.
    for (RenderTexture* t : temporaries)
        if (t != m_SourceTexture && t != m_SecondTexture)
            ReleaseTexture(t);
    // The opaque phase keeps both textures, since the final phase reads one of them. A result that
    // names either is cleared before the release, so it can't point at a texture given back to the
    // pool.
    if (!opaquePhase)
    {
        if (m_ResultTexture == m_SecondTexture)
            m_ResultTexture = nullptr;
        if (m_ResultTexture == m_SourceTexture)
            m_ResultTexture = nullptr;
        ReleaseTexture(m_SourceTexture);
        ReleaseTexture(m_SecondTexture);
    }
    // Blit may have left sRGB writing on.
    device.SetSRGBWrite(false);
    g_Running = saved;
    return true;
}

namespace Graphics
{
void Blit(Texture* source, RenderTexture* destination, Material* material, int pass, bool setTarget)
{
    GfxDevice& device = GetGfxDevice();
    RenderTexture* active = device.GetActiveRenderTexture();
    const bool activeAA = active && active->GetAntiAliasing() > 1;
    // A multisampled active texture forces the target to be bound again even when the caller asked
    // to keep the current one.
    if (activeAA || setTarget)
    {
        RenderSurfaceHandle color, depth;
        GetTargetSurfaces(destination, color, depth);
        RenderTexture::SetActiveSurfaces(1, &color, depth, destination, 0, -1, activeAA ? 2 : 0);
        // Writes are converted to sRGB in linear colour space alone, and there for the screen or a
        // texture marked as sRGB.
        device.SetSRGBWrite(IsLinear() && (destination == nullptr || destination->GetSRGB()));
        // The camera's picture lands in its viewport of its target, not over the whole target: a
        // camera-size intermediate copied onto a partial viewport keeps its size and place.
        if (g_Running.intoCameraTarget && destination == g_Running.cameraTarget)
            SetCurrentCameraViewport(device);
    }
    // A null material still leaves the destination bound, if the block above ran.
    if (!material)
        return;
    bool clearMainTex = false;
    bool flipped = false;
    if (source)
    {
        // A shader without _MainTex is still drawn, and the source then matters just for its flip
        // sign.
        if (material->HasProperty(MainTexName()))
        {
            material->SetTexture(MainTexName(), source);
            clearMainTex = true;
        }
        flipped = IsFlipped(source);
    }

    const Matrix4x4f world = device.GetWorldMatrix();
    const Matrix4x4f view = device.GetViewMatrix();
    const Matrix4x4f projection = device.GetProjectionMatrix();
    Matrix4x4f identity;
    identity.SetIdentity();
    device.SetViewMatrix(identity);
    device.SetProjectionMatrix(FullScreenOrtho());

    const int passCount = material->GetPassCount();
    // -1 draws the material's passes in order, skipping any that can't be set. With two passes, 0
    // and 1 are valid, while 2 or -2 logs an error and draws nothing.
    if (pass == -1)
    {
        for (int p = 0; p < passCount; ++p)
            if (material->SetPass(p))
                DrawFullScreenQuad(flipped);
    }
    else if (pass >= 0 && pass < passCount)
    {
        if (material->SetPass(pass))
            DrawFullScreenQuad(flipped);
    }
    else
    {
        ErrorString("Invalid pass number for Graphics.Blit");
    }

    // Otherwise the material would go on naming a texture that may return to the pool.
    if (clearMainTex)
        material->SetTexture(MainTexName(), nullptr);
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(view);
    device.SetWorldMatrix(world);
}
}  // namespace Graphics

Material* GetBlitCopyMaterial()
{
    static PPtr<Material> material;
    // The reference is looked up on each call, so a destroyed material is made again. If the
    // shader isn't found, nothing is cached and the next call tries again.
    Material* m = material.Dereference();
    if (!m)
    {
        ScriptMapper* mapper = GetScriptMapperPtr();
        Shader* shader = mapper ? mapper->FindShader("Hidden/BlitCopy") : nullptr;
        if (!shader)
        {
            ErrorString("Hidden/BlitCopy shader is missing: nothing is copied");
            return nullptr;
        }
        m = Material::CreateMaterial(shader, Material::kEngineHideFlags);
        material = PPtr<Material>(m->GetInstanceID());
    }
    return m;
}

void BlitCopy(RenderTexture* source, RenderTexture* destination)
{
    // Without the material nothing happens at all: the destination isn't even bound.
    if (Material* m = GetBlitCopyMaterial())
        Graphics::Blit(source, destination, m, -1, true);
}

ImageFilters& GetCameraImageFilters(const Camera& camera)
{
    // The lists live in the camera's render loop, so the reference is valid no longer than that
    // loop. The cast lets callers holding a const camera change its filters.
    return const_cast<Camera&>(camera).GetRenderLoop().imageFilters;
}

void AddCameraImageFilter(const Camera& camera, const ImageFilter& filter)
{
    GetCameraImageFilters(camera).Add(filter);
}

void RemoveCameraImageFilter(const Camera& camera, const ImageFilter& filter)
{
    GetCameraImageFilters(camera).Remove(filter);
}

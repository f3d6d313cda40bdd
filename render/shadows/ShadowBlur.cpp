/*
 * Draws a screen-space shadow texture once through an eight-tap material into a temporary texture
 * of the pool. The rotated material is tried first and the plain one stands in for it; both are
 * kept in file-level pointers between calls. Softness and window area give the radius, which the
 * source's texel size turns into tap offsets. A return before the draw leaves the source with the
 * caller; after the draw only the returned texture may be used.
 */
#include "render/shadows/ShadowBlur.h"

#include <algorithm>

#include "foundation/math/Vector4.h"
#include "gfx/shader/GraphicsHelper.h"
#include "gfx/device/GfxDevice.h"
#include "gfx/material/Material.h"
#include "gfx/material/PropertySheet.h"
#include "gfx/shader/FastPropertyName.h"
#include "gfx/shader/PropertyLookup.h"
#include "gfx/shader/ScriptMapper.h"
#include "gfx/shader/Shader.h"
#include "textures/RenderTexture.h"
#include "textures/TempRenderTexturePool.h"
#include "render/camera/Camera.h"
#include "render/camera/CameraManager.h"
#include "render/shadows/ShadowKeywords.h"

namespace
{
const float kBlurDisc[8][2] = {{-0.957152f, -0.387798f}, {-0.799006f, 0.953368f}, {0.940856f, 0.726248f},
                               {0.599230f, -0.881100f},  {-0.288248f, -0.855525f}, {0.038728f, 0.890072f},
                               {0.954100f, -0.130284f},  {-0.455428f, 0.317178f}};

Material* g_Blur = nullptr;
Material* g_BlurRotated = nullptr;

// Made once its shader is found; looked up again while missing.
Material* BlurMaterial(Material*& slot, const char* shaderName)
{
    if (slot == nullptr)
        if (ScriptMapper* mapper = GetScriptMapperPtr())
            if (Shader* shader = mapper->FindShader(shaderName))
                slot = Material::CreateMaterial(shader, 13);
    return slot;
}
}  // namespace

float CalculateShadowBlurRadius(float softness, float windowWidth, float windowHeight, bool rotated)
{
    // An 800 × 600 window gives 1.25 × 1.25 = 1.5625, so softness 2 becomes 3.125, or 2.5 when
    // rotated; 1280 × 960 gives 4, held to 2.
    const float s = (windowWidth / 640.0f) * (windowHeight / 480.0f);
    const float k = s < 1.0f ? 1.0f : std::min(2.0f, s);
    return softness * k * (rotated ? 0.8f : 1.0f);
}

void CalculateShadowBlurOffsets(float radius, float texelWidth, float texelHeight, Vector4f out[8])
{
    // The texel size turns a radius in texels into texture coordinates: radius 2 on a texture 1000
    // wide puts the first tap at x = -0.0019.
    for (int i = 0; i < 8; ++i)
        out[i] = Vector4f(kBlurDisc[i][0] * radius * texelWidth, kBlurDisc[i][1] * radius * texelHeight, 0.0f, 0.0f);
}

RenderTexture* BlurScreenSpaceShadows(RenderTexture* source, float farClip, float softness, float softnessFade)
{
    TempRenderTexturePool* pool = GetTempRenderTexturePool();
    if (source == nullptr || pool == nullptr)
        return source;
    // Both values shrink as the far clip grows, and farClip must not be zero. At 100 with a fade
    // of 1 they are 0.002 and 0.04.
    if (Glimmer::PropertySheet* global = Glimmer::GetGlobalPropertySheet())
        global->SetVector(FastPropertyName("quarn_ShadowBlurParams"),
                          Vector4f(0.2f / farClip, 4.0f / farClip * softnessFade, 0.0f, 0.0f));
    Material* rotated = BlurMaterial(g_BlurRotated, "Hidden/Shadow-ScreenBlurRotated");
    const bool useRotated = rotated != nullptr && rotated->GetShader() != nullptr && rotated->GetShader()->IsSupported();
    // The plain material is looked up only when the rotated one can't be used.
    Material* material = useRotated ? rotated : BlurMaterial(g_Blur, "Hidden/Shadow-ScreenBlur");
    if (material == nullptr)
        return source;
    source->SetFilterMode(0);
    source->ApplySettings();
    RenderTexture* target = pool->GetTempBuffer(-1, -1, 0, kRTFormatARGB32, 0, kTempBufferLinear, 1);
    if (target == nullptr)
        return source;
    RenderTexture::SetActive(target, 0, -1);
    uint8_t savedFlag = 0;
    SetDeviceStateFlagScoped(savedFlag, false);

    // Without a camera manager the size stays zero, which the radius calculation treats as a small
    // window: k is 1.
    float windowWidth = 0.0f, windowHeight = 0.0f;
    if (CameraManager* manager = GetCameraManagerPtr())
    {
        windowWidth = manager->GetWindowRect().width;
        windowHeight = manager->GetWindowRect().height;
    }
    GfxDevice& device = GetGfxDevice();
    {
        DeviceMVPMatricesState savedMatrices;
        LoadFullScreenOrthoMatrix(-1.0f, 100.0f, device);
        GraphicsHelper::ClearActiveTarget(kGfxClearColor, ColorRGBAf(1, 0, 1, 0), 1.0f, 0);
        Vector4f offsets[8];
        CalculateShadowBlurOffsets(CalculateShadowBlurRadius(softness, windowWidth, windowHeight, useRotated),
                                   source->GetTexelSizeX(), source->GetTexelSizeY(), offsets);
        static const char* const kNames[8] = {"_BlurOffsets0", "_BlurOffsets1", "_BlurOffsets2", "_BlurOffsets3",
                                              "_BlurOffsets4", "_BlurOffsets5", "_BlurOffsets6", "_BlurOffsets7"};
        // The offsets and the texture have to be in the material before SetPass, which sets it up
        // for the quad.
        for (int i = 0; i < 8; ++i)
            material->SetColor(FastPropertyName(kNames[i]), ColorRGBAf(offsets[i].x, offsets[i].y, 0.0f, 0.0f));
        material->SetTexture(FastPropertyName("_MainTex"), source);
        material->SetPass(0);
        device.ImmediateBegin(kPrimitiveQuads);
        const float quad[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (const float* v : quad)
        {
            device.ImmediateTexCoordAll(v[0], v[1], 0.0f);
            device.ImmediateVertex(v[0], v[1], 0.0f);
        }
        device.ImmediateEnd();
    }
    // Released only now because the draw above still samples it.
    pool->Release(source);
    uint8_t ignored = 0;
    SetDeviceStateFlagScoped(ignored, savedFlag != 0);
    return target;
}

#include "render/shadows/ShadowKeywords.h"

#include "gfx/device/GfxDevice.h"
#include "gfx/gles20/GraphicsCaps.h"
#include "gfx/shader/ShaderKeywords.h"
#include "graphics/textures/RenderTexture.h"
#include "player/QualitySettings.h"

namespace
{
enum ShadowKeyword
{
    kShadowsOff,
    kShadowsDepth,
    kShadowsScreen,
    kShadowsCube,
    kShadowsSoft,
    kShadowsSplitSpheres,
    kShadowsNative,
    kShadowKeywordCount
};

const int* Keywords()
{
    static int s_Keywords[kShadowKeywordCount];
    static bool s_Init = false;
    if (!s_Init)
    {
        static const char* const kNames[kShadowKeywordCount] = {"SHADOWS_OFF", "SHADOWS_DEPTH", "SHADOWS_SCREEN",
                                                                "SHADOWS_CUBE", "SHADOWS_SOFT", "SHADOWS_SPLIT_SPHERES",
                                                                "SHADOWS_NATIVE"};
        for (int i = 0; i < kShadowKeywordCount; ++i)
            s_Keywords[i] = GetShaderKeywordIndex(kNames[i]);
        s_Init = true;
    }
    return s_Keywords;
}

void Set(ShadowKeyword keyword, bool on)
{
    ShaderKeywordSet& set = GetEnabledShaderKeywords();
    if (on)
        set.Enable(Keywords()[keyword]);
    else
        set.Disable(Keywords()[keyword]);
}

uint8_t g_DeviceStateFlag = 1;
}  // namespace

bool IsShadowRenderingSupported()
{
    const GraphicsCaps& caps = gGraphicsCaps;
    return caps.hasRenderToTexture && caps.shaderCaps >= 20 && caps.supportsRenderTextureFormat[kRTFormatDepth] &&
           caps.npotRT > 0;
}

bool AreSoftShadowsEnabled()
{
    // The OpenGL ES 2.0 device reports soft shadows as disabled.
    if (gGraphicsCaps.disableSoftShadows)
        return false;
    QualitySettings* quality = GetQualitySettingsPtr();
    return quality != nullptr && quality->GetCurrent().shadows >= 2 && quality->GetCurrentShadowDistance() > 0.0f;
}

void SetNoShadowsKeywords()
{
    Set(kShadowsOff, true);
    for (int k = kShadowsDepth; k < kShadowKeywordCount; ++k)
        Set((ShadowKeyword)k, false);
}

void SetShadowsKeywords(int lightType, int shadowType, bool screen, bool softShadowsEnabled)
{
    Set(kShadowsOff, false);
    Set(kShadowsNative, false);
    Set(kShadowsSoft, shadowType == 2 && softShadowsEnabled);
    QualitySettings* quality = GetQualitySettingsPtr();
    const bool stableFit = quality != nullptr && quality->GetCurrent().shadowProjection == 1;
    Set(kShadowsSplitSpheres, shadowType != 0 && lightType == 1 && stableFit);
    const bool native = gGraphicsCaps.hasShadowSamplers;
    if (screen)
    {
        Set(kShadowsScreen, true);
        Set(kShadowsDepth, false);
        Set(kShadowsCube, false);
        Set(kShadowsNative, native && !gGraphicsCaps.hasShadowCollectorPass);
    }
    else if (lightType == 2)
    {
        Set(kShadowsCube, true);
        Set(kShadowsDepth, false);
        Set(kShadowsScreen, false);
    }
    else
    {
        Set(kShadowsDepth, true);
        Set(kShadowsCube, false);
        Set(kShadowsScreen, false);
        Set(kShadowsNative, native);
    }
}

void SetDeviceStateFlagScoped(uint8_t& saved, bool value)
{
    saved = g_DeviceStateFlag;
    g_DeviceStateFlag = value ? 1 : 0;
}

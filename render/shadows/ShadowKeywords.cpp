/*
 * Turns the shadow state of a light into global shader keywords and built-in shader values, and
 * answers whether the device and quality level allow shadows at all. Keyword indices and value
 * slots are looked up on first use and kept in function statics. The keyword setters write the
 * whole shadow group on each call, so no keyword from the previous light is left on.
 */
#include "render/shadows/ShadowKeywords.h"

#include "gfx/device/BuiltinShaderParams.h"
#include "gfx/device/GfxDevice.h"
#include "gfx/gles20/GraphicsCaps.h"
#include "gfx/shader/ShaderKeywords.h"
#include "textures/RenderTexture.h"
#include "player/QualitySettings.h"
#include "render/lights/RenderSettings.h"

namespace
{
enum ShadowKeyword
{
    // Has to stay first, because SetNoShadowsKeywords clears the range that starts right after it.
    kShadowsOff,
    kShadowsDepth,
    kShadowsScreen,
    kShadowsCube,
    kShadowsSoft,
    kShadowsSplitSpheres,
    kShadowsNative,
    kShadowKeywordCount
};

// Looks the names up once and returns the indices in enum order. The name table below must
// therefore list its strings in the same order as ShadowKeyword.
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
    // Every one of these capabilities is required, cube map rendering included, even if a scene
    // has no point light.
    const GraphicsCaps& caps = gGraphicsCaps;
    return caps.hasRenderToTexture && caps.shaderCaps >= 20 && caps.supportsRenderTextureFormat[kRTFormatDepth] &&
           caps.hasRenderToCubemap && caps.npotRT > 0;
}

bool AreSoftShadowsEnabled()
{
    // The OpenGL ES 2.0 device reports soft shadows as disabled.
    if (gGraphicsCaps.disableSoftShadows)
        return false;
    QualitySettings* quality = GetQualitySettingsPtr();
    // Needs a shadow quality of at least 2 and a positive shadow distance. Missing settings count
    // as disabled.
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
    // Cleared up front because the cube branch below does not set it.
    Set(kShadowsNative, false);
    Set(kShadowsSoft, shadowType == 2 && softShadowsEnabled);
    QualitySettings* quality = GetQualitySettingsPtr();
    const bool stableFit = quality != nullptr && quality->GetCurrent().shadowProjection == 1;
    // Split spheres belong to the stable fit of directional lights. Other lights, and the close
    // fit, leave the keyword off.
    Set(kShadowsSplitSpheres, shadowType != 0 && lightType == 1 && stableFit);
    const bool native = gGraphicsCaps.hasShadowSamplers;
    if (screen)
    {
        Set(kShadowsScreen, true);
        Set(kShadowsDepth, false);
        Set(kShadowsCube, false);
        // With a collector pass the receivers of a screen-space texture do not use the native
        // comparison keyword.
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
    // The old value is read before it is overwritten, so a later call with the saved value puts it
    // back.
    saved = g_DeviceStateFlag;
    g_DeviceStateFlag = value ? 1 : 0;
}

namespace
{
// Slot indices of the cascade values. A negative index is treated as absent and its value is
// skipped.
struct CascadeValueSlots
{
    int world2Shadow[3] = {BuiltinMatrixIndex("_World2Shadow1"), BuiltinMatrixIndex("_World2Shadow2"),
                           BuiltinMatrixIndex("_World2Shadow3")};
    int splitsNear = BuiltinVectorIndex("_LightSplitsNear");
    int splitsFar = BuiltinVectorIndex("_LightSplitsFar");
    int spheres[4] = {BuiltinVectorIndex("quarn_ShadowSplitSpheres0"), BuiltinVectorIndex("quarn_ShadowSplitSpheres1"),
                      BuiltinVectorIndex("quarn_ShadowSplitSpheres2"), BuiltinVectorIndex("quarn_ShadowSplitSpheres3")};
    int sqRadii = BuiltinVectorIndex("quarn_ShadowSplitSqRadii");
};
}  // namespace

void SetShadowCascadeShaderParams(const Matrix4x4f matrices[4], const float splitDistances[5],
                                  const Vector4f splitSpheres[4])
{
    static const CascadeValueSlots s_Slots;
    BuiltinShaderParamValues& values = GetGfxDevice().GetBuiltinParamValues();
    // Slot i takes matrix i + 1, as matrix 0 is set elsewhere.
    for (int i = 0; i < 3; ++i)
        if (s_Slots.world2Shadow[i] >= 0)
            values.SetMatrixParam(s_Slots.world2Shadow[i], matrices[i + 1]);
    // Component i of the near and far vectors holds the start and end of cascade i. Distances 0,
    // 10, 30, 70, 150 give near (0, 10, 30, 70) and far (10, 30, 70, 150).
    auto set = [&](int slot, const Vector4f& v) {
        if (slot >= 0)
            values.SetVectorParam(slot, v);
    };
    set(s_Slots.splitsNear, Vector4f(splitDistances[0], splitDistances[1], splitDistances[2], splitDistances[3]));
    set(s_Slots.splitsFar, Vector4f(splitDistances[1], splitDistances[2], splitDistances[3], splitDistances[4]));
    for (int i = 0; i < 4; ++i)
        set(s_Slots.spheres[i], splitSpheres[i]);
    set(s_Slots.sqRadii, Vector4f(splitSpheres[0].w, splitSpheres[1].w, splitSpheres[2].w, splitSpheres[3].w));
}

/*
 * Sets the conservative start values of the global capability record, looks up names in extension
 * strings, and derives deferred lighting support. That last step reads other fields of the record,
 * so it gives a meaningful answer only once they hold measured values; with the start values it
 * yields false, since shaderCaps is 20.
 */
#include "gfx/gles20/GraphicsCaps.h"

#include <cstring>

#include "gfx/device/GfxDevice.h"

GraphicsCaps gGraphicsCaps;

GraphicsCaps::GraphicsCaps()
{
    // Everything not listed starts as zero / false.
    std::memset(&reservedInt0, 0, (size_t)((const char*)(&hasQcomAlphaTest + 1) - (const char*)&reservedInt0));
    // The clearing above begins after the string members, which are already constructed, and ends
    // with hasQcomAlphaTest; a field declared outside that range would stay uninitialized.
    shaderCaps = 20;
    videoMemoryMB = 16.0f;
    maxLights = 8;
    maxAnisoLevel = 1;
    maxTexUnits = 8;
    maxTexImageUnits = 1;
    maxTexCoords = 1;
    maxTextureSize = 256;
    maxCubeMapSize = 64;
    maxRenderTextureSize = 128;
    maxMRTs = 1;
    hasFixedFunction = true;
    hasDeferredLighting = false;
    hasGrabPass = true;
    hasBlendSquare = true;
    hasSeparateAlphaBlend = true;
    hasBlendSub = true;
    hasRenderTextureMipMaps = true;
    for (int i = 0; i < kTexFormatCount; ++i)
        supportsTextureFormat[i] = i <= 13;
    supportsRenderTextureFormat[7] = true;
    supportsRenderTextureFormat[9] = true;
    npotRT = 1;
    npot = 1;
    hasRenderToTexture = true;
    reservedFlag3 = true;
    hasShadowCollectorPass = true;
    hasRGBMLightmaps = true;
    disableSoftShadows = true;
    maxVertexAttribs = 16;
    hasGLSL = true;
    hasClientIndexArrays = true;
}

bool IsExtensionInString(const char* extensionString, const char* name)
{
    // An empty name must be refused here: its length of 0 would keep the search below from
    // advancing.
    if (!name || !*name || std::strchr(name, ' ') || !extensionString)
        return false;
    const size_t length = std::strlen(name);
    // Skipping the whole match loses nothing, as a name without spaces cannot contain the start of
    // another word. Searching "GL_a_b GL_a" for "GL_a" rejects the first hit, followed by '_', and
    // accepts the second.
    for (const char* at = std::strstr(extensionString, name); at; at = std::strstr(at + length, name))
    {
        const bool startsWord = at == extensionString || at[-1] == ' ';
        const bool endsWord = at[length] == '\0' || at[length] == ' ';
        if (startsWord && endsWord)
            return true;
    }
    return false;
}

std::string GetGPUNotSupportedReason(const GraphicsCaps&)
{
    return std::string();
}

void UpdateDeferredLightingSupport(GraphicsCaps& caps)
{
    GfxDeviceHooks& hooks = GetGfxDeviceHooks();
    // Without the hook the size counts as unknown (0), which passes the memory test below.
    const int memoryMB = hooks.getPhysicalMemoryMB ? hooks.getPhysicalMemoryMB() : 0;
    caps.hasDeferredLighting = caps.shaderCaps >= 30 && caps.hasRenderToTexture &&
                               caps.supportsRenderTextureFormat[1] && caps.packedDepthStencilUsable &&
                               caps.hasTwoSidedStencil && (memoryMB == 0 || memoryMB > 449);
}

#pragma once

#include <string>

// The process-wide record of graphics capabilities. It holds its start values from program start;
// the OpenGL ES 2.0 device fills it once when it is created (InitGraphicsCapsGLES20) and graphics
// start-up derives hasDeferredLighting afterwards. Every subsystem that adapts to the hardware
// reads it. Fields without a name of their own are kept (with their values) for the code that
// reads them; they are named after their position.

enum
{
    kTexFormatCount = 60,
    kRTFormatCount = 17,
};

struct GraphicsCaps
{
    GraphicsCaps();

    std::string rendererString;
    std::string vendorString;
    std::string versionString;
    std::string driverVersionString;
    std::string driverVersionDetail;
    int reservedInt0;
    int reservedInt1;
    int shaderCaps;
    float videoMemoryMB;
    int reservedInt2;
    int maxLights;
    int maxAnisoLevel;
    int maxTexUnits;
    int maxTexImageUnits;
    int maxTexCoords;
    int maxTextureSize;
    int maxCubeMapSize;
    int maxRenderTextureSize;
    int maxMRTs;
    bool hasAnisoFilter;
    bool hasMipLevelBias;
    bool hasMipMaxLevel;
    bool hasFixedFunction;
    bool hasMultiSample;
    bool hasMultiSampleAutoResolve;
    bool hasBlendSquare;
    bool hasSeparateAlphaBlend;
    bool hasBlendSub;
    bool hasBlendMinMax;
    bool hasBlendLogicOps;
    bool reservedFlag0;  // false; read by the texture scripting checks
    bool reservedFlag1;
    bool reservedFlag2;
    bool hasRenderTextureMipMaps;
    bool supportsTextureFormat[kTexFormatCount];
    bool supportsRenderTextureFormat[kRTFormatCount];
    bool has3DTextures;
    int npotRT;
    int npot;
    bool hasSRGBReadWrite;
    bool hasRenderToTexture;
    bool reservedFlag3;  // true
    bool hasPackedDepthStencil;
    bool packedDepthStencilUsable;
    bool hasDepthTexture;
    bool hasDepthStencilTexture;
    bool hasShadowSamplers;
    bool hasShadowCollectorPass;  // directional shadows collected into a screen-space texture (off here)
    bool isTileGPU;
    bool hasTwoSidedStencil;
    bool hasRGBMLightmaps;  // lightmaps are RGBM-encoded (off here: "VERTEXLM" passes are used)
    bool hasVertexHalfFloat;
    bool reservedFlag6;  // false; read by mesh, mesh-combining, particle and text-mesh code
    bool reservedFlag7;  // false; read by the font code
    bool reservedFlag8;
    bool hasGrabPass;
    bool hasDeferredLighting;
    bool disableSoftShadows;  // soft shadows unavailable (set by this device)
    bool hasTangentBatchingRestriction;  // passes reading tangents are not dynamically batched (false)
    bool hasRenderToCubemap;                // cube map faces as render targets (set by this device)
    bool nativeShadowsUnusableForSpotLights;  // spot lights take depth maps even with native shadow maps
    bool forbidsFilteredShadowMaps;         // native shadow maps stay point-sampled
    bool reservedFlags10[5];                // false; read by render textures
    int maxVertexAttribs;
    int maxVaryingVectors;
    int maxSamples;
    bool hasGLSL;
    bool reservedFlag11;
    bool isPowerVROrAdreno;
    bool isTileGPUAny;
    bool hasClientIndexArrays;
    bool hasProgramBinaryCache;
    bool hasDepth24;
    bool hasMapBuffer;
    bool hasMapBufferRange;
    bool hasDebugMarker;
    bool hasDiscardFramebuffer;
    bool hasHalfFloatLinear;
    bool hasAppleMSAA;
    bool hasImgMSAA;
    bool needsFullColorMaskOnMSAA;
    bool isMali;
    bool isAdreno;
    bool reservedFlag12;
    bool isAdrenoAny;
    bool hasNVDepthNonlinear;
    bool hasNVDrawBuffers;
    bool hasQcomAlphaTest;
};

extern GraphicsCaps gGraphicsCaps;

// Whole-word test of `name` in a space-separated extension string. False for a null or empty
// name, a name with a space, or a null string.
bool IsExtensionInString(const char* extensionString, const char* name);
// IsExtensionInString on the GL extension string kept by the last InitGraphicsCapsGLES20 (read
// once from the driver then); false for every name when the driver gave no string.
bool QueryGLExtension(const char* name);

// Why the GPU cannot run the engine; always empty on this system (every GPU is accepted).
std::string GetGPUNotSupportedReason(const GraphicsCaps& caps);
// hasDeferredLighting: shader level 30 or more, render to texture, depth render textures, usable
// packed depth-stencil, two-sided stencil, and physical memory unknown (0) or above 449 MB.
void UpdateDeferredLightingSupport(GraphicsCaps& caps);

// Reads and logs the GL strings (renderer, vendor, version, extensions) and sets videoMemoryMB.
void LogGLInfo(GraphicsCaps& caps);
// Fills every measured field from the current GL context: strings first, then the extension
// entry points, then the fields in the record's order. Needs a current context.
void InitGraphicsCapsGLES20(GraphicsCaps& caps);

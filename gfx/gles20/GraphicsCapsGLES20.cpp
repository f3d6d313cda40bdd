/*
 * Fills a GraphicsCaps from the GL context that is current on the calling thread.
 * InitGraphicsCapsGLES20 first has LogGLInfo read and log the driver strings and keep the
 * extension list in file-level state, then loads the extension entry points, then turns extension
 * names, entry points and integer limits into flags. Later steps read earlier ones, so the order
 * matters: the renderer string gives the GPU family flags, and the depth flags feed the
 * render-texture table. Where an extension name is not taken as proof, a small scratch framebuffer
 * is built and tested for completeness. QueryGLExtension answers from the kept list, so it is
 * useful only after LogGLInfo has run.
 */
#include <cstring>

#include "foundation/Log.h"
#include "gfx/device/GfxDevice.h"
#include "gfx/gles20/GLDispatch.h"
#include "gfx/gles20/GraphicsCaps.h"

namespace
{
// The extension string kept by the last capability set-up; null when the driver gave none.
std::string g_Extensions;
// Set by LogGLInfo. While it is false every QueryGLExtension call answers no, which keeps a failed
// query apart from a driver that returned an empty list.
bool g_HaveExtensions = false;

// GetString returns null when it fails, for instance with no current context, and a std::string
// must not be built from null; the placeholder keeps the later text searches and log lines
// working.
std::string GLStringOrUnknown(GLenum name)
{
    const GLubyte* s = gGL.GetString(name);
    return s ? std::string(reinterpret_cast<const char*>(s)) : std::string("<unknown>");
}

// "OpenGL ES <digit...> rest": the rest; otherwise "n/a".
std::string DriverVersionDetail(const std::string& version)
{
    // With "OpenGL ES 3.2 build 7" the two prefixes are skipped, p stands on the 3, the next space
    // follows "3.2", and the result is "build 7". "OpenGL ES 2.0" has no space after the number
    // and gives "n/a", as does "OpenGL ES-CM 1.1", which fails the second prefix.
    const char* p = version.c_str();
    if (std::strncmp(p, "OpenGL ", 7) != 0)
        return "n/a";
    p += 7;
    if (std::strncmp(p, "ES ", 3) != 0)
        return "n/a";
    p += 3;
    // p may stand on the terminating zero here; that fails the digit test too, so nothing is read
    // past the end of the string.
    if (*p < '0' || *p > '9')
        return "n/a";
    const char* space = std::strchr(p, ' ');
    if (!space)
        return "n/a";
    return std::string(space + 1);
}

// A GL query that raises an error writes nothing, so an enum the driver does not know leaves the
// fallback in place. The GL error flag it raises is not read here and stays set until someone
// calls GetError.
int QueryInt(GLenum name, int fallback)
{
    GLint value = fallback;
    gGL.GetIntegerv(name, &value);
    return value;
}

int Clamp(int v, int lo, int hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

// Rounds up to a power of two and leaves exact powers alone: 3000 gives 4096, 4096 stays 4096, 1
// gives 1. Zero and negative input give 0 instead of 1, so an unknown memory size stays 0.
int NextPowerOfTwo(int v)
{
    if (v <= 0)
        return 0;
    unsigned p = 1;
    while (p < (unsigned)v)
        p <<= 1;
    return (int)p;
}

bool Has(const char* name)
{
    return QueryGLExtension(name);
}

// Scratch target for the render-texture format probes: a framebuffer with an 8×8 16-bit depth
// renderbuffer and one texture name; the previous framebuffer and renderbuffer bindings come back
// when it is released.
struct FormatProbeTarget
{
    GLint savedFramebuffer = 0;
    GLint savedRenderbuffer = 0;
    GLuint framebuffer = 0;
    GLuint depth = 0;
    GLuint texture = 0;

    // Saves both bindings before touching them, because Release puts them back. The depth
    // renderbuffer stays attached during all probes, so a format passes only if it also works
    // together with a 16-bit depth buffer of the same size. Call once, before the first Probe, and
    // pair it with Release.
    void Create()
    {
        gGL.GetIntegerv(GL_FRAMEBUFFER_BINDING, &savedFramebuffer);
        gGL.GetIntegerv(GL_RENDERBUFFER_BINDING, &savedRenderbuffer);
        gGL.GenFramebuffers(1, &framebuffer);
        gGL.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        gGL.GenRenderbuffers(1, &depth);
        gGL.BindRenderbuffer(GL_RENDERBUFFER, depth);
        gGL.RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, 8, 8);
        gGL.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
        gGL.GenTextures(1, &texture);
    }

    void Release()
    {
        // Detaching works on the bound framebuffer, so it has to come before the saved one is
        // bound again. Binding the saved objects before deleting the scratch ones also matters:
        // deleting a bound object would reset its binding to 0.
        gGL.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
        gGL.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, 0);
        gGL.BindFramebuffer(GL_FRAMEBUFFER, (GLuint)savedFramebuffer);
        gGL.DeleteFramebuffers(1, &framebuffer);
        gGL.BindRenderbuffer(GL_RENDERBUFFER, (GLuint)savedRenderbuffer);
        gGL.DeleteRenderbuffers(1, &depth);
        gGL.DeleteTextures(1, &texture);
    }

    // Whether a texture of that format renders: an 8×8 level 0 attached as colour 0 gives a
    // complete framebuffer.
    bool Probe(GLenum internalFormat, GLenum format, GLenum type)
    {
        // The one texture name is respecified for each format, so the probes must run one after
        // another. The active unit's 2D binding is left at 0 afterwards, not at what it was
        // before.
        gGL.BindTexture(GL_TEXTURE_2D, texture);
        // The default minification filter expects mipmaps. With level 0 alone the texture would be
        // incomplete, so plain filtering without mipmaps is set before the test.
        gGL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        gGL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        gGL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        gGL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        gGL.TexImage2D(GL_TEXTURE_2D, 0, (GLint)internalFormat, 8, 8, 0, format, type, nullptr);
        gGL.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
        const bool complete = gGL.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        // Detached again so that the next probe can respecify the texture while it is not part of
        // the framebuffer.
        gGL.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
        gGL.BindTexture(GL_TEXTURE_2D, 0);
        // A refused format leaves a GL error behind; clear it so later checks start clean.
        while (gGL.GetError() != GL_NO_ERROR)
        {
        }
        return complete;
    }
};

bool ContainsText(const std::string& s, const char* word)
{
    return s.find(word) != std::string::npos;
}
}

// A list that was never read and a list the driver refused to give both count as "not supported",
// so callers need no check of their own.
bool QueryGLExtension(const char* name)
{
    if (!g_HaveExtensions)
        return false;
    return IsExtensionInString(g_Extensions.c_str(), name);
}

namespace
{
// One line of the context's details; the extension list is one long line (thousands of
// characters), handed on whole.
void LogDeviceDetailText(const std::string& text)
{
    // The hook, when the host has set one, replaces the console; a line never goes to both.
    GfxDeviceHooks& hooks = GetGfxDeviceHooks();
    if (hooks.logDeviceDetails != nullptr)
        hooks.logDeviceDetails(text.c_str());
    else
        PrintConsole("%s\n", text.c_str());
}
}

// Must run with a context current and before any extension query, since it stores the list that
// QueryGLExtension searches. Missing driver strings become a placeholder rather than an error.
void LogGLInfo(GraphicsCaps& caps)
{
    caps.rendererString = GLStringOrUnknown(GL_RENDERER);
    caps.vendorString = GLStringOrUnknown(GL_VENDOR);
    caps.versionString = GLStringOrUnknown(GL_VERSION);
    caps.driverVersionString = caps.versionString;
    caps.driverVersionDetail = DriverVersionDetail(caps.versionString);

    LogDeviceDetailText("Renderer: " + caps.rendererString);
    LogDeviceDetailText("Vendor:   " + caps.vendorString);
    LogDeviceDetailText("Version:  " + caps.versionString);

    const GLubyte* extensions = gGL.GetString(GL_EXTENSIONS);
    // The flag and the string are set together on each call, so a second set-up after a context
    // change replaces the old list and cannot leave a stale one in use.
    g_HaveExtensions = extensions != nullptr;
    g_Extensions = extensions ? reinterpret_cast<const char*>(extensions) : "";
    LogDeviceDetailText(extensions ? g_Extensions : std::string("glGetString(GL_EXTENSIONS) - failure"));

    GfxDeviceHooks& hooks = GetGfxDeviceHooks();
    // Without the hook the memory counts as 0 and the video memory estimate becomes 0. Otherwise
    // it is a quarter of the physical memory rounded up to a power of two: 3000 MB gives 4096 / 4
    // = 1024.
    const int memoryMB = hooks.getPhysicalMemoryMB ? hooks.getPhysicalMemoryMB() : 0;
    caps.videoMemoryMB = (float)(NextPowerOfTwo(memoryMB) / 4);
}

// Needs a current context and overwrites most of caps. Limits whose query falls back to the
// field's own value keep what the caller put there, so the struct should arrive with usable
// defaults.
void InitGraphicsCapsGLES20(GraphicsCaps& caps)
{
    // Both calls come before everything else: the tests below search the stored extension list and
    // renderer string, and several of them also check that an entry point was resolved.
    LogGLInfo(caps);
    LoadExtensionEntryPoints();

    const std::string& renderer = caps.rendererString;
    const bool isPowerVR = ContainsText(renderer, "PowerVR");
    const bool isMali = ContainsText(renderer, "Mali");
    const bool isAdreno = ContainsText(renderer, "Adreno");

    caps.reservedInt0 = 0;
    caps.reservedInt1 = 0;
    caps.shaderCaps = 30;
    caps.maxLights = 4;

    caps.hasAnisoFilter = Has("GL_EXT_texture_filter_anisotropic");
    // The limit's enum exists only with the extension, so it is not queried otherwise; 1 means no
    // anisotropy.
    caps.maxAnisoLevel = caps.hasAnisoFilter ? QueryInt(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, 1) : 1;
    // The three unit counts share one value held to 1..8: a driver reporting 32 units gives 8, and
    // one that fails the query gives the fallback of 8.
    const int units = Clamp(QueryInt(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, 8), 1, 8);
    caps.maxTexUnits = units;
    caps.maxTexImageUnits = units;
    caps.maxTexCoords = units;
    caps.maxTextureSize = QueryInt(GL_MAX_TEXTURE_SIZE, caps.maxTextureSize);
    caps.maxCubeMapSize = QueryInt(GL_MAX_CUBE_MAP_TEXTURE_SIZE, caps.maxCubeMapSize);
    caps.maxRenderTextureSize = QueryInt(GL_MAX_RENDERBUFFER_SIZE, caps.maxRenderTextureSize);

    // An advertised extension whose function did not resolve counts as absent, so code that tests
    // the flag can call the function. The same pattern is used for the other extensions below that
    // are tested together with an entry point.
    caps.hasNVDrawBuffers = Has("GL_NV_draw_buffers") && Has("GL_NV_fbo_color_attachments") && gGL.DrawBuffersNV;
    // Without the extension maxMRTs keeps the caller's value; with it the driver's count is held
    // to 1..4.
    if (caps.hasNVDrawBuffers)
        caps.maxMRTs = Clamp(QueryInt(GL_MAX_DRAW_BUFFERS_NV, 1), 1, 4);

    caps.hasMipLevelBias = Has("GL_EXT_texture_lod_bias");
    caps.hasMipMaxLevel = Has("GL_APPLE_texture_max_level");
    caps.hasAppleMSAA = Has("GL_APPLE_framebuffer_multisample");
    // With this extension the driver resolves the samples into the texture by itself, which is why
    // the auto-resolve flag follows it and not the Apple variant, where an explicit resolve call
    // is needed.
    caps.hasImgMSAA = Has("GL_IMG_multisampled_render_to_texture") && gGL.RenderbufferStorageMultisampleIMG &&
                      gGL.FramebufferTexture2DMultisampleIMG;
    caps.hasMultiSample = caps.hasAppleMSAA || caps.hasImgMSAA;
    caps.hasMultiSampleAutoResolve = caps.hasImgMSAA;
    caps.hasBlendSquare = true;
    caps.hasSeparateAlphaBlend = true;
    caps.hasBlendSub = true;
    caps.hasBlendMinMax = Has("GL_EXT_blend_minmax");
    caps.reservedFlag0 = false;
    caps.hasRenderTextureMipMaps = true;

    caps.supportsTextureFormat[5] = false;
    caps.supportsTextureFormat[8] = false;
    caps.supportsTextureFormat[9] = false;
    // The full S3TC extension covers all three formats; the narrower extensions each switch on one
    // of them, so a driver may end up with only some of the three.
    const bool s3tc = Has("GL_EXT_texture_compression_s3tc");
    caps.supportsTextureFormat[10] = s3tc || Has("GL_EXT_texture_compression_dxt1");
    caps.supportsTextureFormat[11] = s3tc || Has("GL_CHROMIUM_texture_compression_dxt3");
    caps.supportsTextureFormat[12] = s3tc || Has("GL_CHROMIUM_texture_compression_dxt5");
    const bool pvrtc = Has("GL_IMG_texture_compression_pvrtc");
    for (int f = 30; f <= 33; ++f)
        caps.supportsTextureFormat[f] = pvrtc;
    caps.supportsTextureFormat[34] = Has("GL_OES_compressed_ETC1_RGB8_texture");
    const bool atc = Has("GL_AMD_compressed_ATC_texture") || Has("GL_ATI_texture_compression_atitc");
    caps.supportsTextureFormat[35] = atc;
    caps.supportsTextureFormat[36] = atc;
    caps.supportsTextureFormat[37] = Has("GL_APPLE_texture_format_BGRA8888") || Has("GL_EXT_texture_format_BGRA8888");

    // Depth and stencil facts feed the render-texture table below.
    caps.hasPackedDepthStencil = Has("GL_OES_packed_depth_stencil");
    // Adreno drivers also have to offer cube map depth textures before packed depth-stencil counts
    // as usable. hasPackedDepthStencil itself stays true for them, so depth renderbuffers still
    // get a stencil part while AttachDepth leaves stencil off for depth textures.
    caps.packedDepthStencilUsable = caps.hasPackedDepthStencil && !(isAdreno && !Has("GL_OES_depth_texture_cube_map"));
    caps.hasDepthTexture = Has("GL_OES_depth_texture") || Has("GL_GOOGLE_depth_texture");
    caps.hasDepthStencilTexture = caps.packedDepthStencilUsable && caps.hasDepthTexture;
    caps.hasShadowSamplers = Has("GL_EXT_shadow_samplers");

    const bool halfFloat = Has("GL_EXT_color_buffer_half_float") && Has("GL_OES_texture_half_float");
    const bool textureFloat = Has("GL_OES_texture_float");
    const bool textureRG = Has("GL_EXT_texture_rg");
    {
        // The indices are the colour format numbers that ColorStorageOf and
        // CreateColorSurfaceGLES20 use. Entries not assigned here keep the caller's value,
        // including 12 and 14 when float or RG textures are missing.
        FormatProbeTarget probe;
        probe.Create();
        bool* rt = caps.supportsRenderTextureFormat;
        rt[0] = true;
        rt[1] = caps.hasDepthTexture;
        rt[2] = halfFloat;
        if (textureFloat)
            rt[2] = probe.Probe(GL_RGBA, GL_RGBA, GL_FLOAT);
        rt[3] = caps.hasShadowSamplers;
        // The small packed formats have no extension to ask for, so the driver's framebuffer check
        // decides.
        rt[4] = probe.Probe(GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5);
        rt[5] = probe.Probe(GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4);
        rt[6] = probe.Probe(GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1);
        rt[8] = false;
        rt[10] = false;
        // GL_RG_EXT and GL_RED_EXT come from the RG extension and GL_FLOAT from the float one, so
        // the probes are worth trying only with both.
        if (textureFloat && textureRG)
        {
            rt[12] = probe.Probe(GL_RG_EXT, GL_RG_EXT, GL_FLOAT);
            rt[14] = probe.Probe(GL_RED_EXT, GL_RED_EXT, GL_FLOAT);
        }
        rt[13] = halfFloat && textureRG;
        rt[15] = halfFloat && textureRG;
        rt[16] = textureRG;
        probe.Release();
    }

    caps.has3DTextures = false;
    const int npot = (Has("GL_OES_texture_npot") || Has("GL_ARB_texture_non_power_of_two")) ? 2 : 1;
    caps.npotRT = npot;
    caps.npot = npot;
    caps.hasSRGBReadWrite = Has("GL_EXT_sRGB") && Has("GL_NV_sRGB_formats");
    caps.hasRenderToTexture = true;
    caps.hasRenderToCubemap = true;
    caps.reservedFlag3 = true;
    caps.hasShadowCollectorPass = false;
    // The render-surface code reads this flag to decide whether a clear on entering a target is
    // worthwhile.
    caps.isTileGPU = isPowerVR || isMali || isAdreno;
    caps.hasTwoSidedStencil = caps.hasPackedDepthStencil;
    caps.hasRGBMLightmaps = false;
    caps.hasVertexHalfFloat = Has("GL_OES_vertex_half_float");
    caps.reservedFlag6 = false;
    caps.disableSoftShadows = true;

    caps.maxVertexAttribs = QueryInt(GL_MAX_VERTEX_ATTRIBS, 16);
    caps.maxVaryingVectors = QueryInt(GL_MAX_VARYING_VECTORS, caps.maxVaryingVectors);
    // Each multisample extension has its own enum for the limit. If both are present the second
    // query replaces the first result; with neither, maxSamples stays as it came in.
    if (caps.hasAppleMSAA)
        caps.maxSamples = QueryInt(GL_MAX_SAMPLES_APPLE, caps.maxSamples);
    if (caps.hasImgMSAA)
        caps.maxSamples = QueryInt(GL_MAX_SAMPLES_IMG, caps.maxSamples);
    caps.hasGLSL = true;
    caps.reservedFlag11 = false;
    caps.isPowerVROrAdreno = isPowerVR || isAdreno;
    caps.isTileGPUAny = caps.isTileGPU;
    caps.hasClientIndexArrays = true;
    caps.hasProgramBinaryCache = false;
    caps.hasDepth24 = Has("GL_OES_depth24");
    caps.hasMapBuffer = Has("GL_OES_mapbuffer") && gGL.MapBufferOES && gGL.UnmapBufferOES;
    caps.hasMapBufferRange = Has("GL_EXT_map_buffer_range") && gGL.MapBufferRangeEXT && gGL.UnmapBufferOES;
    caps.hasDebugMarker = Has("GL_EXT_debug_marker") && gGL.PushGroupMarkerEXT && gGL.PopGroupMarkerEXT;
    caps.hasDiscardFramebuffer = Has("GL_EXT_discard_framebuffer") && gGL.DiscardFramebufferEXT;
    caps.hasHalfFloatLinear = Has("GL_OES_texture_half_float_linear");

    GfxDeviceHooks& hooks = GetGfxDeviceHooks();
    // Each hook is tested for null just before its call, and the short circuit means the version
    // is asked for only on generation 10. A host without the hooks gets false.
    caps.needsFullColorMaskOnMSAA = hooks.getDeviceGeneration && hooks.getDeviceGeneration() == 10 &&
                                    hooks.isSystemVersionInRange && hooks.isSystemVersionInRange("4.3", "5.0");
    caps.isMali = isMali;
    caps.isAdreno = isAdreno;
    caps.reservedFlag12 = false;
    caps.isAdrenoAny = isAdreno;
    caps.hasNVDepthNonlinear = Has("GL_NV_depth_nonlinear");
    caps.hasQcomAlphaTest = Has("GL_QCOM_alpha_test") && gGL.AlphaFuncQCOM;
    // Kept last because it is handed the whole struct, by now filled in.
    UpdateDeferredLightingSupport(caps);
}

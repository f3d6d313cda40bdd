/*
 * Checks how the graphics capabilities are filled from a GL driver and what is derived from them.
 * The first tests need no GL context and look at start values, the extension search and the
 * deferred lighting rule. The others create a headless context, run the capability query through
 * Measure and compare the result with what the driver reports. To imitate other GPUs they replace
 * GL strings, a GL entry point or a device hook for the length of one measurement, so replacements
 * of global state must be undone before another test runs.
 */
#include <string>

#include "gfx/gles20/GLDispatchTools.h"
#include "gfx/gles20/GraphicsCaps.h"
#include "gfx/tests/GfxTestSupport.h"

namespace
{
TEST(GraphicsCaps, StartValuesBeforeTheDeviceRuns)
{
    GraphicsCaps caps;
    EXPECT_TRUE(caps.rendererString.empty());
    EXPECT_EQ(20, caps.shaderCaps);
    EXPECT_FLOAT_EQ(16.0f, caps.videoMemoryMB);
    EXPECT_EQ(8, caps.maxLights);
    EXPECT_EQ(1, caps.maxAnisoLevel);
    EXPECT_EQ(8, caps.maxTexUnits);
    EXPECT_EQ(1, caps.maxTexImageUnits);
    EXPECT_EQ(1, caps.maxTexCoords);
    EXPECT_EQ(256, caps.maxTextureSize);
    EXPECT_EQ(64, caps.maxCubeMapSize);
    EXPECT_EQ(128, caps.maxRenderTextureSize);
    EXPECT_EQ(1, caps.maxMRTs);
    EXPECT_TRUE(caps.hasFixedFunction);
    EXPECT_FALSE(caps.hasDeferredLighting);
    // Formats 0 to 13 start as supported and the rest as unsupported, so a later test that sees a
    // higher format switched on knows that detection did it.
    for (int f = 0; f < kTexFormatCount; ++f)
        EXPECT_EQ(f <= 13, caps.supportsTextureFormat[f]) << "texture format " << f;
    for (int f = 0; f < kRTFormatCount; ++f)
        EXPECT_EQ(f == 7 || f == 9, caps.supportsRenderTextureFormat[f]) << "render-texture format " << f;
}

TEST(GraphicsCaps, ExtensionWordTest)
{
    struct Case
    {
        const char* list;
        const char* name;
        bool found;
    };
    // A name counts only as a whole word. In the second case the first hit is the front of a
    // longer name, so the search has to carry on to the last word. In the fourth case the first
    // hit lies inside GL_XGL_B and is passed over in the same way.
    const Case cases[] = {
        {"GL_OES_depth_texture_cube_map", "GL_OES_depth_texture", false},
        {"GL_A GL_OES_depth_texture_cube_map GL_OES_depth_texture", "GL_OES_depth_texture", true},
        {"GL_OES_depth_texture", "GL_OES_depth_texture", true},
        {"GL_XGL_B GL_B", "GL_B", true},
        {"GL_XGL_B", "GL_B", false},
        {"GL_A GL_B", "GL_A GL_B", false},  // a name with a space is never found
        {"GL_A", "", false},
        {"GL_A", nullptr, false},
        {nullptr, "GL_A", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.found, IsExtensionInString(c.list, c.name))
            << (c.list ? c.list : "(null)") << " / " << (c.name ? c.name : "(null)");
}

TEST(GraphicsCaps, DeferredLightingNeedsMemoryAbove449MB)
{
    // These fields meet the other conditions for deferred lighting, which leaves the memory size
    // to decide the result in the loop.
    GraphicsCaps caps;
    caps.shaderCaps = 30;
    caps.hasRenderToTexture = true;
    caps.supportsRenderTextureFormat[1] = true;
    caps.packedDepthStencilUsable = true;
    caps.hasTwoSidedStencil = true;
    GfxDeviceHooks& hooks = GetGfxDeviceHooks();
    struct Case
    {
        int memoryMB;
        bool deferred;
    };
    // The limit lies between 449 and 450 MB, and a reported size of 0 does not block the feature.
    // The same caps object goes through all three cases, so the update has to overwrite the flag
    // left by the previous one.
    for (Case c : {Case{449, false}, Case{450, true}, Case{0, true}})
    {
        // The lambda captures nothing and can still read this variable because it is static.
        static int memory;
        memory = c.memoryMB;
        hooks.getPhysicalMemoryMB = [] { return memory; };
        UpdateDeferredLightingSupport(caps);
        EXPECT_EQ(c.deferred, caps.hasDeferredLighting) << c.memoryMB << " MB";
    }
    // The hook still reports 0 MB, which was enough a moment ago, so the missing two-sided stencil
    // alone turns the feature off.
    caps.hasTwoSidedStencil = false;
    UpdateDeferredLightingSupport(caps);
    EXPECT_FALSE(caps.hasDeferredLighting);
    hooks.getPhysicalMemoryMB = nullptr;
    EXPECT_TRUE(GetGPUNotSupportedReason(caps).empty());
}

class CapsOnDriver : public ::testing::Test
{
protected:
    // A fatal failure in SetUp makes the test framework skip the test body, so no test queries GL
    // without a context.
    void SetUp() override { ASSERT_TRUE(m_Context.Create(16, 16)) << m_Context.GetError(); }
    GraphicsCaps Measure()
    {
        GraphicsCaps caps;
        // Clearing first lets a test that measures repeatedly count just the messages of the
        // latest run.
        m_Console.clear();
        InitGraphicsCapsGLES20(caps);
        return caps;
    }
    HeadlessGLContext m_Context;
    ConsoleCapture m_Console;
};

TEST_F(CapsOnDriver, DeviceCreationFillsCapabilitiesFromTheDriver)
{
    GraphicsCaps caps = Measure();
    // The expected name is read straight from the driver, but the checks below it hold only on
    // Mesa's llvmpipe software renderer.
    const std::string renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    EXPECT_EQ(renderer, caps.rendererString);
    EXPECT_NE(std::string::npos, caps.rendererString.find("llvmpipe"));
    EXPECT_EQ("Mesa/X.org", caps.vendorString);
    EXPECT_EQ(0u, caps.versionString.find("OpenGL ES "));
    EXPECT_EQ(caps.versionString, caps.driverVersionString);
    EXPECT_EQ(0u, caps.driverVersionDetail.find("Mesa ")) << caps.driverVersionDetail;
    EXPECT_EQ(1, m_Console.CountContaining("Renderer: " + renderer + "\n"));
    EXPECT_EQ(1, m_Console.CountContaining("Vendor:   Mesa/X.org\n"));

    EXPECT_EQ(30, caps.shaderCaps);
    EXPECT_EQ(4, caps.maxLights);
    EXPECT_EQ(8, caps.maxTexUnits) << "llvmpipe reports more units; the device clamps to 8";
    EXPECT_EQ(8, caps.maxTexCoords);
    GLint maxTexture = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTexture);
    EXPECT_EQ(maxTexture, caps.maxTextureSize);
    // 128 is the start value, so a larger number shows that the limit was really measured.
    EXPECT_GT(caps.maxRenderTextureSize, 128);
    EXPECT_TRUE(caps.supportsTextureFormat[10]) << "DXT1 through GL_EXT_texture_compression_s3tc";
    EXPECT_TRUE(caps.supportsTextureFormat[12]);
    for (int f = 30; f <= 33; ++f)
        EXPECT_FALSE(caps.supportsTextureFormat[f]) << "no PVRTC on Mesa";
    EXPECT_FALSE(caps.supportsTextureFormat[5]);
    EXPECT_TRUE(caps.supportsTextureFormat[34]) << "ETC1";
    EXPECT_TRUE(caps.supportsTextureFormat[37]) << "BGRA";
    EXPECT_TRUE(caps.hasAnisoFilter);
    EXPECT_GT(caps.maxAnisoLevel, 1);
    EXPECT_TRUE(caps.hasNVDrawBuffers);
    EXPECT_EQ(4, caps.maxMRTs);
    EXPECT_TRUE(caps.hasMapBuffer);
    EXPECT_TRUE(caps.hasDiscardFramebuffer);
    EXPECT_TRUE(caps.hasPackedDepthStencil);
    EXPECT_TRUE(caps.packedDepthStencilUsable);
    EXPECT_TRUE(caps.hasDepthTexture);
    EXPECT_EQ(2, caps.npot);
    EXPECT_FALSE(caps.isTileGPU);
    EXPECT_FALSE(caps.hasQcomAlphaTest);
    EXPECT_TRUE(caps.supportsRenderTextureFormat[0]);
    EXPECT_TRUE(caps.supportsRenderTextureFormat[1]);
    EXPECT_TRUE(caps.supportsRenderTextureFormat[4]) << "RGB 5-6-5 renders";
    EXPECT_TRUE(caps.supportsRenderTextureFormat[16]);
    EXPECT_FALSE(caps.supportsRenderTextureFormat[8]);
    EXPECT_EQ(GL_NO_ERROR, glGetError()) << "the probes leave no GL error behind";
    // Starting at -1 keeps a query that writes nothing from passing as framebuffer 0.
    GLint framebuffer = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    EXPECT_EQ(0, framebuffer) << "the probes restore the framebuffer binding";
}

TEST_F(CapsOnDriver, RendererNameSelectsGpuFamilies)
{
    struct Case
    {
        const char* renderer;
        bool tile, powerVROrAdreno, mali, adreno;
    };
    const Case cases[] = {
        {"PowerVR SGX 543", true, true, false, false},
        {"Adreno (TM) 320", true, true, false, true},
        {"Mali-400 MP", true, false, true, false},
        {"llvmpipe", false, false, false, false},
    };
    for (const Case& c : cases)
    {
        // The override lasts for one loop pass, and only the renderer name changes: the extensions
        // still come from the real driver. The GPU families therefore have to be told apart by
        // name.
        ScopedGLStringOverride renderer(GL_RENDERER, c.renderer);
        GraphicsCaps caps = Measure();
        EXPECT_EQ(c.renderer, caps.rendererString);
        EXPECT_EQ(c.tile, caps.isTileGPU) << c.renderer;
        EXPECT_EQ(c.tile, caps.isTileGPUAny) << c.renderer;
        EXPECT_EQ(c.powerVROrAdreno, caps.isPowerVROrAdreno) << c.renderer;
        EXPECT_EQ(c.mali, caps.isMali) << c.renderer;
        EXPECT_EQ(c.adreno, caps.isAdreno) << c.renderer;
        EXPECT_EQ(c.adreno, caps.isAdrenoAny) << c.renderer;
    }
}

TEST_F(CapsOnDriver, AdrenoWithoutCubeDepthTexturesCannotUsePackedDepthStencil)
{
    ScopedGLStringOverride renderer(GL_RENDERER, "Adreno (TM) 225");
    ScopedGLStringOverride extensions(GL_EXTENSIONS, "GL_OES_packed_depth_stencil GL_OES_depth_texture");
    GraphicsCaps caps = Measure();
    // Having the extension and being able to use it are separate fields. This list offers packed
    // depth-stencil and depth textures but lacks GL_OES_depth_texture_cube_map, and on this
    // renderer that is enough to make the format unusable.
    EXPECT_TRUE(caps.hasPackedDepthStencil);
    EXPECT_FALSE(caps.packedDepthStencilUsable);
    EXPECT_FALSE(caps.hasDepthStencilTexture);
    EXPECT_TRUE(caps.hasTwoSidedStencil);
}

TEST_F(CapsOnDriver, VendorExtensionsTurnTheirCapabilitiesOn)
{
    // The override replaces the driver's whole list, which is why S3TC disappears below. The two
    // literals are joined into one string, so the space that ends the first one is needed to keep
    // the extension names apart.
    ScopedGLStringOverride extensions(
        GL_EXTENSIONS, "GL_IMG_texture_compression_pvrtc GL_AMD_compressed_ATC_texture GL_QCOM_alpha_test "
                       "GL_APPLE_framebuffer_multisample GL_EXT_shadow_samplers");
    GraphicsCaps caps = Measure();
    for (int f = 30; f <= 33; ++f)
        EXPECT_TRUE(caps.supportsTextureFormat[f]);
    EXPECT_TRUE(caps.supportsTextureFormat[35]);
    EXPECT_TRUE(caps.hasQcomAlphaTest) << "eglGetProcAddress finds the entry point";
    EXPECT_TRUE(caps.hasAppleMSAA);
    EXPECT_TRUE(caps.hasMultiSample);
    EXPECT_FALSE(caps.hasMultiSampleAutoResolve);
    EXPECT_TRUE(caps.supportsRenderTextureFormat[3]);
    EXPECT_FALSE(caps.supportsTextureFormat[10]) << "no S3TC in this list";
    EXPECT_FALSE(QueryGLExtension("GL_EXT_texture_compression_s3tc"));
    EXPECT_TRUE(QueryGLExtension("GL_QCOM_alpha_test"));
}

TEST_F(CapsOnDriver, MissingExtensionsAndStringsKeepDefaults)
{
    // A null string stands for a query that failed. The vendor then reads as a placeholder and
    // optional features stay off, while basic support such as render-texture format 0 remains.
    ScopedGLStringOverride extensions(GL_EXTENSIONS, nullptr);
    ScopedGLStringOverride vendor(GL_VENDOR, nullptr);
    GraphicsCaps caps = Measure();
    EXPECT_EQ(1, m_Console.CountContaining("glGetString(GL_EXTENSIONS) - failure"));
    EXPECT_EQ("<unknown>", caps.vendorString);
    EXPECT_FALSE(QueryGLExtension("GL_OES_depth_texture"));
    EXPECT_FALSE(caps.hasAnisoFilter);
    EXPECT_EQ(1, caps.maxAnisoLevel);
    EXPECT_FALSE(caps.supportsTextureFormat[10]);
    EXPECT_FALSE(caps.hasDepthTexture);
    EXPECT_EQ(1, caps.npot);
    EXPECT_EQ(1, caps.maxMRTs);
    EXPECT_FALSE(caps.supportsRenderTextureFormat[16]);
    EXPECT_TRUE(caps.supportsRenderTextureFormat[0]);
}

TEST_F(CapsOnDriver, FailedIntegerQueriesLeaveTheirDefaults)
{
    // The replacement lambda can't capture, so the real function is kept in a static where the
    // lambda can reach it for all other queries.
    static decltype(gGL.GetIntegerv) s_Real;
    s_Real = gGL.GetIntegerv;
    gGL.GetIntegerv = [](GLenum name, GLint* value) {
        if (name == GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS || name == GL_MAX_VERTEX_ATTRIBS)
            return;  // a driver that leaves the value untouched
        s_Real(name, value);
    };
    GraphicsCaps caps = Measure();
    // The function table is global, so the real entry point returns before the results are
    // checked.
    gGL.GetIntegerv = s_Real;
    EXPECT_EQ(8, caps.maxTexUnits);
    EXPECT_EQ(16, caps.maxVertexAttribs);
}

TEST_F(CapsOnDriver, DriverVersionDetailNeedsOpenGLESAndANumber)
{
    struct Case
    {
        const char* version;
        const char* detail;
    };
    // The detail is whatever follows "OpenGL ES ", a number and a space, up to the end of the
    // string. "OpenGL ES 2.0" has nothing after the number, and in "OpenGL ES-CM 1.1 driver" a
    // dash follows ES where the space should be, so both give "n/a".
    const Case cases[] = {
        {"OpenGL ES 2.0 IMGSGX543-97", "IMGSGX543-97"},
        {"OpenGL ES 2.0 Mesa 22.3.6 extra", "Mesa 22.3.6 extra"},
        {"OpenGL ES 2.0", "n/a"},
        {"OpenGL ES-CM 1.1 driver", "n/a"},
        {"OpenGL 2.0 driver", "n/a"},
        {"WebGL 1.0", "n/a"},
    };
    for (const Case& c : cases)
    {
        ScopedGLStringOverride version(GL_VERSION, c.version);
        GraphicsCaps caps = Measure();
        EXPECT_EQ(c.detail, caps.driverVersionDetail) << c.version;
    }
}

TEST_F(CapsOnDriver, VideoMemoryIsAQuarterOfPhysicalMemoryRoundedUp)
{
    GfxDeviceHooks& hooks = GetGfxDeviceHooks();
    // A quarter of 1000 MB is 250, which is reported as 256. The hook is cleared right after the
    // measurement so that it can't affect later tests.
    hooks.getPhysicalMemoryMB = [] { return 1000; };
    GraphicsCaps caps = Measure();
    hooks.getPhysicalMemoryMB = nullptr;
    EXPECT_FLOAT_EQ(256.0f, caps.videoMemoryMB);
}
}

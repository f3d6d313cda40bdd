// Render textures on the GLES 2 device (llvmpipe): creation and its refusals, the active target,
// and the temporary pool.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <memory>
#include <vector>

#include "core/Object.h"
#include "gfx/device/GfxDevice.h"
#include "gfx/material/ColorSpace.h"
#include "gfx/material/PropertySheet.h"
#include "gfx/shader/PropertyLookup.h"
#include "gfx/shader/TexEnv.h"
#include "player/PlayerSettings.h"
#include "textures/RenderTexture.h"
#include "textures/TempRenderTexturePool.h"
#include "textures/tests/TextureTestSupport.h"

namespace
{
using RenderTexturePtr = std::unique_ptr<RenderTexture, TextureDeleter>;
}

TEST(RenderTexture, ClearedBlueTextureReadsBackBlue)
{
    RenderTexturePtr texture(CreateRenderTexture(64, 64, 2, 0));
    ASSERT_TRUE(RenderTexture::SetActive(texture.get()));
    EXPECT_TRUE(texture->IsCreated());
    EXPECT_EQ(texture.get(), RenderTexture::GetActive());
    int viewport[4];
    TestDevice().GetViewport(viewport);
    EXPECT_EQ(64, viewport[2]);
    EXPECT_EQ(64, viewport[3]);
    static_cast<GfxDevice&>(TestDevice()).Clear(kGfxClearAll, ColorRGBAf(0, 0, 1, 1), 1.0f, 0);
    std::vector<UInt8> rgba(64 * 64 * 4);
    glReadPixels(0, 0, 64, 64, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    SaveTestFrame("RenderTextureClearedBlue", rgba.data(), 64, 64);
    for (int at : {0, 32 * 64 + 32, 64 * 64 - 1})
    {
        EXPECT_EQ(0, rgba[at * 4 + 0]);
        EXPECT_EQ(0, rgba[at * 4 + 1]);
        EXPECT_EQ(255, rgba[at * 4 + 2]);
        EXPECT_EQ(255, rgba[at * 4 + 3]);
    }
    // The same surfaces twice: nothing changes the second time.
    EXPECT_FALSE(RenderTexture::SetActive(texture.get()));
    EXPECT_EQ((int64_t)(64 * 64 * 4 + 64 * 64 * 4), RenderTexture::GetTotalSurfaceMemory());
    RenderTexture::SetActive(nullptr);
    EXPECT_EQ(nullptr, RenderTexture::GetActive());
}

// The device's request to drop render surfaces releases every created texture and makes the back
// buffer the target; a texture is made again when next set active.
TEST(RenderTexture, TheDevicesReleaseRequestFreesEveryTexture)
{
    RenderTexturePtr a(CreateRenderTexture(16, 16, 0, 0));
    RenderTexturePtr b(CreateRenderTexture(32, 32, 2, 0));
    ASSERT_TRUE(b->Create());
    ASSERT_TRUE(RenderTexture::SetActive(a.get()));
    static_cast<GfxDevice&>(TestDevice()).ReleaseResources(2);  // not the surfaces' bit
    EXPECT_TRUE(a->IsCreated());
    static_cast<GfxDevice&>(TestDevice()).ReleaseResources(1);
    EXPECT_FALSE(a->IsCreated());
    EXPECT_FALSE(b->IsCreated());
    EXPECT_EQ(nullptr, RenderTexture::GetActive());
    EXPECT_EQ(0, RenderTexture::GetTotalSurfaceMemory());
    ASSERT_TRUE(RenderTexture::SetActive(a.get()));
    EXPECT_TRUE(a->IsCreated());
    RenderTexture::SetActive(nullptr);
}

// The global property binds the texture with an identity placement; the sRGB write switch
// follows the colour space and the texture's sRGB flag (off for this gamma-space texture); the
// GLES device keeps the texel height positive whatever the flip sign asks.
TEST(RenderTexture, GlobalPropertySRGBWriteAndFlipSign)
{
    RenderTexturePtr texture(CreateRenderTexture(16, 8, 0, 0));
    // This executable installs no global sheet: the test lends one for its span.
    struct GlobalSheet
    {
        Glimmer::PropertySheet own;
        GlobalSheet() { Glimmer::SetGlobalPropertySheet(&own); }
        ~GlobalSheet() { Glimmer::SetGlobalPropertySheet(nullptr); }
    };
    std::unique_ptr<GlobalSheet> lent;
    if (Glimmer::GetGlobalPropertySheet() == nullptr)
        lent.reset(new GlobalSheet());
    Glimmer::PropertySheet* sheet = Glimmer::GetGlobalPropertySheet();
    const FastPropertyName name("_RenderTextureGlobalTest");
    texture->SetGlobalShaderProperty(name);
    sheet->SetTextureScale(name, 3.0f, 2.0f);
    texture->SetGlobalShaderProperty(name);
    const Glimmer::TexEnv* env = sheet->GetTexEnv(name);
    ASSERT_NE(nullptr, env);
    EXPECT_EQ(static_cast<Glimmer::BindableTexture*>(texture.get()), env->GetTexture());
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(r == c ? 1.0f : 0.0f, env->GetMatrix().Get(r, c)) << r << "," << c;
    sheet->SetTexture(name, nullptr);
    lent.reset();

    RecordingDevice& device = TestDevice();
    RenderTexture::SelectSRGBWrite(nullptr);
    EXPECT_FALSE(device.sRGBWrite) << "gamma colour space";
    {
        struct LinearSpace
        {
            LinearSpace() { SetActiveColorSpaceQuery([] { return (int)kLinearColorSpace; }); }
            ~LinearSpace() { SetActiveColorSpaceQuery(&GetActiveColorSpace); }
        } linear;
        RenderTexture::SelectSRGBWrite(nullptr);
        EXPECT_TRUE(device.sRGBWrite) << "the back buffer in linear space";
        ASSERT_FALSE(texture->GetSRGB());
        RenderTexture::SelectSRGBWrite(texture.get());
        EXPECT_FALSE(device.sRGBWrite) << "a linear texture";
    }
    device.sRGBWrite = false;

    const float texelY = texture->GetTexelSizeY();
    texture->SetVerticalFlipSign(false);
    EXPECT_EQ(texelY, texture->GetTexelSizeY()) << "render textures are upright on this device";
}

TEST(RenderTexture, CreateRefusesBadSettingsWithItsMessage)
{
    struct Case
    {
        int width, height, dimension;
        const char* message;
    };
    const Case cases[] = {
        {0, 64, 2, "RenderTexture.Create failed: width & height must be larger than 0"},
        {64, 32, 4, "RenderTexture.Create failed: cube maps must be power of two and width must match height"},
    };
    for (const Case& c : cases)
    {
        RenderTexturePtr texture(CreateRenderTexture(64, 64, 0, 0));
        texture->ChangeWidth(c.width);
        texture->ChangeHeight(c.height);
        texture->ChangeDimension(c.dimension);
        LogCapture log;
        EXPECT_FALSE(texture->Create());
        EXPECT_EQ(1, log.Count(c.message)) << c.message;
        EXPECT_FALSE(texture->IsCreated());
    }
}

TEST(RenderTexture, SettersRefuseChangesWhileCreated)
{
    RenderTexturePtr texture(CreateRenderTexture(32, 32, 0, 0));
    {
        LogCapture log;
        texture->ChangeSampleCount(3);
        EXPECT_EQ(1, log.Count("Invalid antiAliasing value (must be 1, 2, 4 or 8)"));
    }
    ASSERT_TRUE(texture->Create());
    LogCapture log;
    texture->ChangeSampleCount(1);  // the current value: silent
    EXPECT_EQ(0, log.Total());
    texture->ChangeSampleCount(4);
    texture->ChangeWidth(32);
    EXPECT_EQ(1, log.Count("Setting anti-aliasing of already created render texture is not supported!"));
    EXPECT_EQ(1, log.Count("Resizing of render texture that is loaded not supported!"));
    EXPECT_EQ(1, texture->GetAntiAliasing());
}

TEST(RenderTexture, AfterLoadClampsTheSettings)
{
    RenderTexturePtr texture(CreateRenderTexture(0, 64, 0, 1));
    texture->ChangeSampleCount(8);
    texture->OnAfterLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(1, texture->GetWidth());
    EXPECT_EQ(1, texture->GetSettings().m_WrapMode);
    EXPECT_FALSE(texture->GetMipMap());
}

TEST(TempRenderTexturePool, ReusesReleasedTexturesAndDestroysOldOnes)
{
    TempRenderTexturePool& pool = *GetTempRenderTexturePool();
    RenderTexture* first = pool.GetTempBuffer(256, 256, 2, 0, 0, kTempBufferLinear, 1);
    ASSERT_NE(nullptr, first);
    first->GetSettings().m_FilterMode = 0;
    const int id = first->GetInstanceID();
    pool.Release(first);
    RenderTexture* again = pool.GetTempBuffer(256, 256, 2, 0, 0, kTempBufferLinear, 1);
    EXPECT_EQ(first, again);
    EXPECT_EQ(1, again->GetSettings().m_FilterMode);  // reset to bilinear
    EXPECT_EQ(1, again->GetSettings().m_WrapMode);
    pool.Release(again);
    // Another anti-aliasing level is another texture, named with the next count.
    RenderTexture* second = pool.GetTempBuffer(256, 256, 2, 0, 0, kTempBufferLinear, 2);
    ASSERT_NE(nullptr, second);
    EXPECT_NE(first, second);
    const std::string firstName = first->GetName();
    EXPECT_EQ("TempBuffer " + std::to_string(std::stoi(firstName.substr(11)) + 1), std::string(second->GetName()));
    pool.Release(second);
    {
        LogCapture log;
        pool.Release(second);
        EXPECT_EQ(1, log.Count("Attempting to release RenderTexture that were not gotten as a temp buffer"));
    }
    // Released in this frame: survives fifteen ReleaseUnused(15) and goes at the sixteenth.
    for (int i = 0; i < 15; ++i)
        pool.ReleaseUnused(15);
    EXPECT_NE(nullptr, FindObjectInIDMap(id));
    pool.ReleaseUnused(15);
    EXPECT_EQ(nullptr, FindObjectInIDMap(id));
    EXPECT_EQ(0, pool.GetFreeCount());
    // Invalid requests: a cube map that is not square, anti-aliasing 3, size 0 without a camera.
    EXPECT_EQ(nullptr, pool.GetTempBuffer(64, 32, 0, 0, kTempBufferCubeMap));
    EXPECT_EQ(nullptr, pool.GetTempBuffer(64, 64, 0, 0, 0, 0, 3));
    EXPECT_EQ(nullptr, pool.GetTempBuffer(0, 0, 0, 0));
}

namespace
{
// The active colour space is linear while one lives.
struct LinearColorSpaceScope
{
    LinearColorSpaceScope() { SetActiveColorSpaceQuery([] { return (int)kLinearColorSpace; }); }
    ~LinearColorSpaceScope() { SetActiveColorSpaceQuery(&GetActiveColorSpace); }
};
}

// An sRGB render texture exists only under a linear colour space and not in the device's HDR
// format; created, it asks the device for an sRGB colour surface (flag 4), samples as sRGB
// (colour space 1) and turns the sRGB write switch on while it is the target.
TEST(RenderTexture, SRGBTexturesUnderALinearColourSpace)
{
    RecordingDevice& device = TestDevice();
    RenderTexturePtr gamma(CreateRenderTexture(16, 16, 0, 0));
    gamma->ChangeSRGB(true);
    EXPECT_FALSE(gamma->GetSRGB()) << "gamma colour space";

    LinearColorSpaceScope linear;
    // The HDR format is the default one where half floats cannot be rendered: the sRGB texture
    // takes another renderable format then.
    const int hdrFormat = device.GetDefaultHDRRTFormat();
    int format = -1;
    for (int candidate : {0, 4, 5, 6})
        if (format < 0 && candidate != hdrFormat && gGraphicsCaps.supportsRenderTextureFormat[candidate])
            format = candidate;
    ASSERT_GE(format, 0);
    RenderTexturePtr hdr(CreateRenderTexture(16, 16, 0, hdrFormat));
    hdr->ChangeSRGB(true);
    EXPECT_FALSE(hdr->GetSRGB()) << "the HDR format " << hdrFormat;

    RenderTexturePtr texture(CreateRenderTexture(16, 16, 0, format));
    texture->ChangeSRGB(true);
    ASSERT_TRUE(texture->GetSRGB());
    device.colorSurfaceFlags.clear();
    ASSERT_TRUE(texture->Create());
    ASSERT_EQ(1u, device.colorSurfaceFlags.size());
    EXPECT_EQ(4u, device.colorSurfaceFlags[0] & 4u);
    EXPECT_EQ(1, texture->GetSourceColorSpace());
    RenderTexture::SelectSRGBWrite(texture.get());
    EXPECT_TRUE(device.sRGBWrite);

    RenderTexturePtr plain(CreateRenderTexture(16, 16, 0, format));
    device.colorSurfaceFlags.clear();
    ASSERT_TRUE(plain->Create());
    ASSERT_EQ(1u, device.colorSurfaceFlags.size());
    EXPECT_EQ(0u, device.colorSurfaceFlags[0] & 4u);
    EXPECT_EQ(0, plain->GetSourceColorSpace());
    RenderTexture::SelectSRGBWrite(plain.get());
    EXPECT_FALSE(device.sRGBWrite);

    LogCapture log;
    texture->ChangeSRGB(false);
    EXPECT_EQ(1, log.Count("Changing srgb mode of render texture that is loaded not supported!"));
    EXPECT_TRUE(texture->GetSRGB());
    device.sRGBWrite = false;
}

// On a device whose render textures are stored upside down, binding a render texture sets the
// device's render-target flag (cleared again for the back buffer), and a texture's flip sign makes
// its texel height negative unless it is upright.
TEST(RenderTexture, FlippedRenderTexturesOnADeviceThatStoresThemUpsideDown)
{
    RecordingDevice& device = TestDevice();
    struct Flipped
    {
        RecordingDevice& device;
        ~Flipped()
        {
            RenderTexture::SetActive(nullptr);
            device.SetRenderTexturesUpright(true);
            device.renderTargetInverted = false;
        }
    } restore{device};
    device.SetRenderTexturesUpright(false);
    RenderTexturePtr texture(CreateRenderTexture(16, 8, 0, 0));
    ASSERT_TRUE(RenderTexture::SetActive(texture.get()));
    EXPECT_TRUE(device.renderTargetInverted);
    RenderTexture::SetActive(nullptr);
    EXPECT_FALSE(device.renderTargetInverted);

    texture->SetVerticalFlipSign(false);
    EXPECT_FLOAT_EQ(-1.0f / 8.0f, texture->GetTexelSizeY());
    texture->SetVerticalFlipSign(true);
    EXPECT_FLOAT_EQ(1.0f / 8.0f, texture->GetTexelSizeY());

    device.SetRenderTexturesUpright(true);
    ASSERT_TRUE(RenderTexture::SetActive(texture.get()));
    EXPECT_FALSE(device.renderTargetInverted) << "upright render textures need no flip";
}

// Texture upload and render surfaces on llvmpipe: upload, read back through a framebuffer, check
// pixels at named points and write what was read as a PNG under the build tree.

#include <cstring>
#include <vector>

#include "gfx/device/TextureIDMap.h"
#include "gfx/gles20/GLDispatchTools.h"
#include "gfx/gles20/GraphicsCaps.h"
#include "gfx/gles20/RenderSurfaceGLES20.h"
#include "gfx/gles20/TextureUploadGLES20.h"
#include "gfx/image/ImageBuffer.h"
#include "gfx/tests/GfxTestSupport.h"
#include "gfx/tests/ImageTestSupport.h"

namespace
{
// One recorded upload, plain or compressed. A plain upload stores -1 as compressedBytes; a
// compressed one stores 0 as format and type.
struct TexImageCall
{
    GLenum target;
    GLint level, internal;
    GLsizei width, height;
    GLenum format, type;
    GLsizei compressedBytes;
};
// GL entry points are plain functions with no room for a context pointer, so the recordings have
// to live in globals.
std::vector<TexImageCall> g_TexImageCalls;
std::vector<std::pair<GLenum, GLint>> g_TexParameters;
// The driver's own entries, saved before a replacement is installed; the replacements forward
// through them.
decltype(gGL.TexImage2D) g_RealTexImage2D;
decltype(gGL.CompressedTexImage2D) g_RealCompressedTexImage2D;
decltype(gGL.TexParameteri) g_RealTexParameteri;
decltype(gGL.GetIntegerv) g_RealGetIntegerv;
decltype(gGL.ReadPixels) g_RealReadPixels;
// The answers FakeReadFormatGetIntegerv gives for the preferred read format and type; set them
// before installing it.
GLint g_FakeReadFormat, g_FakeReadType;
std::vector<void*> g_ReadTargets;

// Records the call and still passes it on, so the texture really gets its pixels and can be read
// back afterwards.
void GL_APIENTRY CaptureTexImage2D(GLenum target, GLint level, GLint internal, GLsizei w, GLsizei h, GLint border,
                                   GLenum format, GLenum type, const void* data)
{
    g_TexImageCalls.push_back({target, level, internal, w, h, format, type, -1});
    g_RealTexImage2D(target, level, internal, w, h, border, format, type, data);
}
void GL_APIENTRY CaptureCompressedTexImage2D(GLenum target, GLint level, GLenum internal, GLsizei w, GLsizei h,
                                             GLint border, GLsizei bytes, const void* data)
{
    // The internal format is cast to GLint so that both kinds of upload fit one record.
    g_TexImageCalls.push_back({target, level, (GLint)internal, w, h, 0, 0, bytes});
    g_RealCompressedTexImage2D(target, level, internal, w, h, border, bytes, data);
}
void GL_APIENTRY CaptureTexParameteri(GLenum target, GLenum name, GLint value)
{
    g_TexParameters.push_back({name, value});
    g_RealTexParameteri(target, name, value);
}
// Replaces two answers and leaves every other query to the driver, so the device's remaining
// lookups stay true.
void GL_APIENTRY FakeReadFormatGetIntegerv(GLenum name, GLint* out)
{
    if (name == GL_IMPLEMENTATION_COLOR_READ_FORMAT)
        *out = g_FakeReadFormat;
    else if (name == GL_IMPLEMENTATION_COLOR_READ_TYPE)
        *out = g_FakeReadType;
    else
        g_RealGetIntegerv(name, out);
}
void GL_APIENTRY CaptureReadPixels(GLint x, GLint y, GLsizei w, GLsizei h, GLenum format, GLenum type, void* data)
{
    // Keeps the destination pointer, which tells a read into the image from a read into a
    // temporary buffer.
    g_ReadTargets.push_back(data);
    g_RealReadPixels(x, y, w, h, format, type, data);
}

// Swaps the upload entries of the dispatch table for capturing ones while it lives.
class UploadCapture
{
public:
    // Starts with empty recordings and saves the real entries before replacing them. Two captures
    // must not live at once: the second would save the capturing functions as the real ones, and
    // they would then call themselves without end.
    UploadCapture()
    {
        g_TexImageCalls.clear();
        g_TexParameters.clear();
        g_RealTexImage2D = gGL.TexImage2D;
        g_RealCompressedTexImage2D = gGL.CompressedTexImage2D;
        g_RealTexParameteri = gGL.TexParameteri;
        gGL.TexImage2D = &CaptureTexImage2D;
        gGL.CompressedTexImage2D = &CaptureCompressedTexImage2D;
        gGL.TexParameteri = &CaptureTexParameteri;
    }
    // Runs on scope exit, also when an ASSERT leaves the test early. The recordings stay readable
    // until the next capture clears them.
    ~UploadCapture()
    {
        gGL.TexImage2D = g_RealTexImage2D;
        gGL.CompressedTexImage2D = g_RealCompressedTexImage2D;
        gGL.TexParameteri = g_RealTexParameteri;
    }
};

struct Pixel
{
    int r, g, b, a;
};

class GLES20Upload : public GLES20DeviceTest
{
protected:
    // Reads level 0 of a texture through a scratch framebuffer (rows bottom first).
    std::vector<UInt8> ReadTexture(TextureID texture, int width, int height)
    {
        // The texture is attached to a temporary framebuffer because OpenGL ES 2.0 has no call to
        // read a texture directly.
        GLuint fb = 0;
        gGL.GenFramebuffers(1, &fb);
        gGL.BindFramebuffer(GL_FRAMEBUFFER, fb);
        gGL.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                                 m_Device->QueryNativeTexture(texture), 0);
        // Reading from an incomplete framebuffer is a GL error, so a failure here explains wrong
        // pixels further on.
        EXPECT_EQ((GLenum)GL_FRAMEBUFFER_COMPLETE, gGL.CheckFramebufferStatus(GL_FRAMEBUFFER));
        std::vector<UInt8> pixels = ReadFramebufferRGBA(width, height);
        gGL.BindFramebuffer(GL_FRAMEBUFFER, 0);
        gGL.DeleteFramebuffers(1, &fb);
        // The framebuffer was bound behind the device's back, so its cached state is dropped
        // before the next device call.
        m_Device->InvalidateState();
        return pixels;
    }
    static Pixel At(const std::vector<UInt8>& rgba, int width, int x, int y)
    {
        // Four bytes per pixel in tight rows: at width 4, the pixel (3, 2) starts at byte (2 * 4 +
        // 3) * 4 = 44.
        const UInt8* p = &rgba[((size_t)y * width + x) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
    // The label `where` tells the checked points apart, since a failure is reported from inside
    // this helper.
    static void ExpectPixel(const Pixel& expected, const Pixel& actual, int tolerance, const char* where)
    {
        EXPECT_NEAR(expected.r, actual.r, tolerance) << where;
        EXPECT_NEAR(expected.g, actual.g, tolerance) << where;
        EXPECT_NEAR(expected.b, actual.b, tolerance) << where;
        EXPECT_NEAR(expected.a, actual.a, tolerance) << where;
    }
    void Picture(const char* name, const std::vector<UInt8>& rgba, int width, int height, int factor)
    {
        // Tiny textures are enlarged to be visible: 4 by 4 with factor 16 becomes 64 by 64, with
        // rows of 256 bytes.
        const std::vector<UInt8> big = EnlargeRGBA(rgba.data(), width, height, factor);
        EXPECT_NE("", WriteTestPNG(name, width * factor, height * factor, big.data(), width * factor * 4, true));
    }
};
}

TEST_F(GLES20Upload, ARGB32ReadsBackInRGBAOrder)
{
    UInt8 argb[4 * 4 * 4];
    // The three colours differ for most pixels, so swapped channels or rows show up. Pixel 6 gets
    // red 160, green 80 and blue 96.
    for (int i = 0; i < 16; ++i)
    {
        argb[i * 4 + 0] = 255;                      // alpha
        argb[i * 4 + 1] = (UInt8)((i % 4) * 80);    // red
        argb[i * 4 + 2] = (UInt8)((i / 4) * 80);    // green
        argb[i * 4 + 3] = (UInt8)(i * 16);          // blue
    }
    const TextureID texture = m_Device->CreateTextureID();
    m_Device->UploadTexture2D(texture, kTexDim2D, argb, 4, 4, kTexFormatARGB32, 1, 0, 0);
    // Row i / 4 of the source is compared with the same row of the readback, so the upload must
    // not flip the image.
    const std::vector<UInt8> rgba = ReadTexture(texture, 4, 4);
    for (int i = 0; i < 16; ++i)
        ExpectPixel({argb[i * 4 + 1], argb[i * 4 + 2], argb[i * 4 + 3], 255}, At(rgba, 4, i % 4, i / 4), 0, "pixel");
    Picture("upload_argb32_4x4", rgba, 4, 4, 16);
}

TEST_F(GLES20Upload, BGRA32UploadsAsBGRAWithRGBAInternalFormat)
{
    ASSERT_TRUE(gGraphicsCaps.supportsTextureFormat[kTexFormatBGRA32]) << "the driver has BGRA textures";
    // In memory the order is blue, green, red, alpha, so the pixel must read back as red 10, green
    // 20, blue 30.
    const UInt8 bgra[4] = {30, 20, 10, 255};
    const TextureID texture = m_Device->CreateTextureID();
    {
        // The inner scope puts the real entries back before the texture is read.
        UploadCapture capture;
        m_Device->UploadTexture2D(texture, kTexDim2D, const_cast<UInt8*>(bgra), 1, 1, kTexFormatBGRA32, 1, 0, 0);
        // ASSERT, because the first record is accessed right after it.
        ASSERT_EQ(1u, g_TexImageCalls.size());
        EXPECT_EQ(GL_RGBA, g_TexImageCalls[0].internal);
        EXPECT_EQ((GLenum)GL_BGRA_EXT, g_TexImageCalls[0].format);
        EXPECT_EQ((GLenum)GL_UNSIGNED_BYTE, g_TexImageCalls[0].type);
    }
    ExpectPixel({10, 20, 30, 255}, At(ReadTexture(texture, 1, 1), 1, 0, 0), 0, "the one pixel");
}

// DXT cannot be decoded on the CPU: without S3TC the level becomes opaque magenta, with the
// decompression warning and the swap notice once each and one logged error.
TEST_F(GLES20Upload, DXT5WithoutS3TCUploadsAMagentaLevel)
{
    // Clearing the flag sends the upload down the path for drivers without S3TC, whatever this
    // driver offers.
    gGraphicsCaps.supportsTextureFormat[kTexFormatDXT5] = false;
    // A 4 by 4 DXT5 image is exactly one block of 16 bytes.
    const UInt8 block[16] = {};
    const TextureID texture = m_Device->CreateTextureID();
    ConsoleCapture console;
    m_Device->UploadTexture2D(texture, kTexDim2D, const_cast<UInt8*>(block), 4, 4, kTexFormatDXT5, 1, 0, 0);
    EXPECT_EQ(1, console.CountContaining("WARNING: DXT texture format is not supported, decompressing texture\n"));
    EXPECT_EQ(1, console.CountContaining("swapping DXT channels\n"));
    EXPECT_EQ(1, console.CountContaining("cannot be decompressed"));
    const std::vector<UInt8> rgba = ReadTexture(texture, 4, 4);
    ExpectPixel({255, 0, 255, 255}, At(rgba, 4, 0, 0), 0, "corner");
    ExpectPixel({255, 0, 255, 255}, At(rgba, 4, 3, 3), 0, "opposite corner");
}

TEST_F(GLES20Upload, OversizedLevelsAreDroppedAndTheMaximumLevelNamesTheLastUploaded)
{
    // With a limit of 4, the 8-pixel level of the chain 8, 4, 2, 1 is too large, and three levels
    // remain.
    gGraphicsCaps.maxTextureSize = 4;
    gGraphicsCaps.hasMipMaxLevel = true;
    // The four levels hold 64 + 16 + 4 + 1 = 85 pixels; their content does not matter, as the
    // calls alone are checked.
    std::vector<UInt8> chain((size_t)MipChainByteSize(8, 8, kTexFormatRGBA32), 200);
    const TextureID texture = m_Device->CreateTextureID();
    {
        UploadCapture capture;
        m_Device->UploadTexture2D(texture, kTexDim2D, chain.data(), 8, 8, kTexFormatRGBA32, 4, 0, 0);
        ASSERT_EQ(3u, g_TexImageCalls.size());
        for (int i = 0; i < 3; ++i)
        {
            // The remaining levels are renumbered from 0: GL level 0 is 4 pixels wide, level 1 is
            // 2 and level 2 is 1.
            EXPECT_EQ(i, g_TexImageCalls[i].level);
            EXPECT_EQ(4 >> i, g_TexImageCalls[i].width);
        }
        ASSERT_EQ(1u, g_TexParameters.size());
        EXPECT_EQ((GLenum)GL_TEXTURE_MAX_LEVEL_APPLE, g_TexParameters[0].first);
        // Three levels were uploaded, so the last is number 2. Without this limit GL would expect
        // the levels to match a full chain by its default rules.
        EXPECT_EQ(2, g_TexParameters[0].second);
    }
    // Skipping more levels than the chain has keeps its last level.
    {
        UploadCapture capture;
        // Ten skipped levels are more than the four there are, so the 1 by 1 level goes up as GL
        // level 0.
        m_Device->UploadTexture2D(texture, kTexDim2D, chain.data(), 8, 8, kTexFormatRGBA32, 4, 10, 0);
        ASSERT_EQ(1u, g_TexImageCalls.size());
        EXPECT_EQ(0, g_TexImageCalls[0].level);
        EXPECT_EQ(1, g_TexImageCalls[0].width);
    }
}

// llvmpipe has no PVRTC: the level is decoded on the CPU (white and black block columns blend
// into a ramp) and uploaded as RGBA32.
TEST_F(GLES20Upload, PVRTCIsDecodedWhereTheDriverLacksIt)
{
    // The test relies on the driver lacking the format; with support the blocks would go up
    // compressed and no warning would appear.
    ASSERT_FALSE(gGraphicsCaps.supportsTextureFormat[kTexFormatPVRTC4_RGB]);
    UInt8 blocks[32];
    const UInt32 white[2] = {0, 0x83E0FFFE}, black[2] = {0, 0x83E08000};
    // Four blocks of 8 bytes, alternating white and black in memory, make up the 8 by 8 image.
    for (int i = 0; i < 4; ++i)
        std::memcpy(blocks + i * 8, (i % 2) ? black : white, 8);
    const TextureID texture = m_Device->CreateTextureID();
    ConsoleCapture console;
    m_Device->UploadTexture2D(texture, kTexDim2D, blocks, 8, 8, kTexFormatPVRTC4_RGB, 1, 0, 0);
    EXPECT_EQ(1, console.CountContaining("WARNING: PVRTC texture format is not supported, decompressing texture\n"));
    const std::vector<UInt8> rgba = ReadTexture(texture, 8, 8);
    // Colour is blended between block centres, white at x 2 and black at x 6, in steps of a
    // quarter: 255 * 3 / 4 gives 191, a half 127 and a quarter 63, fractions dropped. The pattern
    // wraps around the edges, so x 0 lies halfway between white and the black block from the other
    // side.
    const int ramp[8] = {127, 191, 255, 191, 127, 63, 0, 63};
    for (int x = 0; x < 8; ++x)
        ExpectPixel({ramp[x], ramp[x], ramp[x], 255}, At(rgba, 8, x, 3), 0, "row 3");
    Picture("upload_pvrtc4_decoded", rgba, 8, 8, 8);
}

TEST_F(GLES20Upload, PVRTCWithDriverSupportGoesUpCompressed)
{
    // The flag is forced on to take the compressed path, although the driver itself lacks the
    // format. What is checked is the call and its arguments, not the pixels.
    gGraphicsCaps.supportsTextureFormat[kTexFormatPVRTC4_RGB] = true;
    UInt8 blocks[32] = {};
    const TextureID texture = m_Device->CreateTextureID();
    ConsoleCapture console;
    {
        UploadCapture capture;
        m_Device->UploadTexture2D(texture, kTexDim2D, blocks, 8, 8, kTexFormatPVRTC4_RGB, 1, 0, 0);
        ASSERT_EQ(1u, g_TexImageCalls.size());
        // At 4 bits per pixel, 8 by 8 pixels take 64 * 4 / 8 = 32 bytes.
        EXPECT_EQ(32, g_TexImageCalls[0].compressedBytes);
        EXPECT_EQ(0x8C00, g_TexImageCalls[0].internal);
    }
    // No decoding may happen on this path, so its warning must be absent.
    EXPECT_EQ(0, console.CountContaining("WARNING"));
    // No sRGB form exists for PVRTC.
    m_Device->UploadTexture2D(texture, kTexDim2D, blocks, 8, 8, kTexFormatPVRTC4_RGB, 1, 0, 1);
    EXPECT_EQ(1, console.CountContaining("Format not supported: 32!"));
    // Takes a GL error left by the forced upload out of the queue, so that it is not blamed on a
    // later call.
    gGL.GetError();
}

TEST_F(GLES20Upload, SubRectanglesAreConvertedAndUnknownTexturesIgnored)
{
    // The base is zero in alpha too, so an untouched pixel differs from each of the four opaque
    // ones written below.
    std::vector<UInt8> base(4 * 4 * 4, 0);
    const TextureID texture = m_Device->CreateTextureID();
    m_Device->UploadTexture2D(texture, kTexDim2D, base.data(), 4, 4, kTexFormatRGBA32, 1, 0, 0);
    // Four pixels in alpha, red, green, blue order: red, green, blue and white.
    const UInt8 argb[2 * 2 * 4] = {255, 255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255};
    // The rectangle starts at (1, 1) and is 2 by 2, so it covers x 1 to 2 and y 1 to 2. It comes
    // in another format than the texture's and must be converted to it.
    m_Device->UploadTextureSubData2D(texture, const_cast<UInt8*>(argb), 0, 1, 1, 2, 2, kTexFormatARGB32, 0);
    const std::vector<UInt8> rgba = ReadTexture(texture, 4, 4);
    ExpectPixel({0, 0, 0, 0}, At(rgba, 4, 0, 0), 0, "outside");
    ExpectPixel({255, 0, 0, 255}, At(rgba, 4, 1, 1), 0, "first");
    ExpectPixel({0, 255, 0, 255}, At(rgba, 4, 2, 1), 0, "second");
    ExpectPixel({0, 0, 255, 255}, At(rgba, 4, 1, 2), 0, "third");
    ExpectPixel({255, 255, 255, 255}, At(rgba, 4, 2, 2), 0, "fourth");
    Picture("upload_subrect", rgba, 4, 4, 16);

    GLCallRecorder calls;
    // A new ID that was never uploaded has no GL texture behind it, so the update must end before
    // it reaches GL.
    m_Device->UploadTextureSubData2D(m_Device->CreateTextureID(), const_cast<UInt8*>(argb), 0, 0, 0, 2, 2,
                                     kTexFormatARGB32, 0);
    EXPECT_EQ(0, calls.Total());

    ConsoleCapture console;
    // The 2D upload refuses another dimension with a message.
    m_Device->UploadTexture2D(texture, kTexDim3D, base.data(), 4, 4, kTexFormatRGBA32, 1, 0, 0);
    EXPECT_EQ(1, console.CountContaining("Incorrect texture dimension! (dimension = 3)"));

    // The map reports whether an erase removed anything.
    const int entries = TextureIDMapSize();
    // Creating an ID adds no map entry, so there is nothing to erase and the size stays the same.
    EXPECT_FALSE(TextureIDMapErase(m_Device->CreateTextureID()));
    EXPECT_EQ(entries, TextureIDMapSize());
    m_Device->DeleteTexture(texture);
    // DeleteTexture has already taken the entry out of the map, so a second removal finds nothing.
    EXPECT_FALSE(TextureIDMapErase(texture));
}

TEST_F(GLES20Upload, CubeFacesUploadEveryLevel)
{
    std::vector<UInt8> faces(6 * 4 * 4 * 3, 90);
    const TextureID texture = m_Device->CreateTextureID();
    UploadCapture capture;
    m_Device->UploadTextureCube(texture, faces.data(), 4 * 4 * 3, 4, kTexFormatRGB24, 2, 0);
    // Six faces with two levels each make 12 uploads.
    ASSERT_EQ(12u, g_TexImageCalls.size());
    // GL numbers the faces from positive X to negative Z, so the last upload is the negative Z
    // face at level 1, 4 >> 1 = 2 pixels wide.
    EXPECT_EQ((GLenum)GL_TEXTURE_CUBE_MAP_NEGATIVE_Z, g_TexImageCalls[11].target);
    EXPECT_EQ(1, g_TexImageCalls[11].level);
    EXPECT_EQ(2, g_TexImageCalls[11].width);
    EXPECT_EQ(GL_RGB, g_TexImageCalls[0].internal);
}

// ---------------------------------------------------------------------------------------------
// Render surfaces

namespace
{
// Adds short forms for making, binding and clearing surfaces. A test that binds its own surface
// goes back to the back buffer before destroying it, unless destroying the active one is what it
// checks.
class GLES20Surfaces : public GLES20Upload
{
protected:
    RenderSurfaceHandle Color(int width, int height)
    {
        // A fresh texture ID makes this a surface backed by a texture.
        return m_Device->CreateRenderColorSurface(m_Device->CreateTextureID(), width, height, 1, 0, kTexDim2D, 0, 0);
    }
    RenderSurfaceHandle Depth24(int width, int height)
    {
        // The default TextureID means the depth surface has no texture behind it.
        return m_Device->CreateRenderDepthSurface(TextureID(), width, height, 1, kTexDim2D, 2, 0);
    }
    void Bind(RenderSurfaceHandle color, RenderSurfaceHandle depth)
    {
        // The address is that of the parameter, so it is valid just for the length of this call.
        m_Device->SetRenderTargets(1, &color, depth, 0, -1);
    }
    void BindBackBuffer()
    {
        RenderSurfaceHandle back = m_Device->GetBackBufferColorSurface();
        m_Device->SetRenderTargets(1, &back, m_Device->GetBackBufferDepthSurface(), 0, -1);
    }
    void ClearTo(float r, float g, float b)
    {
        // Clears depth to 1 and stencil to 0 along with the colour. A scissor rectangle still
        // limits the area, which the wide readback test makes use of.
        m_Device->Clear(kGfxClearAll, ColorRGBAf(r, g, b, 1.0f), 1.0f, 0);
    }
};
}

TEST_F(GLES20Surfaces, ColourSurfaceWithDepthClearsGreenAndRebindsForFree)
{
    RenderSurfaceHandle color = Color(64, 64);
    RenderSurfaceHandle depth = Depth24(64, 64);
    // An invalid handle would make the rest of the test meaningless, so it stops here.
    ASSERT_TRUE(color.IsValid());
    ASSERT_TRUE(depth.IsValid());
    Bind(color, depth);
    m_Device->SetViewport(0, 0, 64, 64);
    EXPECT_EQ((GLenum)GL_FRAMEBUFFER_COMPLETE, gGL.CheckFramebufferStatus(GL_FRAMEBUFFER));
    ClearTo(0.0f, 1.0f, 0.0f);
    // The read takes what is bound, so it must come before the switch to the back buffer.
    const std::vector<UInt8> rgba = ReadFramebufferRGBA(64, 64);
    ExpectPixel({0, 255, 0, 255}, At(rgba, 64, 0, 0), 0, "bottom left");
    ExpectPixel({0, 255, 0, 255}, At(rgba, 64, 32, 32), 0, "centre");
    ExpectPixel({0, 255, 0, 255}, At(rgba, 64, 63, 63), 0, "top right");
    Picture("surface_clear_green", rgba, 64, 64, 1);

    GLCallRecorder calls;
    Bind(color, depth);
    // Binding the pair that is already active must not reach GL at all.
    EXPECT_EQ(0, calls.Total());
    EXPECT_EQ(1, GetFramebufferCacheSizeGLES20());
    // The surfaces are unbound first, since destroying an active one warns and switches targets by
    // itself.
    BindBackBuffer();
    m_Device->DestroyRenderSurface(color);
    m_Device->DestroyRenderSurface(depth);
    // The cached framebuffer refers to the destroyed surfaces, so it has to go with them.
    EXPECT_EQ(0, GetFramebufferCacheSizeGLES20());
}

TEST_F(GLES20Surfaces, DestroyingTheActiveSurfaceSwitchesToTheBackBuffer)
{
    RenderSurfaceHandle color = Color(16, 16);
    RenderSurfaceHandle depth = Depth24(16, 16);
    Bind(color, depth);
    ConsoleCapture console;
    m_Device->DestroyRenderSurface(color);
    EXPECT_EQ(1, console.CountContaining("RenderTexture warning: Destroying active render texture. Switching to main context."));
    // Destroying also clears the caller's handle, so it cannot be used again by mistake.
    EXPECT_FALSE(color.IsValid());
    EXPECT_EQ(m_Device->GetBackBufferColorSurface(), m_Device->GetActiveRenderColorSurface(0));
    GLint bound = -1;
    // Asks GL as well as the device: framebuffer 0 must really be bound, not just noted as active.
    gGL.GetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(0, bound);
    EXPECT_EQ(0, GetFramebufferCacheSizeGLES20());
    // The depth surface is not destroyed along with its colour partner and needs its own call.
    m_Device->DestroyRenderSurface(depth);
}

// A 100-pixel read into a 128-pixel-wide image goes through the temporary image and fills
// exactly the pixels it names.
TEST_F(GLES20Surfaces, ReadbackFillsTheNamedPixelsOfAWiderImage)
{
    RenderSurfaceHandle color = Color(128, 8);
    Bind(color, RenderSurfaceHandle());
    m_Device->SetViewport(0, 0, 128, 8);
    // GL clears respect the scissor rectangle, so two clears paint x 0 to 63 red and x 64 to 127
    // blue.
    m_Device->SetScissorRect(0, 0, 64, 8);
    ClearTo(1.0f, 0.0f, 0.0f);
    m_Device->SetScissorRect(64, 0, 64, 8);
    ClearTo(0.0f, 0.0f, 1.0f);
    // Left on, the scissor would go on limiting later clears and draws.
    m_Device->DisableScissor();

    ImageBuffer image(128, 2, kTexFormatRGBA32);
    // The fill value marks bytes the read has not touched; it occurs in neither painted colour.
    std::memset(image.GetData(), 0x11, 128 * 2 * 4);
    // Reads 100 by 2 pixels from x 10 and stores them from x 14, so image x is source x plus 4.
    // The colour edge between source x 63 and 64 therefore falls between image x 67 and 68, and
    // the last pixel lands at 113.
    ASSERT_TRUE(m_Device->ReadbackImage(image, 10, 0, 100, 2, 14, 0));
    const std::vector<UInt8> pixels(image.GetData(), image.GetData() + 128 * 2 * 4);
    ExpectPixel({0x11, 0x11, 0x11, 0x11}, At(pixels, 128, 13, 0), 0, "left of the read");
    ExpectPixel({255, 0, 0, 255}, At(pixels, 128, 14, 0), 0, "first read pixel (x 10)");
    ExpectPixel({255, 0, 0, 255}, At(pixels, 128, 67, 1), 0, "x 63");
    ExpectPixel({0, 0, 255, 255}, At(pixels, 128, 68, 1), 0, "x 64");
    ExpectPixel({0, 0, 255, 255}, At(pixels, 128, 113, 0), 0, "last read pixel (x 109)");
    ExpectPixel({0x11, 0x11, 0x11, 0x11}, At(pixels, 128, 114, 0), 0, "right of the read");
    Picture("surface_readback_wide", pixels, 128, 2, 4);

    // Formats without a read path are refused.
    ImageBuffer dxt(4, 4, kTexFormatARGB4444);
    // The refusal is reported through the return value, so callers have to check it.
    EXPECT_FALSE(m_Device->ReadbackImage(dxt, 0, 0, 4, 4, 0, 0));
    BindBackBuffer();
    m_Device->DestroyRenderSurface(color);
}

// Reads past the image's edges are clipped to it (the image is exactly sized: AddressSanitizer
// reports any write beyond it); with GL preferring the image's own format the read goes straight
// into the image.
TEST_F(GLES20Surfaces, ReadbackIsClippedToTheImageAndReadsDirectlyWhenGLPrefersItsFormat)
{
    RenderSurfaceHandle color = Color(32, 32);
    Bind(color, RenderSurfaceHandle());
    m_Device->SetViewport(0, 0, 32, 32);
    ClearTo(1.0f, 1.0f, 0.0f);

    ImageBuffer image(8, 8, kTexFormatRGBA32);
    std::memset(image.GetData(), 0, 8 * 8 * 4);
    // The request is 64 by 64 placed at (4, 6) in an 8 by 8 image, so it shrinks to x 4 to 7 and y
    // 6 to 7. Clipping does not count as failure.
    ASSERT_TRUE(m_Device->ReadbackImage(image, 0, 0, 64, 64, 4, 6));
    const std::vector<UInt8> pixels(image.GetData(), image.GetData() + 8 * 8 * 4);
    ExpectPixel({0, 0, 0, 0}, At(pixels, 8, 3, 6), 0, "left of the clip");
    ExpectPixel({255, 255, 0, 255}, At(pixels, 8, 4, 6), 0, "first clipped pixel");
    ExpectPixel({255, 255, 0, 255}, At(pixels, 8, 7, 7), 0, "last image pixel");
    ExpectPixel({0, 0, 0, 0}, At(pixels, 8, 7, 5), 0, "below the clip");
    // Placed at -20 with a size of 8, the read ends before the image begins. Nothing is left to
    // copy, and that still counts as success.
    ASSERT_TRUE(m_Device->ReadbackImage(image, 0, 0, 8, 8, -20, -20));

    // Both real entries must be saved before the replacements go in, because the replacements call
    // them.
    g_RealGetIntegerv = gGL.GetIntegerv;
    g_RealReadPixels = gGL.ReadPixels;
    g_FakeReadFormat = GL_RGBA;
    g_FakeReadType = GL_UNSIGNED_BYTE;
    g_ReadTargets.clear();
    gGL.GetIntegerv = &FakeReadFormatGetIntegerv;
    gGL.ReadPixels = &CaptureReadPixels;
    ImageBuffer direct(8, 8, kTexFormatRGBA32);
    // EXPECT and not ASSERT: leaving the test here would keep the replaced entries in the dispatch
    // table for the tests that follow.
    EXPECT_TRUE(m_Device->ReadbackImage(direct, 2, 2, 8, 8, 0, 0));
    gGL.GetIntegerv = g_RealGetIntegerv;
    gGL.ReadPixels = g_RealReadPixels;
    ASSERT_EQ(1u, g_ReadTargets.size());
    // One read, straight into the image's own memory, shows that no temporary image was used.
    EXPECT_EQ(direct.GetData(), g_ReadTargets[0]);
    // Yellow has red 255 in byte 0 and blue 0 in byte 2, so the bytes are in RGBA order.
    EXPECT_EQ(255, direct.GetData()[0]);
    EXPECT_EQ(0, direct.GetData()[2]);

    BindBackBuffer();
    m_Device->DestroyRenderSurface(color);
}

TEST_F(GLES20Surfaces, GrabCopiesTheCurrentTargetIntoATexture)
{
    RenderSurfaceHandle source = Color(16, 16);
    RenderSurfaceHandle dest = Color(16, 16);
    Bind(source, RenderSurfaceHandle());
    m_Device->SetViewport(0, 0, 16, 16);
    ClearTo(0.0f, 0.5f, 1.0f);
    // The source is whatever is bound now, so the surface to copy has to be the current target.
    m_Device->GrabIntoRenderTexture(dest, RenderSurfaceHandle(), 0, 0, 16, 16);
    // The destination is bound in turn because the readback takes its pixels from the current
    // framebuffer.
    Bind(dest, RenderSurfaceHandle());
    const std::vector<UInt8> rgba = ReadFramebufferRGBA(16, 16);
    // Half intensity is 127.5 in 8 bits and may round either way, hence the tolerance of 1.
    ExpectPixel({0, 128, 255, 255}, At(rgba, 16, 8, 8), 1, "centre");
    BindBackBuffer();
    m_Device->DestroyRenderSurface(source);
    m_Device->DestroyRenderSurface(dest);
}

// Leaving a target carries out its hints: a pending discard reaches glDiscardFramebufferEXT, and
// a surface with the mip and regenerate flags gets its mips generated.
TEST_F(GLES20Surfaces, LeavingATargetDiscardsAndRegeneratesMips)
{
    gGraphicsCaps.hasDiscardFramebuffer = true;
    // The flag above is forced on, so the entry point must exist before the device is made to call
    // it.
    ASSERT_NE(nullptr, gGL.DiscardFramebufferEXT);
    RenderSurfaceHandle color = m_Device->CreateRenderColorSurface(m_Device->CreateTextureID(), 16, 16, 1, 0,
                                                                   kTexDim2D, 0, kSurfaceFlagMipmap | kSurfaceFlagRegenerateMips);
    Bind(color, RenderSurfaceHandle());
    // This only notes the wish: the recorder starts afterwards and still sees the discard when the
    // target is left.
    m_Device->DiscardContents(color);
    GLCallRecorder calls;
    BindBackBuffer();
    EXPECT_EQ(1, calls.Count("glDiscardFramebufferEXT"));
    EXPECT_EQ(1, calls.Count("glGenerateMipmap"));
    calls.Reset();
    Bind(color, RenderSurfaceHandle());
    BindBackBuffer();
    // The hint is used up by the first departure; a second one without a new request must keep the
    // contents.
    EXPECT_EQ(0, calls.Count("glDiscardFramebufferEXT"));
    m_Device->DestroyRenderSurface(color);
}

TEST_F(GLES20Surfaces, ResolvingSurfacesThatDoNotFitWarns)
{
    RenderSurfaceHandle color = Color(16, 16);
    RenderSurfaceHandle depth = Depth24(16, 16);
    // A colour surface without a texture, unlike the one from Color(), so it gets past the check
    // that stops the texture-backed source.
    RenderSurfaceHandle buffer = m_Device->CreateRenderColorSurface(TextureID(), 16, 16, 1, 0, kTexDim2D, 0, 0);
    ConsoleCapture console;
    // The source is a depth surface, which is refused before its size or contents matter.
    m_Device->ResolveColorSurface(depth, color);
    EXPECT_EQ(1, console.CountContaining("RenderTexture: Resolving non-color surfaces."));
    m_Device->ResolveColorSurface(color, color);
    EXPECT_EQ(1, console.CountContaining("RenderTexture: Resolving NULL buffers."));
    GLCallRecorder calls;
    m_Device->ResolveColorSurface(buffer, color);
    // Here the surfaces themselves raise no objection, yet without the extension the resolve must
    // not reach GL.
    EXPECT_EQ(0, calls.Total()) << "no APPLE multisampling on this driver";
    m_Device->DestroyRenderSurface(color);
    m_Device->DestroyRenderSurface(depth);
    m_Device->DestroyRenderSurface(buffer);
}

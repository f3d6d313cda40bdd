// The player's copy of the display's reduced-size target to the screen: a 32 × 32 target, red on
// its left half and blue on its right, drawn over a 64 × 64 framebuffer (frame in
// build/test-frames/shell_blit_target.png).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "core/EngineRuntime.h"
#include "core/GameManager.h"
#include "foundation/Memory.h"
#include "foundation/tests/ConsoleCapture.h"
#include "foundation/tests/FreshProcess.h"
#include "gfx/device/GfxDevice.h"
#include "gfx/device/TextureIDMap.h"
#include "gfx/gles20/GfxDeviceGLES20.h"
#include "gfx/gles20/HeadlessGLContext.h"
#include "gfx/shader/ScriptMapper.h"
#include "gfx/shader/Shader.h"
#include "gfx/tests/TestFrames.h"
#include "textures/LowerResBlitTexture.h"
#include "shell/tests/ShellDrawTestSupport.h"
#include "shell/Classes/ShellEngine.h"
#include "render/camera/CameraManager.h"

namespace
{
class BlitTargetToScreenTest : public ShellDrawTest
{
protected:
    void SetUp() override
    {
        ShellDrawTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The target as the display makes it: linear filtering, clamped at the edges.
        std::vector<unsigned char> pixels(32 * 32 * 4);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
            {
                unsigned char* p = &pixels[(size_t)(y * 32 + x) * 4];
                p[0] = x < 16 ? 255 : 0;
                p[1] = 0;
                p[2] = x < 16 ? 0 : 255;
                p[3] = 255;
            }
        glGenTextures(1, &m_Target);
        glBindTexture(GL_TEXTURE_2D, m_Target);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 32, 32, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glBindTexture(GL_TEXTURE_2D, 0);
    }

    void TearDown() override
    {
        if (m_Target != 0)
            glDeleteTextures(1, &m_Target);
        ShellDrawTest::TearDown();
    }

    GLuint m_Target = 0;
};
}  // namespace

TEST_F(BlitTargetToScreenTest, ASmallerTargetIsScaledOverTheWholeFramebufferWithLinearFiltering)
{
    const Rectf window(3.0f, 4.0f, 10.0f, 12.0f);
    GetCameraManager().SetWindowRect(window);
    glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);

    PlayerShellEngine engine;
    ConsoleCapture console;
    engine.BlitTargetToScreen(m_Target, 32, 32, 64, 64);
    EXPECT_EQ(console.Texts().size(), 0u);

    const TestFrame frame = ReadTestFrame(64, 64);
    EXPECT_FALSE(WriteTestFrame(frame, "shell_blit_target").empty());
    // Corners and edges: the whole framebuffer is covered (no green left).
    for (int y : {0, 32, 63})
    {
        EXPECT_TRUE(RGBNear(frame.At(0, y), 255, 0, 0, 1)) << y << ": " << PixelText(frame.At(0, y));
        EXPECT_TRUE(RGBNear(frame.At(63, y), 0, 0, 255, 1)) << y << ": " << PixelText(frame.At(63, y));
    }
    EXPECT_TRUE(RGBNear(frame.At(20, 10), 255, 0, 0, 1)) << PixelText(frame.At(20, 10));
    EXPECT_TRUE(RGBNear(frame.At(44, 50), 0, 0, 255, 1)) << PixelText(frame.At(44, 50));
    // Across the seam, each screen pixel samples a quarter of a target texel away from the two
    // texel centres: three parts of one colour to one of the other.
    EXPECT_TRUE(RGBNear(frame.At(31, 32), 191, 0, 64, 3)) << PixelText(frame.At(31, 32));
    EXPECT_TRUE(RGBNear(frame.At(32, 32), 64, 0, 191, 3)) << PixelText(frame.At(32, 32));

    EXPECT_TRUE(GetCameraManager().GetWindowRect() == window);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

TEST_F(BlitTargetToScreenTest, TheBlitTextureStandsForTheGLTextureAndFollowsItsLatestNameAndSize)
{
    LowerResBlitTexture* texture = LowerResBlitTexture::Create(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemTexture);
    ASSERT_NE(texture, nullptr);
    EXPECT_NE(texture->GetInstanceID(), 0);
    const int entries = TextureIDMapSize();
    LowerResBlitTexture::SetGLTexture(*texture, 7, 32, 16);
    LowerResBlitTexture::SetGLTexture(*texture, m_Target, 40, 20);
    EXPECT_EQ(TextureIDMapSize(), entries + 1);
    EXPECT_EQ(TextureIDMapFind(texture->GetTextureID()), m_Target);
    EXPECT_EQ(texture->GetGLWidth(), 40);
    EXPECT_EQ(texture->GetGLHeight(), 20);
    EXPECT_FLOAT_EQ(texture->GetTexelSizeX(), 1.0f / 40.0f);
    EXPECT_FLOAT_EQ(texture->GetTexelSizeY(), 1.0f / 20.0f);
    EXPECT_EQ(texture->GetDimension(), 2);
    EXPECT_FALSE(texture->HasMipChain());
    EXPECT_EQ(texture->MipLevelCount(), 1);
    // The GL texture keeps the sampling the display gave it whatever the texture's settings say.
    texture->SetFilterMode(0);
    texture->SetWrapMode(0);
    texture->ApplySettings();
    GLint filter = 0, wrap = 0;
    glBindTexture(GL_TEXTURE_2D, m_Target);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &filter);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
    glBindTexture(GL_TEXTURE_2D, 0);
    EXPECT_EQ(filter, GL_LINEAR);
    EXPECT_EQ(wrap, GL_CLAMP_TO_EDGE);
    DeleteObject(texture);
    // The GL texture is the display's: it outlives the texture that stood for it.
    EXPECT_EQ(TextureIDMapSize(), entries);
    EXPECT_TRUE(glIsTexture(m_Target));
}

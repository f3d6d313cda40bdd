// Frame sampling: before system 5.0 two uploaded textures alternate; from 5.0 the texture cache
// gives the frame's texture and recycles it after a flush.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include "gfx/gles20/HeadlessGLContext.h"
#include "platform/host/HostPixelBuffer.h"
#include "platform/app/HostTextureCache.h"
#include "shell/Classes/ProgramStart.h"
#include "shell/Classes/Quarn/CMVideoSampling.h"

namespace
{
class CMVideoSamplingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Context.Create(16, 16)) << m_Context.GetError();
        m_Saved = SystemVersionFlags::atLeast50;
        m_Frame = HostPixelBufferRef(HostPixelBuffer::Create(8, 4));
    }
    void TearDown() override
    {
        SystemVersionFlags::atLeast50 = m_Saved;
        m_Frame.Reset();
        m_Context.Destroy();
    }
    HeadlessGLContext m_Context;
    HostPixelBufferRef m_Frame;
    bool m_Saved = false;
};
}  // namespace

TEST_F(CMVideoSamplingTest, BeforeSystem50TwoUploadedTexturesAlternate)
{
    SystemVersionFlags::atLeast50 = false;
    EXPECT_EQ(MakeTextureCache(), nullptr);
    CMVideoSampling sampling;
    InitVideoSampling(&sampling);
    EXPECT_EQ(sampling.cvTextureCache, nullptr);
    const unsigned first = SampleVideoBuffer(&sampling, m_Frame.Get(), 8, 4);
    EXPECT_EQ(GetLastSampledTexture(&sampling), first);
    const unsigned second = SampleVideoBuffer(&sampling, m_Frame.Get(), 8, 4);
    EXPECT_NE(second, first);
    EXPECT_EQ(GetLastSampledTexture(&sampling), second);
    EXPECT_EQ(SampleVideoBuffer(&sampling, m_Frame.Get(), 8, 4), first);
    EXPECT_TRUE(glIsTexture(first));
    ReleaseVideoSampling(&sampling);
    EXPECT_EQ(sampling.glTex[0], 0u);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

TEST_F(CMVideoSamplingTest, FromSystem50TheCacheGivesEachFramesTextureAndAFailureGivesNone)
{
    SystemVersionFlags::atLeast50 = true;
    CMVideoSampling sampling;
    InitVideoSampling(&sampling);
    ASSERT_NE(sampling.cvTextureCache, nullptr);
    const unsigned first = SampleVideoBuffer(&sampling, m_Frame.Get(), 8, 4);
    EXPECT_NE(first, 0u);
    EXPECT_EQ(GetLastSampledTexture(&sampling), first);
    // The previous texture is released and the cache flushed first: its name comes back.
    EXPECT_EQ(SampleVideoBuffer(&sampling, m_Frame.Get(), 8, 4), first);
    EXPECT_EQ(sampling.cvTextureCache->LiveTextures(), 1);
    // A frame larger than the buffer cannot be made: none, and nothing sampled last.
    testing::internal::CaptureStdout();
    EXPECT_EQ(SampleVideoBuffer(&sampling, m_Frame.Get(), 16, 4), 0u);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error at CVOpenGLESTextureCacheCreateTextureFromImage: -6661");
    EXPECT_EQ(GetLastSampledTexture(&sampling), 0u);
    ReleaseVideoSampling(&sampling);
    EXPECT_EQ(sampling.cvTextureCache, nullptr);
    // A compatible pixel buffer carries the attributes the cache asks for.
    HostPixelBufferRef buffer(MakeCacheCompatiblePixelBuffer(4, 4));
    EXPECT_TRUE(buffer->GetAttributes().openGLESCompatibility);
    EXPECT_TRUE(buffer->GetAttributes().hasSurfaceProperties);
}

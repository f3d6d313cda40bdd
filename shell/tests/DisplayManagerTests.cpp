/*
 * Exercises the main display's rendering surface on a headless GL context: which framebuffer the
 * engine draws into, which buffers survive a change of settings, and how the picture reaches the
 * system framebuffer. The fixture builds the view and context, then a test picks a surface with
 * Recreate, fills it with Clear and judges the result by reading pixels back. MainDisplay, gGL and
 * the system version flags are shared by the whole process, so a test that changes a flag puts it
 * back. The last tests cover the display manager's own list of screens.
 */
#include <gtest/gtest.h>

#include "platform/host/HostPixelBuffer.h"
#include "shell/Classes/ProgramStart.h"
#include "shell/Classes/Quarn/CMVideoSampling.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include "platform/app/HostGLContext.h"
#include "shell/Classes/Quarn/DisplayManager.h"
#include "shell/Classes/Quarn/GlesHelper.h"
#include "gfx/gles20/GLDispatch.h"
#include "ShellTestSupport.h"
#include "foundation/tests/FreshProcess.h"

namespace
{
// The main display of a controller that is not running, with its context current.
class MainDisplayTest : public HeadlessShellTest
{
protected:
    void SetUp() override
    {
        // Where the test has already run in a child process, this one stops before touching the
        // display manager, whose second Initialize in a process is an assertion failure.
        if (RanInAFreshChildProcess())
            GTEST_SKIP() << "ran in a process of its own";
        HeadlessShellTest::SetUp();
        DisplayManager::Initialize();
        MainDisplay = DisplayManager::Instance()->mainDisplay();
        MainDisplay->createView(true, false);
        MainDisplay->createContext(nullptr);
        ASSERT_TRUE(MainDisplay->surface.context->IsValid());
        // The context has to be current before the extensions are checked, since GL answers
        // queries only for the current context.
        ASSERT_TRUE(HostGLContext::SetCurrentContext(MainDisplay->surface.context));
        CheckGLExtensions();
    }

    QuarnRenderingSurface& Surface() { return MainDisplay->surface; }

    // A render size of -1 asks for the system size, 320 × 480 here. Parameters not named keep
    // their defaults.
    void Recreate(int samples, int w, int h, bool use32, bool use24)
    {
        RenderingSurfaceParams p;
        p.msaaSampleCount = samples;
        p.renderW = w;
        p.renderH = h;
        p.use32bitColor = use32;
        p.use24bitDepth = use24;
        MainDisplay->recreateSurface(p);
    }

    // Fills whichever framebuffer the engine draws into at the moment, the reduced target or the
    // system one, and leaves it bound.
    void Clear(float r, float g, float b)
    {
        BindDefaultFramebuffer(&Surface());
        glViewport(0, 0, (GLsizei)Surface().targetW, (GLsizei)Surface().targetH);
        glClearColor(r, g, b, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }

    // Every pixel of a framebuffer, RGBA.
    std::vector<GLubyte> ReadAll(GLuint framebuffer, int w, int h)
    {
        // Four bytes a pixel make each row a multiple of 4, so GL's default pack alignment adds no
        // padding. The framebuffer stays bound afterwards.
        std::vector<GLubyte> pixels((size_t)w * h * 4);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }

    QuarnAppController controller;
};

// Matches exactly and ignores alpha. Testing i + 3 against the size keeps the reads inside the
// vector and gives 0 for an empty one.
size_t CountPixels(const std::vector<GLubyte>& pixels, GLubyte r, GLubyte g, GLubyte b)
{
    size_t n = 0;
    for (size_t i = 0; i + 3 < pixels.size(); i += 4)
        n += pixels[i] == r && pixels[i + 1] == g && pixels[i + 2] == b;
    return n;
}
}

// While screen draws are dropped, the engine's clears and draws (its GL table's) into the main
// display's framebuffers leave their pixels alone, those into another framebuffer (a render
// texture) are made, and once the scope ends the table is the one before.
TEST_F(MainDisplayTest, DroppedScreenDrawsLeaveOnlyTheMainDisplaysPixelsAlone)
{
    Recreate(0, 0, 0, true, false);
    const int w = (int)Surface().targetW, h = (int)Surface().targetH;
    // Green is the colour that has to survive; all the clears tried in the scope are red.
    Clear(0.0f, 1.0f, 0.0f);
    GLuint texture = 0, other = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glGenFramebuffers(1, &other);
    glBindFramebuffer(GL_FRAMEBUFFER, other);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), (GLenum)GL_FRAMEBUFFER_COMPLETE);
    const GLDispatchTable before = gGL;
    // One triangle that covers the whole screen: its long edge is x + y = 2, which passes just
    // through the clip corner (1, 1).
    static const GLfloat kTriangle[] = {-1.0f, -1.0f, 3.0f, -1.0f, -1.0f, 3.0f};
    static const GLubyte kIndices[] = {0, 1, 2};
    {
        BindDefaultFramebuffer(&Surface());
        // Only calls made through gGL are dropped, so the scope's body uses the table rather than
        // the gl functions. The binding above was made before the scope existed, which therefore
        // has to find it out by itself.
        ScreenDrawsDropped dropped(Surface());
        EXPECT_TRUE(ScreenDrawsDropped::Active());
        gGL.ClearColor(1.0f, 0.0f, 0.0f, 1.0f);
        gGL.Clear(GL_COLOR_BUFFER_BIT);  // bound before the scope began
        gGL.BindFramebuffer(GL_FRAMEBUFFER, other);
        gGL.Viewport(0, 0, 4, 4);
        // This clear goes to the texture's framebuffer, so it is made and not counted.
        gGL.Clear(GL_COLOR_BUFFER_BIT);
        gGL.BindFramebuffer(GL_FRAMEBUFFER, Surface().systemFB);
        gGL.Viewport(0, 0, w, h);
        // With no buffers bound, GL takes the vertex and index pointers below as addresses in
        // client memory.
        gGL.BindBuffer(GL_ARRAY_BUFFER, 0);
        gGL.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        gGL.UseProgram(0);
        gGL.EnableVertexAttribArray(0);
        gGL.VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, kTriangle);
        gGL.DrawArrays(GL_TRIANGLES, 0, 3);
        gGL.DrawElements(GL_TRIANGLES, 3, GL_UNSIGNED_BYTE, kIndices);
        gGL.DisableVertexAttribArray(0);
        // The three are the first Clear, DrawArrays and DrawElements.
        EXPECT_EQ(ScreenDrawsDropped::DroppedCalls(), 3);
    }
    EXPECT_FALSE(ScreenDrawsDropped::Active());
    EXPECT_EQ(ScreenDrawsDropped::DroppedCalls(), 0);
    EXPECT_EQ(gGL.BindFramebuffer, before.BindFramebuffer);
    EXPECT_EQ(gGL.Clear, before.Clear);
    EXPECT_EQ(gGL.DrawArrays, before.DrawArrays);
    EXPECT_EQ(gGL.DrawElements, before.DrawElements);
    EXPECT_EQ(CountPixels(ReadAll(Surface().systemFB, w, h), 0, 255, 0), (size_t)w * h);
    EXPECT_EQ(CountPixels(ReadAll(other, 4, 4), 255, 0, 0), 16u);
    // Undropped again: the main display clears.
    BindDefaultFramebuffer(&Surface());
    // The red set inside the scope is still the clear colour: ClearColor went through, and only
    // the clear itself was dropped.
    gGL.Clear(GL_COLOR_BUFFER_BIT);
    EXPECT_EQ(CountPixels(ReadAll(Surface().systemFB, w, h), 255, 0, 0), (size_t)w * h);
    glDeleteFramebuffers(1, &other);
    glDeleteTextures(1, &texture);
}

TEST_F(MainDisplayTest, ASmallerTargetIsBlittedOverTheWholeSystemFramebuffer)
{
    Recreate(0, 160, 240, true, true);
    EXPECT_EQ(Surface().systemW, 320u);
    EXPECT_EQ(Surface().systemH, 480u);
    EXPECT_EQ(Surface().targetW, 160u);
    ASSERT_NE(Surface().targetFB, 0u);
    ASSERT_NE(Surface().targetColorRT, 0u);
    EXPECT_EQ(engine.DefaultFramebuffer(), Surface().targetFB);

    Clear(1.0f, 0.0f, 0.0f);
    // This step copies the 160 × 240 target over 320 × 480 and moves the engine's default
    // framebuffer from the target to the system one. A single colour stays exact under any
    // filtering, so each pixel can be compared.
    PreparePresent(&Surface(), Surface().context);
    EXPECT_EQ(engine.DefaultFramebuffer(), Surface().systemFB);
    const std::vector<GLubyte> pixels = ReadAll(Surface().systemFB, 320, 480);
    EXPECT_EQ(CountPixels(pixels, 255, 0, 0), (size_t)320 * 480);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

TEST_F(MainDisplayTest, AtTheSystemSizeTheEngineDrawsStraightIntoTheSystemFramebuffer)
{
    Recreate(0, -1, -1, true, true);
    // A target framebuffer of 0 means there is no separate target, so the present step has nothing
    // to copy and must leave the pixels as drawn.
    EXPECT_EQ(Surface().targetFB, 0u);
    EXPECT_EQ(Surface().targetColorRT, 0u);
    EXPECT_EQ(engine.DefaultFramebuffer(), Surface().systemFB);
    Clear(0.0f, 0.0f, 1.0f);
    PreparePresent(&Surface(), Surface().context);
    EXPECT_EQ(CountPixels(ReadAll(Surface().systemFB, 320, 480), 0, 0, 255), (size_t)320 * 480);
}

TEST_F(MainDisplayTest, MultisamplingWithoutTheExtensionGivesNoSamples)
{
    // The expectations below hold only for a context without the extension, so that is asserted
    // first. The request for 4 samples then has to end as 0, with no multisample buffers made.
    ASSERT_FALSE(engine.HasGLExtension("GL_APPLE_framebuffer_multisample"));
    Recreate(4, 160, 240, true, true);
    EXPECT_FALSE(SupportsMultisample);
    EXPECT_EQ(Surface().msaaSamples, 0);
    EXPECT_EQ(Surface().msaaFB, 0u);
    EXPECT_EQ(Surface().msaaColorRB, 0u);
    EXPECT_FALSE(MainDisplayUsesMSAA());
}

TEST_F(MainDisplayTest, ChangingOnlyTheDepthPrecisionKeepsTheColourBuffers)
{
    Recreate(0, 160, 240, true, true);
    EXPECT_EQ(Surface().depthFormat, (unsigned)GL_DEPTH24_STENCIL8_OES);
    Clear(0.0f, 1.0f, 0.0f);
    // An equal name alone would not prove that the texture was kept, since GL may hand out a freed
    // name again; the pixel check below settles it.
    const unsigned texture = Surface().targetColorRT;
    Recreate(0, 160, 240, true, false);
    EXPECT_EQ(Surface().depthFormat, (unsigned)GL_DEPTH_COMPONENT16);
    EXPECT_EQ(Surface().targetColorRT, texture);
    // The target still holds what was drawn into it.
    EXPECT_EQ(CountPixels(ReadAll(Surface().targetFB, 160, 240), 0, 255, 0), (size_t)160 * 240);
    // ReadAll left the target framebuffer bound, so this tests the target with its new 16-bit
    // depth buffer.
    EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), (GLenum)GL_FRAMEBUFFER_COMPLETE);
}

TEST_F(MainDisplayTest, AColourChangeKeepsADepthBufferOnTheDrawnFramebuffer)
{
    // With -1 the engine draws into the system framebuffer, with 160 into a separate target; the
    // depth buffer must stay attached in both.
    for (int w : {-1, 160})
    {
        Recreate(0, w, w > 0 ? 240 : -1, true, true);
        Recreate(0, w, w > 0 ? 240 : -1, false, true);
        EXPECT_EQ(Surface().colorFormat, (unsigned)GL_RGB565);
        ASSERT_NE(Surface().depthRB, 0u) << w;
        BindDefaultFramebuffer(&Surface());
        GLint depth = 0;
        // Asks the bound framebuffer itself for its depth attachment. A depthRB that exists but is
        // no longer attached would pass the check above and fail here.
        glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT,
                                              GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &depth);
        EXPECT_EQ((unsigned)depth, Surface().depthRB) << w;
        EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), (GLenum)GL_FRAMEBUFFER_COMPLETE) << w;
    }
}

TEST_F(MainDisplayTest, ARequestedRenderingSizeTakesEffectAfterTheNextPresent)
{
    Recreate(0, -1, -1, true, true);
    const int before = HostGLContext::PresentCount();
    // The request alone changes nothing: the width stays 320 until present, which shows one frame
    // and leaves the surface at 100 × 150.
    MainDisplay->requestRenderingResolution({100.0f, 150.0f});
    EXPECT_EQ(Surface().targetW, 320u);
    MainDisplay->present();
    EXPECT_EQ(HostGLContext::PresentCount(), before + 1);
    EXPECT_EQ(Surface().targetW, 100u);
    EXPECT_EQ(Surface().targetH, 150u);
    EXPECT_FALSE(MainDisplay->needRecreateSurface);
    // A size of 0 or less means the system size again.
    MainDisplay->requestRenderingResolution({0.0f, 0.0f});
    MainDisplay->present();
    EXPECT_EQ(Surface().targetW, 320u);
    EXPECT_EQ(Surface().targetFB, 0u);
}

TEST_F(MainDisplayTest, ADroppedTextureCacheTargetLeavesNoTargetBehind)
{
    const bool saved = SystemVersionFlags::atLeast50;
    for (bool cacheAvailable : {true, false})
    {
        SCOPED_TRACE(cacheAvailable);
        SystemVersionFlags::atLeast50 = cacheAvailable;
        RenderingSurfaceParams p;
        // At the system size a target would not be needed, so here it exists only because of the
        // cache setting, and turning that off has to remove it.
        p.renderW = p.renderH = -1;
        p.use32bitColor = p.use24bitDepth = true;
        p.useCVTextureCache = true;
        MainDisplay->recreateSurface(p);
        // From system 5.0 the target is a cache texture over a compatible pixel buffer of the
        // target's size; before it a plain texture of the system size stands in.
        EXPECT_NE(Surface().targetColorRT, 0u);
        EXPECT_EQ(Surface().cvTextureCache != nullptr, cacheAvailable);
        EXPECT_EQ(Surface().cvPixelBuffer != nullptr, cacheAvailable);
        if (cacheAvailable)
        {
            EXPECT_EQ(Surface().targetColorRT, CacheTextureGLName(Surface().cvTextureCacheTexture));
            EXPECT_EQ(Surface().cvPixelBuffer->Width(), (int)Surface().targetW);
            EXPECT_TRUE(Surface().cvPixelBuffer->GetAttributes().openGLESCompatibility);
            EXPECT_TRUE(Surface().cvPixelBuffer->GetAttributes().hasSurfaceProperties);
        }
        p.useCVTextureCache = false;
        MainDisplay->recreateSurface(p);
        EXPECT_EQ(Surface().targetColorRT, 0u);
        EXPECT_EQ(Surface().targetFB, 0u);
        EXPECT_EQ(Surface().cvTextureCache, nullptr);
        EXPECT_EQ(engine.DefaultFramebuffer(), Surface().systemFB);
    }
    SystemVersionFlags::atLeast50 = saved;
}

TEST_F(MainDisplayTest, EngineHandlesFollowTheBufferTheEngineDrawsInto)
{
    Recreate(0, 160, 240, true, true);
    ASSERT_NE(Surface().quarnColorBuffer, nullptr);
    ASSERT_NE(Surface().quarnDepthBuffer, nullptr);
    // The handle given to the engine has to be the surface's own, not a copy.
    EXPECT_EQ(GetMainDisplayColorBuffer(), Surface().quarnColorBuffer);
}

TEST(DisplayManager, ASecondInitializeIsAnAssertionFailure)
{
    QUARN_TEST_IN_A_FRESH_PROCESS();
    DisplayManager::Initialize();
    // The second call runs in the death test's own child, so its abort does not end this process.
    // The brackets are escaped because the expected message is a regular expression.
    EXPECT_DEATH(DisplayManager::Initialize(), "\\[DisplayManager Initialize\\] called after creating handler");
}

TEST_F(HeadlessShellTest, ScreenConnectionsFollowThePlatformNotifications)
{
    DisplayManager* manager = DisplayManager::Instance();
    EXPECT_EQ(manager->displayCount(), 1);
    EXPECT_TRUE(IsDisplayAvailable(HostScreen::MainScreen()));
    // Once the main screen is disconnected mainDisplay() returns null, so callers cannot count on
    // a display being there.
    manager->screenDidDisconnect(HostScreen::MainScreen());
    EXPECT_EQ(manager->displayCount(), 0);
    EXPECT_EQ(manager->mainDisplay(), nullptr);
    manager->screenDidDisconnect(HostScreen::MainScreen());  // unknown now: only the list update
}

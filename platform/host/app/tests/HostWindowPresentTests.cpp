/*
 * Runs a windowed application for three frames and checks that presenting leaves the caller's GL
 * bindings as they were. HostApplication::Run calls the delegate, which builds the window, view,
 * context and framebuffer and then a display link. The link calls Frame, which draws, presents and
 * records what it finds in the delegate's fields. The test reads those fields after Run returns,
 * so nothing is asserted inside the callbacks.
 */
#include <gtest/gtest.h>

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <cstdlib>
#include <memory>

#include "platform/host/app/HostApplication.h"
#include "platform/host/app/HostGLContext.h"
#include "platform/host/app/HostView.h"
#include "platform/host/app/detail/HostPlatform.h"
#include "foundation/tests/FreshProcess.h"

// The window path (not headless) on SDL's offscreen driver: presents are copied to the window and
// swapped, and the display clock is the real one.
namespace
{
class WindowPresentTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The skip returns from SetUp at once, so this process neither changes its environment nor
        // initializes the platform.
        if (RanInAFreshChildProcess())
            GTEST_SKIP() << "ran in a process of its own";
        // SDL picks its video driver from the environment when video starts, so this has to come
        // before Initialize.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        ASSERT_TRUE(HostPlatform::Initialize(false));
        ASSERT_FALSE(HostPlatform::IsHeadless());
    }
};

class PresentingDelegate : public HostApplicationDelegate
{
public:
    // Members are destroyed in reverse order: the link goes first, while the context its callback
    // uses still exists, and the window goes last.
    std::unique_ptr<HostWindow> window;
    std::unique_ptr<HostView> view;
    std::unique_ptr<HostGLContext> context;
    std::unique_ptr<HostDisplayLink> link;
    GLuint renderbuffer = 0, framebuffer = 0;
    int frames = 0;
    GLenum error = GL_NO_ERROR;
    bool stateKept = true;

    bool DidFinishLaunchingWithOptions(HostApplication*, const HostLaunchOptions&) override
    {
        window = std::make_unique<HostWindow>(HostScreen::MainScreen()->Bounds());
        window->SetScreen(HostScreen::MainScreen());
        view = std::make_unique<HostView>(HostScreen::MainScreen()->Bounds(), HostLayer::kEAGLLayer);
        window->AddSubview(view.get());
        window->MakeKeyAndVisible();
        context = std::make_unique<HostGLContext>(2);
        HostGLContext::SetCurrentContext(context.get());
        glGenRenderbuffers(1, &renderbuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
        // The color storage comes from the view's layer instead of glRenderbufferStorage. The
        // renderbuffer must already be bound, and it needs this storage before the framebuffer can
        // be drawn to.
        context->RenderbufferStorageFromDrawable(GL_RENDERBUFFER, view->Layer());
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffer);
        link = std::make_unique<HostDisplayLink>([this] { Frame(); });
        link->AddToRunLoop();
        return false;
    }

    void Frame()
    {
        ++frames;
        glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
        context->PresentRenderbuffer(GL_RENDERBUFFER);
        GLint fb = 0, rb = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &fb);
        glGetIntegerv(GL_RENDERBUFFER_BINDING, &rb);
        // Read straight after the present, so the values are what the present left behind. One bad
        // frame keeps the flag false, even if later frames are right.
        stateKept = stateKept && HostGLContext::CurrentContext() == context.get() && (GLuint)fb == framebuffer &&
                    (GLuint)rb == renderbuffer;
        // Only a real error is stored, so a later frame without one cannot wipe it out.
        const GLenum e = glGetError();
        if (e != GL_NO_ERROR)
            error = e;
    }
};
}

TEST_F(WindowPresentTest, PresentsReachTheWindowAndLeaveTheCallersStateAlone)
{
    PresentingDelegate d;
    HostProcessOptions options;
    options.headless = false;
    options.home = "/tmp";
    options.frameLimit = 3;
    // The count is not tied to this delegate, so the test compares the difference over the run.
    const int before = HostGLContext::PresentCount();
    ASSERT_EQ(HostApplication::Run(&d, options), 0);
    EXPECT_EQ(d.frames, 3);
    EXPECT_EQ(HostGLContext::PresentCount() - before, 3);
    EXPECT_TRUE(d.stateKept);
    EXPECT_EQ(d.error, (GLenum)GL_NO_ERROR);
}

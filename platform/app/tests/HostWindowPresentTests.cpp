#include <gtest/gtest.h>

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <SDL.h>

#include <cstdlib>
#include <memory>
#include <ostream>

#include "platform/app/HostApplication.h"
#include "platform/app/HostGLContext.h"
#include "platform/app/HostView.h"
#include "platform/app/detail/HostPlatform.h"
#include "platform/host/image/HostImage.h"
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
        if (RanInAFreshChildProcess())
            GTEST_SKIP() << "ran in a process of its own";
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        ASSERT_TRUE(HostPlatform::Initialize(false));
        ASSERT_FALSE(HostPlatform::IsHeadless());
    }
};

class PresentingDelegate : public HostApplicationDelegate
{
public:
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
        stateKept = stateKept && HostGLContext::CurrentContext() == context.get() && (GLuint)fb == framebuffer &&
                    (GLuint)rb == renderbuffer;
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
    const int before = HostGLContext::PresentCount();
    ASSERT_EQ(HostApplication::Run(&d, options), 0);
    EXPECT_EQ(d.frames, 3);
    EXPECT_EQ(HostGLContext::PresentCount() - before, 3);
    EXPECT_TRUE(d.stateKept);
    EXPECT_EQ(d.error, (GLenum)GL_NO_ERROR);
}

namespace
{
// 4 x 2: the top row opaque red, the bottom row blue (half transparent; the window has no alpha).
const uint8_t kRedOverBluePNG[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52,
    0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x02, 0x08, 0x06, 0x00, 0x00, 0x00, 0x7f, 0xa8, 0x7d,
    0x63, 0x00, 0x00, 0x00, 0x14, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8, 0xcf, 0xc0, 0xf0,
    0x1f, 0x19, 0x33, 0x00, 0x71, 0x03, 0x32, 0x06, 0x00, 0xf9, 0x36, 0x0d, 0xf5, 0x2c, 0x9b, 0xf1,
    0x86, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

struct Rgb
{
    int r, g, b;
    // Within 2 levels a channel: the image is stretched with linear filtering.
    bool operator==(const Rgb& o) const { return std::abs(r - o.r) <= 2 && std::abs(g - o.g) <= 2 && std::abs(b - o.b) <= 2; }
};
std::ostream& operator<<(std::ostream& out, const Rgb& c)
{
    return out << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

// A pixel of the window's surface, from its top left, read through the current context.
Rgb WindowPixel(int x, int yFromTop)
{
    int width = 0, height = 0;
    SDL_GL_GetDrawableSize(HostPlatform::MainWindow(), &width, &height);
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    uint8_t p[4] = {0, 0, 0, 0};
    glReadPixels(x, height - 1 - yFromTop, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    glBindFramebuffer(GL_FRAMEBUFFER, (GLuint)previous);
    return {p[0], p[1], p[2]};
}

// The launch image's path in a window: a view whose layer has contents, over the GL view. Before
// the first GL frame the window shows the image over black; once frames are presented, the image
// is drawn over each of them where its view lies.
class ContentsDelegate : public PresentingDelegate
{
public:
    std::unique_ptr<HostView> imageView;
    int drawableWidth = 0, drawableHeight = 0;
    Rgb beforeTop{}, beforeBottom{}, overTop{}, overBottom{}, beside{};

    bool DidFinishLaunchingWithOptions(HostApplication* application, const HostLaunchOptions& launch) override
    {
        PresentingDelegate::DidFinishLaunchingWithOptions(application, launch);
        imageView = std::make_unique<HostView>(HostScreen::MainScreen()->Bounds());
        imageView->Layer()->SetContents(HostImage::ImageWithData(kRedOverBluePNG, sizeof(kRedOverBluePNG)));
        window->AddSubview(imageView.get());
        link = std::make_unique<HostDisplayLink>([this] { Turn(); });
        link->AddToRunLoop();
        return false;
    }

    int turns = 0;
    void Turn()
    {
        ++turns;
        SDL_GL_GetDrawableSize(HostPlatform::MainWindow(), &drawableWidth, &drawableHeight);
        const int w = drawableWidth, h = drawableHeight;
        if (turns == 1)
        {
            // Nothing presented yet: the run loop composed the image over the whole window.
            beforeTop = WindowPixel(w / 2, h / 4);
            beforeBottom = WindowPixel(w / 2, 3 * h / 4);
            // The image view shrinks to the window's left half, and a green GL frame is presented.
            const HostRect bounds = window->Bounds();
            imageView->SetFrame(HostRect(0, 0, bounds.size.width / 2, bounds.size.height));
            Frame();
        }
        else if (turns == 2)
        {
            overTop = WindowPixel(w / 4, h / 4);
            overBottom = WindowPixel(w / 4, 3 * h / 4);
            beside = WindowPixel(3 * w / 4, h / 2);
        }
    }
};
}

TEST_F(WindowPresentTest, ViewContentsShowBeforeTheFirstFrameAndOverLaterFrames)
{
    ContentsDelegate d;
    HostProcessOptions options;
    options.headless = false;
    options.home = "/tmp";
    options.frameLimit = 2;
    ASSERT_EQ(HostApplication::Run(&d, options), 0);
    ASSERT_EQ(d.turns, 2);
    EXPECT_EQ(d.error, (GLenum)GL_NO_ERROR);
    ASSERT_GT(d.drawableWidth, 3);
    ASSERT_GT(d.drawableHeight, 3);
    EXPECT_EQ(d.beforeTop, (Rgb{255, 0, 0}));
    EXPECT_EQ(d.beforeBottom, (Rgb{0, 0, 255}));
    EXPECT_EQ(d.overTop, (Rgb{255, 0, 0}));
    EXPECT_EQ(d.overBottom, (Rgb{0, 0, 255}));
    EXPECT_EQ(d.beside, (Rgb{0, 255, 0}));
}

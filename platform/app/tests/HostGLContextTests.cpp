#include <gtest/gtest.h>

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include "foundation/tests/FreshProcess.h"
#include "platform/app/HostGLContext.h"
#include "platform/app/HostView.h"
#include "platform/app/detail/HostPlatform.h"

namespace
{
class HostGLContextTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(HostPlatform::Initialize(true)); }
};

GLint RenderbufferParameter(GLenum name)
{
    GLint value = 0;
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, name, &value);
    return value;
}
}

// Headless, Initialize loads the GL driver on a thread of its own by initialising the display of
// the first EGL device, and the window (a pbuffer of the screen's size in points) waits for its
// first user: the event pump's look at it makes none (alone in its process this test starts with
// none; after other tests it may exist), the contexts' ask does. The window's contexts must live on
// that same display; another one would be a second driver screen set up for nothing. SDL is never
// opened: with the fifty libraries it brings it would cost the start its time on the loader lock.
TEST_F(HostGLContextTest, TheHeadlessWindowIsMadeForItsFirstUserOnTheDisplayLoadedBeforehand)
{
    // Alone in its process nothing has opened SDL; after other tests something may have.
    const bool sdlOpenedBefore = HostPlatform::UsesSDL();
    if (!HostPlatform::MainWindowMade())
    {
        // Leaving no context current asks nothing of the window.
        EXPECT_TRUE(HostGLContext::SetCurrentContext(nullptr));
        EXPECT_FALSE(HostPlatform::MainWindowMade());
    }
    HostGLContext context(2);
    ASSERT_TRUE(context.IsValid());
    EXPECT_TRUE(HostPlatform::MainWindowMade());
    EXPECT_EQ(HostPlatform::MainWindow(), nullptr);
    EXPECT_EQ(HostScreen::MainScreen()->PlatformWindow(), nullptr);
    int width = 0, height = 0, drawableWidth = 0, drawableHeight = 0;
    HostPlatform::MainWindowSize(width, height, drawableWidth, drawableHeight);
    const HostRect bounds = HostScreen::MainScreen()->Bounds();
    EXPECT_EQ(width, (int)bounds.size.width);
    EXPECT_EQ(height, (int)bounds.size.height);
    EXPECT_EQ(drawableWidth, width);
    EXPECT_EQ(drawableHeight, height);

    ASSERT_TRUE(HostGLContext::SetCurrentContext(&context));
    auto queryDevices = reinterpret_cast<PFNEGLQUERYDEVICESEXTPROC>(eglGetProcAddress("eglQueryDevicesEXT"));
    auto platformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    ASSERT_NE(queryDevices, nullptr);
    ASSERT_NE(platformDisplay, nullptr);
    EGLDeviceEXT devices[8];
    EGLint count = 0;
    ASSERT_EQ(queryDevices(8, devices, &count), EGL_TRUE);
    ASSERT_GT(count, 0);
    EXPECT_EQ(eglGetCurrentDisplay(), platformDisplay(EGL_PLATFORM_DEVICE_EXT, devices[0], nullptr));
    EGLint surfaceWidth = 0, surfaceHeight = 0;
    eglQuerySurface(eglGetCurrentDisplay(), eglGetCurrentSurface(EGL_DRAW), EGL_WIDTH, &surfaceWidth);
    eglQuerySurface(eglGetCurrentDisplay(), eglGetCurrentSurface(EGL_DRAW), EGL_HEIGHT, &surfaceHeight);
    EXPECT_EQ(surfaceWidth, width);
    EXPECT_EQ(surfaceHeight, height);
    HostGLContext::SetCurrentContext(nullptr);
    EXPECT_EQ(eglGetCurrentContext(), EGL_NO_CONTEXT);
    EXPECT_EQ(HostPlatform::UsesSDL(), sdlOpenedBefore);
}

// Headless, the loading thread also makes the window's first context (sharing with none) and
// leaves it current nowhere; the first ask for such a context takes it, once. Each context asked
// for is its own, a deleted one is never handed out again, and making one leaves the current
// context as it was.
TEST_F(HostGLContextTest, EachContextAskedForIsANewOneAndCreationLeavesTheCurrentOne)
{
    HostGLContext current(2);
    ASSERT_TRUE(current.IsValid());
    ASSERT_TRUE(HostGLContext::SetCurrentContext(&current));
    const EGLContext currentEGL = eglGetCurrentContext();
    ASSERT_NE(currentEGL, EGL_NO_CONTEXT);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    ASSERT_TRUE(glIsTexture(texture));

    EGLContext deleted = EGL_NO_CONTEXT;
    {
        HostGLContext first(2);
        ASSERT_TRUE(first.IsValid());
        EXPECT_EQ(eglGetCurrentContext(), currentEGL);
        ASSERT_TRUE(HostGLContext::SetCurrentContext(&first));
        deleted = eglGetCurrentContext();
        EXPECT_NE(deleted, currentEGL);
        // A context of its own: it has none of the other context's objects.
        EXPECT_FALSE(glIsTexture(texture));
        ASSERT_TRUE(HostGLContext::SetCurrentContext(&current));
    }
    HostGLContext second(2);
    ASSERT_TRUE(second.IsValid());
    EXPECT_EQ(eglGetCurrentContext(), currentEGL);
    ASSERT_TRUE(HostGLContext::SetCurrentContext(&second));
    EXPECT_NE(eglGetCurrentContext(), currentEGL);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
    EXPECT_FALSE(glIsTexture(texture));
    ASSERT_TRUE(HostGLContext::SetCurrentContext(&current));
    glDeleteTextures(1, &texture);
    HostGLContext::SetCurrentContext(nullptr);
    EXPECT_EQ(eglGetCurrentContext(), EGL_NO_CONTEXT);
}

TEST_F(HostGLContextTest, OnlyTheES2InterfaceIsOffered)
{
    HostGLContext es2(2), es3(3);
    EXPECT_TRUE(es2.IsValid());
    EXPECT_FALSE(es3.IsValid());
    EXPECT_FALSE(HostGLContext::SetCurrentContext(&es3));
    HostGLContext shared(2, &es2), alone(2);
    EXPECT_TRUE(shared.SharesWith(es2));
    EXPECT_FALSE(alone.SharesWith(es2));
}

TEST_F(HostGLContextTest, LayerStorageHasThePixelSizeAndFormatOfTheLayer)
{
    HostGLContext context(2);
    ASSERT_TRUE(HostGLContext::SetCurrentContext(&context));
    EXPECT_EQ(HostGLContext::CurrentContext(), &context);

    HostView glView(HostRect(0, 0, 160, 240), HostLayer::kEAGLLayer);
    glView.SetContentScaleFactor(2.0f);
    HostView plainView(HostRect(0, 0, 160, 240));

    GLuint rb = 0;
    glGenRenderbuffers(1, &rb);
    glBindRenderbuffer(GL_RENDERBUFFER, rb);
    EXPECT_FALSE(context.RenderbufferStorageFromDrawable(GL_RENDERBUFFER, plainView.Layer()));
    EXPECT_FALSE(context.PresentRenderbuffer(GL_RENDERBUFFER));

    ASSERT_TRUE(context.RenderbufferStorageFromDrawable(GL_RENDERBUFFER, glView.Layer()));
    EXPECT_EQ(RenderbufferParameter(GL_RENDERBUFFER_WIDTH), 320);
    EXPECT_EQ(RenderbufferParameter(GL_RENDERBUFFER_HEIGHT), 480);
    EXPECT_EQ(RenderbufferParameter(GL_RENDERBUFFER_INTERNAL_FORMAT), GL_RGBA8_OES);

    HostLayer::DrawableProperties p;
    p.colorFormat = kHostColorFormatRGB565;
    glView.Layer()->SetDrawableProperties(p);
    ASSERT_TRUE(context.RenderbufferStorageFromDrawable(GL_RENDERBUFFER, glView.Layer()));
    EXPECT_EQ(RenderbufferParameter(GL_RENDERBUFFER_INTERNAL_FORMAT), GL_RGB565);

    const int before = HostGLContext::PresentCount();
    EXPECT_TRUE(context.PresentRenderbuffer(GL_RENDERBUFFER));
    EXPECT_EQ(HostGLContext::PresentCount(), before + 1);
    EXPECT_FALSE(context.PresentRenderbuffer(GL_FRAMEBUFFER));

    // Detached from its layer, the renderbuffer no longer presents.
    EXPECT_TRUE(context.RenderbufferStorageFromDrawable(GL_RENDERBUFFER, nullptr));
    EXPECT_FALSE(context.PresentRenderbuffer(GL_RENDERBUFFER));
    glDeleteRenderbuffers(1, &rb);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
    HostGLContext::SetCurrentContext(nullptr);
}

TEST_F(HostGLContextTest, TheBlitterCoversTheViewportWithTheTexture)
{
    HostGLContext context(2);
    ASSERT_TRUE(HostGLContext::SetCurrentContext(&context));
    GLuint texture = 0, rb = 0, fb = 0;
    const GLubyte blue[4] = {0, 0, 255, 255};
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, blue);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenRenderbuffers(1, &rb);
    glBindRenderbuffer(GL_RENDERBUFFER, rb);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8_OES, 8, 8);
    glGenFramebuffers(1, &fb);
    glBindFramebuffer(GL_FRAMEBUFFER, fb);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, rb);
    glViewport(0, 0, 8, 8);
    glEnable(GL_BLEND);

    ASSERT_TRUE(context.Blitter().Draw(texture));
    GLubyte pixels[8 * 8 * 4];
    glReadPixels(0, 0, 8, 8, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ(pixels[i * 4 + 2], 255) << "pixel " << i;
    // The caller's state is as it was.
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    GLint bound = -1;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(bound, 0);
    glGetIntegerv(GL_CURRENT_PROGRAM, &bound);
    EXPECT_EQ(bound, 0);

    glDeleteFramebuffers(1, &fb);
    glDeleteRenderbuffers(1, &rb);
    glDeleteTextures(1, &texture);
    HostGLContext::SetCurrentContext(nullptr);
}

// Headless, nothing else paces the frames: a present returns once its frame has been drawn, so a
// software driver's scenes cannot pile up behind the frames, the start-up figure (the time to the
// first present) ends at a frame really drawn, and a readback right after a present sees that
// present's picture. A fence of the test's own, made just before each present, tells whether the
// frame's commands have all been carried out. (Letting each frame overlap the recording of the
// next, one frame in flight behind a fence, measured slower on the software driver, whose
// rasteriser threads fill the cores the player runs on.)
TEST_F(HostGLContextTest, AHeadlessPresentReturnsWithItsFrameDrawnAndReadbacksSeeIt)
{
    HostGLContext context(2);
    ASSERT_TRUE(HostGLContext::SetCurrentContext(&context));
    const EGLDisplay display = eglGetCurrentDisplay();
    auto createSync = reinterpret_cast<PFNEGLCREATESYNCKHRPROC>(eglGetProcAddress("eglCreateSyncKHR"));
    auto syncAttrib = reinterpret_cast<PFNEGLGETSYNCATTRIBKHRPROC>(eglGetProcAddress("eglGetSyncAttribKHR"));
    auto destroySync = reinterpret_cast<PFNEGLDESTROYSYNCKHRPROC>(eglGetProcAddress("eglDestroySyncKHR"));
    ASSERT_NE(createSync, nullptr);
    ASSERT_NE(syncAttrib, nullptr);
    ASSERT_NE(destroySync, nullptr);
    auto drawn = [&](EGLSyncKHR sync) {
        EGLint status = 0;
        return syncAttrib(display, sync, EGL_SYNC_STATUS_KHR, &status) == EGL_TRUE && status == EGL_SIGNALED_KHR;
    };

    HostView glView(HostRect(0, 0, 160, 240), HostLayer::kEAGLLayer);
    glView.SetContentScaleFactor(2.0f);
    GLuint rb = 0, fb = 0;
    glGenRenderbuffers(1, &rb);
    glBindRenderbuffer(GL_RENDERBUFFER, rb);
    ASSERT_TRUE(context.RenderbufferStorageFromDrawable(GL_RENDERBUFFER, glView.Layer()));
    glGenFramebuffers(1, &fb);
    glBindFramebuffer(GL_FRAMEBUFFER, fb);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, rb);
    glViewport(0, 0, 320, 480);

    struct Frame
    {
        GLubyte colour[4];
    };
    const Frame frames[] = {{{255, 0, 0, 255}}, {{0, 255, 0, 255}}, {{0, 0, 255, 255}}, {{255, 255, 0, 255}},
                            {{0, 255, 255, 255}}, {{255, 0, 255, 255}}};
    std::vector<EGLSyncKHR> fences;
    for (size_t i = 0; i < sizeof(frames) / sizeof(frames[0]); ++i)
    {
        const GLubyte* c = frames[i].colour;
        glClearColor(c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        fences.push_back(createSync(display, EGL_SYNC_FENCE_KHR, nullptr));
        ASSERT_NE(fences.back(), EGL_NO_SYNC_KHR);
        ASSERT_TRUE(context.PresentRenderbuffer(GL_RENDERBUFFER));
        EXPECT_TRUE(drawn(fences.back())) << "present " << i << " returned before its frame was drawn";

        GLubyte pixel[4] = {};
        glReadPixels(160, 240, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        EXPECT_EQ(std::vector<GLubyte>(pixel, pixel + 4), std::vector<GLubyte>(c, c + 4)) << "present " << i;
    }
    for (EGLSyncKHR sync : fences)
        destroySync(display, sync);
    EXPECT_TRUE(context.RenderbufferStorageFromDrawable(GL_RENDERBUFFER, nullptr));
    glDeleteFramebuffers(1, &fb);
    glDeleteRenderbuffers(1, &rb);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
    HostGLContext::SetCurrentContext(nullptr);
}

// Headless, the driver's load waits for the runtime's start (HostGLContext::RuntimeStarted), and
// the engine's device-free start may run beside it until the first context's join; a second call
// changes nothing. (The other tests here never call RuntimeStarted: their first context's join
// lets the driver load.)
TEST_F(HostGLContextTest, TheDriverLoadsBesideTheStartOnceTheRuntimeHasStartedUntilTheFirstContext)
{
    QUARN_TEST_IN_A_FRESH_PROCESS();
    EXPECT_FALSE(HostGLContext::FirstContextMadeBeside()) << "before the runtime has started";
    HostGLContext::RuntimeStarted();
    EXPECT_TRUE(HostGLContext::FirstContextMadeBeside());
    HostGLContext::RuntimeStarted();
    EXPECT_TRUE(HostGLContext::FirstContextMadeBeside());

    HostGLContext context(2);
    ASSERT_TRUE(context.IsValid());
    EXPECT_FALSE(HostGLContext::FirstContextMadeBeside()) << "after the join";
}

// The start-up heap's test, not built where no start-up heap is readied (a sanitizer's allocator).
#if defined(QUARN_STARTUP_HEAP)
namespace
{
// Whether every whole page of [block, block + bytes) is resident, asked before anything writes it.
bool PagesResident(void* block, size_t bytes)
{
    const uintptr_t page = (uintptr_t)sysconf(_SC_PAGESIZE);
    const uintptr_t begin = ((uintptr_t)block + page - 1) & ~(page - 1);
    const uintptr_t end = ((uintptr_t)block + bytes) & ~(page - 1);
    if (end <= begin)
        return true;
    std::vector<unsigned char> resident((end - begin) / page);
    if (mincore((void*)begin, end - begin, resident.data()) != 0)
        return false;
    for (unsigned char r : resident)
        if ((r & 1) == 0)
            return false;
    return true;
}
}

// Headless, Initialize has a thread ready a block of heap while the runtime starts and the driver
// loads; the join gives it back once, and until the first frame has been presented the blocks the
// device, the title and that frame allocate find their pages already there instead of faulting
// fresh ones in: the shader compiler's small ones, and the large ones the driver takes for the
// layer's renderbuffers and the atlases (above glibc's usual mapping threshold, which would map
// each on its own). After the first frame the pages left unused are given back.
// (The player's threads share one heap, as here: main sets M_ARENA_MAX to 1 before anything.)
TEST(HostStartupHeap, TheFirstFramesBlocksFindTheHeapReadiedWhileTheDriverLoaded)
{
    QUARN_TEST_IN_A_FRESH_PROCESS();
    mallopt(M_ARENA_MAX, 1);
    ASSERT_TRUE(HostPlatform::Initialize(true));
    const size_t released = HostPlatform::ReleaseStartupHeap();
    EXPECT_GE(released, (size_t)24 << 20);
    EXPECT_LE(released, (size_t)32 << 20);
    EXPECT_EQ(HostPlatform::ReleaseStartupHeap(), 0u) << "released twice";

    // What the first title frame takes, in about that order: the layer's colour and depth storage
    // (640 x 960 x 4 bytes each), an atlas and its copy, the compiler's small blocks.
    constexpr size_t kRenderbuffer = 640 * 960 * 4;
    constexpr size_t kAtlas = 1024 * 1024 * 4;
    constexpr size_t kSmall = 48 * 1024;
    std::vector<size_t> sizes = {kRenderbuffer, kRenderbuffer, kAtlas, kAtlas};
    for (size_t taken = 0; taken < (size_t)6 << 20; taken += kSmall)
        sizes.push_back(kSmall);
    const size_t mappedBefore = mallinfo2().hblks;
    std::vector<void*> blocks;
    int fresh = 0;
    for (size_t size : sizes)
    {
        blocks.push_back(std::malloc(size));
        ASSERT_NE(blocks.back(), nullptr);
        if (!PagesResident(blocks.back(), size))
        {
            ++fresh;
            ADD_FAILURE() << "a block of " << size << " bytes had pages still to fault in";
        }
    }
    EXPECT_EQ(fresh, 0) << "of " << blocks.size() << " blocks";
    EXPECT_EQ(mallinfo2().hblks, mappedBefore) << "no block was mapped on its own";
    for (void* block : blocks)
        std::free(block);
    HostPlatform::EndStartupHeap();
    EXPECT_EQ(HostPlatform::ReleaseStartupHeap(), 0u);

    // After the first frame what the start left unused is the system's again.
    void* later = std::malloc(kRenderbuffer);
    ASSERT_NE(later, nullptr);
    EXPECT_FALSE(PagesResident(later, kRenderbuffer));
    std::free(later);

    // A frame that takes a few of the driver's 64 KiB blocks from the heap's top and gives them back
    // (the last first) leaves the heap's end where it is, at every step: not grown at the frame's
    // third block and shrunk again at each free. The heap's holes are filled first, so that the
    // frame's blocks come from its top.
    constexpr size_t kDriverBlock = 64 * 1024;
    std::vector<void*> filler;
    while (filler.size() < 1024)
    {
        const struct mallinfo2 before = mallinfo2();
        if (before.fordblks - before.keepcost < kDriverBlock + 64)
            break;
        filler.push_back(std::malloc(kDriverBlock));
        if (mallinfo2().keepcost != before.keepcost)
            break;  // from the top: no hole left that holds one
    }
    int moved = 0;
    const void* end = nullptr;
    const auto step = [&]() {
        moved += end != nullptr && sbrk(0) != end;
        end = sbrk(0);
    };
    for (int frame = 0; frame < 100; ++frame)
    {
        if (frame == 1)
            moved = 0;  // the first frame may grow the heap
        void* blocks[3] = {};
        for (void*& block : blocks)
        {
            block = std::malloc(kDriverBlock);
            step();
        }
        for (int i = 2; i >= 0; --i)
        {
            std::free(blocks[i]);
            step();
        }
    }
    EXPECT_EQ(moved, 0) << "steps of 99 frames that moved the heap's end";
    for (void* block : filler)
        std::free(block);
}
#endif

// Once the driver has loaded (the first context made before the runtime's start), nothing runs
// beside it any more.
TEST_F(HostGLContextTest, AfterTheDriverHasLoadedNothingStartsBesideIt)
{
    QUARN_TEST_IN_A_FRESH_PROCESS();
    HostGLContext context(2);
    ASSERT_TRUE(context.IsValid());
    HostGLContext::RuntimeStarted();
    EXPECT_FALSE(HostGLContext::FirstContextMadeBeside());
}

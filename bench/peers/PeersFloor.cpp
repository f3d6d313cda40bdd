// quarn-peers-floor: the least GL that draws the three-way bench scene (run_peers.py), the
// baseline the engine's frame is measured against. EGL on Mesa's surfaceless platform, OpenGL ES
// 2.0, a 640 x 1136 RGBA8 pbuffer (the engine's headless target). Each frame it writes every quad of the scene (the
// background, sixteen tiles, 24 digits) into one client array, uploads it into one buffer and
// draws it with one call per texture run (18 draws), then waits for the frame (glFinish).
// It places everything by the numbers of scripts/PeerBoardScene.cs, from the pictures the engine
// wrote as PNG (--pictures DIR: background.png, tile_01.png ... tile_16.png, digits.png).
//
//   quarn-peers-floor --pictures DIR [--frames N] [--warmup N] [--runs N] [--hold F] [--png OUT] [--depth-test]
//                     [--busy-us N [--busy-thread]] [--gap-us N] [--frames-in-flight 1|2]
//
// --depth-test (a diagnostic) draws with the engine's sprite state as well: depth test LEQUAL
// without depth writes, depth and stencil cleared each frame. --busy-us (a diagnostic) keeps the
// main thread busy for N microseconds at the start of every other timed frame, before its quads
// are written, as an engine's own work a frame would (the rasteriser threads idle meanwhile), and
// prints "floor busy_us=<N> plain_frame_ms=<ms> busy_frame_ms=<ms> extra_ms=<ms>": the two kinds'
// median frames and what the busy time added to a frame. With --busy-thread (a diagnostic) that
// work runs on a second thread instead, from the frame's start, and the frame ends when both are
// done: what the same work costs beside the frame's GL, as on a render thread. --frames-in-flight 2
// (a diagnostic) waits at the end of a frame for the one before it (an EGL fence a frame), not for
// the frame itself, so the next frame's work meets the last one's drawing, as a swap chain of two
// buffers lets it. --gap-us (a diagnostic) keeps the main thread busy for N microseconds at the
// start of every frame, warm-up frames too, before its quads are written: the rasteriser threads
// idle that much longer between frames in every frame alike, as they do beside an engine's own
// work, and the run's figure (a mean, as the engine's) is what that gap costs, long frames included.
//
// Prints one "floor run <i> ms_per_frame=<ms>" line a run, "floor median_ms_per_frame=<ms>" and
// "floor main_thread_ms_per_frame=<ms>" (the main thread's processor time over the timed frames);
// --png writes the last frame (RGBA, top row first). Exits 1 on a missing picture or GL failure.
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>
#include <png.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace
{
constexpr int kWidth = 640, kHeight = 1136;
constexpr int kDigits = 8, kCellW = 32, kCellH = 48, kCycle = 40;
constexpr float kTileSize = 140.0f, kPitch = 152.0f, kBoardX = 22.0f, kBoardY = 442.0f, kSwing = 18.0f;
constexpr int kBoxX[3] = {40, 330, 40}, kBoxY[3] = {90, 90, 250}, kBoxW[3] = {270, 270, 560};
constexpr float kPi = 3.14159265358979f;

struct Picture
{
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;  // top row first
};

bool ReadPng(const std::string& path, Picture& out)
{
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return false;
    image.format = PNG_FORMAT_RGBA;
    out.width = (int)image.width;
    out.height = (int)image.height;
    out.rgba.resize(PNG_IMAGE_SIZE(image));
    return png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr) != 0;
}

bool WritePng(const std::string& path, const std::vector<unsigned char>& rgba)
{
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = kWidth;
    image.height = kHeight;
    image.format = PNG_FORMAT_RGBA;
    return png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), 0, nullptr) != 0;
}

// One quad: a pixel rectangle (top left, y downward) and its texture rectangle (v = 0 at the
// picture's top row, which is uploaded first).
struct Vertex
{
    float x, y, u, v;
};

void PushQuad(std::vector<Vertex>& out, float x, float y, float w, float h, float u0, float v0, float u1, float v1)
{
    auto at = [](float px, float py, float u, float v) {
        return Vertex{px / (kWidth * 0.5f) - 1.0f, 1.0f - py / (kHeight * 0.5f), u, v};
    };
    const Vertex a = at(x, y, u0, v0), b = at(x + w, y, u1, v0), c = at(x, y + h, u0, v1), d = at(x + w, y + h, u1, v1);
    out.insert(out.end(), {a, c, b, b, c, d});
}

// The scene's quads of animation frame f, in draw order: the background, the tiles, the digits.
void BuildFrame(int f, std::vector<Vertex>& out)
{
    out.clear();
    PushQuad(out, 0, 0, kWidth, kHeight, 0, 0, 1, 1);
    const int turn = (f / kCycle) % 4;
    const float swing = kSwing * (float)std::sin((double)(kPi * (float)(f % kCycle) / kCycle));
    const float dx = turn == 0 ? swing : (turn == 2 ? -swing : 0.0f);
    const float dy = turn == 1 ? swing : (turn == 3 ? -swing : 0.0f);
    for (int i = 0; i < 16; i++)
        PushQuad(out, kBoardX + (i % 4) * kPitch + dx, kBoardY + (i / 4) * kPitch + dy, kTileSize, kTileSize, 0, 0, 1, 1);
    const long long values[3] = {f * 29LL + 2048LL, 87654321LL - f * 13LL, f / kCycle};
    for (int k = 0; k < 3; k++)
    {
        long long v = values[k];
        const float x0 = kBoxX[k] + (kBoxW[k] - kDigits * kCellW) * 0.5f, y0 = kBoxY[k] + 70.0f;
        for (int d = kDigits - 1; d >= 0; d--)
        {
            const int digit = (int)(v % 10);
            v /= 10;
            PushQuad(out, x0 + d * kCellW, y0, kCellW, kCellH, digit * kCellW / 320.0f, 0, (digit + 1) * kCellW / 320.0f, 1);
        }
    }
}

GLuint Compile(GLenum kind, const char* text)
{
    const GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    return ok ? shader : 0;
}

struct Options
{
    std::string pictures, png;
    int frames = 600, warmup = 60, runs = 5, hold = -1, busyMicroseconds = 0, gapMicroseconds = 0, framesInFlight = 1;
    bool depthTest = false;  // diagnostic: the engine's sprite state (depth test LEQUAL, no depth write)
    bool busyThread = false;  // diagnostic: the busy time on a second thread, beside the frame
};

bool ParseOptions(int argc, char** argv, Options& o)
{
    for (int i = 1; i < argc; i++)
    {
        const std::string a = argv[i];
        if (a == "--depth-test")
        {
            o.depthTest = true;
            continue;
        }
        if (a == "--busy-thread")
        {
            o.busyThread = true;
            continue;
        }
        if (i + 1 >= argc)
            return false;
        const char* v = argv[++i];
        if (a == "--pictures")
            o.pictures = v;
        else if (a == "--png")
            o.png = v;
        else if (a == "--frames")
            o.frames = std::atoi(v);
        else if (a == "--warmup")
            o.warmup = std::atoi(v);
        else if (a == "--runs")
            o.runs = std::atoi(v);
        else if (a == "--hold")
            o.hold = std::atoi(v);
        else if (a == "--busy-us")
            o.busyMicroseconds = std::atoi(v);
        else if (a == "--gap-us")
            o.gapMicroseconds = std::atoi(v);
        else if (a == "--frames-in-flight")
            o.framesInFlight = std::atoi(v);
        else
            return false;
    }
    return !o.pictures.empty() && o.frames > 0 && o.runs > 0 && o.warmup >= 0 && o.busyMicroseconds >= 0 && o.gapMicroseconds >= 0 &&
           (o.framesInFlight == 1 || o.framesInFlight == 2) && (!o.busyThread || o.busyMicroseconds > 0);
}

void Busy(int microseconds)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(microseconds);
    while (std::chrono::steady_clock::now() < until)
    {
    }
}

// --busy-thread: a thread that keeps busy once for each Start, Wait returning when it has.
class BusyThread
{
public:
    explicit BusyThread(int microseconds)
        : m_Thread([this, microseconds] {
              for (int done = 0;;)
              {
                  {
                      std::unique_lock<std::mutex> lock(m_Mutex);
                      m_Wake.wait(lock, [&] { return m_Started > done || m_Quit; });
                      if (m_Quit)
                          return;
                  }
                  Busy(microseconds);
                  {
                      std::lock_guard<std::mutex> lock(m_Mutex);
                      m_Done = ++done;
                  }
                  m_Wake.notify_all();
              }
          })
    {
    }
    ~BusyThread()
    {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Quit = true;
        }
        m_Wake.notify_all();
        m_Thread.join();
    }
    void Start()
    {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            ++m_Started;
        }
        m_Wake.notify_all();
    }
    void Wait()
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        m_Wake.wait(lock, [&] { return m_Done == m_Started; });
    }

private:
    std::mutex m_Mutex;
    std::condition_variable m_Wake;
    int m_Started = 0, m_Done = 0;
    bool m_Quit = false;
    std::thread m_Thread;  // last: it starts once the fields above are made
};

// --frames-in-flight 2: a fence after each frame; the frame waits for the one before it.
class FramePacer
{
public:
    bool Init()
    {
        m_Display = eglGetCurrentDisplay();
        m_Create = (PFNEGLCREATESYNCKHRPROC)eglGetProcAddress("eglCreateSyncKHR");
        m_Wait = (PFNEGLCLIENTWAITSYNCKHRPROC)eglGetProcAddress("eglClientWaitSyncKHR");
        m_Destroy = (PFNEGLDESTROYSYNCKHRPROC)eglGetProcAddress("eglDestroySyncKHR");
        return m_Create && m_Wait && m_Destroy;
    }
    ~FramePacer()
    {
        if (m_Last != EGL_NO_SYNC_KHR)
            m_Destroy(m_Display, m_Last);
    }
    // False when the driver makes no fence.
    bool EndFrame()
    {
        const EGLSyncKHR fence = m_Create(m_Display, EGL_SYNC_FENCE_KHR, nullptr);  // flushes the frame
        if (fence == EGL_NO_SYNC_KHR)
            return false;
        if (m_Last != EGL_NO_SYNC_KHR)
        {
            m_Wait(m_Display, m_Last, 0, EGL_FOREVER_KHR);
            m_Destroy(m_Display, m_Last);
        }
        m_Last = fence;
        return true;
    }

private:
    EGLDisplay m_Display = EGL_NO_DISPLAY;
    PFNEGLCREATESYNCKHRPROC m_Create = nullptr;
    PFNEGLCLIENTWAITSYNCKHRPROC m_Wait = nullptr;
    PFNEGLDESTROYSYNCKHRPROC m_Destroy = nullptr;
    EGLSyncKHR m_Last = EGL_NO_SYNC_KHR;
};

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n == 0 ? 0.0 : n % 2 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

double ThreadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

// A 640 x 1136 pbuffer of the same configuration as the engine's headless surface.
bool CreateContext()
{
    auto getPlatformDisplay = (PFNEGLGETPLATFORMDISPLAYEXTPROC)eglGetProcAddress("eglGetPlatformDisplayEXT");
    EGLDisplay display = getPlatformDisplay ? getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr)
                                            : EGL_NO_DISPLAY;
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr) || !eglBindAPI(EGL_OPENGL_ES_API))
        return false;
    const EGLint configWanted[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT,
                                   EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8,
                                   EGL_DEPTH_SIZE, 24, EGL_STENCIL_SIZE, 8, EGL_NONE};
    EGLConfig config;
    EGLint count = 0;
    if (!eglChooseConfig(display, configWanted, &config, 1, &count) || count == 0)
        return false;
    const EGLint surfaceWanted[] = {EGL_WIDTH, kWidth, EGL_HEIGHT, kHeight, EGL_NONE};
    EGLSurface surface = eglCreatePbufferSurface(display, config, surfaceWanted);
    const EGLint contextWanted[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextWanted);
    return surface != EGL_NO_SURFACE && context != EGL_NO_CONTEXT && eglMakeCurrent(display, surface, surface, context);
}
}  // namespace

int main(int argc, char** argv)
{
    Options o;
    if (!ParseOptions(argc, argv, o))
    {
        std::fprintf(stderr, "usage: quarn-peers-floor --pictures DIR [--frames N] [--warmup N] [--runs N] [--hold F] [--png OUT] [--depth-test] [--busy-us N [--busy-thread]] [--gap-us N] [--frames-in-flight 1|2]\n");
        return 2;
    }
    if (!CreateContext())
    {
        std::fprintf(stderr, "floor: no EGL pbuffer context with OpenGL ES 2.0\n");
        return 1;
    }

    glViewport(0, 0, kWidth, kHeight);

    // Textures: 0 the background, 1-16 the tiles, 17 the digits' atlas; linear, clamped, no mipmaps.
    std::vector<std::string> names = {"background.png"};
    for (int i = 1; i <= 16; i++)
    {
        char name[32];
        std::snprintf(name, sizeof name, "tile_%02d.png", i);
        names.push_back(name);
    }
    names.push_back("digits.png");
    std::vector<GLuint> textures(names.size());
    glGenTextures((GLsizei)textures.size(), textures.data());
    for (size_t i = 0; i < names.size(); i++)
    {
        Picture picture;
        if (!ReadPng(o.pictures + "/" + names[i], picture))
        {
            std::fprintf(stderr, "floor: cannot read %s/%s\n", o.pictures.c_str(), names[i].c_str());
            return 1;
        }
        glBindTexture(GL_TEXTURE_2D, textures[i]);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, picture.width, picture.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, picture.rgba.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }

    const GLuint vs = Compile(GL_VERTEX_SHADER,
                              "attribute vec2 a_pos; attribute vec2 a_uv; varying vec2 v_uv;\n"
                              "void main() { v_uv = a_uv; gl_Position = vec4(a_pos, 0.0, 1.0); }\n");
    const GLuint fs = Compile(GL_FRAGMENT_SHADER,
                              "precision mediump float; uniform sampler2D u_tex; varying vec2 v_uv;\n"
                              "void main() { gl_FragColor = texture2D(u_tex, v_uv); }\n");
    const GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glBindAttribLocation(program, 0, "a_pos");
    glBindAttribLocation(program, 1, "a_uv");
    glLinkProgram(program);
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (!vs || !fs || !linked)
    {
        std::fprintf(stderr, "floor: the shaders do not build\n");
        return 1;
    }
    glUseProgram(program);
    glUniform1i(glGetUniformLocation(program, "u_tex"), 0);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glClearColor(0, 0, 0, 1);
    if (o.depthTest)
    {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDepthMask(GL_FALSE);
    }
    const GLbitfield clearBits = o.depthTest ? GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT : GL_COLOR_BUFFER_BIT;

    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    std::vector<Vertex> vertices;
    vertices.reserve(41 * 6);

    std::unique_ptr<BusyThread> busyThread;
    if (o.busyThread)
        busyThread = std::make_unique<BusyThread>(o.busyMicroseconds);
    FramePacer pacer;
    if (o.framesInFlight == 2 && !pacer.Init())
    {
        std::fprintf(stderr, "floor: the driver offers no EGL fences (--frames-in-flight 2)\n");
        return 1;
    }
    int f = 0;
    auto drawFrame = [&](bool busy) {
        if (o.gapMicroseconds > 0)
            Busy(o.gapMicroseconds);
        if (busy && busyThread)
            busyThread->Start();
        else if (busy)
            Busy(o.busyMicroseconds);
        BuildFrame(o.hold >= 0 ? o.hold : f, vertices);
        f++;
        if (o.depthTest)
            glDepthMask(GL_TRUE);  // a masked depth buffer is not cleared
        glClear(clearBits);
        if (o.depthTest)
            glDepthMask(GL_FALSE);
        glBufferData(GL_ARRAY_BUFFER, (GLsizeiptr)(vertices.size() * sizeof(Vertex)), vertices.data(), GL_STREAM_DRAW);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), (const void*)0);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), (const void*)(2 * sizeof(float)));
        for (int t = 0; t < 17; t++)  // the background and the tiles, one quad each
        {
            glBindTexture(GL_TEXTURE_2D, textures[t]);
            glDrawArrays(GL_TRIANGLES, t * 6, 6);
        }
        glBindTexture(GL_TEXTURE_2D, textures[17]);
        glDrawArrays(GL_TRIANGLES, 17 * 6, 24 * 6);
        if (o.framesInFlight != 2)
            glFinish();
        else if (!pacer.EndFrame())
        {
            std::fprintf(stderr, "floor: the driver made no fence\n");
            std::exit(1);
        }
        if (busy && busyThread)
            busyThread->Wait();
    };

    for (int i = 0; i < o.warmup; i++)
        drawFrame(false);
    std::vector<double> runs, plainFrames, busyFrames;
    const double threadStart = ThreadSeconds();
    for (int r = 0; r < o.runs; r++)
    {
        const auto start = std::chrono::steady_clock::now();
        auto frameStart = start;
        for (int i = 0; i < o.frames; i++)
        {
            // Kept busy every other frame: the two kinds of frame meet the same moments of the
            // machine, so their medians' difference is what the busy time costs a frame.
            const bool busy = o.busyMicroseconds > 0 && (i & 1) != 0;
            drawFrame(busy);
            const auto frameEnd = std::chrono::steady_clock::now();
            (busy ? busyFrames : plainFrames).push_back(std::chrono::duration<double, std::milli>(frameEnd - frameStart).count());
            frameStart = frameEnd;
        }
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / o.frames;
        runs.push_back(ms);
        std::printf("floor run %d ms_per_frame=%.4f\n", r + 1, ms);
    }
    if (o.framesInFlight == 2)
        glFinish();  // the last frame, for --png
    if (glGetError() != GL_NO_ERROR)
    {
        std::fprintf(stderr, "floor: a GL call failed\n");
        return 1;
    }
    std::printf("floor median_ms_per_frame=%.4f\n", Median(runs));
    std::printf("floor main_thread_ms_per_frame=%.4f\n", (ThreadSeconds() - threadStart) * 1e3 / ((double)o.frames * o.runs));
    if (!busyFrames.empty())
        std::printf("floor busy_us=%d plain_frame_ms=%.4f busy_frame_ms=%.4f extra_ms=%.4f\n", o.busyMicroseconds,
                    Median(plainFrames), Median(busyFrames), Median(busyFrames) - Median(plainFrames));

    if (!o.png.empty())
    {
        std::vector<unsigned char> bottomUp((size_t)kWidth * kHeight * 4), topDown(bottomUp.size());
        glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
        for (int y = 0; y < kHeight; y++)
            std::memcpy(&topDown[(size_t)y * kWidth * 4], &bottomUp[(size_t)(kHeight - 1 - y) * kWidth * 4], (size_t)kWidth * 4);
        if (!WritePng(o.png, topDown))
        {
            std::fprintf(stderr, "floor: cannot write %s\n", o.png.c_str());
            return 1;
        }
    }
    return 0;
}

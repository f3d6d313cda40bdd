// bench_gamequads: the raw GLES 2 side of the game frame benchmark (bench/game/run_gamebench.py).
// It reads one frame of the game captured by libquarn_glcount.so (draws.txt: each draw's texture,
// blend state and triangles in normalised device coordinates with their uvs; tex-<id>.bin: the
// level-0 uploads of those textures) and draws the same triangles with the same textures the
// plainest way: one program, one vertex buffer refilled each frame, a texture bind and a blend
// change only where they change, one glDrawArrays per run of draws sharing them, and glFlush as the
// frame's end, then an uncounted glFinish (the host's headless present waits for its frame too). It also
// times the creation of the headless GL context, the GL half of the start-up baseline.
//
//   bench_gamequads CAPTURE_DIR [FRAMES [PICTURE]]
// With PICTURE the last frame is also read back and written there as a binary PPM (bottom row
// first, as GL reads it), to compare by eye with the game's own frame.
// Prints "context_ms <ms>", "raw_frame_ms <median ms>", "raw_gl_calls <per frame>", "draws <n>",
// "triangles <n>".
//
// QUARN_GAMEQUADS_STATE (words separated by commas; unset for the benchmark) adds parts of the
// game's own draw state, to tell what each costs the rasteriser: "depthstencil" (a packed 24/8
// depth-stencil buffer, cleared with the stencil), "depthtest" (less-or-equal, writes off),
// "colour" (an opaque white vertex colour multiplied in), "scissor" (the scissor test on over the
// whole target).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "bench/BenchGLSupport.h"
#include "gfx/gles20/GLDispatchTools.h"
#include "gfx/gles20/HeadlessGLContext.h"

namespace
{
struct Draw
{
    GLuint texture = 0;
    bool blend = false;
    GLenum src = GL_ONE, dst = GL_ZERO;
    int first = 0, count = 0;
};

const char kVertex[] = "attribute vec2 a_position;\nattribute vec2 a_uv;\nvarying mediump vec2 v_uv;\n"
                       "void main() { v_uv = a_uv; gl_Position = vec4(a_position, 0.0, 1.0); }\n";
const char kFragment[] = "uniform sampler2D u_texture;\nvarying mediump vec2 v_uv;\n"
                         "void main() { gl_FragColor = texture2D(u_texture, v_uv); }\n";
// The game's sprites: the texture times the vertex colour.
const char kColourVertex[] = "attribute vec2 a_position;\nattribute vec2 a_uv;\nattribute vec4 a_colour;\n"
                             "varying mediump vec2 v_uv;\nvarying lowp vec4 v_colour;\n"
                             "void main() { v_uv = a_uv; v_colour = a_colour; gl_Position = vec4(a_position, 0.0, 1.0); }\n";
const char kColourFragment[] = "uniform sampler2D u_texture;\nvarying mediump vec2 v_uv;\nvarying lowp vec4 v_colour;\n"
                               "void main() { gl_FragColor = texture2D(u_texture, v_uv) * v_colour; }\n";

struct GameState
{
    bool depthStencil = false, depthTest = false, colour = false, scissor = false;
};

GameState ReadGameState()
{
    GameState g;
    const char* words = std::getenv("QUARN_GAMEQUADS_STATE");
    std::stringstream list(words != nullptr ? words : "");
    for (std::string w; std::getline(list, w, ',');)
    {
        if (w == "depthstencil")
            g.depthStencil = true;
        else if (w == "depthtest")
            g.depthTest = true;
        else if (w == "colour")
            g.colour = true;
        else if (w == "scissor")
            g.scissor = true;
        else if (!w.empty())
            std::fprintf(stderr, "bench_gamequads: unknown state word '%s'\n", w.c_str());
    }
    return g;
}

double Ms(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

bool LoadTexture(const std::string& dir, GLuint capturedID, GLuint& texture)
{
    std::ifstream in(dir + "/tex-" + std::to_string(capturedID) + ".bin", std::ios::binary);
    int width = 0, height = 0;
    unsigned internalFormat = 0, format = 0, type = 0;
    size_t size = 0;
    std::string header;
    if (!std::getline(in, header) ||
        std::sscanf(header.c_str(), "%d %d %u %u %u %zu", &width, &height, &internalFormat, &format, &type, &size) != 6)
        return false;
    std::vector<unsigned char> bytes(size);
    in.read(reinterpret_cast<char*>(bytes.data()), (std::streamsize)size);
    gGL.GenTextures(1, &texture);
    gGL.BindTexture(GL_TEXTURE_2D, texture);
    gGL.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gGL.TexImage2D(GL_TEXTURE_2D, 0, (GLint)internalFormat, width, height, 0, format, type,
                   bytes.empty() ? nullptr : bytes.data());
    gGL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gGL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gGL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gGL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return true;
}
}

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf(stderr, "usage: bench_gamequads CAPTURE_DIR [FRAMES]\n");
        return 2;
    }
    const std::string dir = argv[1];
    const int frames = argc > 2 ? std::atoi(argv[2]) : 300;
    const GameState game = ReadGameState();

    std::ifstream in(dir + "/draws.txt");
    std::string line;
    int width = 0, height = 0;
    std::vector<Draw> draws;
    std::vector<float> vertices;
    while (std::getline(in, line))
    {
        std::istringstream words(line);
        std::string word;
        words >> word;
        if (word == "viewport")
            words >> width >> height;
        else if (word == "draw")
        {
            Draw d;
            int blend = 0;
            words >> d.texture >> blend >> d.src >> d.dst >> d.count;
            d.blend = blend != 0;
            d.first = (int)(vertices.size() / 4);
            for (int i = 0; i < d.count && std::getline(in, line); ++i)
            {
                float v[4] = {};
                std::sscanf(line.c_str(), "%f %f %f %f", &v[0], &v[1], &v[2], &v[3]);
                vertices.insert(vertices.end(), v, v + 4);
            }
            draws.push_back(d);
        }
    }
    if (draws.empty() || width <= 0 || height <= 0)
    {
        std::fprintf(stderr, "bench_gamequads: no captured frame in %s\n", dir.c_str());
        return 1;
    }

    const auto contextStart = std::chrono::steady_clock::now();
    HeadlessGLContext context;
    if (!context.Create(width, height))
    {
        std::fprintf(stderr, "bench_gamequads: no GL context (%s)\n", context.GetError());
        return 1;
    }
    const double contextMs = Ms(std::chrono::steady_clock::now() - contextStart);

    // The game draws into a renderbuffer of its own: so does this.
    GLuint framebuffer = 0, colour = 0, depth = 0;
    gGL.GenFramebuffers(1, &framebuffer);
    gGL.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    gGL.GenRenderbuffers(1, &colour);
    gGL.BindRenderbuffer(GL_RENDERBUFFER, colour);
    gGL.RenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8_OES, width, height);
    gGL.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
    gGL.GenRenderbuffers(1, &depth);
    gGL.BindRenderbuffer(GL_RENDERBUFFER, depth);
    gGL.RenderbufferStorage(GL_RENDERBUFFER, game.depthStencil ? GL_DEPTH24_STENCIL8_OES : GL_DEPTH_COMPONENT16, width,
                            height);
    gGL.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    if (game.depthStencil)
        gGL.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
    gGL.Viewport(0, 0, width, height);

    std::map<GLuint, GLuint> textures;
    for (Draw& d : draws)
    {
        if (d.texture != 0 && textures.find(d.texture) == textures.end())
        {
            GLuint t = 0;
            if (!LoadTexture(dir, d.texture, t))
                std::fprintf(stderr, "bench_gamequads: texture %u not captured; drawn untextured\n", d.texture);
            textures[d.texture] = t;
        }
        d.texture = d.texture != 0 ? textures[d.texture] : 0;
    }

    const GLuint program =
        game.colour ? BuildBenchProgram(kColourVertex, kColourFragment, {{0, "a_position"}, {1, "a_uv"}, {2, "a_colour"}})
                    : BuildBenchProgram(kVertex, kFragment, {{0, "a_position"}, {1, "a_uv"}});
    GLuint colourBuffer = 0;
    if (game.colour)
    {
        const std::vector<unsigned char> white(vertices.size(), 255);  // four bytes a vertex
        gGL.GenBuffers(1, &colourBuffer);
        gGL.BindBuffer(GL_ARRAY_BUFFER, colourBuffer);
        gGL.BufferData(GL_ARRAY_BUFFER, (GLsizeiptr)white.size(), white.data(), GL_STATIC_DRAW);
        gGL.EnableVertexAttribArray(2);
        gGL.VertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, 4, nullptr);
    }
    gGL.UseProgram(program);
    gGL.Uniform1i(gGL.GetUniformLocation(program, "u_texture"), 0);
    GLuint buffer = 0;
    gGL.GenBuffers(1, &buffer);
    gGL.BindBuffer(GL_ARRAY_BUFFER, buffer);
    const GLsizeiptr bytes = (GLsizeiptr)(vertices.size() * sizeof(float));
    gGL.BufferData(GL_ARRAY_BUFFER, bytes, nullptr, GL_DYNAMIC_DRAW);
    gGL.EnableVertexAttribArray(0);
    gGL.EnableVertexAttribArray(1);
    gGL.VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float), nullptr);
    gGL.VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float), reinterpret_cast<void*>(2 * sizeof(float)));
    gGL.Disable(GL_DEPTH_TEST);
    if (game.depthTest)
    {
        gGL.Enable(GL_DEPTH_TEST);
        gGL.DepthFunc(GL_LEQUAL);
        gGL.DepthMask(GL_FALSE);
    }
    if (game.scissor)
    {
        gGL.Enable(GL_SCISSOR_TEST);
        gGL.Scissor(0, 0, width, height);
    }
    gGL.ClearColor(0, 0, 0, 1);

    // Consecutive draws with the same texture and blend state become one glDrawArrays.
    std::vector<Draw> runs;
    for (const Draw& d : draws)
    {
        if (!runs.empty() && runs.back().texture == d.texture && runs.back().blend == d.blend &&
            runs.back().src == d.src && runs.back().dst == d.dst && runs.back().first + runs.back().count == d.first)
            runs.back().count += d.count;
        else
            runs.push_back(d);
    }

    std::vector<double> times;
    int callsPerFrame = 0;
    GLCallRecorder recorder(false);
    auto last = std::chrono::steady_clock::now();
    for (int f = 0; f < frames; ++f)
    {
        recorder.Reset();
        if (game.depthTest)
            gGL.DepthMask(GL_TRUE);
        gGL.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | (game.depthStencil ? GL_STENCIL_BUFFER_BIT : 0));
        if (game.depthTest)
            gGL.DepthMask(GL_FALSE);
        gGL.BufferSubData(GL_ARRAY_BUFFER, 0, bytes, vertices.data());
        GLuint boundTexture = ~0u;
        int blend = -1;
        GLenum src = 0, dst = 0;
        for (const Draw& r : runs)
        {
            if (r.texture != boundTexture)
                gGL.BindTexture(GL_TEXTURE_2D, boundTexture = r.texture);
            if ((int)r.blend != blend)
            {
                blend = r.blend;
                r.blend ? gGL.Enable(GL_BLEND) : gGL.Disable(GL_BLEND);
            }
            if (r.blend && (r.src != src || r.dst != dst))
                gGL.BlendFunc(src = r.src, dst = r.dst);
            gGL.DrawArrays(GL_TRIANGLES, r.first, r.count);
        }
        gGL.Flush();
        callsPerFrame = recorder.Total();
        // The whole frame, rasterisation included (the game's presents wait the same way here).
        gGL.Finish();
        const auto now = std::chrono::steady_clock::now();
        times.push_back(Ms(now - last));
        last = now;
    }
    gGL.Finish();
    if (argc > 3)
    {
        std::vector<unsigned char> pixels((size_t)width * (size_t)height * 4);
        gGL.ReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        if (std::FILE* f = std::fopen(argv[3], "wb"))
        {
            std::fprintf(f, "P6\n%d %d\n255\n", width, height);
            for (size_t i = 0; i < pixels.size(); i += 4)
                std::fwrite(&pixels[i], 1, 3, f);
            std::fclose(f);
        }
    }
    std::sort(times.begin(), times.end());
    std::printf("context_ms %.3f\nraw_frame_ms %.4f\nraw_gl_calls %d\ndraws %zu\nruns %zu\ntriangles %zu\n", contextMs,
                times[times.size() / 2], callsPerFrame, draws.size(), runs.size(), vertices.size() / 12);
    return 0;
}

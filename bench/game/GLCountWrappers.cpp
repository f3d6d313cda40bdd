// The wrapped GL entries of libquarn_glcount.so (see GLCountPreload.cpp): each counts its call,
// keeps the little state the replay capture needs, and calls the driver's entry.
#include <GLES2/gl2.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "bench/game/GLCountState.h"

namespace
{
template <typename F>
F Real(const char* name)
{
    static_assert(sizeof(F) == sizeof(void*));
    F f;
    void* p = GLCountRealEntry(name);
    std::memcpy(&f, &p, sizeof f);
    return f;
}
// The driver's entry as `real`, and the call counted (in total and for its entry).
#define QUARN_REAL(name)                                                 \
    static const auto real = Real<decltype(&::name)>(#name);              \
    static const int entry = GLCountEntryIndex(#name);                    \
    ++g_GLCountCalls;                                                     \
    ++g_GLCountPerEntry[entry]

long long NowNs()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (long long)t.tv_sec * 1000000000LL + t.tv_nsec;
}

// The presenting thread's own processor time.
long long ThreadCpuNs()
{
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return (long long)t.tv_sec * 1000000000LL + t.tv_nsec;
}

struct Attribute
{
    GLint size = 0;
    GLenum type = 0;
    GLsizei stride = 0;
    GLuint buffer = 0;
    const void* pointer = nullptr;
};

struct Upload
{
    GLsizei width = 0, height = 0;
    GLenum internalFormat = 0, format = 0, type = 0;
    std::vector<unsigned char> bytes;
};

struct State
{
    struct Present
    {
        long long ns;
        long calls;
        long long flushNs, threadNs;
    };
    std::vector<Present> presents;
    bool renderbufferAsked = false;
    long callsAtRenderbufferQuery = 0;  // g_GLCountCalls just after that query
    bool finishPresents = false;
    std::vector<long> entryCountsAtFrameStart;
    long lastCalls = 0;
    int captureFrame = 0;
    // The presents (counted from 1) whose thread time is read; empty: every present.
    std::vector<long> threadTimeAt;
    std::string outDir;
    std::FILE* draws = nullptr;

    GLuint arrayBuffer = 0, elementBuffer = 0, program = 0;
    int activeUnit = 0;
    GLuint unit0Texture = 0;
    std::map<GLuint, GLuint> textureOfUnit;
    std::map<GLuint, std::vector<unsigned char>> buffers;
    std::map<GLuint, GLint> mvpLocation;
    std::map<std::pair<GLuint, GLint>, std::vector<float>> matrices;
    std::map<GLuint, Upload> uploads;
    std::vector<GLuint> capturedTextures;
    Attribute attributes[4];
    bool blend = false;
    GLenum blendSrc = GL_ONE, blendDst = GL_ZERO;
    GLint viewport[4] = {0, 0, 0, 0};

    State()
    {
        const char* out = std::getenv("QUARN_GLCOUNT_OUT");
        outDir = out != nullptr ? out : ".";
        const char* capture = std::getenv("QUARN_GLCOUNT_CAPTURE");
        captureFrame = capture != nullptr ? std::atoi(capture) : 0;
        finishPresents = std::getenv("QUARN_GLCOUNT_FINISH") != nullptr;
        if (const char* at = std::getenv("QUARN_GLCOUNT_THREAD_TIME_AT"))
            for (char* end = nullptr;; at = end + 1)
            {
                const long n = std::strtol(at, &end, 10);
                if (end == at)
                    break;
                threadTimeAt.push_back(n);
                if (*end != ',')
                    break;
            }
        presents.reserve(1 << 16);
    }

    // Reading the thread's processor time is a system call (about a microsecond here), which the
    // programs the player is compared with make once a run: a harness that needs it at two presents
    // names them, and the others record -1.
    bool ReadsThreadTimeAt(long present) const
    {
        return threadTimeAt.empty() || std::find(threadTimeAt.begin(), threadTimeAt.end(), present) != threadTimeAt.end();
    }
    bool Capturing() const { return captureFrame > 0 && (int)presents.size() + 1 == captureFrame; }
    // Buffer contents, uploads and matrices are copied only in a run that captures a frame: a run
    // that only counts and times its presents adds no copy of the player's texture uploads or of
    // its batches' refills each frame, work the baselines it is compared with do not do.
    bool Shadowing() const { return captureFrame > 0; }

    ~State()
    {
        if (draws != nullptr)
            std::fclose(draws);
        if (std::FILE* f = std::fopen((outDir + "/frames.txt").c_str(), "w"))
        {
            if (!presents.empty())
                std::fprintf(f, "first_present_ns %lld\n", presents.front().ns);
            for (size_t i = 0; i < presents.size(); ++i)
                std::fprintf(f, "%zu %lld %ld %lld %lld\n", i + 1, presents[i].ns, presents[i].calls, presents[i].flushNs,
                             presents[i].threadNs);
            std::fclose(f);
        }
        for (GLuint id : capturedTextures)
        {
            const Upload& u = uploads[id];
            if (std::FILE* f = std::fopen((outDir + "/tex-" + std::to_string(id) + ".bin").c_str(), "wb"))
            {
                std::fprintf(f, "%d %d %u %u %u %zu\n", u.width, u.height, u.internalFormat, u.format, u.type,
                             u.bytes.size());
                std::fwrite(u.bytes.data(), 1, u.bytes.size(), f);
                std::fclose(f);
            }
        }
    }
};

State& S()
{
    static State state;
    return state;
}

size_t BytesPerPixel(GLenum format, GLenum type)
{
    if (type == GL_UNSIGNED_SHORT_4_4_4_4 || type == GL_UNSIGNED_SHORT_5_5_5_1 || type == GL_UNSIGNED_SHORT_5_6_5)
        return 2;
    switch (format)
    {
    case GL_RGBA: return 4;
    case GL_RGB: return 3;
    case GL_LUMINANCE_ALPHA: return 2;
    default: return 1;
    }
}

const unsigned char* AttributeBytes(const Attribute& a)
{
    if (a.buffer == 0)
        return static_cast<const unsigned char*>(a.pointer);
    auto it = S().buffers.find(a.buffer);
    if (it == S().buffers.end())
        return nullptr;
    return it->second.data() + reinterpret_cast<size_t>(a.pointer);
}

// One vertex of a captured draw in normalised device coordinates, with its first uv.
void WriteVertex(std::FILE* f, unsigned index, const float* mvp)
{
    State& s = S();
    float v[4] = {0, 0, 0, 1}, uv[2] = {0, 0};
    const Attribute& pa = s.attributes[0];
    if (const unsigned char* p = AttributeBytes(pa); p != nullptr && pa.type == GL_FLOAT)
    {
        const size_t stride = pa.stride != 0 ? (size_t)pa.stride : sizeof(float) * (size_t)pa.size;
        std::memcpy(v, p + stride * index, sizeof(float) * (size_t)pa.size);
    }
    const Attribute& ta = s.attributes[3];
    if (const unsigned char* p = AttributeBytes(ta); p != nullptr && ta.type == GL_FLOAT && ta.size >= 2)
    {
        const size_t stride = ta.stride != 0 ? (size_t)ta.stride : sizeof(float) * (size_t)ta.size;
        std::memcpy(uv, p + stride * index, sizeof uv);
    }
    float c[4];
    for (int r = 0; r < 4; ++r)
        c[r] = mvp[r] * v[0] + mvp[4 + r] * v[1] + mvp[8 + r] * v[2] + mvp[12 + r] * v[3];
    const float w = c[3] != 0.0f ? c[3] : 1.0f;
    std::fprintf(f, "%g %g %g %g\n", c[0] / w, c[1] / w, uv[0], uv[1]);
}

void CaptureDraw(GLsizei count, GLenum indexType, const void* indices, GLint first)
{
    State& s = S();
    if (s.draws == nullptr)
    {
        s.draws = std::fopen((s.outDir + "/draws.txt").c_str(), "w");
        if (s.draws == nullptr)
            return;
        std::fprintf(s.draws, "viewport %d %d\n", s.viewport[2], s.viewport[3]);
    }
    static const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const float* mvp = kIdentity;
    if (auto loc = s.mvpLocation.find(s.program); loc != s.mvpLocation.end())
        if (auto m = s.matrices.find({s.program, loc->second}); m != s.matrices.end())
            mvp = m->second.data();
    const GLuint texture = s.textureOfUnit[0];
    std::fprintf(s.draws, "draw %u %d %u %u %d\n", texture, s.blend ? 1 : 0, s.blendSrc, s.blendDst, (int)count);
    bool known = false;
    for (GLuint t : s.capturedTextures)
        known = known || t == texture;
    if (!known && texture != 0)
        s.capturedTextures.push_back(texture);
    const unsigned char* indexBytes = static_cast<const unsigned char*>(indices);
    if (indices != nullptr || s.elementBuffer != 0)
        if (s.elementBuffer != 0)
        {
            auto it = s.buffers.find(s.elementBuffer);
            indexBytes = it != s.buffers.end() ? it->second.data() + reinterpret_cast<size_t>(indices) : nullptr;
        }
    for (GLsizei i = 0; i < count; ++i)
    {
        unsigned index = (unsigned)(first + i);
        if (indexType == GL_UNSIGNED_SHORT && indexBytes != nullptr)
        {
            unsigned short v;
            std::memcpy(&v, indexBytes + 2 * (size_t)i, 2);
            index = v;
        }
        WriteVertex(s.draws, index, mvp);
    }
}
}

// The host's hand-over ends in glFlush, or headless in glFinish (the present waits for its frame
// there); either as the very next call after glGetIntegerv(GL_RENDERBUFFER_BINDING) is a present.
// A finish with other calls between is not: the shell finishes rendering while it sets up the
// surface, after a renderbuffer's storage asked for its binding and before the first frame.
static void HandOver(void (*real)(), bool finishes)
{
    State& s = S();
    const bool present = s.renderbufferAsked && g_GLCountCalls == s.callsAtRenderbufferQuery + 1;
    const long long flushNs = present ? NowNs() : 0;
    const long long threadNs = !present ? 0 : s.ReadsThreadTimeAt((long)s.presents.size() + 1) ? ThreadCpuNs() : -1;
    real();
    if (present)
    {
        s.renderbufferAsked = false;
        // Waiting for the frame's rasterisation makes the time between presents the frame's whole
        // cost (llvmpipe otherwise overlaps it with the next frame); not counted as a call.
        if (s.finishPresents && !finishes)
        {
            static const auto finish = Real<decltype(&::glFinish)>("glFinish");
            finish();
        }
        s.presents.push_back({NowNs(), g_GLCountCalls - s.lastCalls, flushNs, threadNs});
        s.lastCalls = g_GLCountCalls;
        // The captured frame's calls per entry, and the counts at its start for the next one.
        const int n = GLCountEntryCount();
        s.entryCountsAtFrameStart.resize((size_t)n, 0);
        if ((int)s.presents.size() == s.captureFrame)
            if (std::FILE* f = std::fopen((s.outDir + "/calls.txt").c_str(), "w"))
            {
                for (int i = 0; i < n; ++i)
                    if (g_GLCountPerEntry[i] != s.entryCountsAtFrameStart[i])
                        std::fprintf(f, "%ld %s\n", g_GLCountPerEntry[i] - s.entryCountsAtFrameStart[i], GLCountEntryName(i));
                std::fclose(f);
            }
        if ((int)s.presents.size() + 1 == s.captureFrame)
            s.entryCountsAtFrameStart.assign(g_GLCountPerEntry, g_GLCountPerEntry + n);
    }
}

extern "C" {

void glFlush()
{
    QUARN_REAL(glFlush);
    HandOver(real, false);
}

void glFinish()
{
    QUARN_REAL(glFinish);
    HandOver(real, true);
}

void glGetIntegerv(GLenum pname, GLint* data)
{
    QUARN_REAL(glGetIntegerv);
    real(pname, data);
    State& s = S();
    s.renderbufferAsked = pname == GL_RENDERBUFFER_BINDING;
    s.callsAtRenderbufferQuery = g_GLCountCalls;
}

void glViewport(GLint x, GLint y, GLsizei width, GLsizei height)
{
    QUARN_REAL(glViewport);
    real(x, y, width, height);
    GLint* v = S().viewport;
    v[0] = x, v[1] = y, v[2] = width, v[3] = height;
}

void glBindBuffer(GLenum target, GLuint buffer)
{
    QUARN_REAL(glBindBuffer);
    real(target, buffer);
    (target == GL_ARRAY_BUFFER ? S().arrayBuffer : S().elementBuffer) = buffer;
}

void glBufferData(GLenum target, GLsizeiptr size, const void* data, GLenum usage)
{
    QUARN_REAL(glBufferData);
    real(target, size, data, usage);
    if (!S().Shadowing())
        return;
    std::vector<unsigned char>& b = S().buffers[target == GL_ARRAY_BUFFER ? S().arrayBuffer : S().elementBuffer];
    b.assign((size_t)size, 0);
    if (data != nullptr)
        std::memcpy(b.data(), data, (size_t)size);
}

void glBufferSubData(GLenum target, GLintptr offset, GLsizeiptr size, const void* data)
{
    QUARN_REAL(glBufferSubData);
    real(target, offset, size, data);
    if (!S().Shadowing())
        return;
    std::vector<unsigned char>& b = S().buffers[target == GL_ARRAY_BUFFER ? S().arrayBuffer : S().elementBuffer];
    if (b.size() < (size_t)(offset + size))
        b.resize((size_t)(offset + size));
    std::memcpy(b.data() + offset, data, (size_t)size);
}

void glUseProgram(GLuint program)
{
    QUARN_REAL(glUseProgram);
    real(program);
    S().program = program;
}

GLint glGetUniformLocation(GLuint program, const GLchar* name)
{
    QUARN_REAL(glGetUniformLocation);
    const GLint location = real(program, name);
    if (std::strcmp(name, "glstate_matrix_mvp") == 0)
        S().mvpLocation[program] = location;
    return location;
}

void glUniformMatrix4fv(GLint location, GLsizei count, GLboolean transpose, const GLfloat* value)
{
    QUARN_REAL(glUniformMatrix4fv);
    real(location, count, transpose, value);
    State& s = S();
    if (!s.Shadowing())
        return;
    if (auto it = s.mvpLocation.find(s.program); it != s.mvpLocation.end() && it->second == location)
        s.matrices[{s.program, location}].assign(value, value + 16);
}

void glActiveTexture(GLenum texture)
{
    QUARN_REAL(glActiveTexture);
    real(texture);
    S().activeUnit = (int)(texture - GL_TEXTURE0);
}

void glBindTexture(GLenum target, GLuint texture)
{
    QUARN_REAL(glBindTexture);
    real(target, texture);
    if (target == GL_TEXTURE_2D)
        S().textureOfUnit[(GLuint)S().activeUnit] = texture;
}

void glTexImage2D(GLenum target, GLint level, GLint internalFormat, GLsizei width, GLsizei height, GLint border,
                  GLenum format, GLenum type, const void* pixels)
{
    QUARN_REAL(glTexImage2D);
    real(target, level, internalFormat, width, height, border, format, type, pixels);
    State& s = S();
    if (!s.Shadowing() || target != GL_TEXTURE_2D || level != 0)
        return;
    Upload& u = s.uploads[s.textureOfUnit[(GLuint)s.activeUnit]];
    u.width = width, u.height = height, u.internalFormat = (GLenum)internalFormat, u.format = format, u.type = type;
    u.bytes.clear();
    if (pixels != nullptr)
    {
        const size_t n = BytesPerPixel(format, type) * (size_t)width * (size_t)height;
        u.bytes.assign(static_cast<const unsigned char*>(pixels), static_cast<const unsigned char*>(pixels) + n);
    }
}

void glVertexAttribPointer(GLuint index, GLint size, GLenum type, GLboolean normalized, GLsizei stride,
                           const void* pointer)
{
    QUARN_REAL(glVertexAttribPointer);
    real(index, size, type, normalized, stride, pointer);
    if (index < 4)
        S().attributes[index] = Attribute{size, type, stride, S().arrayBuffer, pointer};
}

void glDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices)
{
    QUARN_REAL(glDrawElements);
    if (S().Capturing() && mode == GL_TRIANGLES)
        CaptureDraw(count, type, indices, 0);
    real(mode, count, type, indices);
}

void glDrawArrays(GLenum mode, GLint first, GLsizei count)
{
    QUARN_REAL(glDrawArrays);
    if (S().Capturing() && mode == GL_TRIANGLES)
        CaptureDraw(count, 0, nullptr, first);
    real(mode, first, count);
}

void glEnable(GLenum cap)
{
    QUARN_REAL(glEnable);
    real(cap);
    if (cap == GL_BLEND)
        S().blend = true;
}

void glDisable(GLenum cap)
{
    QUARN_REAL(glDisable);
    real(cap);
    if (cap == GL_BLEND)
        S().blend = false;
}

void glBlendFunc(GLenum src, GLenum dst)
{
    QUARN_REAL(glBlendFunc);
    real(src, dst);
    S().blendSrc = src, S().blendDst = dst;
}

void glBlendFuncSeparate(GLenum src, GLenum dst, GLenum srcAlpha, GLenum dstAlpha)
{
    QUARN_REAL(glBlendFuncSeparate);
    real(src, dst, srcAlpha, dstAlpha);
    S().blendSrc = src, S().blendDst = dst;
}
}

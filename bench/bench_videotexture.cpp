// A 640 × 480 video frame to the GPU: the video texture's UploadFrame (edge column and row
// repeated, one sub-rectangle upload of the 641 × 481 padded image into its 1024 × 512 texture on a
// device without non-power-of-two support) against a bare glTexSubImage2D of the same bytes (RGBA,
// no conversion); and the texture cache's frame texture (a pixel buffer turned upright and made
// into a texture by one upload) against the upload path's row-by-row sub-uploads. Each iteration
// ends with glFinish, so the GPU's share is measured too.
#include <benchmark/benchmark.h>

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <cstring>
#include <new>
#include <vector>

#include "bench/BenchEngineSupport.h"
#include "core/Object.h"
#include "foundation/Memory.h"
#include "gfx/gles20/GraphicsCaps.h"
#include "textures/BaseVideoTexture.h"
#include "platform/host/HostPixelBuffer.h"
#include "platform/app/HostTextureCache.h"

namespace
{
class BenchVideoTexture : public BaseVideoTexture
{
public:
    BenchVideoTexture() : BaseVideoTexture(kMemTexture, kCreateObjectDefault) {}
    void Update() override {}
};

BenchVideoTexture* NewVideoTexture(int width, int height)
{
    void* memory = AllocateForNewWithLabel(sizeof(BenchVideoTexture), kMemTexture, true, 16, __FILE__, __LINE__);
    BenchVideoTexture* texture = new (memory) BenchVideoTexture();
    Object::AllocateInstanceIDAndRegister(texture);
    gGraphicsCaps.npot = 0;
    texture->InitVideoMemory(width, height);
    for (int i = 0; i < texture->GetBufferWidth() * texture->GetBufferHeight(); ++i)
        texture->GetImageBuffer()[i] = 0xff8040ffu ^ (UInt32)i;
    return texture;
}

void BM_UploadFrame640x480(benchmark::State& state)
{
    StartHeadlessEngineOnce();
    BenchVideoTexture* texture = NewVideoTexture(640, 480);
    for (auto _ : state)
    {
        texture->UploadFrame();
        glFinish();
    }
    DeleteObject(texture);
    state.SetBytesProcessed(state.iterations() * 641 * 481 * 4);
}
BENCHMARK(BM_UploadFrame640x480)->Unit(benchmark::kMicrosecond);

void BM_BareTexSubImage641x481(benchmark::State& state)
{
    StartHeadlessEngineOnce();
    std::vector<UInt8> pixels((size_t)641 * 481 * 4, 0x80);
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1024, 512, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (auto _ : state)
    {
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 641, 481, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        glFinish();
    }
    glDeleteTextures(1, &name);
    state.SetBytesProcessed(state.iterations() * 641 * 481 * 4);
}
BENCHMARK(BM_BareTexSubImage641x481)->Unit(benchmark::kMicrosecond);

HostPixelBuffer* CameraFrame()
{
    HostPixelBuffer* frame = HostPixelBuffer::Create(640, 480);
    frame->LockBaseAddress();
    for (int y = 0; y < 480; ++y)
        std::memset(frame->Row(y), y & 255, 640 * 4);
    frame->UnlockBaseAddress();
    return frame;
}

void BM_CacheTexturePerFrame640x480(benchmark::State& state)
{
    StartHeadlessEngineOnce();
    HostPixelBufferRef frame(CameraFrame());
    HostTextureCache* cache = HostTextureCache::Create(nullptr, nullptr);
    HostCacheTexture* texture = nullptr;
    for (auto _ : state)
    {
        if (texture != nullptr)
        {
            texture->Release();
            cache->Flush();
        }
        texture = cache->CreateTextureFromImage(frame.Get(), GL_TEXTURE_2D, GL_RGBA, 640, 480, GL_BGRA_EXT,
                                                GL_UNSIGNED_BYTE, 0, nullptr);
        glFinish();
    }
    if (texture != nullptr)
        texture->Release();
    delete cache;
    state.SetBytesProcessed(state.iterations() * 640 * 480 * 4);
}
BENCHMARK(BM_CacheTexturePerFrame640x480)->Unit(benchmark::kMicrosecond);

// The upload path of sampling: the padded rows one sub-upload each, into one of two textures.
void BM_UploadPathPerFrame640x480(benchmark::State& state)
{
    StartHeadlessEngineOnce();
    HostPixelBufferRef frame(CameraFrame());
    GLuint names[2];
    glGenTextures(2, names);
    int next = 0;
    for (auto _ : state)
    {
        glBindTexture(GL_TEXTURE_2D, names[next]);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 640, 480, 0, GL_BGRA_EXT, GL_UNSIGNED_BYTE, nullptr);
        const UInt8* base = frame->LockBaseAddress();
        for (int y = 0; y < 480; ++y)
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, y, 640, 1, GL_BGRA_EXT, GL_UNSIGNED_BYTE,
                            base + (size_t)(479 - y) * frame->BytesPerRow());
        frame->UnlockBaseAddress();
        glFinish();
        next ^= 1;
    }
    glDeleteTextures(2, names);
    state.SetBytesProcessed(state.iterations() * 640 * 480 * 4);
}
BENCHMARK(BM_UploadPathPerFrame640x480)->Unit(benchmark::kMicrosecond);
}  // namespace

BENCHMARK_MAIN();

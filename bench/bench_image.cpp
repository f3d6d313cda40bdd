// The hot pixel kernels of texture upload against their baselines, one run:
//   Memcpy              copying the destination's bytes (the floor of any conversion);
//   ARGB32ToRGBA32      the default upload conversion (generic masked row function, 4 -> 4 bytes);
//   RGB565ToRGBA32      the generic masked path widening 2 -> 4 bytes;
//   RGB565ToARGB8888    the same widening through the specialised row function;
//   PVRTC4Decode512     one 512 × 512 four-bit PVRTC level decoded on the CPU;
//   UploadTexture2D     the device's 1024 × 1024 ARGB32 upload (conversion included) against
//   RawTexImage2D       glTexImage2D of the already converted RGBA32 bytes (llvmpipe, headless).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "gfx/gles20/GfxDeviceGLES20.h"
#include "gfx/gles20/HeadlessGLContext.h"
#include "gfx/image/Blitter.h"
#include "gfx/image/CompressedTextureDecoder.h"
#include "gfx/image/ImageBuffer.h"

namespace
{
const int kSize = 1024;

// Repeatable bytes with no random source. The odd factor 131 steps through all 256 values in each
// run of 256 bytes, and the shift adds one more every 1,024 bytes, so byte 0 is 0 and byte 1,024
// is 1. Rows of a large image therefore differ.
std::vector<UInt8> Pattern(size_t bytes)
{
    std::vector<UInt8> v(bytes);
    for (size_t i = 0; i < bytes; ++i)
        v[i] = (UInt8)(i * 131 + (i >> 10));
    return v;
}

void Memcpy(benchmark::State& state)
{
    const std::vector<UInt8> src = Pattern((size_t)kSize * kSize * 4);
    std::vector<UInt8> dst(src.size());
    for (auto _ : state)
    {
        std::memcpy(dst.data(), src.data(), src.size());
        // Makes the compiler treat the written memory as observed, so the copy is not dropped as a
        // dead store.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)src.size());
}
BENCHMARK(Memcpy)->Unit(benchmark::kMicrosecond);

// The destination format comes first, then the source, as in BlitImage. Buffer sizes and row
// strides are both derived from the formats, so another pair of formats needs no other change.
void Convert(benchmark::State& state, int dstFormat, int srcFormat)
{
    const std::vector<UInt8> src = Pattern((size_t)CalculateImageSize(kSize, kSize, srcFormat));
    std::vector<UInt8> dst((size_t)CalculateImageSize(kSize, kSize, dstFormat));
    const ImageView d(kSize, kSize, CalculateRowBytes(kSize, dstFormat), dstFormat, dst.data());
    // The cast is needed because the view is built from a non-const pointer. This view is only
    // passed as the source of the blit.
    const ImageView s(kSize, kSize, CalculateRowBytes(kSize, srcFormat), srcFormat, const_cast<UInt8*>(src.data()));
    for (auto _ : state)
    {
        BlitImage(d, s, kBlitCopy);
        benchmark::ClobberMemory();
    }
    // Counts destination bytes, not source bytes. RGB565 input is half the size of its output, yet
    // its rate still compares with Memcpy, which writes the same 4 MiB.
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)dst.size());
}
void ARGB32ToRGBA32(benchmark::State& state)
{
    Convert(state, kTexFormatRGBA32, kTexFormatARGB32);
}
void RGB565ToRGBA32(benchmark::State& state)
{
    Convert(state, kTexFormatRGBA32, kTexFormatRGB565);
}
void RGB565ToARGB8888(benchmark::State& state)
{
    // The destination constant is BGRA32, although the benchmark's name says ARGB8888.
    Convert(state, kTexFormatBGRA32, kTexFormatRGB565);
}
BENCHMARK(ARGB32ToRGBA32)->Unit(benchmark::kMicrosecond);
BENCHMARK(RGB565ToRGBA32)->Unit(benchmark::kMicrosecond);
BENCHMARK(RGB565ToARGB8888)->Unit(benchmark::kMicrosecond);

void PVRTC4Decode512(benchmark::State& state)
{
    // At four bits per pixel the level takes 512 * 512 / 2 = 131,072 bytes and decodes to 1 MiB of
    // RGBA.
    const std::vector<UInt8> blocks = Pattern(PVRTCLevelBytes(kTexFormatPVRTC4_RGBA, 512, 512));
    std::vector<UInt8> rgba(512 * 512 * 4);
    for (auto _ : state)
    {
        DecompressTextureLevel(kTexFormatPVRTC4_RGBA, 512, 512, blocks.data(), blocks.size(), 512, 512, rgba.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(PVRTC4Decode512)->Unit(benchmark::kMillisecond);

// Holds the context and the device for the two GL benchmarks. If the context cannot be created, ok
// stays false and device stays null, so callers must test ok first.
struct GLSetup
{
    HeadlessGLContext context;
    GfxDeviceGLES20* device = nullptr;
    bool ok = false;
    GLSetup()
    {
        if (!context.Create(16, 16))
        {
            std::fprintf(stderr, "bench_image: no GL context (%s)\n", context.GetError());
            return;
        }
        device = CreateGfxDeviceGLES20();
        SetGfxDevice(device);
        ok = true;
    }
};

// Built on first use, so the CPU benchmarks need no GL context. A failed set-up is kept and not
// tried again.
GLSetup& GL()
{
    static GLSetup setup;
    return setup;
}

void UploadTexture2D(benchmark::State& state)
{
    GLSetup& gl = GL();
    if (!gl.ok)
    {
        state.SkipWithError("no GL context");
        return;
    }
    std::vector<UInt8> argb = Pattern((size_t)kSize * kSize * 4);
    const TextureID texture = gl.device->CreateTextureID();
    for (auto _ : state)
    {
        gl.device->UploadTexture2D(texture, kTexDim2D, argb.data(), kSize, kSize, kTexFormatARGB32, 1, 0, 0);
        // Waits for GL inside the timed loop, so that an iteration covers the finished upload and
        // not just the queued call.
        gGL.Finish();
    }
    gl.device->DeleteTexture(texture);
}
BENCHMARK(UploadTexture2D)->Unit(benchmark::kMillisecond);

void RawTexImage2D(benchmark::State& state)
{
    GLSetup& gl = GL();
    if (!gl.ok)
    {
        state.SkipWithError("no GL context");
        return;
    }
    // The pattern stands in for converted pixels. Only the size matters here, and it equals that
    // of the ARGB32 source in UploadTexture2D.
    const std::vector<UInt8> rgba = Pattern((size_t)kSize * kSize * 4);
    GLuint name = 0;
    gGL.GenTextures(1, &name);
    gGL.BindTexture(GL_TEXTURE_2D, name);
    // Rows are 1,024 * 4 = 4,096 bytes, a multiple of every unpack alignment GL allows, so this
    // value does not change how the rows are read.
    gGL.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (auto _ : state)
    {
        gGL.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kSize, kSize, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        gGL.Finish();
    }
    gGL.DeleteTextures(1, &name);
    // The calls above went past the device and changed the texture binding and unpack state.
    // Dropping its shadow state keeps later device calls from skipping a call on stale knowledge.
    gl.device->InvalidateState();
}
BENCHMARK(RawTexImage2D)->Unit(benchmark::kMillisecond);
}

BENCHMARK_MAIN();

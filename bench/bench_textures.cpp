// PNG decoding into a texture and PNG encoding of a texture image, each against the library's own
// fastest path on the same bytes: libpng's simplified reader for decoding, zlib's compress2 at
// level 1 (the level the encoder uses) for encoding.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include <png.h>
#include <zlib.h>

#include "bench/BenchEngineSupport.h"
#include "core/Object.h"
#include "foundation/Log.h"
#include "gfx/gles20/GfxDeviceGLES20.h"
#include "gfx/gles20/HeadlessGLContext.h"
#include "gfx/image/ImageBuffer.h"
#include "textures/ImageCodecs.h"
#include "textures/Texture2D.h"

namespace
{
// A picture with smooth gradients and some texture, as game art has.
std::vector<UInt8> MakePixels(int width, int height)
{
    std::vector<UInt8> pixels((size_t)width * height * 4);
    uint32_t seed = 12345;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            seed = seed * 1664525u + 1013904223u;
            UInt8* p = &pixels[((size_t)y * width + x) * 4];
            p[0] = (UInt8)(x * 255 / width);
            p[1] = (UInt8)(y * 255 / height);
            p[2] = (UInt8)(((x ^ y) & 0xF0) | (seed >> 28));
            p[3] = 255;
        }
    return pixels;
}

std::vector<UInt8> EncodedPNG(int width, int height)
{
    std::vector<UInt8> pixels = MakePixels(width, height);
    dynamic_array<UInt8> out(kMemDynamicArray);
    EncodeImageToPNG(ImageView(width, height, width * 4, kTexFormatRGBA32, pixels.data()), out);
    return std::vector<UInt8>(out.begin(), out.end());
}

void BM_DecodePNGIntoTexture(benchmark::State& state)
{
    StartHeadlessEngineOnce();
    const std::vector<UInt8> png = EncodedPNG(1024, 1024);
    Texture2D* texture = CreateTexture2D();
    for (auto _ : state)
        benchmark::DoNotOptimize(DecodePNGIntoTexture(*texture, png.data(), png.size()));
    DeleteObject(texture);
    state.SetBytesProcessed(state.iterations() * 1024 * 1024 * 4);
}
BENCHMARK(BM_DecodePNGIntoTexture)->Unit(benchmark::kMillisecond);

void BM_DecodePNGSimplifiedAPI(benchmark::State& state)
{
    const std::vector<UInt8> png = EncodedPNG(1024, 1024);
    std::vector<UInt8> pixels(1024 * 1024 * 4);
    for (auto _ : state)
    {
        png_image image;
        memset(&image, 0, sizeof(image));
        image.version = PNG_IMAGE_VERSION;
        png_image_begin_read_from_memory(&image, png.data(), png.size());
        image.format = PNG_FORMAT_ARGB;
        png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr);
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetBytesProcessed(state.iterations() * 1024 * 1024 * 4);
}
BENCHMARK(BM_DecodePNGSimplifiedAPI)->Unit(benchmark::kMillisecond);

void BM_EncodeImageToPNG(benchmark::State& state)
{
    const std::vector<UInt8> pixels = MakePixels(1136, 640);
    const ImageView view(1136, 640, 1136 * 4, kTexFormatRGBA32, (void*)pixels.data());
    for (auto _ : state)
    {
        dynamic_array<UInt8> out(kMemDynamicArray);
        benchmark::DoNotOptimize(EncodeImageToPNG(view, out));
    }
    state.SetBytesProcessed(state.iterations() * 1136 * 640 * 4);
}
BENCHMARK(BM_EncodeImageToPNG)->Unit(benchmark::kMillisecond);

void BM_Compress2Level1(benchmark::State& state)
{
    // The same rows with the filter byte in front of each, as the PNG stream carries them.
    const std::vector<UInt8> pixels = MakePixels(1136, 640);
    std::vector<UInt8> rows;
    for (int y = 0; y < 640; ++y)
    {
        rows.push_back(0);
        rows.insert(rows.end(), pixels.begin() + (size_t)y * 1136 * 4, pixels.begin() + (size_t)(y + 1) * 1136 * 4);
    }
    std::vector<UInt8> out(compressBound(rows.size()));
    for (auto _ : state)
    {
        uLongf length = out.size();
        benchmark::DoNotOptimize(compress2(out.data(), &length, rows.data(), rows.size(), 1));
    }
    state.SetBytesProcessed(state.iterations() * 1136 * 640 * 4);
}
BENCHMARK(BM_Compress2Level1)->Unit(benchmark::kMillisecond);
}

BENCHMARK_MAIN();

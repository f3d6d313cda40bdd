// A 32 x 32 sprite's outline and mesh traced from a 2048 x 2048 atlas, against the same sprite
// traced from a texture of its own: only the rect's rows are read, so the goal is within 2x.
#include <benchmark/benchmark.h>

#include "bench/BenchEngineSupport.h"
#include "core/Object.h"
#include "gfx/image/TextureFormat.h"
#include "textures/SpriteOutline.h"
#include "textures/Texture2D.h"

#include <vector>

namespace
{
    // A readable RGBA32 texture with an opaque disc of radius 12 centred on the 32 x 32 block at (x0, y0).
    Texture2D* MakeTexture(int size, int x0, int y0)
    {
        Texture2D* texture = CreateTexture2D();
        texture->InitTexture(size, size, kTexFormatRGBA32, 0);
        UInt8* data = texture->GetRawImageData();
        for (int y = 0; y < 32; y++)
            for (int x = 0; x < 32; x++)
            {
                float dx = x + 0.5f - 16, dy = y + 0.5f - 16;
                data[(size_t(y0 + y) * size + x0 + x) * 4 + 3] = dx * dx + dy * dy <= 144 ? 255 : 0;
            }
        return texture;
    }

    void Trace(benchmark::State& state, int size, int x0, int y0)
    {
        StartHeadlessEngineOnce();
        Texture2D* texture = MakeTexture(size, x0, y0);
        PPtr<Texture2D> ref(texture);
        std::vector<SpriteMeshVertex> vertices;
        std::vector<uint16_t> indices;
        Polygon2D paths;
        for (auto _ : state)
        {
            SpriteContourMesher::Run(ref, 100, Rectf(float(x0), float(y0), 32, 32), Vector2f(0, 0), 0.25f, 200, true, 0, 1, &paths,
                                     &vertices, &indices, nullptr);
            benchmark::DoNotOptimize(indices.data());
        }
        DeleteObject(texture);
    }

    void BM_TraceSpriteInAtlas(benchmark::State& state) { Trace(state, 2048, 1000, 1000); }
    void BM_TraceSpriteOwnTexture(benchmark::State& state) { Trace(state, 32, 0, 0); }
}

BENCHMARK(BM_TraceSpriteInAtlas)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TraceSpriteOwnTexture)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();

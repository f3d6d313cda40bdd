// A 20 MB container download through the web stream (chunk queue, decoding thread, blocks,
// directory and CRC) against liblzma alone decoding the same payload into a scratch buffer.
#include <benchmark/benchmark.h>

#include <lzma.h>

#include <vector>

#include "foundation/WebStream.h"
#include "foundation/tests/WebContainerBuilder.h"

namespace
{
struct Fixture
{
    std::vector<webtest::PackedFile> files;
    std::string container;
    size_t payloadAt = 0;
    uint32_t crc = 0;
    Fixture()
    {
        for (int i = 0; i < 20; ++i)
            files.push_back({"file" + std::to_string(i), webtest::Filler(1000000, (uint32_t)i + 1)});
        container = webtest::BuildContainer(files);
        WebStreamHeader header;
        ParseWebStreamHeader(header, (const uint8_t*)container.data(),
                             (const uint8_t*)container.data() + container.size());
        payloadAt = header.headerSize;
        crc = webtest::FilesCrc(files);
    }
};
const Fixture& GetFixture()
{
    static Fixture* fixture = new Fixture();
    return *fixture;
}

void BM_WebStreamContainer20MB(benchmark::State& state)
{
    const Fixture& f = GetFixture();
    for (auto _ : state)
    {
        WebStream* stream = new WebStream("", 0, f.crc);
        stream->Retain();
        const uint8_t* bytes = (const uint8_t*)f.container.data();
        for (size_t at = 0; at < f.container.size(); at += kWebStreamChunkSize)
        {
            const size_t n = std::min<size_t>(kWebStreamChunkSize, f.container.size() - at);
            stream->FeedData(bytes + at, (uint32_t)n, at + n == f.container.size());
        }
        stream->WaitForDecodeThread();
        if (stream->HasError() || stream->GetLevelsComplete() != (int)f.files.size())
            state.SkipWithError("container not read");
        stream->Release();
    }
    state.SetBytesProcessed((int64_t)state.iterations() * 20000000);
}
BENCHMARK(BM_WebStreamContainer20MB)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LiblzmaAlone20MB(benchmark::State& state)
{
    const Fixture& f = GetFixture();
    const uint8_t* lzma = (const uint8_t*)f.container.data() + f.payloadAt;
    std::vector<uint8_t> out(262144);
    const size_t total = webtest::BuildPayload(f.files).size();
    for (auto _ : state)
    {
        lzma_filter filters[2] = {{LZMA_FILTER_LZMA1, nullptr}, {LZMA_VLI_UNKNOWN, nullptr}};
        if (lzma_properties_decode(&filters[0], nullptr, lzma, 5) != LZMA_OK)
        {
            state.SkipWithError("the container's LZMA properties do not decode");
            break;
        }
        lzma_stream stream = LZMA_STREAM_INIT;
        const lzma_ret started = lzma_raw_decoder(&stream, filters);
        free(filters[0].options);
        if (started != LZMA_OK)
        {
            lzma_end(&stream);
            state.SkipWithError("the LZMA decoder does not start");
            break;
        }
        stream.next_in = lzma + 13;
        stream.avail_in = f.container.size() - f.payloadAt - 13;
        size_t produced = 0;
        while (produced < total)
        {
            stream.next_out = out.data();
            stream.avail_out = std::min(out.size(), total - produced);
            const size_t before = stream.avail_out;
            if (lzma_code(&stream, LZMA_RUN) != LZMA_OK)
                break;
            produced += before - stream.avail_out;
            benchmark::DoNotOptimize(out.data());
        }
        lzma_end(&stream);
    }
    state.SetBytesProcessed((int64_t)state.iterations() * 20000000);
}
BENCHMARK(BM_LiblzmaAlone20MB)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK_MAIN();

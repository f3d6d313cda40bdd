#pragma once

#include <lzma.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

// Builds web-stream containers for tests, benchmarks and fuzz seeds (the engine only reads them).
namespace webtest
{
struct PackedFile
{
    std::string name;
    std::string data;
};

inline void PutWord(std::string& out, uint32_t value)
{
    out.push_back((char)(value >> 24));
    out.push_back((char)(value >> 16));
    out.push_back((char)(value >> 8));
    out.push_back((char)value);
}

inline void PutText(std::string& out, const std::string& text)
{
    out += text;
    out.push_back('\0');
}

// The directory followed by the files' bytes.
inline std::string BuildPayload(const std::vector<PackedFile>& files)
{
    uint32_t directorySize = 4;
    for (const PackedFile& file : files)
        directorySize += (uint32_t)file.name.size() + 1 + 8;
    std::string payload;
    PutWord(payload, (uint32_t)files.size());
    uint32_t offset = directorySize;
    for (const PackedFile& file : files)
    {
        PutText(payload, file.name);
        PutWord(payload, offset);
        PutWord(payload, (uint32_t)file.data.size());
        offset += (uint32_t)file.data.size();
    }
    for (const PackedFile& file : files)
        payload += file.data;
    return payload;
}

// The payload end of each file, in directory order: the level ends of a container whose levels
// are its files.
inline std::vector<uint32_t> FileEnds(const std::vector<PackedFile>& files)
{
    std::vector<uint32_t> ends;
    uint32_t directorySize = 4;
    for (const PackedFile& file : files)
        directorySize += (uint32_t)file.name.size() + 1 + 8;
    uint32_t end = directorySize;
    for (const PackedFile& file : files)
        ends.push_back(end += (uint32_t)file.data.size());
    return ends;
}

// LZMA-alone layout: 5 property bytes, the size as 8 bytes little-endian, the data (8 MiB dictionary).
// A preset liblzma does not know, or an encoder that fails, throws std::runtime_error (a test
// sees it as a failure) instead of giving a truncated container.
inline std::string CompressLzma(const std::string& data, int preset = 1)
{
    lzma_options_lzma options;
    if (lzma_lzma_preset(&options, (uint32_t)preset))
        throw std::runtime_error("CompressLzma: no LZMA preset " + std::to_string(preset));
    options.dict_size = 8388608;
    lzma_filter filters[2] = {{LZMA_FILTER_LZMA1, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
    uint8_t props[5];
    if (lzma_properties_encode(&filters[0], props) != LZMA_OK)
        throw std::runtime_error("CompressLzma: the properties do not encode");
    std::string out((const char*)props, 5);
    uint64_t size = data.size();
    for (int i = 0; i < 8; ++i)
        out.push_back((char)(size >> (8 * i)));
    lzma_stream stream = LZMA_STREAM_INIT;
    if (lzma_raw_encoder(&stream, filters) != LZMA_OK)
    {
        lzma_end(&stream);
        throw std::runtime_error("CompressLzma: the encoder does not start");
    }
    std::vector<uint8_t> buffer(data.size() + data.size() / 2 + 65536);
    stream.next_in = (const uint8_t*)data.data();
    stream.avail_in = data.size();
    stream.next_out = buffer.data();
    stream.avail_out = buffer.size();
    lzma_ret ret = LZMA_OK;
    while (ret == LZMA_OK)
        ret = lzma_code(&stream, LZMA_FINISH);
    out.append((const char*)buffer.data(), buffer.size() - stream.avail_out);
    lzma_end(&stream);
    if (ret != LZMA_STREAM_END)
        throw std::runtime_error("CompressLzma: the encoder failed (" + std::to_string((int)ret) + ")");
    return out;
}

// The number of bytes the LZMA-alone data `lzma` decodes to (its size field is ignored).
inline uint64_t DecodedLzmaSize(const std::string& lzma)
{
    std::string unknown = lzma;
    for (int i = 5; i < 13; ++i)
        unknown[i] = (char)0xff;
    lzma_stream stream = LZMA_STREAM_INIT;
    if (lzma_alone_decoder(&stream, UINT64_MAX) != LZMA_OK)
        return 0;
    std::vector<uint8_t> buffer(1 << 20);
    stream.next_in = (const uint8_t*)unknown.data();
    stream.avail_in = unknown.size();
    uint64_t total = 0;
    for (;;)
    {
        stream.next_out = buffer.data();
        stream.avail_out = buffer.size();
        const lzma_ret ret = lzma_code(&stream, LZMA_RUN);
        total += buffer.size() - stream.avail_out;
        // Done at an error or the end, or when the output had room left: all input is taken.
        if (ret != LZMA_OK || stream.avail_out != 0)
            break;
    }
    lzma_end(&stream);
    return total;
}

// LZMA-alone data that decodes to `prefix` and then at least `zeros` zero bytes, its size field
// saying prefix + zeros: gigabytes in a few hundred kilobytes, made in a fraction of a second.
// Encoding a gigabyte takes the encoder half a minute, so it encodes a short run only: over a
// long run of zeros its output settles into a cycle (the same bytes, standing each turn for the
// same number of zeros), which is repeated as often as the run needs. The data has no end
// marker; a decoder told the size stops there. Empty when the cycle is not found.
inline std::string CompressLzmaWithZeros(const std::string& prefix, uint64_t zeros)
{
    lzma_options_lzma options;
    lzma_lzma_preset(&options, 0);
    options.dict_size = 8388608;
    options.mode = LZMA_MODE_FAST;
    options.mf = LZMA_MF_HC4;
    options.depth = 1;
    options.nice_len = 273;
    lzma_filter filters[2] = {{LZMA_FILTER_LZMA1, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
    uint8_t props[5];
    lzma_properties_encode(&filters[0], props);
    std::string out((const char*)props, 5);
    const uint64_t size = prefix.size() + zeros;
    for (int i = 0; i < 8; ++i)
        out.push_back((char)(size >> (8 * i)));
    const std::string sample = prefix + std::string(8u << 20, '\0');
    lzma_stream stream = LZMA_STREAM_INIT;
    if (lzma_raw_encoder(&stream, filters) != LZMA_OK)
        return std::string();
    std::vector<uint8_t> buffer(1 << 20);
    stream.next_in = (const uint8_t*)sample.data();
    stream.avail_in = sample.size();
    stream.next_out = buffer.data();
    stream.avail_out = buffer.size();
    while (lzma_code(&stream, LZMA_FINISH) == LZMA_OK)
    {
    }
    const std::string encoded((const char*)buffer.data(), buffer.size() - stream.avail_out);
    lzma_end(&stream);
    // The cycle, looked for in the middle of the run.
    const size_t at = encoded.size() / 2;
    const size_t next = encoded.find(encoded.substr(at, 32), at + 1);
    if (next == std::string::npos || next + 2 * (next - at) > encoded.size() ||
        encoded.compare(at, next - at, encoded, next, next - at) != 0)
        return std::string();
    const std::string cycle = encoded.substr(at, next - at);
    const std::string head = out + encoded.substr(0, at);
    const uint64_t once = DecodedLzmaSize(head + cycle);
    const uint64_t perCycle = DecodedLzmaSize(head + cycle + cycle) - once;
    if (perCycle == 0)
        return std::string();
    // Two turns more than the run needs: the decoder lags a few bytes behind its input.
    const uint64_t turns = (size > once ? (size - once) / perCycle : 0) + 3;
    std::string result = head;
    result.reserve(head.size() + turns * cycle.size());
    for (uint64_t i = 0; i < turns; ++i)
        result += cycle;
    return result;
}

struct ContainerOptions
{
    bool compressed = true;
    uint32_t version = 3;
    uint32_t levelsBeforeStreaming = 1;
    std::vector<uint32_t> levelEnds;    // empty: one level per file
    int preset = 1;
};

// A container around a payload already laid out (`body`: LZMA-alone data when compressed) whose
// levels end at `ends`.
inline std::string BuildContainerAround(const std::string& body, const std::vector<uint32_t>& ends,
                                        const ContainerOptions& options = {})
{
    std::string header;
    PutText(header, options.compressed ? "QuarnWeb" : "QuarnRaw");
    PutWord(header, options.version);
    PutText(header, "3.x.x");
    PutText(header, "4.3.3f1");
    PutWord(header, 0);
    const size_t headerSizeAt = header.size();
    PutWord(header, 0);
    PutWord(header, options.levelsBeforeStreaming);
    PutWord(header, (uint32_t)ends.size());
    for (uint32_t end : ends)
    {
        PutWord(header, 0);
        PutWord(header, end);
    }
    const size_t completeAt = header.size();
    if (options.version >= 2)
        PutWord(header, 0);
    if (options.version >= 3)
        PutWord(header, 0);
    const uint32_t headerSize = (uint32_t)header.size();
    std::string word;
    PutWord(word, headerSize);
    header.replace(headerSizeAt, 4, word);
    if (options.version >= 2)
    {
        word.clear();
        PutWord(word, headerSize + (uint32_t)body.size());
        header.replace(completeAt, 4, word);
    }
    return header + body;
}

inline std::string BuildContainer(const std::vector<PackedFile>& files, const ContainerOptions& options = {})
{
    const std::string payload = BuildPayload(files);
    const std::string body = options.compressed ? CompressLzma(payload, options.preset) : payload;
    return BuildContainerAround(body, options.levelEnds.empty() ? FileEnds(files) : options.levelEnds, options);
}

// The directory of one file, `name`, of `size` bytes right after it.
inline std::string OneFileDirectory(const std::string& name, uint32_t size)
{
    std::string directory;
    PutWord(directory, 1);
    PutText(directory, name);
    PutWord(directory, (uint32_t)directory.size() + 8);
    PutWord(directory, size);
    return directory;
}

// A compressed container of one file, `name`, of `size` zero bytes (gigabytes if need be, see
// CompressLzmaWithZeros); empty when it cannot be made.
inline std::string BuildZerosContainer(const std::string& name, uint32_t size)
{
    const std::string directory = OneFileDirectory(name, size);
    const std::string body = CompressLzmaWithZeros(directory, size);
    if (body.empty())
        return body;
    return BuildContainerAround(body, {(uint32_t)directory.size() + size});
}

// A compressed container whose payload is `claimed` bytes (the directory, then zeros) while its
// directory names one file, `name`, of `fileSize` bytes and its one level ends at `levelEnd`:
// either may run past the payload. Empty when it cannot be made.
inline std::string BuildClaimingContainer(const std::string& name, uint32_t fileSize, uint32_t claimed,
                                          uint32_t levelEnd)
{
    const std::string directory = OneFileDirectory(name, fileSize);
    if (claimed < directory.size())
        return std::string();
    const std::string body = CompressLzmaWithZeros(directory, claimed - directory.size());
    if (body.empty())
        return body;
    return BuildContainerAround(body, {levelEnd});
}

// Deterministic filler bytes that compress somewhat.
inline std::string Filler(size_t size, uint32_t seed)
{
    std::string out(size, '\0');
    uint32_t state = seed * 2654435761u + 1;
    for (size_t i = 0; i < size; ++i)
    {
        state = state * 1103515245u + 12345u;
        out[i] = (char)((state >> 16) % 23 + 'a');
    }
    return out;
}

// The CRC the engine expects for a container: over the files' bytes in directory order.
inline uint32_t FilesCrc(const std::vector<PackedFile>& files)
{
    std::string all;
    for (const PackedFile& file : files)
        all += file.data;
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char c : all)
    {
        crc ^= c;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1u) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    }
    return crc ^ 0xFFFFFFFFu;
}
}

/*
 * Parses uncompressed movies and builds their bytes. ParseHostMovieFile checks the range of each
 * header number before multiplying them, then demands the exact length, so every frame below the
 * count lies inside the stored bytes. ReadHostMovieFile loads a file whole and hands it to the
 * parser. MakeHostMovieFile writes the same header order; its result parses only if the arguments
 * lie in the ranges checked here.
 */
#include "platform/host/HostMovieFile.h"

#include <cstring>
#include <fstream>
#include <iterator>

namespace
{
uint32_t ReadU32(const uint8_t* p)
{
    // Assembled byte by byte, so neither the alignment of the data nor the machine's byte order
    // matters.
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

void WriteU32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back((uint8_t)(v >> (8 * i)));
}

bool Fail(std::string* error, const char* reason, HostMovieFile& movie)
{
    if (error)
        *error = reason;
    // Drops whatever an earlier successful parse left in the caller's object.
    movie = HostMovieFile();
    return false;
}
}

bool ParseHostMovieFile(const uint8_t* data, size_t size, HostMovieFile& movie, std::string* error)
{
    if (data == nullptr || size < HostMovieFile::kHeaderBytes || std::memcmp(data, "QMOV", 4) != 0)
        return Fail(error, "not a movie file", movie);
    const uint32_t width = ReadU32(data + 4), height = ReadU32(data + 8);
    const uint32_t fps = ReadU32(data + 12), count = ReadU32(data + 16);
    if (width < 1 || width > 4096 || height < 1 || height > 4096)
        return Fail(error, "bad size", movie);
    if (fps < 1 || fps > 240)
        return Fail(error, "bad frame rate", movie);
    if (count > 100000)
        return Fail(error, "bad frame count", movie);
    // At most 4096 × 4096 × 4 × 100000 bytes: fits in 64 bits.
    const uint64_t frameBytes = (uint64_t)width * height * 4;
    // The subtraction cannot wrap, since the size was found to be at least 20. A 2 × 2 movie of 3
    // frames must have 20 + 16 × 3 = 68 bytes.
    if ((uint64_t)(size - HostMovieFile::kHeaderBytes) != frameBytes * count)
        return Fail(error, "truncated or trailing data", movie);
    movie.width = (int)width;
    movie.height = (int)height;
    movie.framesPerSecond = (int)fps;
    movie.frameCount = (int)count;
    movie.bytes.assign(data, data + size);
    return true;
}

bool ReadHostMovieFile(const std::string& path, HostMovieFile& movie, std::string* error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return Fail(error, "cannot be read", movie);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return ParseHostMovieFile(bytes.data(), bytes.size(), movie, error);
}

std::vector<uint8_t> MakeHostMovieFile(int width, int height, int framesPerSecond, int frameCount,
                                       void (*fill)(int frame, uint8_t* pixels, int width, int height))
{
    std::vector<uint8_t> out = {'Q', 'M', 'O', 'V'};
    WriteU32(out, (uint32_t)width);
    WriteU32(out, (uint32_t)height);
    WriteU32(out, (uint32_t)framesPerSecond);
    WriteU32(out, (uint32_t)frameCount);
    const size_t frameBytes = (size_t)width * height * 4;
    for (int n = 0; n < frameCount; ++n)
    {
        // Growing the vector may move its storage, so the position is kept as an offset and the
        // pointer for `fill` is taken after the resize.
        const size_t at = out.size();
        out.resize(at + frameBytes, 0);
        if (fill)
            fill(n, out.data() + at, width, height);
    }
    return out;
}

#pragma once

#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "gfx/gles20/GLDispatch.h"

// Test frames: the back buffer read back as RGBA and written as an 8-bit RGBA PNG (top row first)
// under the build folder's test-frames/, so that a picture test leaves its frame to look at.

#ifndef QUARN_TEST_FRAME_DIR
#define QUARN_TEST_FRAME_DIR "test-frames"
#endif

struct TestFrame
{
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgba;  // bottom row first, as GL reads it

    const unsigned char* At(int x, int y) const { return &rgba[((size_t)y * (size_t)width + (size_t)x) * 4]; }
};

inline TestFrame ReadTestFrame(int width, int height)
{
    TestFrame f;
    f.width = width;
    f.height = height;
    f.rgba.resize((size_t)width * (size_t)height * 4);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, f.rgba.data());
    return f;
}

// Writes the frame as <dir>/<name>.png; answers the path ("" when writing failed).
inline std::string WriteTestFrame(const TestFrame& f, const std::string& name)
{
    const std::string dir = QUARN_TEST_FRAME_DIR;
    mkdir(dir.c_str(), 0755);
    const std::string path = dir + "/" + name + ".png";
    std::vector<unsigned char> raw;
    raw.reserve((size_t)f.height * ((size_t)f.width * 4 + 1));
    for (int y = f.height - 1; y >= 0; --y)
    {
        raw.push_back(0);
        const unsigned char* row = f.At(0, y);
        raw.insert(raw.end(), row, row + (size_t)f.width * 4);
    }
    uLongf packedSize = compressBound((uLong)raw.size());
    std::vector<unsigned char> packed(packedSize);
    if (compress(packed.data(), &packedSize, raw.data(), (uLong)raw.size()) != Z_OK)
        return "";
    packed.resize(packedSize);

    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return "";
    auto be32 = [](std::vector<unsigned char>& out, unsigned v) {
        out.push_back((unsigned char)(v >> 24));
        out.push_back((unsigned char)(v >> 16));
        out.push_back((unsigned char)(v >> 8));
        out.push_back((unsigned char)v);
    };
    auto chunk = [&](const char* type, const std::vector<unsigned char>& data) {
        std::vector<unsigned char> out;
        be32(out, (unsigned)data.size());
        out.insert(out.end(), type, type + 4);
        out.insert(out.end(), data.begin(), data.end());
        const unsigned crc = (unsigned)crc32(0, out.data() + 4, (uInt)(out.size() - 4));
        be32(out, crc);
        std::fwrite(out.data(), 1, out.size(), file);
    };
    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::fwrite(signature, 1, 8, file);
    std::vector<unsigned char> header;
    be32(header, (unsigned)f.width);
    be32(header, (unsigned)f.height);
    header.insert(header.end(), {8, 6, 0, 0, 0});
    chunk("IHDR", header);
    chunk("IDAT", packed);
    chunk("IEND", {});
    std::fclose(file);
    return path;
}

// True when every channel is within `tolerance` of the expected value.
inline bool PixelNear(const unsigned char* p, int r, int g, int b, int a, int tolerance)
{
    const int expected[4] = {r, g, b, a};
    for (int c = 0; c < 4; ++c)
        if (std::abs((int)p[c] - expected[c]) > tolerance)
            return false;
    return true;
}

inline std::string PixelText(const unsigned char* p)
{
    return "(" + std::to_string(p[0]) + ", " + std::to_string(p[1]) + ", " + std::to_string(p[2]) + ", " +
           std::to_string(p[3]) + ")";
}

#pragma once

#include <png.h>

#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "gfx/gles20/GLDispatch.h"

// Test pictures: writes RGBA8 pixels as a PNG under the test's working folder (the build tree's
// gfx/ folder), in test-frames/<name>.png, so a person can look at what a test saw. `bottomUp`
// flips rows read back from GL (bottom row first) into the file's top-first order. Returns the
// path ("" when the file could not be written).
inline std::string WriteTestPNG(const std::string& name, int width, int height, const unsigned char* rgba,
                                int rowBytes, bool bottomUp)
{
    mkdir("test-frames", 0755);
    const std::string path = "test-frames/" + name + ".png";
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return "";
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info || setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return "";
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, (png_uint_32)width, (png_uint_32)height, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y)
    {
        const int row = bottomUp ? height - 1 - y : y;
        png_write_row(png, const_cast<png_bytep>(rgba + (size_t)row * rowBytes));
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return path;
}

// Scales an RGBA8 image up by an integer factor (nearest), so tiny test images are visible.
inline std::vector<unsigned char> EnlargeRGBA(const unsigned char* rgba, int width, int height, int factor)
{
    std::vector<unsigned char> out((size_t)width * factor * height * factor * 4);
    for (int y = 0; y < height * factor; ++y)
        for (int x = 0; x < width * factor; ++x)
            for (int c = 0; c < 4; ++c)
                out[((size_t)y * width * factor + x) * 4 + c] = rgba[((size_t)(y / factor) * width + x / factor) * 4 + c];
    return out;
}

// Reads the bound framebuffer's w × h pixels at (0, 0) as RGBA8, bottom row first.
inline std::vector<unsigned char> ReadFramebufferRGBA(int width, int height)
{
    std::vector<unsigned char> pixels((size_t)width * height * 4);
    gGL.PixelStorei(GL_PACK_ALIGNMENT, 1);
    gGL.ReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

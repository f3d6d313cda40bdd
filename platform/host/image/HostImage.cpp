/*
 * Turns encoded bytes, a file or ready pixels into a HostImage holding tightly packed 8-bit RGBA.
 * Files are read whole and passed to ImageWithData, which picks a decoder by the leading bytes.
 * Both decoders check the side limits from the header before they allocate pixels, and report
 * failure as false. The image under construction stays local until decoding succeeds, so a caller
 * gets either a filled image or null.
 */
#include "platform/host/image/HostImage.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include <png.h>
// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

namespace
{
// Uses libpng's two-step simplified API: the first call reads the header, the second the pixels.
// Checking the sides in between caps the buffer at 8192 x 8192 x 4 = 268435456 bytes.
bool DecodePNG(const uint8_t* data, size_t size, int& width, int& height, std::vector<uint8_t>& pixels)
{
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data, size))
        return false;
    if (image.width == 0 || image.height == 0 || image.width > (png_uint_32)HostImage::kMaxSide ||
        image.height > (png_uint_32)HostImage::kMaxSide)
    {
        png_image_free(&image);
        return false;
    }
    // Asks libpng to convert palette, gray or 16-bit input to 8-bit RGBA. It must be set before
    // PNG_IMAGE_SIZE, which works out the bytes from the format.
    image.format = PNG_FORMAT_RGBA;
    pixels.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr))
    {
        png_image_free(&image);
        return false;
    }
    width = (int)image.width;
    height = (int)image.height;
    return true;
}

// `pub` must stay the first member: libjpeg only knows a pointer to it, and JPEGErrorExit casts
// that pointer back to the whole struct to reach `jump`.
struct JPEGErrors
{
    jpeg_error_mgr pub;
    jmp_buf jump;
};

// libjpeg does not expect error_exit to return, and its default one ends the process. The jump
// leads back to the setjmp in DecodeJPEG instead.
[[noreturn]] void JPEGErrorExit(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<JPEGErrors*>(info->err)->jump, 1);
}

void JPEGQuiet(j_common_ptr, int)
{
}

bool DecodeJPEG(const uint8_t* data, size_t size, int& width, int& height, std::vector<uint8_t>& pixels)
{
    jpeg_decompress_struct cinfo;
    JPEGErrors errors;
    cinfo.err = jpeg_std_error(&errors.pub);
    errors.pub.error_exit = &JPEGErrorExit;
    errors.pub.emit_message = &JPEGQuiet;
    // Filled only after the header is read; the error path clears it with the decoder.
    std::vector<uint8_t> row;
    // Fatal errors in the libjpeg calls below land here, so the jump point has to be set before
    // the first of them.
    if (setjmp(errors.jump))
    {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, const_cast<unsigned char*>(data), (unsigned long)size);
    jpeg_read_header(&cinfo, TRUE);
    if (cinfo.image_width == 0 || cinfo.image_height == 0 || cinfo.image_width > (JDIMENSION)HostImage::kMaxSide ||
        cinfo.image_height > (JDIMENSION)HostImage::kMaxSide)
    {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    if (cinfo.output_components != 3)
    {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    const size_t w = cinfo.output_width;
    row.resize(w * 3);
    // Filling with 0xFF sets every alpha to 255, as the loop writes only the colors. For x = 1 it
    // copies row[3..5] to out[4..6] and leaves out[7] alone.
    pixels.assign(w * cinfo.output_height * 4, 0xFF);
    while (cinfo.output_scanline < cinfo.output_height)
    {
        // Taken before the read, because jpeg_read_scanlines advances output_scanline.
        const size_t y = cinfo.output_scanline;
        JSAMPROW rows[1] = {row.data()};
        if (jpeg_read_scanlines(&cinfo, rows, 1) != 1)
            break;
        uint8_t* out = pixels.data() + y * w * 4;
        for (size_t x = 0; x < w; ++x)
        {
            out[x * 4 + 0] = row[x * 3 + 0];
            out[x * 4 + 1] = row[x * 3 + 1];
            out[x * 4 + 2] = row[x * 3 + 2];
        }
    }
    const bool whole = cinfo.output_scanline == cinfo.output_height;
    width = (int)cinfo.output_width;
    height = (int)cinfo.output_height;
    // jpeg_finish_decompress raises an error while rows are still unread, so it is called only
    // after the last one.
    if (whole)
        jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return whole;
}
}

std::shared_ptr<HostImage> HostImage::ImageWithData(const uint8_t* data, size_t size)
{
    static const uint8_t kPNGSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // Three bytes are the least the JPEG test below reads; the PNG test checks for its own eight.
    if (data == nullptr || size < 3)
        return nullptr;
    auto image = std::make_shared<HostImage>();
    bool decoded = false;
    if (size >= 8 && std::memcmp(data, kPNGSignature, 8) == 0)
    {
        image->m_Format = kPNG;
        decoded = DecodePNG(data, size, image->m_Width, image->m_Height, image->m_Pixels);
    }
    else if (data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF)
    {
        image->m_Format = kJPEG;
        decoded = DecodeJPEG(data, size, image->m_Width, image->m_Height, image->m_Pixels);
    }
    if (!decoded)
        return nullptr;
    image->m_Encoded.assign(data, data + size);
    return image;
}

// Takes the pixels by value and moves them in. The format keeps its default, so such an image
// reports "png" although its encoded data is empty.
std::shared_ptr<HostImage> HostImage::ImageWithPixels(int width, int height, std::vector<uint8_t> rgba)
{
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide ||
        rgba.size() != (size_t)width * (size_t)height * 4)
        return nullptr;
    auto image = std::make_shared<HostImage>();
    image->m_Width = width;
    image->m_Height = height;
    image->m_Pixels = std::move(rgba);
    return image;
}

std::shared_ptr<HostImage> HostImage::ImageWithContentsOfFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return nullptr;
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad())
        return nullptr;
    // An empty file arrives here with size 0 and is turned down by the size check.
    return ImageWithData(bytes.data(), bytes.size());
}

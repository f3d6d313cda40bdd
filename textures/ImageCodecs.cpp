/*
 * Converts between pixels in memory and PNG or JPEG bytes, using libpng and libjpeg. Encoding
 * blits the view into a plain 8-bit buffer and lets libpng append its output to a growing array.
 * Decoding reads from memory, reuses or re-initialises the texture's storage and fills its rows
 * from the last to the first. Both libraries report fatal errors by a long jump, so each function
 * sets a jump target that destroys the library objects and returns false. A failed decode can
 * leave the texture re-initialised or partly filled. Uploading the result and building its mipmaps
 * are left to the caller.
 */
#include "textures/ImageCodecs.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <limits>

#include <jpeglib.h>
#include <png.h>

#include "foundation/File.h"
#include "foundation/Log.h"
#include "gfx/image/ImageBuffer.h"
#include "gfx/image/JpegMemorySource.h"
#include "textures/Texture2D.h"

namespace
{
// ----- PNG writing

void PNGWriteToArray(png_structp png, png_bytep bytes, png_size_t length)
{
    // libpng calls this repeatedly with pieces of the stream. The data pointer is fetched after
    // the resize, because growing the array can move its storage.
    auto* out = static_cast<dynamic_array<UInt8>*>(png_get_io_ptr(png));
    const size_t start = out->size();
    out->resize_uninitialized(start + length);
    memcpy(out->data() + start, bytes, length);
}

void PNGFlushNothing(png_structp)
{
}

// ----- PNG reading

struct PNGMemoryReader
{
    const UInt8* data;
    size_t length;
    size_t position;
};

void PNGReadFromMemory(png_structp png, png_bytep dest, png_size_t length)
{
    auto* reader = static_cast<PNGMemoryReader*>(png_get_io_ptr(png));
    // The copy is capped at what is left, so position never passes length and this subtraction
    // cannot wrap. With length 100 and position 96, a request for 8 bytes copies 4 and then raises
    // the error below.
    const size_t left = reader->length - reader->position;
    const size_t count = length < left ? length : left;
    memcpy(dest, reader->data + reader->position, count);
    reader->position += count;
    // A short read would leave libpng working on bytes it never got.
    if (count < length)
        png_error(png, "Read past the end of the PNG data");
}

void PNGIgnoreWarning(png_structp, png_const_charp)
{
}

void PNGReportError(png_structp png, png_const_charp)
{
    // libpng requires its error handler not to return. The jump lands in the setjmp block of
    // DecodePNGIntoTexture, and the message is dropped.
    png_longjmp(png, 1);
}

// ----- JPEG reading

struct JPEGErrorManager
{
    // Must stay the first member: libjpeg only knows the address of pub, and JPEGErrorExit casts
    // it back to the whole struct to reach jump.
    jpeg_error_mgr pub;
    jmp_buf jump;
};

void JPEGErrorExit(j_common_ptr cinfo)
{
    char message[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, message);
    PrintConsole("%s\n", message);
    longjmp(reinterpret_cast<JPEGErrorManager*>(cinfo->err)->jump, 1);
}

void JPEGQuietMessage(j_common_ptr, int)
{
}
}

bool EncodeImageToPNG(const ImageView& view, dynamic_array<UInt8>& out)
{
    if (view.IsEmpty())
        return false;
    const bool opaque = view.format == kTexFormatRGB24 || view.format == kTexFormatRGB565;
    ImageBuffer rows(view.width, view.height, opaque ? kTexFormatRGB24 : kTexFormatRGBA32);
    // The blit converts the source into the layout that the PNG header below declares, so buffer
    // format and colour type must change together.
    BlitImage(rows.View(), view, 0);

    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr)
        return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr)
    {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // No error handler was passed, so libpng's default one jumps here. By then out may already
    // hold part of a PNG, which the caller has to ignore when the result is false.
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    // Only a starting capacity; PNGWriteToArray grows the array further as needed.
    out.reserve(out.size() + 4096);
    png_set_write_fn(png, &out, &PNGWriteToArray, &PNGFlushNothing);
    png_set_compression_level(png, 1);
    png_set_IHDR(png, info, (png_uint_32)view.width, (png_uint_32)view.height, 8,
                 opaque ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // The PNG's top row is the image's last row.
    for (int y = rows.GetHeight() - 1; y >= 0; --y)
        png_write_row(png, rows.GetData() + (size_t)y * rows.GetRowBytes());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return !out.empty();
}

bool WritePNGFile(const ImageView& view, const EngineString& path)
{
    dynamic_array<UInt8> bytes(kMemDynamicArray);
    if (!EncodeImageToPNG(view, bytes))
        return false;
    return WriteBytesToFile(bytes.data(), bytes.size(), path);
}

bool DecodeJPEGIntoTexture(Texture2D& texture, const UInt8* data, size_t length)
{
    if (data == nullptr || length == 0)
        return false;
    jpeg_decompress_struct cinfo;
    JPEGErrorManager errors;
    cinfo.err = jpeg_std_error(&errors.pub);
    // The default error_exit ends the process. The replacement has to be installed before the
    // first libjpeg call that can fail.
    errors.pub.error_exit = &JPEGErrorExit;
    // Warnings are neither printed nor counted, so data that libjpeg can recover from still
    // decodes as a success.
    errors.pub.emit_message = &JPEGQuietMessage;
    if (setjmp(errors.jump))
    {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    InitJpegMemorySource(&cinfo, data, length);
    jpeg_read_header(&cinfo, TRUE);
    // jpeg_read_header sets a default output space, so this choice must come after it and before
    // jpeg_start_decompress. Grayscale stays at one component and is widened to RGB in the row
    // loop.
    cinfo.out_color_space = cinfo.num_components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_start_decompress(&cinfo);

    const int components = cinfo.output_components;
    const size_t width = cinfo.output_width;
    const size_t height = cinfo.output_height;
    // The width limit, 715827882, keeps the three bytes per pixel of a row within int range.
    if ((components != 1 && components != 3) || width == 0 || height == 0 ||
        width > (size_t)std::numeric_limits<int>::max() / 3)
    {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    // Matching storage is reused; otherwise it is made anew, keeping the texture's choice of
    // having mipmaps. The pixel pointer is taken only afterwards, since InitTexture can replace
    // the storage.
    if (texture.PixelDataWidth() != (int)width || texture.PixelDataHeight() != (int)height ||
        texture.GetTextureFormat() != kTexFormatRGB24 || texture.GetRawImageData() == nullptr)
    {
        // InitTexture bounds the size (10000 at most), so the rows below stay inside the storage.
        if (!texture.InitTexture((int)width, (int)height, kTexFormatRGB24,
                                 texture.HasMipChain() ? Texture2D::kMipmapMask : 0, 1) ||
            texture.GetRawImageData() == nullptr)
        {
            jpeg_destroy_decompress(&cinfo);
            return false;
        }
    }
    dynamic_array<UInt8> scanline(width * components, kMemTempAlloc);
    UInt8* pixels = texture.GetRawImageData();
    const size_t rowBytes = width * 3;
    JSAMPROW row = scanline.data();
    while (cinfo.output_scanline < cinfo.output_height)
    {
        // The first scanline is the texture's top (last) row.
        UInt8* dest = pixels + (height - 1 - cinfo.output_scanline) * rowBytes;
        // This call advances output_scanline, so dest has to be computed before it. With height 4,
        // scanline 0 goes to row 3 and scanline 3 to row 0.
        jpeg_read_scanlines(&cinfo, &row, 1);
        if (components == 3)
            memcpy(dest, scanline.data(), rowBytes);
        else
            for (size_t x = 0; x < width; ++x)
                dest[x * 3] = dest[x * 3 + 1] = dest[x * 3 + 2] = scanline[x];
    }
    // libjpeg accepts this only once all scanlines have been read, which the loop guarantees.
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
}

bool DecodePNGIntoTexture(Texture2D& texture, const UInt8* data, size_t length)
{
    // The length test comes first so that the signature check does not read past the data.
    if (data == nullptr || length < 8 || png_sig_cmp(data, 0, 8) != 0)
        return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, &PNGReportError, &PNGIgnoreWarning);
    if (png == nullptr)
        return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr)
    {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    // Declared before setjmp: the error path frees them.
    png_bytep* volatile rowPointers = nullptr;
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_read_struct(&png, &info, nullptr);
        delete[] rowPointers;
        return false;
    }
    PNGMemoryReader reader{data, length, 0};
    png_set_read_fn(png, &reader, &PNGReadFromMemory);
    png_read_info(png, info);

    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colorType = 0, interlace = 0;
    png_get_IHDR(png, info, &width, &height, &bitDepth, &colorType, &interlace, nullptr, nullptr);
    // The transformations from here on bring every PNG to four 8-bit channels in ARGB order. A
    // 1-bit gray pixel, for example, is unpacked, scaled to 0 or 255, copied to three channels and
    // given a leading 0xFF.
    if (bitDepth == 16)
        png_set_strip_16(png);
    if (bitDepth < 8)
        png_set_packing(png);
    if (colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_expand(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8)
        png_set_expand(png);
    // Expanding turns tRNS transparency into a real alpha channel.
    if (png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_expand(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    // libpng delivers alpha last, while ARGB32 wants it first. The filler applies only to images
    // without alpha and makes them opaque.
    png_set_swap_alpha(png);
    png_set_filler(png, 0xFF, PNG_FILLER_BEFORE);
    double gamma = 0.0;
    if (png_get_gAMA(png, info, &gamma))
        png_set_gamma(png, 2.0, gamma);
    const int passes = png_set_interlace_handling(png);
    // Must follow all the transformation calls, since it updates the row size that is checked
    // below.
    png_read_update_info(png, info);

    // The product is taken in 64 bits because 65536 x 65536 would wrap to 0 in 32. The limit keeps
    // four bytes per pixel within int range. From here on png_error leads to the shared cleanup
    // above.
    if (width >= 0xFFFFFFFDu || height >= 0xFFFFFFFDu || width == 0 || height == 0 ||
        (uint64_t)width * height > (uint64_t)std::numeric_limits<int>::max() / 4)
        png_error(png, "PNG size out of range");
    if (texture.PixelDataWidth() != (int)width || texture.PixelDataHeight() != (int)height ||
        texture.GetTextureFormat() != kTexFormatARGB32 || texture.GetRawImageData() == nullptr)
    {
        if (!texture.InitTexture((int)width, (int)height, kTexFormatARGB32,
                                 texture.HasMipChain() ? Texture2D::kMipmapMask : 0, 1) ||
            texture.GetRawImageData() == nullptr)
            png_error(png, "Texture could not be initialised");
    }
    // libpng must deliver exactly the four bytes per pixel the rows hold.
    if (png_get_rowbytes(png, info) != (size_t)width * 4)
        png_error(png, "Unexpected PNG row size");
    rowPointers = new png_bytep[height];
    UInt8* pixels = texture.GetRawImageData();
    // The pointers run backwards through the storage to flip the image: in a 2 x 2 texture, PNG
    // row 0 starts at byte 8 and row 1 at byte 0.
    for (png_uint_32 y = 0; y < height; ++y)
        rowPointers[y] = pixels + (size_t)(height - 1 - y) * width * 4;
    // An interlaced image takes seven passes over the same rows, each adding pixels that the
    // earlier ones left out; others take one.
    for (int pass = 0; pass < passes; ++pass)
        png_read_rows(png, rowPointers, nullptr, height);
    // Reads the chunks after the image. Data cut off here still makes the call fail, although the
    // pixels are already written.
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    delete[] rowPointers;
    return true;
}

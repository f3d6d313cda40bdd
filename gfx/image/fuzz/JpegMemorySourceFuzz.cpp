// Decodes arbitrary bytes as a JPEG image through the memory source: truncated and corrupt data
// must end in the fake end-of-image marker or the library's own error, never a read past the
// block.

#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "gfx/image/JpegMemorySource.h"

namespace
{
struct FuzzErrors
{
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

void Quiet(j_common_ptr, int)
{
}

void Exit(j_common_ptr cinfo)
{
    std::longjmp(reinterpret_cast<FuzzErrors*>(cinfo->err)->jump, 1);
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The block gets its own exact-size copy so an overrun is seen.
    std::vector<uint8_t> block(data, data + size);
    jpeg_decompress_struct cinfo;
    FuzzErrors errors;
    cinfo.err = jpeg_std_error(&errors.mgr);
    errors.mgr.emit_message = &Quiet;
    errors.mgr.error_exit = &Exit;
    jpeg_create_decompress(&cinfo);
    std::vector<JSAMPLE> row;
    if (setjmp(errors.jump) == 0)
    {
        InitJpegMemorySource(&cinfo, block.data(), block.size());
        if (jpeg_read_header(&cinfo, TRUE) == JPEG_HEADER_OK && cinfo.image_width <= 1024 &&
            cinfo.image_height <= 1024)
        {
            cinfo.out_color_space = cinfo.num_components == 1 ? JCS_GRAYSCALE : JCS_RGB;
            jpeg_start_decompress(&cinfo);
            row.resize((size_t)cinfo.output_width * cinfo.output_components);
            while (cinfo.output_scanline < cinfo.output_height)
            {
                JSAMPROW rows[1] = {row.data()};
                jpeg_read_scanlines(&cinfo, rows, 1);
            }
            jpeg_finish_decompress(&cinfo);
        }
    }
    jpeg_destroy_decompress(&cinfo);
    return 0;
}

/*
 * Hands the JPEG library one memory block as its entire input by filling in the callbacks of a
 * source manager. The whole block is the first buffer, so the library asks for a refill only once
 * the block is used up, and the refill then points it at two marker bytes kept in the record.
 * Skipping goes through the same refill, so both ways of running out end alike.
 */
#include "gfx/image/JpegMemorySource.h"

#include <jerror.h>

namespace
{
struct JpegMemorySourceRecord
{
    // Must stay the first member, because cinfo->src points at it and the refill casts that
    // pointer back to the whole record.
    jpeg_source_mgr pub;
    JOCTET marker[2];
};

void MemoryInitSource(j_decompress_ptr)
{
}

boolean MemoryFillInputBuffer(j_decompress_ptr cinfo)
{
    JpegMemorySourceRecord* src = reinterpret_cast<JpegMemorySourceRecord*>(cinfo->src);
    WARNMS(cinfo, JWRN_JPEG_EOF);
    src->marker[0] = 0xFF;
    src->marker[1] = JPEG_EOI;
    src->pub.next_input_byte = src->marker;
    src->pub.bytes_in_buffer = 2;
    return TRUE;
}

void MemorySkipInputData(j_decompress_ptr cinfo, long count)
{
    if (count <= 0)
        return;
    jpeg_source_mgr* src = cinfo->src;
    // Skipping 5 with 2 bytes left takes 2, refills with the 2 marker bytes, takes those, refills
    // again and stops with 1 left to skip.
    while (count > (long)src->bytes_in_buffer)
    {
        count -= (long)src->bytes_in_buffer;
        MemoryFillInputBuffer(cinfo);
    }
    src->next_input_byte += count;
    src->bytes_in_buffer -= (size_t)count;
}

void MemoryTermSource(j_decompress_ptr)
{
}
}

void InitJpegMemorySource(j_decompress_ptr cinfo, const void* data, size_t size)
{
    // The address of the init callback serves as the type tag: only a source carrying it is known
    // to have room for the marker bytes.
    if (!cinfo->src || cinfo->src->init_source != &MemoryInitSource)
        cinfo->src = static_cast<jpeg_source_mgr*>((*cinfo->mem->alloc_small)(
            reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, sizeof(JpegMemorySourceRecord)));
    jpeg_source_mgr* src = cinfo->src;
    src->init_source = &MemoryInitSource;
    src->fill_input_buffer = &MemoryFillInputBuffer;
    src->skip_input_data = &MemorySkipInputData;
    src->resync_to_restart = &jpeg_resync_to_restart;
    src->term_source = &MemoryTermSource;
    src->next_input_byte = static_cast<const JOCTET*>(data);
    src->bytes_in_buffer = data ? size : 0;
}

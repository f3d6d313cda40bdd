#pragma once

#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

// A JPEG library source manager that reads an image already in memory and never reports a lack
// of data as an error: every read past the end of the block yields a fake end-of-image marker
// (0xFF 0xD9) after the library's premature-end-of-file warning (JWRN_JPEG_EOF, through the error
// manager's emit_message at level -1), so a truncated image meets an end-of-image marker where it
// was cut instead of an input error. The block itself is never read past its end.
//
// The record lives in the decompression object's permanent pool and is freed with the object; a
// second install on the same object reuses it (a source of another kind is replaced, not
// reused). The block must outlive the decoding. State lives in the object only: decoders on
// different objects are independent.

// Installs the memory source on `cinfo` (after jpeg_create_decompress, before jpeg_read_header).
void InitJpegMemorySource(j_decompress_ptr cinfo, const void* data, size_t size);

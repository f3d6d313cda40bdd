#pragma once

#include <cstddef>

#include "foundation/DynamicArray.h"
#include "foundation/EngineString.h"
#include "gfx/device/GfxDeviceTypes.h"

struct ImageView;
class Texture2D;

// PNG and JPEG glue between encoded bytes and textures. Texture rows run bottom first, PNG and
// JPEG rows top first: rows are flipped here. Library errors never leave these functions.

// 8-bit RGB (RGB24, RGB565 sources) or RGBA (all others) PNG of the view, zlib level 1, appended
// to `out`. False when libpng failed or nothing was written.
bool EncodeImageToPNG(const ImageView& view, dynamic_array<UInt8>& out);
// EncodeImageToPNG, then the bytes to the file.
bool WritePNGFile(const ImageView& view, const EngineString& path);

// Decode into the texture (re-initialised as RGB24 or ARGB32 when its size or format differ).
// False for data the decoder cannot read.
bool DecodeJPEGIntoTexture(Texture2D& texture, const UInt8* data, size_t length);
bool DecodePNGIntoTexture(Texture2D& texture, const UInt8* data, size_t length);

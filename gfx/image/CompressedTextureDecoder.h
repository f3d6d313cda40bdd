#pragma once

#include <cstddef>

#include "gfx/device/GfxDeviceTypes.h"

// CPU decoding of one compressed texture level to 8-bit R, G, B, A per pixel, for GPUs that cannot
// take the format.
//
// Formats 30-33 (PVRTC 1: 30, 31 two bits per pixel in 8×4 blocks; 32, 33 four bits per pixel in
// 4×4 blocks) are decoded here. Formats 45-47 go to the block decoders installed with
// SetTextureBlockDecoder (the textures subsystem owns them); without one they answer false, as
// does every other format. Decoding is a pure function of its arguments; any thread.

// Decodes `width` × `height` pixels of `source` (which holds `sourceBytes` bytes) into `dest`, an
// RGBA32 image of destWidth × destHeight pixels with rows of destWidth × 4 bytes; the top-left
// min(width, destWidth) × min(height, destHeight) pixels are written. The level is read as at
// least 2 × 2 blocks; a source shorter than those blocks, or block counts that are not powers of
// two, are refused (false, nothing written). True when the format was decoded.
bool DecompressTextureLevel(int format, int width, int height, const UInt8* source, size_t sourceBytes,
                            int destWidth, int destHeight, UInt8* dest);
// The same with one more argument, which is not read, after `height` (the textures subsystem's
// entry).
bool DecompressTextureLevelEntry(int format, int width, int height, int unused, const UInt8* source,
                                 size_t sourceBytes, int destWidth, int destHeight, UInt8* dest);

// Bytes of the blocks the PVRTC decoder reads for a level (at least 2 × 2 blocks); 0 for other
// formats.
size_t PVRTCLevelBytes(int format, int width, int height);

// A software block decoder for formats 45-47: writes destWidth × destHeight RGBA32 pixels from
// the blocks of `source` (`sourceBytes` long); false when the data is too short.
typedef bool (*TextureBlockDecoder)(UInt8* dest, const UInt8* source, size_t sourceBytes, int destWidth,
                                    int destHeight);
// Installs (or with null removes) the decoder of format 45, 46 or 47; other formats are ignored.
void SetTextureBlockDecoder(int format, TextureBlockDecoder decoder);

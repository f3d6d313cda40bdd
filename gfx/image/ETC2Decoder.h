#pragma once

#include <cstddef>
#include <cstdint>

#include "gfx/device/GfxDeviceTypes.h"

// Software decoders of the ETC2 family (formats 45 ETC2_RGB, 46 ETC2_RGB_A1, 47 ETC2_RGBA) to
// 8-bit R, G, B, A pixels, for devices that cannot sample them and for reading compressed pixels.
// Pure functions; any thread.

// Decodes one 64-bit colour block (big-endian byte order, as stored) into 16 RGB triplets and 16
// alpha values, texel (x, y) at index 4 × y + x. With punchThrough the differential bit is the
// "opaque" bit (ETC2_RGB_A1); otherwise every alpha is 255.
void DecodeETC2Block(uint64_t block, UInt8* rgbOut, UInt8* alphaOut, bool punchThrough);
// Decodes one 64-bit EAC alpha block into 16 alpha values (texel (x, y) at 4 × y + x).
void DecodeEACAlphaBlock(uint64_t block, UInt8* alphaOut);

// Decode a width × height image of blocks (rows of ceil(width / 4) blocks, block row 0 first) into
// `dest`, rows of width × 4 bytes. Only pixels inside width × height are written.
void DecodeETC2RGBImage(UInt8* dest, const UInt8* source, int width, int height);
void DecodeETC2RGBA1Image(UInt8* dest, const UInt8* source, int width, int height);
void DecodeETC2RGBAImage(UInt8* dest, const UInt8* source, int width, int height);

// Bytes of the blocks of a width × height image of the format (45-47); 0 for other formats.
size_t ETC2ImageBytes(int format, int width, int height);

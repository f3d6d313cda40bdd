// Drives the blitter and the compressed-level decoder with arbitrary formats, sizes and bytes.
//
// Input: byte 0 picks the operation; the next bytes give formats, sizes and mode; the rest is
// pixel data. Every buffer is allocated to its exact size so a sanitizer sees any overrun.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "gfx/image/Blitter.h"
#include "gfx/image/CompressedTextureDecoder.h"
#include "gfx/image/TextureFormat.h"

namespace
{
struct Reader
{
    const uint8_t* data;
    size_t size;
    uint8_t Byte()
    {
        if (!size)
            return 0;
        --size;
        return *data++;
    }
    uint32_t Word()
    {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v |= (uint32_t)Byte() << (8 * i);
        return v;
    }
};

// A texture format's descriptor, or an arbitrary integer mask layout of 1-4 bytes.
PixelFormat AnyFormat(Reader& in)
{
    const uint8_t pick = in.Byte();
    if (pick < 128)
        return PixelFormatOf(pick % 64);
    const int bits = 8 * (1 + (pick & 3));
    const uint32_t limit = bits == 32 ? 0xFFFFFFFFu : ((1u << bits) - 1);
    const uint32_t kinds[3] = {kPixelFormatInteger, kPixelFormatFloat16, kPixelFormatFloat32};
    const uint32_t kind = kinds[(pick >> 2) % 3];
    if (pick & 0x40)
        return MakeSingleChannelPixelFormat(bits, in.Word() & limit, in.Word() & limit, kind);
    return MakeMaskPixelFormat(bits, in.Word() & limit, in.Word() & limit, in.Word() & limit, in.Word() & limit, kind);
}

void FuzzBlit(Reader& in)
{
    const PixelFormat dst = AnyFormat(in), src = AnyFormat(in);
    const int sw = 1 + in.Byte() % 48, sh = 1 + in.Byte() % 48, dw = 1 + in.Byte() % 48, dh = 1 + in.Byte() % 48;
    const int mode = in.Byte() % 4;
    const int sbpp = src.BytesPerPixel(), dbpp = dst.BytesPerPixel();
    std::vector<uint8_t> source((size_t)sw * sh * sbpp + (sbpp == 0));
    for (uint8_t& b : source)
        b = in.Byte();
    std::vector<uint8_t> dest((size_t)dw * dh * dbpp + (dbpp == 0));
    BlitterImage d, s;
    s.Init(sw, sh, sw * sbpp, src, source.data());
    d.Init(dw, dh, dw * dbpp, dst, dest.data());
    Blit(d, s, mode);
    FlipImageRows(d);
}

void FuzzDecode(Reader& in)
{
    const int format = in.Byte() % 64;
    const int w = 1 + in.Byte() % 80, h = 1 + in.Byte() % 80;
    const int dw = 1 + in.Byte() % 80, dh = 1 + in.Byte() % 80;
    std::vector<uint8_t> source(in.data, in.data + in.size);
    std::vector<uint8_t> dest((size_t)dw * dh * 4);
    DecompressTextureLevel(format, w, h, source.data(), source.size(), dw, dh, dest.data());
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Reader in{data, size};
    if (in.Byte() & 1)
        FuzzDecode(in);
    else
        FuzzBlit(in);
    return 0;
}

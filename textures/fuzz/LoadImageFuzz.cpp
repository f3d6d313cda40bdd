// Arbitrary bytes through Texture2D::LoadImage: JPEG first, then PNG, then the placeholder. Every
// answer must leave a consistent texture and never read past the data (which gets an exact-size
// copy so an overrun is seen).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/Object.h"
#include "textures/fuzz/TextureFuzzSupport.h"
#include "textures/Texture2D.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartTextureFuzzing();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> bytes(data, data + size);
    Texture2D* texture = CreateTexture2D();
    texture->LoadImage(bytes.data(), bytes.size(), false, false);
    if (texture->GetRawImageData() == nullptr || texture->PixelDataWidth() <= 0)
        __builtin_trap();
    DeleteObject(texture);
    return 0;
}

// Arbitrary bytes as a stored Texture2D: the read transfer must refuse what does not describe
// its own storage, and whatever it accepts must upload and copy out without touching memory
// outside the pixel data.
#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/Object.h"
#include "core/serialize/BinaryReadTransfer.h"
#include "core/serialize/CacheReader.h"
#include "gfx/image/ImageBuffer.h"
#include "textures/fuzz/TextureFuzzSupport.h"
#include "textures/Texture2D.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartTextureFuzzing();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    // One block of the data rounded up to the reader's 4-byte granularity.
    const size_t blockSize = (size + 3) & ~size_t(3);
    std::vector<uint8_t> bytes(blockSize, 0);
    std::copy(data, data + size, bytes.begin());
    uint8_t* block = bytes.data();
    MemoryCacherReadBlocks reader(&block, size, blockSize);
    Texture2D* texture = CreateTexture2D();
    BinaryReadTransfer transfer(0);
    transfer.GetCursor().Init(reader, 0, size);
    texture->SerializeRead(transfer);
    transfer.GetCursor().Finish();
    texture->CheckConsistency();
    if (texture->GetRawImageData() != nullptr && texture->PixelDataWidth() <= 64 && texture->PixelDataHeight() <= 64)
    {
        texture->UploadTexture(false);
        ImageBuffer out(16, 16, kTexFormatRGBA32);
        for (int i = 0; i < texture->GetImageCount(); ++i)
            texture->CopyImageOut(out.View(), i);
    }
    DeleteObject(texture);
    return 0;
}

// Arbitrary bytes as a stored Font: the read transfer must stop at the end of the data, and
// whatever it accepts must survive the after-load step (glyph tables, face load, texture reset).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/serialize/BinaryReadTransfer.h"
#include "core/serialize/CacheReader.h"
#include "text/fuzz/TextFuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartTextFuzzing();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const size_t blockSize = (size + 3) & ~size_t(3);
    std::vector<uint8_t> bytes(blockSize, 0);
    std::copy(data, data + size, bytes.begin());
    uint8_t* block = bytes.data();
    MemoryCacherReadBlocks reader(&block, size, blockSize);
    Font* font = static_cast<Font*>(CreateObjectOfClass(Font::kClassID, 0, kMemFont, kCreateObjectDefault));
    BinaryReadTransfer transfer(0);
    transfer.GetCursor().Init(reader, 0, size);
    font->SerializeRead(transfer);
    const bool error = transfer.GetCursor().HasError();
    transfer.GetCursor().Finish();
    if (!error)
    {
        font->OnAfterLoad(kDefaultAwakeFromLoad);
        float advance = 0;
        for (unsigned c : {0u, 65u, 255u, 256u, 0xFFFFu})
            advance += font->GetAdvance(c, 0, 0);
        (void)advance;
    }
    DeleteObject(font);
    return 0;
}

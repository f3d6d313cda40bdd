// Arbitrary bytes as the styles of a stored skin: the style walk reads one style after another
// until the read cursor reports the end of the data; every style it accepts must survive copying,
// state picking and measuring an empty content.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/serialize/BinaryReadTransfer.h"
#include "core/serialize/CacheReader.h"
#include "imgui/GUIContent.h"
#include "imgui/GUIStyle.h"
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
    BinaryReadTransfer transfer(0);
    transfer.GetCursor().Init(reader, 0, size);
    GUIContent empty;
    // At most as many styles as a skin holds besides its custom ones.
    for (int i = 0; i < 21; ++i)
    {
        GUIStyle style;
        style.Transfer(transfer);
        if (transfer.GetCursor().HasError())
            break;
        GUIStyle copy;
        GUIStyle::Assign(copy, style);
        (void)copy.PickState(true, true, (i & 1) != 0, true);
        (void)copy.CalcSize(empty);
    }
    transfer.GetCursor().Finish();
    return 0;
}

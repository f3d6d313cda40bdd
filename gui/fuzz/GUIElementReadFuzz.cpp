// Arbitrary bytes as a stored GUI element: the first byte picks GUIText (even) or GUITexture
// (odd), the rest is its read transfer, which must stop at the end of the data. Whatever it
// accepts must survive the after-load step and the rectangle a hit test asks for (a GUIText lays
// its text out with the built-in font, absent here, so through the fallback path).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/serialize/BinaryReadTransfer.h"
#include "core/serialize/CacheReader.h"
#include "gui/GUIText.h"
#include "gui/GUITexture.h"
#include "text/fuzz/TextFuzzSupport.h"
#include "text/layout/TextLayout.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartTextFuzzing();
    return 0;
}

template <class Element>
void ReadElement(const uint8_t* data, size_t size)
{
    const size_t blockSize = (size + 3) & ~size_t(3);
    std::vector<uint8_t> bytes(blockSize == 0 ? 4 : blockSize, 0);
    std::copy(data, data + size, bytes.begin());
    uint8_t* block = bytes.data();
    MemoryCacherReadBlocks reader(&block, size, bytes.size());
    Element* element =
        static_cast<Element*>(CreateObjectOfClass(Element::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    element->ResetDefaults();
    BinaryReadTransfer transfer(0);
    transfer.GetCursor().Init(reader, 0, size);
    element->SerializeRead(transfer);
    const bool error = transfer.GetCursor().HasError();
    transfer.GetCursor().Finish();
    // The stored game object reference is a bare ID that names nothing here.
    element->SetGameObjectInternal(nullptr);
    if (!error)
    {
        element->OnAfterLoad(kDefaultAwakeFromLoad);
        const Rectf r = element->RectOnCamera(Rectf(0, 0, 480, 320));
        (void)r;
    }
    DeleteObject(element);
    FlushTextLayouts();
    TextLayoutCache::PurgeUnused();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    if ((data[0] & 1) == 0)
        ReadElement<GUIText>(data + 1, size - 1);
    else
        ReadElement<GUITexture>(data + 1, size - 1);
    return 0;
}

// Feeds arbitrary bytes to the image loader: it must decode or refuse, never read out of bounds,
// and a decoded image must hold exactly width x height RGBA pixels.
#include <cstdlib>

#include "platform/host/image/HostImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::shared_ptr<HostImage> image = HostImage::ImageWithData(data, size);
    if (image != nullptr && image->Pixels().size() != (size_t)image->Width() * image->Height() * 4)
        std::abort();
    return 0;
}

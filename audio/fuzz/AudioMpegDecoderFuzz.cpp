// libFuzzer target: the mixer's Mpeg decoder over arbitrary bytes must refuse or decode within its
// caps, never read outside the input and never crash.
#include <cstddef>
#include <cstdint>

#include "platform/audio/AudioDecoders.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FMOD::DecodedAudio out;
    FMOD::DecodeMpeg(data, size, out);
    return 0;
}

// Container bytes through a web stream in pieces whose sizes come from the input: the header
// parser, the chunk queue, the LZMA and stored file streams, the directory and the CRC check.
// Input: see WebStreamFuzzFeed.h.
#include "foundation/fuzz/WebStreamFuzzFeed.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // No decoding thread: the feed runs each pass itself, so the same input decodes alike in every
    // run.
    SetWebStreamDecodeInSteps(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FeedWebStreamFuzzInput(data, size, "");
    return 0;
}

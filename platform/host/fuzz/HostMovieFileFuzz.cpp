// libFuzzer target: the movie-file reader of the media stand-in over arbitrary bytes. A file that
// parses must describe exactly the bytes it was given, and every frame must lie inside them.
#include <cstdint>
#include <cstdlib>

#include "platform/host/HostMovieFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    HostMovieFile movie;
    std::string error;
    if (!ParseHostMovieFile(data, size, movie, &error))
        return 0;
    if (movie.bytes.size() != size ||
        HostMovieFile::kHeaderBytes + movie.FrameBytes() * (size_t)movie.frameCount != size)
        std::abort();
    volatile uint8_t sum = 0;
    for (int n = 0; n < movie.frameCount; ++n)
        sum = sum ^ movie.Frame(n)[movie.FrameBytes() - 1];
    (void)sum;
    return 0;
}

// Container bytes through a web stream in pieces whose sizes come from the input: the header
// parser, the chunk queue, the LZMA and stored file streams, the directory and the CRC check.
// Input: byte 0 selects the piece size (1..256 times 97 bytes), byte 1 whether a CRC is expected,
// the rest is the download.
#include <cstddef>
#include <cstdint>

#include "foundation/WebStream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const uint32_t piece = (uint32_t)(data[0] + 1) * 97;
    const uint32_t crc = data[1] & 1 ? 0x1234abcdu : 0;
    data += 2;
    size -= 2;
    WebStreamHeader header;
    if (ParseWebStreamHeader(header, data, data + size) != kWebStreamHeaderParsed)
        return 0;
    WebStream* stream = new WebStream("", 0, crc);
    stream->Retain();
    for (size_t at = 0; at < size; at += piece)
    {
        const size_t n = size - at < piece ? size - at : piece;
        stream->FeedData(data + at, (uint32_t)n, at + n == size);
        FileStream::UpdateAllStreams();
    }
    if (size == 0)
        stream->FeedData(data, 0, true);
    stream->WaitForDecodeThread();
    if (FileStream* file = stream->GetFileStream())
        (void)file->GetDirectory();
    stream->Release();
    return 0;
}

#pragma once

// What both web-stream fuzz targets do with an input: byte 0 selects the piece size (1..256 times
// 97 bytes), bit 0 of byte 1 whether a CRC is expected, the rest is the download, fed in pieces
// with UpdateAllStreams after each. Inputs without a valid header make no stream. Once the
// decoder has ended, the stream is pumped as the player loop does, up to 8 frames: a stream that
// is then neither done nor failed would keep its request waiting for ever, and is a finding
// (abort).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "foundation/WebStream.h"

inline void FeedWebStreamFuzzInput(const uint8_t* data, size_t size, const EngineString& cacheURL)
{
    if (size < 2)
        return;
    const uint32_t piece = (uint32_t)(data[0] + 1) * 97;
    const uint32_t crc = data[1] & 1 ? 0x1234abcdu : 0;
    data += 2;
    size -= 2;
    WebStreamHeader header;
    if (ParseWebStreamHeader(header, data, data + size) != kWebStreamHeaderParsed)
        return;
    WebStream* stream = new WebStream(cacheURL, 0, crc);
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
    for (int frame = 0; frame < 8 && !stream->IsDone(); ++frame)
        FileStream::UpdateAllStreams();
    if (!stream->IsDone())
    {
        std::fprintf(stderr, "The stream's decoder ended, but after 8 frames it is neither done nor failed "
                             "(%d of %d levels complete).\n",
                     stream->GetLevelsComplete(), (int)header.levels.size());
        std::abort();
    }
    (void)stream->IsCached();
    if (FileStream* file = stream->GetFileStream())
        (void)file->GetDirectory();
    stream->Release();
}

/*
 * Packs the chosen vertex streams one after another into a single CPU block and hands out pointers
 * or offsets into it. Buffering records the channel layout and a new offset for each stream;
 * mapping and the channel getters then combine those records with the block. Unloading frees only
 * the block and leaves the layout, data size and vertex count in place, so offsets can still be
 * asked for afterwards while pointers cannot.
 */
#include "gfx/material/BufferedVBO.h"

#include <cstring>

#include "foundation/Memory.h"

BufferedVBO::BufferedVBO() : m_Data(nullptr), m_DataSize(0), m_VertexCount(0), m_AllocatedSize(0)
{
}

BufferedVBO::~BufferedVBO()
{
    FreeData();
}

void BufferedVBO::FreeData()
{
    if (m_Data)
        FreeWithLabel(m_Data, kMemVertexData);
    m_Data = nullptr;
    m_AllocatedSize = 0;
}

void BufferedVBO::BufferVertexData(const VertexData& data, UInt32 streamModeMask)
{
    // Channel offsets are relative to their stream, so they stay valid although the streams move.
    std::memcpy(m_Channels, data.channels, sizeof(m_Channels));
    UInt32 length = 0;
    bool selected[kMaxVertexStreams];
    for (int s = 0; s < kMaxVertexStreams; ++s)
    {
        const StreamInfo& source = data.streams[s];
        // A mask of 6 takes streams of modes 1 and 2 and leaves out the static ones of mode 0.
        // Streams without channels are left out whatever their mode.
        selected[s] = (streamModeMask & (1u << m_StreamModes[s])) != 0 && source.channelMask != 0;
        if (selected[s])
        {
            m_BufferedStreams[s] = source;
            m_BufferedStreams[s].offset = length;
            length += (UInt32)source.stride * (UInt32)data.vertexCount;
            // Five vertices of stride 12 take 60 bytes, rounded up to 64, where the next selected
            // stream starts. The 32-byte aligned block then keeps every stream 16-byte aligned.
            length = (length + 15u) & ~15u;
        }
        else
        {
            m_BufferedStreams[s] = StreamInfo();
        }
    }
    // After a free the recorded size is 0, which differs from any small length plus 16, so the
    // block is made anew. With the size unchanged the block stays where it is and is overwritten.
    if (length + 16 != m_AllocatedSize)
    {
        FreeData();
        m_Data = (UInt8*)AllocateWithLabel(length + 16, 32, kMemVertexData, 0, "", __LINE__);
        m_AllocatedSize = length + 16;
    }
    m_DataSize = length;
    m_VertexCount = (UInt32)data.vertexCount;
    for (int s = 0; s < kMaxVertexStreams; ++s)
    {
        // Without source data the layout and the block are still set up, but the bytes are not
        // written here; a caller can fill them through mapping.
        if (!selected[s] || !data.data)
            continue;
        std::memcpy(m_Data + m_BufferedStreams[s].offset, data.data + data.streams[s].offset,
                    (size_t)data.streams[s].stride * (size_t)data.vertexCount);
    }
}

bool BufferedVBO::MapVertexStream(VertexStreamData& out, unsigned stream)
{
    // The stream index is not checked and must be below kMaxVertexStreams. On failure neither
    // `out` nor the mapped flag is touched.
    if (m_StreamModes[stream] == kStreamModeStatic || !m_Data)
        return false;
    const StreamInfo& s = m_BufferedStreams[stream];
    // The pointer leads straight into the copy, so it dangles once the data is unloaded or
    // buffered again at another size.
    out.buffer = m_Data + s.offset;
    out.channelMask = s.channelMask;
    out.stride = s.stride;
    out.vertexCount = (int)m_VertexCount;
    m_StreamMapped[stream] = true;
    return true;
}

void BufferedVBO::UnmapVertexStream(unsigned stream)
{
    // Writes already went into the copy, so only the flag changes.
    m_StreamMapped[stream] = false;
}

void BufferedVBO::UnloadSourceVertices()
{
    if (m_AllocatedSize != 0)
        FreeData();
    m_Data = nullptr;
    m_AllocatedSize = 0;
}

UInt8* BufferedVBO::GetChannelDataAndStride(int channel, UInt32* stride) const
{
    const ChannelInfo& c = m_Channels[channel];
    // The stride is set on this path too, so callers may read it without testing the pointer
    // first.
    if (!c.IsValid() || !m_Data)
    {
        *stride = 0;
        return nullptr;
    }
    const StreamInfo& s = m_BufferedStreams[c.stream];
    *stride = s.stride;
    return m_Data + s.offset + c.offset;
}

void BufferedVBO::GetAllChannelDataAndStrides(UInt8* data[kVertexChannelCount],
                                              UInt32 strides[kVertexChannelCount]) const
{
    for (int c = 0; c < kVertexChannelCount; ++c)
        data[c] = GetChannelDataAndStride(c, &strides[c]);
}

void BufferedVBO::GetAllChannelOffsetsAndStrides(UInt32 offsets[kVertexChannelCount],
                                                 UInt32 strides[kVertexChannelCount]) const
{
    for (int c = 0; c < kVertexChannelCount; ++c)
    {
        const ChannelInfo& info = m_Channels[c];
        if (!info.IsValid())
        {
            offsets[c] = 0;
            strides[c] = 0;
            continue;
        }
        // The block is deliberately not consulted, unlike in the pointer getter: offsets of 64 for
        // the stream and 12 for the channel give 76 even after unloading.
        const StreamInfo& s = m_BufferedStreams[info.stream];
        offsets[c] = s.offset + info.offset;
        strides[c] = s.stride;
    }
}

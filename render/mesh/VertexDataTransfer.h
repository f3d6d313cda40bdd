/*
 * Reads, writes and describes vertex data through one templated function, with the field order
 * shared by each kind of transfer. TransferVertexData moves the channel and stream records through
 * temporary vectors, using the two SerializeTraits specialisations for their elements. On reading
 * it checks the records, lets ComputeLayout rebuild the layout from them, and accepts the byte
 * block only if it is large enough for that layout. A refused layout still consumes its bytes, so
 * whatever follows in the data is read from the right position.
 */
#pragma once

#include <vector>

#include "core/serialize/SerializeTraits.h"
#include "gfx/device/VBO.h"

// The serialized form of the vertex layout: m_CurrentChannels, m_VertexCount, six m_Channels
// records, four m_Streams records (stride and divider before frequency) and m_DataSize (the bytes
// as typeless data, then 4-byte alignment).

template <>
struct SerializeTraits<ChannelInfo>
{
    static const char* GetTypeString() { return "ChannelInfo"; }
    template <class TransferFunction>
    static void Transfer(ChannelInfo& c, TransferFunction& transfer)
    {
        // The order of these calls is the order of the serialized fields, so moving one changes
        // the data format.
        transfer.Transfer(c.stream, "stream", kMetaFlagHideInEditor);
        transfer.Transfer(c.offset, "offset", kMetaFlagHideInEditor);
        transfer.Transfer(c.format, "format", kMetaFlagHideInEditor);
        transfer.Transfer(c.dimension, "dimension", kMetaFlagHideInEditor);
    }
    static constexpr bool kIsBasicType = false;
    static constexpr size_t kMinByteSize = 4;
    static constexpr bool kMightContainPPtr = false;
};

template <>
struct SerializeTraits<StreamInfo>
{
    static const char* GetTypeString() { return "StreamInfo"; }
    template <class TransferFunction>
    static void Transfer(StreamInfo& s, TransferFunction& transfer)
    {
        transfer.Transfer(s.channelMask, "channelMask", kMetaFlagHideInEditor);
        transfer.Transfer(s.offset, "offset", kMetaFlagHideInEditor);
        transfer.Transfer(s.stride, "stride", kMetaFlagHideInEditor);
        transfer.Transfer(s.dividerOp, "dividerOp", kMetaFlagHideInEditor);
        transfer.Transfer(s.frequency, "frequency", kMetaFlagHideInEditor);
    }
    static constexpr bool kIsBasicType = false;
    static constexpr size_t kMinByteSize = 12;
    static constexpr bool kMightContainPPtr = false;
};

// Reading refuses (false, the vertex data left empty) a layout whose formats are not 0-3, whose
// dimensions exceed 4, or whose m_DataSize is smaller than the layout needs.
template <class TransferFunction>
bool TransferVertexData(VertexData& vd, TransferFunction& transfer, const char* name)
{
    if constexpr (TransferFunction::kIsTypeTree)
        transfer.BeginNode(name, "VertexData", &vd, kNoTransferFlags);
    bool ok = true;
    UInt32 vertexCount = (UInt32)vd.vertexCount;
    transfer.Transfer(vd.currentChannels, "m_CurrentChannels", kMetaFlagHideInEditor);
    transfer.Transfer(vertexCount, "m_VertexCount", kMetaFlagHideInEditor);
    // The fixed arrays travel as vectors because stored data may hold another number of records;
    // the sizes are checked after reading.
    std::vector<ChannelInfo> channels(vd.channels, vd.channels + kVertexChannelCount);
    std::vector<StreamInfo> streams(vd.streams, vd.streams + kMaxVertexStreams);
    if constexpr (TransferFunction::kIsReading)
    {
        channels.clear();
        streams.clear();
    }
    transfer.Transfer(channels, "m_Channels", kMetaFlagHideInEditor);
    transfer.Transfer(streams, "m_Streams", kMetaFlagHideInEditor);
    if constexpr (TransferFunction::kIsReading)
    {
        vd.Deallocate();
        const UInt32 readChannels = vd.currentChannels;
        VertexData::ChannelFormats formats;
        // With any other record count the formats keep their default-constructed values.
        if (channels.size() == kVertexChannelCount)
            for (int c = 0; c < kVertexChannelCount; ++c)
            {
                formats.pairs[c][0] = channels[c].format;
                formats.pairs[c][1] = channels[c].dimension;
                if (channels[c].format > kChannelFormatByte || channels[c].dimension > 4)
                    ok = false;
            }
        VertexData::StreamLayout layout;
        UInt32 streamMask = 0;
        if (streams.size() == kMaxVertexStreams)
            for (int s = 0; s < kMaxVertexStreams; ++s)
            {
                // Only the channel masks are taken from the stream records. Stored offsets and
                // strides are not used, since ComputeLayout works out the layout again.
                layout.masks[s] = streams[s].channelMask;
                streamMask |= streams[s].channelMask;
            }
        // 63 has the low six bits set, one per channel, so a mask of 64 is refused. The largest
        // vertex count accepted is 16777215.
        if (vertexCount > 0xFFFFFFu || (streamMask & ~63u) != 0 || (readChannels & ~63u) != 0)
            ok = false;
        // Reading goes on after a failure, with a layout for zero vertices, because the size and
        // bytes still have to be consumed.
        if (!ok)
            vertexCount = 0;
        // Without any stream mask, as when the stream count differs, the channel mask alone
        // decides: the static stream layout and full-precision formats apply, and the formats read
        // above are ignored.
        if (streamMask != 0)
            vd.ComputeLayout(streamMask, (int)vertexCount, layout, formats);
        else
            vd.ComputeLayout(readChannels & 63u, (int)vertexCount, GetStaticStreamLayout(), GetFullPrecisionFormats());
        const UInt32 layoutSize = vd.dataSize;
        int32_t size = 0;
        transfer.TransferTypelessDataSize(size, "m_DataSize", kMetaFlagHideInEditor);
        if (!ok || (UInt32)size < layoutSize)
        {
            // Skip the bytes and leave the vertex data empty.
            transfer.TransferTypelessDataBytes(size, nullptr, kMetaFlagHideInEditor);
            vd = VertexData();
            return false;
        }
        // The stored size may exceed the computed one. It replaces dataSize before the allocation
        // because size bytes are then read into the block.
        vd.dataSize = (UInt32)size;
        vd.AllocateBlock();
        transfer.TransferTypelessDataBytes(size, vd.GetDataPtr(), kMetaFlagHideInEditor);
    }
    else
    {
        int32_t size = (int32_t)vd.dataSize;
        transfer.TransferTypelessDataSize(size, "m_DataSize", kMetaFlagHideInEditor);
        // Only a writing transfer gets the real bytes; the other non-reading kinds pass the size
        // and a null pointer.
        if constexpr (TransferFunction::kIsWriting)
            transfer.TransferTypelessDataBytes(size, vd.data, kMetaFlagHideInEditor);
        else
            transfer.TransferTypelessDataBytes(size, nullptr, kMetaFlagHideInEditor);
    }
    if constexpr (TransferFunction::kIsTypeTree)
        transfer.EndNode();
    // A failed read has already returned above, so this point is reached with ok still true.
    return ok;
}

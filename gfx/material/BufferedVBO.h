#pragma once

#include "gfx/device/VBO.h"

// Base of vertex buffers that keep a CPU copy of their vertex data: the copy (32-byte aligned,
// streams at 16-byte aligned offsets), the channel layout it was made with and where each stream
// lies in it. Implements mapping the copy, unloading it and the memory report; the device classes
// do the rest.
class BufferedVBO : public VBO
{
public:
    BufferedVBO();
    ~BufferedVBO() override;

    // Maps the CPU copy: false for a static stream (mode 0) or without a copy.
    bool MapVertexStream(VertexStreamData& out, unsigned stream) override;
    void UnmapVertexStream(unsigned stream) override;
    void UnloadSourceVertices() override;
    // The allocated size of the copy.
    int GetRuntimeMemorySize() const override { return (int)m_AllocatedSize; }

    // Copies the streams whose mode bit is set in `streamModeMask` (bit m = mode m) into the copy:
    // stream offsets 16-byte aligned in stream order, the block reallocated only when its size
    // (data + 16) changes.
    void BufferVertexData(const VertexData& data, UInt32 streamModeMask);
    void BufferAllVertexData(const VertexData& data) { BufferVertexData(data, 7u); }

    // The channel's first element in the copy and the stream's stride; null and 0 for an absent
    // channel (or without a copy).
    UInt8* GetChannelDataAndStride(int channel, UInt32* stride) const;
    void GetAllChannelDataAndStrides(UInt8* data[kVertexChannelCount], UInt32 strides[kVertexChannelCount]) const;
    // Stream offset + channel offset and the stride, for data that lies in a GPU buffer.
    void GetAllChannelOffsetsAndStrides(UInt32 offsets[kVertexChannelCount], UInt32 strides[kVertexChannelCount]) const;

    const ChannelInfo& GetChannel(int channel) const { return m_Channels[channel]; }
    const StreamInfo& GetBufferedStream(int stream) const { return m_BufferedStreams[stream]; }
    const UInt8* GetData() const { return m_Data; }
    UInt32 GetDataSize() const { return m_DataSize; }
    UInt32 GetVertexCount() const { return m_VertexCount; }
    UInt32 GetAllocatedSize() const { return m_AllocatedSize; }

protected:
    void FreeData();

    ChannelInfo m_Channels[kVertexChannelCount];
    StreamInfo m_BufferedStreams[kMaxVertexStreams];
    UInt8* m_Data;
    UInt32 m_DataSize;
    UInt32 m_VertexCount;
    UInt32 m_AllocatedSize;
};

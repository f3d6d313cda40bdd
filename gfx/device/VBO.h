#pragma once

#include "gfx/device/GfxDeviceTypes.h"

// The vertex-buffer interfaces: `VBO`, the persistent vertex and index buffer of one mesh, and
// `DynamicVBO`, the device's single scratch buffer for geometry built anew every draw. The device
// creates, lists, draws through and rebuilds them; BufferedVBO (gfx/material/BufferedVBO.h) is the
// base of implementations that keep a CPU copy; the OpenGL ES 2.0 classes are in
// gfx/gles20/VBOGLES20.h. Main (render) thread only.

class ChannelAssigns;

// Vertex channels, in this order; bit n of a channel mask is channel n.
enum VertexChannel
{
    kVertexChannelPosition = 0,
    kVertexChannelNormal,
    kVertexChannelColor,
    kVertexChannelUV,
    kVertexChannelUV2,
    kVertexChannelTangent,
    kVertexChannelCount
};
enum
{
    kMaxVertexStreams = 4
};

// Channel formats: 0 float, 1 half, 2 colour bytes (4 normalised bytes), 3 signed byte.
enum VertexChannelFormat
{
    kChannelFormatFloat = 0,
    kChannelFormatFloat16 = 1,
    kChannelFormatColor = 2,
    kChannelFormatByte = 3,
};

// Where a channel lies: its stream, byte offset in the stream's vertex, format and component count
// (0 = channel absent).
struct ChannelInfo
{
    UInt8 stream = 0;
    UInt8 offset = 0;
    UInt8 format = 0;
    UInt8 dimension = 0;
    bool IsValid() const { return dimension != 0; }
};

// A stream: which channels it interleaves (mask 0 = empty), its byte offset in the data and its
// stride (bytes per vertex). Frequency and divider are carried through the data files unchanged.
struct StreamInfo
{
    UInt32 channelMask = 0;
    UInt32 offset = 0;
    UInt16 frequency = 0;
    UInt8 stride = 0;
    UInt8 dividerOp = 0;
};
inline bool operator==(const ChannelInfo& a, const ChannelInfo& b)
{
    return a.stream == b.stream && a.offset == b.offset && a.format == b.format && a.dimension == b.dimension;
}
inline bool operator==(const StreamInfo& a, const StreamInfo& b)
{
    return a.channelMask == b.channelMask && a.offset == b.offset && a.frequency == b.frequency &&
           a.stride == b.stride && a.dividerOp == b.dividerOp;
}

// IEEE 754 binary16 to binary32, keeping zeros, subnormals, infinities, NaNs and the sign.
float HalfToFloat(UInt16 half);

// Bytes per component of a channel format (0 for an unknown code).
int GetChannelFormatSize(int format);

// A channel's first element and the byte step between elements; null address when absent.
struct StridedPointer
{
    UInt8* address = nullptr;
    UInt8 stride = 0;
    template <class T>
    T& At(size_t i) const { return *reinterpret_cast<T*>(address + i * stride); }
};

// The vertex layout and storage of a mesh, and what a mesh hands to VBO::UpdateVertexData: six
// channel records, four stream records, the data block (streams at their offsets, each on a
// 16-byte boundary) and the vertex count. The device only reads it. A mesh owns its block
// (Resize/Deallocate: 32-byte aligned, 16 spare bytes, label VertexData) and frees it itself: the
// struct has no destructor, so the device may fill one over memory it does not own.
struct VertexData
{
    // Four per-stream channel masks and six (format, dimension) pairs in channel order.
    struct StreamLayout { UInt32 masks[kMaxVertexStreams] = {0, 0, 0, 0}; };
    struct ChannelFormats { UInt8 pairs[kVertexChannelCount][2] = {}; };

    ChannelInfo channels[kVertexChannelCount];
    StreamInfo streams[kMaxVertexStreams];
    const UInt8* data = nullptr;
    int vertexCount = 0;
    UInt32 currentChannels = 0;  // mask of the present channels ("m_CurrentChannels")
    UInt32 vertexSize = 0;       // sum of the strides
    UInt32 dataSize = 0;         // bytes used in the block, without the spare bytes ("m_DataSize")

    UInt8* GetDataPtr() const { return const_cast<UInt8*>(data); }

    // Lays out the channels of `mask` over the streams; does not touch the block.
    void ComputeLayout(UInt32 mask, int count, const StreamLayout& layout, const ChannelFormats& formats);
    // Re-lays out and reallocates, keeping the data of the channels that stay (converted when
    // their format changes) for the vertices that remain. New bytes are zero.
    void Resize(int count, UInt32 mask, const StreamLayout& layout, const ChannelFormats& formats);
    void Deallocate();
    // Allocates a zeroed block of dataSize + 16 bytes (the old one must be gone).
    void AllocateBlock();
    StreamLayout GetStreamLayout() const;
    ChannelFormats GetChannelFormats() const;
    bool ConformsToStreamLayout(const StreamLayout& layout) const;
    bool HasChannelFormats(const ChannelFormats& formats) const;
    void Swap(VertexData& other);
    StridedPointer GetChannel(int channel) const;
    // The layout's block size (dataSize as the layout computes it).
    UInt32 ComputeLayoutSize() const;

    // Converts the masked channels of n vertices from one layout and block to another.
    static void CopyChannels(int n, UInt32 mask, const VertexData& source, VertexData& destination);
};

// Everything in stream 0, and the full-precision formats (float, colour bytes).
VertexData::StreamLayout GetStaticStreamLayout();
VertexData::ChannelFormats GetFullPrecisionFormats();

// A mapped vertex stream: where to write, which channels, the stride and the vertex count.
struct VertexStreamData
{
    UInt8* buffer;
    UInt32 channelMask;
    int stride;
    int vertexCount;
    VertexStreamData() : buffer(nullptr), channelMask(0), stride(0), vertexCount(0) {}
};

// Stream modes: 0 static (never mapped), 1 writable (mappable; the CPU copy is kept), 2 streamed
// (mappable and rewritten often; implementations may rotate GPU buffers).
enum VertexStreamMode
{
    kStreamModeStatic = 0,
    kStreamModeWritable = 1,
    kStreamModeStreamed = 2,
};

class VBO
{
public:
    VBO();
    virtual ~VBO() {}

    // Replaces all vertex data (set the stream modes first).
    virtual void UpdateVertexData(const VertexData& data) = 0;
    // Replaces the indices; the pointed data stays the owner's and must outlive its use.
    virtual void UpdateIndexData(const UInt16* indices, int indexCount) = 0;
    // Draws a range; topology 2 (quads) is drawn as triangles.
    virtual void DrawVBO(const ChannelAssigns& channels, UInt32 firstIndexByte, UInt32 indexCount,
                         PrimitiveType topology, UInt32 firstVertex, UInt32 vertexCount) = 0;
    // Draws the caller's 16-bit indices with this buffer's vertices.
    virtual void DrawCustomIndexed(const ChannelAssigns& channels, void* indices, UInt32 indexCount,
                                   PrimitiveType topology, UInt32 vertexRangeBegin, UInt32 vertexRangeEnd,
                                   UInt32 drawVertexCount) = 0;
    // Rebuilds the GPU buffers from kept data after the GPU state was lost.
    virtual void Recreate() {}
    // False when the stream cannot be mapped; `out` is then unchanged.
    virtual bool MapVertexStream(VertexStreamData& out, unsigned stream) = 0;
    virtual void UnmapVertexStream(unsigned stream) = 0;
    virtual bool IsVertexStreamMapped(unsigned stream) const { return m_StreamMapped[stream]; }
    // True when the owner must give its vertex (index) data again.
    virtual bool IsVertexBufferLost() const = 0;
    virtual bool IsIndexBufferLost() const { return false; }
    // True when the vertices (indices) have no GPU buffer and are drawn from memory.
    virtual bool IsUsingSourceVertices() const { return false; }
    virtual bool IsUsingSourceIndices() const { return false; }
    // Frees a kept CPU copy.
    virtual void UnloadSourceVertices() {}
    virtual void ReservedOperation() {}
    // Call before UpdateVertexData.
    virtual void SetVertexStreamMode(unsigned stream, int mode) { m_StreamModes[stream] = (UInt8)mode; }
    // Call before UpdateIndexData.
    virtual void SetIndicesDynamic(bool dynamic) { m_IndicesDynamic = dynamic; }
    // Bytes of CPU memory held.
    virtual int GetRuntimeMemorySize() const = 0;
    // Forgets the GPU buffer names without deleting them (the GL context lost its objects).
    virtual void MarkBuffersLost() {}
    virtual void ReservedOperation2() {}

    int GetStreamMode(unsigned stream) const { return m_StreamModes[stream]; }
    bool AreIndicesDynamic() const { return m_IndicesDynamic; }
    const StreamInfo& GetStream(unsigned stream) const { return m_Streams[stream]; }

    // The device's list of live buffers.
    VBO* m_ListPrev;
    VBO* m_ListNext;

protected:
    StreamInfo m_Streams[kMaxVertexStreams];
    UInt8 m_StreamModes[kMaxVertexStreams];
    bool m_StreamMapped[kMaxVertexStreams];
    bool m_IndicesDynamic;
};

// True when a stream with channels has that mode.
bool HasStreamWithMode(const VBO& vbo, int mode);

// Render modes of a dynamic chunk.
enum DynamicVBORenderMode
{
    kDrawIndexedTriangles = 0,
    kDrawTriangleStrip = 1,
    kDrawQuads = 2,
    kDrawIndexedTriangleStrip = 3,
    kDrawIndexedLines = 4,
    kDrawIndexedPoints = 5,
    kDrawIndexedQuads = 6,
};

// The shared buffer for per-frame geometry: lock a chunk (GetChunk), write it, release it with the
// counts written (ReleaseChunk), draw it any number of times until the next GetChunk. Vertices are
// interleaved in channel order, each present channel in its default format (below).
class DynamicVBO
{
public:
    DynamicVBO() : m_LastChunkShaderChannelMask(0), m_LastChunkStride(0), m_LastChunkVertices(0),
        m_LastChunkIndices(0), m_ChunkSerial(0), m_LendedChunk(false), m_IgnoreChunkColours(false) {}
    virtual ~DynamicVBO() {}

    // True when memory was obtained; the chunk is locked until ReleaseChunk.
    virtual bool GetChunk(UInt32 shaderChannelMask, UInt32 maxVertices, UInt32 maxIndices,
                          DynamicVBORenderMode renderMode, void** outVB, void** outIB) = 0;
    // 0 vertices, or 0 indices in an indexed mode, leave the chunk empty (nothing is drawn).
    virtual void ReleaseChunk(UInt32 actualVertices, UInt32 actualIndices) = 0;
    virtual void DrawChunk(const ChannelAssigns& channels) = 0;
    // Whether DrawChunkRange can draw parts of a released chunk of indexed triangles.
    virtual bool CanDrawChunkRanges() const { return false; }
    // Draws indices [firstIndex, firstIndex + indexCount) of the last released chunk, which must be
    // of indexed triangles, again and again as long as no chunk or scratch memory was taken since:
    // `serial` is GetChunkSerial() read just after the release. `vertexCount` is what the part
    // reads, for the statistics. False, with nothing drawn, when the chunk is gone or this buffer
    // cannot draw parts.
    virtual bool DrawChunkRange(const ChannelAssigns&, UInt32 /*serial*/, UInt32 /*firstIndex*/,
                                UInt32 /*indexCount*/, UInt32 /*vertexCount*/)
    {
        return false;
    }
    // Moves on with every chunk or scratch memory taken.
    UInt32 GetChunkSerial() const { return m_ChunkSerial; }
    virtual void Recreate() {}
    // The next DrawChunk leaves the chunk's colours out (the caller found them all opaque white,
    // which a missing colour channel reads as); a device that cannot ignores this.
    void IgnoreNextChunkColours() { m_IgnoreChunkColours = true; }

    UInt32 GetLastChunkChannelMask() const { return m_LastChunkShaderChannelMask; }
    UInt32 GetLastChunkStride() const { return m_LastChunkStride; }

protected:
    UInt32 m_LastChunkShaderChannelMask;
    UInt32 m_LastChunkStride;
    UInt32 m_LastChunkVertices;
    UInt32 m_LastChunkIndices;
    UInt32 m_ChunkSerial;
    bool m_LendedChunk;
    bool m_IgnoreChunkColours;
};

// Byte size of each vertex channel in the default layout (position, normal, colour, uv, uv2, tangent).
constexpr int kDefaultChannelSizes[6] = {12, 12, 4, 8, 8, 16};
constexpr int kDefaultChannelDimensions[6] = {3, 3, 1, 2, 2, 4};
inline int GetDefaultChannelByteSize(int channel) { return kDefaultChannelSizes[channel]; }
inline int GetDefaultChannelDimension(int channel) { return kDefaultChannelDimensions[channel]; }
// 2 (colour bytes) for the colour channel, 0 (float) for the others.
inline int GetDefaultChannelFormat(int channel) { return channel == kVertexChannelColor ? kChannelFormatColor : kChannelFormatFloat; }
// Sum of the default sizes of the channels in the mask.
inline UInt32 GetDefaultVertexStride(UInt32 channelMask)
{
    UInt32 stride = 0;
    for (int c = 0; c < kVertexChannelCount; ++c)
        if (channelMask & (1u << c))
            stride += (UInt32)kDefaultChannelSizes[c];
    return stride;
}

// The shared quad list: quad q with base v = 4q reads (v+1, v+2, v, v+2, v+3, v); 6 indices per quad.
void FillQuadListIndices(UInt16* out, int quadCount);

// Writes six indices per quad (q0, q1, q2, q0, q2, q3) for as many quads as were given and fit in
// `capacityBytes` (12 bytes each). Answers the quads written.
int ExpandQuadsToTriangles(UInt16* out, size_t capacityBytes, const UInt16* quads, int quadCount);

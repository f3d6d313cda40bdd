#pragma once

#include "gfx/device/GfxDeviceTypes.h"

// The vertex-buffer interfaces the device creates, draws through and rebuilds. Mesh buffers and
// the shared dynamic buffer implement them for a concrete GPU API.
//
// The device relies only on the operations declared here; the full buffer classes (CPU copies,
// stream layouts, quad expansion) are built on these declarations by the vertex-buffer code.

class ChannelAssigns;
class VertexData;

// A mapped vertex stream: where to write, which channels, the stride and the vertex count.
struct VertexStreamData
{
    UInt8* buffer;
    UInt32 channelMask;
    int stride;
    int vertexCount;
    VertexStreamData() : buffer(nullptr), channelMask(0), stride(0), vertexCount(0) {}
};

class VBO
{
public:
    VBO() : m_ListPrev(nullptr), m_ListNext(nullptr) {}
    virtual ~VBO() {}

    virtual void UpdateVertexData(const VertexData& data) = 0;
    virtual void UpdateIndexData(const UInt16* indices, int indexCount) = 0;
    virtual void DrawVBO(const ChannelAssigns& channels, UInt32 firstIndexByte, UInt32 indexCount,
                         PrimitiveType topology, UInt32 firstVertex, UInt32 vertexCount) = 0;
    // Draws the caller's 16-bit indices with this buffer's vertices.
    virtual void DrawCustomIndexed(const ChannelAssigns& channels, void* indices, UInt32 indexCount,
                                   PrimitiveType topology, UInt32 vertexRangeBegin, UInt32 vertexRangeEnd,
                                   UInt32 drawVertexCount) = 0;
    virtual void Recreate() {}
    // False when the stream cannot be mapped; `out` is then unchanged.
    virtual bool MapVertexStream(VertexStreamData& out, unsigned stream) = 0;
    virtual void UnmapVertexStream(unsigned stream) = 0;
    virtual bool IsVertexStreamMapped(unsigned stream) const = 0;
    virtual bool IsVertexBufferLost() const = 0;
    virtual bool IsIndexBufferLost() const { return false; }
    virtual bool IsUsingSourceVertices() const { return false; }
    virtual bool IsUsingSourceIndices() const { return false; }
    virtual void UnloadSourceVertices() {}
    virtual void ReservedOperation() {}
    virtual void SetVertexStreamMode(unsigned stream, int mode) = 0;
    virtual void SetIndicesDynamic(bool dynamic) = 0;
    virtual int GetRuntimeMemorySize() const = 0;
    // Forgets the GPU buffer names without deleting them (the GL context lost its objects).
    virtual void MarkBuffersLost() {}
    virtual void ReservedOperation2() {}

    // The device's list of live buffers.
    VBO* m_ListPrev;
    VBO* m_ListNext;
};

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

// The shared buffer for per-frame geometry: lock a chunk, write it, release it, draw it.
class DynamicVBO
{
public:
    DynamicVBO() : m_LastChunkShaderChannelMask(0), m_LastChunkStride(0), m_LastChunkVertices(0),
        m_LastChunkIndices(0), m_LendedChunk(false) {}
    virtual ~DynamicVBO() {}

    // True when memory was obtained; the chunk is locked until ReleaseChunk.
    virtual bool GetChunk(UInt32 shaderChannelMask, UInt32 maxVertices, UInt32 maxIndices,
                          DynamicVBORenderMode renderMode, void** outVB, void** outIB) = 0;
    virtual void ReleaseChunk(UInt32 actualVertices, UInt32 actualIndices) = 0;
    virtual void DrawChunk(const ChannelAssigns& channels) = 0;
    virtual void Recreate() {}

protected:
    UInt32 m_LastChunkShaderChannelMask;
    UInt32 m_LastChunkStride;
    UInt32 m_LastChunkVertices;
    UInt32 m_LastChunkIndices;
    bool m_LendedChunk;
};

// Byte size of each vertex channel in the default layout (position, normal, colour, uv, uv2, tangent).
constexpr int kDefaultChannelSizes[6] = {12, 12, 4, 8, 8, 16};

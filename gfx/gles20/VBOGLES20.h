#pragma once

#include <vector>

#include "gfx/gles20/GLDispatch.h"
#include "gfx/material/BufferedVBO.h"

// Vertex buffers on OpenGL ES 2.0: GLES2VBO for mesh data and DynamicGLES2VBO, the device's shared
// buffer for per-frame geometry. Both feed the fixed attribute locations of the GLSL programs
// (position 0, colour 1, normal 2, texture coordinates 3-10) through SetupVertexAttributes and count
// their draws in the device's frame statistics.
//
// On client-array GPUs (gGraphicsCaps.isTileGPUAny: renderer "PowerVR", "Adreno" or "Mali") dynamic
// geometry and small (at most 1024 bytes) streamed vertex or dynamic index data are drawn from
// client memory; elsewhere everything goes through GL buffers, dynamic data through rings of
// buffers. Every GL buffer is accounted with RegisterExternalAllocation under its name | 0xC0000000.
// Main thread only; the enabled-attribute mask and the scratch ring are process-wide.

class ChannelAssigns;

// Enables and points the attribute locations the assignment's inputs need (inputs whose source
// channel is in `missingChannels` are dropped), disables the others, then adds the locations of
// units that generate coordinates from positions or normals. `pointers` are offsets into the bound
// array buffer or client addresses; a channel whose type is 0 has an invalid format (logged, its
// attribute left as it was).
void SetupVertexAttributes(const ChannelAssigns& channels, const uintptr_t pointers[kVertexChannelCount],
                           const UInt32 strides[kVertexChannelCount], const int components[kVertexChannelCount],
                           const GLenum types[kVertexChannelCount], UInt32 missingChannels);

// The GL type and component count of a channel format (0 for an invalid format).
GLenum GetVertexChannelGLType(int format);

class GLES2VBO : public BufferedVBO
{
public:
    GLES2VBO();
    ~GLES2VBO() override;

    void UpdateVertexData(const VertexData& data) override;
    void UpdateIndexData(const UInt16* indices, int indexCount) override;
    void DrawVBO(const ChannelAssigns& channels, UInt32 firstIndexByte, UInt32 indexCount, PrimitiveType topology,
                 UInt32 firstVertex, UInt32 vertexCount) override;
    void DrawCustomIndexed(const ChannelAssigns& channels, void* indices, UInt32 indexCount, PrimitiveType topology,
                           UInt32 vertexRangeBegin, UInt32 vertexRangeEnd, UInt32 drawVertexCount) override;
    void Recreate() override;
    // Streamed data first moves on to the next of its three buffers.
    bool MapVertexStream(VertexStreamData& out, unsigned stream) override;
    void UnmapVertexStream(unsigned stream) override;
    bool IsVertexBufferLost() const override;
    bool IsIndexBufferLost() const override;
    bool IsUsingSourceVertices() const override;
    bool IsUsingSourceIndices() const override;
    int GetRuntimeMemorySize() const override { return 0; }
    void MarkBuffersLost() override;

    void DeleteBuffers();

    int GetCurrentVertexBuffer() const { return m_CurrentVertexBuffer; }
    GLuint GetVertexBufferName(int index) const { return m_VertexBuffers[index]; }
    GLuint GetIndexBufferName() const { return m_IndexBuffer; }
    bool AreVerticesInGPU() const { return m_VerticesInGPU; }

private:
    void UploadVertexBuffer(bool reallocate);
    void UploadIndexBuffer();
    void DrawInternal(GLuint vertexBuffer, GLuint indexBuffer, const ChannelAssigns& channels, const void* indices,
                      UInt32 indexCount, PrimitiveType topology, UInt32 vertexCount);
    void ForgetBuffers();

    const UInt16* m_SourceIndices;
    int m_IndexCount;
    GLuint m_VertexBuffers[3];
    int m_CurrentVertexBuffer;
    GLuint m_IndexBuffer;
    int m_IndexBufferSize;
    int m_VertexBufferSize;
    GLenum m_VertexUsage;
    GLenum m_IndexUsage;
    bool m_VerticesInGPU;
    bool m_IndicesInGPU;
};

// A rotation of GL buffers for streamed uploads: the caller writes into a staging block, unlocking
// uploads it into the next buffer (grown when too small).
struct DynamicBufferRing
{
    DynamicBufferRing(GLenum target, int count, int initialSize);
    ~DynamicBufferRing();
    DynamicBufferRing(const DynamicBufferRing&) = delete;
    DynamicBufferRing& operator=(const DynamicBufferRing&) = delete;

    // Staging memory of at least `bytes` (rounded up to 8).
    void* Lock(UInt32 bytes);
    // Uploads `bytes` (0: the locked amount) into the next buffer, which becomes the last one.
    void Unlock(UInt32 bytes);
    // Re-creates the GL buffers at their current sizes from the staging block (after a context loss).
    void Recreate();
    GLuint GetLastBuffer() const { return last >= 0 ? buffers[(size_t)last] : 0; }
    UInt32 GetNextSize() const { return sizes[(size_t)next]; }

    GLenum target;
    std::vector<GLuint> buffers;
    std::vector<UInt32> sizes;
    int next;
    int last;
    UInt8* staging;
    UInt32 stagingCapacity;
    UInt32 pending;
};

class DynamicGLES2VBO : public DynamicVBO
{
public:
    // Quad chunks hold at most 65,520 vertices (the shared quad index list); indexed chunks at most
    // 65,536 (16-bit indices).
    static constexpr UInt32 kMaxQuadVertices = 65520;
    static constexpr UInt32 kMaxIndexedVertices = 65536;

    DynamicGLES2VBO();
    ~DynamicGLES2VBO() override;

    // Room for stride × maximum vertices (8 when 0) rounded up to 1 KB, and 2 × maximum indices
    // rounded up to 1 KB for indexed modes. False (logged) for chunks above the vertex limits, or
    // when no memory was obtained.
    bool GetChunk(UInt32 shaderChannelMask, UInt32 maxVertices, UInt32 maxIndices, DynamicVBORenderMode renderMode,
                  void** outVB, void** outIB) override;
    void ReleaseChunk(UInt32 actualVertices, UInt32 actualIndices) override;
    void DrawChunk(const ChannelAssigns& channels) override;
    void Recreate() override;

    // Scratch memory lent to the mesh buffers' quad expansion and to immediate geometry: client
    // memory on client-array GPUs (unless forced), else a locked ring of the target.
    void* GetScratch(GLenum target, UInt32 bytes, bool forceGL);
    // Unlocks what GetScratch lent and answers the GL buffer to draw from (0 = client memory).
    GLuint ReleaseScratch(UInt32 bytes, bool forceGL);

    bool UsesClientMemory() const { return m_ClientVertices != nullptr; }
    DynamicBufferRing* GetRing(bool index, bool large) const;
    int GetRenderMode() const { return m_RenderMode; }
    // Where each channel of the released chunk starts: offsets into the ring buffer, or addresses.
    const uintptr_t* GetChannelOffsets() const { return m_ChannelOffsets; }

private:
    DynamicBufferRing* ChooseRing(DynamicBufferRing* small, DynamicBufferRing* large, UInt32 bytes) const;
    void* GrowClient(UInt8*& memory, UInt32& capacity, UInt32 bytes);

    uintptr_t m_ChannelOffsets[kVertexChannelCount];
    int m_RenderMode;
    DynamicBufferRing* m_SmallVertexRing;
    DynamicBufferRing* m_LargeVertexRing;
    DynamicBufferRing* m_CurrentVertexRing;
    DynamicBufferRing* m_SmallIndexRing;
    DynamicBufferRing* m_LargeIndexRing;
    DynamicBufferRing* m_CurrentIndexRing;
    DynamicBufferRing* m_ScratchRing;
    UInt16* m_QuadIndexData;
    GLuint m_QuadIndexBuffer;
    UInt8* m_ClientVertices;
    UInt32 m_ClientVerticesCapacity;
    UInt8* m_ClientIndices;
    UInt32 m_ClientIndicesCapacity;
};

// The installed device's shared dynamic buffer lending scratch memory (see DynamicGLES2VBO).
void* GetSharedScratchBuffer(GLenum target, UInt32 bytes, bool forceGL);
GLuint ReleaseSharedScratchBuffer(UInt32 bytes, bool forceGL);

#pragma once

#include "gfx/gles20/GLDispatch.h"
#include "gfx/material/BufferedVBO.h"

// Vertex buffers on OpenGL ES 2.0: GLES2VBO for mesh data and DynamicGLES2VBO, the device's shared
// buffer for per-frame geometry. Both feed the fixed attribute locations of the GLSL programs
// (position 0, colour 1, normal 2, texture coordinates 3-10) through SetupVertexAttributes and count
// their draws in the device's frame statistics.
//
// On client-array GPUs (gGraphicsCaps.isTileGPUAny: renderer "PowerVR", "Adreno" or "Mali") dynamic
// geometry and small (at most 1024 bytes) streamed vertex or dynamic index data are drawn from
// client memory; elsewhere everything goes through GL buffers, dynamic data through one vertex and
// one index stream buffer that a frame's chunks are appended to (DynamicStreamBuffer). Buffers are
// bound and attribute pointers set through the process-wide record of VertexAttribsGLES20.h, so
// draws of one layout from one buffer issue neither again. Every GL buffer is accounted with
// RegisterExternalAllocation under its name | 0xC0000000. Main thread only.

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
    // Vertices refilled with the same channels after their first upload (at most
    // kMaxStreamedVertexBytes, no writable stream, not on client-array GPUs), or small enough to
    // go there from their first fill (below), have no buffer of their own, nor do their indices
    // once those are refilled too or small (at most kMaxStreamedIndexBytes):
    // they are appended to the device's vertex or index stream when drawn, and drawn again from
    // there until they change or the stream takes new storage. Where every stream has one stride,
    // the vertices start at a whole vertex of the stream and streamed indices are appended moved
    // by that vertex, so draws of one layout from the stream keep the attribute pointers of its
    // start (GLES 2 draws have no base vertex). A loss frees the CPU copy and asks for the data
    // again.
    bool AreVerticesStreamed() const { return m_StreamVertices; }
    bool AreIndicesStreamed() const { return m_StreamIndices; }

    static constexpr UInt32 kMaxStreamedVertexBytes = 65536;
    static constexpr UInt32 kMaxStreamedIndexBytes = 32768;
    // Data this small (a sprite's quad, a short label) is streamed from its first fill unless a
    // stream is writable or mapped every frame: drawn from the stream with the frame's other small
    // geometry, it needs no buffer binds or attribute pointers of its own, and is uploaded again
    // only when it changes or the stream takes new storage. Its CPU copy stays.
    static constexpr UInt32 kMaxFirstFillStreamedVertexBytes = 1024;
    static constexpr UInt32 kMaxFirstFillStreamedIndexBytes = 512;

private:
    void UploadVertexBuffer(bool reallocate);
    void UploadIndexBuffer();
    void DrawInternal(GLuint vertexBuffer, GLuint indexBuffer, const ChannelAssigns& channels, const void* indices,
                      UInt32 indexCount, PrimitiveType topology, UInt32 vertexCount);
    void ForgetBuffers();
    // The buffer to draw the vertices from and where in it they start (0 = client memory).
    GLuint VertexSource(UInt32& base);
    // The index stream holding this buffer's indices (appended when not there), 0 on failure.
    // `baseVertex` is added to every index appended (the vertices' first vertex in the vertex
    // stream); indices appended with another base are appended again.
    GLuint StreamedIndexSource(UInt32& base, UInt32 baseVertex);
    // The one stride all filled streams share when it is a multiple of 4, else 0: streamed
    // vertices of such a layout go to the vertex stream at a whole vertex, so indices moved by
    // that vertex read them from the pointers of the stream's start.
    UInt32 SharedStride() const;
    // Whether a draw's indices can be moved to the first vertex of streamed vertices at
    // `vertexBase` in the vertex stream (a shared-stride layout whose last vertex stays within
    // 16-bit indices).
    bool CanRebaseIndices(UInt32 vertexBase) const;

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
    int m_VertexUpdates;
    int m_IndexUpdates;
    bool m_StreamVertices;
    bool m_StreamIndices;
    // Where the streamed data was last appended: valid while the stream's generation is the same.
    bool m_StreamedVerticesValid;
    bool m_StreamedIndicesValid;
    UInt32 m_StreamedVertexOffset;
    UInt32 m_StreamedIndexOffset;
    UInt32 m_StreamedVertexGeneration;
    UInt32 m_StreamedIndexGeneration;
    UInt32 m_DrawVertexBase;  // the drawn vertices' start in the bound array buffer
    UInt32 m_StreamedIndexBaseVertex;  // what was added to the streamed indices
    UInt32 m_FilledChannels;  // the channels of the last fill
    // Every colour of the last fill is opaque white: draws leave the channel out, which reads the
    // same, and the program interpolates no colour. Mapped data is not looked at.
    bool m_ColoursWhite = false;
};

// One GL buffer that dynamic geometry is streamed into, chunk after chunk: the caller writes into
// a staging block, and unlocking uploads it into the buffer's next free range. When a chunk does
// not fit after what the buffer holds, the buffer is orphaned (given new storage, grown to fit, so
// the draws already made keep reading the old) and filling starts over at its start. The GL buffer
// is bound through the process-wide binding record (VertexAttribsGLES20.h).
struct DynamicStreamBuffer
{
    DynamicStreamBuffer(GLenum target, UInt32 initialSize);
    ~DynamicStreamBuffer();
    DynamicStreamBuffer(const DynamicStreamBuffer&) = delete;
    DynamicStreamBuffer& operator=(const DynamicStreamBuffer&) = delete;

    // Staging memory of at least `bytes` (rounded up to 8).
    void* Lock(UInt32 bytes);
    // Where `bytes` would go next: the first multiple of `alignment` at or after the filled part,
    // or 0 when they do not fit there (unlocking at 0 then orphans the buffer).
    UInt32 Reserve(UInt32 bytes, UInt32 alignment);
    // Uploads the first `bytes` of the staging block at `offset` (from Reserve).
    void Unlock(UInt32 offset, UInt32 bytes);
    // New storage of at least `bytes`; the buffer counts as empty.
    void Orphan(UInt32 bytes);
    // A new GL buffer of the current size (after a context loss), empty.
    void Recreate();

    GLenum target;
    GLuint buffer;
    UInt32 size;
    UInt32 used;  // bytes filled from the start since the last orphaning
    UInt8* staging;
    UInt32 stagingCapacity;
    UInt32 pending;  // bytes locked and not yet unlocked
    UInt32 orphans;     // times new storage was taken
    UInt32 generation;  // moves on with every orphaning and recreation: ranges filled before are gone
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
    bool CanDrawChunkRanges() const override { return true; }
    bool DrawChunkRange(const ChannelAssigns& channels, UInt32 serial, UInt32 firstIndex, UInt32 indexCount,
                        UInt32 vertexCount) override;
    void Recreate() override;

    // Scratch memory lent to the mesh buffers' quad expansion and to immediate geometry: client
    // memory on client-array GPUs (unless forced), else the locked stream of the target.
    void* GetScratch(GLenum target, UInt32 bytes, bool forceGL);
    // Unlocks what GetScratch lent and answers the GL buffer to draw from (0 = client memory) and
    // where in it the data starts.
    GLuint ReleaseScratch(UInt32 bytes, bool forceGL, UInt32* offset);

    bool UsesClientMemory() const { return m_ClientVertices != nullptr; }
    // The vertex or index stream (null on client-array GPUs).
    DynamicStreamBuffer* GetStream(bool index) const;
    int GetRenderMode() const { return m_RenderMode; }
    // Where each channel of the released chunk starts within a vertex (in the stream buffer, whose
    // first vertex for the chunk is GetFirstVertex), or its address in client memory.
    const uintptr_t* GetChannelOffsets() const { return m_ChannelOffsets; }
    // The released chunk's first vertex in the vertex stream (its indices were moved by it), and
    // where its indices start in the index stream or the shared quad list.
    UInt32 GetFirstVertex() const { return m_FirstVertex; }
    UInt32 GetFirstIndexByte() const { return m_FirstIndexByte; }

    static constexpr UInt32 kInitialVertexStreamBytes = 65536;
    static constexpr UInt32 kInitialIndexStreamBytes = 16384;

private:
    void* GrowClient(UInt8*& memory, UInt32& capacity, UInt32 bytes);
    // Draws indexCount indices of the released chunk from its firstIndex, reading vertexCount vertices.
    void DrawChunkPart(const ChannelAssigns& channels, UInt32 firstIndex, UInt32 indexCount, UInt32 vertexCount);

    uintptr_t m_ChannelOffsets[kVertexChannelCount];
    int m_RenderMode;
    UInt32 m_FirstVertex;
    UInt32 m_FirstIndexByte;
    // The streams' generations when the last chunk was released (its parts are gone once either moves).
    UInt32 m_ReleasedGenerations[2] = {0, 0};
    DynamicStreamBuffer* m_VertexStream;
    DynamicStreamBuffer* m_IndexStream;
    bool m_ChunkInStream;
    DynamicStreamBuffer* m_ScratchStream;
    UInt16* m_QuadIndexData;
    GLuint m_QuadIndexBuffer;
    UInt8* m_ClientVertices;
    UInt32 m_ClientVerticesCapacity;
    UInt8* m_ClientIndices;
    UInt32 m_ClientIndicesCapacity;
};

// The installed device's shared dynamic buffer lending scratch memory (see DynamicGLES2VBO).
void* GetSharedScratchBuffer(GLenum target, UInt32 bytes, bool forceGL);
GLuint ReleaseSharedScratchBuffer(UInt32 bytes, bool forceGL, UInt32* offset);

/*
 * Draws meshes and per-frame geometry on OpenGL ES 2.0, choosing for each draw whether vertices
 * and indices come from GL buffers of the mesh's own, from two device-wide stream buffers, or from
 * client memory. A mesh is filled through UpdateVertexData and then UpdateIndexData, since the
 * index path depends on the choice made for the vertices; a draw resolves the sources and ends in
 * DrawInternal. Dynamic chunks follow GetChunk, ReleaseChunk, then DrawChunk, and share the stream
 * buffers with meshes and scratch requests. Because a stream may start over in new storage at any
 * append, offsets into it are valid just while its generation counter is unchanged. Client memory
 * and byte offsets travel through the same pointer arguments, so the buffer bound at the time
 * decides how GL reads them.
 */
#include "gfx/gles20/VBOGLES20.h"

#include <cstring>

#include "foundation/Log.h"
#include "foundation/Memory.h"
#include "gfx/device/BuiltinShaderParams.h"
#include "gfx/gles20/GfxDeviceGLES20.h"
#include "gfx/gles20/GraphicsCaps.h"
#include "gfx/gles20/VertexAttribsGLES20.h"

namespace
{
// Null when no device exists or another renderer is active, so the cast is made after the renderer
// check and callers have to test the result.
GfxDeviceGLES20* Device()
{
    GfxDevice* device = GetGfxDevicePointer();
    return device && device->GetRenderer() == kGfxRendererOpenGLES20 ? static_cast<GfxDeviceGLES20*>(device)
                                                                     : nullptr;
}

void* AccountingKey(GLuint name);
void Unaccount(GLuint name);

// Deletes a buffer with its accounting and zeroes the name (0 is skipped).
void DeleteBuffer(GLuint& name)
{
    if (!name)
        return;
    // The accounting entry is keyed by the name, so it has to go before the name is zeroed.
    Unaccount(name);
    DeleteBufferGLES20(name);
    name = 0;
}

void* AccountingKey(GLuint name)
{
    // Setting the top two bits turns a GL name into a key that serves as an identifier and is
    // never dereferenced: name 5 becomes 0xC0000005. Register and unregister must build it the
    // same way.
    return (void*)(uintptr_t)(name | 0xC0000000u);
}

void Account(GLuint name, size_t bytes)
{
    RegisterExternalAllocation(AccountingKey(name), bytes, nullptr, "", __LINE__);
}

void Unaccount(GLuint name)
{
    if (name)
        UnregisterExternalAllocation(AccountingKey(name));
}

// Works for any non-zero multiple, not just powers of two, which lets callers align to a vertex
// stride: RoundUp(100, 24) is 123 / 24 * 24 = 120.
UInt32 RoundUp(UInt32 value, UInt32 multiple)
{
    return (value + multiple - 1) / multiple * multiple;
}

// The device's vertex or index stream, null without a GLES 2 device or on client-array GPUs.
DynamicStreamBuffer* DeviceStream(bool index);

// Appends `bytes` of `data` to `stream` at a multiple of `alignment`; answers where they went.
UInt32 AppendToStream(DynamicStreamBuffer& stream, const void* data, UInt32 bytes, UInt32 alignment = 16)
{
    void* staging = stream.Lock(bytes);
    if (!staging)
        return 0;
    std::memcpy(staging, data, bytes);
    // Reserve answers 0 when the data does not fit behind what is already there; Unlock takes that
    // 0 as the order to start the buffer over, so the offset must be passed on unchanged.
    const UInt32 offset = stream.Reserve(bytes, alignment);
    stream.Unlock(offset, bytes);
    return offset;
}

// Adds `baseVertex` to `count` indices in place.
void MoveIndices(UInt16* indices, UInt32 count, UInt32 baseVertex)
{
    if (baseVertex == 0)
        return;
    // The sum is cut to 16 bits, so callers must have checked that the highest index plus the base
    // stays within 65535; GLES2VBO does that in CanRebaseIndices.
    for (UInt32 i = 0; i < count; ++i)
        indices[i] = (UInt16)(indices[i] + baseVertex);
}

GLenum TopologyGL(PrimitiveType topology)
{
    switch (topology)
    {
        case kPrimitiveTriangleStrip: return GL_TRIANGLE_STRIP;
        case kPrimitiveLines: return GL_LINES;
        case kPrimitiveLineStrip: return GL_LINE_STRIP;
        case kPrimitivePoints: return GL_POINTS;
        // Quads land here too: ES 2.0 has no quad primitive, and their indices have been expanded
        // to a triangle list before the draw.
        default: return GL_TRIANGLES;
    }
}

int PrimitiveCount(PrimitiveType topology, int indexCount)
{
    switch (topology)
    {
        case kPrimitiveTriangles: return indexCount / 3;
        case kPrimitiveTriangleStrip: return indexCount - 2;
        // The count is taken after the expansion to triangles, six indices per quad: 12 indices
        // are 2 quads and so 4 triangles.
        case kPrimitiveQuads: return indexCount / 6 * 2;
        case kPrimitiveLines: return indexCount / 2;
        case kPrimitiveLineStrip: return indexCount - 1;
        case kPrimitivePoints: return indexCount;
        default: return 0;
    }
}

// Attribute location of a program input (1 position, 2 colour, 3 normal, 5-12 texture coordinates).
int LocationOfInput(int input)
{
    switch (input)
    {
        case kVertexCompVertex: return 0;
        case kVertexCompColor: return 1;
        case kVertexCompNormal: return 2;
        // Texture coordinates follow the three fixed locations: input 5 goes to location 3 and
        // input 12 to location 10.
        default: return input - kVertexCompTexCoord0 + 3;
    }
}

// Input 4 is left out on purpose of the mapping: LocationOfInput would compute 4 - 5 + 3 = 2 for
// it, which is the location of the normal.
const int kProgramInputs[11] = {1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 12};
}

// Answers 0 for a format GL ES cannot read here; the attribute setup tests for that 0 before it
// sets a pointer.
GLenum GetVertexChannelGLType(int format)
{
    switch (format)
    {
        case kChannelFormatFloat: return GL_FLOAT;
        case kChannelFormatFloat16: return GL_HALF_FLOAT_OES;
        case kChannelFormatColor: return GL_UNSIGNED_BYTE;
        case kChannelFormatByte: return GL_BYTE;
        default: return 0;
    }
}

// The entries of `pointers` are byte offsets when an array buffer is bound and addresses when none
// is. GL records the binding along with each pointer, so the caller must bind the vertex buffer
// before this call. The arrays are indexed by source channel, while the enabled mask is indexed by
// program input.
void SetupVertexAttributes(const ChannelAssigns& channels, const uintptr_t pointers[kVertexChannelCount],
                           const UInt32 strides[kVertexChannelCount], const int components[kVertexChannelCount],
                           const GLenum types[kVertexChannelCount], UInt32 missingChannels)
{
    UInt32 target = channels.GetTargetMap();
    if (missingChannels)
    {
        // Entry c is the input switched off when channel c is missing: a set bit 2 in
        // missingChannels clears the colour input. The order must match the channel numbering.
        const int dropped[kVertexChannelCount] = {kVertexCompVertex, kVertexCompNormal, kVertexCompColor,
                                                  kVertexCompTexCoord0, kVertexCompTexCoord1, kVertexCompTexCoord2};
        for (int c = 0; c < kVertexChannelCount; ++c)
            if (missingChannels & (1u << c))
                target &= ~(1u << dropped[c]);
    }
    // The mask left by the previous call lets this one skip enabling arrays that are already on.
    UInt32 enabled = GetEnabledVertexAttributeMask();
    UInt32 needed = 0;
    for (int input : kProgramInputs)
    {
        const UInt32 bit = 1u << input;
        const int location = LocationOfInput(input);
        const int source = channels.GetSourceForTarget(input);
        // An input is fed when the pass asks for it, a source channel is assigned and the GPU has
        // that many attribute locations; otherwise its array is switched off so that GL does not
        // read through an old pointer.
        if ((target & bit) && source >= 0 && location < gGraphicsCaps.maxVertexAttribs)
        {
            needed |= bit;
            if (!(enabled & bit))
                gGL.EnableVertexAttribArray((GLuint)location);
            if (types[source] == 0)
            {
                ErrorString("Vertex channel has invalid type for GLES");
                continue;
            }
            // Positions keep their raw values, colours are scaled from 0..255 to 0..1, and for the
            // other inputs signed bytes are normalized while floats pass unchanged.
            const GLboolean normalized = input == kVertexCompVertex   ? GL_FALSE
                                         : input == kVertexCompColor ? GL_TRUE
                                                                     : (types[source] == GL_BYTE ? GL_TRUE : GL_FALSE);
            VertexAttribPointerGLES20((GLuint)location, components[source], types[source], normalized,
                                      (GLsizei)strides[source], (const void*)pointers[source]);
        }
        else if (enabled & bit)
        {
            gGL.DisableVertexAttribArray((GLuint)location);
        }
    }

    // Units that generate their coordinates from positions or normals read those channels.
    if (GfxDeviceGLES20* device = Device())
    {
        const UInt32 sources = channels.GetSourceMap();
        // Texture unit n reads location 3 + n, so the loop also ends where the GPU runs out of
        // attributes.
        for (int unit = 0; unit < 8 && unit + 3 < gGraphicsCaps.maxVertexAttribs; ++unit)
        {
            int channel = -1;
            // Position wins when a unit asks for both, and a unit whose wanted channel is not
            // among the sources is left as the loop above set it.
            if (device->IsPositionRequiredForTexGen(unit) && (sources & (1u << kShaderChannelVertex)))
                channel = kShaderChannelVertex;
            else if (device->IsNormalRequiredForTexGen(unit) && (sources & (1u << kShaderChannelNormal)))
                channel = kShaderChannelNormal;
            if (channel < 0 || types[channel] == 0)
                continue;
            const UInt32 bit = 1u << (kVertexCompTexCoord0 + unit);
            if (!(needed & bit) && !(enabled & bit))
                gGL.EnableVertexAttribArray((GLuint)(3 + unit));
            // Replaces whatever pointer the unit's own texture coordinates received above, this
            // time without normalizing, as the values feed coordinate generation.
            VertexAttribPointerGLES20((GLuint)(3 + unit), components[channel], types[channel], GL_FALSE,
                                      (GLsizei)strides[channel], (const void*)pointers[channel]);
            needed |= bit;
        }
    }
    // Stored by program input bit, as the next call compares it with the inputs it needs.
    SetEnabledVertexAttributeMask(needed);
}

// ---------------------------------------------------------------------------------------------
// Mesh buffers

GLES2VBO::GLES2VBO()
    : m_SourceIndices(nullptr), m_IndexCount(0), m_CurrentVertexBuffer(0), m_IndexBuffer(0), m_IndexBufferSize(0),
      m_VertexBufferSize(0), m_VertexUsage(GL_STATIC_DRAW), m_IndexUsage(GL_STATIC_DRAW), m_VerticesInGPU(false),
      m_IndicesInGPU(false), m_VertexUpdates(0), m_IndexUpdates(0), m_StreamVertices(false), m_StreamIndices(false),
      m_StreamedVerticesValid(false), m_StreamedIndicesValid(false), m_StreamedVertexOffset(0),
      m_StreamedIndexOffset(0), m_StreamedVertexGeneration(0), m_StreamedIndexGeneration(0), m_DrawVertexBase(0),
      m_StreamedIndexBaseVertex(0), m_FilledChannels(0)
{
    m_VertexBuffers[0] = m_VertexBuffers[1] = m_VertexBuffers[2] = 0;
}

GLES2VBO::~GLES2VBO()
{
    DeleteBuffers();
}

// Issues real GL deletes, unlike ForgetBuffers, which drops names whose context is gone.
void GLES2VBO::DeleteBuffers()
{
    for (GLuint& name : m_VertexBuffers)
        DeleteBuffer(name);
    DeleteBuffer(m_IndexBuffer);
}

namespace
{
// Answers true just when there is a valid byte colour channel with at least one vertex and each
// colour is 255, 255, 255, 255. DrawInternal then treats the channel as absent, since a disabled
// colour input reads as the same white.
bool ColoursAllOpaqueWhite(const VertexData& data)
{
    const ChannelInfo& colour = data.channels[kVertexChannelColor];
    if (!colour.IsValid() || colour.format != kChannelFormatColor || data.data == nullptr || data.vertexCount <= 0)
        return false;
    const StreamInfo& stream = data.streams[colour.stream];
    const UInt8* p = data.data + stream.offset + colour.offset;
    // The four bytes are combined with AND, so one lower byte is enough to fail: 255, 255, 254,
    // 255 gives 254. The walk uses the source stream's stride because colours may be interleaved
    // with other channels.
    for (int v = 0; v < data.vertexCount; ++v, p += stream.stride)
        if ((p[0] & p[1] & p[2] & p[3]) != 255)
            return false;
    return true;
}
}  // namespace

void GLES2VBO::UpdateVertexData(const VertexData& data)
{
    // Read before BufferAllVertexData, since growth against the earlier fill decides below whether
    // the GL storage must be made anew.
    const UInt32 oldSize = m_DataSize;
    BufferAllVertexData(data);
    // Keeps the source's channel masks, from which DrawInternal learns which channels this mesh
    // really has.
    std::memcpy(m_Streams, data.streams, sizeof(m_Streams));
    m_ColoursWhite = ColoursAllOpaqueWhite(data);
    // Refilled data goes through the device's stream from its second fill with the same channels
    // on (a channel joining a mesh is a new layout, not a refill).
    UInt32 channels = 0;
    for (const StreamInfo& stream : data.streams)
        channels |= stream.channelMask;
    // A new set of channels restarts the count, so the fill after it counts as the first again.
    if (channels != m_FilledChannels)
        m_VertexUpdates = 0;
    m_FilledChannels = channels;
    const bool wasStreamed = m_StreamVertices;
    // Data mapped and written in place keeps its buffers.
    const bool writable = HasStreamWithMode(*this, kStreamModeWritable);
    // Small data of static streams goes there from its first fill (streams mapped every frame keep
    // their own buffers until refilled).
    const bool small = m_DataSize <= kMaxFirstFillStreamedVertexBytes && !HasStreamWithMode(*this, kStreamModeStreamed);
    // The increment stands first in the condition so that each fill is counted, whichever way the
    // rest turns out. Fill 1 of a larger mesh gets its own buffer and fill 2 moves to the stream,
    // provided the mesh is not writable, is within the size limit and a device stream exists.
    m_StreamVertices = (++m_VertexUpdates >= 2 || small) && !writable && m_DataSize <= kMaxStreamedVertexBytes &&
                       DeviceStream(false) != nullptr;
    // The copy in the stream holds the former data; clearing the flag makes the next draw append
    // the new one.
    m_StreamedVerticesValid = false;
    // Storage is made anew when the data outgrew it or the mesh changed between own buffer and
    // stream; a smaller refill overwrites the start of the storage it has.
    UploadVertexBuffer(m_DataSize > oldSize || wasStreamed != m_StreamVertices);
}

// Answers the buffer to draw from and, in `base`, the byte where this mesh starts in it. A 0 means
// client memory for a mesh that is not streamed, but for a streamed one it means there is nothing
// to draw, and callers then skip the draw.
GLuint GLES2VBO::VertexSource(UInt32& base)
{
    base = 0;
    // A streamed mesh with m_VerticesInGPU set has lost its CPU copy. Its own names were zeroed,
    // so this path answers 0 for it.
    if (!m_StreamVertices || m_VerticesInGPU)
        return m_VerticesInGPU ? m_VertexBuffers[m_CurrentVertexBuffer] : 0;
    DynamicStreamBuffer* stream = DeviceStream(false);
    if (!stream || !m_Data)
        return 0;
    // Draws repeated while the generation stands reuse the offset without another upload; once the
    // stream has begun new storage, the offset points at other data and the vertices are appended
    // again.
    if (!m_StreamedVerticesValid || m_StreamedVertexGeneration != stream->generation)
    {
        const UInt32 stride = SharedStride();
        // Aligning to the stride puts the mesh at a whole vertex, which index rebasing needs: with
        // stride 24 and 100 bytes used, the offset is 120, which is vertex 5. Without a shared
        // stride 16 bytes are used.
        m_StreamedVertexOffset = AppendToStream(*stream, m_Data, m_DataSize, stride ? stride : 16);
        m_StreamedVertexGeneration = stream->generation;
        m_StreamedVerticesValid = true;
        if (GfxDeviceGLES20* device = Device())
        {
            device->GetFrameStats().vertexBufferUploads++;
            device->GetFrameStats().vertexBufferUploadBytes += (int)m_DataSize;
        }
    }
    base = m_StreamedVertexOffset;
    return stream->buffer;
}

// The stride common to the streams that carry channels, or 0 when they differ, when there is none,
// or when it is not a multiple of 4. Strides 12 and 12 give 12; 12 and 16 give 0.
UInt32 GLES2VBO::SharedStride() const
{
    UInt32 stride = 0;
    for (const StreamInfo& s : m_BufferedStreams)
    {
        if (s.channelMask == 0)
            continue;
        if (stride != 0 && s.stride != stride)
            return 0;
        stride = s.stride;
    }
    return stride % 4 == 0 ? stride : 0;
}

// Tells whether the indices can absorb the mesh's place in the stream. The base must be a whole
// number of vertices and the last vertex must stay reachable with 16 bits: base 120 with stride 24
// is vertex 5, so the mesh may have up to 65531 vertices.
bool GLES2VBO::CanRebaseIndices(UInt32 vertexBase) const
{
    const UInt32 stride = SharedStride();
    return m_StreamVertices && !m_VerticesInGPU && stride != 0 && vertexBase % stride == 0 &&
           vertexBase / stride + m_VertexCount <= 65536;
}

// Puts the mesh's whole index list into the index stream, moved by `baseVertex`, and answers the
// buffer with the list's start in `base`. A 0 means no stream, no indices or no staging memory,
// and the draw is dropped.
GLuint GLES2VBO::StreamedIndexSource(UInt32& base, UInt32 baseVertex)
{
    base = 0;
    DynamicStreamBuffer* stream = DeviceStream(true);
    if (!stream || !m_SourceIndices)
        return 0;
    // The stored copy has the base vertex baked in, so it must be written again when the vertices
    // moved in their stream, even if the index stream itself kept its storage.
    if (!m_StreamedIndicesValid || m_StreamedIndexGeneration != stream->generation ||
        m_StreamedIndexBaseVertex != baseVertex)
    {
        const UInt32 bytes = (UInt32)m_IndexCount * 2;
        UInt16* staging = (UInt16*)stream->Lock(bytes);
        if (!staging)
            return 0;
        std::memcpy(staging, m_SourceIndices, bytes);
        // The shift is applied to the staging copy; the source indices stay as given, so a later
        // draw can shift them by another base.
        MoveIndices(staging, (UInt32)m_IndexCount, baseVertex);
        m_StreamedIndexOffset = stream->Reserve(bytes, 16);
        stream->Unlock(m_StreamedIndexOffset, bytes);
        m_StreamedIndexGeneration = stream->generation;
        m_StreamedIndexBaseVertex = baseVertex;
        m_StreamedIndicesValid = true;
        if (GfxDeviceGLES20* device = Device())
        {
            device->GetFrameStats().indexBufferUploads++;
            device->GetFrameStats().indexBufferUploadBytes += (int)bytes;
        }
    }
    base = m_StreamedIndexOffset;
    return stream->buffer;
}

void GLES2VBO::UploadVertexBuffer(bool reallocate)
{
    const bool streamed = HasStreamWithMode(*this, kStreamModeStreamed);
    // Streamed meshes get three buffers, which MapVertexStream uses in turn so that the CPU writes
    // one while earlier draws may still read another.
    const int needed = streamed ? 3 : 1;
    m_VertexUsage = streamed ? GL_STREAM_DRAW : GL_STATIC_DRAW;

    // Small streamed data on client-array GPUs is drawn from the CPU copy: decided before any
    // buffer is made, so such a mesh never holds a GL buffer.
    if (gGraphicsCaps.isTileGPUAny && streamed && m_DataSize <= 1024)
    {
        m_VerticesInGPU = false;
        for (GLuint& name : m_VertexBuffers)
            DeleteBuffer(name);
        m_CurrentVertexBuffer = 0;
        return;
    }
    // Streamed through the device's buffer when drawn; without a CPU copy (after a loss) the
    // buffer stays lost until the data is given again.
    if (m_StreamVertices)
    {
        for (GLuint& name : m_VertexBuffers)
            DeleteBuffer(name);
        m_CurrentVertexBuffer = 0;
        // Set with no buffer name when the CPU copy is missing: that pair is what
        // IsVertexBufferLost reports and what makes draws skip the mesh. Otherwise the CPU copy
        // stays and is appended on demand.
        m_VerticesInGPU = m_Data == nullptr;
        m_VertexBufferSize = (int)m_DataSize;
        return;
    }

    if (!m_VertexBuffers[0])
    {
        gGL.GenBuffers(needed, m_VertexBuffers);
        // A fresh name has no storage yet, so a sub-data upload would fail; BufferData has to run
        // first.
        reallocate = true;
    }
    else if (streamed && !m_VertexBuffers[1])
    {
        // The mesh became streamed: the first buffer is kept and two are added. The opposite
        // change below deletes those two again.
        gGL.GenBuffers(2, m_VertexBuffers + 1);
        reallocate = true;
    }
    else if (!streamed && m_VertexBuffers[1])
    {
        DeleteBuffer(m_VertexBuffers[1]);
        DeleteBuffer(m_VertexBuffers[2]);
    }
    m_VerticesInGPU = true;

    GfxDeviceGLES20* device = Device();
    for (int i = 0; i < needed; ++i)
    {
        BindArrayBufferGLES20(m_VertexBuffers[i]);
        if (reallocate)
        {
            // The entry is taken out and registered again because the size may have changed. For a
            // name that was just generated there is nothing to remove yet.
            Unaccount(m_VertexBuffers[i]);
            // With a null m_Data this still allocates storage of the right size, with undefined
            // contents.
            gGL.BufferData(GL_ARRAY_BUFFER, (GLsizeiptr)m_DataSize, m_Data, m_VertexUsage);
            Account(m_VertexBuffers[i], m_DataSize);
        }
        else if (m_Data)
        {
            gGL.BufferSubData(GL_ARRAY_BUFFER, 0, (GLsizeiptr)m_DataSize, m_Data);
        }
        if (device)
        {
            device->GetFrameStats().vertexBufferUploads++;
            device->GetFrameStats().vertexBufferUploadBytes += (int)m_DataSize;
        }
    }
    m_VertexBufferSize = (int)m_DataSize;
    // Static data now lives in the GL buffer, so the CPU copy is given up; writable and streamed
    // meshes keep theirs because they are mapped and written again.
    if (!HasStreamWithMode(*this, kStreamModeWritable) && !streamed)
        UnloadSourceVertices();
    m_CurrentVertexBuffer = 0;
}

// Keeps the pointer instead of copying, so the indices must outlive the draws and the Recreate
// that read them. Call it after UpdateVertexData, whose streaming choice is read here.
void GLES2VBO::UpdateIndexData(const UInt16* indices, int indexCount)
{
    m_SourceIndices = indices;
    m_IndexCount = indexCount;
    // Refilled or small indices of streamed vertices are streamed with them.
    const UInt32 bytes = (UInt32)indexCount * 2;
    // The count goes up on each call because it stands first. Indices are streamed just together
    // with their vertices, as their values may have to be moved by the vertices' place in the
    // stream.
    m_StreamIndices = (++m_IndexUpdates >= 2 || bytes <= kMaxFirstFillStreamedIndexBytes) && m_StreamVertices &&
                      bytes <= kMaxStreamedIndexBytes && DeviceStream(true) != nullptr;
    m_StreamedIndicesValid = false;
    UploadIndexBuffer();
}

void GLES2VBO::UploadIndexBuffer()
{
    m_IndexUsage = m_IndicesDynamic ? GL_STREAM_DRAW : GL_STATIC_DRAW;
    const int bytes = m_IndexCount * 2;
    // Small dynamic indices on client-array GPUs are read straight from m_SourceIndices, so no GL
    // buffer is kept.
    if (gGraphicsCaps.isTileGPUAny && m_IndicesDynamic && bytes <= 1024)
    {
        m_IndicesInGPU = false;
        DeleteBuffer(m_IndexBuffer);
        return;
    }
    if (m_StreamIndices)
    {
        m_IndicesInGPU = false;
        DeleteBuffer(m_IndexBuffer);
        // The size is recorded although no buffer exists, because Recreate takes a non-zero size
        // as the sign that there are indices to set up again.
        m_IndexBufferSize = bytes;
        return;
    }
    m_IndicesInGPU = true;
    if (!m_IndexBuffer)
        gGL.GenBuffers(1, &m_IndexBuffer);
    BindElementBufferGLES20(m_IndexBuffer);
    Unaccount(m_IndexBuffer);
    // Replaces the storage completely, so a new index count needs no comparison with the old one.
    gGL.BufferData(GL_ELEMENT_ARRAY_BUFFER, bytes, m_SourceIndices, m_IndexUsage);
    Account(m_IndexBuffer, (size_t)bytes);
    if (GfxDeviceGLES20* device = Device())
    {
        device->GetFrameStats().indexBufferUploads++;
        device->GetFrameStats().indexBufferUploadBytes += bytes;
    }
    m_IndexBufferSize = bytes;
}

// The common end of the mesh draws. `indices` is a byte offset when `indexBuffer` is non-zero and
// an address when it is 0, and the same holds for the vertex pointers. m_DrawVertexBase must be
// set before the call, and quads must arrive already expanded to six indices each.
void GLES2VBO::DrawInternal(GLuint vertexBuffer, GLuint indexBuffer, const ChannelAssigns& channels,
                            const void* indices, UInt32 indexCount, PrimitiveType topology, UInt32 vertexCount)
{
    GfxDeviceGLES20* device = Device();
    UInt32 present = 0;
    for (const StreamInfo& s : m_Streams)
        present |= s.channelMask;
    // All-white colours are handled as a missing channel, so the mesh takes the path for meshes
    // without colours and its colour array is not read.
    if (m_ColoursWhite)
        present &= ~(1u << kShaderChannelColor);
    // Channels the pass reads but the mesh does not have; SetupVertexAttributes switches their
    // inputs off.
    const UInt32 missing = channels.GetSourceMap() & ~present;

    // A mesh without colours under a pass that binds them draws as opaque white vertex colours
    // would, with the program that has no colour input.
    if (device)
    {
        const bool bound = channels.GetSourceForTarget(kVertexCompColor) == kShaderChannelColor;
        device->SetFFVertexColorFlag(bound && (present & (1u << kShaderChannelColor)) != 0, bound);
    }
    BindElementBufferGLES20(indexBuffer);
    // Has to come before the pointers are set, because GL ties each pointer to the array buffer
    // bound at that moment.
    BindArrayBufferGLES20(vertexBuffer);

    uintptr_t pointers[kVertexChannelCount];
    UInt32 strides[kVertexChannelCount];
    if (vertexBuffer)
    {
        UInt32 offsets[kVertexChannelCount];
        GetAllChannelOffsetsAndStrides(offsets, strides);
        // The base is 0 when the indices were moved instead; otherwise it shifts each channel to
        // the mesh's place in the stream.
        for (int c = 0; c < kVertexChannelCount; ++c)
            pointers[c] = m_DrawVertexBase + offsets[c];
    }
    else
    {
        UInt8* data[kVertexChannelCount];
        GetAllChannelDataAndStrides(data, strides);
        for (int c = 0; c < kVertexChannelCount; ++c)
            pointers[c] = (uintptr_t)data[c];
    }
    int components[kVertexChannelCount];
    GLenum types[kVertexChannelCount];
    for (int c = 0; c < kVertexChannelCount; ++c)
    {
        const ChannelInfo& info = m_Channels[c];
        types[c] = GetVertexChannelGLType(info.format);
        // A packed colour is four bytes to GL, whatever the channel's dimension says.
        components[c] = info.format == kChannelFormatColor ? 4 : info.dimension;
        if (types[c] == 0 && info.dimension != 0)
            ErrorString("Vertex channel has invalid type for GLES");
    }
    SetupVertexAttributes(channels, pointers, strides, components, types, missing);
    if (device)
    {
        // The topology here, like the colour flag above, is handed over before the fixed-function
        // state is applied, and that in turn comes before the draw call.
        device->SetFFPrimitiveType(topology);
        device->ApplyFixedFunctionState(false);
    }
    gGL.DrawElements(TopologyGL(topology), (GLsizei)indexCount, GL_UNSIGNED_SHORT, indices);
    if (device)
        device->GetFrameStats().AddDrawCall(PrimitiveCount(topology, (int)indexCount), (int)vertexCount);
}

void GLES2VBO::DrawVBO(const ChannelAssigns& channels, UInt32 firstIndexByte, UInt32 indexCount,
                       PrimitiveType topology, UInt32 firstVertex, UInt32 vertexCount)
{
    UInt32 vertexBase = 0;
    const GLuint vertexBuffer = VertexSource(vertexBase);
    // A streamed mesh without a buffer has neither GL storage nor room in the stream; a draw with
    // buffer 0 would read its offsets as addresses.
    if (m_StreamVertices && !vertexBuffer)
        return;
    // Streamed vertices at a whole vertex: the indices move instead of the pointers.
    const bool rebase = vertexBuffer != 0 && CanRebaseIndices(vertexBase) &&
                        (topology == kPrimitiveQuads ? !gGraphicsCaps.isTileGPUAny
                                                     : m_StreamIndices && !m_IndicesInGPU);
    const UInt32 baseVertex = rebase ? vertexBase / SharedStride() : 0;
    // Either the indices or the pointers carry the offset, never both, or the mesh would be
    // shifted twice.
    m_DrawVertexBase = rebase ? 0 : vertexBase;
    if (topology == kPrimitiveQuads)
    {
        // Four source indices per quad become six of two bytes: 8 indices are 2 quads, 24 bytes
        // and 12 indices drawn. A remainder below four is dropped by the division.
        const UInt32 quads = indexCount / 4;
        const UInt32 bytes = quads * 12;
        const UInt16* source = m_SourceIndices ? m_SourceIndices + firstIndexByte / 2 : nullptr;
        if (!source || quads == 0)
            return;
        if (gGraphicsCaps.isTileGPUAny)
        {
            UInt16* scratch = (UInt16*)AllocateWithLabel(bytes, 16, kMemDynamicGeometry, 0, "", __LINE__);
            ExpandQuadsToTriangles(scratch, bytes, source, (int)quads);
            DrawInternal(vertexBuffer, 0, channels, scratch, quads * 6, topology, vertexCount);
            // May be freed right after the draw, since GL has read client-memory indices by the
            // time glDrawElements returns.
            FreeWithLabel(scratch, kMemDynamicGeometry);
            return;
        }
        UInt16* scratch = (UInt16*)GetSharedScratchBuffer(GL_ELEMENT_ARRAY_BUFFER, bytes, false);
        if (!scratch)
            return;
        ExpandQuadsToTriangles(scratch, bytes, source, (int)quads);
        // Must happen between getting and releasing the scratch memory, because the release
        // uploads it to the index stream.
        MoveIndices(scratch, quads * 6, baseVertex);
        UInt32 offset = 0;
        const GLuint indexBuffer = ReleaseSharedScratchBuffer(bytes, false, &offset);
        // The release answers 0 when no GL buffer took the data; the scratch memory is then passed
        // as a plain address.
        DrawInternal(vertexBuffer, indexBuffer, channels, indexBuffer ? (const void*)(uintptr_t)offset : scratch,
                     quads * 6, topology, vertexCount);
        return;
    }
    if (m_StreamIndices && !m_IndicesInGPU)
    {
        UInt32 indexBase = 0;
        const GLuint indexBuffer = StreamedIndexSource(indexBase, baseVertex);
        if (!indexBuffer)
            return;
        // The stream holds the mesh's whole index list, so the byte offset of the wanted part is
        // added to where the list starts.
        DrawInternal(vertexBuffer, indexBuffer, channels, (const void*)(uintptr_t)(indexBase + firstIndexByte),
                     indexCount, topology, vertexCount);
        return;
    }
    // With an index buffer the first index is a byte offset into it; without one it becomes an
    // address in the source indices.
    const void* indices = m_IndexBuffer ? (const void*)(uintptr_t)firstIndexByte
                                        : (const void*)((const UInt8*)m_SourceIndices + firstIndexByte);
    if (!m_IndexBuffer && !m_SourceIndices)
        return;
    DrawInternal(vertexBuffer, m_IndexBuffer, channels, indices, indexCount, topology, vertexCount);
}

// Draws with the caller's indices from client memory, hence element buffer 0. They are not
// rewritten, so a streamed mesh's offset goes into the vertex pointers through m_DrawVertexBase.
void GLES2VBO::DrawCustomIndexed(const ChannelAssigns& channels, void* indices, UInt32 indexCount,
                                 PrimitiveType topology, UInt32, UInt32, UInt32 drawVertexCount)
{
    UInt32 vertexBase = 0;
    const GLuint vertexBuffer = VertexSource(vertexBase);
    if (m_StreamVertices && !vertexBuffer)
        return;
    m_DrawVertexBase = vertexBase;
    DrawInternal(vertexBuffer, 0, channels, indices, indexCount, topology, drawVertexCount);
}

bool GLES2VBO::MapVertexStream(VertexStreamData& out, unsigned stream)
{
    // The caller may write other colours, so the channel must count as real from now on.
    m_ColoursWhite = false;
    // Streamed meshes step 0, 1, 2, 0 through their buffers, so the write avoids the buffer of the
    // latest draws. UnmapVertexStream and later draws use the same index.
    m_CurrentVertexBuffer = HasStreamWithMode(*this, kStreamModeStreamed) ? (m_CurrentVertexBuffer + 1) % 3 : 0;
    // Without a GL buffer, or without a way to map one, the base class serves the request;
    // UnmapVertexStream then does the upload if there is a buffer.
    if (!m_VerticesInGPU || (!gGraphicsCaps.hasMapBuffer && !gGraphicsCaps.hasMapBufferRange))
        return BufferedVBO::MapVertexStream(out, stream);
    if (m_StreamModes[stream] == kStreamModeStatic)
        return false;
    BindArrayBufferGLES20(m_VertexBuffers[m_CurrentVertexBuffer]);
    void* mapped = nullptr;
    // The invalidate flag lets the driver hand out new memory instead of waiting for draws that
    // still read the old contents, which are given up.
    if (gGraphicsCaps.hasMapBufferRange && gGL.MapBufferRangeEXT)
        mapped = gGL.MapBufferRangeEXT(GL_ARRAY_BUFFER, 0, (GLsizeiptr)m_DataSize,
                                       GL_MAP_WRITE_BIT_EXT | GL_MAP_INVALIDATE_BUFFER_BIT_EXT);
    else if (gGL.MapBufferOES)
        mapped = gGL.MapBufferOES(GL_ARRAY_BUFFER, GL_WRITE_ONLY_OES);
    if (!mapped)
        return false;
    // The whole buffer was mapped, so the stream's own offset is added to reach its first vertex.
    const StreamInfo& s = m_BufferedStreams[stream];
    out.buffer = (UInt8*)mapped + s.offset;
    out.channelMask = s.channelMask;
    out.stride = s.stride;
    out.vertexCount = (int)m_VertexCount;
    // The CPU copy would no longer match what is written through the mapping, so it is dropped.
    UnloadSourceVertices();
    m_StreamMapped[stream] = true;
    return true;
}

void GLES2VBO::UnmapVertexStream(unsigned stream)
{
    m_StreamMapped[stream] = false;
    // Also needed when there is no GL buffer: the next draw of a streamed mesh must append the
    // data just written.
    m_StreamedVerticesValid = false;
    if (!m_VerticesInGPU)
        return;
    // Another buffer may have been bound since the mapping, and unmapping acts on whichever is
    // bound.
    BindArrayBufferGLES20(m_VertexBuffers[m_CurrentVertexBuffer]);
    if ((gGraphicsCaps.hasMapBuffer || gGraphicsCaps.hasMapBufferRange) && gGL.UnmapBufferOES)
        gGL.UnmapBufferOES(GL_ARRAY_BUFFER);
    else if (m_Data)
        gGL.BufferSubData(GL_ARRAY_BUFFER, 0, (GLsizeiptr)m_DataSize, m_Data);
}

// A mesh drawn from its CPU copy or streamed from it has m_VerticesInGPU false and so does not
// count as lost, although it has no buffer name.
bool GLES2VBO::IsVertexBufferLost() const
{
    return m_VerticesInGPU && m_VertexBuffers[m_CurrentVertexBuffer] == 0;
}

bool GLES2VBO::IsIndexBufferLost() const
{
    return m_IndicesInGPU && m_IndexBuffer == 0;
}

bool GLES2VBO::IsUsingSourceVertices() const
{
    return m_VertexBuffers[0] == 0;
}

bool GLES2VBO::IsUsingSourceIndices() const
{
    return m_IndexBuffer == 0;
}

// Drops the names and their accounting without a GL delete, for names that went away with their
// context; deleting them later could hit buffers of the new context that got the same numbers.
void GLES2VBO::ForgetBuffers()
{
    for (GLuint& name : m_VertexBuffers)
    {
        Unaccount(name);
        name = 0;
    }
    Unaccount(m_IndexBuffer);
    m_IndexBuffer = 0;
}

void GLES2VBO::MarkBuffersLost()
{
    ForgetBuffers();
    // Meshes drawn from the CPU copy have no buffer to lose, so the copy is given up and the flag
    // set; from then on they report as lost like the others.
    if (!m_VerticesInGPU)
    {
        UnloadSourceVertices();
        m_VerticesInGPU = true;
    }
}

void GLES2VBO::Recreate()
{
    MarkBuffersLost();
    if (m_DataSize != 0)
        UploadVertexBuffer(true);
    // Indices are uploaded again from m_SourceIndices, so the pointer given to UpdateIndexData
    // must still be valid here.
    if (m_IndexBufferSize != 0 && m_SourceIndices)
        UploadIndexBuffer();
}

// ---------------------------------------------------------------------------------------------
// Dynamic stream buffers

DynamicStreamBuffer::DynamicStreamBuffer(GLenum target_, UInt32 initialSize)
    : target(target_), buffer(0), size(RoundUp(initialSize, 8)), used(0), staging(nullptr), stagingCapacity(0),
      pending(0), orphans(0), generation(0)
{
    stagingCapacity = size;
    staging = (UInt8*)AllocateWithLabel(stagingCapacity, 32, kMemDynamicGeometry, 0, "", __LINE__);
    std::memset(staging, 0, stagingCapacity);
    Recreate();
}

DynamicStreamBuffer::~DynamicStreamBuffer()
{
    DeleteBuffer(buffer);
    FreeWithLabel(staging, kMemDynamicGeometry);
}

void DynamicStreamBuffer::Recreate()
{
    // After a context loss the old name is gone with its context: only its accounting is left.
    Unaccount(buffer);
    // The name is replaced, not reused, and the storage starts empty. Raising the generation below
    // makes holders of old offsets append their data again.
    gGL.GenBuffers(1, &buffer);
    BindBufferGLES20(target, buffer);
    gGL.BufferData(target, (GLsizeiptr)size, nullptr, GL_STREAM_DRAW);
    Account(buffer, size);
    used = 0;
    ++generation;
}

// First step of an append: the caller fills the returned memory from its start, then calls Reserve
// and Unlock. There is one staging block, so a second Lock before Unlock hands out the same
// memory.
void* DynamicStreamBuffer::Lock(UInt32 bytes)
{
    pending = bytes;
    const UInt32 wanted = RoundUp(bytes, 8);
    if (wanted > stagingCapacity)
    {
        UInt8* grown = (UInt8*)AllocateWithLabel(wanted, 32, kMemDynamicGeometry, 0, "", __LINE__);
        if (!grown)
            return nullptr;
        // Growing does not carry the old contents over. If the allocation fails, the former block
        // stays in place and null is returned.
        std::memset(grown, 0, wanted);
        FreeWithLabel(staging, kMemDynamicGeometry);
        staging = grown;
        stagingCapacity = wanted;
    }
    return staging;
}

// Only computes a place and changes nothing. A result of 0 means either an empty buffer or no
// room: with size 1000, 900 used and alignment 16, 200 bytes would end at 912 + 200 = 1112, so the
// answer is 0.
UInt32 DynamicStreamBuffer::Reserve(UInt32 bytes, UInt32 alignment)
{
    const UInt32 offset = RoundUp(used, alignment);
    return offset + bytes > size ? 0 : offset;
}

void DynamicStreamBuffer::Unlock(UInt32 offset, UInt32 bytes)
{
    pending = 0;
    BindBufferGLES20(target, buffer);
    // Offset 0 in a buffer already written means starting over. Overwriting in place would disturb
    // draws still reading it, so new storage is made first; an empty buffer needs that just when
    // the data is larger than it.
    if (offset == 0 && (used != 0 || bytes > size))
        Orphan(bytes);
    if (bytes != 0)
        gGL.BufferSubData(target, (GLintptr)offset, (GLsizeiptr)bytes, staging);
    // Set to the end of this append, since the offset either lies at or behind the old end or
    // restarts at 0.
    used = offset + bytes;
}

// Acts on the buffer bound to `target`, so Unlock binds it beforehand. The name stays the same
// while the storage behind it changes, which is why holders must watch the generation and not the
// name.
void DynamicStreamBuffer::Orphan(UInt32 bytes)
{
    // New storage (grown to hold `bytes`): the draws already made keep reading the old one.
    if (bytes > size)
    {
        Unaccount(buffer);
        // At least doubles, so that growth stays rare: from 65536, a request of 70000 gives
        // 131072, while 200000 is rounded up to 200704.
        size = RoundUp(bytes > 2 * size ? bytes : 2 * size, 4096);
        Account(buffer, size);
    }
    gGL.BufferData(target, (GLsizeiptr)size, nullptr, GL_STREAM_DRAW);
    ++orphans;
    ++generation;
    used = 0;
}

// ---------------------------------------------------------------------------------------------
// Dynamic buffer

DynamicGLES2VBO::DynamicGLES2VBO()
    : m_RenderMode(kDrawIndexedTriangles), m_FirstVertex(0), m_FirstIndexByte(0), m_VertexStream(nullptr),
      m_IndexStream(nullptr), m_ChunkInStream(false), m_ScratchStream(nullptr), m_QuadIndexData(nullptr),
      m_QuadIndexBuffer(0), m_ClientVertices(nullptr), m_ClientVerticesCapacity(0), m_ClientIndices(nullptr),
      m_ClientIndicesCapacity(0)
{
    std::memset(m_ChannelOffsets, 0, sizeof(m_ChannelOffsets));
    // Client-array GPUs get plain memory blocks and leave both streams null. Many later choices
    // test m_ClientVertices or the stream pointers to tell the two setups apart.
    if (gGraphicsCaps.isTileGPUAny)
    {
        GrowClient(m_ClientVertices, m_ClientVerticesCapacity, 8096);
        GrowClient(m_ClientIndices, m_ClientIndicesCapacity, 4096);
    }
    else
    {
        m_VertexStream = new DynamicStreamBuffer(GL_ARRAY_BUFFER, kInitialVertexStreamBytes);
        m_IndexStream = new DynamicStreamBuffer(GL_ELEMENT_ARRAY_BUFFER, kInitialIndexStreamBytes);
    }
    // The shared quad list: quad q with base v = 4q reads (v+1, v+2, v, v+2, v+3, v).
    m_QuadIndexData = (UInt16*)AllocateWithLabel(16380 * 12, 16, kMemDynamicGeometry, 0, "", __LINE__);
    FillQuadListIndices(m_QuadIndexData, 16380);
}

DynamicGLES2VBO::~DynamicGLES2VBO()
{
    if (m_ClientVertices)
        FreeWithLabel(m_ClientVertices, kMemDynamicGeometry);
    if (m_ClientIndices)
        FreeWithLabel(m_ClientIndices, kMemDynamicGeometry);
    delete m_VertexStream;
    delete m_IndexStream;
    DeleteBuffer(m_QuadIndexBuffer);
    FreeWithLabel(m_QuadIndexData, kMemDynamicGeometry);
}

// Answers a block of at least `bytes`, keeping the present one when it is large enough. Contents
// are not carried over, and on failure the old block and its capacity remain while null is
// returned.
void* DynamicGLES2VBO::GrowClient(UInt8*& memory, UInt32& capacity, UInt32 bytes)
{
    if (bytes > capacity || !memory)
    {
        UInt8* grown = (UInt8*)AllocateWithLabel(bytes > capacity ? bytes : capacity, 32, kMemDynamicGeometry, 0, "",
                                                 __LINE__);
        if (!grown)
            return nullptr;
        if (memory)
            FreeWithLabel(memory, kMemDynamicGeometry);
        memory = grown;
        capacity = bytes > capacity ? bytes : capacity;
    }
    return memory;
}

DynamicStreamBuffer* DynamicGLES2VBO::GetStream(bool index) const
{
    return index ? m_IndexStream : m_VertexStream;
}

bool DynamicGLES2VBO::GetChunk(UInt32 channelMask, UInt32 maxVertices, UInt32 maxIndices,
                               DynamicVBORenderMode mode, void** outVB, void** outIB)
{
    *outVB = nullptr;
    if (outIB)
        *outIB = nullptr;
    // Strips are drawn without indices and quads use the shared list, so neither mode gets index
    // memory.
    const bool indexed = mode != kDrawTriangleStrip && mode != kDrawQuads;
    if ((mode == kDrawQuads && maxVertices > kMaxQuadVertices) || (indexed && maxVertices > kMaxIndexedVertices))
    {
        ErrorString("Dynamic vertex chunk asks for more vertices than 16-bit indices can address");
        return false;
    }
    m_LendedChunk = true;
    // Staging memory is about to be overwritten, so the serial of any earlier chunk stops matching
    // in DrawChunkRange.
    ++m_ChunkSerial;
    m_RenderMode = mode;
    m_LastChunkShaderChannelMask = channelMask;
    m_LastChunkStride = GetDefaultVertexStride(channelMask);
    // A request for 0 vertices still gets room for 8. Sizes go up in steps of 1024: 50 vertices of
    // stride 24 are 1200 bytes and become 2048.
    const UInt32 vertexBytes = RoundUp(m_LastChunkStride * (maxVertices ? maxVertices : 8), 1024);
    m_ChunkInStream = m_VertexStream != nullptr;
    if (m_ClientVertices)
        *outVB = GrowClient(m_ClientVertices, m_ClientVerticesCapacity, vertexBytes);
    else
        *outVB = m_VertexStream->Lock(vertexBytes);
    if (!*outVB)
        return false;
    if (maxIndices != 0 && indexed)
    {
        const UInt32 indexBytes = RoundUp(2 * maxIndices, 1024);
        void* indices = m_ClientIndices ? GrowClient(m_ClientIndices, m_ClientIndicesCapacity, indexBytes)
                                        : m_IndexStream->Lock(indexBytes);
        if (!indices)
            return false;
        if (outIB)
            *outIB = indices;
    }
    return true;
}

// Uploads what was really written, which may be less than GetChunk lent, and fixes the layout and
// the place that the following draws use.
void DynamicGLES2VBO::ReleaseChunk(UInt32 actualVertices, UInt32 actualIndices)
{
    m_LendedChunk = false;
    m_LastChunkVertices = actualVertices;
    m_LastChunkIndices = actualIndices;
    m_FirstVertex = 0;
    m_FirstIndexByte = 0;
    const bool indexed = m_RenderMode != kDrawTriangleStrip && m_RenderMode != kDrawQuads;
    if (actualVertices == 0 || (indexed && actualIndices == 0))
    {
        if (m_ChunkInStream)
        {
            // Nothing is uploaded for an empty chunk, so the streams' fill level stays as it was;
            // the zero channel mask below turns later draws of this chunk into no-ops.
            m_VertexStream->pending = 0;
            m_IndexStream->pending = 0;
        }
        m_LastChunkShaderChannelMask = 0;
        return;
    }
    // Channels are interleaved in channel order and an absent one takes no room: if channel 0 is
    // 12 bytes wide and channel 1 is absent, channel 2 starts at 12. In client memory the offsets
    // are addresses; in the stream they start at 0 and m_FirstVertex does the moving.
    uintptr_t offset = m_ClientVertices ? (uintptr_t)m_ClientVertices : 0;
    for (int c = 0; c < kVertexChannelCount; ++c)
    {
        m_ChannelOffsets[c] = offset;
        if (m_LastChunkShaderChannelMask & (1u << c))
            offset += (uintptr_t)kDefaultChannelSizes[c];
    }
    if (!m_ChunkInStream)
        return;

    // The chunk goes after the frame's earlier chunks in the one vertex buffer, at a whole number
    // of vertices (four for quads, which read the shared quad list from quad first / 4), so every
    // chunk of one layout reads its attributes from the same pointers and only its indices (or
    // first vertex) move; a chunk that does not fit, or whose indices would pass what 16 bits
    // address, starts the buffer over in new storage.
    const UInt32 stride = m_LastChunkStride ? m_LastChunkStride : 4;
    const UInt32 vertexBytes = actualVertices * stride;
    const UInt32 limit = m_RenderMode == kDrawQuads ? kMaxQuadVertices : indexed ? kMaxIndexedVertices : 0xFFFFFFFFu;
    // With stride 24 the alignment is 96 bytes, so 100 used bytes lead to offset 192, which is
    // vertex 8 and, for quads, quad 2.
    UInt32 vertexOffset = m_VertexStream->Reserve(vertexBytes, 4 * stride);
    // Forcing the offset to 0 makes Unlock orphan the storage, so numbering begins again at vertex
    // 0 and the indices fit once more.
    if (vertexOffset / stride + actualVertices > limit)
        vertexOffset = 0;
    m_VertexStream->Unlock(vertexOffset, vertexBytes);
    m_FirstVertex = vertexOffset / stride;
    // Each quad takes 12 bytes in the shared list: first vertex 8 is quad 2, whose indices start
    // at byte 24.
    if (m_RenderMode == kDrawQuads)
        m_FirstIndexByte = m_FirstVertex / 4 * 12;
    if (indexed)
    {
        if (m_FirstVertex != 0)
        {
            // The caller numbered its vertices from 0. They are moved in staging, before Unlock
            // uploads it, so draws need no base vertex, which ES 2.0 does not offer.
            UInt16* indices = (UInt16*)m_IndexStream->staging;
            for (UInt32 i = 0; i < actualIndices; ++i)
                indices[i] = (UInt16)(indices[i] + m_FirstVertex);
        }
        const UInt32 indexBytes = actualIndices * 2;
        const UInt32 indexOffset = m_IndexStream->Reserve(indexBytes, 4);
        m_IndexStream->Unlock(indexOffset, indexBytes);
        m_FirstIndexByte = indexOffset;
    }
    // Taken after both uploads, as either may have started new storage. DrawChunkRange compares
    // them to tell whether the chunk is still there.
    m_ReleasedGenerations[0] = m_VertexStream->generation;
    m_ReleasedGenerations[1] = m_IndexStream->generation;
}

void DynamicGLES2VBO::DrawChunk(const ChannelAssigns& channels)
{
    DrawChunkPart(channels, 0, m_LastChunkIndices, m_LastChunkVertices);
}

// Draws part of the last released chunk again without a new upload. It answers false, and draws
// nothing, when the chunk has been replaced, is being written, is empty, is not a triangle list,
// or has lost its stream storage; the caller must then submit the geometry anew.
bool DynamicGLES2VBO::DrawChunkRange(const ChannelAssigns& channels, UInt32 serial, UInt32 firstIndex,
                                     UInt32 indexCount, UInt32 vertexCount)
{
    const bool triangles = m_RenderMode == kDrawIndexedTriangles || m_RenderMode == kDrawIndexedQuads;
    const bool streamsKept = !m_ChunkInStream || (m_VertexStream->generation == m_ReleasedGenerations[0] &&
                                                  m_IndexStream->generation == m_ReleasedGenerations[1]);
    // The count is compared with what remains after firstIndex instead of adding the two, as the
    // unsigned sum could wrap around and pass.
    if (serial != m_ChunkSerial || m_LendedChunk || !triangles || !streamsKept || m_LastChunkShaderChannelMask == 0 ||
        firstIndex > m_LastChunkIndices || indexCount > m_LastChunkIndices - firstIndex)
    {
        // The request to ignore colours is meant for one draw, so a refused draw uses it up as
        // well.
        m_IgnoreChunkColours = false;
        return false;
    }
    DrawChunkPart(channels, firstIndex, indexCount, vertexCount);
    return true;
}

void DynamicGLES2VBO::DrawChunkPart(const ChannelAssigns& channels, UInt32 firstIndex, UInt32 indexCount,
                                    UInt32 vertexCount)
{
    // Read and cleared before the early return, so that the flag cannot leak into a later chunk.
    const bool ignoreColours = m_IgnoreChunkColours;
    m_IgnoreChunkColours = false;
    if (m_LastChunkShaderChannelMask == 0)
        return;
    // Ignored colours are a missing channel: the attribute stays disabled and reads opaque white.
    const UInt32 ignoredColour = ignoreColours ? (1u << kVertexChannelColor) : 0u;
    GfxDeviceGLES20* device = Device();
    const GLuint arrayBuffer = m_ChunkInStream ? m_VertexStream->buffer : 0;
    GLuint elementBuffer = 0;
    const void* indices = nullptr;
    if (m_RenderMode == kDrawQuads)
    {
        // The quad list is uploaded at the first quad draw and kept. It is used on client-array
        // GPUs too, where the vertices still come from memory.
        if (!m_QuadIndexBuffer)
        {
            gGL.GenBuffers(1, &m_QuadIndexBuffer);
            BindElementBufferGLES20(m_QuadIndexBuffer);
            gGL.BufferData(GL_ELEMENT_ARRAY_BUFFER, 16380 * 12, m_QuadIndexData, GL_STATIC_DRAW);
            Account(m_QuadIndexBuffer, 16380 * 12);
        }
        elementBuffer = m_QuadIndexBuffer;
        indices = (const void*)(uintptr_t)m_FirstIndexByte;
    }
    else if (m_ChunkInStream)
    {
        elementBuffer = m_IndexStream->buffer;
        indices = (const void*)(uintptr_t)(m_FirstIndexByte + 2 * firstIndex);
    }
    else
    {
        // m_ClientIndices points to bytes, hence the factor 2 for 16-bit indices.
        indices = m_ClientIndices + 2 * firstIndex;
    }
    // On client-array GPUs this binds 0, which makes GL take m_ChannelOffsets as addresses; the
    // binding must be in place before the attributes are set.
    BindArrayBufferGLES20(arrayBuffer);
    BindElementBufferGLES20(elementBuffer);

    PrimitiveType topology = kPrimitiveTriangles;
    if (m_RenderMode == kDrawTriangleStrip || m_RenderMode == kDrawIndexedTriangleStrip)
        topology = kPrimitiveTriangleStrip;
    else if (m_RenderMode == kDrawIndexedLines)
        topology = kPrimitiveLines;
    else if (m_RenderMode == kDrawIndexedPoints)
        topology = kPrimitivePoints;
    if (device)
    {
        device->SetFFPrimitiveType(topology);
        // An ignored colour is reported as absent, in step with the missing channel passed to
        // SetupVertexAttributes below, so program and attributes agree.
        const bool colours = !ignoreColours && (m_LastChunkShaderChannelMask & (1u << kVertexChannelColor)) != 0;
        device->SetFFVertexColorFlag(colours, channels.GetSourceForTarget(kVertexCompColor) == kShaderChannelColor);
        device->ApplyFixedFunctionState(false);
    }
    // Chunks are interleaved in a single layout, so the channels share one stride and have the
    // fixed component counts and types below.
    const UInt32 strides[kVertexChannelCount] = {m_LastChunkStride, m_LastChunkStride, m_LastChunkStride,
                                                 m_LastChunkStride, m_LastChunkStride, m_LastChunkStride};
    const int components[kVertexChannelCount] = {3, 3, 4, 2, 2, 4};
    const GLenum types[kVertexChannelCount] = {GL_FLOAT, GL_FLOAT, GL_UNSIGNED_BYTE, GL_FLOAT, GL_FLOAT, GL_FLOAT};
    // The last argument names the channels the pass reads but the chunk lacks: ignoring colours
    // takes the colour bit out of the chunk's mask, which makes it count as missing.
    SetupVertexAttributes(channels, m_ChannelOffsets, strides, components, types,
                          channels.GetSourceMap() & ~(m_LastChunkShaderChannelMask & ~ignoredColour));

    const GLsizei vertices = (GLsizei)vertexCount;
    const GLsizei indexTotal = (GLsizei)indexCount;
    int primitives = 0;
    switch (m_RenderMode)
    {
        case kDrawTriangleStrip:
            // Strips have no indices to move, so their place in the stream is passed as the first
            // vertex.
            gGL.DrawArrays(GL_TRIANGLE_STRIP, (GLint)m_FirstVertex, vertices);
            primitives = vertices - 2;
            break;
        case kDrawQuads:
            // Four vertices make six indices and two triangles: 8 vertices draw 12 indices and
            // count as 4 primitives.
            gGL.DrawElements(GL_TRIANGLES, vertices / 2 * 3, GL_UNSIGNED_SHORT, indices);
            primitives = vertices / 2;
            break;
        case kDrawIndexedTriangleStrip:
            gGL.DrawElements(GL_TRIANGLE_STRIP, indexTotal, GL_UNSIGNED_SHORT, indices);
            primitives = indexTotal - 2;
            break;
        case kDrawIndexedLines:
            gGL.DrawElements(GL_LINES, indexTotal, GL_UNSIGNED_SHORT, indices);
            primitives = indexTotal / 2;
            break;
        case kDrawIndexedPoints:
            gGL.DrawElements(GL_POINTS, indexTotal, GL_UNSIGNED_SHORT, indices);
            primitives = indexTotal;
            break;
        case kDrawIndexedTriangles:
        case kDrawIndexedQuads:
            gGL.DrawElements(GL_TRIANGLES, indexTotal, GL_UNSIGNED_SHORT, indices);
            primitives = indexTotal / 3;
            break;
        default: return;
    }
    if (device)
        device->GetFrameStats().AddDrawCall(primitives, vertices);
}

void DynamicGLES2VBO::Recreate()
{
    // The quad buffer's name died with the context; the next quad draw makes a new one.
    Unaccount(m_QuadIndexBuffer);
    m_QuadIndexBuffer = 0;
    // Both streams are null on client-array GPUs, where the memory blocks do not depend on the
    // context.
    for (DynamicStreamBuffer* stream : {m_VertexStream, m_IndexStream})
        if (stream)
            stream->Recreate();
}

void* DynamicGLES2VBO::GetScratch(GLenum target, UInt32 bytes, bool forceGL)
{
    // Scratch data goes through the same memory as chunks, so the last chunk may be overwritten
    // and must no longer be drawn by range.
    ++m_ChunkSerial;
    if (m_ClientVertices && !forceGL)
        return target == GL_ELEMENT_ARRAY_BUFFER ? GrowClient(m_ClientIndices, m_ClientIndicesCapacity, bytes)
                                                 : GrowClient(m_ClientVertices, m_ClientVerticesCapacity, bytes);
    // Remembered for ReleaseScratch, which is not told the target. Each request therefore has to
    // be released before the next; null is returned when there is no stream, as for forceGL on
    // client-array GPUs.
    m_ScratchStream = target == GL_ELEMENT_ARRAY_BUFFER ? m_IndexStream : m_VertexStream;
    return m_ScratchStream ? m_ScratchStream->Lock(bytes) : nullptr;
}

// Uploads the scratch data and answers the buffer and the offset it went to. A 0 tells the caller
// that no buffer was used and that the memory from GetScratch is to be passed to GL directly.
// `forceGL` must be the same as in GetScratch.
GLuint DynamicGLES2VBO::ReleaseScratch(UInt32 bytes, bool forceGL, UInt32* offset)
{
    if (offset)
        *offset = 0;
    if ((m_ClientVertices && !forceGL) || !m_ScratchStream)
        return 0;
    const UInt32 at = m_ScratchStream->Reserve(bytes, 16);
    m_ScratchStream->Unlock(at, bytes);
    if (offset)
        *offset = at;
    const GLuint name = m_ScratchStream->buffer;
    // Cleared so that a second release without a new request answers 0 instead of uploading old
    // staging data.
    m_ScratchStream = nullptr;
    return name;
}

namespace
{
// Meshes append to the same streams as the dynamic chunks, so an upload by one can start new
// storage and move the other's data out of reach; the generation checks depend on this.
DynamicStreamBuffer* DeviceStream(bool index)
{
    GfxDeviceGLES20* device = Device();
    return device ? static_cast<DynamicGLES2VBO&>(device->GetDynamicVBO()).GetStream(index) : nullptr;
}
}

// Lends the device's dynamic memory until ReleaseSharedScratchBuffer is called with the same
// forceGL. Null without a GLES 2 device or when memory runs out, so the result must be tested.
void* GetSharedScratchBuffer(GLenum target, UInt32 bytes, bool forceGL)
{
    GfxDeviceGLES20* device = Device();
    return device ? static_cast<DynamicGLES2VBO&>(device->GetDynamicVBO()).GetScratch(target, bytes, forceGL)
                  : nullptr;
}

GLuint ReleaseSharedScratchBuffer(UInt32 bytes, bool forceGL, UInt32* offset)
{
    GfxDeviceGLES20* device = Device();
    if (!device)
    {
        // The offset is set on this path too, so callers never read an uninitialized value next to
        // buffer 0.
        if (offset)
            *offset = 0;
        return 0;
    }
    return static_cast<DynamicGLES2VBO&>(device->GetDynamicVBO()).ReleaseScratch(bytes, forceGL, offset);
}

/*
 * Computes vertex layouts, moves vertices between them and builds triangle indices for quads.
 * ComputeLayout turns a channel mask, a split over streams and a format per channel into channel
 * and stream records plus a byte size; AllocateBlock or Resize then supplies storage of that size.
 * CopyChannels reads the records of both sides to carry data across a layout change. Copying a
 * VertexData copies just the block pointer, so one holder must do the freeing.
 */
#include "gfx/device/VBO.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "foundation/Log.h"
#include "foundation/Memory.h"

VBO::VBO() : m_ListPrev(nullptr), m_ListNext(nullptr), m_IndicesDynamic(false)
{
    for (int s = 0; s < kMaxVertexStreams; ++s)
    {
        m_StreamModes[s] = kStreamModeStatic;
        m_StreamMapped[s] = false;
    }
}

bool HasStreamWithMode(const VBO& vbo, int mode)
{
    // Empty streams are skipped because they carry a mode too, static from the constructor, which
    // would otherwise match.
    for (unsigned s = 0; s < kMaxVertexStreams; ++s)
        if (vbo.GetStream(s).channelMask != 0 && vbo.GetStreamMode(s) == mode)
            return true;
    return false;
}

// Capacity limits the request: 30 bytes hold 2 quads even when 5 are asked for, and a negative
// quadCount gives 0. Output grows faster than input is read, so out must not overlap quads.
int ExpandQuadsToTriangles(UInt16* out, size_t capacityBytes, const UInt16* quads, int quadCount)
{
    int fit = (int)(capacityBytes / 12);
    if (quadCount < fit)
        fit = quadCount;
    for (int q = 0; q < fit; ++q)
    {
        const UInt16* in = quads + q * 4;
        UInt16* o = out + q * 6;
        o[0] = in[0];
        o[1] = in[1];
        o[2] = in[2];
        o[3] = in[0];
        o[4] = in[2];
        o[5] = in[3];
    }
    return fit < 0 ? 0 : fit;
}

void FillQuadListIndices(UInt16* out, int quadCount)
{
    for (int q = 0; q < quadCount; ++q)
    {
        // Quad 1 becomes 5, 6, 4, 6, 7, 4. Vertex numbers are 16-bit, so quad 16383 (vertices
        // 65532 to 65535) is the last before the base wraps to 0.
        const UInt16 v = (UInt16)(q * 4);
        UInt16* o = out + q * 6;
        o[0] = (UInt16)(v + 1);
        o[1] = (UInt16)(v + 2);
        o[2] = v;
        o[3] = (UInt16)(v + 2);
        o[4] = (UInt16)(v + 3);
        o[5] = v;
    }
}

int GetChannelFormatSize(int format)
{
    switch (format)
    {
        case kChannelFormatFloat: return 4;
        case kChannelFormatFloat16: return 2;
        // One colour component is all four bytes, which is why the colour channel has dimension 1.
        case kChannelFormatColor: return 4;
        case kChannelFormatByte: return 1;
        default: return 0;
    }
}

VertexData::StreamLayout GetStaticStreamLayout()
{
    VertexData::StreamLayout layout;
    layout.masks[0] = (1u << kVertexChannelCount) - 1;
    return layout;
}

VertexData::ChannelFormats GetFullPrecisionFormats()
{
    VertexData::ChannelFormats formats;
    for (int c = 0; c < kVertexChannelCount; ++c)
    {
        formats.pairs[c][0] = (UInt8)GetDefaultChannelFormat(c);
        formats.pairs[c][1] = (UInt8)GetDefaultChannelDimension(c);
    }
    return formats;
}

// A channel is laid out when both the mask and a stream's mask name it; one that no stream claims
// is left out.
void VertexData::ComputeLayout(UInt32 mask, int count, const StreamLayout& layout, const ChannelFormats& formats)
{
    currentChannels = 0;
    vertexCount = count;
    vertexSize = 0;
    UInt32 running = 0;
    for (int s = 0; s < kMaxVertexStreams; ++s)
    {
        StreamInfo& stream = streams[s];
        stream = StreamInfo();
        const UInt32 m = mask & layout.masks[s];
        stream.channelMask = m;
        if (m == 0)
            continue;
        currentChannels |= m;
        UInt32 stride = 0;
        for (int c = 0; c < kVertexChannelCount; ++c)
        {
            if (!(m & (1u << c)))
                continue;
            ChannelInfo& channel = channels[c];
            channel.stream = (UInt8)s;
            // The stride so far is this channel's offset, so channels follow each other in channel
            // order without padding. Both are stored in 8 bits; the default formats need 60 bytes
            // in all.
            channel.offset = (UInt8)stride;
            channel.format = formats.pairs[c][0];
            channel.dimension = formats.pairs[c][1];
            stride += (UInt32)GetChannelFormatSize(channel.format) * channel.dimension;
        }
        stream.stride = (UInt8)stride;
        // Each stream starts on a 16-byte boundary: three vertices of 24 bytes end at 72, so the
        // next stream begins at 80.
        running = (running + 15u) & ~15u;
        stream.offset = running;
        vertexSize += stride;
        running += (UInt32)count * stride;
    }
    // Absent channels lose their old record, so dimension 0 marks them and the comparison in
    // Resize meets no leftovers.
    for (int c = 0; c < kVertexChannelCount; ++c)
        if (!(currentChannels & (1u << c)))
            channels[c] = ChannelInfo();
    dataSize = running;
}

UInt32 VertexData::ComputeLayoutSize() const
{
    UInt32 end = 0;
    for (const StreamInfo& s : streams)
        if (s.channelMask != 0)
        {
            // The 64-bit product cannot wrap; an end beyond 32 bits is clamped to 0xFFFFFFFF and a
            // negative count is taken as 0.
            const UInt64 streamEnd = (UInt64)s.offset + (UInt64)s.stride * (UInt64)(vertexCount < 0 ? 0 : vertexCount);
            if (streamEnd > end)
                end = streamEnd > 0xFFFFFFFFull ? 0xFFFFFFFFu : (UInt32)streamEnd;
        }
    return end;
}

void VertexData::AllocateBlock()
{
    UInt8* block = (UInt8*)AllocateWithLabel(dataSize + 16, 32, kMemVertexData, 0, "", __LINE__);
    std::memset(block, 0, dataSize + 16);
    data = block;
}

void VertexData::Deallocate()
{
    if (data)
        FreeWithLabel(GetDataPtr(), kMemVertexData);
    // The layout and count remain, and a later Resize sees the null pointer and allocates a fresh
    // block.
    data = nullptr;
}

void VertexData::Resize(int count, UInt32 mask, const StreamLayout& layout, const ChannelFormats& formats)
{
    // Keeps the old records and block pointer, since ComputeLayout overwrites the records in
    // place.
    VertexData old = *this;
    ComputeLayout(mask, count, layout, formats);
    bool same = true;
    for (int c = 0; c < kVertexChannelCount; ++c)
        same = same && channels[c] == old.channels[c];
    for (int s = 0; s < kMaxVertexStreams; ++s)
        same = same && streams[s] == old.streams[s];
    if (old.data && same)
    {
        // An unchanged layout (only the vertex count of a one-stream mesh can differ then): the
        // vertices stay where they are.
        UInt8* block = (UInt8*)ReallocateWithLabel(old.GetDataPtr(), dataSize + 16, 32, kMemVertexData, 0, "", __LINE__);
        // Clearing starts at the old data's end, so the old spare bytes, which now hold vertices,
        // are zeroed too.
        if (dataSize > old.dataSize)
            std::memset(block + old.dataSize, 0, dataSize + 16 - old.dataSize);
        data = block;
        return;
    }
    data = nullptr;
    AllocateBlock();
    if (old.data)
    {
        // Channels present both before and after are copied; an added one stays zero from
        // AllocateBlock. The old block is the source, so it is freed last.
        CopyChannels(old.vertexCount < count ? old.vertexCount : count, old.currentChannels & currentChannels, old, *this);
        FreeWithLabel(old.GetDataPtr(), kMemVertexData);
    }
}

// The masks name just the present channels, so passing them back to ComputeLayout cannot add a
// channel.
VertexData::StreamLayout VertexData::GetStreamLayout() const
{
    StreamLayout layout;
    for (int s = 0; s < kMaxVertexStreams; ++s)
        layout.masks[s] = streams[s].channelMask;
    return layout;
}

VertexData::ChannelFormats VertexData::GetChannelFormats() const
{
    ChannelFormats formats;
    for (int c = 0; c < kVertexChannelCount; ++c)
    {
        formats.pairs[c][0] = channels[c].format;
        formats.pairs[c][1] = channels[c].dimension;
    }
    return formats;
}

// A subset is enough: a mesh that lacks some of the layout's channels still conforms.
bool VertexData::ConformsToStreamLayout(const StreamLayout& layout) const
{
    for (int s = 0; s < kMaxVertexStreams; ++s)
        if ((streams[s].channelMask & ~layout.masks[s]) != 0)
            return false;
    return true;
}

bool VertexData::HasChannelFormats(const ChannelFormats& formats) const
{
    for (int c = 0; c < kVertexChannelCount; ++c)
        if (channels[c].dimension != 0 &&
            (channels[c].format != formats.pairs[c][0] || channels[c].dimension != formats.pairs[c][1]))
            return false;
    return true;
}

void VertexData::Swap(VertexData& other)
{
    std::swap(*this, other);
}

StridedPointer VertexData::GetChannel(int channel) const
{
    StridedPointer p;
    const ChannelInfo& info = channels[channel];
    if (info.dimension == 0 || !data)
        return p;
    const StreamInfo& s = streams[info.stream];
    p.address = GetDataPtr() + s.offset + info.offset;
    p.stride = s.stride;
    return p;
}

float HalfToFloat(UInt16 h)
{
    // The exponent bias changes from 15 to 127, hence the 112 added below: 0x3C00 has exponent 15,
    // which becomes 127 and reads as 1.0.
    const UInt32 sign = (UInt32)(h & 0x8000u) << 16;
    UInt32 exponent = (h >> 10) & 0x1Fu;
    UInt32 mantissa = h & 0x3FFu;
    UInt32 bits;
    if (exponent == 0x1F)
        bits = sign | 0x7F800000u | (mantissa << 13);
    else if (exponent != 0)
        bits = sign | ((exponent + 112u) << 23) | (mantissa << 13);
    else if (mantissa == 0)
        bits = sign;
    else
    {
        // A subnormal half is a normal float, so the mantissa is shifted until its leading 1
        // reaches bit 10, lowering the exponent each time. 0x0001 takes ten shifts, giving
        // exponent 103, which is 2 to the power -24.
        exponent = 113;
        while (!(mantissa & 0x400u))
        {
            mantissa <<= 1;
            --exponent;
        }
        bits = sign | (exponent << 23) | ((mantissa & 0x3FFu) << 13);
    }
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

// The masked channels must be present in both layouts, because an absent record would point at
// stream 0, offset 0. Both blocks need room for n vertices.
void VertexData::CopyChannels(int n, UInt32 mask, const VertexData& source, VertexData& destination)
{
    for (int c = 0; c < kVertexChannelCount; ++c)
    {
        if (!(mask & (1u << c)))
            continue;
        const ChannelInfo& si = source.channels[c];
        const ChannelInfo& di = destination.channels[c];
        const UInt8* from = source.data + source.streams[si.stream].offset + si.offset;
        const int fromStep = source.streams[si.stream].stride;
        UInt8* to = destination.GetDataPtr() + destination.streams[di.stream].offset + di.offset;
        const int toStep = destination.streams[di.stream].stride;
        const int k = si.dimension < di.dimension ? si.dimension : di.dimension;
        if (si.format == di.format)
        {
            // Equal formats: the common components are copied, the destination's extra ones zeroed.
            const int size = GetChannelFormatSize(si.format);
            for (int v = 0; v < n; ++v)
            {
                std::memcpy(to + v * toStep, from + v * fromStep, (size_t)size * k);
                std::memset(to + v * toStep + size * k, 0, (size_t)size * (di.dimension - k));
            }
        }
        else if (di.format == kChannelFormatFloat &&
                 (si.format == kChannelFormatFloat16 || si.format == kChannelFormatByte))
        {
            for (int v = 0; v < n; ++v)
            {
                float* out = reinterpret_cast<float*>(to + v * toStep);
                const UInt8* in = from + v * fromStep;
                for (int i = 0; i < di.dimension; ++i)
                {
                    // Components the source lacks stay 0. A byte of 0 maps to -1 and 255 to 1.
                    float value = 0.0f;
                    if (i < k && si.format == kChannelFormatFloat16)
                    {
                        UInt16 h;
                        std::memcpy(&h, in + 2 * i, 2);
                        value = HalfToFloat(h);
                    }
                    else if (i < k)
                        value = in[i] / 255.0f * 2.0f - 1.0f;
                    std::memcpy(out + i, &value, 4);
                }
            }
        }
        else
            ErrorString("Unsupported conversion of vertex formats");
    }
}

#include "gfx/device/VBO.h"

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
    for (unsigned s = 0; s < kMaxVertexStreams; ++s)
        if (vbo.GetStream(s).channelMask != 0 && vbo.GetStreamMode(s) == mode)
            return true;
    return false;
}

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

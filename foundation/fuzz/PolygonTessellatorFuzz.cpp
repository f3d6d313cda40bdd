// Random contours through the polygon tessellator under every winding rule and element type.
// Input: byte 0 the winding rule (0..5), byte 1 the element type (0..3), byte 2 the polygon size,
// byte 3 the vertex size (2 or 3), byte 4 bit 0 a given normal (0, 0, 1); then contours, each a
// count byte followed by that many vertices of two raw floats (NaN, infinities and huge values
// included). Every output index must name an output vertex.
#include "foundation/tessellation/PolygonTessellator.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 5)
        return 0;
    const int rule = data[0] % 6;
    const int type = data[1] % 4;
    const int polySize = data[2] % 12;
    const int vertexSize = 2 + (data[3] & 1);
    const bool withNormal = (data[4] & 1) != 0;
    size_t at = 5;

    PolygonTessellatorState* tess = PolygonTessellator::Create();
    if (!tess)
        return 0;
    while (at < size)
    {
        size_t count = data[at++];
        std::vector<float> points;
        while (count-- > 0 && at + 8 <= size)
        {
            float xy[2];
            std::memcpy(xy, data + at, 8);
            at += 8;
            points.push_back(xy[0]);
            points.push_back(xy[1]);
        }
        PolygonTessellator::AddContour(tess, 2, points.data(), 8, int(points.size() / 2));
    }
    const float up[3] = {0, 0, 1};
    if (PolygonTessellator::Tessellate(tess, rule, type, polySize, vertexSize, withNormal ? up : nullptr))
    {
        const int vertices = PolygonTessellator::GetVertexCount(tess);
        const int elements = PolygonTessellator::GetElementCount(tess);
        const int* e = PolygonTessellator::GetElements(tess);
        if (type == kTessBoundaryContours)
        {
            for (int i = 0; i < elements; i++)
                if (e[i * 2] < 0 || e[i * 2 + 1] < 0 || e[i * 2] + e[i * 2 + 1] > vertices)
                    std::abort();
        }
        else
        {
            const int slots = polySize * (type == kTessConnectedPolygons ? 2 : 1);
            for (int i = 0; i < elements; i++)
                for (int k = 0; k < polySize; k++)
                {
                    int index = e[i * slots + k];
                    if (index != kTessUndefined && (index < 0 || index >= vertices))
                        std::abort();
                    int neighbour = type == kTessConnectedPolygons ? e[i * slots + polySize + k] : kTessUndefined;
                    if (neighbour != kTessUndefined && (neighbour < 0 || neighbour >= elements))
                        std::abort();
                }
        }
        volatile float sink = 0;
        const float* v = PolygonTessellator::GetVertices(tess);
        for (int i = 0; i < vertices * vertexSize; i++)
            sink = sink + v[i];
    }
    PolygonTessellator::Destroy(tess);
    return 0;
}

// Random RGBA images through outline generation and triangulation. Input: byte 0 width (1..64),
// byte 1 height (1..64), byte 2 alpha tolerance, byte 3 extrude (0..32), byte 4 detail (/100, 255:
// automatic), byte 5 bit 0 hole detection, bit 1 the area-driven method; the rest are the pixels,
// repeated to fill the image. Every index must name a vertex.
#include "foundation/OutlineSet.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 7)
        return 0;
    const int width = 1 + data[0] % 64;
    const int height = 1 + data[1] % 64;
    const uint32_t alphaTolerance = data[2];
    const int extrude = data[3] % 33;
    const float tolerance = data[4] == 255 ? -1.0f : float(data[4] % 101) / 100.0f;
    const int holes = data[5] & 1;
    const int method = (data[5] & 2) ? 1 : 2;
    const uint8_t* body = data + 6;
    const size_t bodySize = size - 6;

    std::vector<uint8_t> pixels(size_t(width) * height * 4);
    for (size_t i = 0; i < pixels.size(); i++)
        pixels[i] = body[i % bodySize];

    OutlineSet set;
    GenerateOutlines(set, pixels.data(), width, height, tolerance, alphaTolerance, holes, extrude, 1.0f, method);
    std::vector<Vector2f> vertices;
    std::vector<int32_t> indices;
    TriangulateOutlines(set, vertices, indices);
    if (indices.size() % 3 != 0)
        std::abort();
    for (int32_t i : indices)
        if (i < 0 || size_t(i) >= vertices.size())
            std::abort();
    float rect[4];
    GetOutlinesBounds(set, rect);
    return 0;
}

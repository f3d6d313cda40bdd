#pragma once

#include "gfx/device/VBO.h"

class Matrix4x4f;

// The channels of a mesh's vertices that dynamic batching brings into world space; a channel with
// a null address is absent. Positions are required.
struct TransformVertexSources
{
    StridedPointer position, normal, color, uv, uv2, tangent;
};

// Writes count vertices, tightly packed, into out: the position transformed by the matrix (with
// its translation, 3 floats); the normal (3 floats), the colour (4 bytes), uv and uv2 (2 floats
// each) and the tangent (3 transformed floats and w copied, 4 floats) when present. Normals and
// tangent directions are transformed by the matrix's 3×3 part divided by the length of its first
// column (by 1 when that length is not above 1e-6); nothing is renormalised per vertex.
//
// Sources that all lie in one interleaved stream in channel order at full precision (normal right
// after the position, colour, uv and uv2 back to back) go through the buffer kernels; `general`
// (set when a wanted channel lies in another stream) or any other arrangement takes the per-vertex
// path, which gives the same values. Returns the output stride in bytes.
int TransformVertices(const TransformVertexSources& sources, void* out, const Matrix4x4f& matrix, int count,
                      bool general);

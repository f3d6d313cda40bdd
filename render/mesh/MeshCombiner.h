#pragma once

#include <vector>

#include "foundation/math/Matrix4x4.h"
#include "foundation/math/Vector4.h"

class Mesh;

// One input of a mesh combination.
struct CombineInstance
{
    Mesh* mesh = nullptr;
    int subMeshIndex = 0;
    Matrix4x4f transform;
    // Scale (x, y) and offset (z, w) of the input's second uv set; (1, 1, 0, 0) keeps it.
    Vector4f lightmapTilingOffset = Vector4f(1, 1, 0, 0);
};

// Rebuilds target from the inputs: their vertices appended (moved by each transform when
// useMatrices), and the chosen sub-mesh of each as triangles of one sub-mesh (merge) or one
// sub-mesh per input. Refuses, logging and leaving target untouched, an unreadable target or
// input and a target that is also an input; a missing input or invalid sub-mesh index warns.
void CombineMeshes(const std::vector<CombineInstance>& instances, Mesh& target, bool mergeSubMeshes,
                   bool useMatrices);

/*
 * Splits the layout's combined vertices into one array per attribute, hands these to the mesh,
 * then passes on the index lists as 16-bit triangle sub-meshes.
 */
#include "gui/TextLayoutMesh.h"

#include <vector>

#include "gfx/device/GfxDeviceTypes.h"
#include "render/mesh/Mesh.h"
#include "text/layout/TextLayout.h"

void WriteTextLayoutToMesh(const TextLayout& layout, Mesh& mesh)
{
    const size_t count = layout.vertices.size();
    std::vector<Vector3f> positions(count);
    std::vector<PackedColorRGBA> colors(count);
    std::vector<Vector2f> uvs(count);
    for (size_t i = 0; i < count; ++i)
    {
        positions[i] = layout.vertices[i].position;
        colors[i] = layout.vertices[i].color;
        uvs[i] = layout.vertices[i].uv;
    }
    mesh.Clear(false);
    mesh.SetVertices(positions.data(), count);
    mesh.SetColors32(colors.data(), count);
    mesh.SetUV(0, uvs.data(), count);
    // A layout with a count of 0 still gives the mesh one sub-mesh, filled from indices[0]. The
    // loop's second bound keeps s below kMaxMaterials, so a larger count gets no index lists for
    // the surplus.
    const int subMeshes = layout.subMeshCount < 1 ? 1 : layout.subMeshCount;
    mesh.SetSubMeshCount(subMeshes);
    for (int s = 0; s < subMeshes && s < TextLayout::kMaxMaterials; ++s)
    {
        const std::vector<uint16_t>& indices = layout.indices[s];
        mesh.SetIndicesWithOptions(indices.data(), indices.size(), s, kPrimitiveTriangles,
                                   Mesh::kSetIndices16Bit | Mesh::kSetIndicesDirtyCollision);
    }
}

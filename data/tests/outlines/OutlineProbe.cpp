// Test-only unit of the outlines data set's player: traces a texture's opaque pixels into outline
// paths and a mesh through the sprite outline code, for the data set's script (reached by
// platform invocation from the player's own exported symbols).
#include "core/PPtr.h"
#include "foundation/math/Vector3.h"
#include "textures/SpriteOutline.h"
#include "textures/Texture2D.h"
#include "render/mesh/Mesh.h"

#include <cmath>
#include <vector>

// The whole texture as the sprite rect, its centre as the pivot. Gives the number of paths and the
// first path's shoelace area (units²); the mesh gets the outline's vertices, uvs and triangles.
extern "C" __attribute__((visibility("default"))) int quarn_outline_probe_trace(int textureID, int meshID, float pixelsPerUnit,
                                                                                float detail, int alphaTolerance, int holes,
                                                                                float* pathArea)
{
    *pathArea = 0;
    Texture2D* texture = PPtr<Texture2D>(textureID).Dereference();
    Mesh* mesh = PPtr<Mesh>(meshID).Dereference();
    if (texture == nullptr || mesh == nullptr)
        return -1;
    const Rectf rect(0, 0, float(texture->PixelDataWidth()), float(texture->PixelDataHeight()));
    Polygon2D paths;
    std::vector<SpriteMeshVertex> vertices;
    std::vector<uint16_t> indices;
    SpriteContourMesher::Run(PPtr<Texture2D>(texture), pixelsPerUnit, rect, Vector2f(0, 0), detail, alphaTolerance, holes != 0, 0, 1,
                             &paths, &vertices, &indices, nullptr);
    if (paths.GetPathCount() > 0)
    {
        const Polygon2D::Path& path = paths.GetPath(0);
        double sum = 0;
        for (size_t i = 0; i < path.size(); i++)
        {
            const Vector2f& a = path[i];
            const Vector2f& b = path[(i + 1) % path.size()];
            sum += double(a.x) * b.y - double(a.y) * b.x;
        }
        *pathArea = float(std::fabs(sum) / 2);
    }
    std::vector<Vector3f> positions;
    std::vector<Vector2f> uvs;
    for (const SpriteMeshVertex& v : vertices)
    {
        positions.push_back(Vector3f(v.x, v.y, v.z));
        uvs.push_back(Vector2f(v.u, v.v));
    }
    mesh->SetVertices(positions.data(), positions.size());
    mesh->SetUV(0, uvs.data(), uvs.size());
    mesh->SetIndicesWithOptions(indices.data(), indices.size(), 0, 0, Mesh::kSetIndices16Bit | Mesh::kSetIndicesDirtyCollision);
    mesh->RecalculateBounds();
    return int(paths.GetPathCount());
}

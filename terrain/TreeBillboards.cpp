// The billboards of the tree renderer: far trees as four vertices at their base that the billboard
// shader spreads into a camera-facing quad (corner offsets in the texture coordinates), one cached
// mesh per partition leaf beyond the fade end (re-sorted when the camera changes sector around the
// group) and the far mesh of the remaining far trees, rebuilt every frame.
#include <algorithm>
#include <cmath>

#include "core/ClassRegistry.h"
#include "core/GameObject.h"
#include "core/Transform.h"
#include "foundation/math/Vector2.h"
#include "gfx/material/Material.h"
#include "player/GameObjectUtility.h"
#include "render/camera/Camera.h"
#include "render/mesh/Mesh.h"
#include "terrain/TerrainData.h"
#include "terrain/TerrainTreeRenderer.h"
#include "terrain/TreeImposter.h"

namespace
{
// Indexed by the result of ComputeSector: rows run from high z to low z, columns from low x to
// high x, so each entry points from the group towards the camera's sector. Entry 4, the camera
// above or inside the group, is zero and gives no preferred direction. Changing the numbering here
// means changing it there too.
const Vector3f kSectorDirections[9] = {
    Vector3f(-1, 0, 1), Vector3f(0, 0, 1),  Vector3f(1, 0, 1),  Vector3f(-1, 0, 0), Vector3f(0, 0, 0),
    Vector3f(1, 0, 0),  Vector3f(-1, 0, -1), Vector3f(0, 0, -1), Vector3f(1, 0, -1),
};

struct BillboardNames
{
    FastPropertyName right{"_TreeBillboardCameraRight"};
    FastPropertyName up{"_TreeBillboardCameraUp"};
    FastPropertyName front{"_TreeBillboardCameraFront"};
    FastPropertyName position{"_TreeBillboardCameraPos"};
    FastPropertyName distances{"_TreeBillboardDistances"};
};

// The static is built on the first call, so the property names aren't created during static
// initialisation.
const BillboardNames& BillboardNamesOf()
{
    static const BillboardNames names;
    return names;
}
}  // namespace

// All four vertices share the tree's base; uv1 carries the offsets that spread them, and uv0 the
// cell's u range and a signed half height. Corner bit 0 means right, bit 1 means top. The quad is
// as tall as the larger of height and width, because the imposter is rendered at that size, and
// the margin splits the surplus. With height 6, width 10, top 6 and scales of 1, the margin is 2
// and the vertical offsets are 8 and -2, a span of 10.
void TerrainTreeRenderer::BillboardVertices(const TreeInstance& tree, const TreePrototypeData& prototype,
                                            const Rectf& rect, const Vector3f& base, TreeBillboardVertex out[4])
{
    const float w = tree.widthScale, h = tree.heightScale;
    const float size = std::max(prototype.height, prototype.billboardWidth);
    const float margin = (size - prototype.height) * 0.5f;
    // Tree colour and lightmap colour are multiplied as fractions of 1: 255 with 51 gives 1.0 *
    // 0.2, which is 51 again.
    const PackedColorRGBA color = ConvertColorToColor32(
        ColorRGBAf(tree.color.r / 255.0f * (tree.lightmapColor.r / 255.0f), tree.color.g / 255.0f * (tree.lightmapColor.g / 255.0f),
                   tree.color.b / 255.0f * (tree.lightmapColor.b / 255.0f), tree.color.a / 255.0f * (tree.lightmapColor.a / 255.0f)));
    for (int corner = 0; corner < 4; ++corner)
    {
        const bool right = (corner & 1) != 0, topCorner = (corner & 2) != 0;
        TreeBillboardVertex& v = out[corner];
        v.position = base;
        v.color = color;
        v.uv0[0] = right ? rect.x + rect.width : rect.x;
        v.uv0[1] = (topCorner ? 0.5f : -0.5f) * size * w;
        v.uv1[0] = (right ? 0.5f : -0.5f) * prototype.billboardWidth * w;
        v.uv1[1] = topCorner ? (prototype.top + margin) * h : -(prototype.height - prototype.top + margin) * h;
    }
}

// The entries of trees are indices into the database's instances, and each instance's prototype
// index must be valid for m_PrototypeData. Without indices the mesh has vertices but nothing to
// draw until index data is set, which lets cached meshes be sorted separately. With them, quads
// are numbered in 16 bits, so count may be at most 16384.
void TerrainTreeRenderer::FillBillboardMesh(Mesh& mesh, const int* trees, int count, bool indices) const
{
    const std::vector<TreeInstance>& instances = m_Database->m_TreeInstances;
    const size_t vertexCount = (size_t)count * 4;
    std::vector<Vector3f> positions(vertexCount);
    std::vector<PackedColorRGBA> colors(vertexCount);
    std::vector<Vector2f> uv0(vertexCount), uv1(vertexCount);
    AABB bounds;
    for (int k = 0; k < count; ++k)
    {
        const TreeInstance& tree = instances[(size_t)trees[k]];
        const std::vector<Rectf>* cells = m_Imposter != nullptr ? &m_Imposter->GetCellRects() : nullptr;
        // With no imposter, or no cell for this prototype, an empty rectangle stands in, so the
        // vertices are still written.
        const Rectf cell = cells != nullptr && (size_t)tree.index < cells->size() ? (*cells)[(size_t)tree.index] : Rectf();
        TreeBillboardVertex corners[4];
        BillboardVertices(tree, m_Database->m_PrototypeData[(size_t)tree.index], cell, TreeBase(tree), corners);
        for (int c = 0; c < 4; ++c)
        {
            const size_t at = (size_t)k * 4 + (size_t)c;
            positions[at] = corners[c].position;
            colors[at] = corners[c].color;
            uv0[at] = Vector2f(corners[c].uv0[0], corners[c].uv0[1]);
            uv1[at] = Vector2f(corners[c].uv1[0], corners[c].uv1[1]);
        }
        const TreePrototypeData& prototype = m_Database->m_PrototypeData[(size_t)tree.index];
        const float w = tree.widthScale, h = tree.heightScale;
        // The vertices all lie at the base, so bounds taken from them would miss the crown. The
        // box is centred at the tree's middle height and uses the width for depth too, since the
        // quad turns with the camera. The absolute values keep the extents positive under negative
        // scales.
        const AABB box(corners[0].position + Vector3f(0.0f, (prototype.top - prototype.height * 0.5f) * h, 0.0f),
                       Vector3f(std::fabs(prototype.billboardWidth * w * 0.5f), std::fabs(prototype.height * h * 0.5f),
                                std::fabs(prototype.billboardWidth * w * 0.5f)));
        if (k == 0)
            bounds = box;
        else
        {
            bounds.Encapsulate(box.GetMin());
            bounds.Encapsulate(box.GetMax());
        }
    }
    if (mesh.GetSubMeshCount() < 1)
        mesh.SetSubMeshCount(1);
    // Indices first go: the vertex count may shrink below the old quads.
    mesh.SetIndicesWithOptions(nullptr, 0, 0, kPrimitiveTriangles, 17);
    mesh.SetVertices(positions.data(), vertexCount);
    mesh.SetColors32(colors.data(), vertexCount);
    mesh.SetUV(0, uv0.data(), vertexCount);
    mesh.SetUV(1, uv1.data(), vertexCount);
    mesh.SetBounds(bounds);
    if (!indices)
        return;
    std::vector<UInt16> quads;
    quads.reserve((size_t)count * 6);
    for (int k = 0; k < count; ++k)
    {
        const UInt16 v = (UInt16)(4 * k);
        // Corners are 0 bottom left, 1 bottom right, 2 top left and 3 top right, so both triangles
        // wind the same way. The second tree gets 4, 5, 6, 6, 5, 7.
        const UInt16 quad[6] = {v, (UInt16)(v + 1), (UInt16)(v + 2), (UInt16)(v + 2), (UInt16)(v + 1), (UInt16)(v + 3)};
        quads.insert(quads.end(), quad, quad + 6);
    }
    mesh.SetIndicesWithOptions(quads.data(), quads.size(), 0, kPrimitiveTriangles, 17);
}

// Places the camera in a 3 by 3 grid around the bounds, ignoring height. A camera past max x but
// between min z and max z gets 2 + 3 = 5. Exactly on a maximum counts as inside, exactly on a
// minimum as outside.
int TerrainTreeRenderer::ComputeSector(const Vector3f& c, const AABB& bounds)
{
    const Vector3f min = bounds.GetMin(), max = bounds.GetMax();
    const int xs = c.x > max.x ? 2 : (c.x > min.x ? 1 : 0);
    if (c.z > max.z)
        return xs;
    return c.z > min.z ? xs + 3 : xs + 6;
}

// Orders trees back to front: the key grows towards the camera's side, so the smallest key is
// farthest away. The result holds positions within trees, not instance indices, and so matches the
// quad order of a mesh filled from the same list. For sector 5 and x values 3, 1, 2 it returns 1,
// 2, 0. An unknown sector gets zero keys, and the stable sort then keeps the given order.
std::vector<int> TerrainTreeRenderer::SortForSector(const std::vector<TreeInstance>& instances,
                                                   const std::vector<int>& trees, int sector)
{
    std::vector<std::pair<float, int>> keyed;
    keyed.reserve(trees.size());
    const Vector3f& direction = kSectorDirections[sector >= 0 && sector < 9 ? sector : 4];
    for (size_t k = 0; k < trees.size(); ++k)
        keyed.emplace_back(Dot(direction, instances[(size_t)trees[k]].position), (int)k);
    if (sector != 4)
        std::stable_sort(keyed.begin(), keyed.end(),
                         [](const std::pair<float, int>& a, const std::pair<float, int>& b) { return a.first < b.first; });
    std::vector<int> order;
    order.reserve(keyed.size());
    for (const auto& pair : keyed)
        order.push_back(pair.second);
    return order;
}

// The caller takes over the mesh and has to destroy it, as UseNodeBillboardMesh does before
// replacing one.
Mesh* TerrainTreeRenderer::NewBillboardMesh() const
{
    auto* mesh = static_cast<Mesh*>(CreateObjectOfClass(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    mesh->SetHideFlags(4);
    mesh->SetName("tree billboard");
    mesh->SetSubMeshCount(1);
    return mesh;
}

// Rebuilds the leaf's mesh only while meshState is 0, then lists the leaf for drawing. The list
// keeps the node's address, so the node must stay in place while the list is in use.
void TerrainTreeRenderer::UseNodeBillboardMesh(TreePartitionNode& node)
{
    if (node.meshState == 0)
    {
        if (node.billboardMesh != nullptr)
            DestroyObjectImmediate(node.billboardMesh);
        node.billboardMesh = NewBillboardMesh();
        // A leaf holds at most 500 trees: well inside one mesh's 16-bit indices.
        FillBillboardMesh(*node.billboardMesh, node.trees.data(), (int)node.trees.size(), false);
        // No sector is -1, so the next comparison with a computed sector sees a change and the new
        // mesh, still without indices, gets sorted.
        node.lastSector = -1;
    }
    node.meshState = 1;
    m_NodeBillboards.push_back(&node);
}

// The axes come from the imposter's stored matrix rather than from the live camera, so the quads
// face the way their pictures were rendered even when a small turn caused no redraw. Only the
// position is live. The two angle factors travel in the spare w components. Without a usable
// imposter the old properties stay as they are.
void TerrainTreeRenderer::SetBillboardCameraProperties(Camera& camera)
{
    if (m_Imposter == nullptr || !m_Imposter->IsAvailable())
        return;
    float angleFactor = 0.0f, squashFactor = 0.0f;
    m_Imposter->GetAngleFactors(angleFactor, squashFactor);
    const Matrix4x4f& m = m_Imposter->GetCameraMatrix();
    const Vector3f right = m.GetAxisX(), up = m.GetAxisY(), front = m.GetAxisZ();
    const Vector3f position = camera.GetGameObject().QueryTransform()->GetPosition();
    m_Properties.Clear();
    const float r[4] = {right.x, right.y, right.z, 0.0f};
    const float u[4] = {up.x, up.y, up.z, squashFactor};
    const float f[4] = {front.x, front.y, front.z, 0.0f};
    const float p[4] = {position.x, position.y, position.z, angleFactor};
    const float d[4] = {m_Distances.treeDistanceSqr, 0.0f, 0.0f, 0.0f};
    m_Properties.AddVector(BillboardNamesOf().right, r);
    m_Properties.AddVector(BillboardNamesOf().up, u);
    m_Properties.AddVector(BillboardNamesOf().front, f);
    m_Properties.AddVector(BillboardNamesOf().position, p);
    m_Properties.AddVector(BillboardNamesOf().distances, d);
}

// Draws with an identity matrix, so the vertex positions are used unchanged. The camera properties
// must be set beforehand, since the renderer receives m_Properties here. The new renderer is
// handed to the camera's list and not kept.
void TerrainTreeRenderer::DrawBillboardMesh(Mesh& mesh, int layer, Camera& camera)
{
    if (m_BillboardMaterial == nullptr)
        return;
    Matrix4x4f identity;
    identity.SetIdentity();
    auto* renderer = new TreeMeshIntermediateRenderer();
    renderer->Initialize(identity, &mesh, mesh.GetBounds(), PPtr<Material>(m_BillboardMaterial), layer, true, true, 0);
    renderer->SetPropertyBlock(m_Properties);
    camera.GetIntermediateRenderers().Add(renderer, renderer->GetLayer());
}

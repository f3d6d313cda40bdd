/*
 * Sorts a terrain's trees by distance for one camera and frame, then sets the near ones up as
 * wind-bent meshes and draws the far ones as imposter billboards. The constructor and Rebuild
 * split the instances into a tree of leaves and make renderers for the prototype meshes. Render
 * works out the frame's distances, and CullNode then walks the leaves and sends trees to
 * m_MeshTrees, to a distance-sorted list or to a leaf's cached billboard mesh. Trees are passed
 * around as indices into the database's instance list, which also index m_Ranges, so a change to
 * that list needs a Rebuild. AppendMeshTreeRenderers hands out what the last Render chose and so
 * has to follow it.
 */
#include "terrain/TerrainTreeRenderer.h"

#include <algorithm>
#include <cmath>

#include "core/ClassRegistry.h"
#include "core/GameObject.h"
#include "core/Transform.h"
#include "foundation/PerlinNoise.h"
#include "foundation/math/Frustum.h"
#include "foundation/math/Intersection.h"
#include "foundation/math/Plane.h"
#include "foundation/math/Quaternion.h"
#include "gfx/device/GfxDevice.h"
#include "gfx/material/ColorSpace.h"
#include "gfx/material/Material.h"
#include "gfx/material/PropertySheet.h"
#include "gfx/shader/FastPropertyName.h"
#include "gfx/shader/PropertyLookup.h"
#include "gfx/shader/ScriptMapper.h"
#include "textures/RenderTexture.h"
#include "player/GameObjectUtility.h"
#include "player/TimeManager.h"
#include "render/camera/Camera.h"
#include "render/lights/Light.h"
#include "render/lights/RenderSettings.h"
#include "render/mesh/Mesh.h"
#include "terrain/TerrainData.h"
#include "terrain/TerrainLog.h"
#include "terrain/TreeImposter.h"
#include "terrain/TreeWind.h"

namespace
{
struct TreePropertyNames
{
    FastPropertyName bend{"_TerrainEngineBendTree"};
    FastPropertyName color{"_Color"};
    FastPropertyName cutoff{"_Cutoff"};
    FastPropertyName scale{"_Scale"};
    FastPropertyName squashPlane{"_SquashPlaneNormal"};
    FastPropertyName squashAmount{"_SquashAmount"};
    FastPropertyName wind{"_Wind"};
    FastPropertyName mainTex{"_MainTex"};
    FastPropertyName lightDirections[4] = {FastPropertyName("_TerrainTreeLightDirections0"),
                                           FastPropertyName("_TerrainTreeLightDirections1"),
                                           FastPropertyName("_TerrainTreeLightDirections2"),
                                           FastPropertyName("_TerrainTreeLightDirections3")};
    FastPropertyName lightColors[4] = {FastPropertyName("_TerrainTreeLightColors0"),
                                       FastPropertyName("_TerrainTreeLightColors1"),
                                       FastPropertyName("_TerrainTreeLightColors2"),
                                       FastPropertyName("_TerrainTreeLightColors3")};
};

// The names are built on the first call rather than during static initialisation, so nothing
// depends on the order in which globals are constructed.
const TreePropertyNames& TreeNames()
{
    static const TreePropertyNames names;
    return names;
}

Shader* FindTerrainShader(const char* name)
{
    ScriptMapper* mapper = GetScriptMapperPtr();
    return mapper != nullptr ? mapper->FindShader(name) : nullptr;
}

// Squared horizontal distance from a point to the box's footprint, 0 when the point is above,
// below or inside it. With centre x 10, extent 4 and p.x 20 the gap is 6; if z lies within the
// footprint the result is 36. Height is ignored, matching the per-tree distances computed in
// Render.
float SqrDistanceXZ(const Vector3f& p, const AABB& box)
{
    const float dx = std::max(std::fabs(p.x - box.m_Center.x) - box.m_Extent.x, 0.0f);
    const float dz = std::max(std::fabs(p.z - box.m_Center.z) - box.m_Extent.z, 0.0f);
    return dx * dx + dz * dz;
}

// Two opposite corners are enough because both boxes are axis-aligned.
void EncapsulateBox(AABB& into, const AABB& box)
{
    into.Encapsulate(box.GetMin());
    into.Encapsulate(box.GetMax());
}
}  // namespace

void TreeMeshIntermediateRenderer::SetLayerAndShadows(int layer, bool shadows)
{
    m_Layer = layer < 32 ? layer : 0;
    m_CastShadows = shadows;
    m_ReceiveShadows = shadows;
}

// The block is allocated on the first call and assigned into afterwards, so the caller may clear
// and refill its own block straight away, as ApplyMeshTreeProperties does.
void TreeMeshIntermediateRenderer::SetPropertyBlock(const RendererPropertyBlock& block)
{
    if (m_CustomProperties == nullptr)
        m_CustomProperties = new RendererPropertyBlock();
    *m_CustomProperties = block;
    // Has to follow the assignment, or the hash would describe the previous contents.
    UpdatePropertyBlockHash();
}

// With a billboard distance of 50, a tree distance of 200 and a cross-fade of 20, meshes are full
// up to 50, squash until 70 (fadeEndSqr 4900), and billboards go on to 200 (treeDistanceSqr
// 40000). Without a usable imposter all three limits become 50 and the fade 0, so no tree inside
// the limit can be past the fade end.
TreeDistances TreeDistances::Compute(bool imposterCanRender, float billboardDistance, float treeDistance,
                                     float crossFadeLength)
{
    float start, fade;
    if (!imposterCanRender)
    {
        treeDistance = billboardDistance;
        start = billboardDistance;
        fade = 0.0f;
    }
    else
    {
        start = std::min(billboardDistance, treeDistance);
        // The fade is cut so that it never runs past the tree distance, and a negative length
        // counts as none.
        fade = crossFadeLength < 0.0f ? 0.0f : std::min(crossFadeLength, treeDistance - start);
    }
    TreeDistances d;
    d.treeDistanceSqr = treeDistance * treeDistance;
    d.billboardStartSqr = start * start;
    d.crossFadeLength = fade;
    d.fadeEndSqr = (start + fade) * (start + fade);
    d.billboardStart = start;
    return d;
}

float TreeDistances::Fade(float q) const
{
    // Avoids dividing by a zero length. Trees then keep their full shape right up to the switch.
    if (std::fabs(crossFadeLength) < 1e-6f)
        return 1.0f;
    // For a start of 50 and a length of 20, a tree at distance 55 gives s = 0.75 and a fade of
    // about 0.84; at 60 both are 0.5. The clamp yields exactly 1 before the start, which the
    // shadow test in ApplyMeshTreeProperties relies on.
    const float s = std::min(std::max((billboardStart + crossFadeLength - std::sqrt(q)) / crossFadeLength, 0.0f), 1.0f);
    return 3.0f * s * s - 2.0f * s * s * s;
}

TerrainTreeRenderer::TerrainTreeRenderer(TreeDatabase& database, const Vector3f& position, int lightmapIndex)
    : m_LightmapIndex(lightmapIndex), m_CullEntries(kMemDynamicArray), m_Bounds(kMemDynamicArray)
{
    const std::vector<TreePrototypeData>& prototypes = database.GetPrototypeData();
    const bool anyMaterial = std::any_of(prototypes.begin(), prototypes.end(),
                                         [](const TreePrototypeData& p) { return !p.meshMaterials.empty(); });
    // Leaves m_Database and the other pointers null. Render and Rebuild test for that and do
    // nothing, so the object stays usable but draws no trees.
    if (prototypes.empty() || !anyMaterial || database.m_Owner == nullptr)
        return;
    m_Database = &database;
    m_TerrainSize = database.m_Owner->GetHeightmap().GetSize();
    m_Position = position;
    // Remembered so that ReplaceImposterIfNeeded can tell when render texture support has changed
    // since the imposter was made.
    m_ImposterMadeWithRenderTextures = RenderTexture::IsEnabled();
    m_Imposter.reset(new TreeImposter(database));
    Shader* shader = FindTerrainShader("Hidden/TerrainEngine/BillboardTree");
    if (shader == nullptr)
    {
        TerrainLog(kLogModeError, nullptr,
                   "Unable to find shaders used for the terrain engine. Please include Nature/Terrain/Diffuse shader "
                   "in Graphics settings.");
        shader = FindTerrainShader("Diffuse");
    }
    m_BillboardMaterial = Material::CreateMaterial(shader, 13);
    if (m_BillboardMaterial != nullptr && m_BillboardMaterial->HasProperty(TreeNames().mainTex))
        m_BillboardMaterial->SetTexture(TreeNames().mainTex, m_Imposter->GetTexture());
    if (!database.m_TreeInstances.empty())
    {
        BuildPartition();
        CreateMeshTreeRenderers();
    }
}

// The partition nodes, far meshes and renderers hold or are raw pointers that this object owns.
// Node meshes go first, because m_Root frees only the nodes when it is destroyed, not the meshes
// they point to.
TerrainTreeRenderer::~TerrainTreeRenderer()
{
    DeleteNodeMeshes(m_Root.get());
    for (Mesh* mesh : m_FarMeshes)
        DestroyObjectImmediate(mesh);
    if (m_BillboardMaterial != nullptr)
        DestroyObjectImmediate(m_BillboardMaterial);
    DestroyMeshTreeRenderers();
}

// Instance positions are fractions of the terrain size: x 0.25 on a terrain 1000 wide lies 250
// from the terrain's origin.
Vector3f TerrainTreeRenderer::TreeBase(const TreeInstance& tree) const
{
    return Vector3f(m_Position.x + m_TerrainSize.x * tree.position.x, m_Position.y + m_TerrainSize.y * tree.position.y,
                    m_Position.z + m_TerrainSize.z * tree.position.z);
}

// World box of one tree, scaled about its base. The absolute values keep the extents non-negative
// when a scale is negative. The prototype index is not checked here, so callers pass only trees
// that BuildPartition accepted.
AABB TerrainTreeRenderer::TreeBox(const TreeInstance& tree) const
{
    const AABB& local = m_Database->m_PrototypeData[(size_t)tree.index].bounds;
    const float w = tree.widthScale, h = tree.heightScale;
    const Vector3f base = TreeBase(tree);
    return AABB(base + Vector3f(w * local.m_Center.x, h * local.m_Center.y, w * local.m_Center.z),
                Vector3f(std::fabs(w * local.m_Extent.x), std::fabs(h * local.m_Extent.y), std::fabs(w * local.m_Extent.z)));
}

void TerrainTreeRenderer::BuildPartition()
{
    m_Root.reset(new TreePartitionNode());
    const std::vector<TreeInstance>& instances = m_Database->m_TreeInstances;
    const int prototypeCount = (int)m_Database->m_PrototypeData.size();
    // A tree whose prototype index is out of range (negative included) is left out.
    for (int i = 0; i < (int)instances.size(); ++i)
        if (instances[(size_t)i].index >= 0 && instances[(size_t)i].index < prototypeCount)
            m_Root->trees.push_back(i);
    // A null root makes Render return at once, and Split needs at least one tree to seed its
    // boxes.
    if (m_Root->trees.empty())
    {
        m_Root.reset();
        return;
    }
    Split(*m_Root);
}

// Computes the node's bounds, then divides its trees at the middle of their longer horizontal axis
// until a node has at most kLeafLimit trees or cannot be divided. The node's list must not be
// empty.
void TerrainTreeRenderer::Split(TreePartitionNode& node)
{
    const std::vector<TreeInstance>& instances = m_Database->m_TreeInstances;
    // Seeded with a real tree position, so that the box does not stretch to include the world
    // origin.
    node.bounds = AABB(TreeBase(instances[(size_t)node.trees[0]]), Vector3f(0, 0, 0));
    for (int t : node.trees)
        EncapsulateBox(node.bounds, TreeBox(instances[(size_t)t]));
    if ((int)node.trees.size() <= kLeafLimit)
        return;
    // The cut is chosen from the base positions and not from the full boxes, so wide crowns do not
    // shift it.
    AABB positions(TreeBase(instances[(size_t)node.trees[0]]), Vector3f(0, 0, 0));
    for (int t : node.trees)
        positions.Encapsulate(TreeBase(instances[(size_t)t]));
    // Trees standing on the same spot cannot be separated, so such a leaf may hold more than
    // kLeafLimit trees.
    if (positions.m_Extent.x < 1e-6f && positions.m_Extent.z < 1e-6f)
        return;
    // If the bases span x 0 to 100 and z 0 to 40, the plane is x = 50 with d = -50. A tree at x 70
    // gives 20 and goes to child 0; one at x 50 or less goes to child 1. CullNode depends on child
    // 0 being the positive side.
    node.normal = positions.m_Extent.x > positions.m_Extent.z ? Vector3f(1, 0, 0) : Vector3f(0, 0, 1);
    node.d = -Dot(node.normal, positions.m_Center);
    std::vector<int> positive, other;
    for (int t : node.trees)
        (Dot(node.normal, TreeBase(instances[(size_t)t])) + node.d > 0.0f ? positive : other).push_back(t);
    // Rounding can leave one side empty when the positions almost coincide. Stopping here prevents
    // recursion on an unchanged list.
    if (positive.empty() || other.empty())
        return;
    node.children[0].reset(new TreePartitionNode());
    node.children[1].reset(new TreePartitionNode());
    node.children[0]->trees.swap(positive);
    node.children[1]->trees.swap(other);
    node.trees.clear();
    node.trees.shrink_to_fit();
    Split(*node.children[0]);
    Split(*node.children[1]);
}

// Makes one renderer per tree and submesh. m_Renderers, m_CullEntries and m_Bounds grow in step,
// so a tree's single Range addresses all three.
void TerrainTreeRenderer::CreateMeshTreeRenderers()
{
    const std::vector<TreeInstance>& instances = m_Database->m_TreeInstances;
    const int prototypeCount = (int)m_Database->m_PrototypeData.size();
    for (const TreeInstance& tree : instances)
    {
        Range range{-1, 0};
        Mesh* mesh = nullptr;
        const TreePrototypeData* prototype = nullptr;
        if (tree.index >= 0 && tree.index < prototypeCount)
        {
            prototype = &m_Database->m_PrototypeData[(size_t)tree.index];
            mesh = prototype->mesh.Dereference();
        }
        // A tree without a usable mesh still gets a Range, with first at -1. Without it, the
        // ranges of all later trees would no longer line up with their instance indices.
        if (mesh == nullptr)
        {
            m_Ranges.push_back(range);
            continue;
        }
        Matrix4x4f matrix;
        // The matrix only moves the mesh to the tree's base. Width and height scale reach the
        // shader as the _Scale property, so the bounds below have to include them.
        matrix.SetTranslate(TreeBase(tree));
        // A submesh without a material, or a material without a submesh, gets no renderer.
        const int n = std::min((int)prototype->meshMaterials.size(), mesh->GetSubMeshCount());
        range = Range{(int)m_Renderers.size(), n};
        const AABB& b = mesh->GetBounds();
        const float w = tree.widthScale, h = tree.heightScale;
        // Raising the centre keeps the bottom of the box in place while the height grows. A mesh
        // from 0 to 10 (centre 5, extent 5) with a height scale of 2 gets centre 10 and extent 10,
        // which is 0 to 20.
        const AABB local(Vector3f(b.m_Center.x, b.m_Center.y + b.m_Extent.y * (h - 1.0f), b.m_Center.z),
                         Vector3f(std::fabs(w * b.m_Extent.x), std::fabs(h * b.m_Extent.y), std::fabs(w * b.m_Extent.z)));
        for (int j = 0; j < n; ++j)
        {
            auto* renderer = new TreeMeshIntermediateRenderer();
            renderer->Initialize(matrix, mesh, local, prototype->meshMaterials[(size_t)j], 0, false, false, j);
            m_Renderers.push_back(renderer);
            SceneNode node;
            node.renderer = renderer;
            // Only a starting value: ApplyMeshTreeProperties writes the terrain's layer before the
            // entry is handed to the camera.
            node.layer = 0;
            m_CullEntries.push_back(node);
            m_Bounds.push_back(renderer->GetWorldAABB());
        }
        m_Ranges.push_back(range);
    }
}

// The cull entries point at the deleted renderers and m_MeshTrees indexes the cleared ranges, so
// all of these lists have to be emptied together.
void TerrainTreeRenderer::DestroyMeshTreeRenderers()
{
    for (TreeMeshIntermediateRenderer* renderer : m_Renderers)
        delete renderer;
    m_Renderers.clear();
    m_CullEntries.clear();
    m_Bounds.clear();
    m_Ranges.clear();
    m_MeshTrees.clear();
}

// Nodes stay alive with a null mesh and state 0; freeing them is left to m_Root.
void TerrainTreeRenderer::DeleteNodeMeshes(TreePartitionNode* node)
{
    if (node == nullptr)
        return;
    if (node->billboardMesh != nullptr)
        DestroyObjectImmediate(node->billboardMesh);
    node->billboardMesh = nullptr;
    node->meshState = 0;
    DeleteNodeMeshes(node->children[0].get());
    DeleteNodeMeshes(node->children[1].get());
}

// The order matters: node meshes are destroyed while the nodes can still be reached, and
// m_NodeBillboards is emptied because it points into the freed nodes. The far billboard meshes are
// kept, since Render refills them whenever it uses them. After this call no mesh trees are listed
// until the next Render.
void TerrainTreeRenderer::Rebuild()
{
    if (m_Database == nullptr)
        return;
    DeleteNodeMeshes(m_Root.get());
    m_Root.reset();
    m_NodeBillboards.clear();
    DestroyMeshTreeRenderers();
    if (!m_Database->m_TreeInstances.empty())
        BuildPartition();
    CreateMeshTreeRenderers();
}

// Entries and bounds are appended in pairs, so position i in one list belongs to position i in the
// other as long as both had equal length before.
void TerrainTreeRenderer::AppendMeshTreeRenderers(dynamic_array<SceneNode>& cullList, dynamic_array<AABB>& boundsList) const
{
    for (int t : m_MeshTrees)
    {
        const Range& range = m_Ranges[(size_t)t];
        if (range.first == -1 || range.count <= 0)
            continue;
        for (int i = range.first; i < range.first + range.count; ++i)
        {
            cullList.push_back(m_CullEntries[(size_t)i]);
            boundsList.push_back(m_Bounds[(size_t)i]);
        }
    }
}

// The billboard material refers to the old imposter's texture, so it is pointed at the new one as
// soon as the imposter is replaced.
void TerrainTreeRenderer::ReplaceImposterIfNeeded()
{
    const bool enabled = RenderTexture::IsEnabled();
    if (enabled == m_ImposterMadeWithRenderTextures)
        return;
    m_ImposterMadeWithRenderTextures = enabled;
    m_Imposter.reset(new TreeImposter(*m_Database));
    if (m_BillboardMaterial != nullptr)
        m_BillboardMaterial->SetTexture(TreeNames().mainTex, m_Imposter->GetTexture());
}

// Walks the partition and decides how its trees are shown this frame. It relies on m_Distances,
// m_FrustumPlanes and the instances' temporaryDistance, which Render sets beforehand.
void TerrainTreeRenderer::CullNode(TreePartitionNode* node, const Vector3f& c, std::vector<int>& farTrees)
{
    if (node == nullptr)
        return;
    // Measured to the nearest point of the box, so if that is too far away, the whole subtree is.
    const float d2 = SqrDistanceXZ(c, node->bounds);
    if (d2 > m_Distances.treeDistanceSqr)
        return;
    if (!IntersectAABBFrustum(node->bounds, m_FrustumPlanes))
    {
        // Outside the view the trees still go to the camera as meshes: it culls them itself and
        // they may cast shadows into the view.
        m_MeshTrees.insert(m_MeshTrees.end(), node->trees.begin(), node->trees.end());
        return;
    }
    if (!node->IsLeaf())
    {
        // The child across the plane from the camera is visited first, so leaves are reached from
        // the far side to the near side. A camera on the positive side therefore starts with child
        // 1.
        const bool positiveSide = Dot(node->normal, c) + node->d > 0.0f;
        CullNode(node->children[positiveSide ? 1 : 0].get(), c, farTrees);
        CullNode(node->children[positiveSide ? 0 : 1].get(), c, farTrees);
        return;
    }
    // The nearest point of the leaf is already past the fade end, so none of its trees needs a
    // mesh and one cached billboard mesh covers them all.
    if (d2 > m_Distances.fadeEndSqr && m_Imposter != nullptr && m_Imposter->IsAvailable())
    {
        const int sector = ComputeSector(c, node->bounds);
        UseNodeBillboardMesh(*node);
        node->currentSector = sector;
        // The draw order depends only on the sector, so the indices are rewritten when the camera
        // enters another sector and otherwise left as they are.
        if (sector != node->lastSector)
        {
            node->lastSector = sector;
            const std::vector<int> order = SortForSector(m_Database->m_TreeInstances, node->trees, sector);
            std::vector<UInt16> indices;
            indices.reserve(order.size() * 6);
            for (int k : order)
            {
                // k is a position in the leaf's list, not an instance index, and each tree owns
                // four consecutive vertices. For k = 3 the quad is 12, 13, 14 and 14, 13, 15.
                const UInt16 v = (UInt16)(4 * k);
                const UInt16 quad[6] = {v, (UInt16)(v + 1), (UInt16)(v + 2), (UInt16)(v + 2), (UInt16)(v + 1),
                                        (UInt16)(v + 3)};
                indices.insert(indices.end(), quad, quad + 6);
            }
            node->billboardMesh->SetIndicesWithOptions(indices.data(), indices.size(), 0, kPrimitiveTriangles, 17);
        }
        return;
    }
    const std::vector<TreeInstance>& instances = m_Database->m_TreeInstances;
    for (int t : node->trees)
    {
        const float q = instances[(size_t)t].temporaryDistance;
        // Written as a negated test so that a NaN distance is dropped as well, along with trees
        // exactly at the limit.
        if (!(q < m_Distances.treeDistanceSqr))
            continue;
        // A billboard needs a tree past the fade end, a usable imposter and the tree's own box in
        // view. A distant tree outside the view but in a visible leaf therefore goes to the mesh
        // list, where its fade is 0.
        if (q > m_Distances.fadeEndSqr && m_Imposter != nullptr && m_Imposter->IsAvailable() &&
            IntersectAABBFrustum(TreeBox(instances[(size_t)t]), m_FrustumPlanes))
            farTrees.push_back(t);
        else
            m_MeshTrees.push_back(t);
    }
}

void TerrainTreeRenderer::SetTreeLights(const std::vector<Light*>& lights)
{
    Glimmer::PropertySheet* global = Glimmer::GetGlobalPropertySheet();
    if (global == nullptr)
        return;
    const int count = std::min<int>(4, (int)lights.size());
    const bool linear = IsActiveColorSpaceLinear();
    for (int i = 0; i < count; ++i)
    {
        Light& light = *lights[(size_t)i];
        // The fallback for a light without a transform equals the direction of an unrotated light.
        Vector3f toLight(0.0f, 0.0f, -1.0f);
        if (Transform* transform = light.GetGameObject().QueryTransform())
            toLight = -transform->TransformDirection(Vector3f(0.0f, 0.0f, 1.0f));
        global->SetVectorXYZW(TreeNames().lightDirections[i], toLight.x, toLight.y, toLight.z, 0.0f);
        const float intensity = light.GetIntensity();
        const ColorRGBAf& c = light.GetColor();
        // Intensity is applied before the conversion to linear space. Since the conversion is not
        // linear, the order changes the result: 0.5 at intensity 2 becomes 1.0 this way, but only
        // about 0.43 if converted first.
        ColorRGBAf color(c.r * intensity, c.g * intensity, c.b * intensity, c.a * intensity);
        if (linear)
            color = GammaToLinearSpace(color);
        global->SetVectorXYZW(TreeNames().lightColors[i], color.r, color.g, color.b, color.a);
    }
    // Directions of unused slots keep what they had; their colours go black.
    for (int i = count; i < 4; ++i)
        global->SetVectorXYZW(TreeNames().lightColors[i], 0.0f, 0.0f, 0.0f, 0.0f);
}

void TerrainTreeRenderer::Render(Camera& camera, const std::vector<Light*>& lights, float billboardDistance,
                                 float treeDistance, float crossFadeLength, int layer)
{
    if (m_Root == nullptr || m_Database == nullptr)
        return;
    m_Layer = layer;
    // Must come before the availability check, so that the distances are based on the imposter
    // that will be drawn.
    ReplaceImposterIfNeeded();
    const bool imposterRenders = m_Imposter != nullptr && m_Imposter->IsAvailable();
    m_Distances = TreeDistances::Compute(imposterRenders, billboardDistance, treeDistance, crossFadeLength);

    Transform* transform = camera.GetGameObject().QueryTransform();
    const Vector3f c = transform->GetPosition();
    const Vector3f forward = transform->TransformDirection(Vector3f(0.0f, 0.0f, 1.0f));
    ExtractProjectionPlanes(camera.GetWorldToClipMatrix(), m_FrustumPlanes);

    // Last frame's leaf meshes are marked unused for now. Those still at -1 after CullNode are
    // destroyed by ReleaseUnusedNodeMeshes, while a leaf that is used again keeps its mesh.
    for (TreePartitionNode* node : m_NodeBillboards)
        if (node->meshState == 1)
            node->meshState = -1;
    m_NodeBillboards.clear();
    m_MeshTrees.clear();

    // The distances are stored in the database's own instances, so they are valid for this camera
    // only until another renderer of the same database runs. Everything that reads them here does
    // so within this call. Like the box test, they ignore height.
    std::vector<TreeInstance>& instances = m_Database->m_TreeInstances;
    for (TreeInstance& tree : instances)
    {
        const Vector3f base = TreeBase(tree);
        const float dx = base.x - c.x, dz = base.z - c.z;
        tree.temporaryDistance = dx * dx + dz * dz;
    }
    std::vector<int> farTrees;
    CullNode(m_Root.get(), c, farTrees);
    ReleaseUnusedNodeMeshes(m_Root.get());
    // Farthest first, so that nearer billboards are drawn over those behind them. The stable sort
    // keeps the CullNode order for equal distances.
    std::stable_sort(farTrees.begin(), farTrees.end(), [&](int a, int b) {
        return instances[(size_t)a].temporaryDistance > instances[(size_t)b].temporaryDistance;
    });

    SetTreeLights(lights);

    if (GfxDevice* device = GetGfxDevicePointer())
        if (const RenderSettings* settings = GetRenderSettingsPtr())
        {
            const ColorRGBAf& ambient = settings->GetAmbientLight();
            device->SetAmbient(ColorRGBAf(ambient.r * 0.5f, ambient.g * 0.5f, ambient.b * 0.5f, ambient.a * 0.5f));
        }

    if (imposterRenders)
        m_Imposter->UpdateImposters(camera);

    SetBillboardCameraProperties(camera);
    for (TreePartitionNode* node : m_NodeBillboards)
        if (node->billboardMesh != nullptr)
            DrawBillboardMesh(*node->billboardMesh, layer, camera);
    m_FarBillboardCount = (int)farTrees.size();
    if (imposterRenders && !farTrees.empty())
    {
        // Rounds up: 20000 far trees need two meshes, with 16384 and 3616 trees. The full one has
        // 65536 vertices, exactly what 16-bit indices can address.
        const int meshes = (m_FarBillboardCount + kMaxTreesPerBillboardMesh - 1) / kMaxTreesPerBillboardMesh;
        // The pool only grows. Its meshes are refilled in later frames and destroyed with the
        // renderer.
        while ((int)m_FarMeshes.size() < meshes)
        {
            Mesh* mesh = NewBillboardMesh();
            mesh->MarkDynamic();
            m_FarMeshes.push_back(mesh);
        }
        for (int m = 0; m < meshes; ++m)
        {
            const int first = m * kMaxTreesPerBillboardMesh;
            const int count = std::min(kMaxTreesPerBillboardMesh, m_FarBillboardCount - first);
            // The chunks follow the sorted list, so mesh 0 holds the farthest trees and drawing in
            // index order keeps the order from back to front.
            FillBillboardMesh(*m_FarMeshes[(size_t)m], farTrees.data() + first, count, true);
            DrawBillboardMesh(*m_FarMeshes[(size_t)m], layer, camera);
        }
    }

    const TimeManager* time = GetTimeManagerPtr();
    // Runs after CullNode, because it sets up exactly the trees in m_MeshTrees; their renderers
    // keep these values until a later Render updates them.
    ApplyMeshTreeProperties(forward, time != nullptr ? (float)time->GetTimeSinceLevelLoad() : 0.0f);
}

void TerrainTreeRenderer::ReleaseUnusedNodeMeshes(TreePartitionNode* node)
{
    if (node == nullptr)
        return;
    if (node->meshState == -1)
    {
        if (node->billboardMesh != nullptr)
            DestroyObjectImmediate(node->billboardMesh);
        node->billboardMesh = nullptr;
        node->meshState = 0;
    }
    ReleaseUnusedNodeMeshes(node->children[0].get());
    ReleaseUnusedNodeMeshes(node->children[1].get());
}

// Writes this frame's shader properties, layer and shadow flags to every renderer of the chosen
// mesh trees. The prototype's colors and cutoffFactors are indexed by submesh, so they need at
// least as many entries as the tree's range.
void TerrainTreeRenderer::ApplyMeshTreeProperties(const Vector3f& cameraForward, float time)
{
    const std::vector<TreeInstance>& instances = m_Database->m_TreeInstances;
    const bool imposterRenders = m_Imposter != nullptr && m_Imposter->IsAvailable();
    float angleFactor = 0.0f, squashFactor = 1.0f;
    if (imposterRenders)
        m_Imposter->GetAngleFactors(angleFactor, squashFactor);
    else
        squashFactor = 1.0f;
    for (int t : m_MeshTrees)
    {
        const Range& range = m_Ranges[(size_t)t];
        if (range.first == -1 || range.count <= 0)
            continue;
        const TreeInstance& tree = instances[(size_t)t];
        const TreePrototypeData& prototype = m_Database->m_PrototypeData[(size_t)tree.index];
        // The range was made when the mesh existed; the mesh may have been destroyed since.
        if (prototype.mesh.Dereference() == nullptr)
            continue;
        const TreeMeshValues values =
            ComputeMeshTreeValues(tree, prototype, m_Distances.Fade(tree.temporaryDistance), TreeBase(tree), time);
        for (int j = 0; j < range.count; ++j)
        {
            TreeMeshIntermediateRenderer* renderer = m_Renderers[(size_t)(range.first + j)];
            // One block serves all the renderers in turn. That works because SetPropertyBlock
            // copies it.
            m_Properties.Clear();
            m_Properties.AddMatrix(TreeNames().bend, values.bend.GetPtr());
            const ColorRGBAf& pc = prototype.colors[(size_t)j];
            m_Properties.AddColor(TreeNames().color, ColorRGBAf(pc.r * values.color.r, pc.g * values.color.g,
                                                            pc.b * values.color.b, pc.a * values.color.a));
            m_Properties.AddFloat(TreeNames().cutoff, 0.5f / prototype.cutoffFactors[(size_t)j]);
            const float scale[4] = {tree.widthScale, tree.heightScale, tree.widthScale, 1.0f};
            m_Properties.AddVector(TreeNames().scale, scale);
            // The fourth component is half the tree's scaled billboard width: a width of 4 at
            // scale 1.5 and squash factor 1 gives 3.
            const float plane[4] = {cameraForward.x, cameraForward.y, cameraForward.z,
                                    0.5f * prototype.billboardWidth * tree.widthScale * squashFactor};
            m_Properties.AddVector(TreeNames().squashPlane, plane);
            m_Properties.AddFloat(TreeNames().squashAmount, values.squash);
            const float wind[4] = {values.wind.x, values.wind.y, values.wind.z, values.wind.w};
            m_Properties.AddVector(TreeNames().wind, wind);
            // Shadows are on only at full fade, so a tree loses them as soon as it begins to
            // flatten.
            renderer->SetLayerAndShadows(m_Layer, values.fade >= 1.0f);
            // The cull entry carries its own copy of the layer, so it is updated along with the
            // renderer.
            m_CullEntries[(size_t)(range.first + j)].layer = m_Layer;
            renderer->SetLightmapIndexInt(m_LightmapIndex != -1 ? 254 : -1);
            renderer->SetPropertyBlock(m_Properties);
        }
    }
}

TreeMeshValues ComputeMeshTreeValues(const TreeInstance& tree, const TreePrototypeData& prototype, float fade,
                                     const Vector3f& base, float time)
{
    TreeMeshValues v;
    v.fade = fade;
    // Runs from 1 for a full tree down to 0.04 at the fade end, with 0.52 at half fade, so the
    // mesh becomes thin but never completely flat.
    v.squash = fade + (1.0f - fade) * 0.04f;
    const AABB& b = prototype.bounds;
    const float w = tree.widthScale, h = tree.heightScale;
    const AABB box(base, Vector3f(w * b.m_Extent.x, h * b.m_Extent.y, w * b.m_Extent.z));
    v.wind = ComputeWindAtBounds(box);
    float speed = std::sqrt(v.wind.x * v.wind.x + v.wind.z * v.wind.z);
    Vector3f axis(1.0f, 0.0f, 0.0f);
    // The axis is horizontal and at right angles to the wind, so the treetop leans downwind: wind
    // along +x gives the axis (0, 0, -1). In nearly still air the division is skipped and the zero
    // speed makes the bend an identity rotation.
    if (speed > 1e-5f)
        axis = Vector3f(v.wind.z / speed, 0.0f, -v.wind.x / speed);
    else
        speed = 0.0f;
    constexpr float kDegToRad = 3.1415927f / 180.0f;
    // Seven degrees per unit of bend factor and horizontal wind speed at full fade. The fade
    // brings it down to 0, so a tree stands upright by the time a billboard replaces it.
    const float angle = fade * prototype.bendFactor * 7.0f * kDegToRad * speed;
    const float s = std::sin(angle * 0.5f);
    const Quaternionf q1(axis.x * s, axis.y * s, axis.z * s, std::cos(angle * 0.5f));
    // The sway scales with the turbulence: without any, it is no rotation (and no noise is taken).
    const float k = fade * prototype.bendFactor * kDegToRad * v.wind.w;
    Quaternionf q2 = Quaternionf::identity();
    if (k != 0.0f)
    {
        // The base position feeds the noise, so trees at different places sway out of step, while
        // time moves the sample along.
        const float nx = PerlinNoise2D(base.x * 0.22f - time * 4.7f, base.x * 9.005f);
        const float nz = PerlinNoise2D(base.z * 0.22f - time * 4.3f, base.z * 9.005f);
        // A noise value of -0.69 gives no sway. One of 0.793 gives the full amount, which for k of
        // one degree is 0.7 degrees about x and 0.5 about z.
        q2 = EulerToQuaternion(Vector3f((nx + 0.69f) / 1.483f * 0.7f * k, 0.0f, (nz + 0.69f) / 1.483f * 0.5f * k));
    }
    // The sway is applied first and the wind bend on top. With no translation, the tree turns
    // about its mesh origin, which stands at the tree's base.
    v.bend.SetTR(Vector3f(0.0f, 0.0f, 0.0f), q1 * q2);
    // Integer product of two bytes in which 255 leaves the other unchanged: 200 with 255 stays
    // 200, with 127 it becomes 100, and with 0 it becomes 0. Adding 1 to the light value makes the
    // shift by 8 exact at the top end.
    auto channel = [](uint8_t c, uint8_t l) { return (float)(((int)c * ((int)l + 1)) >> 8) / 255.0f; };
    v.color = ColorRGBAf(channel(tree.color.r, tree.lightmapColor.r), channel(tree.color.g, tree.lightmapColor.g),
                         channel(tree.color.b, tree.lightmapColor.b), channel(tree.color.a, tree.lightmapColor.a));
    return v;
}

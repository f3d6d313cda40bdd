#include "terrain/DetailRenderer.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

#include "core/GameManager.h"
#include "core/GameObject.h"
#include "core/Transform.h"
#include "foundation/Hash.h"
#include "foundation/Log.h"
#include "foundation/math/Frustum.h"
#include "foundation/math/Intersection.h"
#include "foundation/math/Matrix4x4.h"
#include "gfx/material/Material.h"
#include "gfx/shader/FastPropertyName.h"
#include "gfx/shader/ScriptMapper.h"
#include "gfx/shader/Shader.h"
#include "graphics/textures/Texture2D.h"
#include "player/TimeManager.h"
#include "render/camera/Camera.h"
#include "render/camera/RendererScene.h"
#include "render/mesh/Mesh.h"
#include "render/renderers/MeshIntermediateRenderer.h"
#include "terrain/TerrainData.h"

namespace
{
constexpr int kDetailHideFlags = 13;
constexpr float kCutoff = 0.375f;

const char* const kDetailShaderNames[TerrainDetailRenderer::kRenderModeCount] = {
    "Hidden/TerrainEngine/Details/BillboardWavingDoublePass", "Hidden/TerrainEngine/Details/Vertexlit",
    "Hidden/TerrainEngine/Details/WavingDoublePass"};

struct DetailPropertyNames
{
    FastPropertyName cutoff{"_Cutoff"};
    FastPropertyName mainTex{"_MainTex"};
    FastPropertyName maxDistanceSqr{"_maxDistanceSqr"};
    FastPropertyName cameraPosition{"_CameraPosition"};
    FastPropertyName waveAndDistance{"_WaveAndDistance"};
    FastPropertyName wavingTint{"_WavingTint"};
    FastPropertyName cameraRight{"_CameraRight"};
    FastPropertyName cameraUp{"_CameraUp"};
};

const DetailPropertyNames& Names()
{
    static const DetailPropertyNames names;
    return names;
}

FixedBlockPool* g_DetailPatchNodePool = nullptr;

Vector3f NormalizeOrZero(const Vector3f& v)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return length > 1e-5f ? v * (1.0f / length) : Vector3f(0.0f, 0.0f, 0.0f);
}

Shader* FindDetailShader(const char* name)
{
    ScriptMapper* mapper = GetScriptMapperPtr();
    return mapper != nullptr ? mapper->FindShader(name) : nullptr;
}

// The camera planes laid out by component, four planes a vector (the last two lanes hold a
// plane every box passes: all zero), with the normals' absolute values taken once per draw.
// InView gives what IntersectAABBFrustum gives: each lane does that test's operations in its
// order, and a box is out when any plane has it wholly behind.
struct ViewPlanes
{
    typedef float Lanes __attribute__((vector_size(16)));
    Lanes nx[2], ny[2], nz[2], d[2], ax[2], ay[2], az[2];

    void Set(const Plane* planes)
    {
        for (int g = 0; g < 2; ++g)
            for (int lane = 0; lane < 4; ++lane)
            {
                const int i = 4 * g + lane;
                const Plane p = i < 6 ? planes[i] : Plane();
                nx[g][lane] = p.normal.x;
                ny[g][lane] = p.normal.y;
                nz[g][lane] = p.normal.z;
                d[g][lane] = p.distance;
                ax[g][lane] = std::fabs(p.normal.x);
                ay[g][lane] = std::fabs(p.normal.y);
                az[g][lane] = std::fabs(p.normal.z);
            }
    }
    bool InView(const Vector3f& center, const Vector3f& extent) const
    {
        const Lanes cx = {center.x, center.x, center.x, center.x}, cy = {center.y, center.y, center.y, center.y},
                    cz = {center.z, center.z, center.z, center.z};
        const Lanes ex = {extent.x, extent.x, extent.x, extent.x}, ey = {extent.y, extent.y, extent.y, extent.y},
                    ez = {extent.z, extent.z, extent.z, extent.z};
        const Lanes zero = {0.0f, 0.0f, 0.0f, 0.0f};
        const Lanes r0 = nx[0] * cx + ny[0] * cy + nz[0] * cz + d[0] + ax[0] * ex + ay[0] * ey + az[0] * ez;
        const Lanes r1 = nx[1] * cx + ny[1] * cy + nz[1] * cz + d[1] + ax[1] * ex + ay[1] * ey + az[1] * ez;
        // Any lane of either group behind: one mask for all eight.
        typedef int Mask __attribute__((vector_size(16)));
        const Mask behind = (r0 < zero) | (r1 < zero);
#if defined(__SSE2__)
        return _mm_movemask_ps((__m128)behind) == 0;
#else
        return (behind[0] | behind[1] | behind[2] | behind[3]) == 0;
#endif
    }
};

// The patch index range [first, last] around centre c with reach r, clamped to the grid.
void ClampRange(double center, double reach, int patchCount, int& first, int& last)
{
    first = (int)std::max(center - reach, 0.0);
    last = (int)std::min(center + reach, (double)patchCount - 1.0);
}
// A cache entry's patch mesh, built the first time it is asked for (none without terrain data),
// and the entry marked used this frame.
void BuildAndMark(DetailPatchCacheEntry& entry, TerrainData* data, int x, int y, const Vector3f& terrainSize,
                  int renderMode, float density, int frame)
{
    if (!entry.initialized)
    {
        entry.mesh = data != nullptr ? data->GetDetailDatabase().CreatePatchMesh(x, y, terrainSize, renderMode, density)
                                     : nullptr;
        entry.empty = entry.mesh == nullptr;
        entry.x = x;
        entry.y = y;
        entry.initialized = true;
    }
    entry.lastUsedFrame = frame;
}
}  // namespace

// A patch's one-frame renderer. It borrows its mode's property block from the detail renderer
// instead of copying it; the block outlives its use (the camera lets go of its one-frame
// renderers after drawing them, and before the next draw for that camera). The detail renderer
// keeps it for reuse: the list hands it back when cleared, or destroys it when the detail renderer
// is gone (it draws nothing meanwhile: its mesh went with the patch cache).
class DetailPatchRenderer final : public MeshIntermediateRenderer
{
public:
    explicit DetailPatchRenderer(TerrainDetailRenderer* owner)
        : MeshIntermediateRenderer(kRendererMeshIntermediate), m_Owner(owner)
    {
    }
    ~DetailPatchRenderer() override { m_CustomProperties = nullptr; }
    static void* operator new(size_t size) { return ::operator new(size); }
    static void operator delete(void* block) { ::operator delete(block); }

    // What the constructor leaves that the render loops may have changed while it was listed.
    void ResetForReuse()
    {
        m_LightmapTilingOffset = Vector4f(1.0f, 1.0f, 0.0f, 0.0f);
        m_SortingWord = 0;
        m_InList = true;
    }
    // The block and its hash (BaseRenderer::UpdatePropertyBlockHash of it, taken once per draw).
    void BorrowPropertyBlock(RendererPropertyBlock& block, uint32_t hash)
    {
        m_CustomProperties = &block;
        m_PropertyBlockHash = hash;
    }
    // What BaseRenderer::UpdatePropertyBlockHash gives for the block.
    static uint32_t HashOf(const RendererPropertyBlock& block)
    {
        const dynamic_array<float>& values = block.GetValues();
        return MurmurHash2(values.data(), (int)(values.size() * sizeof(float)), 0x9747b28c);
    }
    void ReleaseFromIntermediateList() override
    {
        m_InList = false;
        m_CustomProperties = nullptr;
        m_PropertyBlockHash = 0;
        DetachMesh();
        if (m_Owner == nullptr)
        {
            delete this;
            return;
        }
        m_Owner->RecyclePatchRenderer(this);
    }
    bool IsInList() const { return m_InList; }
    void Orphan()
    {
        m_Owner = nullptr;
        m_CustomProperties = nullptr;
    }

private:
    TerrainDetailRenderer* m_Owner;
    bool m_InList = false;
};

FixedBlockPool& GetDetailPatchNodePool()
{
    if (g_DetailPatchNodePool == nullptr)
        g_DetailPatchNodePool = new FixedBlockPool(false, "mempoolalloc", (int)kDetailPatchNodeSize, 32768, kMemTerrain);
    return *g_DetailPatchNodePool;
}

void InitDetailRendererProperties()
{
    Names();
}

TerrainDetailRenderer::TerrainDetailRenderer(PPtr<TerrainData> terrain, const Vector3f& position, int lightmapIndex)
    : m_TerrainData(terrain), m_LightmapIndex(lightmapIndex), m_Position(position)
{
    bool missing = false;
    Shader* fallback = nullptr;
    for (int mode = 0; mode < kRenderModeCount; ++mode)
    {
        Shader* shader = FindDetailShader(kDetailShaderNames[mode]);
        if (shader == nullptr)
        {
            missing = true;
            if (fallback == nullptr)
                fallback = FindDetailShader("Diffuse");
            shader = fallback;
        }
        m_Materials[mode] = Material::CreateMaterial(shader, kDetailHideFlags);
        if (m_Materials[mode] != nullptr)
            m_Materials[mode]->SetFloat(Names().cutoff, kCutoff);
    }
    if (missing)
        LogMessage("Unable to find shaders used for the terrain engine. Please include Nature/Terrain/Diffuse shader in "
                   "Graphics settings.",
                   0, "", 0, kLogModeError, 0, 0);
}

TerrainDetailRenderer::~TerrainDetailRenderer()
{
    for (DetailPatchRenderer* renderer : m_PatchRenderers)
    {
        if (renderer->IsInList())
            renderer->Orphan();
        else
            delete renderer;
    }
    ClearPatchCache();
    for (Material*& material : m_Materials)
    {
        DeleteObject(material);
        material = nullptr;
    }
}

void TerrainDetailRenderer::ErasePatch(PatchCache& cache, PatchCache::iterator it)
{
    DeleteObject(it->second.mesh);
    cache.erase(it);
}

void TerrainDetailRenderer::ClearPatchCache()
{
    for (PatchCache& cache : m_Caches)
    {
        for (auto& entry : cache)
            DeleteObject(entry.second.mesh);
        cache.clear();
    }
}

DetailPatchCacheEntry& TerrainDetailRenderer::GetPatch(int x, int y, int lightmapIndex, int renderMode, float density)
{
    TerrainData* data = m_TerrainData.Dereference();
    const int patchCount = data != nullptr ? data->GetDetailDatabase().m_PatchCount : 0;
    DetailPatchCacheEntry& entry = m_Caches[renderMode][x + y * patchCount];
    BuildAndMark(entry, data, x, y, m_TerrainSize, renderMode, density, m_FrameCounter);
    return entry;
}

DetailPatchCacheEntry& TerrainDetailRenderer::TouchPatch(TerrainData& data, PatchCache& cache, PatchCache::iterator& at,
                                                         int x, int y, int renderMode, float density)
{
    const int key = x + y * data.GetDetailDatabase().m_PatchCount;
    while (at != cache.end() && at->first < key)
        ++at;
    if (at == cache.end() || at->first != key)
        at = cache.emplace_hint(at, key, DetailPatchCacheEntry());
    DetailPatchCacheEntry& entry = at->second;
    BuildAndMark(entry, &data, x, y, m_TerrainSize, renderMode, density, m_FrameCounter);
    return entry;
}

DetailPatchRenderer* TerrainDetailRenderer::TakePatchRenderer()
{
    if (!m_FreePatchRenderers.empty())
    {
        DetailPatchRenderer* renderer = m_FreePatchRenderers.back();
        m_FreePatchRenderers.pop_back();
        return renderer;
    }
    DetailPatchRenderer* renderer = new DetailPatchRenderer(this);
    m_PatchRenderers.push_back(renderer);
    // Every renderer made can come back at once: no growth when the lists let go.
    m_FreePatchRenderers.reserve(m_PatchRenderers.capacity());
    return renderer;
}

void TerrainDetailRenderer::Render(Camera* camera, float detailDistance, int layer, float detailDensity)
{
    const float density = detailDensity >= 0.0f ? std::min(detailDensity, 1.0f) : 0.0f;
    TerrainData* data = m_TerrainData.Dereference();
    if (data == nullptr)
        return;
    DetailDatabase& details = data->GetDetailDatabase();
    if (IsApplicationPlaying())
        if (TimeManager* time = GetTimeManagerPtr())
            m_WaveClock += time->GetDeltaTime() * details.m_WavingGrassStrength * 0.05f;
    ++m_FrameCounter;
    m_TerrainSize = data->GetHeightmap().GetSize();
    m_LastRange[0] = m_LastRange[2] = 0;
    m_LastRange[1] = m_LastRange[3] = -1;
    if (details.m_PatchCount == 0)
        return;
    details.RefreshIfDirty();
    const DetailPropertyNames& names = Names();
    // The atlas object is reused by every rebuild; a new one (or none) is set again.
    Texture2D* atlas = details.GetAtlasTexture();
    const int atlasID = atlas != nullptr ? atlas->GetInstanceID() : 0;
    if (atlasID != m_AtlasID || !m_AtlasSet)
    {
        for (Material* material : m_Materials)
            if (material != nullptr && material->HasProperty(names.mainTex))
                material->SetTexture(names.mainTex, atlas);
        m_AtlasID = atlasID;
        m_AtlasSet = true;
    }
    // A patch list that does not match its grid was reported by the refresh; nothing is drawn.
    if (!details.HasPatchGrid() || camera == nullptr || !(m_TerrainSize.x > 0.0f) || !(m_TerrainSize.z > 0.0f))
        return;

    Transform* cameraTransform = nullptr;
    if (GameObject* go = camera->GetGameObjectPtr())
        cameraTransform = static_cast<Transform*>(FindComponentWithExactClassID(*go, Transform::kClassID));
    const Vector3f c = camera->GetPosition() - m_Position;
    const int patchCount = details.m_PatchCount;
    const double count = patchCount;
    const double cx = std::floor((double)(c.x * (float)patchCount / m_TerrainSize.x) + 0.5);
    const double cz = std::floor((double)(c.z * (float)patchCount / m_TerrainSize.z) + 0.5);
    // The reach never needs to exceed the grid; clamping keeps huge distances out of int overflow.
    const double rx = std::min(std::ceil(count * detailDistance / m_TerrainSize.x), count) + 1.0;
    const double rz = std::min(std::ceil(count * detailDistance / m_TerrainSize.z), count) + 1.0;
    m_LastCenterX = (int)std::clamp(cx, -count - 2.0, 2.0 * count + 2.0);
    m_LastCenterZ = (int)std::clamp(cz, -count - 2.0, 2.0 * count + 2.0);
    int x0 = 0, x1 = -1, y0 = 0, y1 = -1;
    if (std::isfinite(cx) && std::isfinite(cz) && rx >= 1.0 && rz >= 1.0)
    {
        ClampRange(cx, rx, patchCount, x0, x1);
        ClampRange(cz, rz, patchCount, y0, y1);
    }
    m_LastRange[0] = x0;
    m_LastRange[1] = x1;
    m_LastRange[2] = y0;
    m_LastRange[3] = y1;

    Plane planes[6];
    ExtractProjectionPlanes(camera->GetWorldToClipMatrix(), planes);
    ViewPlanes view;
    view.Set(planes);
    const float sqrDistance = detailDistance * detailDistance;
    const bool billboards = m_Materials[0] != nullptr && m_Materials[0]->GetShader() != nullptr &&
                            m_Materials[0]->GetShader()->IsSupported();
    // Modes no prototype draws in would only cache empty entries: they are skipped.
    bool modeUsed[kRenderModeCount] = {false, false, false};
    for (const DetailPrototype& prototype : details.m_DetailPrototypes)
        if (prototype.renderMode >= 0 && prototype.renderMode < kRenderModeCount && !prototype.vertices.empty())
            modeUsed[prototype.renderMode] = true;
    modeUsed[0] = modeUsed[0] && billboards;
    // The patches are visited in increasing key order, so each cache is walked once alongside.
    PatchCache::iterator at[kRenderModeCount];
    size_t touched[kRenderModeCount] = {0, 0, 0};
    for (int mode = 0; mode < kRenderModeCount; ++mode)
    {
        at[mode] = m_Caches[mode].lower_bound(x0 + y0 * patchCount);
        m_Visible[mode].clear();
    }
    // The range lies inside the grid, which was checked above: IsPatchEmpty is the usability test.
    for (int y = y0; y <= y1; ++y)
    {
        for (int x = x0; x <= x1; ++x)
        {
            if (!details.IsPatchUsable(details.m_Patches[(size_t)x + (size_t)y * (size_t)patchCount]))
                continue;
            for (int mode = 0; mode < kRenderModeCount; ++mode)
            {
                if (!modeUsed[mode])
                    continue;
                // TouchPatch, its common case (the entry after the last one, built) inline.
                PatchCache& cache = m_Caches[mode];
                PatchCache::iterator& it = at[mode];
                const int key = x + y * patchCount;
                while (it != cache.end() && it->first < key)
                    ++it;
                DetailPatchCacheEntry* found = nullptr;
                if (it != cache.end() && it->first == key && it->second.initialized)
                {
                    found = &it->second;
                    found->lastUsedFrame = m_FrameCounter;
                }
                else
                    found = &TouchPatch(*data, cache, it, x, y, mode, density);
                DetailPatchCacheEntry& entry = *found;
                ++touched[mode];
                entry.visible = false;
                if (entry.mesh == nullptr)
                    continue;
                // Tested below, once every entry is known: the meshes' boxes are asked for now, so
                // their reads overlap instead of each test waiting for its own.
                __builtin_prefetch(&entry.mesh->GetBounds());
                m_Visible[mode].push_back(&entry);
            }
        }
    }
    // The distance and frustum tests of the entries with a mesh, in the order they were touched;
    // the visible ones stay in m_Visible.
    for (int mode = 0; mode < kRenderModeCount; ++mode)
    {
        std::vector<DetailPatchCacheEntry*>& entries = m_Visible[mode];
        size_t kept = 0;
        for (DetailPatchCacheEntry* entry : entries)
        {
            const AABB& bounds = entry->mesh->GetBounds();
            if (CalculateSqrDistance(c, bounds) > sqrDistance)
                continue;
            entry->visible = view.InView(bounds.m_Center + m_Position, bounds.m_Extent);
            if (entry->visible)
                entries[kept++] = entry;
        }
        entries.resize(kept);
    }
    // A cache holding only what this draw touched has its visible entries in m_Visible, in the
    // cache's order; one holding others too (left from a draw that stopped early, or made through
    // GetPatch) is walked whole, and loses those at the end.
    bool touchedAll[kRenderModeCount];
    for (int mode = 0; mode < kRenderModeCount; ++mode)
        touchedAll[mode] = touched[mode] == m_Caches[mode].size();

    Vector3f up(0.0f, 1.0f, 0.0f), back(0.0f, 0.0f, -1.0f);
    if (cameraTransform != nullptr)
    {
        Vector3f local = cameraTransform->InverseTransformDirection(Vector3f(0.0f, 1.0f, 0.0f));
        local.z = 0.0f;
        up = NormalizeOrZero(cameraTransform->TransformDirection(local));
        back = cameraTransform->TransformDirection(Vector3f(0.0f, 0.0f, -1.0f));
    }
    const Vector3f right = NormalizeOrZero(Cross(back, up));
    Matrix4x4f matrix;
    matrix.SetTranslate(m_Position);

    for (int mode = 0; mode < kRenderModeCount; ++mode)
    {
        RendererPropertyBlock& block = m_Properties[mode];
        block.Clear();
        block.AddFloat(names.maxDistanceSqr, sqrDistance);
        const float cameraPosition[4] = {c.x, c.y, c.z, 1.0f / sqrDistance};
        block.AddVector(names.cameraPosition, cameraPosition);
        const float wave[4] = {m_WaveClock, details.m_WavingGrassSpeed * 0.4f,
                               mode == 1 ? 0.0f : details.m_WavingGrassAmount * 6.0f, sqrDistance};
        block.AddVector(names.waveAndDistance, wave);
        block.AddColor(names.wavingTint, details.m_WavingGrassTint);
        const float rightVector[4] = {right.x, right.y, right.z, 0.0f};
        block.AddVector(names.cameraRight, rightVector);
        const float upVector[4] = {up.x, up.y, up.z, 0.0f};
        block.AddVector(names.cameraUp, upVector);
        const PPtr<Material> material(m_Materials[mode] != nullptr ? m_Materials[mode]->GetInstanceID() : 0);
        const uint32_t hash = DetailPatchRenderer::HashOf(block);
        IntermediateRendererList& list = camera->GetIntermediateRenderers();
        auto submit = [&](DetailPatchCacheEntry& entry) {
            DetailPatchRenderer* renderer = TakePatchRenderer();
            renderer->ResetForReuse();
            renderer->Initialize(matrix, entry.mesh, entry.mesh->GetBounds(), material, layer, false, true, 0);
            renderer->BorrowPropertyBlock(block, hash);
            renderer->SetLightmapIndexInt(m_LightmapIndex);
            list.Add(renderer, renderer->GetLayer());
        };
        if (touchedAll[mode])
        {
            for (DetailPatchCacheEntry* entry : m_Visible[mode])
                submit(*entry);
        }
        else
        {
            for (auto& item : m_Caches[mode])
                if (item.second.visible)
                    submit(item.second);
        }
    }

    for (int mode = 0; mode < kRenderModeCount; ++mode)
    {
        if (touchedAll[mode])
            continue;
        PatchCache& cache = m_Caches[mode];
        for (PatchCache::iterator it = cache.begin(); it != cache.end();)
        {
            PatchCache::iterator next = std::next(it);
            if (it->second.lastUsedFrame < m_FrameCounter)
                ErasePatch(cache, it);
            it = next;
        }
    }
}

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
#include "textures/Texture2D.h"
#include "player/TimeManager.h"
#include "render/camera/Camera.h"
#include "render/camera/RendererScene.h"
#include "render/mesh/Mesh.h"
#include "render/renderers/MeshIntermediateRenderer.h"
#include "terrain/DetailPatchMesh.h"
#include "terrain/TerrainData.h"

namespace
{
constexpr int kRendererHideFlags = 13;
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

// The distance and frustum tests of four boxes at once, one box a lane. Each lane does
// CalculateSqrDistance's operations in its order (a term only where its axis is outside, which in
// the lanes is an added zero: the sum starts at +0 and its terms are never below it, so the sum is
// the same), and the frustum test of IntersectAABBFrustum: a box is out when any of the six planes
// has it wholly behind, each plane's sum taken in that test's order.
struct BoxTests
{
    typedef float Lanes __attribute__((vector_size(16)));
    typedef int Mask __attribute__((vector_size(16)));
    // Per plane, its normal's components, distance and the normal's absolute values in all four lanes.
    Lanes nx[6], ny[6], nz[6], d[6], ax[6], ay[6], az[6];
    Lanes px, py, pz;      // the point distances are taken from
    Lanes ox, oy, oz;      // the offset from box space to the planes' space
    float sqrDistance = 0.0f;

    static Lanes Splat(float v) { return Lanes{v, v, v, v}; }

    void Set(const Plane* planes, const Vector3f& point, const Vector3f& offset, float sqr)
    {
        for (int i = 0; i < 6; ++i)
        {
            const Plane& p = planes[i];
            nx[i] = Splat(p.normal.x);
            ny[i] = Splat(p.normal.y);
            nz[i] = Splat(p.normal.z);
            d[i] = Splat(p.distance);
            ax[i] = Splat(std::fabs(p.normal.x));
            ay[i] = Splat(std::fabs(p.normal.y));
            az[i] = Splat(std::fabs(p.normal.z));
        }
        px = Splat(point.x);
        py = Splat(point.y);
        pz = Splat(point.z);
        ox = Splat(offset.x);
        oy = Splat(offset.y);
        oz = Splat(offset.z);
        sqrDistance = sqr;
    }

    // CalculateSqrDistance's term of one axis: the squared distance outside [-e, e], below taken first.
    static Lanes OutsideSquared(Lanes delta, Lanes e)
    {
        const Mask below = delta < -e;
        const Mask above = (delta > e) & ~below;
        const Lanes under = delta + e, over = delta - e;
        return (Lanes)(((Mask)(under * under) & below) | ((Mask)(over * over) & above));
    }

    // Bit i set when box i is within reach (its squared distance from the point not above
    // sqrDistance) and not behind a plane once moved by the offset.
    int Visible(const AABB* const boxes[4]) const
    {
        Lanes cx, cy, cz, ex, ey, ez;
#if defined(__SSE2__)
        // A box is six floats (centre, extent): the first four and the last four of each, turned.
        __m128 a0 = _mm_loadu_ps(&boxes[0]->m_Center.x), a1 = _mm_loadu_ps(&boxes[1]->m_Center.x),
               a2 = _mm_loadu_ps(&boxes[2]->m_Center.x), a3 = _mm_loadu_ps(&boxes[3]->m_Center.x);
        __m128 b0 = _mm_loadu_ps(&boxes[0]->m_Center.z), b1 = _mm_loadu_ps(&boxes[1]->m_Center.z),
               b2 = _mm_loadu_ps(&boxes[2]->m_Center.z), b3 = _mm_loadu_ps(&boxes[3]->m_Center.z);
        _MM_TRANSPOSE4_PS(a0, a1, a2, a3);
        _MM_TRANSPOSE4_PS(b0, b1, b2, b3);
        cx = (Lanes)a0;
        cy = (Lanes)a1;
        cz = (Lanes)a2;
        ex = (Lanes)a3;
        ey = (Lanes)b2;
        ez = (Lanes)b3;
#else
        for (int lane = 0; lane < 4; ++lane)
        {
            cx[lane] = boxes[lane]->m_Center.x;
            cy[lane] = boxes[lane]->m_Center.y;
            cz[lane] = boxes[lane]->m_Center.z;
            ex[lane] = boxes[lane]->m_Extent.x;
            ey[lane] = boxes[lane]->m_Extent.y;
            ez[lane] = boxes[lane]->m_Extent.z;
        }
#endif
        const Lanes zero = {0.0f, 0.0f, 0.0f, 0.0f};
        Lanes sum = zero + OutsideSquared(px - cx, ex);
        sum = sum + OutsideSquared(py - cy, ey);
        sum = sum + OutsideSquared(pz - cz, ez);
        Mask out = sum > Splat(sqrDistance);
        const Lanes wx = cx + ox, wy = cy + oy, wz = cz + oz;
#pragma GCC unroll 6
        for (int i = 0; i < 6; ++i)
        {
            const Lanes r = nx[i] * wx + ny[i] * wy + nz[i] * wz + d[i] + ax[i] * ex + ay[i] * ey + az[i] * ez;
            out |= r < zero;
        }
#if defined(__SSE2__)
        return ~_mm_movemask_ps((__m128)out) & 15;
#else
        return (out[0] ? 0 : 1) | (out[1] ? 0 : 2) | (out[2] ? 0 : 4) | (out[3] ? 0 : 8);
#endif
    }
};

// Appends to a dynamic_array through a pointer of its own, growing the array only when full:
// Start takes the array's whole capacity, Finish sets its size to what was appended.
template <class T>
struct Appender
{
    dynamic_array<T>* array = nullptr;
    T* at = nullptr;
    T* end = nullptr;

    void Start(dynamic_array<T>& target)
    {
        array = &target;
        target.resize_uninitialized(target.capacity());
        at = target.data();
        end = at + target.size();
    }
    void Push(const T& value)
    {
        if (at == end)
            Grow();
        *at++ = value;
    }
    void Grow()
    {
        const size_t used = (size_t)(at - array->data());
        array->resize_uninitialized(std::max<size_t>(16, used * 2));
        at = array->data() + used;
        end = array->data() + array->size();
    }
    void Finish() { array->resize_uninitialized((size_t)(at - array->data())); }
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
// keeps it for reuse. A bound renderer stays with one cache entry: between its lists it keeps the
// entry's mesh and its place in the mesh's user list, so listing it again for the same patch
// touches neither. An unbound one leaves the mesh when its list lets go of it and waits in the
// free list. When the detail renderer is gone, the list destroys it (it draws nothing
// meanwhile: its mesh went with the patch cache).
class DetailPatchRenderer final : public MeshIntermediateRenderer
{
public:
    // With the detail renderer's translation as its fixed matrix.
    DetailPatchRenderer(TerrainDetailRenderer* owner, const Matrix4x4f& matrix)
        : MeshIntermediateRenderer(kRendererMeshIntermediate), m_Owner(owner)
    {
        m_TransformInfo.worldMatrix = matrix;
    }
    ~DetailPatchRenderer() override { m_CustomProperties = nullptr; }
    static void* operator new(size_t size) { return ::operator new(size); }
    static void operator delete(void* block) { ::operator delete(block); }

    // Sets the renderer up as a freshly made one given the mesh by Initialize (the matrix a
    // translation, fixed at construction; the layer already clamped as Initialize clamps it; no
    // shadows cast, shadows received, sub-mesh 0), with the mode's block and its hash, and
    // appends it to the list. A renderer still holding this mesh keeps its place in the mesh's
    // user list.
    __attribute__((always_inline)) void Place(Mesh* mesh, PPtr<Material> material, int layer,
                                              RendererPropertyBlock& block, uint32_t hash,
                                              IntermediateRendererList& list)
    {
        // What the constructor leaves that the render loops may have changed while it was listed.
        m_LightmapTilingOffset = Vector4f(1.0f, 1.0f, 0.0f, 0.0f);
        m_SortingWord = 0;
        m_InList = true;
        if (GetMesh() != mesh)
            AttachMesh(mesh, 0);
        // IntermediateRenderer::Initialize under a pure translation.
        m_Material = material;
        m_Layer = layer;
        m_CastShadows = false;
        m_ReceiveShadows = true;
        TransformInfo& info = m_TransformInfo;
        // The boxes go from registers into the renderer and the list: read back from the renderer
        // right after these narrow writes, a box would wait for them.
        const AABB& bounds = mesh->GetBounds();
        const Vector3f center = bounds.m_Center, extent = bounds.m_Extent;
        const Vector3f worldCenter = center + info.worldMatrix.GetPosition();
        info.localAABB.m_Center = center;
        info.localAABB.m_Extent = extent;
        info.transformType = 0;
        info.invScale = 1.0f;
        info.worldAABB.m_Center = worldCenter;
        info.worldAABB.m_Extent = extent;
        m_IsVisibleInScene = true;
        ClearTransformDirty();
        m_CustomProperties = &block;
        m_PropertyBlockHash = hash;
        // Both dirty flags are clear: the list's box is the one just made.
        list.AddCurrent(this, layer, worldCenter, extent);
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
        if (m_Bound)
            return;  // it keeps its entry's mesh for the next draw
        DetachMesh();
        if (m_Owner == nullptr)
        {
            delete this;
            return;
        }
        m_Owner->RecyclePatchRenderer(this);
    }
    // SetLightmapIndexInt of an index it takes without a message (-1 .. 255), as its stored byte.
    void SetLightmapByte(uint8_t index) { m_LightmapIndex = index; }
    bool IsInList() const { return m_InList; }
    void Bind() { m_Bound = true; }
    // Its entry lets go of it: it leaves the mesh (drawing nothing if still listed).
    void Unbind()
    {
        m_Bound = false;
        DetachMesh();
    }
    void Orphan()
    {
        m_Owner = nullptr;
        m_Bound = false;
        m_CustomProperties = nullptr;
    }

private:
    TerrainDetailRenderer* m_Owner;
    bool m_InList = false;
    bool m_Bound = false;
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
        m_Materials[mode] = Material::CreateMaterial(shader, kRendererHideFlags);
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
    // The entries let go of their renderers first, which leave the meshes.
    ClearPatchCache();
    for (DetailPatchRenderer* renderer : m_PatchRenderers)
    {
        if (renderer->IsInList())
            renderer->Orphan();
        else
            delete renderer;
    }
    for (Material*& material : m_Materials)
    {
        DeleteObject(material);
        material = nullptr;
    }
}

void TerrainDetailRenderer::MakePropertyBlock(int renderMode) const
{
    m_Properties[renderMode] = m_Properties[m_PropertySource];
    if ((renderMode == 1) != (m_PropertySource == 1))
        m_Properties[renderMode].SetComponent(Names().waveAndDistance, renderMode == 1 ? 0.0f : m_WaveAmount, 4, 2);
    m_PropertiesPending[renderMode] = false;
}

void TerrainDetailRenderer::UnbindPatchRenderer(DetailPatchCacheEntry& entry)
{
    DetailPatchRenderer* renderer = entry.renderer;
    if (renderer == nullptr)
        return;
    entry.renderer = nullptr;
    renderer->Unbind();
    // One still listed comes back when its list lets go of it.
    if (!renderer->IsInList())
        m_FreePatchRenderers.push_back(renderer);
}

void TerrainDetailRenderer::ErasePatch(PatchCache& cache, PatchCache::iterator it)
{
    UnbindPatchRenderer(it->second);
    DeleteObject(it->second.mesh);
    cache.erase(it);
}

void TerrainDetailRenderer::ClearPatchCache()
{
    for (int mode = 0; mode < kRenderModeCount; ++mode)
    {
        PatchCache& cache = m_Caches[mode];
        for (auto& entry : cache)
        {
            UnbindPatchRenderer(entry.second);
            DeleteObject(entry.second.mesh);
        }
        cache.clear();
        m_Touched[mode].clear();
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

inline DetailPatchRenderer* TerrainDetailRenderer::TakePatchRenderer()
{
    if (!m_FreePatchRenderers.empty())
    {
        DetailPatchRenderer* renderer = m_FreePatchRenderers.back();
        m_FreePatchRenderers.pop_back();
        return renderer;
    }
    return MakePatchRenderer();
}

DetailPatchRenderer* TerrainDetailRenderer::MakePatchRenderer()
{
    Matrix4x4f matrix;
    matrix.SetTranslate(m_Position);
    DetailPatchRenderer* renderer = new DetailPatchRenderer(this, matrix);
    m_PatchRenderers.push_back(renderer);
    // Every renderer made can come back at once: no growth when the lists let go.
    m_FreePatchRenderers.reserve(m_PatchRenderers.capacity());
    return renderer;
}

// The draw's phases that need nothing of the renderer: the patches in reach, the modes drawn, the
// visibility tests, the billboards' axes and the property block.

// The patches in reach of a camera at c (relative to the terrain), and the patch under it.
struct PatchRange
{
    int x0 = 0, x1 = -1, y0 = 0, y1 = -1;
    int centerX = 0, centerZ = 0;
};

static inline PatchRange PatchRangeAround(const Vector3f& c, int patchCount, const Vector3f& terrainSize,
                                          float detailDistance)
{
    PatchRange range;
    const double count = patchCount;
    const double cx = std::floor((double)(c.x * (float)patchCount / terrainSize.x) + 0.5);
    const double cz = std::floor((double)(c.z * (float)patchCount / terrainSize.z) + 0.5);
    // The reach never needs to exceed the grid; clamping keeps huge distances out of int overflow.
    const double rx = std::min(std::ceil(count * detailDistance / terrainSize.x), count) + 1.0;
    const double rz = std::min(std::ceil(count * detailDistance / terrainSize.z), count) + 1.0;
    range.centerX = (int)std::clamp(cx, -count - 2.0, 2.0 * count + 2.0);
    range.centerZ = (int)std::clamp(cz, -count - 2.0, 2.0 * count + 2.0);
    if (std::isfinite(cx) && std::isfinite(cz) && rx >= 1.0 && rz >= 1.0)
    {
        ClampRange(cx, rx, patchCount, range.x0, range.x1);
        ClampRange(cz, rz, patchCount, range.y0, range.y1);
    }
    return range;
}

// The render modes drawn, in increasing order, into usedModes; their count. Modes no prototype
// draws in would only cache empty entries: they are skipped, and so are billboards without their
// shader.
static inline int UsedModes(const DetailDatabase& details, bool billboards,
                            int (&usedModes)[TerrainDetailRenderer::kRenderModeCount])
{
    constexpr int kModes = TerrainDetailRenderer::kRenderModeCount;
    bool modeUsed[kModes] = {false, false, false};
    for (const DetailPrototype& prototype : details.m_DetailPrototypes)
        if (prototype.renderMode >= 0 && prototype.renderMode < kModes && !prototype.vertices.empty())
            modeUsed[prototype.renderMode] = true;
    modeUsed[0] = modeUsed[0] && billboards;
    int usedCount = 0;
    for (int mode = 0; mode < kModes; ++mode)
        if (modeUsed[mode])
            usedModes[usedCount++] = mode;
    return usedCount;
}

// The distance and frustum tests of the entries with a mesh, four at a time in the order they were
// touched: the visible ones are kept, in that order.
static inline void KeepVisibleEntries(dynamic_array<DetailPatchCacheEntry*>& entries, const BoxTests& tests)
{
    const size_t count = entries.size();
    size_t kept = 0;
    for (size_t first = 0; first < count; first += 4)
    {
        const size_t lanes = std::min<size_t>(4, count - first);
        // A short group repeats its last box in the lanes past it.
        const AABB* boxes[4];
        for (size_t lane = 0; lane < 4; ++lane)
            boxes[lane] = &entries[first + std::min(lane, lanes - 1)]->mesh->GetBounds();
        const int visible = tests.Visible(boxes);
        for (size_t lane = 0; lane < lanes; ++lane)
        {
            DetailPatchCacheEntry* entry = entries[first + lane];
            entry->visible = (visible >> lane) & 1;
            if (entry->visible)
                entries[kept++] = entry;
        }
    }
    entries.resize_uninitialized(kept);
}

// The camera's up (its own up flattened onto its view plane) and right, which the billboards face;
// the world's without a transform.
static inline void CameraBillboardAxes(Transform* cameraTransform, Vector3f& up, Vector3f& right)
{
    up = Vector3f(0.0f, 1.0f, 0.0f);
    Vector3f back(0.0f, 0.0f, -1.0f);
    if (cameraTransform != nullptr)
    {
        Vector3f local = cameraTransform->InverseTransformDirection(Vector3f(0.0f, 1.0f, 0.0f));
        local.z = 0.0f;
        up = NormalizeOrZero(cameraTransform->TransformDirection(local));
        back = cameraTransform->TransformDirection(Vector3f(0.0f, 0.0f, -1.0f));
    }
    right = NormalizeOrZero(Cross(back, up));
}

// A mode's property block: the distance, the camera, the wave (waveAmount) and its tint, the
// billboards' axes.
static inline void FillDetailPropertyBlock(RendererPropertyBlock& block, const DetailPropertyNames& names,
                                           const DetailDatabase& details, const Vector3f& c, float sqrDistance,
                                           float waveClock, float waveAmount, const Vector3f& right,
                                           const Vector3f& up)
{
    block.Clear();
    block.AddFloat(names.maxDistanceSqr, sqrDistance);
    const float cameraPosition[4] = {c.x, c.y, c.z, 1.0f / sqrDistance};
    block.AddVector(names.cameraPosition, cameraPosition);
    const float wave[4] = {waveClock, details.m_WavingGrassSpeed * 0.4f, waveAmount, sqrDistance};
    block.AddVector(names.waveAndDistance, wave);
    block.AddColor(names.wavingTint, details.m_WavingGrassTint);
    const float rightVector[4] = {right.x, right.y, right.z, 0.0f};
    block.AddVector(names.cameraRight, rightVector);
    const float upVector[4] = {up.x, up.y, up.z, 0.0f};
    block.AddVector(names.cameraUp, upVector);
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
    const PatchRange range = PatchRangeAround(c, patchCount, m_TerrainSize, detailDistance);
    m_LastCenterX = range.centerX;
    m_LastCenterZ = range.centerZ;
    const int x0 = range.x0, x1 = range.x1, y0 = range.y0, y1 = range.y1;
    m_LastRange[0] = x0;
    m_LastRange[1] = x1;
    m_LastRange[2] = y0;
    m_LastRange[3] = y1;

    Plane planes[6];
    ExtractProjectionPlanes(camera->GetWorldToClipMatrix(), planes);
    const float sqrDistance = detailDistance * detailDistance;
    BoxTests tests;
    tests.Set(planes, c, m_Position, sqrDistance);
    const bool billboards = m_Materials[0] != nullptr && m_Materials[0]->GetShader() != nullptr &&
                            m_Materials[0]->GetShader()->IsSupported();
    int usedModes[kRenderModeCount];
    const int usedCount = UsedModes(details, billboards, usedModes);
    // The patches are visited in increasing key order, and so are the entries the last draw
    // touched: each mode's list of them is walked once alongside, and only a patch not in it is
    // looked up in the map (and made there when new).
    const TouchedEntry* lastAt[kRenderModeCount];
    const TouchedEntry* lastEnd[kRenderModeCount];
    Appender<TouchedEntry> touched[kRenderModeCount];
    Appender<DetailPatchCacheEntry*> visible[kRenderModeCount];
    for (int mode = 0; mode < kRenderModeCount; ++mode)
    {
        lastAt[mode] = m_Touched[mode].data();
        lastEnd[mode] = m_Touched[mode].data() + m_Touched[mode].size();
        touched[mode].Start(m_NextTouched[mode]);
        visible[mode].Start(m_Visible[mode]);
    }
    // One patch's entry of one mode: the next of the last draw's entries when it is that patch's,
    // else the map's (made there when new); noted as touched, and as a candidate with a mesh.
    const int frame = m_FrameCounter;
    const auto touch = [&](int mode, const TouchedEntry*& at, const TouchedEntry* end,
                           Appender<TouchedEntry>& touchedOut, Appender<DetailPatchCacheEntry*>& candidates, int x,
                           int y, int key) __attribute__((always_inline)) {
        while (at != end && at->key < key)
            ++at;
        DetailPatchCacheEntry* found = nullptr;
        if (at != end && at->key == key && at->entry->initialized)
        {
            found = at->entry;
            found->lastUsedFrame = frame;
        }
        else
        {
            PatchCache& cache = m_Caches[mode];
            PatchCache::iterator it = cache.lower_bound(key);
            found = &TouchPatch(*data, cache, it, x, y, mode, density);
        }
        touchedOut.Push(TouchedEntry{key, found});
        found->visible = false;
        if (found->mesh == nullptr)
            return;
        // Tested below, once every entry is known: the meshes' boxes are asked for now, so their
        // reads overlap instead of each test waiting for its own.
        __builtin_prefetch(&found->mesh->GetBounds());
        // And so is the renderer the entry keeps, which its submission writes.
        __builtin_prefetch(found->renderer, 1);
        candidates.Push(found);
    };
    // The range lies inside the grid, which was checked above: IsPatchEmpty is the usability test.
    const DetailPatchShape shape(details.m_PatchSamples, details.m_DetailPrototypes.size());
    const DetailPatch* const patches = details.m_Patches.data();
    if (usedCount == 1)
    {
        // One mode (the usual case): its walk in locals.
        const int mode = usedModes[0];
        const TouchedEntry* at = lastAt[mode];
        const TouchedEntry* const end = lastEnd[mode];
        Appender<TouchedEntry> touchedOut = touched[mode];
        Appender<DetailPatchCacheEntry*> candidates = visible[mode];
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                if (shape.Usable(patches[(size_t)x + (size_t)y * (size_t)patchCount]))
                    touch(mode, at, end, touchedOut, candidates, x, y, x + y * patchCount);
        touched[mode] = touchedOut;
        visible[mode] = candidates;
    }
    else if (usedCount > 1)
    {
        for (int y = y0; y <= y1; ++y)
        {
            for (int x = x0; x <= x1; ++x)
            {
                if (!shape.Usable(patches[(size_t)x + (size_t)y * (size_t)patchCount]))
                    continue;
                for (int u = 0; u < usedCount; ++u)
                {
                    const int mode = usedModes[u];
                    touch(mode, lastAt[mode], lastEnd[mode], touched[mode], visible[mode], x, y, x + y * patchCount);
                }
            }
        }
    }
    for (int mode = 0; mode < kRenderModeCount; ++mode)
    {
        touched[mode].Finish();
        visible[mode].Finish();
    }
    // The distance and frustum tests of the entries with a mesh; the visible ones stay in m_Visible.
    for (int u = 0; u < usedCount; ++u)
        KeepVisibleEntries(m_Visible[usedModes[u]], tests);
    // A cache holding only what this draw touched has its visible entries in m_Visible, in the
    // cache's order; one holding others too (left from a draw that stopped early, or made through
    // GetPatch) is walked whole, and loses those at the end.
    bool touchedAll[kRenderModeCount];
    for (int mode = 0; mode < kRenderModeCount; ++mode)
        touchedAll[mode] = m_NextTouched[mode].size() == m_Caches[mode].size();

    Vector3f up, right;
    CameraBillboardAxes(cameraTransform, up, right);
    const int clampedLayer = layer >= 0 && layer < 32 ? layer : 0;

    // The three modes' blocks differ only in the wave amount, which the vertex-lit mode leaves at
    // zero. One block is built (a submitting mode's, the billboard one when none submits); the other
    // submitting modes copy it, and the rest are copied when first asked for (GetPropertyBlock).
    bool submits[kRenderModeCount];
    int source = -1;
    for (int mode = 0; mode < kRenderModeCount; ++mode)
    {
        submits[mode] = !(touchedAll[mode] && m_Visible[mode].empty());
        if (submits[mode] && source < 0)
            source = mode;
    }
    if (source < 0)
        source = 0;
    m_WaveAmount = details.m_WavingGrassAmount * 6.0f;
    FillDetailPropertyBlock(m_Properties[source], names, details, c, sqrDistance, m_WaveClock,
                            source == 1 ? 0.0f : m_WaveAmount, right, up);
    m_PropertySource = source;
    for (int mode = 0; mode < kRenderModeCount; ++mode)
    {
        m_PropertiesPending[mode] = mode != source;
        if (mode != source && submits[mode])
            MakePropertyBlock(mode);
    }
    const uint8_t lightmapByte =
        m_LightmapIndex >= 0 && m_LightmapIndex <= 255 ? (uint8_t)m_LightmapIndex : (uint8_t)255;
    const bool lightmapPlain = m_LightmapIndex >= -1 && m_LightmapIndex <= 255;
    IntermediateRendererList& list = camera->GetIntermediateRenderers();
    // The billboard and wave blocks hold the same values, so one hash serves both; a mode that
    // submits nothing needs none.
    bool sharedHashTaken = false;
    uint32_t sharedHash = 0;
    for (int mode = 0; mode < kRenderModeCount; ++mode)
    {
        if (!submits[mode])
            continue;
        RendererPropertyBlock& block = m_Properties[mode];
        uint32_t hash = 0;
        if (mode == 1)
            hash = DetailPatchRenderer::HashOf(block);
        else
        {
            if (!sharedHashTaken)
                sharedHash = DetailPatchRenderer::HashOf(block);
            sharedHashTaken = true;
            hash = sharedHash;
        }
        const PPtr<Material> material(m_Materials[mode] != nullptr ? m_Materials[mode]->GetInstanceID() : 0);
        auto submit = [&](DetailPatchCacheEntry& entry) __attribute__((always_inline)) {
            // The entry's own renderer, made and bound on its first submission; one from the free
            // list when that is still in a list (another camera's, not cleared yet).
            DetailPatchRenderer* renderer = entry.renderer;
            if (renderer == nullptr)
            {
                renderer = TakePatchRenderer();
                renderer->Bind();
                entry.renderer = renderer;
            }
            else if (renderer->IsInList())
                renderer = TakePatchRenderer();
            if (lightmapPlain)
                renderer->SetLightmapByte(lightmapByte);
            else
                renderer->SetLightmapIndexInt(m_LightmapIndex);
            // The block is borrowed with its hash (BaseRenderer::UpdatePropertyBlockHash of it).
            renderer->Place(entry.mesh, material, clampedLayer, block, hash, list);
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
    // What this draw touched is all that is left of it in the caches.
    for (int mode = 0; mode < kRenderModeCount; ++mode)
        m_Touched[mode].swap(m_NextTouched[mode]);
}

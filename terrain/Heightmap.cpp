/*
 * Keeps a terrain's grid of signed 16-bit samples and answers height, normal and bounds queries
 * from it, for one terrain alone or across its neighbours. Height queries go through GetRawSample,
 * which fixes the storage order and clamps indices, and GetHeight, which applies the vertical
 * scale. RecomputePatchTables derives a quadtree of per-patch errors and height ranges, which the
 * patch queries then read, so it has to run again after samples change. The same samples are
 * packed into a physics height field, created on first request and refreshed by UpdatePhysics,
 * which then recreates the registered colliders.
 */
#include "terrain/Heightmap.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "player/IPhysics.h"
#include "physics/Collider.h"
#include "physics/PhysicMaterial.h"
#include "terrain/TerrainData.h"
#include "terrain/TerrainPatchRenderer.h"

Heightmap::Heightmap(TerrainData* owner) : m_Scale(1.0f, 1.0f, 1.0f), m_Owner(owner) {}

// The collider list holds plain pointers that are not owned, so clearing it destroys no collider;
// the height field is owned and is released here.
Heightmap::~Heightmap()
{
    ReleaseHeightField();
    m_Colliders.clear();
}

bool Heightmap::HasAllSamples() const
{
    // The product is taken in 64 bits because the largest layout, 65537 by 65537 samples, does not
    // fit a 32-bit int.
    return m_Width > 0 && m_Height > 0 && (int64_t)m_Width * m_Height == (int64_t)m_Heights.size();
}

// Sums the patches of a full quadtree: level 0 is the finest with 4^levels patches, and each later
// level has a quarter as many. With levels = 2 that is 16 + 4 + 1 = 21.
int Heightmap::GetTotalPatchCount(int levels)
{
    int total = 0;
    for (int level = 0; level <= levels; ++level)
        total += 1 << (2 * (levels - level));
    return total;
}

bool Heightmap::IsPatchLayoutValid() const
{
    if (m_Levels < 0 || m_Levels > 12 || !HasAllSamples())
        return false;
    // A level 0 patch spans 16 cells and adjacent patches share their border samples, hence the
    // extra one: 3 levels need 128 + 1 = 129 samples a side.
    const int side = (16 << m_Levels) + 1;
    if (m_Width != side || m_Height != side)
        return false;
    const size_t patches = (size_t)GetTotalPatchCount(m_Levels);
    return m_PrecomputedError.size() >= patches && m_MinMaxPatchHeights.size() >= 2 * patches;
}

// Indices outside the grid are clamped to the nearest edge sample, so callers may ask for x + 1 or
// y - 1 at a border. An incomplete map reads as 0.
int16_t Heightmap::GetRawSample(int x, int y) const
{
    if (!HasAllSamples())
        return 0;
    x = std::min(std::max(x, 0), m_Width - 1);
    y = std::min(std::max(y, 0), m_Height - 1);
    // Samples with the same x are contiguous and y runs fastest: with a height of 129, sample (2,
    // 3) is at 3 + 2 * 129 = 261.
    return m_Heights[(size_t)y + (size_t)x * (size_t)m_Height];
}

float Heightmap::GetHeight(int x, int y) const
{
    return (float)GetRawSample(x, y) * m_Scale.y / kHeightmapSampleRange;
}

namespace
{
// The cell index of a position in samples, kept inside what an int holds (NaN gives 0).
int CellIndex(float f)
{
    if (!(f == f))
        return 0;
    // Converting a float outside the int range is undefined, so it is clamped first; the limit of
    // 1e9 also leaves room for the callers' ix + 1.
    return (int)std::min(std::max(f, -1.0e9f), 1.0e9f);
}
}  // namespace

// Takes u and v as fractions of the terrain's side, 0 to 1. At u = 1 the cell starts on the last
// sample with dx = 0, and the fetch of ix + 1 is clamped back to that sample.
float Heightmap::GetInterpolatedHeight(float u, float v) const
{
    if (!HasAllSamples())
        return 0.0f;
    const float fx = u * (float)(m_Width - 1);
    const float fz = v * (float)(m_Height - 1);
    const int ix = CellIndex(fx);
    const int iz = CellIndex(fz);
    const float dx = fx - (float)ix;
    const float dz = fz - (float)iz;
    const float h00 = GetHeight(ix, iz);
    const float h11 = GetHeight(ix + 1, iz + 1);
    // Each cell is two triangles split along its (0,0)-(1,1) diagonal; ties take the second.
    if (dx > dz)
    {
        const float h10 = GetHeight(ix + 1, iz);
        // Walks along x first, then along z, so only the triangle's three corners count. With h00
        // = 0, h10 = 2, h11 = 4, dx = 0.75 and dz = 0.25 the result is 1.5 + 0.5 = 2.
        return h00 + (h10 - h00) * dx + (h11 - h10) * dz;
    }
    const float h01 = GetHeight(ix, iz + 1);
    return h00 + (h01 - h00) * dz + (h11 - h01) * dx;
}

namespace
{
// Sobel normal over a sample fetch h(i, j).
template <class Fetch>
Vector3f SobelNormal(int x, int y, const Vector3f& scale, Fetch h)
{
    const float gx = (h(x + 1, y - 1) + 2.0f * h(x + 1, y) + h(x + 1, y + 1) - h(x - 1, y - 1) - 2.0f * h(x - 1, y) -
                      h(x - 1, y + 1)) /
                     scale.x;
    const float gz = (h(x - 1, y + 1) + 2.0f * h(x, y + 1) + h(x + 1, y + 1) - h(x - 1, y - 1) - 2.0f * h(x, y - 1) -
                      h(x + 1, y - 1)) /
                     scale.z;
    // The Sobel weights add up to 4 on each side and the two sides are 2 samples apart, so a plane
    // of slope 1 gives a gradient of 8. The y of 8 matches that factor, which makes the vector
    // proportional to (-slope, 1, -slope).
    return Normalize(Vector3f(-gx, 8.0f, -gz));
}
}  // namespace

Vector3f Heightmap::ComputeNormal(int x, int y) const
{
    return SobelNormal(x, y, m_Scale, [this](int i, int j) { return GetHeight(i, j); });
}

// Blends the normals of the cell's four corners bilinearly, unlike the two-triangle split used for
// heights. Each corner costs a full Sobel pass of 12 height fetches.
Vector3f Heightmap::GetInterpolatedNormal(float u, float v) const
{
    if (!HasAllSamples())
        return Vector3f(0.0f, 1.0f, 0.0f);
    const float fx = u * (float)(m_Width - 1);
    const float fz = v * (float)(m_Height - 1);
    const int ix = CellIndex(fx);
    const int iz = CellIndex(fz);
    const float dx = fx - (float)ix;
    const float dz = fz - (float)iz;
    const Vector3f bottom = ComputeNormal(ix, iz) * (1.0f - dx) + ComputeNormal(ix + 1, iz) * dx;
    const Vector3f top = ComputeNormal(ix, iz + 1) * (1.0f - dx) + ComputeNormal(ix + 1, iz + 1) * dx;
    const Vector3f blend = top * dz + bottom * (1.0f - dz);
    const float length = Magnitude(blend);
    // Blending unit vectors shortens them, so the result is normalised again; a blend that cancels
    // out gives the zero vector instead of a division by zero.
    return length > 0.0f ? blend / length : Vector3f(0.0f, 0.0f, 0.0f);
}

// Like GetHeight, but an index past an edge is read from the adjoining terrain, with that
// terrain's own samples and vertical scale. With no renderer or no neighbour on that side the
// index stays as it is and GetHeight clamps it.
float Heightmap::GetHeightAcrossNeighbors(int x, int y, const TerrainPatchRenderer* renderer) const
{
    const Heightmap* map = this;
    const TerrainPatchRenderer* at = renderer;
    // Moves an index before the first sample (below) or past the last (above) into the
    // neighbour on that side, when it has terrain data; the map reached so far changes with it.
    auto redirect = [&](int& index, int size, const TerrainPatchRenderer* below, const TerrainPatchRenderer* above,
                        int Heightmap::*side) {
        const bool before = index < 0;
        if (!before && index < size)
            return;
        const TerrainPatchRenderer* next = before ? below : above;
        const Heightmap* other = next != nullptr ? next->GetHeightmap() : nullptr;
        if (other == nullptr)
            return;
        // Adjoining terrains share their border sample, so it is stepped over: index -1 becomes
        // 127 in a neighbour 129 wide, and index 129 here becomes 1 in the next one.
        index += before ? other->*side - 1 : 1 - size;
        map = other;
        at = next;
    };
    if (at != nullptr)
    {
        redirect(x, map->m_Width, at->GetLeftNeighbor(), at->GetRightNeighbor(), &Heightmap::m_Width);
        // This must follow the x step, since it starts from the map and renderer reached there: a
        // corner index goes to the left or right neighbour first and then to that one's bottom or
        // top neighbour.
        redirect(y, map->m_Height, at->GetBottomNeighbor(), at->GetTopNeighbor(), &Heightmap::m_Height);
    }
    return map->GetHeight(x, y);
}

Vector3f Heightmap::ComputeNormalAcrossNeighbors(int x, int y, const TerrainPatchRenderer* renderer) const
{
    return SobelNormal(x, y, m_Scale, [this, renderer](int i, int j) { return GetHeightAcrossNeighbors(i, j, renderer); });
}

// The tables store level 0 first, each level row by row in y. With m_Levels = 2, patch (1, 1) of
// level 1 is at 1 + 1 * 2 + 16 = 19. The coordinates are not checked, so an x beyond the level's
// side lands on another patch's entry.
int Heightmap::GetPatchIndex(int x, int y, int level) const
{
    int offset = 0;
    for (int k = 0; k < level; ++k)
        offset += 1 << (2 * (m_Levels - k));
    return x + y * (1 << (m_Levels - level)) + offset;
}

float Heightmap::GetMaximumHeightError(int x, int y, int level) const
{
    const int index = GetPatchIndex(x, y, level);
    return index >= 0 && (size_t)index < m_PrecomputedError.size() ? m_PrecomputedError[(size_t)index] : 0.0f;
}

// The box is relative to the terrain's own corner, with half sizes as its extent. Patch x = 1 of
// level 1 covers samples 32 to 64, so its centre is at 48 * m_Scale.x. Without table data the box
// is flat at height 0.
AABB Heightmap::GetPatchBounds(int x, int y, int level) const
{
    const int s = 16 << level;
    const int index = GetPatchIndex(x, y, level);
    float lo = 0.0f, hi = 0.0f;
    if (index >= 0 && 2 * (size_t)index + 1 < m_MinMaxPatchHeights.size())
    {
        lo = m_MinMaxPatchHeights[2 * (size_t)index];
        hi = m_MinMaxPatchHeights[2 * (size_t)index + 1];
    }
    const Vector3f center(((float)(x * s) + (float)((x + 1) * s)) * 0.5f * m_Scale.x, (lo + hi) * 0.5f * m_Scale.y,
                          ((float)(y * s) + (float)((y + 1) * s)) * 0.5f * m_Scale.z);
    const Vector3f extent((float)s * 0.5f * m_Scale.x, (hi - lo) * 0.5f * m_Scale.y, (float)s * 0.5f * m_Scale.z);
    return AABB(center, extent);
}

Vector3f Heightmap::GetSize() const
{
    return Vector3f(((float)m_Width - 1.0f) * m_Scale.x, m_Scale.y, ((float)m_Height - 1.0f) * m_Scale.z);
}

int Heightmap::GetMaterialIndex() const
{
    const PhysicMaterial* material = m_DefaultPhysicMaterial.Dereference();
    return material != nullptr ? std::max(material->GetMaterialIndex(), 0) : 0;
}

// On success the caller owns desc.samples and must release it with std::free; on failure desc is
// left untouched.
bool Heightmap::BuildHeightFieldDesc(PhysicsHeightFieldDesc& desc) const
{
    if (!HasAllSamples())
        return false;
    const size_t count = (size_t)m_Width * (size_t)m_Height;
    uint8_t* samples = static_cast<uint8_t*>(std::malloc(count * 4));
    if (samples == nullptr)
        return false;
    const int material = GetMaterialIndex();
    for (size_t i = 0; i < count; ++i)
        PackHeightFieldSample(m_Heights[i], material, samples + 4 * i);
    desc = PhysicsHeightFieldDesc();
    // Rows follow x and columns follow y, matching the storage order, so the samples are packed in
    // one straight pass.
    desc.rows = m_Width;
    desc.columns = m_Height;
    desc.samples = samples;
    return true;
}

// Writes the height in native byte order, then the material twice, the first time with the high
// bit set. Only 7 bits of the index survive: material 5 gives 0x85 and 0x05, and 130 wraps to 2.
void Heightmap::PackHeightFieldSample(int16_t height, int materialIndex, uint8_t out[4])
{
    const uint8_t material = (uint8_t)(materialIndex & 0x7F);
    std::memcpy(out, &height, 2);
    out[2] = (uint8_t)(material | 0x80);
    out[3] = material;
}

void Heightmap::RecomputePatchTables()
{
    // Both tables are emptied before the layout check, so an unsuitable map leaves no stale
    // entries: IsPatchLayoutValid then fails and GetMaximumHeightError returns 0.
    m_PrecomputedError.clear();
    m_MinMaxPatchHeights.clear();
    if (m_Levels < 0 || m_Levels > 12 || !HasAllSamples() || m_Width != (16 << m_Levels) + 1 || m_Width != m_Height)
        return;
    const size_t patches = (size_t)GetTotalPatchCount(m_Levels);
    m_PrecomputedError.assign(patches, 0.0f);
    m_MinMaxPatchHeights.assign(2 * patches, 0.0f);
    for (int level = 0; level <= m_Levels; ++level)
    {
        const int side = 1 << (m_Levels - level);
        const int step = 1 << level;
        const int span = 16 << level;
        for (int py = 0; py < side; ++py)
            for (int px = 0; px < side; ++px)
            {
                const int index = GetPatchIndex(px, py, level);
                int lo = 32767, hi = -32768;
                float error = 0.0f;
                // Both loops include the far border, so samples shared by adjacent patches count
                // towards each of them.
                for (int sx = px * span; sx <= (px + 1) * span; ++sx)
                    for (int sz = py * span; sz <= (py + 1) * span; ++sz)
                    {
                        const int h = GetRawSample(sx, sz);
                        lo = std::min(lo, h);
                        hi = std::max(hi, h);
                        // A level 0 patch uses every sample, so its error stays 0 and only the
                        // height range is needed.
                        if (level == 0)
                            continue;
                        // The patch's own grid: cells of `step` samples split along their
                        // (0,0)-(1,1) diagonal, as the patch triangles are.
                        const int cx = (sx - px * span) / step * step + px * span;
                        const int cz = (sz - py * span) / step * step + py * span;
                        const float dx = (float)(sx - cx) / (float)step;
                        const float dz = (float)(sz - cz) / (float)step;
                        // On the patch's far border the cell starts at the border itself and its
                        // offset is 0, so corners beyond the patch are fetched but carry no
                        // weight.
                        const int nx = std::min(cx + step, m_Width - 1), nz = std::min(cz + step, m_Height - 1);
                        const float h00 = GetHeight(cx, cz), h11 = GetHeight(nx, nz);
                        float grid;
                        if (dx > dz)
                        {
                            const float h10 = GetHeight(nx, cz);
                            grid = h00 + (h10 - h00) * dx + (h11 - h10) * dz;
                        }
                        else
                        {
                            const float h01 = GetHeight(cx, nz);
                            grid = h00 + (h01 - h00) * dz + (h11 - h01) * dx;
                        }
                        // The error is the largest vertical gap between the samples and the
                        // coarser surface. At level 1, heights 0, 3, 2 along x put the grid at 1
                        // under the middle sample, an error of 2.
                        error = std::max(error, std::fabs(GetHeight(sx, sz) - grid));
                    }
                m_PrecomputedError[(size_t)index] = error;
                // The range is stored without m_Scale.y, which GetPatchBounds applies on reading.
                // The error above already includes it, so a change of vertical scale calls for new
                // errors but not new ranges.
                m_MinMaxPatchHeights[2 * (size_t)index] = (float)lo / kHeightmapSampleRange;
                m_MinMaxPatchHeights[2 * (size_t)index + 1] = (float)hi / kHeightmapSampleRange;
            }
    }
}

// Can still return null, when there is no physics module or the samples are incomplete. A field
// that exists is returned as it is; changed samples reach it through CreateOrUpdateHeightField.
PhysicsHeightField* Heightmap::GetNxHeightField()
{
    if (m_HeightField == nullptr)
        CreateOrUpdateHeightField();
    return m_HeightField;
}

void Heightmap::CreateOrUpdateHeightField()
{
    IPhysics* physics = GetIPhysics();
    if (physics == nullptr)
        return;
    PhysicsHeightFieldDesc desc;
    if (!BuildHeightFieldDesc(desc))
        return;
    // An existing field is reloaded in place, so m_HeightField keeps its value across updates.
    if (m_HeightField == nullptr)
        m_HeightField = physics->CreateHeightField(desc);
    else
        physics->ReloadHeightField(m_HeightField, desc);
    std::free(const_cast<void*>(desc.samples));
}

// The field is refreshed first so that the colliders are recreated against the new samples.
void Heightmap::UpdatePhysics()
{
    CreateOrUpdateHeightField();
    RecreateColliders();
}

void Heightmap::RecreateColliders()
{
    // Create unlinks a collider and links it again: walk a copy.
    const std::vector<Collider*> colliders = m_Colliders;
    for (Collider* collider : colliders)
        if (std::find(m_Colliders.begin(), m_Colliders.end(), collider) != m_Colliders.end())
            collider->Create(nullptr);
}

void Heightmap::ReleaseHeightField()
{
    if (m_HeightField == nullptr)
        return;
    if (IPhysics* physics = GetIPhysics())
        physics->ReleaseHeightField(m_HeightField);
    // Cleared even when the physics module is already gone, so a second release does nothing and
    // GetNxHeightField can build a new field.
    m_HeightField = nullptr;
}

// Adding a collider twice keeps a single entry, so RecreateColliders handles it once.
void Heightmap::AddCollider(Collider* collider)
{
    if (std::find(m_Colliders.begin(), m_Colliders.end(), collider) == m_Colliders.end())
        m_Colliders.push_back(collider);
}

void Heightmap::RemoveCollider(Collider* collider)
{
    m_Colliders.erase(std::remove(m_Colliders.begin(), m_Colliders.end(), collider), m_Colliders.end());
}

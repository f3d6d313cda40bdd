/*
 * Keeps collision planes under one 64-bit key, made from the voxel cell of a position and the
 * dominant axis of a direction. Store and Find both take the key from ComputeKey, so a look-up
 * must use a voxel size that gives the same cells. Store writes the map and then the bit filter,
 * while Find asks the filter first: a map entry without its filter bit would never be found.
 */
#include "particles/CollisionPlaneCache.h"

#include <cmath>
#include <cstring>


namespace
{
constexpr uint64_t kKeySeed = 0xDEADBEEF186726FEull;

// floor(value) as an int, clamped to the int range (not a number gives 0): huge positions must not
// make the float-to-int conversion undefined.
int32_t Cell(float value)
{
    const double f = std::floor((double)value);
    if (!(f == f))
        return 0;
    if (f <= -2147483648.0)
        return INT32_MIN;
    if (f >= 2147483647.0)
        return INT32_MAX;
    return (int32_t)f;
}
// MurmurHash64A of three cell coordinates (12 bytes, little-endian), written out for that one
// length: the key is taken for every particle the cache answers.
inline uint64_t HashCells(const int32_t cell[3])
{
    constexpr uint64_t m = 0xc6a4a7935bd1e995ull;
    constexpr int r = 47;
    uint64_t h = kKeySeed ^ (12u * m);
    uint64_t k = (uint64_t)(uint32_t)cell[0] | ((uint64_t)(uint32_t)cell[1] << 32);
    k *= m;
    k ^= k >> r;
    k *= m;
    h ^= k;
    h *= m;
    h ^= (uint64_t)(uint32_t)cell[2];
    h *= m;
    h ^= h >> r;
    h *= m;
    h ^= h >> r;
    return h;
}
}  // namespace

CollisionPlaneCache::CollisionPlaneCache()
{
    // dense_hash_map needs its empty key before the first insert.
    m_Map.set_empty_key(kEmptyKey);
    m_Map.set_deleted_key(kDeletedKey);
    m_Map.set_resizing_parameters(0.2f, 0.5f);
}

int CollisionPlaneCache::DirectionClass(const Vector3f& d)
{
    const float ax = std::fabs(d.x), ay = std::fabs(d.y), az = std::fabs(d.z);
    if (ax >= ay && ax >= az)
        return d.x > 0.0f ? 0 : 1;
    if (ay >= az)
        return d.y > 0.0f ? 2 : 3;
    return d.z > 0.0f ? 4 : 5;
}

uint64_t CollisionPlaneCache::ComputeKey(const Vector3f& position, const Vector3f& direction, float voxelSize)
{
    const float s = voxelSize > kMinVoxelSize ? voxelSize : kMinVoxelSize;
    // With a voxel size of 1, position (2.5, 9, -0.5) falls in cell (2, 2, -1): y is divided by 4,
    // and floor keeps the cells beside zero as wide as the others.
    const int32_t cell[3] = {Cell(position.x / s), Cell(position.y / (4.0f * s)), Cell(position.z / s)};
    uint64_t key = HashCells(cell);
    // The class, 0 to 5, changes only the low three bits, so the directions of one cell share a
    // filter bit and the map tells them apart.
    key ^= (uint64_t)(uint32_t)DirectionClass(direction);
    return AvoidReservedKeys(key);
}

bool CollisionPlaneCache::Store(const Vector3f& position, const Vector3f& direction, const float plane[4],
                                int32_t first, int32_t second, float voxelSize)
{
    const uint64_t key = ComputeKey(position, direction, voxelSize);
    CachedCollisionPlane& value = m_Map[key];
    std::memcpy(value.plane, plane, sizeof(value.plane));
    value.first = first;
    value.second = second;
    // The map already counts the new key here. The first 4096 bits serve 512 planes; the 513th
    // makes the filter grow.
    if (m_Filter.empty() || (m_Map.size() << 3) > ((size_t)1 << m_FilterBitsLog2))
        GrowFilter();
    SetFilterBit(key);
    return true;
}

void CollisionPlaneCache::GrowFilter()
{
    while ((m_Map.size() << 3) > ((size_t)1 << m_FilterBitsLog2) && m_FilterBitsLog2 < 40)
        ++m_FilterBitsLog2;
    // A key's bit index is its top m_FilterBitsLog2 bits, so a new size moves the bits and the
    // filter is refilled from the map. 12 gives 4096 bits in 64 words.
    m_Filter.assign((size_t)1 << (m_FilterBitsLog2 - 6), 0u);
    for (const auto& entry : m_Map)
        SetFilterBit(entry.first);
}

bool CollisionPlaneCache::Find(const Vector3f& position, const Vector3f& direction, float plane[4], int32_t& first,
                               int32_t& second, float voxelSize) const
{
    const CachedCollisionPlane* found = FindKey(ComputeKey(position, direction, voxelSize));
    if (found == nullptr)
        return false;
    std::memcpy(plane, found->plane, sizeof(found->plane));
    first = found->first;
    second = found->second;
    return true;
}

#include "particles/CollisionPlaneCache.h"

#include <cmath>
#include <cstring>

#include "foundation/Hash.h"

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
}  // namespace

CollisionPlaneCache::CollisionPlaneCache()
{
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
    const int32_t cell[3] = {Cell(position.x / s), Cell(position.y / (4.0f * s)), Cell(position.z / s)};
    uint64_t key = MurmurHash64A(cell, (int)sizeof(cell), kKeySeed);
    key ^= (uint64_t)(uint32_t)DirectionClass(direction);
    return AvoidReservedKeys(key);
}

bool CollisionPlaneCache::Store(const Vector3f& position, const Vector3f& direction, const float plane[4],
                                int32_t first, int32_t second, float voxelSize)
{
    CachedCollisionPlane& value = m_Map[ComputeKey(position, direction, voxelSize)];
    std::memcpy(value.plane, plane, sizeof(value.plane));
    value.first = first;
    value.second = second;
    return true;
}

bool CollisionPlaneCache::Find(const Vector3f& position, const Vector3f& direction, float plane[4], int32_t& first,
                               int32_t& second, float voxelSize) const
{
    const auto it = m_Map.find(ComputeKey(position, direction, voxelSize));
    if (it == m_Map.end())
        return false;
    std::memcpy(plane, it->second.plane, sizeof(it->second.plane));
    first = it->second.first;
    second = it->second.second;
    return true;
}

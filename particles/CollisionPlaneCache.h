#pragma once

#include <cstdint>

#include <sparsehash/dense_hash_map>

#include "foundation/math/Vector3.h"

// The plane a collision query found last time, with the two values stored beside it (the
// collision module keeps the collider's and the body's instance IDs there).
struct CachedCollisionPlane
{
    float plane[4];  // normal x, y, z, distance
    int32_t first;
    int32_t second;
};

// The world-collision plane cache: per voxel cell (four times taller than wide) and dominant
// direction of travel, the last plane found. The map starts at 32 buckets, grows past half full
// and shrinks below a fifth full. Not locked: one system's job uses its own cache.
class CollisionPlaneCache
{
public:
    // The map's empty and deleted keys. A computed key equal to either is used with its low bit
    // flipped, which gives neither of them.
    static constexpr uint64_t kEmptyKey = ~(uint64_t)0;
    static constexpr uint64_t kDeletedKey = ~(uint64_t)0 ^ 2u;
    // The smallest voxel size used; zero, negative or not-a-number sizes become this.
    static constexpr float kMinVoxelSize = 1e-4f;

    CollisionPlaneCache();

    // Stores (replacing an earlier entry under the same key); always true.
    bool Store(const Vector3f& position, const Vector3f& direction, const float plane[4], int32_t first,
               int32_t second, float voxelSize);
    // Copies the stored plane and values out; false (outputs untouched) when none is stored.
    bool Find(const Vector3f& position, const Vector3f& direction, float plane[4], int32_t& first, int32_t& second,
              float voxelSize) const;

    size_t size() const { return m_Map.size(); }
    size_t bucket_count() const { return m_Map.bucket_count(); }

    // The key of a position and direction: MurmurHash64A of the three cell coordinates with the
    // direction class XORed into its low word.
    static uint64_t ComputeKey(const Vector3f& position, const Vector3f& direction, float voxelSize);
    // 0 (+x) or 1 (-x) when |x| is largest (ties go to x, then y), 2/3 for y, 4/5 for z; a zero
    // component counts as negative.
    static int DirectionClass(const Vector3f& direction);
    // The key itself, or with its low bit flipped when it is the empty or deleted key.
    static uint64_t AvoidReservedKeys(uint64_t key) { return key == kEmptyKey || key == kDeletedKey ? key ^ 1u : key; }

private:
    struct KeyHash
    {
        size_t operator()(uint64_t key) const { return (size_t)(key ^ (key >> 32)); }
    };
    google::dense_hash_map<uint64_t, CachedCollisionPlane, KeyHash> m_Map;
};

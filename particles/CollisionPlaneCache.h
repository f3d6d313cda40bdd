#pragma once

#include <cstdint>
#include <vector>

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
// and shrinks below a fifth full. Beside it a filter of at least eight bits per stored plane (made
// by the first store, doubled and refilled from the map as it grows) answers most look-ups of keys
// never stored without touching the map, whose buckets are spread over much more memory. Not
// locked: one system's job uses its own cache.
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

    // The entry stored under a key from ComputeKey, or null.
    const CachedCollisionPlane* FindKey(uint64_t key) const
    {
        if (!MayHold(key))
            return nullptr;
        const auto it = m_Map.find(key);
        return it != m_Map.end() ? &it->second : nullptr;
    }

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
    static constexpr unsigned kFirstFilterBitsLog2 = 12;
    // The filter bit of a key: its top bits (the map's buckets come from its low ones).
    uint64_t FilterBit(uint64_t key) const { return key >> (64 - m_FilterBitsLog2); }
    bool MayHold(uint64_t key) const
    {
        if (m_Filter.empty())
            return false;
        const uint64_t bit = FilterBit(key);
        return (m_Filter[bit >> 6] >> (bit & 63)) & 1u;
    }
    void SetFilterBit(uint64_t key)
    {
        const uint64_t bit = FilterBit(key);
        m_Filter[bit >> 6] |= (uint64_t)1 << (bit & 63);
    }
    // Sizes the filter for the map's planes, refilling it when it grows.
    void GrowFilter();

    struct KeyHash
    {
        size_t operator()(uint64_t key) const { return (size_t)(key ^ (key >> 32)); }
    };
    google::dense_hash_map<uint64_t, CachedCollisionPlane, KeyHash> m_Map;
    std::vector<uint64_t> m_Filter;  // a set bit: some stored key has it; never cleared, as the map
    unsigned m_FilterBitsLog2 = kFirstFilterBitsLog2;
};

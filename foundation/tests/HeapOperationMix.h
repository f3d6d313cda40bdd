#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

// A fixed, seeded mix of allocations, frees and resizes run against a heap, with the heap's own
// consistency check after every operation and the bytes of a live block checked whenever it is
// freed or resized. Most sizes are small (up to 200 bytes) or medium (up to 8,000); one request in
// five is one of the caller's edge sizes: class boundaries and their neighbours, the largest
// blocks the heap holds, requests it cannot serve.
//
// The heap adaptor offers: void* Allocate(size_t); void Free(void*); void* Reallocate(void*,
// size_t), where null leaves the old block as it was; size_t UsableSize(const void*); bool
// Consistent(). A request the heap refuses (null) is counted, not failed: the caller knows which
// refusals are right. A heap that never runs out (one that grows) is kept below `liveLimit` live
// blocks, so that its check after every operation stays cheap; a pool fills up instead.
struct HeapMixResult
{
    size_t served = 0;
    size_t refused = 0;
};

template <class Heap>
void RunHeapOperationMix(Heap& heap, uint32_t seed, int operations, size_t liveLimit,
                         const std::vector<size_t>& edgeSizes, HeapMixResult& result)
{
    struct Live
    {
        unsigned char* p;
        size_t size;
        unsigned char tag;
    };
    std::mt19937 rng(seed);
    auto pickSize = [&]() -> size_t {
        unsigned kind = rng() % 20;
        if (kind < 9)
            return 1 + rng() % 200;
        if (kind < 16)
            return 1 + rng() % 8000;
        return edgeSizes[rng() % edgeSizes.size()];
    };
    auto holdsTag = [](const Live& l, const unsigned char* p, size_t bytes) {
        for (size_t b = 0; b < bytes; ++b)
            if (p[b] != l.tag)
                return false;
        return true;
    };
    std::vector<Live> live;
    for (int i = 0; i < operations; ++i)
    {
        unsigned op = rng() % 10;
        size_t size = pickSize();
        ASSERT_GT(size, 0u);
        if (live.empty() || (op < 5 && live.size() < liveLimit))
        {
            unsigned char* p = (unsigned char*)heap.Allocate(size);
            if (p == nullptr)
                ++result.refused;
            else
            {
                ++result.served;
                ASSERT_EQ((uintptr_t)p % 16, 0u) << "operation " << i;
                ASSERT_GE(heap.UsableSize(p), size) << "operation " << i;
                unsigned char tag = (unsigned char)rng();
                std::memset(p, tag, size);
                live.push_back({p, size, tag});
            }
        }
        else
        {
            size_t index = rng() % live.size();
            Live& l = live[index];
            ASSERT_TRUE(holdsTag(l, l.p, l.size)) << "operation " << i << ": a live block of " << l.size
                                                  << " bytes was overwritten";
            if (op < 8)
            {
                heap.Free(l.p);
                live[index] = live.back();
                live.pop_back();
            }
            else
            {
                unsigned char* q = (unsigned char*)heap.Reallocate(l.p, size);
                if (q == nullptr)
                    ++result.refused;
                else
                {
                    ++result.served;
                    ASSERT_EQ((uintptr_t)q % 16, 0u) << "operation " << i;
                    ASSERT_GE(heap.UsableSize(q), size) << "operation " << i;
                    ASSERT_TRUE(holdsTag(l, q, size < l.size ? size : l.size))
                        << "operation " << i << ": a resize to " << size << " bytes lost the block's bytes";
                    std::memset(q, l.tag, size);
                    l.p = q;
                    l.size = size;
                }
            }
        }
        ASSERT_TRUE(heap.Consistent()) << "after operation " << i << " (size " << size << ")";
    }
    for (Live& l : live)
    {
        ASSERT_TRUE(holdsTag(l, l.p, l.size));
        heap.Free(l.p);
        ASSERT_TRUE(heap.Consistent());
    }
}

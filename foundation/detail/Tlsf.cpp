#include "foundation/detail/Tlsf.h"

#include <cstdint>
#include <cstring>

#include "foundation/Log.h"

namespace
{
constexpr size_t kAlign = 16;
constexpr int kSecondLevelLog2 = 5;
constexpr int kSecondLevelCount = 1 << kSecondLevelLog2;        // 32 classes per power of two
constexpr int kFirstLevelShift = kSecondLevelLog2 + 4;           // log2(kAlign) = 4
constexpr size_t kSmallBlockLimit = (size_t)1 << kFirstLevelShift;  // below: linear classes of 16 bytes
constexpr int kFirstLevelMax = 31;                               // payloads stay below 2^31
constexpr int kFirstLevelCount = kFirstLevelMax - kFirstLevelShift + 1;
constexpr size_t kMaxBlockSize = ((size_t)1 << kFirstLevelMax) - kAlign;

constexpr size_t kFreeBit = 1;
constexpr size_t kSizeMask = ~(kAlign - 1);

// Every block starts with its physical predecessor and its payload size; a free block also links
// itself into its size class's list inside its payload.
struct Block
{
    Block* prevPhys;   // null for the first block of the pool
    size_t sizeFlags;  // payload bytes | kFreeBit
    Block* nextFree;
    Block* prevFree;
};
constexpr size_t kHeaderSize = 2 * sizeof(void*) <= kAlign ? kAlign : 2 * kAlign;
constexpr size_t kMinPayload = 2 * sizeof(Block*) <= kAlign ? kAlign : 2 * kAlign;
static_assert(offsetof(Block, nextFree) <= kHeaderSize, "header must cover the fixed fields");

struct Control
{
    uint32_t firstLevelBitmap;
    uint32_t secondLevelBitmap[kFirstLevelCount];
    Block* heads[kFirstLevelCount][kSecondLevelCount];
    Block* first;     // the first block
    Block* sentinel;  // the zero-sized used block that ends the chain
};

constexpr size_t AlignUp(size_t v, size_t a) { return (v + a - 1) & ~(a - 1); }
constexpr size_t kControlSize = AlignUp(sizeof(Control), kAlign);
constexpr size_t kPoolOverhead = kControlSize + 2 * kHeaderSize;

inline size_t SizeOf(const Block* b) { return b->sizeFlags & kSizeMask; }
inline bool IsFree(const Block* b) { return (b->sizeFlags & kFreeBit) != 0; }
inline void SetSize(Block* b, size_t size) { b->sizeFlags = size | (b->sizeFlags & kFreeBit); }
inline void SetFree(Block* b, bool isFree) { b->sizeFlags = (b->sizeFlags & kSizeMask) | (isFree ? kFreeBit : 0); }
inline char* Payload(Block* b) { return (char*)b + kHeaderSize; }
inline Block* FromPayload(const void* p) { return (Block*)((char*)p - kHeaderSize); }
inline Block* NextPhys(Block* b) { return (Block*)(Payload(b) + SizeOf(b)); }

inline int TlsfFloorLog2(size_t v) { return 63 - __builtin_clzll((unsigned long long)v); }

// The class a block of exactly `size` bytes belongs to.
void MapInsert(size_t size, int& fl, int& sl)
{
    if (size < kSmallBlockLimit)
    {
        fl = 0;
        sl = (int)(size / kAlign);
    }
    else
    {
        int f = TlsfFloorLog2(size);
        sl = (int)(size >> (f - kSecondLevelLog2)) - kSecondLevelCount;
        fl = f - kFirstLevelShift + 1;
    }
}

// The first class whose every block holds `size` bytes; false when none can.
bool MapSearch(size_t size, int& fl, int& sl)
{
    if (size >= kSmallBlockLimit)
        size += ((size_t)1 << (TlsfFloorLog2(size) - kSecondLevelLog2)) - 1;
    if (size > kMaxBlockSize + kAlign)
        return false;
    MapInsert(size, fl, sl);
    return fl < kFirstLevelCount;
}

void InsertFree(Control* c, Block* b)
{
    int fl, sl;
    MapInsert(SizeOf(b), fl, sl);
    Block* head = c->heads[fl][sl];
    b->nextFree = head;
    b->prevFree = nullptr;
    if (head)
        head->prevFree = b;
    c->heads[fl][sl] = b;
    c->firstLevelBitmap |= 1u << fl;
    c->secondLevelBitmap[fl] |= 1u << sl;
    SetFree(b, true);
}

void RemoveFree(Control* c, Block* b)
{
    int fl, sl;
    MapInsert(SizeOf(b), fl, sl);
    if (b->prevFree)
        b->prevFree->nextFree = b->nextFree;
    else
        c->heads[fl][sl] = b->nextFree;
    if (b->nextFree)
        b->nextFree->prevFree = b->prevFree;
    if (c->heads[fl][sl] == nullptr)
    {
        c->secondLevelBitmap[fl] &= ~(1u << sl);
        if (c->secondLevelBitmap[fl] == 0)
            c->firstLevelBitmap &= ~(1u << fl);
    }
    SetFree(b, false);
}

Block* FindFree(Control* c, size_t size)
{
    int fl, sl;
    if (!MapSearch(size, fl, sl))
        return nullptr;
    // MapSearch keeps fl below kFirstLevelCount and sl below 32. A first-level bit is set exactly
    // while its second-level word is non-zero (InsertFree and RemoveFree keep that between calls,
    // tlsf_check verifies it), so the word found through it has a bit.
    uint32_t slMap = c->secondLevelBitmap[fl] & (~0u << sl);
    if (slMap == 0)
    {
        uint32_t flMap = fl + 1 < 32 ? c->firstLevelBitmap & (~0u << (fl + 1)) : 0;
        if (flMap == 0)
            return nullptr;
        fl = __builtin_ctz(flMap);
        slMap = c->secondLevelBitmap[fl];
    }
    sl = __builtin_ctz(slMap);
    return c->heads[fl][sl];
}

size_t AdjustRequest(size_t size)
{
    if (size == 0 || size > kMaxBlockSize)
        return 0;
    size_t adjusted = AlignUp(size, kAlign);
    return adjusted < kMinPayload ? kMinPayload : adjusted;
}

// Cuts the payload of used block `b` down to `size` bytes when the rest can form a block of its
// own; the rest becomes free and merges with a free successor.
void TrimUsed(Control* c, Block* b, size_t size)
{
    size_t current = SizeOf(b);
    if (current < size + kHeaderSize + kMinPayload)
        return;
    Block* next = NextPhys(b);
    SetSize(b, size);
    Block* rest = NextPhys(b);
    rest->prevPhys = b;
    rest->sizeFlags = current - size - kHeaderSize;
    if (IsFree(next))
    {
        RemoveFree(c, next);
        SetSize(rest, SizeOf(rest) + kHeaderSize + SizeOf(next));
        next = NextPhys(rest);
    }
    next->prevPhys = rest;
    InsertFree(c, rest);
}
}

size_t tlsf_pool_size_min()
{
    return kPoolOverhead + kMinPayload;
}

size_t tlsf_pool_size_max()
{
    return kPoolOverhead + kMaxBlockSize;
}

tlsf_t tlsf_create(void* mem, size_t bytes)
{
    uintptr_t start = (uintptr_t)mem;
    uintptr_t aligned = AlignUp(start, kAlign);
    size_t usable = bytes >= aligned - start ? bytes - (aligned - start) : 0;
    usable &= ~(kAlign - 1);
    if (mem == nullptr || usable < tlsf_pool_size_min() || usable > tlsf_pool_size_max())
    {
        PrintConsole("tlsf_create: Pool size must be between %u and %u bytes.\n", (unsigned)tlsf_pool_size_min(),
                     (unsigned)tlsf_pool_size_max());
        return nullptr;
    }

    Control* c = (Control*)aligned;
    std::memset(c, 0, sizeof(Control));
    Block* first = (Block*)(aligned + kControlSize);
    first->prevPhys = nullptr;
    first->sizeFlags = usable - kPoolOverhead;
    Block* sentinel = NextPhys(first);
    sentinel->prevPhys = first;
    sentinel->sizeFlags = 0;
    c->first = first;
    c->sentinel = sentinel;
    InsertFree(c, first);
    return c;
}

void tlsf_destroy(tlsf_t pool)
{
    (void)pool;
}

void* tlsf_malloc(tlsf_t pool, size_t size)
{
    Control* c = (Control*)pool;
    size_t adjusted = AdjustRequest(size);
    if (adjusted == 0)
        return nullptr;
    Block* b = FindFree(c, adjusted);
    if (b == nullptr)
        return nullptr;
    RemoveFree(c, b);
    TrimUsed(c, b, adjusted);
    return Payload(b);
}

void tlsf_free(tlsf_t pool, void* ptr)
{
    if (ptr == nullptr)
        return;
    Control* c = (Control*)pool;
    Block* b = FromPayload(ptr);
    Block* prev = b->prevPhys;
    if (prev && IsFree(prev))
    {
        RemoveFree(c, prev);
        SetSize(prev, SizeOf(prev) + kHeaderSize + SizeOf(b));
        b = prev;
    }
    Block* next = NextPhys(b);
    if (IsFree(next))
    {
        RemoveFree(c, next);
        SetSize(b, SizeOf(b) + kHeaderSize + SizeOf(next));
        next = NextPhys(b);
    }
    next->prevPhys = b;
    InsertFree(c, b);
}

void* tlsf_realloc(tlsf_t pool, void* ptr, size_t size)
{
    if (ptr == nullptr)
        return tlsf_malloc(pool, size);
    if (size == 0)
    {
        tlsf_free(pool, ptr);
        return nullptr;
    }
    Control* c = (Control*)pool;
    size_t adjusted = AdjustRequest(size);
    if (adjusted == 0)
        return nullptr;
    Block* b = FromPayload(ptr);
    size_t current = SizeOf(b);
    if (adjusted > current)
    {
        Block* next = NextPhys(b);
        if (IsFree(next) && current + kHeaderSize + SizeOf(next) >= adjusted)
        {
            RemoveFree(c, next);
            SetSize(b, current + kHeaderSize + SizeOf(next));
            NextPhys(b)->prevPhys = b;
            TrimUsed(c, b, adjusted);
            return ptr;
        }
        void* moved = tlsf_malloc(pool, size);
        if (moved == nullptr)
            return nullptr;
        std::memcpy(moved, ptr, current);
        tlsf_free(pool, ptr);
        return moved;
    }
    TrimUsed(c, b, adjusted);
    return ptr;
}

size_t tlsf_block_size(const void* ptr)
{
    return ptr ? SizeOf(FromPayload(ptr)) : 0;
}

int tlsf_check(tlsf_t pool)
{
    Control* c = (Control*)pool;
    int faults = 0;

    // The physical chain: links, flags, the no-adjacent-free rule, and every free block reachable
    // from its class's list head or from the block before it in that list.
    size_t freeInChain = 0;
    Block* prev = nullptr;
    Block* b = c->first;
    auto inPool = [c](const Block* p) {
        return (uintptr_t)p >= (uintptr_t)c->first && (uintptr_t)p < (uintptr_t)c->sentinel &&
               ((uintptr_t)p & (kAlign - 1)) == 0;
    };
    while (b != c->sentinel)
    {
        if (b->prevPhys != prev)
            ++faults;
        if ((SizeOf(b) & (kAlign - 1)) != 0 || SizeOf(b) < kMinPayload)
            ++faults;
        if (IsFree(b))
        {
            ++freeInChain;
            if (prev && IsFree(prev))
                ++faults;
            int fl, sl;
            MapInsert(SizeOf(b), fl, sl);
            if (fl >= kFirstLevelCount)
                ++faults;
            else if (b->prevFree == nullptr ? c->heads[fl][sl] != b
                                            : !inPool(b->prevFree) || b->prevFree->nextFree != b)
                ++faults;
        }
        prev = b;
        b = NextPhys(b);
        if ((uintptr_t)b > (uintptr_t)c->sentinel)
            return faults + 1;  // a size ran past the end: the chain cannot be followed
    }
    if (c->sentinel->prevPhys != prev || SizeOf(c->sentinel) != 0 || IsFree(c->sentinel))
        ++faults;
    if (prev && IsFree(prev) && IsFree(c->sentinel))
        ++faults;

    // The bitmaps against each other and against the list heads: a first-level bit exactly when
    // its second-level word is non-zero (none beyond the classes), a second-level bit exactly
    // when its list has a head. Then the lists: members free, of their class, linked both ways.
    if ((c->firstLevelBitmap >> (kFirstLevelCount - 1) >> 1) != 0)
        ++faults;
    size_t freeInLists = 0;
    for (int fl = 0; fl < kFirstLevelCount; ++fl)
    {
        bool flBit = (c->firstLevelBitmap >> fl) & 1;
        if (flBit != (c->secondLevelBitmap[fl] != 0))
            ++faults;
        for (int sl = 0; sl < kSecondLevelCount; ++sl)
        {
            bool slBit = (c->secondLevelBitmap[fl] >> sl) & 1;
            Block* head = c->heads[fl][sl];
            if (slBit != (head != nullptr))
                ++faults;
            Block* prevFree = nullptr;
            for (Block* f = head; f; f = f->nextFree)
            {
                if (!inPool(f))
                {
                    ++faults;  // not a block of this pool: the list cannot be followed
                    break;
                }
                ++freeInLists;
                int mfl, msl;
                MapInsert(SizeOf(f), mfl, msl);
                if (!IsFree(f) || mfl != fl || msl != sl || f->prevFree != prevFree)
                    ++faults;
                prevFree = f;
                if (freeInLists > freeInChain)
                    return faults + 1;  // a cycle or a stray block in the lists
            }
        }
    }
    if (freeInLists != freeInChain)
        ++faults;
    return faults;
}

tlsf_classes tlsf_classes_of(tlsf_t pool)
{
    Control* c = (Control*)pool;
    return {&c->firstLevelBitmap, c->secondLevelBitmap, (void**)&c->heads[0][0], kFirstLevelCount, kSecondLevelCount};
}

void tlsf_walk_pool(tlsf_t pool, tlsf_walker walker, void* user)
{
    Control* c = (Control*)pool;
    for (Block* b = c->first; b != c->sentinel; b = NextPhys(b))
        walker(Payload(b), SizeOf(b), IsFree(b) ? 0 : 1, user);
}

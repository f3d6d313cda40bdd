#pragma once

#include <cstddef>
#include <cstdint>

// Two-level segregated-fit pool allocator: constant-time malloc and free over one caller-supplied
// memory block. The first level splits block sizes by powers of two, the second level splits each
// power of two into 32 classes; two bitmaps find the smallest non-empty class that fits in a few
// instructions. Neighbouring free blocks are merged at once, so no two free blocks are adjacent.
//
// The pool's control structure lives at the start of the memory block; the pool never allocates.
// Payloads are 16-byte aligned when the memory block is. Not thread-safe: callers lock.

typedef void* tlsf_t;

// Creates a pool over `bytes` bytes at `mem`. Sizes outside [tlsf_pool_size_min, tlsf_pool_size_max]
// print "tlsf_create: Pool size must be between %u and %u bytes.\n" and give null.
tlsf_t tlsf_create(void* mem, size_t bytes);
// Forgets the pool; the memory block belongs to the caller again.
void tlsf_destroy(tlsf_t pool);

// Null when size is 0 or when no free block is found. The search is constant-time: it takes the
// first non-empty size class at or above the smallest one whose every block holds `size` bytes,
// and does not look through the class `size` falls in, where some blocks would hold it and some
// not (above 512 bytes a class spans 1/32 of a power of two). So an empty pool serves requests up
// to the lower bound of its free block's class, and none above, though the block is larger.
void* tlsf_malloc(tlsf_t pool, size_t size);
// Null is ignored. `ptr` must come from this pool.
void tlsf_free(tlsf_t pool, void* ptr);
// Null allocates; size 0 frees and gives null. Grows in place into a free neighbour when it can.
// On failure gives null and leaves the old block untouched.
void* tlsf_realloc(tlsf_t pool, void* ptr, size_t size);
// The usable size of a live block (at least the size asked for).
size_t tlsf_block_size(const void* ptr);

// Consistency check of the block chain, the free lists and the bitmaps: 0 when sound, otherwise
// the number of faults found.
int tlsf_check(tlsf_t pool);

// Where a pool keeps its search structure, for tests that damage it on purpose. Bit fl of the
// first-level bitmap says that secondLevelBitmaps[fl] is not zero; bit sl of that word says that
// heads[fl * secondLevelCount + sl], the first free block of class (fl, sl), is not null.
struct tlsf_classes
{
    uint32_t* firstLevelBitmap;
    uint32_t* secondLevelBitmaps;
    void** heads;
    int firstLevelCount;
    int secondLevelCount;
};
tlsf_classes tlsf_classes_of(tlsf_t pool);

// Calls `walker` for every block of the pool in address order.
typedef void (*tlsf_walker)(void* ptr, size_t size, int used, void* user);
void tlsf_walk_pool(tlsf_t pool, tlsf_walker walker, void* user);

size_t tlsf_pool_size_min();
size_t tlsf_pool_size_max();

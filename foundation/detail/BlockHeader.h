#pragma once

#include <cstddef>
#include <cstdint>

// The header that the default and the dynamic-heap allocators write in front of every block:
// the word just below the user pointer holds (requested size << 1) | gap bit; with the gap bit set
// the word below it holds the gap, the bytes skipped between the raw block and the header word
// to reach the alignment. The raw block therefore starts at user − sizeof(word) − gap.
// Raw blocks must be at least word aligned, so a gap is either 0 or at least one word.
//
// Layout on this 64-bit build, against the 32-bit layout the format was drawn up for (a 32-bit
// word): the header word is a size_t, 8 bytes (not 4), so it holds sizes up to 2^63 - 1; the raw
// block lies at user - 8 - gap (not - 4), a gap is 0 or at least 8; each raw block is requested as
// size + alignment + 7 bytes (not + 3); the overhead the statistics count per block is 23 bytes at
// alignment 16 (not 19). The figures follow from sizeof(Word); the asserts below pin them.
namespace blockheader
{
using Word = size_t;

// The raw size a request needs; 0 when size + alignment would overflow the header's size field.
inline size_t RawRequestSize(size_t size, size_t alignment)
{
    if (size > (SIZE_MAX >> 1) - alignment - sizeof(Word))
        return 0;
    return size + alignment + sizeof(Word) - 1;
}

// Bytes each block costs beyond its requested size (at the common alignment of 16).
constexpr size_t kBlockOverhead = 16 + sizeof(Word) - 1;

static_assert(sizeof(void*) != 8 || (sizeof(Word) == 8 && kBlockOverhead == 23), "64-bit block header layout");
static_assert(sizeof(void*) != 4 || (sizeof(Word) == 4 && kBlockOverhead == 19), "32-bit block header layout");

inline size_t GapFor(const void* raw, size_t alignment)
{
    return (alignment - 1) & (size_t)(0 - ((uintptr_t)raw + sizeof(Word)));
}

inline char* UserPointerFor(void* raw, size_t alignment)
{
    return (char*)raw + sizeof(Word) + GapFor(raw, alignment);
}

inline void Write(char* user, char* raw, size_t size)
{
    size_t gap = (size_t)(user - raw) - sizeof(Word);
    Word* header = (Word*)user - 1;
    *header = (size << 1) | (gap != 0 ? 1 : 0);
    if (gap != 0)
        header[-1] = gap;
}

inline size_t Size(const void* user)
{
    return ((const Word*)user)[-1] >> 1;
}

inline size_t Gap(const void* user)
{
    const Word* header = (const Word*)user - 1;
    return (*header & 1) ? header[-1] : 0;
}

inline char* Raw(const void* user)
{
    return (char*)user - sizeof(Word) - Gap(user);
}
}

#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/DynamicArray.h"

// A resizable bit array of 32-bit words: bit i is bit (i mod 32) of word (i div 32). Bits past
// the bit count in the last word are always 0. Indices are not checked: callers stay below
// GetBitCount().
class DynamicBitset
{
public:
    DynamicBitset() : m_Words(kMemDynamicArray), m_BitCount(0) {}

    // Keeps the existing bits (those below the new count), sets the new bits to `fill` and clears
    // the unused bits of the last word. A count of 0 frees the words.
    void Resize(size_t bitCount, bool fill = false);

    bool Test(size_t i) const { return (m_Words[i >> 5] >> (i & 31)) & 1u; }
    void Set(size_t i, bool value = true)
    {
        uint32_t mask = 1u << (i & 31);
        if (value)
            m_Words[i >> 5] |= mask;
        else
            m_Words[i >> 5] &= ~mask;
    }
    void Reset(size_t i) { Set(i, false); }

    size_t GetBitCount() const { return m_BitCount; }
    size_t GetWordCount() const { return m_Words.size(); }
    // Null when there are no words.
    const uint32_t* GetWords() const { return m_Words.data(); }
    uint32_t* GetWords() { return m_Words.data(); }

private:
    dynamic_array<uint32_t> m_Words;
    size_t m_BitCount;
};

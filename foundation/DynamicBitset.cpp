#include "foundation/DynamicBitset.h"

void DynamicBitset::Resize(size_t bitCount, bool fill)
{
    if (bitCount == 0)
    {
        m_Words.clear_dealloc();
        m_BitCount = 0;
        return;
    }

    size_t oldBitCount = m_BitCount;
    size_t wordCount = (bitCount + 31) / 32;
    m_Words.resize_initialized(wordCount, fill ? ~0u : 0u);

    // New bits inside the old last word: its unused bits are 0, so only a fill of 1 changes them.
    if (fill && bitCount > oldBitCount && (oldBitCount & 31) != 0)
        m_Words[oldBitCount >> 5] |= ~0u << (oldBitCount & 31);

    if ((bitCount & 31) != 0)
        m_Words[wordCount - 1] &= (1u << (bitCount & 31)) - 1u;
    m_BitCount = bitCount;
}

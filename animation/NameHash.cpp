/*
 * Hashes animation names with a table-driven CRC-32, filling the table on the first hash if nobody
 * has built it; HashName inverts the final state, while AppendPathComponent returns it raw so that
 * another component can follow.
 */
#include "animation/NameHash.h"

#include <cstring>

#include "foundation/Crc32.h"

namespace
{
NameHashTable g_NameHashTable = {{}, false};

uint32_t Feed(uint32_t state, const char* bytes, size_t length)
{
    if (!g_NameHashTable.built)
        BuildNameHashTable();
    const uint8_t* p = reinterpret_cast<const uint8_t*>(bytes);
    for (size_t i = 0; i < length; ++i)
        state = g_NameHashTable.entries[(state ^ p[i]) & 0xFFu] ^ (state >> 8);
    return state;
}
}  // namespace

const NameHashTable& GetNameHashTable()
{
    return g_NameHashTable;
}

void BuildNameHashTable()
{
    for (int i = 0; i < 256; ++i)
        g_NameHashTable.entries[i] = kCrc32Table[(size_t)i];
    g_NameHashTable.built = true;
}

uint32_t HashName(const char* bytes, size_t length)
{
    return ~Feed(kNameHashInitialState, bytes, length);
}

uint32_t HashName(const char* text)
{
    // Null gives length 0, so Feed returns 0xFFFFFFFF unchanged and the hash is 0, as for an empty
    // string.
    return HashName(text, text != nullptr ? std::strlen(text) : 0);
}

uint32_t AppendPathComponent(uint32_t state, const char* name)
{
    if (state != kNameHashInitialState)
        state = Feed(state, "/", 1);
    return Feed(state, name, name != nullptr ? std::strlen(name) : 0);
}

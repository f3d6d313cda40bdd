#pragma once

#include <cstddef>
#include <cstdint>

// Name IDs of the animation runtime: the standard CRC-32 of a name's bytes (what zlib's crc32
// gives), and path IDs of '/'-joined names built one component at a time.

struct NameHashTable
{
    uint32_t entries[256];
    bool built;
};

// The process-wide table; filled by BuildNameHashTable (again gives the same table).
const NameHashTable& GetNameHashTable();
void BuildNameHashTable();

constexpr uint32_t kNameHashInitialState = 0xFFFFFFFFu;

// The CRC-32 of the text's bytes (no terminator): "" is 0.
uint32_t HashName(const char* text);
uint32_t HashName(const char* bytes, size_t length);
// Continues a path hash: '/' first unless the state is the initial one, then the name's bytes.
// Returns the raw state; the path's ID is ~state.
uint32_t AppendPathComponent(uint32_t state, const char* name);

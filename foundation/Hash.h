#pragma once

#include <cstddef>
#include <cstdint>

// The two byte-range hashes the engine uses for keyword sets, property blocks, render-loop keys and
// the collision plane cache. Both are the published algorithms without variation: MurmurHash2A
// (incremental form, multiplier 0x5bd1e995, shift 24) and MurmurHash64A (multiplier
// 0xc6a4a7935bd1e995, shift 47). Input words are read little-endian whatever the host, at any
// alignment, so results are the same on every machine. A null pointer is fine when length is 0.

uint32_t MurmurHash2(const void* bytes, int length, uint32_t seed);
uint64_t MurmurHash64A(const void* bytes, int length, uint64_t seed);

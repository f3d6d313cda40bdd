#pragma once

#include <cstddef>

// Every allocation of the navigation runtime goes through these (navigation memory label,
// alignment 16).
void* dtAllocate(size_t size);
void* dtReallocate(void* ptr, size_t size);
void dtFree(void* ptr);

// Test support: the next `count` allocations succeed, the one after fails (once); -1 turns it off.
void dtFailAllocationAfter(int count);

#pragma once

#include <cstddef>

// The memory figures the player reports (-memory-report after each level load, the shell's frame
// statistics): what each allocator holds, the managed heap, the process's resident set. Each reader
// is cheap except where it says otherwise; none allocates. Main thread.

// One allocator's name and the bytes it holds.
struct AllocatorBytes
{
    const char* name;
    size_t bytes;
};

// The memory manager's allocators in their order (the per-thread temporary stacks left out: they
// are empty between frames and vary with the threads alive), at most `capacity` of them written to
// `out`; returns how many were written and sets `total` to the sum of all of them.
int ReadAllocatorBytes(AllocatorBytes* out, int capacity, size_t& total);

// The bytes the managed heap's objects take and the bytes the collector holds from the system;
// -1 without a managed runtime. With `collectFirst` a full collection runs first, so the used
// bytes are the live objects' (slow: for reports between levels); without it they are what the
// heap holds now, garbage not yet collected included, and nothing in the run changes.
long long ReadManagedHeapUsedBytes(bool collectFirst);
long long ReadManagedHeapSizeBytes();

// The process's resident set in bytes (/proc/self/statm; a file read), -1 when it cannot be read.
long long ReadResidentBytes();

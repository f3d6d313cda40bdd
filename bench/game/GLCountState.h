#pragma once

// Shared by the two halves of libquarn_glcount.so (the trampolines and the wrappers).
constexpr int kGLCountCoreMax = 256;
extern "C" __attribute__((visibility("hidden"))) long g_GLCountCalls;
// Calls per core entry, by its index in the core list.
extern "C" __attribute__((visibility("hidden"))) long g_GLCountPerEntry[kGLCountCoreMax];
// The driver's entry of a core GL function by its name ("glFlush"), resolved at load.
void* GLCountRealEntry(const char* glName);
int GLCountEntryIndex(const char* glName);
int GLCountEntryCount();
const char* GLCountEntryName(int index);

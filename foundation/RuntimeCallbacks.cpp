/*
 * Keeps one fixed table of start and stop function pairs. The start run sorts it in place, and the
 * stop run walks the same table backwards, so teardown mirrors start-up.
 */
#include "foundation/RuntimeCallbacks.h"

#include <algorithm>

#include "foundation/Log.h"

namespace
{
struct RuntimeCallbackEntry
{
    int order;
    RuntimeCallbackFunction init;
    RuntimeCallbackFunction cleanup;
};

// Plain data with constant initialisation, so registrations from any static initialiser find it ready.
constexpr int kMaxRuntimeCallbacks = 512;
RuntimeCallbackEntry g_Entries[kMaxRuntimeCallbacks];
int g_EntryCount = 0;
bool g_InitRun = false;
}

int RegisterRuntimeCallbacks(int token, RuntimeCallbackFunction init, RuntimeCallbackFunction cleanup, int order)
{
    if (g_EntryCount >= kMaxRuntimeCallbacks)
    {
        LogMessage("RegisterRuntimeCallbacks: the runtime callback table is full", 0, "", __LINE__, kLogModeError, 0,
                   0);
        // The token comes back whether or not the entry was stored, so the result does not tell a
        // caller about a full table.
        return token;
    }
    g_Entries[g_EntryCount++] = RuntimeCallbackEntry{order, init, cleanup};
    return token;
}

void RunRuntimeInitCallbacks()
{
    // Stable, so callbacks of equal order run in the order they registered.
    std::stable_sort(g_Entries, g_Entries + g_EntryCount,
                     [](const RuntimeCallbackEntry& a, const RuntimeCallbackEntry& b) { return a.order < b.order; });
    // Set before the loop, so a start callback that asks RuntimeCallbacksHaveRun already gets
    // true.
    g_InitRun = true;
    // The count is read again on each pass, which reaches entries appended by a callback; those
    // stay unsorted at the end, even with a lower order.
    for (int i = 0; i < g_EntryCount; ++i)
        if (g_Entries[i].init)
            g_Entries[i].init();
}

void RunRuntimeCleanupCallbacks()
{
    for (int i = g_EntryCount - 1; i >= 0; --i)
        if (g_Entries[i].cleanup)
            g_Entries[i].cleanup();
    g_InitRun = false;
}

bool RuntimeCallbacksHaveRun()
{
    return g_InitRun;
}

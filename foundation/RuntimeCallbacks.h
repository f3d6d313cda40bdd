#pragma once

// The table of engine start and stop callbacks. Units register a pair from a static initialiser;
// the engine runs every start callback once at start-up, sorted by ascending order (equal orders
// in no defined order), and every stop callback once at shutdown, last registered first.
// All registrations, and both runs, happen on the main thread (registrations before main).

typedef void (*RuntimeCallbackFunction)();

// Appends an entry (either function may be null) and returns the token unchanged, so a static
// initialiser can be one expression: `static int s = RegisterRuntimeCallbacks(0, Init, Cleanup, 0);`.
// A full table logs an error and drops the entry.
int RegisterRuntimeCallbacks(int token, RuntimeCallbackFunction init, RuntimeCallbackFunction cleanup, int order);

// Sorts the table, then calls every start callback; entries registered by a start callback run in
// the same pass, after the current one.
void RunRuntimeInitCallbacks();
// Calls every stop callback from the last entry to the first.
void RunRuntimeCleanupCallbacks();
// True after RunRuntimeInitCallbacks until the next RunRuntimeCleanupCallbacks: the process's
// runtime state exists. A host that may start the engine inside a process whose program start
// already ran them (a test executable running every suite in one process) asks before running
// them again, which would make every table twice and lose the first.
bool RuntimeCallbacksHaveRun();

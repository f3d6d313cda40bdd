#pragma once

#include "scripting/ScriptingTypes.h"

// Native threads other than the main thread attach to the managed runtime before they call
// managed code, through a table of at most four threads with nesting counts (guarded by one
// mutex). A thread that gets no entry is not attached and must not run managed code: the
// invocation layer refuses to call into managed code on it (it logs "Thread is not attached to
// scripting runtime" instead), and callers skip their managed work.

constexpr int kMaxAttachedScriptingThreads = 4;

// Attaches the calling thread to the runtime in the domain, or counts up its existing
// attachment. Returns the runtime's thread object, or null when all four entries belong to other
// threads (nothing is attached then).
ScriptingThreadPtr AttachCurrentThreadToScripting(ScriptingDomainPtr domain);
// Counts one attachment of the calling thread down and detaches it from the runtime at zero.
// False when the thread holds no entry (nothing changes).
bool DetachCurrentThreadFromScripting();
// AttachCurrentThreadToScripting unless the calling thread is the main thread, which is always
// attached (its result is then the main thread's runtime thread).
ScriptingThreadPtr AttachToScriptingIfNotMainThread(ScriptingDomainPtr domain);
// How many entries are taken (for tests and diagnostics).
int GetAttachedScriptingThreadCount();

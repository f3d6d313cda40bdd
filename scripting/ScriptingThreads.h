#pragma once

#include <cstdlib>
#include <cstring>

#include "scripting/ScriptingTypes.h"

// The runtime's thread-suspend policy for this engine is preemptive: to stop the world for a
// collection, the runtime interrupts every attached thread with a signal wherever it is, in
// managed code, in native code, asleep or waiting. The engine chooses it over the cooperative and
// hybrid policies because its native code is written for it:
// - attached threads spend long times in native waits the runtime cannot see (the preload thread
//   sleeps between operations and waits for the main thread's integration, the main thread waits
//   for loads, workers and the display). Under the other policies a thread in the runtime's
//   "running" state is stopped only when it polls, which native code never does: one such wait
//   left unbracketed stalls every collection for good;
// - native code reads and writes managed objects through raw pointers at runtime-given offsets
//   (fields, arrays, the cached engine pointer) and calls runtime entry points that do not change
//   the thread's state themselves. Under the other policies each of these must run in the
//   runtime's "running" state and each wait in its "blocking" state; a runtime lock taken in the
//   wrong state aborts the process ("Cannot transition thread ... from STATE_BLOCKING").
// Under the preemptive policy neither discipline exists: an attached thread needs no state
// change around waits, sleeps or runtime calls, so attaching (below) is all a thread does. The
// cost is one signal per attached thread per stop, which the hybrid policy pays too for every
// thread that is in native code. Ahead-of-time modules carry the runtime's safepoint polls either
// way; they are inert under this policy.
//
// Selects that policy for the runtime of this process, overriding MONO_THREADS_SUSPEND of the
// environment. The runtime reads it once, when it first needs it, so this comes before any other
// runtime call; RegisterMonoAotModules and InitializeMono make it first, so every host that starts
// the runtime through them (player, tools, test hosts, benchmarks) runs the same policy. Inline,
// so that a probe starting the runtime by itself selects it too without linking this library.
// When the variable already holds the policy the environment is left alone: setenv may move the
// environment's table, and by the time the runtime starts other threads read it
// (SelectScriptingEnvironment in MonoManager.h says which).
inline void SelectScriptingThreadSuspendPolicy()
{
    const char* now = std::getenv("MONO_THREADS_SUSPEND");
    if (now == nullptr || std::strcmp(now, "preemptive") != 0)
        setenv("MONO_THREADS_SUSPEND", "preemptive", 1);
}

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

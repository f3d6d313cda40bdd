#pragma once

#include <cstddef>
#include <cstdint>

#include "scripting/ScriptingTypes.h"

// The fuzz targets of readers that run managed code: the engine with the managed runtime, started
// once per fuzz process from LLVMFuzzerInitialize, and the calls a target makes per input.
//
// What StartScriptFuzzHost sets up, in this order:
// - the engine runtime (StartEngineRuntime as the test host runs it: classes, message table,
//   class initialisation), a quiet console, the time, input, delayed-call and settings managers
//   the natives reach, and no graphics device (the readers under test draw nothing);
// - the managed runtime, JIT compiling (the fuzz build links no ahead-of-time modules) with the
//   engine's float rule, the runtime's own class libraries, and a MonoManager loading
//   QuarnEngine.dll and the targets' drivers (ScriptFuzzDrivers.dll, compiled with the kits whose
//   readers they drive) from the Data folder the fuzz build lays out;
// - the runtime's work on this thread alone, so that two runs of one tree take the same inputs
//   (QuarnFuzz.cmake); the collector's mode is set before the runtime starts, the finalizer
//   thread held as soon as it runs:
//     the collector marks and sweeps on the thread that allocates (MONO_GC_PARAMS
//       major=marksweep,no-concurrent-sweep, after the nursery size the engine puts first): the
//       concurrent collector's worker thread marked and swept beside the host's thread and mapped
//       and unmapped the heap's blocks as it went, at moments of its own, so the addresses the
//       system then gave the sanitizer's large blocks, and the engine heap's table of blocks
//       (ordered by address), differed from run to run;
//     the runtime's finalizer thread is held for good at its first round (a "finalizing"
//       profiler event that never returns, which the host wakes it into and waits for), and the
//       finalizers run on the host's thread instead, at the end of every driver call and field
//       read (mono_gc_invoke_finalizers). On its own thread a finalizer freed native records (a
//       GUIStyle's, its states' and offsets') while the target ran: its frees and the blocks the
//       sanitizer's allocator then handed out, the engine heap's lock taken by two threads, its
//       table of blocks (ordered by address) and libFuzzer's count of mallocs against frees all
//       followed when that thread ran, and so did what a run covered;
// - signals, so that the runtime, AddressSanitizer and libFuzzer each keep the ones they need:
//     SIGSEGV (and SIGBUS, SIGFPE): the runtime's handler, which turns a fault in JIT code into a
//       NullReferenceException, and chains every other fault to the handler that was there
//       before it (AddressSanitizer's), which reports it: signal chaining is switched on before
//       the runtime starts, crash chaining off (the runtime's own crash report would come first);
//     SIGABRT: back to the default after the runtime starts, so that libFuzzer installs its crash
//       handler for it and an abort (a managed failure reported below) saves the input;
//     the runtime's thread-suspend signals are untouched (only this thread is attached).
// - AddressSanitizer's defaults (__asan_default_options in ScriptFuzzHost.cpp):
//     allow_user_segv_handler=1: the runtime's SIGSEGV handler replaces the sanitizer's;
//     detect_stack_use_after_return=0: fake stack frames would hide references from the
//       collector's conservative scan of the native stack;
//     detect_leaks=0: the runtime keeps native blocks reachable only from the managed heap, which
//       the leak checker does not scan, so every input would report them; __lsan_is_turned_off
//       keeps the checker off when the caller's own ASAN_OPTIONS or LSAN_OPTIONS turn it on.
//
// - a start-up check of that set-up: a null dereference in JIT code must come back as a
//   NullReferenceException (drivers/HostCheck.cs), or the host stops before fuzzing.
//
// Coverage: libFuzzer sees the edges of the native code only (the field read, the bindings the
// kits call); JIT code carries no counters, so the managed paths are reached by the seeds and by
// mutation, not steered to.
//
// A managed exception thrown out of a driver call, or logged by the engine while a target runs
// (a message method that threw), prints its text and stack and aborts: libFuzzer keeps the input.
void StartScriptFuzzHost();

// Calls the static method `QuarnFuzz.<className>.<methodName>` of ScriptFuzzDrivers.dll with no
// argument (argument null) or one object, then the finalizers the collector has queued; returns
// what the method returns.
ScriptingObjectPtr CallFuzzDriver(const char* className, const char* methodName, ScriptingObjectPtr argument);

// Reads the serialized fields of each object in turn from the bytes, with the script-object read
// (TransferManagedObject with a BinaryReadTransfer), as a stored script component's fields load;
// the objects share one read cursor, so the second object's fields follow where the first
// object's read stopped. Reading past the end is the cursor's own error, not a failure. The
// finalizers the collector has queued run after the read.
void ReadScriptFields(const uint8_t* data, size_t size, ScriptingObjectPtr const* objects, size_t count);

// The seed corpus of a target, written by the target itself: when the environment names a folder
// in QUARN_SCRIPT_FUZZ_WRITE_SEEDS, `QuarnFuzz.<className>.Seed(int n)` is called for n = 0, 1,
// ... until it returns null; each array of objects it returns is written (the script-object write
// of each object in turn, the form ReadScriptFields reads) as <folder>/seed-<n>, and the process
// ends. Otherwise nothing happens. Targets call it from LLVMFuzzerInitialize after the start.
void WriteSeedsIfAsked(const char* className);

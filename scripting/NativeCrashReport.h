#pragma once

// The native stack of a fault outside managed code. The managed runtime takes the process's fault
// signals (a fault in managed code is a NullReferenceException); a fault in native code (the
// engine's, a library's) it passes on, with signal chaining, to the handler that was there before
// it. InstallNativeCrashReport puts this report's handler there when nothing else is (a sanitizer's
// or the fuzzer's handler, there first, is kept and gets the fault with its own report), and turns
// the chaining on; call it before the runtime starts.
//
// The report goes to standard error: "Native crash: <signal> at address <hex>" (for a signal a
// process sent, with kill or raise: "Native crash: <signal> sent by process <pid>"), then one
// line a frame ("<module>(<symbol>+<offset>) [<address>]"; a frame of the executable without
// exported symbols names its offset in the file, for addr2line), then the process aborts, as the
// runtime's own report of a native crash ends.
void InstallNativeCrashReport();

// The leak checker's suppressions for every executable that starts the managed runtime: the
// player, the tools, the test hosts and the test executables link this library whole, and the
// toolchain probe (which links no engine library) compiles this file in. The runtime does not free
// all of its own allocations at shutdown; none of them is ours. The runtime is built without frame
// pointers, so some of its stacks end in libc's formatting (vasprintf) or in an unknown frame
// rather than in the runtime library.
#if defined(__SANITIZE_ADDRESS__)
#define QUARN_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUARN_LEAK_CHECKED 1
#endif
#endif
#if defined(QUARN_LEAK_CHECKED)
// The leak checker's tracer walks each thread's dynamic TLS blocks as the sanitizer recorded them
// through its __tls_get_addr interceptor; with this glibc that record sometimes holds a stale block
// by the time the process exits, and the tracer dies on it ("Tracer caught signal 11", the run
// ends with status 1), more often the busier the machine. Without the interceptor the blocks are
// not scanned as roots; no allocation of ours is reachable only from another library's TLS.
extern "C" const char* __lsan_default_options()
{
    return "intercept_tls_get_addr=0";
}

extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libmonosgen-2.0.so\n"
           "leak:__vasprintf_internal\n";
}
#endif

// libquarn_glcount.so: loaded with LD_PRELOAD into the unmodified player for the game benchmark.
// It stands in for every core GLES 2 entry point and counts each call before jumping on to the
// driver's, so the player's own dispatch table (filled from the core symbols at load) and the host's
// direct calls all land here.
//
// A present is the host's hand-over: a glGetIntegerv(GL_RENDERBUFFER_BINDING) followed by glFlush,
// or headless by glFinish. At each one the monotonic time and the calls since the last one are kept; they are
// written at exit to $QUARN_GLCOUNT_OUT/frames.txt ("<present> <ns> <calls> <flush ns> <thread ns>": the
// time after the present, its calls, the time at its glFlush and the presenting thread's processor
// time there, or -1 where QUARN_GLCOUNT_THREAD_TIME_AT="<present>,<present>..." names other presents
// to read it at), together with "first_present_ns <ns>"; the captured frame (below) also gets calls.txt, its calls per entry. With QUARN_GLCOUNT_FINISH set each present also waits for the frame
// (an uncounted glFinish), as the raw replay's frames do.
//
// With QUARN_GLCOUNT_CAPTURE=N the draws of the Nth presented frame (counted from 1) are written to
// $QUARN_GLCOUNT_OUT/draws.txt as the raw replay reads them: per draw its texture, blend state and
// triangles already in normalised device coordinates (position attribute 0 times the program's
// "glstate_matrix_mvp"; uv from attribute 3), and each texture's level-0 upload as
// tex-<id>.bin. In such a run buffer contents and uploads are shadowed from the start for that, a
// copy per upload; a run without QUARN_GLCOUNT_CAPTURE copies nothing.
#include <dlfcn.h>

#include "bench/game/GLCountState.h"
#include "gfx/gles20/GLDispatch.h"

namespace
{
const char* const kCoreNames[] = {
#define QUARN_GLCOUNT_NAME(name) "gl" #name,
    QUARN_GL_CORE_FUNCTIONS(QUARN_GLCOUNT_NAME)
#undef QUARN_GLCOUNT_NAME
};
constexpr int kCoreCount = sizeof(kCoreNames) / sizeof(kCoreNames[0]);
}

// Read by the trampolines (hidden: addressed relative to the instruction pointer).
extern "C" {
__attribute__((visibility("hidden"))) long g_GLCountCalls = 0;
__attribute__((visibility("hidden"))) void* g_GLCountReal[kGLCountCoreMax] = {};
__attribute__((visibility("hidden"))) long g_GLCountPerEntry[kGLCountCoreMax] = {};
}

// One weak trampoline per core entry: count, then jump to the driver's entry with the arguments
// untouched (%rax and %r11 are free at a call of a non-variadic function). The entries the replay
// capture needs to see have strong wrappers in GLCountWrappers.cpp, which the linker prefers.
#define QUARN_GLCOUNT_TRAMPOLINE(name)                                                                    \
    asm(".text\n.globl gl" #name "\n.type gl" #name ",@function\n"                                     \
        ".weak gl" #name "\ngl" #name ":\n"                                                             \
        "  incq g_GLCountCalls(%rip)\n"                                                                 \
        "  movq g_GLCountIndex_" #name "(%rip), %r11\n"                                                 \
        "  leaq g_GLCountPerEntry(%rip), %rax\n"                                                        \
        "  incq (%rax,%r11,8)\n"                                                                        \
        "  leaq g_GLCountReal(%rip), %rax\n"                                                            \
        "  jmp *(%rax,%r11,8)\n");                                                                     \
    extern "C" {                                                                                        \
    __attribute__((visibility("hidden"))) long g_GLCountIndex_##name = 0;                                 \
    }
QUARN_GL_CORE_FUNCTIONS(QUARN_GLCOUNT_TRAMPOLINE)
#undef QUARN_GLCOUNT_TRAMPOLINE

namespace
{
long* const kIndexVariables[] = {
#define QUARN_GLCOUNT_INDEX(name) &g_GLCountIndex_##name,
    QUARN_GL_CORE_FUNCTIONS(QUARN_GLCOUNT_INDEX)
#undef QUARN_GLCOUNT_INDEX
};
static_assert(kCoreCount <= kGLCountCoreMax, "raise kGLCountCoreMax");

// Before anything in the process calls GL: the driver's entries, found past this library.
__attribute__((constructor)) void ResolveDriverEntries()
{
    for (int i = 0; i < kCoreCount; ++i)
    {
        *kIndexVariables[i] = i;
        g_GLCountReal[i] = dlsym(RTLD_NEXT, kCoreNames[i]);
    }
}
}

int GLCountEntryIndex(const char* glName)
{
    for (int i = 0; i < kCoreCount; ++i)
        if (__builtin_strcmp(kCoreNames[i], glName) == 0)
            return i;
    return -1;
}

void* GLCountRealEntry(const char* glName)
{
    const int i = GLCountEntryIndex(glName);
    return i >= 0 ? g_GLCountReal[i] : nullptr;
}

int GLCountEntryCount()
{
    return kCoreCount;
}

const char* GLCountEntryName(int index)
{
    return kCoreNames[index];
}

// The player's process entry: prepares the process before the application object exists (the
// system-version flags and console destination, the command line, the managed modules and native
// plugin functions), then hands control to the application with QuarnAppController as delegate.
#include <cstddef>
#include <cstdio>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "QuarnAotModules.h"
#include "platform/app/HostApplication.h"
#include "platform/app/HostAssert.h"
#include "platform/app/HostProcess.h"
#include "shell/Classes/ProgramStart.h"
#include "shell/Classes/QuarnAppController.h"

int main(int argc, char** argv)
{
#if defined(__GLIBC__)
    // Every thread allocates from the one process heap (its per-thread caches still serve most
    // small blocks without a lock): the GL driver's rasteriser threads, the loading thread and the
    // runtime's threads would otherwise each keep a heap of their own, whose freed pages no other
    // thread's allocations reuse.
    mallopt(M_ARENA_MAX, 1);
#endif
    // The platform's autorelease pool has no counterpart here: ownership is explicit.
    // A --home that cannot be used, or a home another player holds, ends the run before anything
    // else is printed.
    // --help lists the switches and runs nothing (the home is not touched).
    if (HostProcessInfo::Options().help)
    {
        std::fputs(HostProcessInfo::UsageText(), stdout);
        return 0;
    }
    if (const int status = HostPrepareHome())
        return status;
    DetectSystemVersion();
    HandOverCommandLine(argc, argv);

    constexpr size_t kModuleCount = sizeof(kQuarnAotModules) / sizeof(kQuarnAotModules[0]);
    ScriptingModuleRecord modules[kModuleCount];
    for (size_t i = 0; i < kModuleCount; ++i)
        modules[i] = ScriptingModuleRecord{kQuarnAotModules[i].assembly, kQuarnAotModules[i].info};
    RegisterScriptingModules(modules, kModuleCount);
    HostLog("-> registered mono modules %p\n", (const void*)kQuarnAotModules);

    InstallShellGraphicsHooks();
    // The application's status: 0 after a normal end, 128 + N when signal N ended it, 1 when the
    // host could not start it (an unknown delegate class, a scripted input file with a bad line),
    // 2 for a bad value of a numeric host switch, when --home names a file or a folder that
    // cannot be made or written, or when another player holds the home.
    return HostApplicationMain(argc, argv, nullptr, "QuarnAppController");
}

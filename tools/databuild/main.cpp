// databuild MANIFEST DATA_FOLDER
//
// Builds every file the manifest lists (see DataBuilder.h for the source format) and moves them
// into DATA_FOLDER together, so the folder holds either the old build or the whole new one. On
// a bad source prints "<source>:<line>: <what is wrong>" and exits with 1.
#include <cstdio>

#include "core/ClassRegistry.h"
#include "core/EngineClasses.h"
#include "foundation/MemoryManager.h"
#include "foundation/RuntimeCallbacks.h"
#include "foundation/Thread.h"
#include "tools/databuild/DataBuilder.h"

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: databuild MANIFEST DATA_FOLDER\n");
        return 2;
    }
    Thread::SetMainThread();
    MemoryManager::ThreadInitialize(0);
    RunRuntimeInitCallbacks();
    RegisterEngineClasses();
    RegisterAllClasses();
    InitializeAllClasses();

    int status = 0;
    {
        DataBuilder builder;
        if (!builder.BuildAll(argv[1], argv[2]))
        {
            std::fprintf(stderr, "%s\n", builder.GetError().c_str());
            status = 1;
        }
    }

    CleanupAllClasses();
    RunRuntimeCleanupCallbacks();
    MemoryManager::ThreadCleanup();
    return status;
}

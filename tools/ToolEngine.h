#pragma once

#include "core/ClassRegistry.h"
#include "core/EngineClasses.h"
#include "foundation/MemoryManager.h"
#include "foundation/RuntimeCallbacks.h"
#include "foundation/Thread.h"

// The engine as a command-line tool runs it: this thread as the main thread, the memory manager,
// the start callbacks and every engine class registered and initialised for the object's
// lifetime, torn down in reverse order at its end. One per process, on the main thread.
class ToolEngine
{
public:
    ToolEngine()
    {
        Thread::SetMainThread();
        MemoryManager::ThreadInitialize(0);
        RunRuntimeInitCallbacks();
        RegisterEngineClasses();
        RegisterAllClasses();
        InitializeAllClasses();
    }
    ~ToolEngine()
    {
        CleanupAllClasses();
        RunRuntimeCleanupCallbacks();
        MemoryManager::ThreadCleanup();
    }
    ToolEngine(const ToolEngine&) = delete;
    ToolEngine& operator=(const ToolEngine&) = delete;
};

#include "core/EngineRuntime.h"

#include "core/ClassRegistry.h"
#include "core/EngineClasses.h"
#include "core/MessageHandler.h"
#include "foundation/MemoryManager.h"
#include "foundation/RuntimeCallbacks.h"
#include "foundation/Thread.h"

namespace
{
bool g_OwnsProcessState = false;
}

void StartEngineRuntime(const EngineRuntimeOptions& options)
{
    Thread::SetMainThread();
    // A process whose program start already made the runtime state (the app shell's tests run in
    // one process after its start-up tests) keeps it: starting it again would make every table
    // twice and leave the first to leak, and this start does not own what it did not make.
    g_OwnsProcessState = options.startProcessState && !RuntimeCallbacksHaveRun();
    if (g_OwnsProcessState)
    {
        MemoryManager::ThreadInitialize(0);
        RunRuntimeInitCallbacks();
    }
    // Registration order does not matter: RegisterAllClasses runs the entries in class-ID order.
    if (options.registerHostClasses != nullptr)
        options.registerHostClasses();
    RegisterEngineClasses();
    RegisterAllClasses();
    if (options.initMessageTable)
        InitMessageHandlerTable();
    if (options.beforeClassInitialization != nullptr)
        options.beforeClassInitialization();
    if (options.initializeClasses)
        InitializeAllClasses();
    if (options.postInitializeClasses)
        PostInitializeAllClasses();
    if (options.initMessageTable && options.buildMessageTable)
        BuildMessageHandlerTable();
}

void StopEngineRuntime()
{
    CleanupAllClasses();
    FreeMessageHandlerTable();
    if (g_OwnsProcessState)
    {
        RunRuntimeCleanupCallbacks();
        MemoryManager::ThreadCleanup();
        g_OwnsProcessState = false;
    }
}

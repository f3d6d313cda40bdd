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
    g_OwnsProcessState = options.startProcessState;
    if (options.startProcessState)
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

// Starts the engine runtime and classes the way the player does, once per test process (the asset tests create engine objects and log).
#include <gtest/gtest.h>

#include "core/ClassRegistry.h"
#include "core/EngineClasses.h"
#include "core/MessageHandler.h"
#include "foundation/MemoryManager.h"
#include "foundation/RuntimeCallbacks.h"
#include "foundation/Thread.h"

namespace
{
class NavigationEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        Thread::SetMainThread();
        MemoryManager::ThreadInitialize(0);
        RunRuntimeInitCallbacks();
        RegisterEngineClasses();
        RegisterAllClasses();
        InitMessageHandlerTable();
        InitializeAllClasses();
        BuildMessageHandlerTable();
    }
};

::testing::Environment* const g_Environment = ::testing::AddGlobalTestEnvironment(new NavigationEnvironment());
}  // namespace

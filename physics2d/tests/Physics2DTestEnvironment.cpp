// Starts the engine runtime and classes the way the player does, once per test process.
#include <gtest/gtest.h>

#include "core/ClassRegistry.h"
#include "core/EngineClasses.h"
#include "core/MessageHandler.h"
#include "foundation/MemoryManager.h"
#include "foundation/RuntimeCallbacks.h"
#include "foundation/Thread.h"

void RegisterContactListenerClass();

namespace
{
class Physics2DEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        Thread::SetMainThread();
        MemoryManager::ThreadInitialize(0);
        RunRuntimeInitCallbacks();
        RegisterEngineClasses();
        RegisterContactListenerClass();
        RegisterAllClasses();
        InitMessageHandlerTable();
        InitializeAllClasses();
        BuildMessageHandlerTable();
    }
};

::testing::Environment* const g_Environment = ::testing::AddGlobalTestEnvironment(new Physics2DEnvironment());
}  // namespace

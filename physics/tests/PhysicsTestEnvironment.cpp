// Starts the engine runtime and classes the way the player does, once per test process.
#include <gtest/gtest.h>

#include "core/ClassRegistry.h"
#include "core/EngineClasses.h"
#include "core/MessageHandler.h"
#include "foundation/MemoryManager.h"
#include "foundation/RuntimeCallbacks.h"
#include "foundation/Thread.h"

// The physics tests' own component classes.
void RegisterVelocityListenerClass();

namespace
{
class PhysicsEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        Thread::SetMainThread();
        MemoryManager::ThreadInitialize(0);
        RunRuntimeInitCallbacks();
        RegisterEngineClasses();
        RegisterVelocityListenerClass();
        RegisterAllClasses();
        InitMessageHandlerTable();
        InitializeAllClasses();
        BuildMessageHandlerTable();
    }
};

::testing::Environment* const g_Environment = ::testing::AddGlobalTestEnvironment(new PhysicsEnvironment());
}  // namespace

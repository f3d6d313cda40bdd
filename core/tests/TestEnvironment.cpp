// Starts the engine runtime as the player does before any test runs (main thread, allocators,
// runtime start callbacks, class registration), with two test classes added, and shuts it down afterwards.
#include <gtest/gtest.h>

#include "core/ClassRegistry.h"
#include "core/EngineClasses.h"
#include "core/EngineRuntime.h"
#include "core/tests/TestClasses.h"
#include "foundation/MemoryManager.h"
#include "foundation/RuntimeCallbacks.h"
#include "foundation/Thread.h"

std::vector<int>& TestObject::DestroyedIDs()
{
    static std::vector<int> ids;
    return ids;
}

std::vector<int>& TestObject::InitializedClasses()
{
    static std::vector<int> ids;
    return ids;
}

std::vector<int>& TestObject::PostInitializedClasses()
{
    static std::vector<int> ids;
    return ids;
}

std::vector<int>& TestObject::CleanedUpClasses()
{
    static std::vector<int> ids;
    return ids;
}

TestObject::~TestObject()
{
    DestroyedIDs().push_back(GetInstanceID());
}

namespace
{
void RegisterTestObject()
{
    RegisterObjectClass(TestObject::kClassID, EditorExtension::kClassID, "TestObject", sizeof(TestObject),
                        &ProduceObject<TestObject>, false);
}

void RegisterDerivedTestObject()
{
    if (FindObjectClass(TestObject::kClassID) == nullptr)
        RegisterTestObject();
    RegisterObjectClass(DerivedTestObject::kClassID, TestObject::kClassID, "DerivedTestObject",
                        sizeof(DerivedTestObject), &ProduceObject<DerivedTestObject>, false);
}

template <int ClassID>
void Initialize()
{
    TestObject::InitializedClasses().push_back(ClassID);
}
template <int ClassID>
void PostInitialize()
{
    TestObject::PostInitializedClasses().push_back(ClassID);
}
template <int ClassID>
void Cleanup()
{
    TestObject::CleanedUpClasses().push_back(ClassID);
}

void RegisterTestClasses()
{
    // The derived class first: the passes still run in class-ID order.
    RegisterClassCallbacks(DerivedTestObject::kClassID, &RegisterDerivedTestObject, &Initialize<201>,
                           &PostInitialize<201>, &Cleanup<201>);
    RegisterClassCallbacks(TestObject::kClassID, &RegisterTestObject, &Initialize<200>, &PostInitialize<200>,
                           &Cleanup<200>);
    // A listed class whose unit supplies class callbacks (and no factory): they reach the table.
    InstallEngineClassImplementation(205, EngineClassImplementation{nullptr, 0, &Initialize<205>, nullptr, &Cleanup<205>});
}

class EngineRuntimeEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        EngineRuntimeOptions options;
        options.registerHostClasses = &RegisterTestClasses;
        // The tests run the initialise passes themselves.
        options.initializeClasses = false;
        StartEngineRuntime(options);
    }

    void TearDown() override { StopEngineRuntime(); }
};

const ::testing::Environment* const s_Environment =
    ::testing::AddGlobalTestEnvironment(new EngineRuntimeEnvironment());
}
